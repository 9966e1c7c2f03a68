// O brltty particular com a linha virtual, e o programa com a entrada por um cano.
#include "linhaVirtual.h"
#include "tests/comum/porta_teste.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

// lanca copies this list for the child, so variables set earlier with setenv are inherited.
extern char** environ;

namespace {

using namespace std::chrono_literals;

// Tries to bind the loopback port and releases it at once, so that brltty can take it. If the
// socket cannot be created, the bind fails too and the port counts as busy.
bool portaLivre(int porta) {
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(porta));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

int portaQualquer() { return portaLivreLocal(); }

// Returns a connected descriptor that the caller must close, or -1. A refused connection fails
// right away, so the constructor can call this repeatedly while brltty is starting.
int conecta(int porta) {
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(porta));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return s;
    close(s);
    return -1;
}

// The first argument must be a full path, since execve does not search PATH. The items in extra
// must have the form NAME=value. The result is the child's pid, or -1 if fork failed; a negative
// entrada gives the child /dev/null as input.
pid_t lanca(const std::vector<std::string>& args, const std::vector<std::string>& extra, int entrada) {
    std::vector<std::string> amb;
    for (char** e = environ; *e; ++e) amb.emplace_back(*e);
    for (const std::string& x : extra) {
        // The name keeps its equals sign, so replacing "A=" leaves a variable such as "AB=" alone.
        // The old entry is removed first, because with duplicates the child could read the old
        // value.
        std::string nome = x.substr(0, x.find('=') + 1);
        std::erase_if(amb, [&](const std::string& v) { return v.rfind(nome, 0) == 0; });
        amb.push_back(x);
    }
    // These arrays hold pointers into args and amb, which must not change from here on. They are
    // built before the fork because the child of a threaded process should do little more than
    // system calls before execve.
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (std::string& v : amb) envp.push_back(v.data());
    envp.push_back(nullptr);
    pid_t p = fork();
    if (p == 0) {
        int nulo = open("/dev/null", O_RDWR);
        // The copies made by dup2 do not inherit close-on-exec, so descriptors 0 to 2 survive
        // execve even when the original was opened to close.
        dup2(entrada >= 0 ? entrada : nulo, 0);
        dup2(nulo, 1);
        dup2(nulo, 2);
        execve(argv[0], argv.data(), envp.data());
        // Reached only if execve failed. _exit avoids running the parent's exit handlers in the
        // child, and 127 is the shell's usual code for a command that could not be run.
        _exit(127);
    }
    return p;
}

// Espera o processo sair; falso quando não saiu no tempo.
bool esperaSair(pid_t p, std::chrono::milliseconds limite, int* codigo = nullptr, double* cpuMs = nullptr) {
    auto fim = std::chrono::steady_clock::now() + limite;
    for (;;) {
        int st = 0;
        rusage uso{};
        // Returns 0 while the process is running. Once it has ended, the call reaps it and fills
        // in its resource use, so the pid must not be used afterwards.
        pid_t r = wait4(p, &st, WNOHANG, &uso);
        if (r == p) {
            // A process killed by a signal reports 128 plus its number, so SIGKILL (9) gives 137.
            if (codigo) *codigo = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            // User and system time are added and converted to milliseconds: 1 s and 250000 µs make
            // 1250.
            if (cpuMs)
                *cpuMs = (uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) * 1000.0 +
                         (uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1000.0;
            return true;
        }
        // A negative result, such as for a child already reaped, ends the wait at once instead of
        // running out the time.
        if (r < 0 || std::chrono::steady_clock::now() > fim) return false;
        std::this_thread::sleep_for(10ms);
    }
}

std::string caminhoBrltty() {
    for (const char* c : {"/usr/bin/brltty", "/bin/brltty", "/usr/sbin/brltty"})
        if (access(c, X_OK) == 0) return c;
    return {};
}

// Braille "2347|1|134|...": a primeira cela com os pontos 7 e 8 é a do cursor.
int celaDoCursor(const std::string& pontos) {
    // Cells are counted from 1 as the groups are cut at the bars: in "2347|1|1378" the first group
    // has 7 without 8, so the answer is 3. The loop also takes the last group, which has no bar
    // after it, and returns 0 when no group has both dots.
    int cela = 1;
    size_t i = 0;
    while (i <= pontos.size()) {
        size_t fim = pontos.find('|', i);
        if (fim == std::string::npos) fim = pontos.size();
        std::string c = pontos.substr(i, fim - i);
        if (c.find('7') != std::string::npos && c.find('8') != std::string::npos) return cela;
        ++cela;
        i = fim + 1;
    }
    return 0;
}

// O texto entre as aspas de 'Nome "..."'.
bool entreAspas(const std::string& linha, const char* nome, std::string& dentro) {
    std::string prefixo = std::string(nome) + " \"";
    if (linha.rfind(prefixo, 0) != 0) return false;
    // Searching from the end lets the text itself contain quotes. When the only quote is the
    // opening one, its position falls inside the prefix and the line is rejected.
    size_t fim = linha.rfind('"');
    if (fim < prefixo.size()) return false;
    dentro = linha.substr(prefixo.size(), fim - prefixo.size());
    return true;
}

}  // namespace

