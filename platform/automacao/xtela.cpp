// A conexão das automações com o servidor X e o tratamento dos seus erros.
#include "platform/automacao/xtela.h"

#include <X11/extensions/XTest.h>

#include <atomic>
#include <cstdlib>

namespace {

// abre fills these once: after a failure tela stays null, tentou prevents another attempt and
// motivo keeps the reason.
Display* tela = nullptr;
bool tentou = false;
std::string motivo;

XErrorHandler tratadorAnterior = nullptr;
// Número de série do último pedido desta conexão que deu erro (0: nenhum).
std::atomic<unsigned long> serieDoErro{0};

// Xlib has one error handler for the whole process, so errors of other connections go on to the
// handler that was there before. For this connection only the serial is kept, for falhou to
// compare.
int aoErroX(Display* d, XErrorEvent* e) {
    if (d == tela && tela) {
        serieDoErro = e->serial;
        return 0;
    }
    return tratadorAnterior ? tratadorAnterior(d, e) : 0;
}

void abre() {
    tentou = true;
    const char* nome = std::getenv("DISPLAY");
    if (!nome || !*nome) {
        const char* wl = std::getenv("WAYLAND_DISPLAY");
        motivo = (wl && *wl) ? "sessão Wayland sem o XWayland (DISPLAY não definido)"
                             : "nenhuma sessão X (DISPLAY não definido)";
        return;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        motivo = std::string("não foi possível abrir a tela X \"") + nome + "\"";
        return;
    }
    int evento, erro, maior, menor;
    if (!XTestQueryExtension(d, &evento, &erro, &maior, &menor)) {
        XCloseDisplay(d);
        motivo = std::string("a tela X \"") + nome + "\" não tem a extensão XTEST";
        return;
    }
    tela = d;
    tratadorAnterior = XSetErrorHandler(aoErroX);
}

}  // namespace

Display* telaX() {
    if (!tentou) abre();
    return tela;
}

const std::string& motivoSemTelaX() {
    if (!tentou) abre();
    return motivo;
}

// NextRequest is the serial the next request will get, so errors of earlier requests stay below
// antes_.
CapturaErrosX::CapturaErrosX() : antes_(tela ? NextRequest(tela) : 0) {}

CapturaErrosX::~CapturaErrosX() = default;

bool CapturaErrosX::falhou() {
    if (!tela) return true;
    // Errors arrive asynchronously; this round trip brings in those of all requests already made.
    // With antes_ at 120, an error at 118 is ignored and one at 123 counts.
    XSync(tela, False);
    unsigned long s = serieDoErro;
    return s != 0 && s >= antes_;
}

// Creates the atom when the server doesn't have it. It uses tela directly, as do the two property
// readers below, so telaX() must have returned a screen first.
Atom atomo(const char* nome) { return XInternAtom(tela, nome, False); }

std::vector<unsigned long> propriedade32(Window w, Atom nome, Atom tipo) {
    std::vector<unsigned long> v;
    Atom tipoReal;
    int formato;
    unsigned long n, resto;
    unsigned char* dados = nullptr;
    CapturaErrosX erros;
    if (XGetWindowProperty(tela, w, nome, 0, 1 << 16, False, tipo, &tipoReal, &formato, &n, &resto, &dados) ==
            Success &&
        dados && formato == 32 && tipoReal == tipo) {
        // For format 32 Xlib delivers each item as a long, 8 bytes on 64-bit Linux, not as a
        // packed 32-bit value.
        const unsigned long* p = reinterpret_cast<const unsigned long*>(dados);
        v.assign(p, p + n);
    }
    if (dados) XFree(dados);
    return v;
}

bool propriedade8(Window w, Atom nome, Atom tipo, std::string& saida) {
    saida.clear();
    Atom tipoReal;
    int formato;
    unsigned long n, resto;
    unsigned char* dados = nullptr;
    bool ok = false;
    // The limit is in 32-bit units: at most 65536 * 4 = 262144 bytes are read.
    if (XGetWindowProperty(tela, w, nome, 0, 1 << 16, False, tipo, &tipoReal, &formato, &n, &resto, &dados) ==
            Success &&
        dados && formato == 8 && (tipo == AnyPropertyType || tipoReal == tipo)) {
        saida.assign(reinterpret_cast<const char*>(dados), n);
        ok = true;
    }
    if (dados) XFree(dados);
    return ok;
}
