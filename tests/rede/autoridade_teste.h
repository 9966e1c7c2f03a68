// Autoridade certificadora gerada na hora, para servidores TLS de teste.
#pragma once
#include <openssl/ssl.h>

#include <string>
#include <vector>

struct AutoridadeTeste {
    std::string pasta;        // pasta temporária com os arquivos
    std::string arquivoCa;    // PEM do certificado da autoridade
    EVP_PKEY* chaveCa = nullptr;
    X509* certificadoCa = nullptr;
};

// Cria a autoridade numa pasta temporária nova.
AutoridadeTeste criaAutoridade();

// Contexto de servidor com um certificado assinado pela autoridade para os
// nomes dados ("localhost", "127.0.0.1" vira SAN de IP).
SSL_CTX* contextoServidor(const AutoridadeTeste& ca, const std::vector<std::string>& nomes);

// A autoridade do processo de teste: criada uma vez, com SSL_CERT_FILE
// apontando para ela (antes de qualquer conexão TLS do programa).
const AutoridadeTeste& autoridadeDoProcesso();
