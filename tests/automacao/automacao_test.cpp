// Dirigir outros programas de verdade: um Xvfb com teclado br abnt2; com o
// jwm, uma sessão D-Bus com o barramento de acessibilidade e a janela GTK
// dos testes (tests/automacao/app_teste.py); sem gerenciador, uma janela de
// gravação deste processo que anota as teclas e os cliques que recebe.
#include <gtest/gtest.h>
// o Xlib depois: as macros dele (None, Bool) atrapalham o gtest
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "automation/ovjanelas.h"
#include "automation/ovmsaa.h"
#include "tests/automacao/ambiente.h"

namespace {

// Linhas da saída, sem a do fim do script.
std::vector<std::string> linhas(const Execucao& e) {
    std::vector<std::string> v;
    for (auto& l : linhasDe(e.saida))
        if (l != "Fim do script") v.push_back(l);
    return v;
}

// Lê todos os eventos do anel, um por linha: nome|tipo|código|estado|valor.
const char* leEventos =
    "@proximo\n"
    "msaa checa v\n"
    "se v = \"1\"\n"
    "  msaa nome n\n"
    "  msaa tipo t\n"
    "  msaa codigo k\n"
    "  msaa estado e\n"
    "  msaa valor x\n"
    "  escreve n \"|\" t \"|\" k \"|\" e \"|\" x\n"
    "  desvia @proximo\n"
    "fim se\n";

// Conexão própria do teste com a tela.
struct Tela {
    Display* d = XOpenDisplay(nullptr);
    ~Tela() {
        if (d) XCloseDisplay(d);
    }
    // Teclas sem símbolo no mapa (as livres para os caracteres sem tecla).
    int teclasLivres() {
        XkbDescPtr k = XkbGetMap(d, XkbAllClientInfoMask, XkbUseCoreKbd);
        int n = 0;
        for (int c = k->min_key_code; c <= k->max_key_code; ++c) n += XkbKeyNumSyms(k, c) == 0;
        XkbFreeKeyboard(k, 0, True);
        return n;
    }
    std::vector<std::string> estadoNet(unsigned long w) {
        std::vector<std::string> v;
        Atom tipo;
        int formato;
        unsigned long n, resto;
        unsigned char* dados = nullptr;
        if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_STATE", False), 0, 64, False, XA_ATOM, &tipo, &formato,
                               &n, &resto, &dados) == Success && dados) {
            for (unsigned long i = 0; i < n; ++i) {
                char* nome = XGetAtomName(d, reinterpret_cast<Atom*>(dados)[i]);
                v.emplace_back(nome);
                XFree(nome);
            }
        }
        if (dados) XFree(dados);
        return v;
    }
    bool tem(unsigned long w, const char* estado) {
        for (auto& e : estadoNet(w))
            if (e == estado) return true;
        return false;
    }
    bool mapeada(unsigned long w) {
        XWindowAttributes a;
        return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
    }
    void ponteiro(int& x, int& y) {
        Window r, f;
        int wx, wy;
        unsigned int b;
        XQueryPointer(d, DefaultRootWindow(d), &r, &f, &x, &y, &wx, &wy, &b);
    }
    unsigned int travas() {
        XkbStateRec e;
        XkbGetState(d, XkbUseCoreKbd, &e);
        return e.locked_mods;
    }
};

// --- com o jwm, a sessão D-Bus e a janela GTK ---------------------------------------

class AcessibilidadeNoX : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ambiente = new AmbienteGrafico;
        ASSERT_TRUE(ambiente->inicia(true, true));
    }
    static void TearDownTestSuite() {
        delete ambiente;
        ambiente = nullptr;
    }
    void TearDown() override {
        for (auto& p : apps) mata(p);
    }
    unsigned long abre(const std::string& titulo) {
        unsigned long j = 0;
        apps.push_back(ambiente->abreApp(titulo, j));
        return j;
    }
    // O centro do objeto acessível.
    void centro(const std::string& janela, const std::string& nome, int& x, int& y) {
        int l = 0, a = 0;
        x = y = -1;
        ASSERT_TRUE(areaAcessivel(janela, nome, x, y, l, a)) << nome;
        x += l / 2;
        y += a / 2;
    }
    static AmbienteGrafico* ambiente;
    std::vector<Processo> apps;
};
AmbienteGrafico* AcessibilidadeNoX::ambiente = nullptr;

