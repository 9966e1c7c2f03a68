// ovExec: abrir programas e documentos e esperar a volta do usuário.
#include "automation/ovExec.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "console/OvCrt.h"
#include "console/escritaFalada.h"
#include "platform/caminhos/caminhos.h"
#include "platform/eventos/eventos.h"
#include "platform/laco/laco.h"
#include "platform/perfil/perfil.h"
#include "platform/processos/processos.h"
#include "platform/relogio/relogio.h"
#include "platform/texto/texto.h"
#include "platform/config/config.h"
#include "speech/ovfala.h"

namespace {

void cedeTerminal() {
    if (FrenteTela* f = frenteAtual()) f->cedeTerminal();
}
void retomaTerminal() {
    if (FrenteTela* f = frenteAtual()) f->retomaTerminal();
}

// Processos mostrados ou escondidos iniciados aqui. Cada um tem uma linha de
// execução que espera o seu fim (assim nenhum fica zumbi) e guarda o estado
// de saída; o fim acorda a linha principal.
struct Filho {
    pid_t pid = 0;
    bool terminou = false;
    // Meaningful only once terminou is true; until then it stays 0, which would read as a normal
    // exit.
    int status = 0;  // como o waitpid o dá
};
std::mutex travaFilhos;
std::vector<Filho> filhos;
// A mensagem postada quando um filho termina (só acorda quem espera).
constexpr int msgFilhoTerminou = 0x7E1;

// Tells esperaVolta how to judge the end of the last launch: with direto false the pid belongs to
// xdg-open, whose normal exit says nothing about the document still being open.
struct Mostrado {
    pid_t pid = 0;
    bool direto = false;   // executável iniciado direto (não um documento pelo xdg-open)
    std::string nome;      // o que foi aberto, como o script o deu (ANSI)
};
Mostrado ultimoMostrado;

void vigiaFilho(pid_t pid) {
    int st = 0;
    pid_t r;
    do {
        // A signal can interrupt waitpid before the child ends, so EINTR means try again.
        r = waitpid(pid, &st, 0);
    } while (r < 0 && errno == EINTR);
    {
        std::lock_guard<std::mutex> g(travaFilhos);
        for (auto& f : filhos)
            if (f.pid == pid) {
                f.terminou = true;
                // If waitpid failed, st holds nothing useful; the child is then marked as ended
                // with status 0, so that whoever polls it does not wait forever.
                f.status = r == pid ? st : 0;
            }
    }
    // Posted after the lock is released, so the thread does not hold travaFilhos while it wakes
    // the other side.
    postaMensagem(msgFilhoTerminou);
}

// Esquece os filhos que já terminaram.
void recolheFilhos() {
    // Once a record is dropped here, filhoNosso and filhoTerminou both answer false for that pid
    // and its exit status is lost. Children still running are kept, because their thread has yet
    // to write to the record.
    std::lock_guard<std::mutex> g(travaFilhos);
    filhos.erase(std::remove_if(filhos.begin(), filhos.end(), [](const Filho& f) { return f.terminou; }),
                 filhos.end());
}

// O filho terminou? (status recebe o estado de saída.) Falso também quando não é nosso.
bool filhoTerminou(pid_t pid, int& status) {
    std::lock_guard<std::mutex> g(travaFilhos);
    for (const auto& f : filhos)
        if (f.pid == pid) {
            status = f.status;
            return f.terminou;
        }
    return false;
}

bool filhoNosso(pid_t pid) {
    std::lock_guard<std::mutex> g(travaFilhos);
    return std::any_of(filhos.begin(), filhos.end(), [pid](const Filho& f) { return f.pid == pid; });
}

void esqueceFilho(pid_t pid) {
    std::lock_guard<std::mutex> g(travaFilhos);
    // Removes only the record; the process itself is not touched.
    filhos.erase(std::remove_if(filhos.begin(), filhos.end(), [pid](const Filho& f) { return f.pid == pid; }),
                 filhos.end());
}

bool existe(const std::string& host) {
    struct stat st;
    return stat(host.c_str(), &st) == 0;
}

bool terminaEmExe(const std::string& s) {
    if (s.size() < 4) return false;
    std::string fim = maiusculas(s.substr(s.size() - 4));
    return fim == ".EXE" || fim == ".COM";
}

std::string semAspas(std::string s) {
    s = apara(s);
    // Removes a single outer pair, or a lone opening quote: both "abc" in quotes and "abc with
    // only the first quote become abc.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    else if (!s.empty() && s.front() == '"') s = s.substr(1);
    return s;
}

// Um nome com esquema ("http:", "mailto:"), que não é uma letra de drive.
bool pareceEndereco(const std::string& s) {
    size_t p = s.find(':');
    // At least two characters must come before the colon, so C:\x is taken as a drive while http:
    // passes. Digits, plus, minus and dot are accepted only after the first character.
    if (p == std::string::npos || p < 2) return false;
    for (size_t i = 0; i < p; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok) return false;
    }
    return true;
}

