// O cliente BrlAPI da linha braille, na sua linha de execução: conecta ao
// brltty, entra em modo tty, escreve o que a linha principal postou (a
// mensagem por cima enquanto dura) e transforma as teclas da linha em ações.
// Nenhuma função daqui roda na linha principal.
#include <brlapi.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/brailleInterno.h"
#include "platform/eventos/eventos.h"
#include "platform/registro/registro.h"
#include "platform/texto/texto.h"

namespace {

using Relogio = std::chrono::steady_clock;

// Erro de um pacote do servidor: o padrão da biblioteca aborta o processo;
// aqui fica anotado e a chamada que falhou devolve erro.
thread_local std::string excecao;

void trataExcecao(brlapi_handle_t* h, int erro, brlapi_packetType_t tipo, const void* pacote, size_t tamanho) {
    char texto[256];
    brlapi__strexception(h, texto, sizeof texto, erro, tipo, pacote, tamanho);
    excecao = texto;
}

std::string erroBrlapi() {
    std::string s = brlapi_strerror(&brlapi_error);
    if (!excecao.empty()) s += " (" + excecao + ")";
    return s;
}

void anota(const std::string& texto) { registra("braille", ansi(texto)); }

// As teclas que o programa usa; as outras ficam com o brltty.
bool aceitaTeclas(brlapi_handle_t* h) {
    if (brlapi__ignoreAllKeys(h) < 0) return false;
    const brlapi_keyCode_t comandos[] = {
        BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_LNUP,   BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_LNDN,
        BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_FWINLT, BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_FWINRT,
        BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_HOME,   BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_RETURN,
        BRLAPI_KEY_TYPE_SYM | BRLAPI_KEY_SYM_LINEFEED, BRLAPI_KEY_TYPE_SYM | BRLAPI_KEY_SYM_ESCAPE,
    };
    const brlapi_keyCode_t blocos[] = {BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_ROUTE};
    return brlapi__acceptKeys(h, brlapi_rangeType_key, comandos, std::size(comandos)) >= 0 &&
           brlapi__acceptKeys(h, brlapi_rangeType_command, blocos, std::size(blocos)) >= 0;
}

class Cliente {
public:
    explicit Cliente(std::shared_ptr<EstadoBraille> e) : e_(std::move(e)) {
        h_ = static_cast<brlapi_handle_t*>(std::calloc(1, brlapi_getHandleSize()));
        brlapi__setExceptionHandler(h_, trataExcecao);
    }
    ~Cliente() {
        if (aberta_) {
            if (emTty_) brlapi__leaveTtyMode(h_);
            brlapi__closeConnection(h_);
        }
        std::free(h_);
    }

    bool conecta() {
        brlapi_connectionSettings_t pedido = BRLAPI_SETTINGS_INITIALIZER, obtido;
        fd_ = brlapi__openConnection(h_, &pedido, &obtido);
        if (fd_ < 0) {
            // nenhum brltty nesta máquina e nenhum pedido (BRLAPI_HOST): é o
            // caso de quem não usa linha braille, e não há o que anotar
            const char* host = std::getenv("BRLAPI_HOST");
            bool nenhum = (!host || !*host) && brlapi_error.brlerrno == BRLAPI_ERROR_LIBCERR &&
                          (brlapi_error.libcerrno == ENOENT || brlapi_error.libcerrno == ECONNREFUSED);
            if (!nenhum) anota("sem servidor BrlAPI: " + erroBrlapi());
            return false;
        }
        aberta_ = true;
        // um programa lançado (o redato, um tocador) não herda a conexão
        fcntl(fd_, F_SETFD, fcntl(fd_, F_GETFD) | FD_CLOEXEC);
        unsigned int x = 0, y = 0;
        if (brlapi__getDisplaySize(h_, &x, &y) < 0 || x == 0) {
            anota("a linha não deu o seu tamanho: " + erroBrlapi());
            return false;
        }
        celas_ = static_cast<int>(x * (y ? y : 1));
        // a raiz da árvore de ttys: vale sem terminal virtual (um teste, uma sessão gráfica)
        if (brlapi__enterTtyModeWithPath(h_, nullptr, 0, nullptr) < 0) {
            anota("o brltty recusou o modo tty: " + erroBrlapi());
            return false;
        }
        emTty_ = true;
        if (!aceitaTeclas(h_)) {
            anota("o brltty recusou as teclas: " + erroBrlapi());
            return false;
        }
        char driver[64] = "";
        brlapi__getDriverName(h_, driver, sizeof driver);
        anota("linha de " + std::to_string(celas_) + " celas (" + driver + ") em " + (obtido.host ? obtido.host : "?"));
        e_->celas = celas_;
        e_->conectada = true;
        return true;
    }

