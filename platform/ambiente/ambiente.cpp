// As opções de linha de comando comuns aos programas e o console padrão.
#include "platform/ambiente/ambiente.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/texto/texto.h"

namespace {
// Keeps the process options and reads them from the command line. leOpcoes first sets the program
// path and the console chosen by consolePadrao, then lets the leading options overwrite the
// defaults, and turns what is left into script parameters. It fills the struct it is given;
// nomeExecutavel reads the shared one behind opcoes(), so it has a fixed name to fall back on
// while that path is empty.
OpcoesExecucao opcoesProcesso;

bool comeca(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

std::string caminhoExecutavel(const char* argv0) {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    // readlink does not write a terminating zero, so the length has to come from n.
    if (n > 0) return std::string(buf, static_cast<size_t>(n));
    return argv0 ? argv0 : "";
}
}  // namespace

OpcoesExecucao& opcoes() { return opcoesProcesso; }

std::string nomeExecutavel() {
    const std::string& c = opcoesProcesso.caminhoPrograma;
    size_t barra = c.rfind('/');
    std::string nome = barra == std::string::npos ? c : c.substr(barra + 1);
    return nome.empty() ? "sintoniza" : nome;
}

TipoConsole consolePadrao() {
    const char* d = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    if ((d && *d) || (w && *w)) return TipoConsole::janela;
    if (isatty(STDOUT_FILENO) && isatty(STDIN_FILENO)) return TipoConsole::terminal;
    return TipoConsole::texto;
}

const char* ajudaOpcoes() {
    return "  --console=janela|terminal|texto  onde aparece a tela de 80 x 25\n"
           "  --audio=sdl|nulo|arquivo:CAMINHO  para onde vai o som\n"
           "  --raiz=PASTA                      pasta que faz de drive C:\n"
           "  --registro=ARQUIVO                registra texto escrito, falado, sons e teclas\n";
}

bool leOpcoes(int argc, char** argv, OpcoesExecucao& o, std::string& erro) {
    o.caminhoPrograma = caminhoExecutavel(argc > 0 ? argv[0] : nullptr);
    o.console = consolePadrao();
    int i = 1;
    for (; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--") { ++i; break; }
        if (!comeca(a, "--")) break;
        auto igual = a.find('=');
        // Without "=", find gives npos and the whole argument becomes the name with an empty
        // value, so "--raiz" alone reaches the message about the missing folder.
        std::string nome = a.substr(0, igual);
        std::string valor = igual == std::string::npos ? "" : a.substr(igual + 1);
        if (nome == "--console") {
            if (valor == "janela") o.console = TipoConsole::janela;
            else if (valor == "terminal") o.console = TipoConsole::terminal;
            else if (valor == "texto") o.console = TipoConsole::texto;
            else { erro = "console desconhecido: " + valor + " (use janela, terminal ou texto)"; return false; }
            o.consoleExplicito = true;
        } else if (nome == "--audio") {
            // "arquivo:" has 8 characters, so a longer value is needed for there to be a path.
            if (valor != "sdl" && valor != "nulo" && !(comeca(valor, "arquivo:") && valor.size() > 8)) {
                erro = "saída de áudio desconhecida: " + valor + " (use sdl, nulo ou arquivo:CAMINHO)";
                return false;
            }
            o.audio = valor;
        } else if (nome == "--raiz") {
            if (valor.empty()) { erro = "--raiz precisa de uma pasta"; return false; }
            o.raiz = valor;
        } else if (nome == "--registro") {
            if (valor.empty()) { erro = "--registro precisa de um arquivo"; return false; }
            o.registro = valor;
        } else {
            erro = "opção desconhecida: " + a;
            return false;
        }
    }
    // i stands at the first argument that is not an option, or just past "--", so a parameter that
    // itself starts with "--" can be passed after that mark.
    for (; i < argc; ++i) {
        // parâmetros chegam em UTF-8; o script vê ANSI
        std::string ansi;
        // When the conversion fails, the argument goes on with its original bytes instead of being
        // lost, which keeps the positions of the parameters.
        if (!utf8ParaAnsi(argv[i], ansi)) ansi = argv[i];
        o.parametros.push_back(ansi);
    }
    return true;
}
