#include "net/ovssl.h"

#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "console/OvCrt.h"
#include "net/ovinet.h"
#include "platform/registro/registro.h"
#include "platform/tlsponte/tlsponte.h"

namespace {
constexpr FuncoesTls tlsReal{inicializassl, criacontextossl, criasocketssl, conectassl, tentaconectar,
                             lessl,         escrevessl,      obtemerrossl, temdadossl, desligassl};
FuncoesTls tls = tlsReal;

bool sslIniciado = false;
bool ativo = false;
int32_t socketTls = 0;

// códigos de obtemerrossl
constexpr int sslQuerLer = 2, sslQuerEscrever = 3, sslSistema = 5, sslFimOutroLado = 6;

using Relogio = std::chrono::steady_clock;

bool silencioPassou(Relogio::time_point inicio) {
    int limite = limiteSilencio();
    if (limite <= 0) return false;
    auto passou = std::chrono::duration_cast<std::chrono::milliseconds>(Relogio::now() - inicio).count();
    if (passou < limite) return false;
    marcaSilencioEsgotado();
    return true;
}

int32_t recvPlano(int32_t s, uint8_t* buffer, int32_t tamanho) {
    auto inicio = Relogio::now();
    for (;;) {
        ssize_t r = recv(s, buffer, static_cast<size_t>(tamanho), MSG_DONTWAIT);
        if (r >= 0) return static_cast<int32_t>(r);
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
        if (silencioPassou(inicio)) return -1;
        esperaSocket(s, false, 100);
    }
}

int32_t sendPlano(int32_t s, const uint8_t* dados, int32_t tamanho) {
    if (tamanho <= 0) return 0;
    auto inicio = Relogio::now();
    int32_t total = 0;
    while (total < tamanho) {
        ssize_t r = send(s, dados + total, static_cast<size_t>(tamanho - total), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (r > 0) {
            total += static_cast<int32_t>(r);
            inicio = Relogio::now();
            continue;
        }
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && !silencioPassou(inicio)) {
            esperaSocket(s, true, 100);
            continue;
        }
        break;
    }
    return total > 0 ? total : -1;
}
}  // namespace

const FuncoesTls& funcoesTlsPadrao() { return tlsReal; }
void defineFuncoesTls(const FuncoesTls& funcoes) { tls = funcoes; }

void reiniciaSsl() {
    ativo = false;
    socketTls = 0;
}

bool sslAtivo() { return ativo; }
int32_t socketSsl() { return socketTls; }

bool iniciaSsl() {
    if (!sslIniciado) {
        sslIniciado = true;
        defineBombaTls(processaMensagens);
        tls.inicializassl();
        tls.criacontextossl();
    }
    return true;
}

bool ligaSsl(int32_t socket, const std::string& host) {
    tls.criasocketssl(host.c_str());
    tls.conectassl(socket);
    int r = tls.tentaconectar();
    if (r > 0) socketTls = socket;
    else if (registroAtivo()) registra("tls", std::string("falha com ") + host + ": " + motivoFalhaTls());
    ativo = r > 0;
    return ativo;
}

void desligaSsl() {
    tls.desligassl();
    socketTls = 0;
    ativo = false;
}

bool sslPendente() { return ativo && tls.temdadossl() != 0; }

int32_t recebeSsl(uint8_t* buffer, int32_t tamanho) {
    auto inicio = Relogio::now();
    for (;;) {
        int n = tls.lessl(buffer, tamanho);
        int e = tls.obtemerrossl();
        if (e == 0) return n;
        if (e == sslQuerLer) {
            if (silencioPassou(inicio)) return -1;
            esperaSocket(socketTls, false, 100);
            continue;
        }
        if (e == sslQuerEscrever) {
            esperaSocket(socketTls, true, 100);
            return n;
        }
        if (e == sslSistema || e == sslFimOutroLado) return -1;
        escreveLinhaSaida("Erro SSL: " + std::to_string(e));
        return -1;
    }
}

int32_t enviaSsl(const uint8_t* dados, int32_t tamanho) {
    auto inicio = Relogio::now();
    for (;;) {
        int n = tls.escrevessl(dados, tamanho);
        int e = tls.obtemerrossl();
        if (e == 0) return n;
        if (e == sslQuerEscrever) {
            if (silencioPassou(inicio)) return -1;
            esperaSocket(socketTls, true, 100);
            continue;
        }
        if (e == sslQuerLer) {
            esperaSocket(socketTls, false, 100);
            return n;
        }
        return -1;
    }
}

int32_t recebe(int32_t socket, uint8_t* buffer, int32_t tamanho) {
    if (ativo && socket == socketTls) return recebeSsl(buffer, tamanho);
    return recvPlano(socket, buffer, tamanho);
}

int32_t envia(int32_t socket, const uint8_t* dados, int32_t tamanho) {
    if (ativo && socket == socketTls) return enviaSsl(dados, tamanho);
    return sendPlano(socket, dados, tamanho);
}
