#include "teclado_teste.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

int escrita = -1;  // nossa ponta do cano que faz de entrada padrão
pid_t fioPrincipal = 0;

int pendentes() {
    int n = 0;
    ioctl(0, FIONREAD, &n);
    return n;
}

// O fio principal está dormindo (esperando evento), não no meio de uma leitura.
bool principalDormindo() {
    std::ifstream f("/proc/self/task/" + std::to_string(fioPrincipal) + "/stat");
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    size_t p = s.rfind(')');
    return p != std::string::npos && p + 2 < s.size() && s[p + 2] == 'S';
}

void dorme(int us) { std::this_thread::sleep_for(std::chrono::microseconds(us)); }

}  // namespace

std::vector<std::string> tecla::texto(const std::string& s) {
    std::vector<std::string> r;
    for (char c : s) r.emplace_back(1, c);
    return r;
}

std::vector<std::string> teclas(std::initializer_list<std::vector<std::string>> partes) {
    std::vector<std::string> r;
    for (const auto& p : partes) r.insert(r.end(), p.begin(), p.end());
    return r;
}

void Digitador::prepara() {
    if (escrita >= 0) return;
    int p[2];
    if (pipe(p) != 0) std::abort();
    dup2(p[0], 0);
    close(p[0]);
    escrita = p[1];
}

Digitador::Digitador(std::vector<std::string> roteiro) : roteiro_(std::move(roteiro)) {
    prepara();
    fioPrincipal = static_cast<pid_t>(syscall(SYS_gettid));
    fio_ = std::thread([this] { digita(); });
}

Digitador::~Digitador() {
    terminou_ = true;
    fio_.join();
    // o que sobrou no cano não pode vazar para o próximo teste
    int fl = fcntl(0, F_GETFL);
    fcntl(0, F_SETFL, fl | O_NONBLOCK);
    char lixo[256];
    while (read(0, lixo, sizeof lixo) > 0) {
    }
    fcntl(0, F_SETFL, fl);
}

void Digitador::digita() {
    auto esperaLida = [this] {
        // lida e o programa de volta à espera (duas vezes seguidas, para não
        // pegar o fio no meio do laço que lê a entrada)
        int vistas = 0;
        while (!terminou_ && vistas < 2) {
            dorme(300);
            vistas = (pendentes() == 0 && principalDormindo()) ? vistas + 1 : 0;
        }
    };
    for (const auto& t : roteiro_) {
        esperaLida();
        if (terminou_) return;
        if (write(escrita, t.data(), t.size()) != static_cast<ssize_t>(t.size())) std::abort();
        // um Esc sozinho só vira tecla depois de um tempo sem continuação
        if (t == "\x1b") {
            esperaLida();
            dorme(120000);
        }
    }
    esperaLida();
    for (int i = 0; i < 1000 && !terminou_; ++i) dorme(10000);
    if (!terminou_) {
        std::fprintf(stderr, "teclado de teste: o programa esperou mais teclas do que o roteiro tinha\n");
        std::_Exit(3);
    }
}
