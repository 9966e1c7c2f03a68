/*
 * Runs the processes a test needs and lets it look at and drive them through an X display or a
 * tmux pane. The fork and exec helpers launch programs with arguments and environment prepared
 * before the fork, and the waiting helpers poll until a child ends or a condition holds. On X, a
 * virtual server reports its display number, a window is found by title, and its id then goes to
 * the capture, close and focus calls, which open their own short connection. On tmux, a session
 * must be created first, since the later commands target it by name. The tmux servers keep sockets
 * and configuration in one temporary folder shared by the whole process and removed at exit.
 */
#include "tests/frentes/apoio.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

void dorme(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Copies the current environment and applies changes written as NAME=value. An entry that stops at
// the equals sign, such as "FOO=", removes FOO instead of setting it to empty. Entries need the
// '=' because everything up to it is the prefix used for matching.
std::vector<std::string> ambienteCom(const std::vector<std::string>& mudancas) {
    std::vector<std::string> amb;
    for (char** e = environ; *e; ++e) amb.emplace_back(*e);
    for (const auto& m : mudancas) {
        // The prefix keeps the '=', so changing "FOO=1" replaces FOO but leaves FOOBAR alone.
        std::string nome = m.substr(0, m.find('=') + 1);
        std::erase_if(amb, [&](const std::string& s) { return s.rfind(nome, 0) == 0; });
        if (m.size() > nome.size()) amb.push_back(m);
    }
    return amb;
}

// The pointers refer to the strings inside v, so v must outlive the result and stay unmodified
// until exec. The final nullptr is the terminator that exec requires.
std::vector<char*> ponteiros(std::vector<std::string>& v) {
    std::vector<char*> p;
    for (auto& s : v) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

void redireciona(int alvo, const std::string& arquivo) {
    int fd = open(arquivo.empty() ? "/dev/null" : arquivo.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        dup2(fd, alvo);
        close(fd);
    }
}

std::string pastaTmp;

void apagaPasta() {
    if (!pastaTmp.empty()) {
        // The error_code overload reports failure without throwing, which matters because this
        // runs during process exit.
        std::error_code ec;
        std::filesystem::remove_all(pastaTmp, ec);
    }
}

}  // namespace

// Starts args[0] without waiting for it. execve does not search PATH, so args[0] must be a path,
// unlike in executa. If exec fails the child ends with status 127, seen later through esperaFim; a
// failed fork leaves pid at -1, which esperaFim and mata treat as nothing to do.
Processo inicia(const std::vector<std::string>& args, const std::vector<std::string>& ambiente,
                const std::string& saida, const std::string& erro) {
    std::vector<std::string> a = args;
    std::vector<std::string> amb = ambienteCom(ambiente);
    auto pa = ponteiros(a);
    auto pe = ponteiros(amb);
    Processo p;
    p.pid = fork();
    if (p.pid == 0) {
        int nulo = open("/dev/null", O_RDONLY);
        if (nulo >= 0) {
            dup2(nulo, 0);
            close(nulo);
        }
        redireciona(1, saida);
        redireciona(2, erro);
        // A process group of its own keeps terminal signals such as Ctrl+C, sent to the test's
        // group, from reaching the child.
        setpgid(0, 0);
        execve(pa[0], pa.data(), pe.data());
        _exit(127);
    }
    return p;
}

// Polls without blocking every 10 ms, counting only the time slept. With ms = 25 it checks at 0,
// 10, 20 and 30 and then returns false; with ms = 0 it checks once.
bool esperaFim(Processo& p, int ms) {
    if (p.pid <= 0) return true;
    for (int t = 0;; t += 10) {
        int st;
        pid_t r = waitpid(p.pid, &st, WNOHANG);
        if (r == p.pid) {
            p.status = st;
            // The child has been reaped and its pid may be reused, so it is cleared to keep later
            // calls from signalling another process.
            p.pid = -1;
            return true;
        }
        if (t >= ms) return false;
        dorme(10);
    }
}

void mata(Processo& p) {
    if (p.pid <= 0) return;
    kill(p.pid, SIGKILL);
    esperaFim(p, 5000);
}

// Runs a command found through PATH and returns its standard output; its error output is
// discarded. If the pipe cannot be created, status is left untouched.
std::string executa(const std::vector<std::string>& args, int* status) {
    int tubo[2];
    if (pipe(tubo) != 0) return {};
    std::vector<std::string> a = args;
    auto pa = ponteiros(a);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(tubo[1], 1);
        close(tubo[0]);
        close(tubo[1]);
        int nulo = open("/dev/null", O_RDWR);
        dup2(nulo, 0);
        dup2(nulo, 2);
        execvp(pa[0], pa.data());
        _exit(127);
    }
    // The parent must drop its write end, or read would never see end of file.
    close(tubo[1]);
    std::string s;
    char buf[4096];
    ssize_t n;
    while ((n = read(tubo[0], buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
    close(tubo[0]);
    int st = 0;
    // Waiting comes after the output is drained: a child that fills the pipe would block, and
    // waiting first would then never end.
    waitpid(pid, &st, 0);
    if (status) *status = st;
    return s;
}

bool aguarda(const std::function<bool()>& condicao, int ms) {
    auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        // The condition is tested before the deadline, so it runs at least once even with ms = 0.
        if (condicao()) return true;
        if (std::chrono::steady_clock::now() > fim) return false;
        dorme(20);
    }
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string leArquivo(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// A final newline adds no extra line: "a\n\nb\n" gives "a", "" and "b", and empty text gives no
// lines.
std::vector<std::string> linhasDe(const std::string& texto) {
    std::vector<std::string> v;
    std::stringstream s(texto);
    std::string l;
    while (std::getline(s, l)) v.push_back(l);
    return v;
}

std::string pastaTemporaria() {
    if (pastaTmp.empty()) {
        // mkdtemp replaces the X characters in place, so the template has to be a writable array.
        char modelo[] = "/tmp/sintoniza-frentes-XXXXXX";
        if (mkdtemp(modelo)) pastaTmp = modelo;
        std::atexit(apagaPasta);
    }
    return pastaTmp;
}

// --- Xvfb -----------------------------------------------------------------------------

bool ServidorX::inicia(int largura, int altura) {
    int tubo[2];
    if (pipe(tubo) != 0) return false;
    std::string tela = std::to_string(largura) + "x" + std::to_string(altura) + "x24";
    // Xvfb picks a free display and writes its number to the inherited pipe end. -noreset keeps
    // the server's state when the last client leaves, which happens often here because the X
    // helpers connect and disconnect per call.
    std::vector<std::string> a = {"/usr/bin/Xvfb", "-displayfd", std::to_string(tubo[1]), "-screen", "0", tela,
                                  "-nolisten", "tcp", "-noreset"};
    auto pa = ponteiros(a);
    xvfb_.pid = fork();
    if (xvfb_.pid == 0) {
        close(tubo[0]);
        int nulo = open("/dev/null", O_RDWR);
        dup2(nulo, 0);
        dup2(nulo, 1);
        dup2(nulo, 2);
        setpgid(0, 0);
        execv(pa[0], pa.data());
        _exit(127);
    }
    // With this end closed, an Xvfb that dies early produces end of file, leaving n empty and
    // numero_ at -1, instead of blocking the read.
    close(tubo[1]);
    std::string n;
    char c;
    // o Xvfb escreve o número da tela quando está pronto
    while (read(tubo[0], &c, 1) == 1 && c != '\n') n += c;
    close(tubo[0]);
    numero_ = n.empty() ? -1 : std::atoi(n.c_str());
    if (numero_ < 0) mata(xvfb_);
    return numero_ >= 0;
}

void ServidorX::para() {
    if (xvfb_.pid > 0) {
        // SIGTERM lets Xvfb remove its lock file and socket; SIGKILL follows only if it is still
        // running after 3 seconds.
        kill(xvfb_.pid, SIGTERM);
        if (!esperaFim(xvfb_, 3000)) mata(xvfb_);
    }
    numero_ = -1;
}

bool Imagem::salvaPpm(const std::string& caminho) const {
    std::FILE* f = std::fopen(caminho.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "P6\n%d %d\n255\n", largura, altura);
    // Pixels are 0xRRGGBB, so 0x336699 is written as the bytes 33 66 99; the casts drop the higher
    // bits.
    for (uint32_t p : pixels) {
        unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                static_cast<unsigned char>(p)};
        std::fwrite(rgb, 1, 3, f);
    }
    std::fclose(f);
    return true;
}

namespace {

// Prefers the UTF-8 title and falls back to the older WM_NAME when that property is absent. The
// length 1024 counts 32-bit units, so up to 4096 bytes are read.
std::string tituloDe(Display* d, Window w) {
    Atom nomeNet = XInternAtom(d, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom tipo;
    int formato;
    unsigned long n, resto;
    unsigned char* dados = nullptr;
    std::string t;
    if (XGetWindowProperty(d, w, nomeNet, 0, 1024, False, utf8, &tipo, &formato, &n, &resto, &dados) == Success &&
        dados) {
        t.assign(reinterpret_cast<char*>(dados), n);
        XFree(dados);
        return t;
    }
    char* nome = nullptr;
    if (XFetchName(d, w, &nome) && nome) {
        t = nome;
        XFree(nome);
    }
    return t;
}

// Depth-first search that tests a window before its children and returns the first exact title
// match, or 0. Going through the whole tree also finds windows nested inside a window manager's
// frames.
Window procura(Display* d, Window w, const std::string& titulo) {
    if (tituloDe(d, w) == titulo) return w;
    Window raiz, pai, *filhos = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, w, &raiz, &pai, &filhos, &n)) return 0;
    Window achada = 0;
    for (unsigned int i = 0; i < n && !achada; ++i) achada = procura(d, filhos[i], titulo);
    if (filhos) XFree(filhos);
    return achada;
}

// Xlib's default handler ends the process on a protocol error. Ignoring errors lets a window that
// vanishes midway show up as a failed call instead.
int semErros(Display*, XErrorEvent*) { return 0; }

// Closes the connection on every return path. Window ids belong to the server, so they remain
// usable after the connection that found them closes. The error handler is process-wide and stays
// installed.
struct ConexaoX {
    Display* d;
    explicit ConexaoX(const std::string& display) : d(XOpenDisplay(display.c_str())) {
        if (d) XSetErrorHandler(semErros);
    }
    ~ConexaoX() {
        if (d) XCloseDisplay(d);
    }
};

}  // namespace

unsigned long achaJanela(const std::string& display, const std::string& titulo) {
    ConexaoX x(display);
    if (!x.d) return 0;
    return procura(x.d, DefaultRootWindow(x.d), titulo);
}

bool capturaJanela(const std::string& display, unsigned long janela, Imagem& img) {
    ConexaoX x(display);
    if (!x.d) return false;
    XWindowAttributes at;
    // XGetImage fails on a window that is not viewable, so this is checked first; img is left
    // unchanged on failure.
    if (!XGetWindowAttributes(x.d, janela, &at) || at.map_state != IsViewable) return false;
    XImage* xi = XGetImage(x.d, janela, 0, 0, at.width, at.height, AllPlanes, ZPixmap);
    if (!xi) return false;
    img.largura = at.width;
    img.altura = at.height;
    img.pixels.resize(static_cast<size_t>(at.width) * at.height);
    // Shifts the mask down to bit 0, then scales the channel to 0..255. Mask 0xFF0000 gives a
    // shift of 16, so pixel 0x336699 yields 0x33; with a 5-bit mask, 16 becomes 16 * 255 / 31 =
    // 131. A zero mask yields 0 and avoids the division.
    auto canal = [](unsigned long v, unsigned long mascara) {
        int desloc = 0;
        while (mascara && !(mascara & 1)) {
            mascara >>= 1;
            ++desloc;
        }
        unsigned long c = (v >> desloc) & mascara;
        return static_cast<uint32_t>(mascara ? c * 255 / mascara : 0);
    };
    for (int y = 0; y < at.height; ++y)
        for (int xx = 0; xx < at.width; ++xx) {
            unsigned long p = XGetPixel(xi, xx, y);
            img.pixels[static_cast<size_t>(y) * at.width + xx] =
                (canal(p, xi->red_mask) << 16) | (canal(p, xi->green_mask) << 8) | canal(p, xi->blue_mask);
        }
    XDestroyImage(xi);
    return true;
}

bool pedeFechar(const std::string& display, unsigned long janela) {
    ConexaoX x(display);
    if (!x.d) return false;
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = janela;
    ev.xclient.message_type = XInternAtom(x.d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(x.d, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the message goes to the client that created the window. Success
    // means the request was sent; closing is up to that client.
    Status s = XSendEvent(x.d, janela, False, NoEventMask, &ev);
    XSync(x.d, False);
    return s != 0;
}

bool focaJanela(const std::string& display, unsigned long janela) {
    ConexaoX x(display);
    if (!x.d) return false;
    XRaiseWindow(x.d, janela);
    XSetInputFocus(x.d, janela, RevertToParent, CurrentTime);
    // Waits until the server has processed both requests. The true result does not prove the focus
    // changed, since protocol errors are ignored.
    XSync(x.d, False);
    return true;
}

bool tiraFoco(const std::string& display) {
    ConexaoX x(display);
    if (!x.d) return false;
    // o ponteiro vai para o canto de baixo (fora das janelas) e o foco segue o ponteiro
    Window raiz = DefaultRootWindow(x.d);
    // The target is 2 pixels in from the left and bottom edges: on a screen 800 high, the point
    // (2, 798).
    XWarpPointer(x.d, None, raiz, 0, 0, 0, 0, 2, DisplayHeight(x.d, DefaultScreen(x.d)) - 2);
    XSetInputFocus(x.d, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(x.d, False);
    return true;
}

// --- tmux --------------------------------------------------------------------------------

ServidorTmux::ServidorTmux() {
    static int contador = 0;
    // o soquete na pasta temporária do teste (apagada no fim), não em /tmp/tmux-UID
    soquete_ = pastaTemporaria() + "/tmux-" + std::to_string(++contador);
    std::ofstream conf(pastaTemporaria() + "/tmux.conf");
    // Without the status line the pane gets all the rows requested, and remain-on-exit keeps its
    // content readable after the command ends.
    conf << "set -g status off\nset -g remain-on-exit on\nset -g default-terminal screen\n";
}

ServidorTmux::~ServidorTmux() {
    tmux({"kill-server"});
    std::remove(soquete_.c_str());  // o tmux não apaga o soquete ao sair
}

// Returns the lines printed by the tmux command and drops its exit status. The socket option
// directs the command to this object's own server.
std::vector<std::string> ServidorTmux::tmux(const std::vector<std::string>& args) {
    std::vector<std::string> a = {"tmux", "-S", soquete_, "-f", pastaTemporaria() + "/tmux.conf"};
    a.insert(a.end(), args.begin(), args.end());
    return linhasDe(executa(a));
}

// Creates the detached session "t" that the other methods target. It calls executa directly to get
// the status, which tells whether tmux created the session, not how comando ends.
bool ServidorTmux::sessao(int colunas, int linhas, const std::string& comando) {
    int st = 0;
    std::vector<std::string> a = {"tmux", "-S", soquete_, "-f", pastaTemporaria() + "/tmux.conf", "new-session",
                                  "-d", "-s", "t", "-x", std::to_string(colunas), "-y", std::to_string(linhas),
                                  comando};
    executa(a, &st);
    return WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

std::vector<std::string> ServidorTmux::tela(bool comCores) {
    // -N keeps trailing spaces, so rows retain their padding; -e adds the escape sequences for
    // colours and attributes.
    std::vector<std::string> a = {"capture-pane", "-p", "-N", "-t", "t"};
    if (comCores) a.push_back("-e");
    return tmux(a);
}

std::string ServidorTmux::formato(const std::string& f) {
    auto l = tmux({"display-message", "-p", "-t", "t", f});
    return l.empty() ? "" : l[0];
}

void ServidorTmux::teclas(const std::vector<std::string>& t, bool literal) {
    std::vector<std::string> a = {"send-keys", "-t", "t"};
    // With -l, "Enter" is typed as five letters; without it, tmux presses the Enter key.
    if (literal) a.push_back("-l");
    a.insert(a.end(), t.begin(), t.end());
    tmux(a);
}

void ServidorTmux::redimensiona(int colunas, int linhas) {
    tmux({"resize-window", "-t", "t", "-x", std::to_string(colunas), "-y", std::to_string(linhas)});
}
