// tlsponte: as dez operações da camada TLS sobre o OpenSSL, com certificado e nome verificados.
#include "platform/tlsponte/tlsponte.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>

#include <chrono>
#include <string>

namespace {
// The context is created once and reused, while conexao and the state below belong to one
// connection at a time. The expected order is criasocketssl, conectassl, tentaconectar, then reads
// and writes, and finally desligassl.
SSL_CTX* contexto = nullptr;
SSL* conexao = nullptr;
// -1 means no socket is attached. The descriptor stays the caller's: SSL_free does not close one
// given through SSL_set_fd.
int socketLigado = -1;
int ultimoErro = 0;
// Called between waits of the handshake; returning false abandons it.
bool (*bombaTls)() = nullptr;
int limiteApertoMs = 60000;
std::string motivo;
int falhaCertificado = 0;  // 0 nenhuma, 1 de outro nome, 2 outro motivo

// Must run before liberaConexao, since the verification result lives in conexao. That result comes
// first because it names the certificate problem, while the error queue would only report a
// generic verification failure.
void guardaMotivo() {
    unsigned long e = ERR_peek_last_error();
    if (conexao && SSL_get_verify_result(conexao) != X509_V_OK) {
        long v = SSL_get_verify_result(conexao);
        motivo = X509_verify_cert_error_string(v);
        falhaCertificado = v == X509_V_ERR_HOSTNAME_MISMATCH || v == X509_V_ERR_IP_ADDRESS_MISMATCH ? 1 : 2;
    } else if (e != 0) {
        char texto[256];
        ERR_error_string_n(e, texto, sizeof texto);
        motivo = texto;
    } else {
        motivo = "conexão encerrada durante o aperto de mão";
    }
    ERR_clear_error();
}

// Sixteen bytes hold the larger of the two binary forms, IPv6.
bool ehEnderecoIp(const std::string& host) {
    unsigned char b[16];
    return inet_pton(AF_INET, host.c_str(), b) == 1 || inet_pton(AF_INET6, host.c_str(), b) == 1;
}

void liberaConexao() {
    if (conexao) SSL_free(conexao);
    conexao = nullptr;
    socketLigado = -1;
}
}  // namespace

