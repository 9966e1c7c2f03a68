// Frente terminal: a grade de 80 x 25 na tela alternativa do terminal, com
// sequências ANSI; as teclas chegam em modo cru e passam pelo decodificador
// de sequências xterm; o mouse vem pelos relatórios SGR.
//
// Cores: cada cor da paleta (já remapeada por TABCORES) vai para a mais
// próxima das 16 cores ANSI; com COLORTERM=truecolor (ou 24bit) sai a cor
// exata, e com TERM terminado em "256color" a mais próxima das 256.
//
// Um terminal menor que 80 x 25 mostra só o canto que cabe; SIGWINCH
// redesenha tudo. Cada pintura sai numa só escrita.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/tela/decodificador.h"
#include "platform/tela/frente.h"
#include "platform/texto/texto.h"

namespace {

// Entrada e saída da tela alternativa. A saída restaura tudo o que a entrada mudou.
const char entrada[] =
    "\x1b[22;0t"           // guarda o título
    "\x1b[?1049h"          // tela alternativa
    "\x1b[?7l"             // sem quebra automática na última coluna
    "\x1b[?25l"            // cursor escondido
    "\x1b[?1000h\x1b[?1006h"  // mouse: botões e roda, relatório SGR
    "\x1b[>4;1m"           // modifyOtherKeys: Ctrl+Enter e afins distinguíveis
    "\x1b[0m\x1b[2J";
const char saida[] =
    "\x1b[?1006l\x1b[?1000l"
    "\x1b[>4m"
    "\x1b[0m"
    "\x1b[?7h"
    "\x1b[?25h"
    "\x1b[?1049l"
    "\x1b[23;0t";

// Estado que os tratadores de sinais enxergam (uma frente terminal por vez).
struct termios termiosOriginal;
struct termios termiosCru;
volatile sig_atomic_t terminalAtivo = 0;
volatile sig_atomic_t redesenhar = 0;
int fdAcorda = -1;
struct sigaction anteriores[NSIG];
const int sinaisFatais[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};

void escreveTudo(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t r = write(fd, p, n);
        if (r < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                pollfd f{fd, POLLOUT, 0};
                poll(&f, 1, 100);
                continue;
            }
            return;  // terminal fechado: a saída se perde
        }
        p += r;
        n -= static_cast<size_t>(r);
    }
}

// Só funções seguras em tratadores de sinais daqui para baixo.
void restauraTerminal() {
    if (!terminalAtivo) return;
    escreveTudo(STDOUT_FILENO, saida, sizeof saida - 1);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &termiosOriginal);
}

void cutuca() {
    if (fdAcorda >= 0) {
        char c = 1;
        ssize_t r = write(fdAcorda, &c, 1);
        (void)r;
    }
}

void aoMudarTamanho(int) {
    int e = errno;
    redesenhar = 1;
    cutuca();
    errno = e;
}

void aoFatal(int sinal) {
    restauraTerminal();
    terminalAtivo = 0;
    sigaction(sinal, &anteriores[sinal], nullptr);
    raise(sinal);
}

void aoSuspender(int) {
    int e = errno;
    restauraTerminal();
    // para de verdade; ao continuar, volta ao modo cru e redesenha
    struct sigaction padrao {};
    padrao.sa_handler = SIG_DFL;
    sigemptyset(&padrao.sa_mask);
    struct sigaction nosso;
    sigaction(SIGTSTP, &padrao, &nosso);
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &s, nullptr);
    raise(SIGTSTP);
    sigaction(SIGTSTP, &nosso, nullptr);
    if (terminalAtivo) {
        tcsetattr(STDIN_FILENO, TCSADRAIN, &termiosCru);
        escreveTudo(STDOUT_FILENO, entrada, sizeof entrada - 1);
    }
    redesenhar = 1;
    cutuca();
    errno = e;
}

void instala(int sinal, void (*f)(int), int flags) {
    struct sigaction a {};
    a.sa_handler = f;
    sigemptyset(&a.sa_mask);
    a.sa_flags = flags;
    sigaction(sinal, &a, &anteriores[sinal]);
}

// --- cores ----------------------------------------------------------------------------

enum class ModoCor { ansi16, cores256, rgb };