// "olá ação" com as teclas mortas do ABNT2 (agudo e til) e o ç da própria
// tecla; Þ e … não estão no arranjo e vão por teclas temporárias, que voltam
// a ficar livres. O texto chega ao campo GTK e volta pelo objeto acessível,
// com o foco de cada controle uma vez só (o GTK avisa duas).
TEST_F(AcessibilidadeNoX, DigitaAcentosETeclasQueFaltamELeDeVoltaPeloFoco) {
    ASSERT_NE(abre("Digita"), 0u);
    Tela t;
    int livres = t.teclasLivres();
    Execucao e = rodaScript(std::string("msaa monitora\n"
                                        "digita \"olá ação Þ…\" &\n"
                                        "aciona \"tab\"\n"
                                        "aciona \"shift+tab\"\n"
                                        "espera ms 500\n") +
                            leEventos);
    EXPECT_EQ(e.estado, 0) << e.saida << e.erros;
    EXPECT_EQ(linhas(e), (std::vector<std::string>{"Opção A|caixa de seleção|44|marcado|",
                                                   "Campo|texto editável|42||olá ação Þ…"}));
    EXPECT_EQ(t.teclasLivres(), livres);
}

// Numa lista o foco fica na tabela e o item ativo muda
// (active-descendant-changed): cada item chega como um foco.
TEST_F(AcessibilidadeNoX, ItensDaListaChegamComoFoco) {
    ASSERT_NE(abre("Lista"), 0u);
    Execucao e = rodaScript(std::string("msaa monitora\n"
                                        "aciona \"tab\"\n"
                                        "aciona \"tab\"\n"
                                        "aciona \"tab\"\n"
                                        "aciona \"down\"\n"
                                        "aciona \"down\"\n"
                                        "espera ms 500\n") +
                            leEventos + "msaa checa v\nescreve \"fim \" v\n");
    EXPECT_EQ(linhas(e), (std::vector<std::string>{"Opção A|caixa de seleção|44|marcado|",
                                                   "Opção B|caixa de seleção|44||", "Lista|tabela|24||",
                                                   "Primeiro|célula|29||", "Segundo|célula|29||",
                                                   "Terceiro|célula|29||", "fim 0"}));
}

// DIGITA sem "&" termina com Enter (o app troca o título); um Tab no texto
// aperta a tecla Tab e o foco anda.
TEST_F(AcessibilidadeNoX, DigitaComEnterETab) {
    ASSERT_NE(abre("Enter"), 0u);
    Execucao e = rodaScript(
        "digita \"olá\"\n"
        "espera ms 300\n"
        "captura titulo t\n"
        "escreve t\n"
        "msaa monitora\n"
        "seja x chr \"#9\"\n"
        "digita x &\n"
        "espera ms 300\n"
        "msaa checa v\n"
        "msaa nome n\n"
        "escreve v n\n");
    EXPECT_EQ(linhas(e), (std::vector<std::string>{"Enter: olá", "1Opção A"}));
}

// O objeto sob um ponto: a caixa indisponível e marcada, a área dela; um
// clique na caixa B a marca; fora de qualquer janela, nada. CLICA sem TELA
// conta da área da janela da frente.
TEST_F(AcessibilidadeNoX, ObjetoNoPontoECliques) {
    ASSERT_NE(abre("Ponto"), 0u);
    int cx, cy, bx, by, ax, ay, al, aa;
    centro("Ponto", "Opção C", cx, cy);
    centro("Ponto", "Opção B", bx, by);
    ASSERT_TRUE(areaAcessivel("Ponto", "Opção C", ax, ay, al, aa));
    auto n = [](int v) { return std::to_string(v); };
    Execucao e = rodaScript("msaa captura " + n(cx) + " " + n(cy) +
                            "\n"
                            "msaa nome a\nmsaa tipo b\nmsaa codigo c\nmsaa estado d\n"
                            "escreve a \"|\" b \"|\" c \"|\" d\n"
                            "msaa area a b c d\n"
                            "escreve a \",\" b \",\" c \",\" d\n"
                            "clica tela " +
                            n(bx) + ", " + n(by) +
                            "\n"
                            "espera ms 300\n"
                            "msaa captura " +
                            n(bx) + " " + n(by) +
                            "\n"
                            "msaa nome a\nmsaa estado d\n"
                            "escreve a \"|\" d\n"
                            "msaa captura 1020 380\n"
                            "msaa nome a\nmsaa codigo c\n"
                            "escreve \"[\" a \"]\" c\n"
                            "clica nulo 10 20\n");
    EXPECT_EQ(linhas(e), (std::vector<std::string>{"Opção C|caixa de seleção|44|indisponível",
                                                   n(ax) + "," + n(ay) + "," + n(al) + "," + n(aa),
                                                   "Opção B|marcado", "[]0"}));
    Tela t;
    int px, py, ox, oy;
    Window filha;
    t.ponteiro(px, py);
    unsigned long j = achaJanela(ambiente->display(), "Ponto");
    XTranslateCoordinates(t.d, j, DefaultRootWindow(t.d), 0, 0, &ox, &oy, &filha);
    EXPECT_EQ(px, ox + 10);
    EXPECT_EQ(py, oy + 20);
}

