// A seleção CLIPBOARD: o lado de quem cola usa a conexão das automações; o
// lado do dono, uma conexão e uma linha de execução próprias que respondem aos
// pedidos dos outros programas enquanto o interpretador faz outra coisa.
#include "platform/automacao/transferencia.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/automacao/xtela.h"

namespace {

using Relogio = std::chrono::steady_clock;
constexpr int esperaDonoMs = 1000;

// --- o dono ------------------------------------------------------------------

struct Dono {
    // Guards what both threads touch: pedido and geracao, written by copiaTextoX, and texto,
    // atendidos and posse, written by laco. The connection, the window and the atoms are set
    // before the thread starts and don't change afterwards.
    std::mutex trava;
    std::condition_variable mudou;
    Display* d = nullptr;
    Window janela = 0;
    // Wakes laco from its unlimited poll: copiaTextoX writes a byte into end 1 and laco watches
    // end 0 beside the X socket.
    int tubo[2] = {-1, -1};
    std::string texto;          // UTF-8
    std::string pedido;         // o próximo texto a tomar posse
    unsigned long geracao = 0;  // pedidos feitos
    unsigned long atendidos = 0;
    bool posse = false;
    Atom clipboard, targets, utf8, text, plano, planoUtf8;
};
Dono* dono = nullptr;  // vive até o fim do processo, com a sua linha de execução

// Latin-1 do texto UTF-8 para quem pede STRING ("?" para o que não cabe).
std::string latin1(const std::string& u) {
    std::string r;
    for (size_t i = 0; i < u.size();) {
        unsigned char c = static_cast<unsigned char>(u[i]);
        uint32_t cp = c;
        size_t n = 1;
        // Two bytes can hold a Latin-1 character: C3 A9 gives (3 << 6) | 0x29 = 0xE9, "é". Longer
        // sequences lie above U+00FF, so they get 0x100 just to end up as "?".
        if (c >= 0xC0 && c < 0xE0 && i + 1 < u.size()) {
            cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(u[i + 1]) & 0x3Fu);
            n = 2;
        } else if (c >= 0xE0) {
            n = c < 0xF0 ? 3 : 4;
            cp = 0x100;
        }
        r += (cp < 0x80 || (cp >= 0xA0 && cp < 0x100)) ? static_cast<char>(cp) : '?';
        i += n;
    }
    return r;
}

// Answers one paste request: writes the text into a property of the requester's window, then sends
// SelectionNotify. r.property stays None unless a branch wrote data, which tells the requester it
// was refused. The notice goes out either way, so the other side isn't left waiting.
void responde(Dono& o, const XSelectionRequestEvent& p) {
    XSelectionEvent r{};
    r.type = SelectionNotify;
    r.requestor = p.requestor;
    r.selection = p.selection;
    r.target = p.target;
    r.time = p.time;
    r.property = None;
    // Old clients may name no property; by convention the target atom then serves as its name.
    Atom prop = p.property == None ? p.target : p.property;
    std::string texto;
    {
        std::lock_guard<std::mutex> g(o.trava);
        texto = o.texto;
    }
    // Read without the lock because posse is written only by laco, on the same thread that runs
    // this function.
    if (o.posse && p.selection == o.clipboard) {
        if (p.target == o.targets) {
            Atom alvos[] = {o.targets, o.utf8, o.planoUtf8, XA_STRING, o.text, o.plano};
            XChangeProperty(o.d, p.requestor, prop, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(alvos), 6);
            r.property = prop;
        } else if (p.target == o.utf8 || p.target == o.planoUtf8) {
            XChangeProperty(o.d, p.requestor, prop, p.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(texto.data()), static_cast<int>(texto.size()));
            r.property = prop;
        } else if (p.target == XA_STRING || p.target == o.text || p.target == o.plano) {
            std::string l = latin1(texto);
            XChangeProperty(o.d, p.requestor, prop, XA_STRING, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(l.data()), static_cast<int>(l.size()));
            r.property = prop;
        }
    }
    XSendEvent(o.d, p.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&r));
    XFlush(o.d);
}

