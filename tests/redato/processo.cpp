/*
 * Runs a program as a child process with its standard input on a pipe and follows it by rereading
 * the log file it writes. A key goes into the pipe, then the log is polled until it shows a new
 * key line and stops growing. The exit status is collected once through waitpid and kept, so the
 * destructor kills only a child not yet reaped. The rest counts zombie children through /proc and
 * holds a test radio server for the life of an object.
 */
#include "tests/redato/processo.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/comum/servidor_filho.h"
#include "tests/frentes/apoio.h"

extern char** environ;

namespace {

void dorme(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

long tamanho(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary | std::ios::ate);
    return f ? static_cast<long>(f.tellg()) : -1;
}

}  // namespace

ProgramaTexto::ProgramaTexto(const std::vector<std::string>& args, const std::vector<std::string>& ambiente,
                             const std::string& registro, const std::string& saida)
    : registro_(registro) {
    int cano[2];
    if (pipe(cano) != 0) return;
    std::vector<std::string> amb;
    for (char** e = environ; *e; ++e) amb.emplace_back(*e);
    for (const auto& m : ambiente) {
        // The name keeps its "=", so "DISPLAY=" removes DISPLAY but not WAYLAND_DISPLAY; with
        // nothing after the "=", the variable is removed and not set again.
        std::string nome = m.substr(0, m.find('=') + 1);
        std::erase_if(amb, [&](const std::string& s) { return s.rfind(nome, 0) == 0; });
        if (m.size() > nome.size()) amb.push_back(m);
    }
    std::vector<std::string> a = args;
    std::vector<char*> pa, pe;
    for (auto& s : a) pa.push_back(s.data());
    pa.push_back(nullptr);
    for (auto& s : amb) pe.push_back(s.data());
    pe.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(cano[0], 0);
        close(cano[0]);
        close(cano[1]);
        int fd = open(saida.empty() ? "/dev/null" : saida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        close(fd);
        // A group of its own lets the destructor's kill(-pid_) reach the program's children too.
        setpgid(0, 0);
        execve(pa[0], pa.data(), pe.data());
        _exit(127);
    }
    close(cano[0]);
    entrada_ = cano[1];
    // Without close-on-exec, a program started later would inherit this end, and closing it here
    // would not give the first one its end of input.
    fcntl(entrada_, F_SETFD, FD_CLOEXEC);
}

ProgramaTexto::~ProgramaTexto() {
    if (entrada_ >= 0) close(entrada_);
    if (pid_ > 0 && status_ < 0) {
        kill(-pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

size_t ProgramaTexto::conta(const std::string& prefixo) {
    size_t n = 0;
    for (const auto& l : registro())
        if (l.rfind(prefixo, 0) == 0) ++n;
    return n;
}

std::vector<std::string> ProgramaTexto::registro() { return linhasDe(leArquivo(registro_)); }

bool ProgramaTexto::esperaRegistro(const std::string& prefixo, size_t n, int ms) {
    return aguarda([&] { return conta(prefixo) >= n; }, ms);
}

void ProgramaTexto::esperaQuieto() {
    // a pausa falada de um ponto ("3. Guitarra FM") passa de 200 ms numa
    // máquina carregada: quieto é mais do que isso
    long antes = tamanho(registro_);
    int quieto = 0;
    // Any change in size restarts the count, so quiet means 24 equal readings in a row, 25 ms
    // apart; after 400 rounds it gives up without telling the caller.
    for (int t = 0; t < 10000 && quieto < 600; t += 25) {
        dorme(25);
        long agora = tamanho(registro_);
        quieto = agora == antes ? quieto + 25 : 0;
        antes = agora;
    }
}

void ProgramaTexto::tecla(const std::string& bytes) {
    // Counted before the write, or a quick program could log the key first and the wait would
    // expect one line too many.
    size_t antes = conta("tecla: ");
    if (write(entrada_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return;
    esperaRegistro("tecla: ", antes + 1, 5000);
    esperaQuieto();
}

void ProgramaTexto::envia(const std::string& bytes) {
    if (write(entrada_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return;
}

void ProgramaTexto::marca() { marca_ = registro().size(); }

std::vector<std::string> ProgramaTexto::desdeAMarca(const std::string& prefixo) {
    std::vector<std::string> r;
    std::vector<std::string> l = registro();
    for (size_t i = marca_; i < l.size(); ++i)
        if (l[i].rfind(prefixo, 0) == 0) r.push_back(l[i].substr(prefixo.size()));
    return r;
}

int ProgramaTexto::termina(int ms) {
    if (entrada_ >= 0) close(entrada_);
    // Marks the pipe as closed, so the destructor does not close the same number again.
    entrada_ = -1;
    return espera(ms);
}

int ProgramaTexto::espera(int ms) {
    for (int t = 0; t <= ms && status_ < 0; t += 10) {
        int st;
        if (waitpid(pid_, &st, WNOHANG) == pid_) status_ = st;
        else dorme(10);
    }
    return status_;
}

int zumbisDe(pid_t pai) {
    int n = 0;
    DIR* d = opendir("/proc");
    if (!d) return 0;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] < '1' || e->d_name[0] > '9') continue;
        std::string st = leArquivo(std::string("/proc/") + e->d_name + "/stat");
        // The command name sits in parentheses and may itself hold spaces or ")", so fields are
        // read after the last one: "12 (a b) Z 7" gives state Z and parent 7.
        size_t p = st.rfind(')');
        if (p == std::string::npos) continue;
        std::istringstream campos(st.substr(p + 2));
        char estado;
        long ppid;
        if (campos >> estado >> ppid && ppid == pai && estado == 'Z') ++n;
    }
    closedir(d);
    return n;
}

RadioDeTeste::RadioDeTeste(const std::string& pasta) {
    std::string mp3 = pasta + "/radio.mp3";
    executa({"gst-launch-1.0", "-q", "audiotestsrc", "freq=1000", "num-buffers=130", "!", "audioconvert", "!",
             "lamemp3enc", "target=bitrate", "bitrate=64", "cbr=true", "!", "filesink", "location=" + mp3});
    pid_ = iniciaServidorFilho({"python3", std::string(FONTES) + "/tests/midia/servidor_midia.py", mp3, mp3, "120"},
                               {{"porta %d", &porta_}});
}

RadioDeTeste::~RadioDeTeste() { mataServidorFilho(pid_); }