bool temPasta(const std::string& s) {
    // A drive prefix such as C:x counts as a folder even without a slash, which keeps
    // localizaExecutavel from searching the PATH for it.
    return s.find('\\') != std::string::npos || s.find('/') != std::string::npos || (s.size() >= 2 && s[1] == ':');
}

// Caminho do hospedeiro para um nome com pasta (forma Windows; um caminho
// absoluto do hospedeiro também vale quando a forma Windows não acha nada).
std::string hostDeCaminho(const std::string& ansi) {
    std::string h = caminhoHost(ansi);
    if ((h.empty() || !existe(h)) && !ansi.empty() && ansi[0] == '/') {
        std::string u = ansiParaUtf8(ansi);
        if (existe(u)) return u;
    }
    // The result may be empty or name something that does not exist; callers have to test it
    // themselves.
    return h;
}


// Inicia um processo e vigia o seu fim; stdio nulo quando escondido. pid 0 quando falhou.
pid_t inicia(const std::string& programaHost, const std::vector<std::string>& argumentos,
             const std::string& pastaHost, bool escondido, int& erro) {
    PedidoProcesso pedido;
    pedido.executavel = programaHost;
    pedido.argumentos = argumentos;
    pedido.pasta = pastaHost;
    pedido.entradas = escondido ? EntradasProcesso::nulas : EntradasProcesso::herdadas;
    pid_t pid = iniciaProcesso(pedido, nullptr, &erro);
    if (pid == 0) return 0;
    {
        std::lock_guard<std::mutex> g(travaFilhos);
        filhos.push_back({pid, false, 0});
    }
    std::thread(vigiaFilho, pid).detach();
    return pid;
}

int codigoDoErro(int erro) {
    // Every result here is below 33, so the caller sees a failure, including the 0 given for
    // errors without a code of their own.
    switch (erro) {
        case ENOENT: return 2;
        case ENOTDIR: return 3;
        case EACCES: case EPERM: return 5;
        case ENOMEM: return 8;
        default: return 0;
    }
}

// Abre com o programa da área de trabalho (documentos, endereços).
int abreComXdg(const std::string& alvoUtf8, const std::string& pastaHost, pid_t& pid) {
    std::string xdg = procuraNoPath("xdg-open");
    if (xdg.empty()) return 31;
    int erro;
    pid = inicia(xdg, {alvoUtf8}, pastaHost, true, erro);
    // 42 only means that xdg-open was started. Whether it managed to open the target is known
    // later, from its exit status, in fimConta and avisaFalha.
    return pid ? 42 : 31;
}

}  // namespace

// --- divisão de linhas de comando -------------------------------------------------