    // Até parar ou perder a conexão.
    void roda() {
        for (;;) {
            bool parar = !pegaPedidos();
            bool escreveu = false;
            if (!escreve(escreveu)) return perdeu("a escrita falhou: " + erroBrlapi());
            if (parar) {
                // o último texto (a despedida) fica um instante antes de o brltty retomar a linha
                if (escreveu) std::this_thread::sleep_for(std::chrono::milliseconds(120));
                return;
            }
            int espera = -1;
            if (mensagemAte_) {
                auto falta = std::chrono::duration_cast<std::chrono::milliseconds>(*mensagemAte_ - Relogio::now());
                espera = falta.count() < 0 ? 0 : static_cast<int>(falta.count()) + 1;
            }
            pollfd p[2] = {{fd_, POLLIN, 0}, {e_->acorda[0], POLLIN, 0}};
            int r = poll(p, 2, espera);
            if (r < 0 && errno != EINTR) return perdeu("poll falhou");
            if (p[1].revents & POLLIN) {
                char lixo[64];
                while (read(e_->acorda[0], lixo, sizeof lixo) == static_cast<ssize_t>(sizeof lixo)) {
                }
            }
            if (mensagemAte_ && Relogio::now() >= *mensagemAte_) fimMensagem();
            // uma tecla por vez, só com o soquete pronto: readKey sem espera
            // gira um milissegundo perguntando ao soquete quando não há nada
            if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                brlapi_keyCode_t k;
                int n = brlapi__readKey(h_, 0, &k);
                if (n < 0) return perdeu("conexão perdida: " + erroBrlapi());
                if (n > 0) trataTecla(k);
            }
        }
    }

private:
    void perdeu(const std::string& porque) {
        anota(porque);
        e_->conectada = false;
        // o servidor já não responde: fechar sem pedir a saída do modo tty
        emTty_ = false;
    }

    // Copia o que a linha principal postou; falso quando é para parar.
    bool pegaPedidos() {
        std::lock_guard<std::mutex> g(e_->trava);
        if (e_->versaoConteudo != versaoConteudo_) {
            versaoConteudo_ = e_->versaoConteudo;
            bool mudouTexto = conteudo_ != e_->conteudo;
            conteudo_ = e_->conteudo;
            cursor_ = e_->cursor;
            conteudoVivo_ = e_->conteudoVivo;
            // um campo novo (ou o mesmo lido de novo) toma o lugar da mensagem que ficou
            if (conteudoVivo_) mensagemFica_ = false;
            if (cursor_ > 0) inicio_ = janelaDoCursor(cursor_, celas_, mudouTexto ? -1 : inicio_).inicio;
            else if (mudouTexto) inicio_ = 0;
        }
        if (e_->versaoMensagem != versaoMensagem_) {
            versaoMensagem_ = e_->versaoMensagem;
            if (e_->opcoes.tempoMensagemMs > 0) {
                mensagem_ = e_->mensagem;
                inicioMensagem_ = 0;
                mensagemFica_ = false;
                mensagemAte_ = Relogio::now() + std::chrono::milliseconds(e_->opcoes.tempoMensagemMs);
            }
        }
        if (e_->versaoDispensa != versaoDispensa_) {
            versaoDispensa_ = e_->versaoDispensa;
            fimMensagem();
            mensagemFica_ = false;
        }
        return !e_->parar;
    }

    // O tempo da mensagem acabou (ou uma tecla a tirou). Sem um campo vivo
    // por baixo ela fica: é a última coisa escrita, e a linha não volta a um
    // campo que já terminou (a pergunta de uma tecla só, "Deseja gerar m3u...?").
    void fimMensagem() {
        if (mensagemAte_ && !conteudoVivo_) mensagemFica_ = true;
        mensagemAte_.reset();
    }
    bool comMensagem() const { return mensagemAte_.has_value() || mensagemFica_; }

