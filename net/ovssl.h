// ovssl: liga a camada TLS (tlsponte) aos sockets. Uma conexão TLS por
// processo; recebe e envia são o único caminho de bytes de ovinet, e
// escolhem o TLS quando o socket é o da conexão TLS.
#pragma once
#include <cstdint>
#include <string>

bool iniciaSsl();
bool ligaSsl(int32_t socket, const std::string& host);
void desligaSsl();
bool sslPendente();
int32_t recebe(int32_t socket, uint8_t* buffer, int32_t tamanho);
int32_t envia(int32_t socket, const uint8_t* dados, int32_t tamanho);
int32_t recebeSsl(uint8_t* buffer, int32_t tamanho);
int32_t enviaSsl(const uint8_t* dados, int32_t tamanho);

// Bytes recebidos por recebe desde o início do processo (o download mede o
// progresso por ele).
int64_t totalRecebido();

// Estado (testes e diagnóstico).
bool sslAtivo();
int32_t socketSsl();

// As operações da camada TLS, ligadas uma vez; os testes trocam por falsas.
struct FuncoesTls {
    int (*inicializassl)();
    int (*criacontextossl)();
    int (*criasocketssl)(const char* host);
    int (*conectassl)(int socket);
    int (*tentaconectar)();
    int (*lessl)(void* buffer, int tamanho);
    int (*escrevessl)(const void* dados, int tamanho);
    int (*obtemerrossl)();
    int (*temdadossl)();
    int (*desligassl)();
};
const FuncoesTls& funcoesTlsPadrao();
void defineFuncoesTls(const FuncoesTls& funcoes);

// Volta ao estado do início do processo (testes); a iniciação da camada
// TLS, feita uma vez, não é desfeita.
void reiniciaSsl();
