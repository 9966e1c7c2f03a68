/*
 * Runs the graphical test setup and the programs inside it. inicia starts the X server, exports
 * its display through the process environment, then starts the session bus and the window manager
 * when asked; para ends them in reverse order. The window and script functions rely on that
 * environment, so inicia must come first. Startup is asynchronous, so readiness is polled through
 * aguarda: a line in a file, a window property or an accessible object with an area.
 */
#include "tests/automacao/ambiente.h"

#include <atspi/atspi.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include "platform/automacao/acessivel.h"

namespace {

// xprop prints "window id" when the root property holds a window, which an EWMH manager sets once
// it is running.
bool temGerenciadorNoAr(const std::string& display) {
    return executa({"xprop", "-display", display, "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") !=
           std::string::npos;
}

std::string hexa(unsigned long v) {
    char b[32];
    std::snprintf(b, sizeof b, "0x%lx", v);
    return b;
}

// xprop reports the active window in hexadecimal, hence hexa; xdotool prints the focused one in
// decimal and takes its display from DISPLAY, which inicia set.
bool janelaAtiva(const std::string& display, unsigned long janela, bool comGerenciador) {
    if (comGerenciador) {
        std::string s = executa({"xprop", "-display", display, "-root", "_NET_ACTIVE_WINDOW"});
        return s.find(hexa(janela)) != std::string::npos;
    }
    std::string s = executa({"xdotool", "getwindowfocus"});
    return std::strtoul(s.c_str(), nullptr, 10) == janela;
}

// Depth-first search that returns a new reference, which the caller must release, or nullptr.
// Objects at depth 13 are still compared by name, but their children are not visited.
AtspiAccessible* achaPorNome(AtspiAccessible* a, const std::string& nome, int profundidade) {
    GError* e = nullptr;
    gchar* n = atspi_accessible_get_name(a, &e);
    g_clear_error(&e);
    bool igual = n && nome == n;
    g_free(n);
    if (igual) return static_cast<AtspiAccessible*>(g_object_ref(a));
    if (profundidade > 12) return nullptr;
    int k = atspi_accessible_get_child_count(a, &e);
    g_clear_error(&e);
    for (int i = 0; i < k; ++i) {
        AtspiAccessible* f = atspi_accessible_get_child_at_index(a, i, &e);
        g_clear_error(&e);
        if (!f) continue;
        AtspiAccessible* r = achaPorNome(f, nome, profundidade + 1);
        g_object_unref(f);
        if (r) return r;
    }
    return nullptr;
}

}  // namespace

bool AmbienteGrafico::inicia(bool comGerenciador, bool comAcessibilidade) {
    if (!x_.inicia(1024, 768)) return false;
    setenv("DISPLAY", display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    // An inherited address would lead to another accessibility bus instead of the one of this
    // session.
    unsetenv("AT_SPI_BUS_ADDRESS");
    executa({"setxkbmap", "-display", display(), "br", "abnt2"});
    acessibilidade_ = comAcessibilidade;
    gerenciador_ = comGerenciador;
    if (comAcessibilidade) {
        unsetenv("NO_AT_BRIDGE");
        std::string endereco = pastaTemporaria() + "/dbus-" + std::to_string(x_.numero());
        dbus_ = ::inicia({"/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address=1"}, {}, endereco);
        std::string linha;
        // The newline shows that the daemon has written the whole address; a file caught halfway
        // would give a truncated one.
        if (!aguarda([&] { return (linha = leArquivo(endereco)).find('\n') != std::string::npos; })) return false;
        linha.resize(linha.find('\n'));
        setenv("DBUS_SESSION_BUS_ADDRESS", linha.c_str(), 1);
    } else {
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        setenv("NO_AT_BRIDGE", "1", 1);  // a janela GTK não procura a acessibilidade
    }
    if (comGerenciador) {
        wm_ = ::inicia({"/usr/bin/jwm"});
        if (!aguarda([&] { return temGerenciadorNoAr(display()); })) return false;
    }
    return true;
}

void AmbienteGrafico::para() {
    mata(wm_);
    // kill with pid 0 would signal the caller's own process group, the tests included.
    if (dbus_.pid > 0) {
        // o grupo do barramento: os barramentos e o registro de acessibilidade ativados por ele
        kill(-dbus_.pid, SIGTERM);
        if (!esperaFim(dbus_, 3000)) mata(dbus_);
        kill(-dbus_.pid, SIGKILL);
    }
    x_.para();
}

void AmbienteGrafico::ativa(unsigned long janela) {
    if (gerenciador_)
        executa({"xdotool", "windowactivate", "--sync", std::to_string(janela)});
    else
        focaJanela(display(), janela);
    aguarda([&] { return janelaAtiva(display(), janela, gerenciador_); }, 5000);
}

// janela is 0 if no window shows up in 20 s; the process is still returned so that the caller can
// end it.
Processo AmbienteGrafico::abreApp(const std::string& titulo, unsigned long& janela) {
    Processo p = ::inicia({"/usr/bin/python3", APP_TESTE, titulo});
    janela = 0;
    aguarda([&] { return (janela = achaJanela(display(), titulo)) != 0; }, 20000);
    if (!janela) return p;
    if (acessibilidade_) {
        int x, y, l, a;
        // The X window can exist before its accessible objects do, so wait until the field has an
        // area.
        aguarda([&] { return areaAcessivel(titulo, "Campo", x, y, l, a); }, 20000);
    }
    ativa(janela);
    return p;
}

// Goes from the desktop to the applications and their windows. The title must match exactly, and a
// matching window without the object does not stop the search. An empty area counts as not found,
// although the outputs have then been written.
bool areaAcessivel(const std::string& janela, const std::string& nome, int& x, int& y, int& largura, int& altura) {
    if (!iniciaAcessibilidade()) return false;
    processaEventosAcessiveis();
    GError* e = nullptr;
    AtspiAccessible* mesa = atspi_get_desktop(0);
    AtspiAccessible* achado = nullptr;
    int napps = atspi_accessible_get_child_count(mesa, &e);
    g_clear_error(&e);
    for (int i = 0; i < napps && !achado; ++i) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(mesa, i, &e);
        g_clear_error(&e);
        if (!app) continue;
        int nj = atspi_accessible_get_child_count(app, &e);
        g_clear_error(&e);
        for (int j = 0; j < nj && !achado; ++j) {
            AtspiAccessible* w = atspi_accessible_get_child_at_index(app, j, &e);
            g_clear_error(&e);
            if (!w) continue;
            gchar* n = atspi_accessible_get_name(w, &e);
            g_clear_error(&e);
            if (n && janela == n) achado = achaPorNome(w, nome, 0);
            g_free(n);
            g_object_unref(w);
        }
        g_object_unref(app);
    }
    g_object_unref(mesa);
    if (!achado) return false;
    bool ok = false;
    if (AtspiComponent* c = atspi_accessible_get_component_iface(achado)) {
        if (AtspiRect* r = atspi_component_get_extents(c, ATSPI_COORD_TYPE_SCREEN, &e)) {
            x = r->x;
            y = r->y;
            largura = r->width;
            altura = r->height;
            ok = largura > 0 && altura > 0;
            g_free(r);
        }
        g_clear_error(&e);
        g_object_unref(c);
    }
    g_object_unref(achado);
    return ok;
}

Execucao rodaScript(const std::string& script, const std::vector<std::string>& ambiente, const std::string& console) {
    static int n = 0;
    std::string pasta = pastaTemporaria() + "/script-" + std::to_string(++n);
    executa({"mkdir", "-p", pasta + "/c"});
    // The temporary stream closes at the end of this statement, so the script is written out
    // before rotix starts.
    std::ofstream(pasta + "/s.cmd") << script;
    Processo p = inicia({ROTIX, "--console=" + console, "--audio=nulo", "--raiz=" + pasta + "/c", pasta + "/s.cmd"},
                        ambiente, pasta + "/saida", pasta + "/erros");
    Execucao r;
    if (!esperaFim(p, 60000)) mata(p);
    r.saida = leArquivo(pasta + "/saida");
    r.erros = leArquivo(pasta + "/erros");
    // -1 marks a run that did not exit normally, such as one ended by a signal; exit code 3 gives
    // 3.
    r.estado = WIFEXITED(p.status) ? WEXITSTATUS(p.status) : -1;
    return r;
}