std::vector<std::string> divideParametros(std::string_view s) {
    std::vector<std::string> r;
    size_t i = 0, n = s.size();
    auto espaco = [&](size_t k) { return s[k] == ' ' || s[k] == '\t'; };
    while (i < n && espaco(i)) ++i;
    if (i >= n) return r;
    std::string atual;
    // aspas above zero means we are inside quotes, where blanks do not separate. barras counts the
    // backslashes just before the current character, and they matter only if a quote follows.
    int aspas = 0, barras = 0;
    while (i < n) {
        char c = s[i];
        if (espaco(i) && aspas == 0) {
            r.push_back(atual);
            atual.clear();
            barras = 0;
            while (i < n && espaco(i)) ++i;
            // Blanks at the end return here, so they do not add an empty parameter.
            if (i >= n) return r;
            continue;
        }
        if (c == '\\') {
            atual += c;
            ++barras;
            ++i;
        } else if (c == '"') {
            // 2n barras e aspas: n barras e as aspas delimitam; 2n+1: n barras e aspas literais
            if ((barras & 1) == 0) {
                atual.resize(atual.size() - barras / 2);
                ++aspas;
            } else {
                // With an odd count, one more backslash goes away, the one that escaped the quote:
                // a\" becomes a".
                atual.resize(atual.size() - barras / 2 - 1);
                atual += '"';
            }
            ++i;
            barras = 0;
            while (i < n && s[i] == '"') {
                // Counts adjacent quotes. In "a"" b the quote after a makes two and the next makes
                // three, which adds a literal quote and leaves quoted mode, giving a" and b. An
                // empty pair ends at two, is reset to zero below and yields an empty parameter.
                if (++aspas == 3) {
                    atual += '"';
                    aspas = 0;
                }
                ++i;
            }
            if (aspas == 2) aspas = 0;
        } else {
            atual += c;
            barras = 0;
            ++i;
        }
    }
    // Reached only with a parameter in progress, even an empty or unclosed one, so it is always
    // added.
    r.push_back(atual);
    return r;
}

std::vector<std::string> divideLinhaComando(std::string_view s) {
    size_t i = 0, n = s.size();
    while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i >= n) return {};
    std::string programa;
    if (s[i] == '"') {
        // Backslashes do not escape here, so a quoted folder ending in one still closes at the
        // next quote. Without a closing quote, the rest of the line is the program.
        size_t f = s.find('"', i + 1);
        if (f == std::string_view::npos) f = n;
        programa = std::string(s.substr(i + 1, f - i - 1));
        i = f < n ? f + 1 : n;
    } else {
        size_t f = i;
        while (f < n && s[f] != ' ' && s[f] != '\t') ++f;
        programa = std::string(s.substr(i, f - i));
        i = f;
    }
    std::vector<std::string> r{programa};
    for (auto& a : divideParametros(s.substr(i))) r.push_back(std::move(a));
    return r;
}

std::vector<std::string> argumentosHost(const std::vector<std::string>& ansi) {
    std::vector<std::string> r;
    r.reserve(ansi.size());
    for (const auto& a : ansi) {
        std::string h;
        if (pareceCaminhoWindows(a)) h = caminhoHost(a);
        // An argument that does not look like a Windows path, or whose translation came back
        // empty, is still passed on, only converted to UTF-8.
        r.push_back(h.empty() ? ansiParaUtf8(a) : h);
    }
    return r;
}

std::string localizaExecutavel(const std::string& programaAnsi) {
    std::string p = semAspas(programaAnsi);
    if (p.empty() || pareceEndereco(p)) return {};
    auto tenta = [](const std::string& host) -> std::string { return ehExecutavel(host) ? host : std::string(); };
    // sem pasta: primeiro a pasta atual, depois o PATH
    std::string h = hostDeCaminho(p);
    std::string r = tenta(h);
    // Tries the name without its last four characters, so REDATO.EXE can start a host file called
    // REDATO. The exact name has priority.
    if (r.empty() && terminaEmExe(p)) r = tenta(hostDeCaminho(p.substr(0, p.size() - 4)));
    if (r.empty() && !temPasta(p)) {
        std::string u = ansiParaUtf8(p);
        r = procuraNoPath(u);
        if (r.empty() && terminaEmExe(u)) r = procuraNoPath(u.substr(0, u.size() - 4));
    }
    return r;
}

// --- executar --------------------------------------------------------------------

