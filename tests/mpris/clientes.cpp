/*
 * Runs command-line clients as child processes and captures their standard output, in two ways.
 * rodaCliente reads a pipe while polling for the exit, and calls espera between polls so the
 * calling thread keeps working. Ouvinte sends the output to a file that can be read while the
 * child runs, and its destructor kills and reaps the child.
 */
#include "tests/mpris/clientes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace {

// The pointers refer into the strings of a, which must stay alive and unchanged while they are
// used.
std::vector<char*> ponteiros(std::vector<std::string>& a) {
    std::vector<char*> p;
    for (auto& s : a) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

// Filho com a entrada em /dev/null, a saída no descritor dado e o erro descartado.
pid_t partida(std::vector<std::string> args, int saida) {
    auto p = ponteiros(args);
    pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // morre com o teste, mesmo quando ele cai
        int nulo = open("/dev/null", O_RDWR);
        dup2(nulo, 0);
        dup2(saida, 1);
        dup2(nulo, 2);
        execvp(p[0], p.data());
        _exit(127);
    }
    return pid;
}

}  // namespace

Resposta rodaCliente(const std::vector<std::string>& args, void (*espera)()) {
    Resposta r;
    int tubo[2];
    if (pipe(tubo) != 0) return r;
    pid_t pid = partida(args, tubo[1]);
    close(tubo[1]);
    // Otherwise read would block on a silent client, and neither espera nor the deadline would get
    // a turn.
    fcntl(tubo[0], F_SETFL, O_NONBLOCK);
    auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int st = 0;
    bool terminou = false;
    char buf[4096];
    for (;;) {
        ssize_t n;
        while ((n = read(tubo[0], buf, sizeof buf)) > 0) r.saida.append(buf, static_cast<size_t>(n));
        // Tested after the read, so output written between the previous read and the exit is still
        // collected.
        if (terminou) break;
        if (waitpid(pid, &st, WNOHANG) == pid) {
            terminou = true;  // lê o que sobrou no cano
            continue;
        }
        if (std::chrono::steady_clock::now() > limite) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            break;
        }
        if (espera) espera();
        else std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    close(tubo[0]);
    // A failed execvp shows up as 127; death by a signal gives -1, like the timeout.
    if (terminou) r.codigo = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    while (!r.saida.empty() && r.saida.back() == '\n') r.saida.pop_back();
    return r;
}

Ouvinte::Ouvinte(const std::vector<std::string>& args, const std::string& arquivo) : arquivo_(arquivo) {
    int fd = open(arquivo.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    pid_ = partida(args, fd);
    close(fd);
}

Ouvinte::~Ouvinte() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

// Rereads the whole file on each call; the last line may still be incomplete.
std::vector<std::string> Ouvinte::linhas() const {
    std::ifstream f(arquivo_);
    std::vector<std::string> r;
    for (std::string l; std::getline(f, l);) r.push_back(l);
    return r;
}

// Compares neighbours only: A, A, B, A becomes A, B, A.
std::vector<std::string> semRepeticoes(const std::vector<std::string>& linhas) {
    std::vector<std::string> r;
    for (const auto& l : linhas)
        if (r.empty() || r.back() != l) r.push_back(l);
    return r;
}