// Duas janelas: procura pelo título com estrelas nas pontas, minimiza,
// maximiza, restaura e fecha; o que o gerenciador fez é conferido no X.
TEST_F(AcessibilidadeNoX, JanelasPorTitulo) {
    unsigned long bloco = abre("Bloco de Notas");
    unsigned long editor = abre("Sem título - Editor");
    ASSERT_NE(bloco, 0u);
    ASSERT_NE(editor, 0u);
    Tela t;
    Execucao e = rodaScript(
        "captura titulo t\nescreve t\n"
        "janela minimiza \"bloco\"\ncheca s\nescreve s\n"
        "janela maximiza \"*SEM TÍT\"\ncheca s\nescreve s\n"
        "janela fecha \"*notas*\"\ncheca s\nescreve s\n"
        "janela esconde \"xyz\"\ncheca s\nescreve s\n");
    EXPECT_EQ(linhas(e), (std::vector<std::string>{"Sem título - Editor", "0", "0", "1", "1"}));
    EXPECT_TRUE(aguarda([&] { return t.tem(bloco, "_NET_WM_STATE_HIDDEN"); }, 3000));
    EXPECT_TRUE(aguarda([&] {
        return t.tem(editor, "_NET_WM_STATE_MAXIMIZED_VERT") && t.tem(editor, "_NET_WM_STATE_MAXIMIZED_HORZ");
    }, 3000));

    // a minimizada ainda é achada; NORMAL a traz de volta e ativa
    e = rodaScript("janela normal \"notas*\"\ncheca s\nespera ms 300\ncaptura ativa t\nescreve s t\n");
    EXPECT_EQ(linhas(e), (std::vector<std::string>{"0Bloco de Notas"}));
    EXPECT_FALSE(t.tem(bloco, "_NET_WM_STATE_HIDDEN"));
    e = rodaScript("janela normal \"editor\"\n");
    EXPECT_TRUE(aguarda([&] { return !t.tem(editor, "_NET_WM_STATE_MAXIMIZED_VERT"); }, 3000));

    // uma ação desconhecida falha quando acha a janela
    e = rodaScript("janela esconde \"editor\"\n");
    EXPECT_EQ(e.estado, 1);

    e = rodaScript("janela fecha \"BLOCO\"\ncheca s\nescreve s\n");
    EXPECT_EQ(linhas(e), (std::vector<std::string>{"0"}));
    EXPECT_TRUE(esperaFim(apps[0], 5000)) << "o app do bloco continua rodando";
}

// A área de transferência do X com o console em texto: TRANSFERE leva e
// traz; o app GTK cola o texto (Shift+Insert) e CAPTURA CAMPO o copia de volta.
TEST_F(AcessibilidadeNoX, AreaDeTransferenciaECampo) {
    ASSERT_NE(abre("Cola"), 0u);
    Execucao e = rodaScript(
        "seja a \"cópia ç\"\n"
        "transfere de a\n"
        "transfere para b\n"
        "escreve b\n"
        "aciona \"shift+ins\"\n"
        "digita \"!\" &\n"
        "espera ms 200\n"
        "captura campo c\n"
        "escreve c\n");
    EXPECT_EQ(linhas(e), (std::vector<std::string>{"cópia ç", "cópia ç!"}));
}