int executaPrograma(const std::string& programa, const std::string& pasta, const std::string& parametros,
                    int modo) {
    // Clears out children that ended since the last launch, so the list does not grow with each
    // program opened.
    recolheFilhos();
    std::string prog = apara(programa);
    std::string params = parametros;
    if (!prog.empty() && prog[0] == '"') {
        size_t f = prog.find('"', 1);
        if (f != std::string::npos) {
            std::string resto = apara(prog.substr(f + 1));
            prog = prog.substr(0, f + 1);
            // Text after the closing quote belongs to the parameters and goes before those given:
            // "C:\p q.exe" /a with parameter b runs p q.exe with /a b.
            if (!resto.empty()) params = resto + " " + params;
        }
    }
    std::string nome = semAspas(prog);
    if (nome.empty()) return 2;
    std::string pastaHost = pasta.empty() ? std::string() : caminhoHost(pasta);
    // A folder that does not exist is ignored, because a failed change of folder would make the
    // whole launch fail.
    if (!pastaHost.empty() && !existe(pastaHost)) pastaHost.clear();
    bool escondido = modo == 0;
    pid_t pid = 0;
    int codigo;
    std::string exe = localizaExecutavel(nome);
    if (!exe.empty()) {
        int erro;
        pid = inicia(exe, argumentosHost(divideParametros(params)), pastaHost, escondido, erro);
        codigo = pid ? 42 : codigoDoErro(erro);
    } else if (pareceEndereco(nome)) {
        codigo = abreComXdg(ansiParaUtf8(nome), pastaHost, pid);
    } else {
        std::string h = hostDeCaminho(nome);
        if (h.empty() || !existe(h)) return 2;
        codigo = abreComXdg(h, pastaHost, pid);
    }
    // Hidden launches leave the previous shown program in place, so esperaVolta does not wait for
    // something the user never saw.
    if (pid && !escondido) ultimoMostrado = {pid, !exe.empty(), nome};
    return codigo;
}

bool esperaProcesso(int pid) {
    // Tested first because filhoTerminou also answers false for an unknown pid, which would keep
    // the loop below running.
    if (!filhoNosso(pid)) return false;
    int st;
    while (!filhoTerminou(pid, st)) {
        dormeMs(20);
        // só as mensagens postadas: a entrada do terminal é do programa agora
        despachaMensagensPostadas();
    }
    // The record goes away with the wait, so a second call for the same pid returns false.
    esqueceFilho(pid);
    return true;
}

int ultimoProgramaMostrado() { return ultimoMostrado.pid; }

int tempoEsperaVolta() {
    std::string v = apara(leConfig(Config::tempoEsperaVolta));
    int32_t ms;
    bool numero = textoParaInteiro(v, ms);
    if (!numero) ms = numeroConfig(padraoConfig(Config::tempoEsperaVolta));
    if (perfil.esperaProgLimitada) {
        if (ms < 0 || ms > 1000) ms = 1000;
    } else {
        if (ms < 0) ms = 0;
    }
    return ms;
}

namespace {

// O fim do programa mostrado, quando conta: o de um executável sempre; o do
// xdg-open só quando ele falhou (um documento aberto segue pela regra do foco).
bool fimConta(const Mostrado& m, int& status) {
    if (!m.pid || !filhoTerminou(m.pid, status)) return false;
    // For xdg-open, only death by a signal or a nonzero exit code counts as an end.
    return m.direto || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
}

// Diz (escrito e falado) quando o programa mostrado não pôde mostrar nada.
void avisaFalha(const Mostrado& m, int status) {
    if (!m.direto) {
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
        escreveLinhaFala("N\xE3o foi poss\xEDvel abrir " + m.nome + ".");
        return;
    }
    if (WIFSIGNALED(status)) {
        int s = WTERMSIG(status);
        // These signals are treated as a requested end rather than a crash, so nothing is said. A
        // nonzero exit code of a program started directly is not announced either.
        if (s == SIGTERM || s == SIGINT || s == SIGHUP) return;
        escreveLinhaFala("O programa " + m.nome + " terminou com erro.");
    }
}

}  // namespace

void esperaVolta() {
    iniciaJanela();
    Mostrado m = ultimoMostrado;
    ultimoMostrado = {};
    FrenteTela* f = frenteAtual();
    int status = 0;
    bool terminou = false;
    if (f && f->larguraCelula() > 0) {
        // janela gráfica: o programa vem para a frente e o usuário volta; o
        // fim de um programa mostrado também encerra a espera
        for (int i = 0; i < 50 && !terminou; ++i) {
            esperaMs(100);
            terminou = fimConta(m, status);
            f = frenteAtual();
            if (!f || !f->temFoco()) break;
        }
        while (!terminou && (f = frenteAtual()) && !f->temFoco()) {
            esperaMs(100);
            terminou = fimConta(m, status);
        }
        // o programa fechou: o console volta para a frente
        if (terminou && m.direto) restauraJanela();
    } else if (m.pid) {
        // terminal ou texto: o programa mostrado usa o terminal até terminar
        cedeTerminal();
        while (filhoNosso(m.pid) && !filhoTerminou(m.pid, status)) {
            dormeMs(20);
            // só as mensagens postadas: a entrada do terminal é do programa agora
            despachaMensagensPostadas();
        }
        retomaTerminal();
        terminou = true;
    }
    if (terminou) {
        avisaFalha(m, status);
        esqueceFilho(m.pid);
    }
    pausaDaVolta();
}