    // Escreve quando o que se vê mudou.
    bool escreve(bool& escreveu) {
        std::string texto;
        int cursor = 0;
        if (comMensagem()) {
            texto = trechoUtf8(mensagem_, inicioMensagem_, celas_);
        } else {
            texto = trechoUtf8(conteudo_, inicio_, celas_);
            if (cursor_ > inicio_ && cursor_ <= inicio_ + celas_) cursor = cursor_ - inicio_;
        }
        if (texto == escrito_ && cursor == cursorEscrito_) return true;
        brlapi_writeArguments_t w = BRLAPI_WRITEARGUMENTS_INITIALIZER;
        w.regionBegin = 1;
        w.regionSize = celas_;  // regionSize conta caracteres: o trecho tem exatamente as celas
        w.text = texto.c_str();
        w.textSize = static_cast<int>(texto.size());
        w.charset = const_cast<char*>("UTF-8");
        w.cursor = cursor ? cursor : BRLAPI_CURSOR_OFF;
        if (brlapi__write(h_, &w) < 0) return false;
        escrito_ = std::move(texto);
        cursorEscrito_ = cursor;
        escreveu = true;
        return true;
    }

    void posta(AcaoBraille acao, intptr_t arg = 0) { postaMensagem(msgLinhaBraille, acao, arg); }

    void trataTecla(brlapi_keyCode_t k) {
        brlapi_keyCode_t tipo = k & BRLAPI_KEY_TYPE_MASK;
        brlapi_keyCode_t codigo = k & BRLAPI_KEY_CODE_MASK;
        if (tipo == BRLAPI_KEY_TYPE_SYM) {
            // uma tecla do teclado da linha: como a do teclado, e a mensagem sai
            fimMensagem();
            if (codigo == BRLAPI_KEY_SYM_LINEFEED) posta(acaoEnter);
            else if (codigo == BRLAPI_KEY_SYM_ESCAPE) posta(acaoEsc);
            return;
        }
        if (tipo != BRLAPI_KEY_TYPE_CMD) return;
        brlapi_keyCode_t bloco = codigo & BRLAPI_KEY_CMD_BLK_MASK;
        int arg = static_cast<int>(codigo & BRLAPI_KEY_CMD_ARG_MASK);
        bool tinhaMensagem = comMensagem();
        if (bloco == BRLAPI_KEY_CMD_ROUTE) {
            fimMensagem();
            // com a mensagem na linha a cela não é do campo: só a tira
            if (!tinhaMensagem) posta(acaoRoteamento, inicio_ + arg + 1);
            return;
        }
        int comprimento = std::max<int>(static_cast<int>(conteudo_.size()), cursor_);
        switch (codigo) {
            case BRLAPI_KEY_CMD_LNUP: fimMensagem(); return posta(acaoAcima);
            case BRLAPI_KEY_CMD_LNDN: fimMensagem(); return posta(acaoAbaixo);
            case BRLAPI_KEY_CMD_FWINLT:
                if (tinhaMensagem) inicioMensagem_ = panoramica(inicioMensagem_, -1, celas_, static_cast<int>(mensagem_.size()));
                else inicio_ = panoramica(inicio_, -1, celas_, comprimento);
                return;
            case BRLAPI_KEY_CMD_FWINRT:
                if (tinhaMensagem) inicioMensagem_ = panoramica(inicioMensagem_, 1, celas_, static_cast<int>(mensagem_.size()));
                else inicio_ = panoramica(inicio_, 1, celas_, comprimento);
                return;
            case BRLAPI_KEY_CMD_HOME:
            case BRLAPI_KEY_CMD_RETURN:
                // de volta ao cursor
                fimMensagem();
                inicio_ = cursor_ > 0 ? janelaDoCursor(cursor_, celas_, -1).inicio : 0;
                return;
            default:
                return;
        }
    }

    std::shared_ptr<EstadoBraille> e_;
    brlapi_handle_t* h_ = nullptr;
    int fd_ = -1;
    bool aberta_ = false, emTty_ = false;
    int celas_ = 0;
    uint64_t versaoConteudo_ = 0, versaoMensagem_ = 0, versaoDispensa_ = 0;
    std::string conteudo_;
    int cursor_ = 0, inicio_ = 0;
    std::string mensagem_;
    int inicioMensagem_ = 0;
    std::optional<Relogio::time_point> mensagemAte_;
    bool mensagemFica_ = false;
    bool conteudoVivo_ = true;
    std::string escrito_ = "\x01";  // nada escrito ainda
    int cursorEscrito_ = -1;
};

}  // namespace

void rodaLinhaBraille(std::shared_ptr<EstadoBraille> estado) {
    {
        Cliente c(estado);
        if (c.conecta()) c.roda();
        estado->conectada = false;
    }
    estado->terminou = true;
}