// Na janela do console: HANDLE dá a janela X dele e CAPTURA FOCO o título
// quando ela tem o foco; a área de transferência é a da janela (SDL).
TEST_F(AcessibilidadeNoX, HandleEFocoNaJanelaDoConsole) {
    Execucao texto = rodaScript("handle h\nescreve h\n", {"WINDOWID=4242"});
    EXPECT_EQ(linhas(texto), (std::vector<std::string>{"4242"}));

    std::string pasta = pastaTemporaria() + "/console";
    executa({"mkdir", "-p", pasta + "/c"});
    std::ofstream(pasta + "/s.cmd") << "le x\r\nhandle h\r\ncaptura foco f\r\nseja a \"área\"\r\n"
                                       "transfere de a\r\ntransfere para b\r\n"
                                       "abre #1 \"c:\\r.txt\" &\r\nescreve #1 h \"|\" f \"|\" b\r\nfecha #1\r\n";
    Processo p = inicia({ROTIX, "--console=janela", "--audio=nulo", "--raiz=" + pasta + "/c", pasta + "/s.cmd"});
    unsigned long j = 0;
    ASSERT_TRUE(aguarda([&] { return (j = achaJanela(ambiente->display(), "rotix - s.cmd")) != 0; }));
    ambiente->ativa(j);
    executa({"xdotool", "key", "Return"});
    ASSERT_TRUE(esperaFim(p, 15000));
    EXPECT_EQ(leArquivo(pasta + "/c/r.txt"), std::to_string(j) + "|rotix - s.cmd|\xE1rea\r\n");
}

// --- sem gerenciador: a janela de gravação -----------------------------------------

