// A frente terminal de verdade, dentro de um tmux próprio: o padrão aparece
// no lugar certo, um terminal pequeno avisa na última linha, SIGWINCH
// redesenha, os sinais de fora terminam com 128 + o sinal.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/teclas/codigos.h"
#include "tests/frentes/apoio.h"

namespace {

// Runs the helper program inside a private tmux server and judges its terminal front end from
// outside. Screen text, colours and cursor come from tmux, key codes and the pid from the file the
// helper appends to, and exit status and tty mode from the shell that launched it. Each test opens
// a session, waits for the "pronto" line in that file, and only then sends keys or signals or
// reads the screen. Painting, key delivery and exit happen in other processes, so tests poll with
// aguarda before asserting on them.
const std::string programa = MOSTRA_CONSOLE;

// Strips trailing spaces only, so leading columns still count: "FIM" at column 70 stays 69 spaces
// plus 3 letters, 72 characters. A blank row becomes "".
std::string aparado(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

class TerminalReal : public ::testing::Test {
protected:
    void SetUp() override { novaSaida(); }
    // Um arquivo por programa: o de um teste anterior ainda pode anotar o seu fim.
    void novaSaida() {
        // Static because gtest builds a new fixture for each test; a member would restart at zero
        // and reuse the file names.
        static int n = 0;
        saida = pastaTemporaria() + "/teclas-terminal-" + std::to_string(++n) + ".txt";
    }
    // Comando do painel: o programa de apoio com um ambiente de cores fixo.
    std::string comando(const std::string& modo = "padrao") {
        // exec makes the helper the pane's own process, with no shell left behind it. The paths go
        // into the shell line unquoted, so they must not contain spaces or shell characters.
        return "exec env -u COLORTERM " + programa + " --console=terminal " + modo + " " + saida;
    }
    // The helper writes "pronto" after its drawing calls and before its first leTecla. It says
    // nothing about what tmux has painted, so screen checks need their own wait.
    bool pronto() {
        return aguarda([&] { return leArquivo(saida).find("pronto") != std::string::npos; });
    }
    ServidorTmux tmux;
    std::string saida;
};

TEST_F(TerminalReal, PadraoNoLugarCertoComCoresETitulo) {
    ASSERT_TRUE(tmux.sessao(80, 25, comando()));
    ASSERT_TRUE(pronto());
    std::vector<std::string> t;
    // The bottom row is drawn last and ends at column 72, so once it has that length the rows
    // above can be compared without waiting again.
    ASSERT_TRUE(aguarda([&] {
        t = tmux.tela();
        return t.size() == 25 && aparado(t[24]).size() == 72;
    }));
    EXPECT_EQ(aparado(t[0]), "Linha um: ABCDEFGHIJ");
    EXPECT_EQ(aparado(t[1]), "");
    EXPECT_EQ(aparado(t[2]), std::string(20, 'X'));
    EXPECT_EQ(aparado(t[4]), std::string(10, ' ') + "MMMMM");
    EXPECT_EQ(aparado(t[6]), "Acentua\xC3\xA7\xC3\xA3o: \xC3\xA7\xC3\xA3\xC3\xA9");
    EXPECT_EQ(aparado(t[24]), std::string(69, ' ') + "FIM");
    // cores: X amarelo claro (93) sobre azul (44), M vermelho claro (91)
    auto c = tmux.tela(true);
    ASSERT_GE(c.size(), 5u);
    // These rows hold only the letters X or M, so digits found in them can only come from escape
    // sequences. The helper's colours 14 on 1 must arrive as 93 and 44, and its colour 4 as 91.
    EXPECT_NE(c[2].find("93"), std::string::npos) << c[2];
    EXPECT_NE(c[2].find("44"), std::string::npos) << c[2];
    EXPECT_NE(c[4].find("91"), std::string::npos) << c[4];
    EXPECT_EQ(tmux.formato("#{pane_title}"), "Teste de frente \xC3\xA7\xC3\xA3o");
    // o cursor do terminal está no cursor do console (coluna 1, linha 10)
    EXPECT_EQ(tmux.formato("#{cursor_x},#{cursor_y}"), "0,9");
    EXPECT_EQ(tmux.formato("#{alternate_on}"), "1");
}

TEST_F(TerminalReal, TerminalPequenoAvisaESigwinchRedesenha) {
    ASSERT_TRUE(tmux.sessao(60, 20, comando()));
    ASSERT_TRUE(pronto());
    std::vector<std::string> t;
    // Waits on row 3 here, because the pattern's row 25 does not exist in a 20-row terminal.
    ASSERT_TRUE(aguarda([&] {
        t = tmux.tela();
        return t.size() == 20 && aparado(t[2]) == std::string(20, 'X');
    }));
    EXPECT_EQ(aparado(t[0]), "Linha um: ABCDEFGHIJ");
    for (const auto& l : t) EXPECT_LE(aparado(l).size(), 60u);
    EXPECT_EQ(aparado(t[19]), "Terminal de 60 x 20: aumente para 80 x 25.");
    EXPECT_EQ(tmux.formato("#{pane_dead}"), "0");
    // cresce: a última linha aparece inteira
    tmux.redimensiona(80, 25);
    // FIM sits at column 70 of row 25, outside 60 x 20 both ways. The helper draws the pattern
    // once, so the front end has to repaint it from what it kept.
    ASSERT_TRUE(aguarda([&] {
        t = tmux.tela();
        return t.size() == 25 && aparado(t[24]) == std::string(69, ' ') + "FIM";
    })) << (t.empty() ? "" : t.back());
    EXPECT_EQ(aparado(t[4]), std::string(10, ' ') + "MMMMM");
    EXPECT_EQ(tmux.formato("#{pane_dead}"), "0");
}

}  // namespace

namespace {

// Os dois bytes de uma tecla estendida.
std::vector<int> estendida(uint8_t segundo) { return {teclaEstendida::prefixo, segundo}; }

// Returns the codes logged after "pronto". Each line is "code modifiers" and atoi stops at the
// space, so "pronto 41", "13 0", "fim" gives {13}.
std::vector<int> codigosAnotados(const std::string& arquivo) {
    std::vector<int> v;
    bool depois = false;
    for (const auto& l : linhasDe(leArquivo(arquivo))) {
        if (l.rfind("pronto", 0) == 0) {
            depois = true;
            continue;
        }
        if (depois && !l.empty() && l != "fim") v.push_back(std::atoi(l.c_str()));
    }
    return v;
}

TEST_F(TerminalReal, TeclasDoTmuxChegamAoLeTecla) {
    ASSERT_TRUE(tmux.sessao(80, 25, comando("vazio")));
    ASSERT_TRUE(pronto());
    struct Caso {
        const char* tecla;
        std::vector<int> codigos;
    };
    // An extended key adds two entries, since the helper logs one line per leTecla call. An empty
    // list means the key must produce nothing; a stray code would shift the whole sequence and
    // fail the final comparison.
    const std::vector<Caso> casos = {
        {"Up", estendida(teclaEstendida::acima)},
        {"C-Up", estendida(teclaEstendida::ctrlAcima)},
        {"F12", estendida(teclaEstendida::f12)},
        {"C-F11", estendida(teclaEstendida::ctrlF11)},
        {"IC", estendida(teclaEstendida::insere)},
        {"S-IC", estendida(teclaEstendida::shiftInsere)},
        {"C-IC", estendida(teclaEstendida::ctrlInsere)},
        {"C-Enter", {teclaControle::ctrlEnter}},
        {"C-BSpace", {teclaControle::ctrlRetrocesso}},
        {"BSpace", {teclaControle::retrocesso}},
        {"Enter", {teclaControle::enter}},
        {"C-c", {teclaControle::ctrl('C')}},
        {"C-z", {teclaControle::ctrl('Z')}},
        {"M-Left", estendida(teclaEstendida::esquerda)},
        {"M-a", {}},
        {"F1", estendida(teclaEstendida::f1)},
        {"C-F1", estendida(teclaEstendida::ctrlF1)},
        {"Home", estendida(teclaEstendida::inicio)},
        {"C-NPage", estendida(teclaEstendida::ctrlPaginaAbaixo)},
        {"DC", estendida(teclaEstendida::apaga)},
        {"Tab", {teclaControle::tab}},
        {"BTab", {teclaControle::tab}},
        {"Escape", {teclaControle::esc}},
    };
    std::vector<int> esperado;
    for (const auto& c : casos) {
        tmux.teclas({c.tecla});
        // o Esc sozinho só vira tecla depois de um tempo sem continuação
        if (std::string(c.tecla) == "Escape") aguarda([&] { return codigosAnotados(saida).size() > esperado.size(); });
        // Must stay after the Esc wait, which looks for more codes than the earlier keys produced.
        // Appending first would make it wait for a code that never comes.
        esperado.insert(esperado.end(), c.codigos.begin(), c.codigos.end());
    }
    // Sent as literal text, not key names. The two UTF-8 bytes of ç must come back as the single
    // code 0xE7.
    tmux.teclas({"\xC3\xA7z"}, true);
    esperado.push_back(0xE7);
    esperado.push_back('z');
    std::vector<int> lidos;
    aguarda([&] { return (lidos = codigosAnotados(saida)).size() >= esperado.size(); });
    EXPECT_EQ(lidos, esperado);
}

TEST_F(TerminalReal, SinaisTerminamPeloFechaJanelaERestauramOTerminal) {
    struct Caso {
        const char* nome;
        int estado;  // 128 + o sinal
    };
    // 128 + 15 = 143, 128 + 1 = 129 and 128 + 2 = 130.
    for (const Caso& c : {Caso{"TERM", 143}, Caso{"HUP", 129}, Caso{"INT", 130}}) {
        const char* nome = c.nome;
        ServidorTmux t;
        novaSaida();
        std::string antes = pastaTemporaria() + "/stty-antes", depois = pastaTemporaria() + "/stty-depois";
        // The names repeat in each round; a leftover "depois" file would end the wait below before
        // the program had exited.
        std::remove(antes.c_str());
        std::remove(depois.c_str());
        // No exec this time: the shell must outlive the program to print its status and save the
        // tty mode again. The final sleep keeps the pane open for capture.
        std::string cmd = "stty -g > " + antes + "; echo ANTES-DO-PROGRAMA; env -u COLORTERM " + programa +
                          " --console=terminal padrao " + saida + "; echo ESTADO $?; stty -g > " + depois +
                          "; echo DE-VOLTA; sleep 30";
        ASSERT_TRUE(t.sessao(80, 25, cmd));
        ASSERT_TRUE(pronto()) << nome;
        ASSERT_TRUE(aguarda([&] { return t.formato("#{alternate_on}") == "1"; }));
        int pid = 0;
        // The pane's process is the shell, so the signal needs the helper's own pid, taken after
        // the 7 characters of "pronto ".
        for (const auto& l : linhasDe(leArquivo(saida)))
            if (l.rfind("pronto ", 0) == 0) pid = std::atoi(l.c_str() + 7);
        ASSERT_GT(pid, 0);
        executa({"kill", std::string("-") + nome, std::to_string(pid)});
        ASSERT_TRUE(aguarda([&] { return !leArquivo(depois).empty(); })) << nome;
        EXPECT_EQ(linhasDe(leArquivo(saida)).back(), "fim") << nome << ": as rotinas de saída rodaram";
        EXPECT_EQ(leArquivo(antes), leArquivo(depois)) << nome << ": o modo do terminal voltou";
        // a tela normal com o histórico: antes, a tela do programa, o estado de saída
        std::vector<std::string> tela;
        // "-S -" captures from the start of the history. The marker is echoed after the stty file
        // is written, so it needs a separate wait.
        ASSERT_TRUE(aguarda([&] {
            tela = t.tmux({"capture-pane", "-p", "-S", "-", "-t", "t"});
            return std::find(tela.begin(), tela.end(), "DE-VOLTA") != tela.end();
        })) << nome;
        std::string linhaEstado = "ESTADO " + std::to_string(c.estado);
        EXPECT_TRUE(std::any_of(tela.begin(), tela.end(), [&](const std::string& l) { return aparado(l) == linhaEstado; }))
            << nome << ": termina com 128 + o sinal";
        EXPECT_EQ(aparado(tela[0]), "ANTES-DO-PROGRAMA") << "a tela normal voltou";
        EXPECT_EQ(aparado(tela[1]), "Linha um: ABCDEFGHIJ") << "a tela do programa ficou no terminal";
        EXPECT_EQ(t.formato("#{alternate_on}"), "0");
    }
}

// Com a linha principal presa, o sinal termina o processo à força, e ainda assim
// o terminal volta ao modo em que estava.
TEST_F(TerminalReal, SinalComALinhaPrincipalPresaDevolveOTerminal) {
    // In "presa" mode the helper sleeps in a loop and never calls leTecla, so "fim" is not
    // expected here, only the restored tty mode and status 143.
    std::string antes = pastaTemporaria() + "/stty-antes-presa", depois = pastaTemporaria() + "/stty-depois-presa";
    std::remove(antes.c_str());
    std::remove(depois.c_str());
    ASSERT_TRUE(tmux.sessao(80, 25, "stty -g > " + antes + "; env -u COLORTERM " + programa +
                                        " --console=terminal presa " + saida + "; echo ESTADO $?; stty -g > " + depois +
                                        "; sleep 30"));
    ASSERT_TRUE(pronto());
    int pid = 0;
    for (const auto& l : linhasDe(leArquivo(saida)))
        if (l.rfind("pronto ", 0) == 0) pid = std::atoi(l.c_str() + 7);
    ASSERT_GT(pid, 0);
    executa({"kill", "-TERM", std::to_string(pid)});
    ASSERT_TRUE(aguarda([&] { return !leArquivo(depois).empty(); }));
    EXPECT_EQ(leArquivo(antes), leArquivo(depois)) << "o modo do terminal voltou";
    std::vector<std::string> tela = tmux.tmux({"capture-pane", "-p", "-t", "t"});
    EXPECT_TRUE(std::any_of(tela.begin(), tela.end(), [](const std::string& l) { return aparado(l) == "ESTADO 143"; }));
    EXPECT_EQ(tmux.formato("#{alternate_on}"), "0");
}

// Uma queda (abort) devolve o terminal e mostra o que a saída de erro recebeu.
TEST_F(TerminalReal, QuedaMostraACausa) {
    ASSERT_TRUE(tmux.sessao(80, 25, "env -u COLORTERM " + programa + " --console=terminal queda " + saida +
                                        "; echo ESTADO $?; sleep 30"));
    ASSERT_TRUE(pronto());
    tmux.teclas({"x"});
    std::vector<std::string> t;
    // Matches only a row that starts with ESTADO, which the shell prints once the program is gone.
    // Abort raises signal 6, hence 128 + 6 = 134.
    ASSERT_TRUE(aguarda([&] {
        t = tmux.tela();
        return std::any_of(t.begin(), t.end(), [](const std::string& l) { return l.rfind("ESTADO", 0) == 0; });
    }));
    EXPECT_EQ(tmux.formato("#{alternate_on}"), "0");
    EXPECT_TRUE(std::any_of(t.begin(), t.end(), [](const std::string& l) { return aparado(l) == "causa da queda"; }));
    EXPECT_TRUE(std::any_of(t.begin(), t.end(), [](const std::string& l) { return aparado(l) == "ESTADO 134"; }));
}

}  // namespace

namespace {

// Asks for the window with both display variables removed. alternate_on being 1 tells the
// full-screen terminal front end apart from plain text output, which could show the same rows.
TEST_F(TerminalReal, JanelaSemTelaNumTerminalUsaOTerminal) {
    ASSERT_TRUE(tmux.sessao(80, 25, "exec env -u COLORTERM -u DISPLAY -u WAYLAND_DISPLAY " + programa +
                                        " --console=janela padrao " + saida));
    ASSERT_TRUE(pronto());
    std::vector<std::string> t;
    ASSERT_TRUE(aguarda([&] {
        t = tmux.tela();
        return t.size() == 25 && aparado(t[2]) == std::string(20, 'X');
    }));
    EXPECT_EQ(aparado(t[0]), "Linha um: ABCDEFGHIJ");
    EXPECT_EQ(tmux.formato("#{alternate_on}"), "1");
}

}  // namespace