void pausaDaVolta() {
    int ms = tempoEsperaVolta();
    while (ms > 0) {
        int fatia = std::min(ms, 1000);
        esperaMs(fatia);
        ms -= fatia;
    }
}

// --- processos rodando ----------------------------------------------------------------

namespace {

std::string leArquivo(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    std::stringstream ss;
    // Copies until the end of the stream instead of asking for the size, since files in /proc
    // report a size of zero. A file that cannot be opened gives an empty text.
    ss << f.rdbuf();
    return ss.str();
}

std::string nomeDoArquivo(const std::string& caminho) {
    size_t p = caminho.find_last_of("/\\");
    return p == std::string::npos ? caminho : caminho.substr(p + 1);
}

bool zumbi(const std::string& pasta) {
    std::string st = leArquivo(pasta + "/stat");
    // The process name stands in parentheses and may itself contain spaces or a closing
    // parenthesis, so the last one is used: in "12 (a) b) Z 1" the state is two characters after
    // it.
    size_t p = st.rfind(')');
    return p != std::string::npos && p + 2 < st.size() && st[p + 2] == 'Z';
}

}  // namespace

bool existePrograma(const std::string& nomeAnsi) {
    recolheFilhos();
    std::string nome = maiusculas(apara(nomeAnsi));
    if (nome.empty()) return false;
    // "REDATO.EXE" também acha o executável "redato" do hospedeiro
    std::string nomeSemExe = terminaEmExe(nome) ? nome.substr(0, nome.size() - 4) : nome;
    auto confere = [&](const std::string& candidatoUtf8) {
        if (candidatoUtf8.empty()) return false;
        std::string ansi;
        if (!utf8ParaAnsi(candidatoUtf8, ansi)) ansi = candidatoUtf8;
        std::string arquivo = maiusculas(nomeDoArquivo(ansi));
        // The form without extension is compared only with bare file names; a name given with its
        // folder has to match a full path below, extension included.
        if (arquivo == nome || arquivo == nomeSemExe) return true;
        std::string completo = maiusculas(ansi);
        if (completo == nome) return true;
        return candidatoUtf8[0] == '/' && maiusculas(caminhoWindows(candidatoUtf8)) == nome;
    };
    DIR* d = opendir("/proc");
    if (!d) return false;
    bool achou = false;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] < '1' || e->d_name[0] > '9') continue;
        std::string pasta = std::string("/proc/") + e->d_name;
        // A zombie still has its name in comm, so without this test a finished program would count
        // as running.
        if (zumbi(pasta)) continue;
        char buf[4096];
        ssize_t n = readlink((pasta + "/exe").c_str(), buf, sizeof buf - 1);
        // readlink does not add a terminating null, so the length comes from n. It fails for
        // processes we may not inspect; exe is then empty and the other two names decide.
        std::string exe = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
        // Linux adds this suffix to the link when the executable was removed or replaced while
        // running; without the cut the name would not match.
        const std::string apagado = " (deleted)";
        if (exe.size() > apagado.size() && exe.compare(exe.size() - apagado.size(), apagado.size(), apagado) == 0)
            exe.resize(exe.size() - apagado.size());
        std::string cmd = leArquivo(pasta + "/cmdline");
        // The arguments in cmdline are separated by null bytes, so the first piece is the name the
        // process was started with.
        std::string argv0 = cmd.substr(0, cmd.find('\0'));
        std::string comm = leArquivo(pasta + "/comm");
        while (!comm.empty() && comm.back() == '\n') comm.pop_back();
        // The three sources complement each other: exe has the real path, argv0 the name used at
        // the start, and comm the short name, which Linux cuts to 15 characters.
        if (confere(exe) || confere(argv0) || confere(comm)) {
            achou = true;
            break;
        }
    }
    closedir(d);
    return achou;
}
