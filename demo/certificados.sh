#!/usr/bin/env bash
# Cria numa pasta uma autoridade certificadora e um certificado para 127.0.0.1
# e localhost, válidos só para quem confiar nessa autoridade (SSL_CERT_FILE).
set -euo pipefail
pasta=$1
mkdir -p "$pasta"
cd "$pasta"
openssl req -x509 -newkey rsa:2048 -nodes -keyout ac.key -out ac.pem -days 2 \
  -subj "/CN=Sintoniza demonstracao AC" >/dev/null 2>&1
openssl req -newkey rsa:2048 -nodes -keyout servidor.key -out servidor.csr \
  -subj "/CN=127.0.0.1" >/dev/null 2>&1
printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n' > ext.cnf
openssl x509 -req -in servidor.csr -CA ac.pem -CAkey ac.key -CAcreateserial -out servidor.pem \
  -days 2 -extfile ext.cnf >/dev/null 2>&1
rm -f servidor.csr ext.cnf ac.srl