bool temBrltty() { return !caminhoBrltty().empty(); }

// Failures do not throw: each early return leaves pronta_ false and the reason in erro_, so the
// caller must check pronta before using the object. The destructor cleans up whatever had been
// started.
LinhaVirtual::LinhaVirtual(int celas) {
    char modelo[] = "/tmp/linha-braille-XXXXXX";
    pasta_ = mkdtemp(modelo);
    // A random choice makes it unlikely that test processes running at the same time settle on the
    // same port. The numbers 200 to 899 map to TCP 4301 to 5000.
    std::mt19937 sorteio(std::random_device{}());
    int n = -1;
    for (int i = 0; i < 200 && n < 0; ++i) {
        int c = 200 + static_cast<int>(sorteio() % 700);
        if (portaLivre(4101 + c)) n = c;  // host 127.0.0.1:N é a porta TCP 4101 + N
    }
    int vr = portaQualquer();
    if (n < 0 || vr <= 0) {
        erro_ = "sem porta livre";
        return;
    }
    host_ = "127.0.0.1:" + std::to_string(n);
    {
        // The inner block closes the file, and so writes it out, before brltty is started and
        // reads the key.
        std::ofstream chave(pasta_ + "/brlapi.key");
        std::uniform_int_distribution<int> d(0, 15);
        for (int i = 0; i < 32; ++i) chave << "0123456789abcdef"[d(sorteio)];
    }
    std::ofstream(pasta_ + "/brltty.conf").close();  // não lê /etc/brltty.conf
    // -n primeiro plano; -x no: sem leitor de tela (nem /dev/tty0); -s no: sem fala;
    // -M 1: a mensagem de início não esconde o cliente
    brltty_ = lanca({caminhoBrltty(), "-n", "-l", "info", "-L", pasta_ + "/brltty.log", "-f", pasta_ + "/brltty.conf",
                     "-F", pasta_ + "/brltty.prefs", "-U", pasta_, "-W", pasta_, "-P", pasta_ + "/brltty.pid", "-b",
                     "vr", "-d", "server:127.0.0.1:" + std::to_string(vr), "-x", "no", "-s", "no", "-M", "1", "-A",
                     "host=" + host_ + ",auth=keyfile:" + pasta_ + "/brlapi.key"},
                    {}, -1);
    // The process needs some time to open its port, so refused connections are retried every 20 ms
    // for up to 5 s.
    auto fim = std::chrono::steady_clock::now() + 5s;
    while ((display_ = conecta(vr)) < 0 && std::chrono::steady_clock::now() < fim) std::this_thread::sleep_for(20ms);
    if (display_ < 0) {
        erro_ = "o driver vr não abriu a porta " + std::to_string(vr);
        return;
    }
    std::string pedido = "cells " + std::to_string(celas) + "\n";
    if (write(display_, pedido.data(), pedido.size()) != static_cast<ssize_t>(pedido.size())) {
        erro_ = "a linha não mandou cells";
        return;
    }
    // The thread starts once display_ is valid, and before the wait below, which depends on the
    // frames it delivers.
    leitor_ = std::thread(&LinhaVirtual::leitor, this);
    // o brltty mostra "no screen" quando a linha está pronta e ninguém escreve nela
    pronta_ = esperaTexto("no screen", 5s);
    if (!pronta_) erro_ = "a linha virtual não ficou pronta";
}