extern "C" {

int inicializassl(void) {
    // escrever num socket fechado pelo outro lado dá erro, não mata o processo
    signal(SIGPIPE, SIG_IGN);
    return OPENSSL_init_ssl(0, nullptr);
}

// Safe to repeat: an existing context is kept and counts as success.
int criacontextossl(void) {
    if (contexto) return 1;
    contexto = SSL_CTX_new(TLS_client_method());
    if (!contexto) return 0;
    SSL_CTX_set_min_proto_version(contexto, TLS1_2_VERSION);
    // With SSL_VERIFY_PEER a client handshake fails on a bad certificate, so no data is exchanged
    // with an unverified server.
    SSL_CTX_set_verify(contexto, SSL_VERIFY_PEER, nullptr);
    // autoridades do sistema; SSL_CERT_FILE e SSL_CERT_DIR têm precedência
    SSL_CTX_set_default_verify_paths(contexto);
    // servidores HTTP/1.0 costumam fechar sem close_notify: é fim, não erro
    SSL_CTX_set_options(contexto, SSL_OP_IGNORE_UNEXPECTED_EOF);
    // After a WANT_* result a write must be repeated with the same data; this mode lets the retry
    // use another buffer address, which OpenSSL would otherwise refuse.
    SSL_CTX_set_mode(contexto, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    return 1;
}

int criasocketssl(const char* host) {
    liberaConexao();
    // The reason and the certificate failure outlive the released connection and are cleared only
    // here, so they can be read after tentaconectar fails.
    motivo.clear();
    falhaCertificado = 0;
    if (!contexto && !criacontextossl()) return 0;
    conexao = SSL_new(contexto);
    if (!conexao) return 0;
    std::string nome = host ? host : "";
    // An IPv6 address may arrive in URL form; "[::1]" becomes "::1", which inet_pton understands.
    if (nome.size() > 2 && nome.front() == '[' && nome.back() == ']') nome = nome.substr(1, nome.size() - 2);
    if (ehEnderecoIp(nome)) {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(conexao), nome.c_str());
    } else {
        // The name goes out in the handshake for servers with several certificates, and
        // SSL_set1_host below checks it against the one received. Addresses skip this, as SNI
        // carries only host names.
        SSL_set_tlsext_host_name(conexao, nome.c_str());
        SSL_set_hostflags(conexao, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        SSL_set1_host(conexao, nome.c_str());
    }
    return 1;
}

int conectassl(int socket) {
    if (!conexao) return 0;
    // Without O_NONBLOCK, SSL_connect could block inside the socket, and neither the deadline nor
    // bombaTls would get a turn.
    int f = fcntl(socket, F_GETFL);
    if (f >= 0) fcntl(socket, F_SETFL, f | O_NONBLOCK);
    socketLigado = socket;
    return SSL_set_fd(conexao, socket);
}

int tentaconectar(void) {
    if (!conexao || socketLigado < 0) return 0;
    ERR_clear_error();
    // The steady clock keeps the limit unaffected by changes to the system time.
    auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(limiteApertoMs);
    for (;;) {
        int r = SSL_connect(conexao);
        if (r == 1) return 1;
        int e = SSL_get_error(conexao, r);
        if ((e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) || std::chrono::steady_clock::now() > fim) {
            if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) motivo = "tempo esgotado no aperto de mão";
            else guardaMotivo();
            liberaConexao();
            return 0;
        }
        pollfd p{socketLigado, static_cast<short>(e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT), 0};
        // The wait is capped at 50 ms so that bombaTls runs and the deadline is checked even when
        // the server is silent.
        poll(&p, 1, 50);
        if (bombaTls && !bombaTls()) {
            motivo = "aperto de mão interrompido";
            liberaConexao();
            return 0;
        }
    }
}

int lessl(void* buffer, int tamanho) {
    if (!conexao) {
        ultimoErro = SSL_ERROR_SYSCALL;
        return -1;
    }
    // SSL_get_error also looks at the thread's error queue, so a leftover entry could turn a plain
    // WANT_READ into a failure.
    ERR_clear_error();
    int r = SSL_read(conexao, buffer, tamanho);
    ultimoErro = r > 0 ? SSL_ERROR_NONE : SSL_get_error(conexao, r);
    return r;
}

int escrevessl(const void* dados, int tamanho) {
    if (!conexao) {
        ultimoErro = SSL_ERROR_SYSCALL;
        return -1;
    }
    ERR_clear_error();
    int r = SSL_write(conexao, dados, tamanho);
    ultimoErro = r > 0 ? SSL_ERROR_NONE : SSL_get_error(conexao, r);
    return r;
}

int obtemerrossl(void) { return ultimoErro; }

// Bytes already decrypted inside OpenSSL do not make the socket readable, so a poll on it alone
// could wait while data is ready.
int temdadossl(void) { return conexao && SSL_pending(conexao) > 0 ? 1 : 0; }

int desligassl(void) {
    // SSL_shutdown is an error before the handshake has finished, hence the test.
    if (conexao && SSL_is_init_finished(conexao)) SSL_shutdown(conexao);  // só envia o close_notify
    ERR_clear_error();
    liberaConexao();
    return 1;
}

}  // extern "C"

void defineBombaTls(bool (*bomba)()) { bombaTls = bomba; }
// The pointer refers to motivo's own storage and may become invalid when the text next changes.
const char* motivoFalhaTls() { return motivo.c_str(); }
int falhaCertificadoTls() { return falhaCertificado; }
void defineLimiteApertoTls(int ms) { limiteApertoMs = ms > 0 ? ms : 60000; }
