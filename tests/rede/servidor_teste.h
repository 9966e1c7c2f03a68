// Servidor de teste em 127.0.0.1 (porta livre escolhida pelo sistema), com ou
// sem TLS, numa linha de execução própria. Atende uma conexão por vez: lê a
// cabeça do pedido e entrega a conexão ao tratador, que responde como quiser
// (devagar, pela metade, fechando no meio...).
#pragma once
#include <openssl/ssl.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct ConexaoTeste {
    int fd = -1;
    SSL* ssl = nullptr;
    std::string pedido;  // a cabeça do pedido, com os CR LF, sem a linha vazia final
    bool envia(std::string_view dados);
    // Lê o que vier (até n bytes, espera até ms); vazio no fim ou no tempo.
    std::string recebe(size_t n, int ms);
    void fecha();
};

class ServidorTeste {
public:
    using Tratador = std::function<void(ConexaoTeste&)>;
    // lePedido falso: o tratador recebe a conexão logo depois do aceite.
    explicit ServidorTeste(Tratador tratador, SSL_CTX* tls = nullptr, bool lePedido = true);
    ~ServidorTeste();
    ServidorTeste(const ServidorTeste&) = delete;
    ServidorTeste& operator=(const ServidorTeste&) = delete;

    uint16_t porta() const { return porta_; }
    // "http://127.0.0.1:porta" + caminho (https com TLS); host pode ser trocado.
    std::string url(const std::string& caminho, const std::string& host = "127.0.0.1") const;
    std::vector<std::string> pedidos() const;
    int conexoes() const { return conexoes_; }

private:
    void laco();
    Tratador tratador_;
    SSL_CTX* tls_;
    bool lePedido_;
    int escuta_ = -1;
    uint16_t porta_ = 0;
    std::atomic<bool> parar_{false};
    std::atomic<int> conexoes_{0};
    mutable std::mutex trava_;
    std::vector<std::string> pedidos_;
    std::thread linha_;
};

// Uma resposta HTTP completa.
std::string respostaHttp(const std::string& status, const std::vector<std::string>& cabecalhos,
                         const std::string& corpo);
// As linhas de um pedido, sem os CR LF.
std::vector<std::string> linhasDoPedido(const std::string& pedido);