void LinhaVirtual::leitor() {
    // Holds the incomplete end of what was read. A read may stop in the middle of a line or bring
    // several, so lines are cut out only once their line break has arrived.
    std::string resto;
    char buf[4096];
    for (;;) {
        ssize_t n = read(display_, buf, sizeof buf);
        // Zero means the connection closed and a negative value means an error; the shutdown in
        // paraServidor ends a blocked read this way.
        if (n <= 0) break;
        resto.append(buf, static_cast<size_t>(n));
        size_t p;
        while ((p = resto.find('\n')) != std::string::npos) {
            std::string l = resto.substr(0, p);
            resto.erase(0, p + 1);
            if (!l.empty() && l.back() == '\r') l.pop_back();
            std::string dentro;
            std::lock_guard<std::mutex> g(trava_);
            // The text is only kept here; the frame is completed when the dots arrive. It is not
            // cleared afterwards, so dots that come without a new text, as when just the cursor
            // moves, are paired with the last one.
            if (entreAspas(l, "Visual", dentro)) {
                visual_ = dentro;
            } else if (entreAspas(l, "Braille", dentro)) {
                Quadro q;
                // Trailing blanks are cut off, and a line made up entirely of blanks becomes an
                // empty text.
                size_t f = visual_.find_last_not_of(' ');
                q.texto = f == std::string::npos ? std::string() : visual_.substr(0, f + 1);
                q.cursor = celaDoCursor(dentro);
                q.quando = std::chrono::steady_clock::now();
                quadros_.push_back(std::move(q));
                mudou_.notify_all();
            }
        }
    }
    std::lock_guard<std::mutex> g(trava_);
    mudou_.notify_all();
}

void LinhaVirtual::exportaAmbiente() const {
    setenv("BRLAPI_HOST", host_.c_str(), 1);
    setenv("BRLAPI_AUTH", auth().c_str(), 1);
}

bool LinhaVirtual::espera(const std::function<bool(const Quadro&)>& teste, std::chrono::milliseconds limite,
                          Quadro* achado, size_t desde) {
    // The lock is held while teste runs, so teste must not call this object's methods: the mutex
    // is not recursive and the thread would block itself.
    std::unique_lock<std::mutex> g(trava_);
    auto fim = std::chrono::steady_clock::now() + limite;
    // An index, not an iterator, because the vector may reallocate while the wait releases the
    // lock. It also means each frame is tested once.
    size_t visto = desde;
    for (;;) {
        for (; visto < quadros_.size(); ++visto)
            if (teste(quadros_[visto])) {
                if (achado) *achado = quadros_[visto];
                return true;
            }
        // Frames already received are examined before the first wait, so one that arrived before
        // the call is not missed. The deadline is fixed, so wake-ups without a match do not extend
        // it.
        if (mudou_.wait_until(g, fim) == std::cv_status::timeout) break;
    }
    // On failure the caller gets the latest frame, which the tests print to show what was on the
    // line.
    if (achado && !quadros_.empty()) *achado = quadros_.back();
    return false;
}

bool LinhaVirtual::esperaTexto(const std::string& texto, std::chrono::milliseconds limite, Quadro* achado,
                               size_t desde) {
    // Frames have no trailing blanks, so a text that ends in a blank never matches.
    return espera([&](const Quadro& q) { return q.texto == texto; }, limite, achado, desde);
}

Quadro LinhaVirtual::ultimo() {
    std::lock_guard<std::mutex> g(trava_);
    return quadros_.empty() ? Quadro{} : quadros_.back();
}

size_t LinhaVirtual::quadrosVistos() {
    // Taken before an action and passed as desde, this count limits a wait to the frames that come
    // after it.
    std::lock_guard<std::mutex> g(trava_);
    return quadros_.size();
}

std::vector<Quadro> LinhaVirtual::quadros() {
    std::lock_guard<std::mutex> g(trava_);
    return quadros_;
}

void LinhaVirtual::tecla(const std::string& nome) {
    std::string l = nome + "\n";
    // The driver reads one command per line. After paraServidor the descriptor is -1 and the key
    // is silently dropped.
    if (display_ >= 0) [[maybe_unused]] ssize_t r = write(display_, l.data(), l.size());
}

