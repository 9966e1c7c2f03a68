// Janelas de topo pelo EWMH, com a volta direta ao X11 quando nenhum
// gerenciador de janelas responde.
#include "platform/automacao/janelas.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>

#include "platform/automacao/xtela.h"
#include "platform/texto/texto.h"

namespace {

// Needs an open display, because the macro reads the Display structure. The exported functions
// test telaX() before they reach the helpers that use this.
Window raiz() { return DefaultRootWindow(telaX()); }

// Sem gerenciador, minimizar é tirar a janela da tela e marcá-la como ícone
// (WM_STATE, o que um gerenciador faria): outro processo ainda a acha
// minimizada, e JANELA NORMAL a traz de volta.
void marcaEstadoIccc(Window w, long estado) {
    Atom wmState = atomo("WM_STATE");
    // WM_STATE holds the state and the icon window, here none. Xlib takes format 32 data as an
    // array of long, even where long has 64 bits.
    long v[2] = {estado, static_cast<long>(None)};
    XChangeProperty(telaX(), w, wmState, wmState, 32, PropModeReplace, reinterpret_cast<unsigned char*>(v), 2);
}

// Algum gerenciador (mesmo sem EWMH) cuida das janelas de topo.
bool temGerenciador() {
    XWindowAttributes a;
    CapturaErrosX erros;
    // Only one client at a time may select SubstructureRedirect on the root window, and window
    // managers do so to control the others. Finding it in the combined masks thus shows that one
    // is running.
    return XGetWindowAttributes(telaX(), raiz(), &a) && (a.all_event_masks & SubstructureRedirectMask);
}

int estadoIccc(Window w) {
    Atom wmState = atomo("WM_STATE");
    auto v = propriedade32(w, wmState, wmState);
    // -1 means that the window has no WM_STATE. It must differ from 0, which is a valid state
    // (withdrawn), because janelaCliente accepts any value from 0 up.
    return v.empty() ? -1 : static_cast<int>(v[0]);
}

bool temEstadoNet(Window w, const char* nome) {
    Atom a = atomo(nome);
    for (unsigned long e : propriedade32(w, atomo("_NET_WM_STATE"), XA_ATOM))
        if (e == a) return true;
    return false;
}

std::string ansiDeUtf8(const std::string& u) {
    std::string a;
    // The exact conversion fails when a character has no place in the ANSI page; the approximate
    // one then ensures that the title is not lost.
    if (!utf8ParaAnsi(u, a)) a = utf8ParaAnsiAproximado(u);
    return a;
}

std::string titulo(Window w) {
    std::string t;
    CapturaErrosX erros;
    // The UTF-8 title comes first; the older WM_NAME, whose encoding varies, is read only when it
    // is absent. A window with neither gives an empty string.
    if (propriedade8(w, atomo("_NET_WM_NAME"), atomo("UTF8_STRING"), t)) return ansiDeUtf8(t);
    XTextProperty p{};
    if (!XGetWMName(telaX(), w, &p) || !p.value) return "";
    std::string r;
    if (p.encoding == XA_STRING) {
        r.assign(reinterpret_cast<const char*>(p.value), p.nitems);  // Latin-1: os mesmos bytes
    } else {
        char** lista = nullptr;
        int n = 0;
        // Negative results are errors and positive ones count characters that could not be
        // converted, so a partly converted title is still accepted. On an error the raw bytes are
        // used.
        if (Xutf8TextPropertyToTextList(telaX(), &p, &lista, &n) >= Success && lista) {
            if (n > 0 && lista[0]) r = ansiDeUtf8(lista[0]);
            XFreeStringList(lista);
        } else {
            r.assign(reinterpret_cast<const char*>(p.value), p.nitems);
        }
    }
    XFree(p.value);
    return r;
}

// A janela do programa dentro do quadro que um gerenciador sem EWMH pôs em
// volta dela: a primeira com WM_STATE.
Window janelaCliente(Window w, int profundidade = 0) {
    if (estadoIccc(w) >= 0) return w;
    // The window itself is tested before this limit, so the search reaches four levels below the
    // starting one and then gives up, instead of walking through all the inner controls of a
    // program.
    if (profundidade > 3) return 0;
    Window r, pai, *filhas = nullptr;
    unsigned int n = 0;
    CapturaErrosX erros;
    if (!XQueryTree(telaX(), w, &r, &pai, &filhas, &n)) return 0;
    Window achada = 0;
    // XQueryTree lists children from bottom to top, so counting down visits the uppermost first.
    // The test before the decrement also ends the loop at once when n is 0.
    for (unsigned int i = n; i-- > 0 && !achada;) achada = janelaCliente(filhas[i], profundidade + 1);
    if (filhas) XFree(filhas);
    return achada;
}

// Janelas de topo do X11, do topo para baixo.
std::vector<Window> topoSemEwmh() {
    std::vector<Window> v;
    Window r, pai, *filhas = nullptr;
    unsigned int n = 0;
    CapturaErrosX erros;
    if (!XQueryTree(telaX(), raiz(), &r, &pai, &filhas, &n)) return v;
    for (unsigned int i = n; i-- > 0;) {
        XWindowAttributes a;
        // Menus and tooltips normally set override_redirect, and InputOnly windows show nothing;
        // neither counts as a program's window.
        if (!XGetWindowAttributes(telaX(), filhas[i], &a) || a.override_redirect || a.c_class == InputOnly) continue;
        Window c = janelaCliente(filhas[i]);
        // With no WM_STATE at any level, the window is accepted only if it has a title, which
        // leaves out the nameless auxiliary windows that programs create.
        if (!c) {
            // sem gerenciador: a janela de topo é a do programa
            XTextProperty p{};
            std::string nome;
            if (XGetWMName(telaX(), filhas[i], &p) && p.value) {
                XFree(p.value);
                c = filhas[i];
            } else if (propriedade8(filhas[i], atomo("_NET_WM_NAME"), atomo("UTF8_STRING"), nome)) {
                c = filhas[i];
            }
        }
        if (c) v.push_back(c);
    }
    if (filhas) XFree(filhas);
    return v;
}

std::vector<Window> topoEwmh() {
    auto v = propriedade32(raiz(), atomo("_NET_CLIENT_LIST_STACKING"), XA_WINDOW);
    if (v.empty()) v = propriedade32(raiz(), atomo("_NET_CLIENT_LIST"), XA_WINDOW);
    // The stacking list comes from bottom to top, and callers expect the top first. The fallback
    // list is in order of creation, so reversing it puts the newest first, which is not
    // necessarily the uppermost.
    std::reverse(v.begin(), v.end());
    return std::vector<Window>(v.begin(), v.end());
}

void mensagemRaiz(Window w, const char* tipo, long l0, long l1 = 0, long l2 = 0, long l3 = 0) {
    XEvent ev;
    std::memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = atomo(tipo);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = l0;
    ev.xclient.data.l[1] = l1;
    ev.xclient.data.l[2] = l2;
    ev.xclient.data.l[3] = l3;
    // EWMH requests go to the root window with these two masks, which is how the manager receives
    // them; the window they concern travels inside the message.
    XSendEvent(telaX(), raiz(), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
}

constexpr long fonteAplicativo = 2;  // o pedido vem de um "paginador" (o usuário)

void estadoMaximizado(Window w, bool liga) {
    // In _NET_WM_STATE, 1 adds and 0 removes. One message carries both directions, so the window
    // does not pass through a half maximized state.
    mensagemRaiz(w, "_NET_WM_STATE", liga ? 1 : 0, static_cast<long>(atomo("_NET_WM_STATE_MAXIMIZED_VERT")),
                 static_cast<long>(atomo("_NET_WM_STATE_MAXIMIZED_HORZ")), fonteAplicativo);
}

void ativaSemGerenciador(Window w) {
    // Undoes the mark left by minimizaJanelaX; otherwise janelasDeTopo would keep reporting a
    // visible window as minimized.
    if (estadoIccc(w) == IconicState) marcaEstadoIccc(w, NormalState);
    XMapRaised(telaX(), w);
    // The server must have mapped the window before its state is read. Giving the focus to a
    // window that is not viewable is an error in X, hence the test that follows.
    XSync(telaX(), False);
    XWindowAttributes a;
    if (XGetWindowAttributes(telaX(), w, &a) && a.map_state == IsViewable)
        XSetInputFocus(telaX(), w, RevertToParent, CurrentTime);
}

}  // namespace

bool temGerenciadorEwmh() {
    if (!telaX()) return false;
    Atom checa = atomo("_NET_SUPPORTING_WM_CHECK");
    auto v = propriedade32(raiz(), checa, XA_WINDOW);
    if (v.empty() || v[0] == 0) return false;
    auto w = propriedade32(v[0], checa, XA_WINDOW);
    // The root property can outlive a manager that has ended. The window it names must exist and
    // point to itself, which a stale identifier will not normally do.
    return !w.empty() && w[0] == v[0];
}

std::vector<JanelaTopo> janelasDeTopo() {
    std::vector<JanelaTopo> lista;
    if (!telaX()) return lista;
    std::vector<Window> ws = temGerenciadorEwmh() ? topoEwmh() : topoSemEwmh();
    for (Window w : ws) {
        // Created anew for each window, so that one which vanishes during the queries is left out
        // without affecting the rest of the list.
        CapturaErrosX erros;
        XWindowAttributes a;
        if (!XGetWindowAttributes(telaX(), w, &a)) continue;
        JanelaTopo j;
        j.id = w;
        j.titulo = titulo(w);
        j.visivel = a.map_state == IsViewable;
        // Either sign is enough: WM_STATE covers older managers and our own minimizing, and the
        // EWMH state covers managers that only mark the window as hidden.
        j.minimizada = estadoIccc(w) == IconicState || temEstadoNet(w, "_NET_WM_STATE_HIDDEN");
        if (erros.falhou()) continue;  // sumiu no meio da consulta
        lista.push_back(std::move(j));
    }
    return lista;
}

unsigned long janelaAtivaX() {
    Display* d = telaX();
    if (!d) return 0;
    auto v = propriedade32(raiz(), atomo("_NET_ACTIVE_WINDOW"), XA_WINDOW);
    if (!v.empty() && v[0]) return v[0];
    // An EWMH manager that names no active window is believed; the focus is consulted only when
    // there is no such manager.
    if (temGerenciadorEwmh()) return 0;
    // sem EWMH: a janela de topo que tem o foco do teclado
    Window foco;
    int volta;
    CapturaErrosX erros;
    XGetInputFocus(d, &foco, &volta);
    if (foco == None || foco == PointerRoot) return 0;
    Window w = foco, r, pai, *filhas = nullptr;
    unsigned int n;
    // The focus may be on an inner control, so this climbs until the parent is the root. If T is
    // on the root and C inside T, focus on C moves w to T and stops there. janelaCliente then goes
    // down again, in case T is a manager's frame.
    while (XQueryTree(d, w, &r, &pai, &filhas, &n)) {
        if (filhas) XFree(filhas);
        filhas = nullptr;
        if (pai == r || pai == 0) break;
        w = pai;
    }
    if (erros.falhou()) return 0;
    Window c = janelaCliente(w);
    return c ? c : w;
}

std::string tituloDaJanela(unsigned long janela) {
    if (!telaX() || !janela) return "";
    return titulo(janela);
}

bool origemDaJanela(unsigned long janela, int& x, int& y) {
    x = y = 0;
    if (!telaX() || !janela) return false;
    CapturaErrosX erros;
    Window filha;
    bool ok = XTranslateCoordinates(telaX(), janela, raiz(), 0, 0, &x, &y, &filha);
    // The call may return normally and still have caused an X error, so both are checked; callers
    // must not use x and y when this is false.
    return ok && !erros.falhou();
}

unsigned long janelaDoProcesso(long pid) {
    if (!telaX()) return 0;
    std::vector<Window> ws = temGerenciadorEwmh() ? topoEwmh() : topoSemEwmh();
    for (Window w : ws) {
        auto v = propriedade32(w, atomo("_NET_WM_PID"), XA_CARDINAL);
        // Returns the first match in list order, so with several windows of one process the
        // uppermost is usually chosen. Windows that do not declare a process are passed over.
        if (!v.empty() && static_cast<long>(v[0]) == pid) return w;
    }
    return 0;
}

long processoDaJanela(unsigned long janela) {
    if (!telaX() || !janela) return 0;
    auto v = propriedade32(janela, atomo("_NET_WM_PID"), XA_CARDINAL);
    return v.empty() ? 0 : static_cast<long>(v[0]);
}

unsigned long janelaNoPonto(int x, int y) {
    if (!telaX()) return 0;
    for (const JanelaTopo& j : janelasDeTopo()) {
        if (!j.visivel) continue;
        int jx, jy;
        XWindowAttributes a;
        CapturaErrosX erros;
        if (!origemDaJanela(j.id, jx, jy) || !XGetWindowAttributes(telaX(), j.id, &a)) continue;
        // The right and bottom edges are excluded: at jx = 100 with width 200, x from 100 to 299
        // is inside. The first hit is returned, so the result depends on janelasDeTopo listing the
        // uppermost window first.
        if (x >= jx && y >= jy && x < jx + a.width && y < jy + a.height) return j.id;
    }
    return 0;
}

void fechaJanelaX(unsigned long janela) {
    Display* d = telaX();
    if (!d) return;
    CapturaErrosX erros;
    if (temGerenciadorEwmh()) {
        // Here the time comes before the source of the request; _NET_ACTIVE_WINDOW takes them in
        // the opposite order.
        mensagemRaiz(janela, "_NET_CLOSE_WINDOW", CurrentTime, fonteAplicativo);
    } else {
        // o pedido educado quando o programa o entende; senão, como fazem os
        // gerenciadores, a conexão do programa é encerrada
        Atom* protocolos = nullptr;
        int n = 0;
        bool educado = false;
        if (XGetWMProtocols(d, janela, &protocolos, &n)) {
            for (int i = 0; i < n; ++i) educado = educado || protocolos[i] == atomo("WM_DELETE_WINDOW");
            XFree(protocolos);
        }
        if (educado) {
            XEvent ev;
            std::memset(&ev, 0, sizeof ev);
            ev.xclient.type = ClientMessage;
            ev.xclient.window = janela;
            ev.xclient.message_type = atomo("WM_PROTOCOLS");
            ev.xclient.format = 32;
            ev.xclient.data.l[0] = static_cast<long>(atomo("WM_DELETE_WINDOW"));
            ev.xclient.data.l[1] = CurrentTime;
            // With an empty mask, the event goes to the client that created the window, whatever
            // events it has selected.
            XSendEvent(d, janela, False, NoEventMask, &ev);
        } else {
            XKillClient(d, janela);
        }
    }
    // Waits for the server while erros still exists, so that an error caused by these requests
    // arrives within its scope. The other window commands end the same way.
    XSync(d, False);
}

void ativaJanelaX(unsigned long janela) {
    Display* d = telaX();
    if (!d) return;
    CapturaErrosX erros;
    if (temGerenciadorEwmh()) {
        mensagemRaiz(janela, "_NET_ACTIVE_WINDOW", fonteAplicativo, CurrentTime);
    } else {
        ativaSemGerenciador(janela);
    }
    XSync(d, False);
}

void restauraJanelaX(unsigned long janela) {
    Display* d = telaX();
    if (!d) return;
    CapturaErrosX erros;
    if (temGerenciadorEwmh()) {
        estadoMaximizado(janela, false);
        mensagemRaiz(janela, "_NET_ACTIVE_WINDOW", fonteAplicativo, CurrentTime);  // também desminimiza
    } else {
        ativaSemGerenciador(janela);
    }
    XSync(d, False);
}

void maximizaJanelaX(unsigned long janela) {
    Display* d = telaX();
    if (!d) return;
    CapturaErrosX erros;
    if (temGerenciadorEwmh()) {
        estadoMaximizado(janela, true);
        mensagemRaiz(janela, "_NET_ACTIVE_WINDOW", fonteAplicativo, CurrentTime);
    } else {
        Screen* s = DefaultScreenOfDisplay(d);
        // With no manager to define a maximized state, the window simply takes the size of the
        // whole screen, before it is shown and raised.
        XMoveResizeWindow(d, janela, 0, 0, static_cast<unsigned>(WidthOfScreen(s)),
                          static_cast<unsigned>(HeightOfScreen(s)));
        ativaSemGerenciador(janela);
    }
    XSync(d, False);
}

void minimizaJanelaX(unsigned long janela) {
    Display* d = telaX();
    if (!d) return;
    CapturaErrosX erros;
    // Any manager will do here, not just an EWMH one: XIconifyWindow sends a request from the
    // older ICCCM convention. With nobody to answer it, the window is unmapped and marked
    // directly, and ativaSemGerenciador later reads that mark.
    if (temGerenciador()) {
        XIconifyWindow(d, janela, DefaultScreen(d));
    } else {
        XUnmapWindow(d, janela);
        marcaEstadoIccc(janela, IconicState);
    }
    XSync(d, False);
}
