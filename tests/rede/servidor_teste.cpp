/*
 * Runs a small loopback server on its own thread and hands each connection to a handler supplied
 * by the test. The constructor opens the listening socket and starts laco, which accepts, does the
 * TLS handshake if there is a context, stores the request head and calls the handler. Connections
 * are served strictly one after another, so a slow handler delays the next client. The request
 * list is shared with the test thread under a mutex, and the stop flag and connection counter are
 * atomic.
 */
#include "tests/rede/servidor_teste.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

bool ConexaoTeste::envia(std::string_view dados) {
    size_t feito = 0;
    // Both calls may take only part of the data, so the loop advances by what was accepted. Empty
    // data returns true without touching the socket.
    while (feito < dados.size()) {
        int r;
        if (ssl) {
            r = SSL_write(ssl, dados.data() + feito, static_cast<int>(dados.size() - feito));
        } else {
            r = static_cast<int>(send(fd, dados.data() + feito, dados.size() - feito, MSG_NOSIGNAL));
            if (r < 0 && errno == EINTR) continue;
        }
        if (r <= 0) return false;
        feito += static_cast<size_t>(r);
    }
    return true;
}

std::string ConexaoTeste::recebe(size_t n, int ms) {
    // Bytes already decrypted inside the SSL object are invisible to poll, which could wait out
    // the whole time with data at hand.
    if (!ssl || SSL_pending(ssl) == 0) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) return {};
    }
    std::string b(n, '\0');
    int r = ssl ? SSL_read(ssl, b.data(), static_cast<int>(n)) : static_cast<int>(recv(fd, b.data(), n, 0));
    if (r <= 0) return {};
    b.resize(static_cast<size_t>(r));
    return b;
}

void ConexaoTeste::fecha() {
    if (ssl) {
        SSL_shutdown(ssl);
        SSL_free(ssl);
        ssl = nullptr;
    }
    if (fd >= 0) close(fd);
    fd = -1;
}

ServidorTeste::ServidorTeste(Tratador tratador, SSL_CTX* tls, bool lePedido)
    : tratador_(std::move(tratador)), tls_(tls), lePedido_(lePedido) {
    // The port stays zero in the address, so the system picks a free one and getsockname reads it
    // back.
    escuta_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in e{};
    e.sin_family = AF_INET;
    e.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t t = sizeof e;
    if (escuta_ < 0 || bind(escuta_, reinterpret_cast<sockaddr*>(&e), sizeof e) != 0 || listen(escuta_, 16) != 0 ||
        getsockname(escuta_, reinterpret_cast<sockaddr*>(&e), &t) != 0)
        throw std::runtime_error("servidor de teste não escuta");
    porta_ = ntohs(e.sin_port);
    // Started last, because laco reads the fields set above at once.
    linha_ = std::thread([this] { laco(); });
}

ServidorTeste::~ServidorTeste() {
    // The loop sees the flag within about 20 ms when idle, but join also waits for a running
    // handler. The socket and the context are released only afterwards, since laco uses both.
    parar_ = true;
    linha_.join();
    close(escuta_);
    if (tls_) SSL_CTX_free(tls_);
}

std::string ServidorTeste::url(const std::string& caminho, const std::string& host) const {
    return std::string(tls_ ? "https://" : "http://") + host + ":" + std::to_string(porta_) + caminho;
}

std::vector<std::string> ServidorTeste::pedidos() const {
    std::lock_guard<std::mutex> g(trava_);
    return pedidos_;
}

void ServidorTeste::laco() {
    while (!parar_) {
        pollfd p{escuta_, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        ConexaoTeste c;
        c.fd = accept4(escuta_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c.fd < 0) continue;
        // Counted before the handshake, so clients that refuse the certificate are included.
        ++conexoes_;
        timeval limite{5, 0};
        setsockopt(c.fd, SOL_SOCKET, SO_RCVTIMEO, &limite, sizeof limite);
        if (tls_) {
            c.ssl = SSL_new(tls_);
            SSL_set_fd(c.ssl, c.fd);
            if (SSL_accept(c.ssl) != 1) {  // o cliente recusou o certificado, por exemplo
                // Freed here so that fecha only closes the descriptor and does not call
                // SSL_shutdown on a failed handshake.
                SSL_free(c.ssl);
                c.ssl = nullptr;
                c.fecha();
                continue;
            }
        }
        if (lePedido_) {
            while (c.pedido.find("\r\n\r\n") == std::string::npos && c.pedido.size() < 1000000) {
                std::string parte = c.recebe(4096, 5000);
                if (parte.empty()) break;
                c.pedido += parte;
            }
            size_t fim = c.pedido.find("\r\n\r\n");
            // Keeps the CR LF of the last header and drops the rest: "GET / HTTP/1.0\r\n\r\n" has
            // fim = 14 and keeps 16 bytes.
            if (fim != std::string::npos) c.pedido.resize(fim + 2);
            std::lock_guard<std::mutex> g(trava_);
            pedidos_.push_back(c.pedido);
        }
        // The lock is already released here, so the handler may call pedidos(), which takes it
        // too.
        tratador_(c);
        c.fecha();
    }
}

std::string respostaHttp(const std::string& status, const std::vector<std::string>& cabecalhos,
                         const std::string& corpo) {
    std::string r = "HTTP/1.0 " + status + "\r\n";
    for (const auto& c : cabecalhos) r += c + "\r\n";
    return r + "\r\n" + corpo;
}

std::vector<std::string> linhasDoPedido(const std::string& pedido) {
    std::vector<std::string> linhas;
    size_t i = 0;
    while (i < pedido.size()) {
        size_t f = pedido.find("\r\n", i);
        if (f == std::string::npos) f = pedido.size();
        linhas.push_back(pedido.substr(i, f - i));
        // Without a final CR LF this passes the end of the text, which stops the loop after the
        // last piece.
        i = f + 2;
    }
    return linhas;
}