void laco(Dono* o) {
    for (;;) {
        while (XPending(o->d)) {
            XEvent e;
            XNextEvent(o->d, &e);
            if (e.type == SelectionRequest) {
                responde(*o, e.xselectionrequest);
            } else if (e.type == SelectionClear && e.xselectionclear.selection == o->clipboard) {
                std::lock_guard<std::mutex> g(o->trava);
                o->posse = false;
            }
        }
        unsigned long geracao;
        {
            std::lock_guard<std::mutex> g(o->trava);
            geracao = o->geracao;
        }
        // Only the newest copy matters: if geracao goes from 3 to 5 before this point, one pass
        // takes the last pedido and sets atendidos to 5, which releases both waiters.
        if (geracao != o->atendidos) {
            std::string novo;
            {
                std::lock_guard<std::mutex> g(o->trava);
                novo = o->pedido;
            }
            XSetSelectionOwner(o->d, o->clipboard, o->janela, CurrentTime);
            bool posse = XGetSelectionOwner(o->d, o->clipboard) == o->janela;
            {
                std::lock_guard<std::mutex> g(o->trava);
                o->texto = novo;
                o->posse = posse;
                o->atendidos = geracao;
            }
            o->mudou.notify_all();
            // The round trip above may have left events in Xlib's own queue, where poll can't see
            // them, so XPending has to run again before sleeping.
            continue;
        }
        pollfd f[2] = {{ConnectionNumber(o->d), POLLIN, 0}, {o->tubo[0], POLLIN, 0}};
        if (poll(f, 2, -1) < 0) continue;
        if (f[1].revents & POLLIN) {
            char lixo[64];
            [[maybe_unused]] ssize_t n = read(o->tubo[0], lixo, sizeof lixo);
        }
        if (f[0].revents & (POLLHUP | POLLERR)) return;  // o servidor X foi embora
    }
}

// Creates the owner on first use and returns the same one afterwards; null without a screen or
// when a resource can't be had. It has its own connection so that laco can block on it
// independently of telaX().
Dono* iniciaDono() {
    if (dono) return dono;
    if (!telaX()) return nullptr;
    Display* d = XOpenDisplay(nullptr);
    if (!d) return nullptr;
    auto* o = new Dono;
    o->d = d;
    if (pipe(o->tubo) != 0) {
        XCloseDisplay(d);
        delete o;
        return nullptr;
    }
    o->janela = XCreateSimpleWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, 0, 0);
    o->clipboard = XInternAtom(d, "CLIPBOARD", False);
    o->targets = XInternAtom(d, "TARGETS", False);
    o->utf8 = XInternAtom(d, "UTF8_STRING", False);
    o->text = XInternAtom(d, "TEXT", False);
    o->plano = XInternAtom(d, "text/plain", False);
    o->planoUtf8 = XInternAtom(d, "text/plain;charset=utf-8", False);
    XFlush(d);
    // All that laco reads without the lock must be set by now; from here on only its thread uses
    // this connection.
    std::thread(laco, o).detach();
    dono = o;
    return dono;
}

// --- quem cola -------------------------------------------------------------------

Window janelaCola = 0;

// Espera um evento do tipo dado para a janela, até o prazo.
bool esperaEvento(Display* d, int tipo, XEvent& e, Relogio::time_point prazo) {
    for (;;) {
        // The queue comes first because the event may already have been read from the socket. Poll
        // also wakes for unrelated events, so the time left is computed again on each round.
        if (XCheckTypedWindowEvent(d, janelaCola, tipo, &e)) return true;
        auto falta = std::chrono::duration_cast<std::chrono::milliseconds>(prazo - Relogio::now()).count();
        if (falta <= 0) return false;
        pollfd f{ConnectionNumber(d), POLLIN, 0};
        poll(&f, 1, static_cast<int>(falta));
    }
}

// Lê e apaga a propriedade; tipo recebe o tipo dela.
bool leEApaga(Display* d, Atom prop, Atom& tipo, std::string& dados) {
    int formato;
    unsigned long n, resto;
    unsigned char* v = nullptr;
    dados.clear();
    // The length counts 32-bit units, so 1 << 24 allows 64 MiB. True deletes the property once it
    // is read to the end; in an INCR transfer that deletion asks the owner for the next part. A
    // missing property still gives Success, with tipo None.
    if (XGetWindowProperty(d, janelaCola, prop, 0, 1 << 24, True, AnyPropertyType, &tipo, &formato, &n, &resto, &v) !=
        Success)
        return false;
    if (v && formato == 8) dados.assign(reinterpret_cast<const char*>(v), n);
    if (v) XFree(v);
    return true;
}

