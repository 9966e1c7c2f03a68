#!/usr/bin/env bash
# Instala o que falta, constrói e inicia o Sintoniza (os argumentos vão para ele).
#   ./executa.sh --demo [opções]   roda contra o diretório de rádios de exemplo
set -euo pipefail
cd "$(dirname "$0")"
./instala.sh programa
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target sintoniza kit_voz

if [ "${1:-}" != --demo ]; then
  exec ./build/app/sintoniza "$@"
fi
shift

# Demonstração: um diretório de rádios em 127.0.0.1 com um certificado feito
# agora, aceito só por esta execução do Sintoniza.
tmp=$(mktemp -d "${TMPDIR:-/tmp}/sintoniza-demo-XXXXXX")
servidor=""
termina() {
  [ -n "$servidor" ] && kill "$servidor" 2>/dev/null
  rm -rf "$tmp"
}
trap termina EXIT
demo/certificados.sh "$tmp/cert"
python3 demo/servidor.py --pasta demo/site --certificado "$tmp/cert/servidor.pem" \
  --chave "$tmp/cert/servidor.key" > "$tmp/porta" &
servidor=$!
for _ in $(seq 50); do
  [ -s "$tmp/porta" ] && break
  sleep 0.1
done
porta=$(awk '{print $2}' "$tmp/porta")
if [ -z "$porta" ]; then
  echo "O diretório de exemplo não começou." >&2
  exit 1
fi
# as configurações do usuário valem, mas o site é o de exemplo
mkdir -p "$tmp/config/Ouvira"
{
  printf '[SINTONIZA]\r\nSITE=127.0.0.1:%s\r\nDOMINIO=diretório de exemplo\r\n' "$porta"
  cat "${XDG_CONFIG_HOME:-$HOME/.config}/Ouvira/Ouvira.ini" 2>/dev/null || true
} > "$tmp/config/Ouvira/Ouvira.ini"
echo "Diretório de exemplo em 127.0.0.1:$porta. Pesquisas: jazz, samba, forro, rock nacional, nada."
XDG_CONFIG_HOME="$tmp/config" SSL_CERT_FILE="$tmp/cert/ac.pem" ./build/app/sintoniza "$@"