void LinhaVirtual::paraServidor() {
    // Can be called twice, as the destructor does after a test has stopped the server: each step
    // checks its own state first.
    if (brltty_ > 0) {
        // com a linha ainda conectada o brltty atende o SIGTERM; sem ela, só o SIGKILL
        kill(brltty_, SIGTERM);
        if (!esperaSair(brltty_, 3s)) {
            kill(brltty_, SIGKILL);
            esperaSair(brltty_, 3s);
        }
        brltty_ = -1;
    }
    // The shutdown wakes the reader thread out of its read, and the descriptor is closed only
    // after the join; closed earlier, its number could be reused while the thread was still
    // reading from it.
    if (display_ >= 0) shutdown(display_, SHUT_RDWR);
    if (leitor_.joinable()) leitor_.join();
    if (display_ >= 0) close(display_);
    display_ = -1;
}

LinhaVirtual::~LinhaVirtual() {
    // The server stops first, since its key, log and pid file are in the folder being removed.
    paraServidor();
    std::error_code e;
    std::filesystem::remove_all(pasta_, e);
}

// --- o programa ---------------------------------------------------------------------

Programa::Programa(const std::string& caminho, const std::vector<std::string>& argumentos,
                   const std::vector<std::string>& ambienteExtra) {
    int cano[2];
    // If the pipe fails, pid_ and entrada_ stay at -1 and the other methods do nothing.
    // Close-on-exec keeps the write end out of the child, which would otherwise hold its own input
    // open and never see it end.
    if (pipe2(cano, O_CLOEXEC) != 0) return;
    std::vector<std::string> args{caminho};
    args.insert(args.end(), argumentos.begin(), argumentos.end());
    // Writing to a program that has already exited then returns an error instead of killing the
    // test process.
    signal(SIGPIPE, SIG_IGN);
    pid_ = lanca(args, ambienteExtra, cano[0]);
    close(cano[0]);
    entrada_ = cano[1];
}

Programa::~Programa() {
    // Closing the input comes first, so that a program reading to the end of it can finish by
    // itself within the 5 s before SIGKILL.
    fechaEntrada();
    if (pid_ > 0 && !esperaSair(pid_, 5s)) {
        kill(pid_, SIGKILL);
        esperaSair(pid_, 5s);
    }
}

void Programa::digita(const std::string& texto) {
    if (entrada_ >= 0) [[maybe_unused]] ssize_t r = write(entrada_, texto.data(), texto.size());
}

void Programa::fechaEntrada() {
    if (entrada_ >= 0) close(entrada_);
    entrada_ = -1;
}

int Programa::espera(std::chrono::milliseconds limite) {
    int codigo = -1;
    if (pid_ <= 0) return -1;
    // When time runs out the process is killed and then waited for again, so that no zombie is
    // left. That second wait does not collect CPU time, and cpuFinalMs_ stays at -1.
    if (!esperaSair(pid_, limite, &codigo, &cpuFinalMs_)) {
        kill(pid_, SIGKILL);
        esperaSair(pid_, 5s);
        codigo = -1;
    }
    // From here on cpuMs returns the stored total, and neither the destructor nor another call
    // touches the old pid.
    pid_ = -1;
    return codigo;
}

double Programa::cpuMs() const {
    if (pid_ <= 0) return cpuFinalMs_;
    // as linhas de execução vivas: o primeiro número de schedstat é o tempo na CPU em ns
    double ns = 0;
    // With the error code, a process that has vanished gives an empty listing instead of an
    // exception.
    std::error_code e;
    for (const auto& t : std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/task", e)) {
        std::ifstream f(t.path() / "schedstat");
        double x = 0;
        // A thread that ended after being listed cannot be read and is skipped. The sum is in
        // nanoseconds, so 2500000 becomes 2.5 ms.
        if (f >> x) ns += x;
    }
    return ns / 1e6;
}

std::vector<std::string> linhasDoArquivo(const std::string& caminho) {
    // The file is opened again on each call, so polling callers see it grow. A missing file gives
    // an empty list.
    std::vector<std::string> r;
    std::ifstream f(caminho);
    std::string l;
    while (std::getline(f, l)) r.push_back(l);
    return r;
}

bool esperaLinha(const std::string& caminho, const std::string& linha, std::chrono::milliseconds limite) {
    auto fim = std::chrono::steady_clock::now() + limite;
    do {
        // The file is read at least once, even with a limit of zero, and the whole line must
        // match, not just its beginning.
        for (const std::string& l : linhasDoArquivo(caminho))
            if (l == linha) return true;
        std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < fim);
    return false;
}
