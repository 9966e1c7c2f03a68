// O registro de eventos (--registro), uma linha por evento.
#include "platform/registro/registro.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>

#include "platform/texto/texto.h"

namespace {
int arquivo = -1;
std::atomic<bool> ativo{false};
std::string caminho;
std::mutex trava;
// A counter rather than a flag, so nested RegistroCalado objects keep the thread silent until the
// last one goes.
thread_local int calado = 0;

void fecha() {
    if (arquivo >= 0) close(arquivo);
    arquivo = -1;
    ativo = false;
    caminho.clear();
}

std::string absoluto(const std::string& c) {
    char real[PATH_MAX];
    if (realpath(c.c_str(), real)) return real;
    if (!c.empty() && c[0] == '/') return c;
    char atual[PATH_MAX];
    return getcwd(atual, sizeof atual) ? std::string(atual) + "/" + c : c;
}
}  // namespace

RegistroCalado::RegistroCalado() { ++calado; }
RegistroCalado::~RegistroCalado() { --calado; }
RegistroLiberado::RegistroLiberado() : antes_(calado) { calado = 0; }
RegistroLiberado::~RegistroLiberado() { calado = antes_; }

bool abreRegistro(const std::string& caminhoHost, bool acrescenta) {
    std::lock_guard<std::mutex> g(trava);
    // The previous log is closed first, so a failed open leaves logging off.
    fecha();
    // O_APPEND: cada escrita vai para o fim, mesmo com outro processo escrevendo
    int modo = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (acrescenta ? 0 : O_TRUNC);
    arquivo = open(caminhoHost.c_str(), modo, 0644);
    if (arquivo < 0) return false;
    // Resolved after the open, because realpath needs the file to exist.
    caminho = absoluto(caminhoHost);
    ativo = true;
    return true;
}

void fechaRegistro() {
    std::lock_guard<std::mutex> g(trava);
    fecha();
}

bool registroAtivo() { return ativo.load(std::memory_order_relaxed); }

std::string caminhoRegistro() {
    std::lock_guard<std::mutex> g(trava);
    return caminho;
}

void registra(std::string_view tipo, std::string_view textoAnsi) {
    if (calado) return;
    registraSempre(tipo, textoAnsi);
}

void registraSempre(std::string_view tipo, std::string_view textoAnsi) {
    if (!registroAtivo()) return;
    std::string linha(tipo);
    linha += ": ";
    // quebras de linha no texto viram \r e \n visíveis: uma linha por evento
    for (char c : ansiParaUtf8(textoAnsi)) {
        if (c == '\n') linha += "\\n";
        else if (c == '\r') linha += "\\r";
        else linha += c;
    }
    linha += '\n';
    std::lock_guard<std::mutex> g(trava);
    // Tested again under the lock: the log may have been closed while the line was being built.
    if (arquivo < 0) return;
    const char* p = linha.data();
    size_t resta = linha.size();
    while (resta > 0) {
        ssize_t n = write(arquivo, p, resta);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // write may accept just part of the line; the loop sends the remainder.
        p += n;
        resta -= static_cast<size_t>(n);
    }
}