const CorRgb ansi16[16] = {
    {0, 0, 0},       {205, 0, 0},   {0, 205, 0},   {205, 205, 0},   {0, 0, 238},   {205, 0, 205},
    {0, 205, 205},   {229, 229, 229}, {127, 127, 127}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
    {92, 92, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
};

int distancia(CorRgb a, CorRgb b) {
    int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

int maisProxima16(CorRgb c) {
    int melhor = 0;
    for (int i = 1; i < 16; ++i)
        if (distancia(c, ansi16[i]) < distancia(c, ansi16[melhor])) melhor = i;
    return melhor;
}

int maisProxima256(CorRgb c) {
    static const int niveis[6] = {0, 95, 135, 175, 215, 255};
    auto nivel = [](int v) {
        int m = 0;
        for (int i = 1; i < 6; ++i)
            if (std::abs(v - niveis[i]) < std::abs(v - niveis[m])) m = i;
        return m;
    };
    int r = nivel(c.r), g = nivel(c.g), b = nivel(c.b);
    int cubo = 16 + 36 * r + 6 * g + b;
    CorRgb cc{static_cast<uint8_t>(niveis[r]), static_cast<uint8_t>(niveis[g]), static_cast<uint8_t>(niveis[b])};
    int media = (c.r + c.g + c.b) / 3;
    int cinza = std::clamp((media - 8 + 5) / 10, 0, 23);
    uint8_t v = static_cast<uint8_t>(8 + 10 * cinza);
    return distancia(c, {v, v, v}) < distancia(c, cc) ? 232 + cinza : cubo;
}

std::string sgrCor(CorRgb c, bool fundo, ModoCor modo) {
    switch (modo) {
        case ModoCor::rgb:
            return std::string(fundo ? "48;2;" : "38;2;") + std::to_string(c.r) + ';' + std::to_string(c.g) + ';' +
                   std::to_string(c.b);
        case ModoCor::cores256:
            return std::string(fundo ? "48;5;" : "38;5;") + std::to_string(maisProxima256(c));
        case ModoCor::ansi16:
        default: {
            int i = maisProxima16(c);
            int base = i < 8 ? (fundo ? 40 : 30) : (fundo ? 100 : 90);
            return std::to_string(base + (i & 7));
        }
    }
}

ModoCor modoDoAmbiente() {
    const char* ct = std::getenv("COLORTERM");
    if (ct && (std::strcmp(ct, "truecolor") == 0 || std::strcmp(ct, "24bit") == 0)) return ModoCor::rgb;
    const char* t = std::getenv("TERM");
    if (t && std::strstr(t, "256color")) return ModoCor::cores256;
    return ModoCor::ansi16;
}

// Um caractere da grade em UTF-8 (controles e códigos sem caractere: branco).
std::string glifo(uint8_t c) {
    if (c < 32 || c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D) return " ";
    return ansiParaUtf8(std::string(1, static_cast<char>(c)));
}

// Título sem caracteres de controle (o texto vem do script).
std::string tituloSeguro(const std::string& ansi) {
    std::string limpo;
    for (unsigned char c : ansi)
        if (c >= 32 && c != 0x7F && c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D) limpo += static_cast<char>(c);
    return ansiParaUtf8(limpo);
}

class FrenteTerminal : public FrenteTela {
public:
    ~FrenteTerminal() override { destroi(); }

    bool cria(const ConfigJanela& cfg, const ProcedimentoJanela& proc) override {
        if (terminalAtivo || !isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
        if (tcgetattr(STDIN_FILENO, &termiosOriginal) != 0) return false;
        if (pipe2(acordador_, O_NONBLOCK | O_CLOEXEC) != 0) return false;
        cfg_ = cfg;
        proc_ = proc;
        titulo_ = cfg.titulo;
        modo_ = modoDoAmbiente();
        for (int i = 0; i < 256; ++i) glifos_[i] = glifo(static_cast<uint8_t>(i));
        for (int i = 0; i < 16; ++i) {
            CorRgb c = corDaPaleta(i, cfg.tabelaCores);
            sgrFrente_[i] = sgrCor(c, false, modo_);
            sgrFundo_[i] = sgrCor(c, true, modo_);
        }
        // ^H como apagar (alguns terminais): o Backspace chega como 8
        decodificador_.defineRetrocessoCtrlH(termiosOriginal.c_cc[VERASE] == 0x08);
        decodificador_.defineNovaLinhaEhEnter(false);

        termiosCru = termiosOriginal;
        termiosCru.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
        termiosCru.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        termiosCru.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
        termiosCru.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
        termiosCru.c_cflag |= CS8;
        termiosCru.c_cc[VMIN] = 1;
        termiosCru.c_cc[VTIME] = 0;
        if (tcsetattr(STDIN_FILENO, TCSADRAIN, &termiosCru) != 0) {
            close(acordador_[0]);
            close(acordador_[1]);
            return false;
        }
        fdAcorda = acordador_[1];
        terminalAtivo = 1;
        redesenhar = 0;
        instala(SIGWINCH, aoMudarTamanho, SA_RESTART);
        instala(SIGTSTP, aoSuspender, SA_RESTART);
        for (int s : sinaisFatais) instala(s, aoFatal, SA_RESETHAND);
        criada_ = true;
        leTamanho();
        buf_.assign(entrada, sizeof entrada - 1);
        poeTitulo();
        pintaTudoSemEscrever();
        descarrega();
        return true;
    }

    void cedeTerminal() override {
        restauraTerminal();
        terminalAtivo = 0;
    }
    void retomaTerminal() override {
        if (terminalAtivo) return;
        terminalAtivo = 1;
        tcsetattr(STDIN_FILENO, TCSADRAIN, &termiosCru);
        escreveTudo(STDOUT_FILENO, entrada, sizeof entrada - 1);
        redesenhar = 1;
        cutuca();
    }
    void destroi() override {
        if (!criada_) return;
        criada_ = false;
        restauraTerminal();
        terminalAtivo = 0;
        sigaction(SIGWINCH, &anteriores[SIGWINCH], nullptr);
        sigaction(SIGTSTP, &anteriores[SIGTSTP], nullptr);
        for (int s : sinaisFatais) sigaction(s, &anteriores[s], nullptr);
        fdAcorda = -1;
        close(acordador_[0]);
        close(acordador_[1]);
    }
    bool criada() const override { return criada_; }

    void pintaTrecho(int linha, int col0, int col1) override {
        pintaSemEscrever(linha, col0, col1);
        descarrega();
    }
    void pintaTudo() override {
        pintaTudoSemEscrever();
        descarrega();
    }
    void rolou(bool) override {
        if (linhas_ >= linhasTela) {
            // a região das 25 linhas sobe uma linha; só a última é pintada
            buf_ += "\x1b[0m\x1b[1;25r\x1b[25;1H\x1b" "D\x1b[r";
            atributoAtual_ = -1;
            pintaSemEscrever(linhasTela - 1, 0, colunasTela - 1);
        } else {
            pintaTudoSemEscrever();
        }
        descarrega();
    }
    void cursor(int coluna, int linha, bool visivel) override {
        if (coluna == cursorX_ && linha == cursorY_ && visivel == cursorVisivel_) return;
        cursorX_ = coluna;
        cursorY_ = linha;
        cursorVisivel_ = visivel;
        descarrega();
    }
    void defineTitulo(const std::string& t) override {
        titulo_ = t;
        if (!criada_) return;
        poeTitulo();
        descarrega();
    }
    std::string tituloAtual() const override { return titulo_; }

    void copiaTexto(const std::string& t) override { areaTransferencia_ = t; }
    bool colaTexto(std::string& t) override {
        t = areaTransferencia_;
        return true;
    }

    void espera(int ms) override {
        if (redesenhar) return;
        pollfd fds[2] = {{acordador_[0], POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        // um Esc sozinho espera pouco pela continuação
        if (decodificador_.pendente()) ms = (ms < 0 || ms > 40) ? 40 : ms;
        int n = poll(fds, fimEntrada_ ? 1 : 2, ms);
        (void)n;
        char lixo[64];
        while (read(acordador_[0], lixo, sizeof lixo) > 0) {
        }
    }

    void bombeia() override {
        // um tratador que espera (esperaMs) drena de novo: a entrada já está sendo lida
        if (!criada_ || lendo_) return;
        struct Marca {
            bool& b;
            explicit Marca(bool& x) : b(x) { b = true; }
            ~Marca() { b = false; }
        } marca(lendo_);
        if (redesenhar) {
            redesenhar = 0;
            leTamanho();
            buf_ += "\x1b[0m\x1b[2J";
            pintaTudoSemEscrever();
            poeTitulo();
            descarrega();
        }
        while (!fimEntrada_) {
            pollfd f{STDIN_FILENO, POLLIN, 0};
            if (poll(&f, 1, 0) <= 0) break;
            if (f.revents & POLLIN) {
                unsigned char b[4096];
                ssize_t r = read(STDIN_FILENO, b, sizeof b);
                if (r < 0 && (errno == EINTR || errno == EAGAIN)) continue;
                if (r <= 0) {
                    fimEntrada_ = true;
                    break;
                }
                for (ssize_t i = 0; i < r; ++i) decodificador_.recebe(b[i], proc_);
            } else {
                fimEntrada_ = true;  // o terminal desligou
            }
        }
        decodificador_.verificaTempo(proc_);
        if (fimEntrada_) {
            // o terminal sumiu: fecha como a caixa de fechar
            decodificador_.esvazia(proc_);
            if (proc_.fechar) proc_.fechar();
        }
    }

    void acorda() override { cutuca(); }

private:
    void leTamanho() {
        winsize w{};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &w) == 0 && w.ws_col > 0 && w.ws_row > 0) {
            colunas_ = w.ws_col;
            linhas_ = w.ws_row;
        } else {
            colunas_ = colunasTela;
            linhas_ = linhasTela;
        }
    }

    void poeTitulo() {
        buf_ += "\x1b]2;";
        buf_ += tituloSeguro(titulo_);
        buf_ += '\a';
    }

    void poeAtributo(uint8_t a) {
        if (a == atributoAtual_) return;
        atributoAtual_ = a;
        buf_ += "\x1b[0;";
        buf_ += sgrFrente_[a & 15];
        buf_ += ';';
        buf_ += sgrFundo_[a >> 4];
        buf_ += 'm';
    }

    void poeCursor(int coluna, int linha) {
        buf_ += "\x1b[";
        buf_ += std::to_string(linha + 1);
        buf_ += ';';
        buf_ += std::to_string(coluna + 1);
        buf_ += 'H';
    }

    void pintaSemEscrever(int linha, int col0, int col1) {
        if (linha < 0 || linha >= linhasTela || linha >= linhas_) return;
        col0 = std::max(col0, 0);
        col1 = std::min({col1, colunasTela - 1, colunas_ - 1});
        if (col0 > col1) return;
        poeCursor(col0, linha);
        const uint8_t* car = cfg_.caracteres + linha * colunasTela;
        const uint8_t* atr = cfg_.atributos + linha * colunasTela;
        for (int c = col0; c <= col1; ++c) {
            poeAtributo(atr[c]);
            buf_ += glifos_[car[c]];
        }
    }

    void pintaTudoSemEscrever() {
        atributoAtual_ = -1;
        for (int l = 0; l < linhasTela; ++l) pintaSemEscrever(l, 0, colunasTela - 1);
    }

    // Põe o cursor do console no lugar e escreve tudo de uma vez.
    void descarrega() {
        if (!criada_) {
            buf_.clear();
            return;
        }
        bool cabe = cursorX_ >= 0 && cursorY_ >= 0 && cursorX_ < std::min(colunas_, colunasTela) &&
                    cursorY_ < std::min(linhas_, linhasTela);
        if (cabe) poeCursor(cursorX_, cursorY_);
        buf_ += (cursorVisivel_ && cabe) ? "\x1b[?25h" : "\x1b[?25l";
        escreveTudo(STDOUT_FILENO, buf_.data(), buf_.size());
        buf_.clear();
    }

    ConfigJanela cfg_;
    ProcedimentoJanela proc_;
    DecodificadorTeclas decodificador_;
    ModoCor modo_ = ModoCor::ansi16;
    std::string titulo_;
    std::string areaTransferencia_;
    std::string buf_;
    std::string glifos_[256];
    std::string sgrFrente_[16], sgrFundo_[16];
    int atributoAtual_ = -1;
    int acordador_[2] = {-1, -1};
    int colunas_ = colunasTela, linhas_ = linhasTela;
    int cursorX_ = 0, cursorY_ = 0;
    bool cursorVisivel_ = false;
    bool criada_ = false;
    bool fimEntrada_ = false;
    bool lendo_ = false;
};

}  // namespace

std::unique_ptr<FrenteTela> criaFrenteTerminal() { return std::make_unique<FrenteTerminal>(); }
