// Frente terminal: a grade de 80 x 25 na tela alternativa do terminal, com
// sequências ANSI; as teclas chegam em modo cru e passam pelo decodificador
// de sequências xterm; o mouse vem pelos relatórios SGR.
//
// Cores: cada cor da paleta (já remapeada por TABCORES) vai para a mais
// próxima das 16 cores ANSI; com COLORTERM=truecolor (ou 24bit) sai a cor
// exata, e com TERM terminado em "256color" a mais próxima das 256.
//
// Um terminal menor que 80 x 25 mostra a parte da grade em volta do cursor e,
// na última linha, um aviso; SIGWINCH redesenha tudo. Cada pintura sai numa
// só escrita. Teclas que o buffer do console não comporta esperam na fila da
// frente (e o resto na entrada do terminal).
//
// Enquanto a frente é dona da tela, a saída de erro (avisos de bibliotecas,
// como as do ALSA) vai para um arquivo em memória: cada linha entra no
// registro, e as mensagens do próprio programa aparecem no terminal depois
// que ele sai da tela alternativa, junto com o que a tela mostrava.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/registro/registro.h"
#include "platform/saida/saida.h"
#include "platform/relogio/relogio.h"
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
// A saída de erro de antes (uma cópia) e o arquivo em memória que a recebe
// enquanto a frente é dona da tela.
volatile sig_atomic_t fdErroOriginal = -1;
volatile sig_atomic_t fdErroCaptura = -1;
std::atomic<off_t> erroLido{0};  // até onde o arquivo em memória já foi lido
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
void devolveErro() {
    if (fdErroOriginal >= 0) dup2(fdErroOriginal, STDERR_FILENO);
}
void capturaErro() {
    if (fdErroCaptura >= 0) dup2(fdErroCaptura, STDERR_FILENO);
}