// Asks the owner to convert the selection to alvo and gathers the answer in saida. False means a
// timeout or a failed read; a refusal returns true with recusado set, so that colaTextoX can try
// another target.
bool pede(Display* d, Atom alvo, std::string& saida, size_t maximo, bool& recusado) {
    Atom sel = atomo("CLIPBOARD"), prop = atomo("SINTONIZA_COLA"), incr = atomo("INCR");
    recusado = false;
    XDeleteProperty(d, janelaCola, prop);
    XConvertSelection(d, sel, alvo, prop, janelaCola, CurrentTime);
    XFlush(d);
    XEvent e;
    auto prazo = Relogio::now() + std::chrono::milliseconds(esperaDonoMs);
    if (!esperaEvento(d, SelectionNotify, e, prazo)) return false;
    if (e.xselection.property == None) {
        recusado = true;
        return true;
    }
    Atom tipo;
    std::string dados;
    if (!leEApaga(d, prop, tipo, dados)) return false;
    if (tipo == incr) {
        // em partes: cada parte nova chega como uma mudança da propriedade;
        // um dono que não acaba nunca é abandonado depois de alguns segundos
        auto fim = Relogio::now() + std::chrono::milliseconds(5 * esperaDonoMs);
        for (;;) {
            // Each part gets 1000 ms, but within the total of 5000: one awaited from 4600 ms on
            // has 400 left.
            prazo = std::min(fim, Relogio::now() + std::chrono::milliseconds(esperaDonoMs));
            bool chegou = false;
            while (!chegou) {
                if (!esperaEvento(d, PropertyNotify, e, prazo)) return false;
                // Our own deletions also raise PropertyNotify, with another state, and must not
                // count as a part.
                chegou = e.xproperty.atom == prop && e.xproperty.state == PropertyNewValue;
            }
            if (!leEApaga(d, prop, tipo, dados)) return false;
            if (tipo == None) continue;  // aviso antigo: a parte ainda não chegou
            if (dados.empty()) break;
            // Beyond maximo the parts are still read and dropped, so the owner can finish the
            // transfer.
            if (saida.size() < maximo) saida.append(dados, 0, maximo - saida.size());
        }
        return true;
    }
    if (tipo == XA_STRING) {
        // Latin-1 -> UTF-8
        for (unsigned char c : dados) {
            if (saida.size() >= maximo) break;
            if (c < 0x80) {
                saida += static_cast<char>(c);
            } else {
                // "é" is 0xE9: 0xC0 | 3 gives 0xC3 and 0x80 | 0x29 gives 0xA9.
                saida += static_cast<char>(0xC0 | (c >> 6));
                saida += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
    } else {
        saida.assign(dados, 0, std::min(maximo, dados.size()));
    }
    return true;
}

}  // namespace

// Hands the text to laco and wakes it. The wait releases the lock, which the thread needs to read
// pedido. True means the text was handed over; the outcome of the wait isn't reported.
bool copiaTextoX(const std::string& utf8) {
    Dono* o = iniciaDono();
    if (!o) return false;
    std::unique_lock<std::mutex> g(o->trava);
    o->pedido = utf8;
    unsigned long minha = ++o->geracao;
    [[maybe_unused]] ssize_t n = write(o->tubo[1], "x", 1);
    o->mudou.wait_for(g, std::chrono::milliseconds(esperaDonoMs), [&] { return o->atendidos >= minha; });
    return true;
}

bool colaTextoX(std::string& utf8, size_t maximo) {
    utf8.clear();
    Display* d = telaX();
    if (!d) return false;
    if (dono) {
        std::lock_guard<std::mutex> g(dono->trava);
        // posse drops only when laco handles SelectionClear, so the server is asked as well, in
        // case another program has just taken the selection.
        if (dono->posse && XGetSelectionOwner(d, atomo("CLIPBOARD")) == dono->janela) {
            utf8 = dono->texto.substr(0, maximo);
            return true;
        }
    }
    if (XGetSelectionOwner(d, atomo("CLIPBOARD")) == None) return true;
    if (!janelaCola) {
        janelaCola = XCreateSimpleWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, 0, 0);
        // The PropertyNotify events that announce INCR parts need this mask; SelectionNotify
        // arrives without one.
        XSelectInput(d, janelaCola, PropertyChangeMask);
    }
    bool recusado;
    if (!pede(d, atomo("UTF8_STRING"), utf8, maximo, recusado)) return false;
    // Owners that don't offer UTF-8 are asked for Latin-1. If that is refused too, the result is
    // true with empty text.
    if (recusado && !pede(d, XA_STRING, utf8, maximo, recusado)) return false;
    return true;
}