class EntradaNoX : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ambiente = new AmbienteGrafico;
        ASSERT_TRUE(ambiente->inicia(false, false));
    }
    static void TearDownTestSuite() {
        delete ambiente;
        ambiente = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(t.d, nullptr);
        // uma janela sem gerenciador em (100, 100), com o foco do teclado
        XSetWindowAttributes a{};
        a.override_redirect = True;
        a.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
        gravadora = XCreateWindow(t.d, DefaultRootWindow(t.d), 100, 100, 300, 200, 0, CopyFromParent, InputOutput,
                                  CopyFromParent, CWOverrideRedirect | CWEventMask, &a);
        XMapRaised(t.d, gravadora);
        XEvent ev;
        XWindowEvent(t.d, gravadora, StructureNotifyMask, &ev);
        XSetInputFocus(t.d, gravadora, RevertToParent, CurrentTime);
        XSync(t.d, False);
    }
    void TearDown() override {
        for (auto& p : apps) mata(p);
    }
    // O que a janela recebeu desde a última chamada: "+tecla", "-tecla",
    // "texto:x" (o caractere da tecla, com os modificadores do evento) e
    // "b1+ x,y" / "b1- x,y".
    std::vector<std::string> recebidos() {
        std::vector<std::string> v;
        XSync(t.d, False);
        auto quieta = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - quieta < std::chrono::milliseconds(300)) {
            while (XPending(t.d)) {
                XEvent ev;
                XNextEvent(t.d, &ev);
                quieta = std::chrono::steady_clock::now();
                if (ev.type == KeyPress || ev.type == KeyRelease) {
                    KeySym s = XkbKeycodeToKeysym(t.d, static_cast<KeyCode>(ev.xkey.keycode), 0, 0);
                    const char* nome = XKeysymToString(s);
                    v.push_back((ev.type == KeyPress ? "+" : "-") + std::string(nome ? nome : "?"));
                    char c[8] = {};
                    if (ev.type == KeyPress && XLookupString(&ev.xkey, c, sizeof c - 1, nullptr, nullptr) == 1 &&
                        c[0] >= 32 && c[0] != 127)
                        v.push_back(std::string("texto:") + c);
                } else if (ev.type == ButtonPress || ev.type == ButtonRelease) {
                    v.push_back("b" + std::to_string(ev.xbutton.button) + (ev.type == ButtonPress ? "+ " : "- ") +
                                std::to_string(ev.xbutton.x) + "," + std::to_string(ev.xbutton.y));
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return v;
    }
    static AmbienteGrafico* ambiente;
    Tela t;
    Window gravadora = 0;
    std::vector<Processo> apps;
};
AmbienteGrafico* EntradaNoX::ambiente = nullptr;

// Os modificadores descem na ordem Shift, Ctrl, Alt e sobem na mesma ordem;
// nomes, "#" e um caractere só (sem o Shift do nível).
TEST_F(EntradaNoX, AcionaTeclasComModificadores) {
    Execucao e = rodaScript(
        "aciona \"ctrl+shift+esc\"\n"
        "aciona \"F5\"\n"
        "aciona \"#116\"\n"
        "aciona \"A\"\n"
        "aciona \"shift+alt+home\"\n"
        "aciona \"del\"\n"
        "aciona \"pagedn\"\n"
        "aciona \"ctrl+c\"\n");
    EXPECT_EQ(e.estado, 0) << e.saida;
    EXPECT_EQ(recebidos(), (std::vector<std::string>{
                               "+Shift_L", "+Control_L", "+Escape", "-Escape", "-Shift_L", "-Control_L",
                               "+F5", "-F5", "+F5", "-F5", "+a", "texto:a", "-a",
                               "+Shift_L", "+Alt_L", "+Home", "-Home", "-Shift_L", "-Alt_L",
                               "+Delete", "-Delete", "+Next", "-Next",
                               "+Control_L", "+c", "-c", "-Control_L"}));
}

// ACIONA #144 inverte o Num Lock sem evento de tecla.
TEST_F(EntradaNoX, NumLockSemEvento) {
    unsigned int antes = t.travas();
    Execucao e = rodaScript("aciona \"#144\"\n");
    EXPECT_EQ(e.estado, 0);
    EXPECT_TRUE(recebidos().empty());
    EXPECT_NE(t.travas(), antes);
    rodaScript("aciona \"#144\"\n");
    EXPECT_EQ(t.travas(), antes);
}

// O usuário segura o Shift e o Caps Lock está ligado: o texto sai como
// escrito, e o Shift e o Caps Lock voltam como estavam. Controles viram
// Ctrl com a letra; Tab tem a sua tecla.
TEST_F(EntradaNoX, ModificadoresDoUsuarioVoltamDepois) {
    executa({"xdotool", "key", "Caps_Lock"});
    executa({"xdotool", "keydown", "Shift_L"});
    recebidos();
    unsigned int travas = t.travas();
    ASSERT_TRUE(travas & LockMask);
    Execucao e = rodaScript(
        "seja x \"aB\"\nseja y chr \"#9\"\nconcatena x y\nseja y chr \"#1\"\nconcatena x y\ndigita x &\n");
    EXPECT_EQ(e.estado, 0);
    std::vector<std::string> r = recebidos();
    // o Shift do usuário sobe antes do comando e desce depois dele
    ASSERT_GE(r.size(), 2u);
    EXPECT_EQ(r.front(), "-Shift_L");
    EXPECT_EQ(r.back(), "+Shift_L");
    std::vector<std::string> meio(r.begin() + 1, r.end() - 1);
    EXPECT_EQ(meio, (std::vector<std::string>{"+a", "texto:a", "-a", "+Shift_L", "+b", "texto:B", "-b", "-Shift_L",
                                              "+Tab", "-Tab", "+Control_L", "+a", "-a", "-Control_L"}));
    EXPECT_EQ(t.travas(), travas);
    char teclas[32];
    XQueryKeymap(t.d, teclas);
    KeyCode shift = XKeysymToKeycode(t.d, XK_Shift_L);
    EXPECT_TRUE(teclas[shift / 8] & (1 << (shift % 8))) << "o Shift do usuário continua abaixo";
    executa({"xdotool", "keyup", "Shift_L"});
    executa({"xdotool", "key", "Caps_Lock"});
}

// Cliques na tela e na janela da frente, o duplo, só mover, e a roda.
TEST_F(EntradaNoX, CliquesERoda) {
    Execucao e = rodaScript(
        "clica tela 150, 120\n"
        "clica duplo tela 160 130\n"
        "clica 10 20\n"
        "clica nulo tela 0 0\n");
    EXPECT_EQ(e.estado, 0) << e.saida;
    EXPECT_EQ(recebidos(), (std::vector<std::string>{"b1+ 50,20", "b1- 50,20", "b1+ 60,30", "b1- 60,30",
                                                     "b1+ 60,30", "b1- 60,30", "b1+ 10,20", "b1- 10,20"}));
    int x, y;
    t.ponteiro(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    e = rodaScript("clica nulo tela 150 150\nclica roda -2\nclica roda 1\n");
    EXPECT_EQ(recebidos(), (std::vector<std::string>{"b5+ 50,50", "b5- 50,50", "b5+ 50,50", "b5- 50,50",
                                                     "b4+ 50,50", "b4- 50,50"}));
    // o que sobra depois de y faz o comando falhar, depois de clicar
    e = rodaScript("clica tela 150 120 x\n");
    EXPECT_EQ(e.estado, 1);
    EXPECT_EQ(recebidos().size(), 2u);
}

// Sem gerenciador de janelas: minimizar tira a janela da tela (marcada como
// ícone, achada de novo por outro processo), NORMAL a traz e lhe dá o foco,
// MAXIMIZA a estica na tela, FECHA pede ao programa que feche.
TEST_F(EntradaNoX, JanelasSemGerenciador) {
    unsigned long j = 0;
    apps.push_back(ambiente->abreApp("Bloco de Notas", j));
    ASSERT_NE(j, 0u);
    Execucao e = rodaScript("janela minimiza \"bloco\"\ncheca s\nescreve s\n");
    EXPECT_EQ(linhas(e), (std::vector<std::string>{"0"}));
    EXPECT_TRUE(aguarda([&] { return !t.mapeada(j); }, 3000));
    e = rodaScript("janela normal \"notas*\"\ncheca s\nespera ms 300\ncaptura titulo t\nescreve s t\n");
    EXPECT_EQ(linhas(e), (std::vector<std::string>{"0Bloco de Notas"}));
    EXPECT_TRUE(t.mapeada(j));
    rodaScript("janela maximiza \"bloco\"\n");
    XWindowAttributes a;
    EXPECT_TRUE(aguarda([&] { return XGetWindowAttributes(t.d, j, &a) && a.width == 1024 && a.height == 768; }, 3000));
    e = rodaScript("janela fecha \"xyz\"\ncheca s\nescreve s\njanela fecha \"BLOCO\"\ncheca s\nescreve s\n");
    EXPECT_EQ(linhas(e), (std::vector<std::string>{"1", "0"}));
    EXPECT_TRUE(esperaFim(apps[0], 5000));
}

// --- sem tela ---------------------------------------------------------------------------

// Os padrões de JANELA: a estrela marca a ponta ancorada; sem caixa.
TEST(PadraoDeJanela, EstrelasAncoram) {
    struct Caso {
        const char* titulo;
        const char* padrao;
        bool casa;
    } casos[] = {
        {"Documento - Bloco de notas", "bloco", true},
        {"Documento - Bloco de notas", "*bloco", false},
        {"Sem t\xEDtulo - Bloco de notas", "*SEM T\xCDTULO", true},
        {"Minhas notas", "Notas*", true},
        {"Notas antigas", "Notas*", false},
        {"Notas", "*Notas*", true},
        {"Minhas notas", "*Notas*", false},
        {"qualquer", "*", false},
        {"qualquer", "", false},
    };
    for (const auto& c : casos) EXPECT_EQ(tituloCasa(c.titulo, c.padrao), c.casa) << c.titulo << " / " << c.padrao;
}

// O anel guarda até 99 eventos: cheio, o mais antigo dá lugar ao novo (o
// leitor nunca é ultrapassado, o que esvaziaria o anel de uma vez).
TEST(AnelMsaa, CheioPerdeOMaisAntigo) {
    reiniciaMsaa();
    for (int i = 0; i < 100; ++i) gravaEventoTeste(0x8005);
    EXPECT_EQ(eventosNoAnel(), 99);
    for (int i = 0; i < 50; ++i) gravaEventoTeste(0x8005);
    EXPECT_EQ(eventosNoAnel(), 99);
    // eventos sem objeto: tirados do anel, não dão objeto
    EXPECT_FALSE(proximoEvento());
    EXPECT_EQ(eventosNoAnel(), 98);
    EXPECT_EQ(camposMsaa().papel, 0);
    reiniciaMsaa();
    EXPECT_EQ(eventosNoAnel(), 0);
    EXPECT_FALSE(proximoEvento());
}

}  // namespace
