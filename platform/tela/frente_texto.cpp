// Frente texto: o que se escreve vai para a saída padrão como UTF-8 simples;
// as teclas vêm da entrada padrão, uma linha por vez e só quando o console
// espera uma tecla (assim a entrada de um teste é determinística). O que o
// buffer de teclas não comporta espera na fila da frente. O fim da entrada
// fecha o programa como a caixa de fechar da janela, depois que as teclas
// já recebidas foram lidas.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/tela/decodificador.h"
#include "platform/tela/frente.h"
#include "platform/texto/texto.h"

namespace {

class FrenteTexto : public FrenteTela {
public:
    bool cria(const ConfigJanela& cfg, const ProcedimentoJanela& proc) override {
        if (pipe(acordador_) != 0) return false;
        fcntl(acordador_[0], F_SETFL, O_NONBLOCK);
        fcntl(acordador_[1], F_SETFL, O_NONBLOCK);
        proc_ = proc;
        titulo_ = cfg.titulo;
        criada_ = true;
        return true;
    }
    void destroi() override {
        std::fflush(stdout);
        if (criada_) {
            close(acordador_[0]);
            close(acordador_[1]);
        }
        criada_ = false;
    }
    bool criada() const override { return criada_; }

    void fluxo(const char* bytes, size_t n) override {
        std::string s;
        s.reserve(n + 8);
        for (size_t i = 0; i < n; ++i) {
            unsigned char c = static_cast<unsigned char>(bytes[i]);
            if (c == 10) s += '\n';
            else if (c >= 32) s += static_cast<char>(c);
        }
        std::string u = ansiParaUtf8(s);
        std::fwrite(u.data(), 1, u.size(), stdout);
        std::fflush(stdout);
    }
    void pintaTrecho(int, int, int) override {}
    void pintaTudo() override {}
    void rolou(bool) override {}
    void cursor(int, int, bool) override {}
    void defineTitulo(const std::string& t) override { titulo_ = t; }
    std::string tituloAtual() const override { return titulo_; }
    void copiaTexto(const std::string& t) override { areaTransferencia_ = t; }
    bool colaTexto(std::string& t) override {
        t = areaTransferencia_;
        return true;
    }

    void espera(int ms) override {
        if (esperandoTecla_ && !filaVazia() && cabeTecla()) return;  // há teclas para entregar
        pollfd fds[2] = {{acordador_[0], POLLIN, 0}, {0, POLLIN, 0}};
        int n = (esperandoTecla_ && !fimEntrada_ && filaVazia()) ? 2 : 1;
        if (decodificador_.pendente()) ms = (ms < 0 || ms > 30) ? 30 : ms;
        poll(fds, static_cast<nfds_t>(n), ms);
        char lixo[64];
        while (read(acordador_[0], lixo, sizeof lixo) > 0) {
        }
    }

    void bombeia() override {
        if (!esperandoTecla_) return;
        alimentaDecodificador();
        // a linha seguinte só quando o console leu tudo o que veio antes
        if (filaVazia() && !fimEntrada_ && bufferVazio()) {
            leLinha();
            alimentaDecodificador();
        }
        if (filaVazia()) decodificador_.verificaTempo(proc_);
        if (fimEntrada_ && filaVazia()) {
            decodificador_.esvazia(proc_);
            // as teclas que chegaram antes do fim são lidas antes de fechar
            if (bufferVazio() && proc_.fechar) proc_.fechar();
        }
    }

    void acorda() override {
        char c = 1;
        ssize_t r = write(acordador_[1], &c, 1);
        (void)r;
    }
    void esperandoTecla(bool sim) override { esperandoTecla_ = sim; }

private:
    bool filaVazia() const { return posFila_ >= fila_.size(); }
    bool bufferVazio() const { return !proc_.espacoTeclas || proc_.espacoTeclas() >= capacidadeTeclas; }
    bool cabeTecla() const { return !proc_.espacoTeclas || proc_.espacoTeclas() >= 2; }

    // Uma linha por vez: lê bytes enquanto houver, até o fim de linha. Uma
    // entrada sem fins de linha (/dev/zero) vem em pedaços: entre um e outro o
    // laço volta às mensagens (um sinal de término é atendido).
    void leLinha() {
        fila_.clear();
        posFila_ = 0;
        while (fila_.size() < maximoPorLeitura) {
            pollfd fd{0, POLLIN, 0};
            if (poll(&fd, 1, 0) <= 0) break;
            unsigned char c;
            ssize_t r = read(0, &c, 1);
            if (r <= 0) {
                fimEntrada_ = true;
                break;
            }
            if (c == '\n' && ultimoFoiCr_) {
                ultimoFoiCr_ = false;
                continue;
            }
            ultimoFoiCr_ = c == '\r';
            fila_ += static_cast<char>(c);
            if (c == '\n' || c == '\r') break;
        }
    }

    // Entrega os bytes da fila enquanto o buffer de teclas comporta uma tecla inteira.
    void alimentaDecodificador() {
        while (!filaVazia() && cabeTecla()) decodificador_.recebe(static_cast<unsigned char>(fila_[posFila_++]), proc_);
    }

    static constexpr size_t maximoPorLeitura = 4096;

    ProcedimentoJanela proc_;
    std::string fila_;  // a linha lida que o buffer de teclas ainda não comportou
    size_t posFila_ = 0;
    std::string titulo_;
    std::string areaTransferencia_;
    int acordador_[2] = {-1, -1};
    bool criada_ = false;
    bool esperandoTecla_ = false;
    bool fimEntrada_ = false;
    bool ultimoFoiCr_ = false;
    DecodificadorTeclas decodificador_;
};

}  // namespace

std::unique_ptr<FrenteTela> criaFrenteTexto() { return std::make_unique<FrenteTexto>(); }
