/*
 * Runs a program with its three standard streams on pipes and hands its output over in pieces,
 * without waiting for more to arrive. iniciaComPipe drops the previous program's state, resolves
 * the command line and starts the new one; each lePipe call then collects what both output pipes
 * hold, converted to ANSI with CR LF line ends. One program is tracked at a time, in variables
 * shared by these functions. iniciaProcessoComCanos touches none of them and leaves the three
 * descriptors to its caller.
 */
#include "automation/pipe.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "automation/ovExec.h"
#include "platform/texto/texto.h"

extern char** environ;

namespace {

struct Cano {
    int fd = -1;          // a nossa ponta
    std::string pendente; // começo de um caractere UTF-8 partido entre leituras
    // Carried between reads so that a CR LF pair split across two pieces does not gain a second
    // CR.
    bool ultimoFoiCr = false;
};

// While this end is open, a program that reads its input does not see end of file.
int entrada = -1;  // ponta de escrita da entrada do programa (guardada, nunca escrita)
Cano saida, erros;
// Positive while the program is being tracked, 0 when there is none, -1 once it has ended and been
// reaped.
pid_t programa = 0;

void fecha(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

void esquece() {
    fecha(entrada);
    fecha(saida.fd);
    fecha(erros.fd);
    saida = Cano{};
    erros = Cano{};
    // WNOHANG keeps this from blocking on a program that is still running. The test also skips -1,
    // which waitpid would take as any child.
    if (programa > 0) waitpid(programa, nullptr, WNOHANG);
    programa = 0;
}

// Quantos bytes do fim formam um caractere UTF-8 ainda incompleto.
size_t incompletoNoFim(const std::string& s) {
    size_t n = s.size();
    for (size_t k = 1; k <= 3 && k <= n; ++k) {
        unsigned char c = static_cast<unsigned char>(s[n - k]);
        if ((c & 0xC0) == 0x80) continue;
        // The lead byte tells the full length. For a tail of E2 82, the lead is found at k = 2 and
        // needs 3 bytes, so 2 are held back; a complete character gives 0.
        size_t precisa = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return precisa > k ? k : 0;
    }
    return 0;
}

// Um pedaço do cano: o que houver, numa leitura de até 65535 bytes, até o
// primeiro byte zero. Texto UTF-8 vira ANSI; fins de linha LF viram CR LF.
std::string lePedaco(Cano& c) {
    if (c.fd < 0) return {};
    int disponivel = 0;
    // Reading only when bytes are waiting makes an idle pipe return empty text at once.
    if (ioctl(c.fd, FIONREAD, &disponivel) != 0 || disponivel <= 0) return {};
    std::vector<char> buf(65535);
    ssize_t n = read(c.fd, buf.data(), buf.size());
    if (n <= 0) return {};
    std::string bruto(buf.data(), static_cast<size_t>(n));
    size_t zero = bruto.find('\0');
    if (zero != std::string::npos) bruto.resize(zero);
    bruto = c.pendente + bruto;
    c.pendente.clear();
    std::string ansi;
    size_t resto = incompletoNoFim(bruto);
    std::string inteiro = bruto.substr(0, bruto.size() - resto);
    // The incomplete tail is held for the next read only if the rest is valid UTF-8. Otherwise the
    // whole piece passes through unchanged, tail included.
    if (utf8ParaAnsi(inteiro, ansi)) c.pendente = bruto.substr(bruto.size() - resto);
    else ansi = bruto;
    std::string r;
    r.reserve(ansi.size() + 16);
    for (char ch : ansi) {
        if (ch == '\n' && !c.ultimoFoiCr) r += '\r';
        r += ch;
        c.ultimoFoiCr = ch == '\r';
    }
    return r;
}

}  // namespace

pid_t iniciaProcessoComCanos(const std::string& exeHost, const std::vector<std::string>& argumentos,
                             CanosProcesso& canos) {
    int pe[2], ps[2], pr[2];
    if (pipe2(pe, O_CLOEXEC) != 0) return 0;
    if (pipe2(ps, O_CLOEXEC) != 0) {
        close(pe[0]);
        close(pe[1]);
        return 0;
    }
    if (pipe2(pr, O_CLOEXEC) != 0) {
        for (int fd : {pe[0], pe[1], ps[0], ps[1]}) close(fd);
        return 0;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exeHost.c_str()));
    for (auto& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    // dup2 clears close-on-exec on the copies, so 0, 1 and 2 survive in the program while the
    // original pipe ends do not.
    posix_spawn_file_actions_adddup2(&acoes, pe[0], 0);
    posix_spawn_file_actions_adddup2(&acoes, ps[1], 1);
    posix_spawn_file_actions_adddup2(&acoes, pr[1], 2);
    posix_spawn_file_actions_addclosefrom_np(&acoes, 3);  // o programa não fica com arquivos nossos
    // sessão própria: o programa não recebe os sinais do nosso terminal
    posix_spawnattr_t atributos;
    posix_spawnattr_init(&atributos);
    posix_spawnattr_setflags(&atributos, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    int erro = posix_spawn(&pid, exeHost.c_str(), &acoes, &atributos, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acoes);
    posix_spawnattr_destroy(&atributos);
    close(pe[0]);
    close(ps[1]);
    close(pr[1]);
    // posix_spawn returns the error number itself. The child's ends are already closed here, so
    // only ours remain, and canos is left untouched on failure.
    if (erro != 0) {
        for (int fd : {pe[1], ps[0], pr[0]}) close(fd);
        return 0;
    }
    canos = {pe[1], ps[0], pr[0]};
    fcntl(canos.saida, F_SETFL, fcntl(canos.saida, F_GETFL) | O_NONBLOCK);
    fcntl(canos.erros, F_SETFL, fcntl(canos.erros, F_GETFL) | O_NONBLOCK);
    return pid;
}

bool iniciaComPipe(const std::string& linhaComando) {
    esquece();
    std::vector<std::string> partes = divideLinhaComando(linhaComando);
    if (partes.empty()) return false;
    std::string exe = localizaExecutavel(partes[0]);
    if (exe.empty()) return false;
    CanosProcesso canos;
    pid_t pid = iniciaProcessoComCanos(
        exe, argumentosHost(std::vector<std::string>(partes.begin() + 1, partes.end())), canos);
    if (pid <= 0) return false;
    entrada = canos.entrada;
    saida.fd = canos.saida;
    erros.fd = canos.erros;
    programa = pid;
    return true;
}

void lePipe(std::string& texto) {
    // Reaping first loses no output: what the program wrote before ending stays in the pipes and
    // is read below.
    if (programa > 0 && waitpid(programa, nullptr, WNOHANG) == programa) programa = -1;  // terminou: recolhido
    std::string s = lePedaco(saida);
    std::string e = lePedaco(erros);
    // Output "a" with error "b" gives a, CR LF, b, CR LF; error text alone gives b, CR LF; with
    // neither, the text stays empty.
    texto = s.empty() ? e : s + "\r\n" + e;
    if (!texto.empty()) texto += "\r\n";
}

int programaDoPipe() { return programa > 0 ? programa : 0; }

void terminaPipe() { esquece(); }
