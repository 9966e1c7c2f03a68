// ovssl: o caminho dos bytes de um socket, pelo TLS quando o socket é o da
// conexão TLS e por recv/send nos outros, com as esperas do vigia.
#include "net/ovssl.h"

#include <sys/socket.h>

#include <cerrno>
#include <string>

#include "net/avisosRede.h"
#include "net/ovinet.h"
#include "platform/registro/registro.h"
#include "platform/tlsponte/tlsponte.h"

namespace {
// Moves the bytes of sockets: the socket held in socketTls goes through the function table in tls,
// the others through recv and send. iniciaSsl prepares the TLS layer, then ligaSsl does the
// handshake and sets socketTls and ativo, which recebe and envia test on each call. When an
// operation is not ready, both paths wait in esperaSocket in slices of 100 ms, so the window keeps
// running and the watcher can end the wait. The state is global and has no lock.
constexpr FuncoesTls tlsReal{inicializassl, criacontextossl, criasocketssl, conectassl, tentaconectar,
                             lessl,         escrevessl,      obtemerrossl, temdadossl, desligassl};
FuncoesTls tls = tlsReal;

bool sslIniciado = false;
bool ativo = false;
// Meaningful only while ativo is true: 0 is also a valid descriptor, so the number alone does not
// tell whether a TLS connection exists.
int32_t socketTls = 0;
int64_t recebidos = 0;

// códigos de obtemerrossl
constexpr int sslQuerLer = 2, sslQuerEscrever = 3, sslSistema = 5, sslFimOutroLado = 6;

// Recebe sem bloquear; as esperas drenam a janela e o vigia pode mandar desistir.
int32_t recvPlano(int32_t s, uint8_t* buffer, int32_t tamanho) {
    for (;;) {
        ssize_t r = recv(s, buffer, static_cast<size_t>(tamanho), MSG_DONTWAIT);
        // Zero means the other side closed its end and is passed on as it is; -1 stands for an
        // error or for the watcher giving up.
        if (r >= 0) return static_cast<int32_t>(r);
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
        if (!esperaSocket(s, false, 100)) return -1;
    }
}

int32_t sendPlano(int32_t s, const uint8_t* dados, int32_t tamanho) {
    if (tamanho <= 0) return 0;
    int32_t total = 0;
    while (total < tamanho) {
        // Without MSG_NOSIGNAL, writing to a connection the other side has closed would raise
        // SIGPIPE, which by default ends the process.
        ssize_t r = send(s, dados + total, static_cast<size_t>(tamanho - total), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (r > 0) {
            total += static_cast<int32_t>(r);
            continue;
        }
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && esperaSocket(s, true, 100)) continue;
        break;
    }
    // Bytes already sent are reported even if a later send fails: 600 of 1000 gives 600, and -1
    // means that nothing went out.
    return total > 0 ? total : -1;
}

// Durante o aperto de mão: drena a janela e pergunta ao vigia se continua.
bool bombaAperto() { return esperaSocket(-1, false, 0); }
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
        defineBombaTls(bombaAperto);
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

// Decrypted bytes can sit inside the TLS layer while the socket itself has nothing to read, so
// polling the socket alone would miss them.
bool sslPendente() { return ativo && tls.temdadossl() != 0; }

int32_t recebeSsl(uint8_t* buffer, int32_t tamanho) {
    for (;;) {
        int n = tls.lessl(buffer, tamanho);
        int e = tls.obtemerrossl();
        if (e == 0) return n;
        if (e == sslQuerLer) {
            if (!esperaSocket(socketTls, false, 100)) return -1;
            continue;
        }
        if (e == sslQuerEscrever) {
            esperaSocket(socketTls, true, 100);
            return n;
        }
        if (e == sslSistema || e == sslFimOutroLado) return -1;
        if (const AvisosRede* avisos = avisosRede()) avisos->erroEscrito("Erro SSL: " + std::to_string(e));
        return -1;
    }
}

int32_t enviaSsl(const uint8_t* dados, int32_t tamanho) {
    for (;;) {
        int n = tls.escrevessl(dados, tamanho);
        int e = tls.obtemerrossl();
        if (e == 0) return n;
        if (e == sslQuerEscrever) {
            if (!esperaSocket(socketTls, true, 100)) return -1;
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
    int32_t r = ativo && socket == socketTls ? recebeSsl(buffer, tamanho) : recvPlano(socket, buffer, tamanho);
    // Counts both paths, but only here: a direct call to recebeSsl does not move the total.
    if (r > 0) recebidos += r;
    return r;
}

int64_t totalRecebido() { return recebidos; }

int32_t envia(int32_t socket, const uint8_t* dados, int32_t tamanho) {
    if (ativo && socket == socketTls) return enviaSsl(dados, tamanho);
    return sendPlano(socket, dados, tamanho);
}