void restauraTerminal() {
    if (!terminalAtivo) return;
    devolveErro();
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

// Depois de uma queda: o que a saída de erro recebeu e ninguém leu (a causa,
// como a mensagem de um std::terminate) vai para o terminal.
void despejaErroNaoLido() {
    if (fdErroCaptura < 0 || fdErroOriginal < 0) return;
    char b[1024];
    off_t p = erroLido.load();
    for (;;) {
        ssize_t n = pread(fdErroCaptura, b, sizeof b, p);
        if (n <= 0) break;
        escreveTudo(fdErroOriginal, b, static_cast<size_t>(n));
        p += n;
    }
}

void aoFatal(int sinal) {
    restauraTerminal();
    despejaErroNaoLido();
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
        capturaErro();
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

// Aviso da última linha quando o terminal é menor que a tela.
std::string avisoPequeno(int colunas, int linhas) {
    return "Terminal de " + std::to_string(colunas) + " x " + std::to_string(linhas) + ": aumente para " +
           std::to_string(colunasTela) + " x " + std::to_string(linhasTela) + ".";
}

// Um programa que esta frente inicia (o redato de um EXECUTA) usa o terminal
// que ela cede e devolve; ao terminar, ele não deixa a sua última tela no
// terminal (ela ficaria no histórico), porque quem o iniciou redesenha a dele.
// A variável leva o número do processo dono: só um filho direto a respeita.
const char* const variavelDono = "SINTONIZA_TERMINAL_DO_PAI";

bool terminalDoPai() {
    const char* v = std::getenv(variavelDono);
    return v && *v && std::strtol(v, nullptr, 10) == static_cast<long>(getppid());
}

// Uma linha da saída de erro é do próprio programa quando começa pelo nome dele.
bool ehMensagemNossa(const std::string& linha) {
    std::string nome = opcoes().caminhoPrograma;
    size_t barra = nome.rfind('/');
    if (barra != std::string::npos) nome = nome.substr(barra + 1);
    for (const std::string& prefixo : {nome, std::string("sintoniza"), std::string("sintoniza-anterior")})
        if (!prefixo.empty() && linha.rfind(prefixo + ":", 0) == 0) return true;
    return false;
}

// Limites da saída de erro capturada.
constexpr size_t maxLinhaErro = 1000;         // uma linha maior é cortada em pedaços
constexpr size_t maxMensagensGuardadas = 20;  // mensagens nossas mostradas na saída
constexpr off_t maxArquivoErro = 256 * 1024;  // o arquivo em memória recomeça depois disso
constexpr int intervaloLeituraErroMs = 100;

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
        doPai_ = terminalDoPai();
        setenv(variavelDono, std::to_string(getpid()).c_str(), 1);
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
        // terminado à força, o processo ainda devolve o terminal como o achou
        aoSairForcado(restauraTerminal);
        instala(SIGWINCH, aoMudarTamanho, SA_RESTART);
        instala(SIGTSTP, aoSuspender, SA_RESTART);
        for (int s : sinaisFatais) instala(s, aoFatal, SA_RESETHAND);
        criada_ = true;
        abreCapturaErro();
        leTamanho();
        buf_.assign(entrada, sizeof entrada - 1);
        poeTitulo();
        pintaTudoSemEscrever();
        descarrega();
        return true;
    }

    void cedeTerminal() override {
        leErros();
        restauraTerminal();
        terminalAtivo = 0;
    }
    void retomaTerminal() override {
        if (terminalAtivo) return;
        terminalAtivo = 1;
        tcsetattr(STDIN_FILENO, TCSADRAIN, &termiosCru);
        escreveTudo(STDOUT_FILENO, entrada, sizeof entrada - 1);
        capturaErro();
        redesenhar = 1;
        cutuca();
    }
    void destroi() override { termina(false); }
    // O processo vai terminar: o que a tela mostrava fica no terminal.
    void destroiParaSair() override { termina(true); }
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
        if (!pequeno_) {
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
    void campainha() override {
        if (!criada_) return;
        buf_ += '\a';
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
        if (!filaVazia() && cabeTecla()) return;  // teclas da fila já cabem no buffer
        // com a fila cheia a entrada não é lida: fica no terminal
        bool leEntrada = filaVazia() && !fimEntrada_;
        pollfd fds[2] = {{acordador_[0], POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        // um Esc sozinho espera pouco pela continuação
        if (decodificador_.pendente()) ms = (ms < 0 || ms > 40) ? 40 : ms;
        int n = poll(fds, leEntrada ? 2 : 1, ms);
        (void)n;
        char lixo[64];
        while (read(acordador_[0], lixo, sizeof lixo) > 0) {
        }
    }

    void bombeia() override {
        if (!criada_ || lendo_) return;
        bombeiaEntrada();
        // o aviso é falado fora da leitura: uma tecla durante a fala a interrompe
        if (avisarPequeno_ && criada_) {
            avisarPequeno_ = false;
            if (proc_.telaPequena) proc_.telaPequena(colunas_, linhas_);
        }
    }

    void acorda() override { cutuca(); }

private:
    void bombeiaEntrada() {
        // um tratador que espera (esperaMs) drena de novo: a entrada já está sendo lida
        struct Marca {
            bool& b;
            explicit Marca(bool& x) : b(x) { b = true; }
            ~Marca() { b = false; }
        } marca(lendo_);
        if (redesenhar) {
            redesenhar = 0;
            leTamanho();
            ajustaVista();
            buf_ += "\x1b[0m\x1b[2J";
            pintaTudoSemEscrever();
            poeTitulo();
            descarrega();
        }
        if (relogioMs() - ultimaLeituraErro_ >= intervaloLeituraErroMs) leErros();
        for (;;) {
            alimentaDecodificador();
            if (!filaVazia() || fimEntrada_) break;
            pollfd f{STDIN_FILENO, POLLIN, 0};
            if (poll(&f, 1, 0) <= 0) break;
            if (f.revents & POLLIN) {
                char b[4096];
                ssize_t r = read(STDIN_FILENO, b, sizeof b);
                if (r < 0 && (errno == EINTR || errno == EAGAIN)) continue;
                if (r <= 0) {
                    fimEntrada_ = true;
                    break;
                }
                fila_.assign(b, static_cast<size_t>(r));
                posFila_ = 0;
            } else {
                fimEntrada_ = true;  // o terminal desligou
            }
        }
        // um Esc sozinho só vira tecla quando nada mais espera atrás dele
        if (filaVazia()) decodificador_.verificaTempo(proc_);
        if (fimEntrada_) {
            // o terminal sumiu: fecha como a caixa de fechar
            decodificador_.esvazia(proc_);
            if (proc_.fechar) proc_.fechar();
        }
    }

    bool filaVazia() const { return posFila_ >= fila_.size(); }
    bool cabeTecla() const { return !proc_.espacoTeclas || proc_.espacoTeclas() >= 2; }

    // Entrega ao decodificador os bytes da fila enquanto o buffer de teclas
    // comporta uma tecla inteira.
    void alimentaDecodificador() {
        while (!filaVazia() && cabeTecla())
            decodificador_.recebe(static_cast<unsigned char>(fila_[posFila_++]), proc_);
        if (filaVazia()) {
            fila_.clear();
            posFila_ = 0;
        }
    }

    void termina(bool saindo) {
        if (!criada_) return;
        criada_ = false;
        leErros();
        restauraTerminal();
        terminalAtivo = 0;
        if (saindo) mostraTelaFinal(!doPai_);
        fechaCapturaErro();
        sigaction(SIGWINCH, &anteriores[SIGWINCH], nullptr);
        sigaction(SIGTSTP, &anteriores[SIGTSTP], nullptr);
        for (int s : sinaisFatais) sigaction(s, &anteriores[s], nullptr);
        fdAcorda = -1;
        close(acordador_[0]);
        close(acordador_[1]);
    }

    // Depois de sair da tela alternativa: as linhas da grade (da primeira à
    // última que têm texto), quando comGrade, e as mensagens do programa que a
    // saída de erro recebeu.
    void mostraTelaFinal(bool comGrade) {
        std::string texto;
        int primeira = -1, ultima = -1;
        for (int l = 0; l < linhasTela; ++l) {
            const uint8_t* car = cfg_.caracteres + l * colunasTela;
            bool vazia = true;
            for (int c = 0; c < colunasTela && vazia; ++c) vazia = glifos_[car[c]] == " ";
            if (vazia) continue;
            if (primeira < 0) primeira = l;
            ultima = l;
        }
        for (int l = primeira; l >= 0 && l <= ultima; ++l) {
            const uint8_t* car = cfg_.caracteres + l * colunasTela;
            int fim = colunasTela;
            while (fim > 0 && glifos_[car[fim - 1]] == " ") --fim;
            for (int c = 0; c < fim; ++c) texto += glifos_[car[c]];
            texto += "\r\n";
        }
        if (comGrade) escreveTudo(STDOUT_FILENO, texto.data(), texto.size());
        std::string avisos;
        for (const std::string& m : mensagensNossas_) avisos += m + "\n";
        escreveTudo(STDERR_FILENO, avisos.data(), avisos.size());
    }

    // --- saída de erro ---------------------------------------------------------------
    void abreCapturaErro() {
        if (fdErroCaptura >= 0 || !isatty(STDERR_FILENO)) return;
        int memoria = memfd_create("sintoniza-erros", MFD_CLOEXEC);
        if (memoria < 0) return;
        int copia = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        if (copia < 0) {
            close(memoria);
            return;
        }
        // vários escritores (o programa e os que ele inicia): cada um no fim
        fcntl(memoria, F_SETFL, fcntl(memoria, F_GETFL) | O_APPEND);
        std::fflush(stderr);
        fdErroOriginal = copia;
        fdErroCaptura = memoria;
        erroLido = 0;
        capturaErro();
    }

    void fechaCapturaErro() {
        if (fdErroCaptura < 0) return;
        devolveErro();
        int memoria = fdErroCaptura, copia = fdErroOriginal;
        fdErroCaptura = -1;
        fdErroOriginal = -1;
        close(memoria);
        close(copia);
        parcialErro_.clear();
    }

    // Lê o que chegou à saída de erro: cada linha vai para o registro; as do
    // programa ficam para depois da saída.
    void leErros() {
        ultimaLeituraErro_ = relogioMs();
        if (fdErroCaptura < 0) return;
        char b[4096];
        for (;;) {
            ssize_t n = pread(fdErroCaptura, b, sizeof b, erroLido.load());
            if (n <= 0) break;
            erroLido += n;
            for (ssize_t i = 0; i < n; ++i) {
                if (b[i] == '\n' || parcialErro_.size() >= maxLinhaErro) {
                    linhaDeErro(parcialErro_);
                    parcialErro_.clear();
                    if (b[i] == '\n') continue;
                }
                if (b[i] != '\r') parcialErro_ += b[i];
            }
        }
        // tudo lido: o arquivo em memória recomeça
        if (erroLido.load() > maxArquivoErro && ftruncate(fdErroCaptura, 0) == 0) erroLido = 0;
    }

    void linhaDeErro(const std::string& utf8) {
        if (utf8.empty()) return;
        std::string ansi;
        if (!utf8ParaAnsi(utf8, ansi)) ansi = utf8;
        registraSempre("erro", ansi);
        if (ehMensagemNossa(utf8) && mensagensNossas_.size() < maxMensagensGuardadas) mensagensNossas_.push_back(utf8);
    }

    // --- tamanho e vista --------------------------------------------------------------
    void leTamanho() {
        winsize w{};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &w) == 0 && w.ws_col > 0 && w.ws_row > 0) {
            colunas_ = w.ws_col;
            linhas_ = w.ws_row;
        } else {
            colunas_ = colunasTela;
            linhas_ = linhasTela;
        }
        bool antes = pequeno_;
        pequeno_ = colunas_ < colunasTela || linhas_ < linhasTela;
        // a última linha do terminal pequeno é do aviso (quando há mais de uma)
        vistaLinhas_ = pequeno_ ? std::clamp(linhas_ - 1, 1, linhasTela) : linhasTela;
        vistaColunas_ = std::min(colunas_, colunasTela);
        if (pequeno_ && !antes) avisarPequeno_ = true;
    }

    // A vista mostra o cursor com o máximo do que vem antes dele (a pergunta
    // fica acima e à esquerda da resposta); verdadeiro quando ela andou.
    bool ajustaVista() {
        int topo = 0, esquerda = 0;
        if (pequeno_) {
            topo = std::clamp(cursorY_ - vistaLinhas_ + 1, 0, linhasTela - vistaLinhas_);
            esquerda = std::clamp(cursorX_ - vistaColunas_ + 1, 0, colunasTela - vistaColunas_);
        }
        bool andou = topo != topo_ || esquerda != esquerda_;
        topo_ = topo;
        esquerda_ = esquerda;
        return andou;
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

    // Cursor do terminal na linha e coluna (base 0) do terminal.
    void poeCursor(int coluna, int linha) {
        buf_ += "\x1b[";
        buf_ += std::to_string(linha + 1);
        buf_ += ';';
        buf_ += std::to_string(coluna + 1);
        buf_ += 'H';
    }

    void pintaSemEscrever(int linha, int col0, int col1) {
        if (linha < topo_ || linha >= topo_ + vistaLinhas_ || linha >= linhasTela) return;
        col0 = std::max(col0, esquerda_);
        col1 = std::min({col1, colunasTela - 1, esquerda_ + vistaColunas_ - 1});
        if (col0 > col1) return;
        poeCursor(col0 - esquerda_, linha - topo_);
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
        if (pequeno_ && linhas_ > 1) {
            // o aviso em vídeo inverso na última linha do terminal
            std::string aviso = avisoPequeno(colunas_, linhas_);
            aviso.resize(static_cast<size_t>(colunas_), ' ');
            poeCursor(0, linhas_ - 1);
            buf_ += "\x1b[0;7m";
            buf_ += aviso;
            buf_ += "\x1b[0m";
            atributoAtual_ = -1;
        }
    }

    // Põe o cursor do console no lugar e escreve tudo de uma vez.
    void descarrega() {
        if (!criada_) {
            buf_.clear();
            return;
        }
        if (pequeno_ && ajustaVista()) {
            buf_ += "\x1b[0m\x1b[2J";
            pintaTudoSemEscrever();
        }
        int x = cursorX_ - esquerda_, y = cursorY_ - topo_;
        bool cabe = x >= 0 && y >= 0 && x < vistaColunas_ && y < vistaLinhas_;
        if (cabe) poeCursor(x, y);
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
    std::string fila_;  // bytes lidos do terminal que o buffer de teclas ainda não comportou
    size_t posFila_ = 0;
    int atributoAtual_ = -1;
    int acordador_[2] = {-1, -1};
    int colunas_ = colunasTela, linhas_ = linhasTela;
    // terminal pequeno: a parte da grade mostrada (primeira linha e coluna, base 0)
    bool pequeno_ = false;
    bool avisarPequeno_ = false;
    int vistaLinhas_ = linhasTela, vistaColunas_ = colunasTela;
    int topo_ = 0, esquerda_ = 0;
    int cursorX_ = 0, cursorY_ = 0;
    bool cursorVisivel_ = false;
    bool criada_ = false;
    bool fimEntrada_ = false;
    bool lendo_ = false;
    // saída de erro capturada
    std::string parcialErro_;
    std::vector<std::string> mensagensNossas_;
    bool doPai_ = false;  // o terminal foi cedido por quem iniciou este programa
    int64_t ultimaLeituraErro_ = 0;
};

}  // namespace

std::unique_ptr<FrenteTela> criaFrenteTerminal() { return std::make_unique<FrenteTerminal>(); }
