// Tradução do teclado por frente: eventos SDL de verdade numa janela SDL sem
// tela (driver "offscreen"), sequências de terminal pelo decodificador, o
// buffer de 64 bytes, os acordes braille, as teclas do mouse e a lupa.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "console/OvCrt.h"
#include "platform/laco/laco.h"
#include "platform/teclas/codigos.h"
#include "platform/teclas/teclas.h"
#include "speech/tons.h"
#include "console/OvCrtInterno.h"
#include "console/ovAmplia.h"
#include "platform/tela/decodificador.h"

namespace {

using Codigos = std::vector<int>;

// Os dois bytes de uma tecla estendida.
Codigos estendida(uint8_t segundo) { return {teclaEstendida::prefixo, segundo}; }

// Asks for the count before each read, so it stops at an empty buffer instead of reading a key
// that is not there. Afterwards modificadoresAtuais() tells the modifiers of the last key taken
// out, and several tests check it right after this call.
Codigos esvaziaBuffer() {
    Codigos v;
    while (teclasNoBuffer() > 0) v.push_back(leTecla());
    return v;
}

// Lines and columns count from 1, and the line is read at its full 80 columns.
std::string linhaDaTela(int linha) {
    std::string s;
    for (int c = 1; c <= 80; ++c) s += caractereNaTela(linha, c);
    return s;
}

// --- os nomes dos códigos ----------------------------------------------------------------

// Os scripts veem as teclas como texto ("#0#72", "#27"): os nomes guardam os
// códigos do teclado de texto de sempre. As letras de Alt seguem as fileiras
// do teclado, de 16 (Q) em diante; os dígitos de Alt vão de 120 (1) a 129 (0).
TEST(CodigosDeTecla, SaoOsDoTecladoDeTexto) {
    struct Caso {
        const char* nome;
        uint8_t codigo;
        int esperado;
    };
    namespace e = teclaEstendida;
    namespace c = teclaControle;
    // The expected values are written as plain numbers, not through the constants, so a changed
    // constant fails here. Alt with a character that has no code, such as '-', gives 0.
    const Caso casos[] = {
        {"prefixo", e::prefixo, 0},                 {"F1", e::f1, 59},
        {"F2", e::f2, 60},                          {"F3", e::f3, 61},
        {"F4", e::f4, 62},                          {"F5", e::f5, 63},
        {"F6", e::f6, 64},                          {"F7", e::f7, 65},
        {"F8", e::f8, 66},                          {"F9", e::f9, 67},
        {"F10", e::f10, 68},                        {"F11", e::f11, 69},
        {"F12", e::f12, 70},                        {"Ctrl+F1", e::ctrlF1, 94},
        {"Ctrl+F2", e::ctrlF2, 95},                 {"Ctrl+F3", e::ctrlF3, 96},
        {"Ctrl+F4", e::ctrlF4, 97},                 {"Ctrl+F5", e::ctrlF5, 98},
        {"Ctrl+F6", e::ctrlF6, 99},                 {"Ctrl+F7", e::ctrlF7, 100},
        {"Ctrl+F8", e::ctrlF8, 101},                {"Ctrl+F9", e::ctrlF9, 102},
        {"Ctrl+F10", e::ctrlF10, 103},              {"Ctrl+F11", e::ctrlF11, 104},
        {"Ctrl+F12", e::ctrlF12, 105},              {"Home", e::inicio, 71},
        {"Acima", e::acima, 72},                    {"PgUp", e::paginaAcima, 73},
        {"Esquerda", e::esquerda, 75},              {"Direita", e::direita, 77},
        {"End", e::fim, 79},                        {"Abaixo", e::abaixo, 80},
        {"PgDn", e::paginaAbaixo, 81},              {"Insert", e::insere, 82},
        {"Delete", e::apaga, 83},                   {"Ctrl+Acima", e::ctrlAcima, 113},
        {"Ctrl+Abaixo", e::ctrlAbaixo, 114},        {"Ctrl+Esquerda", e::ctrlEsquerda, 115},
        {"Ctrl+Direita", e::ctrlDireita, 116},      {"Ctrl+End", e::ctrlFim, 117},
        {"Ctrl+PgDn", e::ctrlPaginaAbaixo, 118},    {"Ctrl+Home", e::ctrlInicio, 119},
        {"Ctrl+PgUp", e::ctrlPaginaAcima, 132},     {"Shift+Insert", e::shiftInsere, 254},
        {"Ctrl+Insert", e::ctrlInsere, 255},        {"Shift+Tab", e::shiftTab, 15},
        {"Alt+a", e::alt('a'), 30},                 {"Alt+0", e::alt('0'), 129},
        {"Alt+-", e::alt('-'), 0},                  {"Backspace", c::retrocesso, 8},
        {"Tab", c::tab, 9},                         {"Ctrl+Enter", c::ctrlEnter, 10},
        {"Enter", c::enter, 13},                    {"Esc", c::esc, 27},
        {"Ctrl+Backspace", c::ctrlRetrocesso, 127}, {"Ctrl+z", c::ctrl('z'), 26},
        {"Ctrl+\\", c::ctrl('\\'), 28},
    };
    for (const auto& k : casos) EXPECT_EQ(k.codigo, k.esperado) << k.nome;
    // Each string is one keyboard row and its codes run on without a gap: Q to P are 16 to 25, A
    // to L are 30 to 38, Z to M are 44 to 50. These letters are upper case while the table asks
    // for alt('a'), so both cases must give the same code.
    const char* const fileiras[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    const int primeiro[] = {16, 30, 44};
    for (int f = 0; f < 3; ++f)
        for (int i = 0; fileiras[f][i]; ++i) EXPECT_EQ(e::alt(fileiras[f][i]), primeiro[f] + i) << fileiras[f][i];
    // The loop stops at '9', which gives 128, because '0' comes after it on the keyboard; its 129
    // is checked in the table above.
    for (char d = '1'; d <= '9'; ++d) EXPECT_EQ(e::alt(d), 120 + (d - '1')) << d;
    for (char l = 'A'; l <= 'Z'; ++l) EXPECT_EQ(c::ctrl(l), l - 'A' + 1) << l;
}

// --- janela: eventos SDL --------------------------------------------------------------

enum class Tipo { desce, sobe, texto, botao, roda, foco };
// Which fields count depends on tipo: tecla and mod for keys, texto for typed text, valor for the
// button number, the wheel movement or the focus (1 gained, 0 lost). texto is a bare pointer, so
// it must still be valid when empurra copies it.
struct Evento {
    Tipo tipo;
    SDL_Keycode tecla = 0;
    Uint16 mod = 0;
    const char* texto = "";
    int valor = 0;
};

Evento desce(SDL_Keycode k, Uint16 mod = 0) { return {Tipo::desce, k, mod}; }
Evento sobe(SDL_Keycode k, Uint16 mod = 0) { return {Tipo::sobe, k, mod}; }
Evento texto(const char* t) { return {Tipo::texto, 0, 0, t}; }
Evento botao(int b) { return {Tipo::botao, 0, 0, "", b}; }
Evento roda(int y) { return {Tipo::roda, 0, 0, "", y}; }
Evento foco(bool ganhou) { return {Tipo::foco, 0, 0, "", ganhou ? 1 : 0}; }

// Turns the short description into an SDL event and leaves it in the SDL queue; the console sees
// it when processaMensagens runs. It returns void because ASSERT needs that, and a failed push
// ends this function but not the test that called it.
void empurra(const Evento& ev) {
    SDL_Event e{};
    switch (ev.tipo) {
        case Tipo::desce:
        case Tipo::sobe:
            e.type = ev.tipo == Tipo::desce ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.state = ev.tipo == Tipo::desce ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.sym = ev.tecla;
            // The scancode is taken from the keycode, so both fields name the same key in SDL's
            // current layout.
            e.key.keysym.scancode = SDL_GetScancodeFromKey(ev.tecla);
            e.key.keysym.mod = ev.mod;
            break;
        case Tipo::texto:
            e.type = SDL_TEXTINPUT;
            // The event starts zeroed and the copy leaves the last byte alone, so the text is
            // terminated even when it is cut.
            std::strncpy(e.text.text, ev.texto, sizeof e.text.text - 1);
            break;
        case Tipo::botao:
            e.type = SDL_MOUSEBUTTONDOWN;
            e.button.button = static_cast<Uint8>(ev.valor);
            e.button.state = SDL_PRESSED;
            e.button.x = 10;
            e.button.y = 10;
            break;
        case Tipo::roda:
            e.type = SDL_MOUSEWHEEL;
            e.wheel.y = ev.valor;
            e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
            break;
        case Tipo::foco:
            e.type = SDL_WINDOWEVENT;
            // valor is 1 when the focus was gained and 0 when it was lost.
            e.window.event = ev.valor ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
            break;
    }
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// Console na frente janela, numa janela SDL sem tela.
class JanelaSdl : public ::testing::Test {
protected:
    // The driver is chosen before the window is created, so the tests need no screen. The front is
    // picked after the reset and before iniciaJanela, and the checks that follow stop the set-up
    // if the window front did not come up, since no key test would mean anything then.
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        reiniciaConsole();
        escolheFrente(TipoConsole::janela);
        iniciaJanela();
        ASSERT_NE(frenteAtual(), nullptr);
        // Braille chords end when keys are released, so the front has to report releases. The
        // terminal front does not, which makes this also a check that the right front is running.
        ASSERT_TRUE(frenteAtual()->teclasSoltas()) << "a frente janela não foi criada";
        // Each test starts focused, because the first click after losing the focus is swallowed.
        // Whatever this first round put in the buffer is thrown away, so the tests start from an
        // empty one.
        empurra(foco(true));
        processaMensagens();
        descartaTeclas();
    }
    void TearDown() override { reiniciaConsole(); }
    // Queues the whole list first, handles it in one go and then returns every byte that came out.
    // State kept by the console, such as focus or pending braille signs, carries over to the next
    // call; only the key buffer is emptied. The 64 byte limit applies to one whole list.
    Codigos digita(const std::vector<Evento>& eventos) {
        for (const auto& e : eventos) empurra(e);
        processaMensagens();
        return esvaziaBuffer();
    }
};

// verificaInterrupcao decides who gets Alt plus a key: when true the system keeps it and nothing
// is typed, when false the program receives the extended code. The default is true, so most
// entries leave it out.
struct CasoJanela {
    const char* nome;
    std::vector<Evento> eventos;
    Codigos esperado;
    bool verificaInterrupcao = true;
};

TEST_F(JanelaSdl, TraduzTeclasComoOConsoleDeTexto) {
    // Left Alt is used on purpose: the right one is AltGr, and there the character from the text
    // event is what counts.
    const Uint16 ctrl = KMOD_LCTRL, shift = KMOD_LSHIFT, alt = KMOD_LALT;
    // A printable key comes as two events, and the character is taken from the text one: SDLK_a
    // with texto("a") gives a single 'a'. Text arrives in UTF-8 and leaves as one byte of code
    // page 1252: C3 A7 is U+00E7 and becomes 0xE7, E2 82 AC is U+20AC and becomes 0x80, and a
    // character the page lacks becomes '?'.
    const std::vector<CasoJanela> casos = {
        {"seta acima", {desce(SDLK_UP)}, estendida(teclaEstendida::acima)},
        {"Ctrl+seta acima", {desce(SDLK_UP, ctrl)}, estendida(teclaEstendida::ctrlAcima)},
        {"F12", {desce(SDLK_F12)}, estendida(teclaEstendida::f12)},
        {"Ctrl+F11", {desce(SDLK_F11, ctrl)}, estendida(teclaEstendida::ctrlF11)},
        {"F1 com Shift", {desce(SDLK_F1, shift)}, estendida(teclaEstendida::f1)},
        {"Insert", {desce(SDLK_INSERT)}, estendida(teclaEstendida::insere)},
        {"Shift+Insert", {desce(SDLK_INSERT, shift)}, estendida(teclaEstendida::shiftInsere)},
        {"Ctrl+Insert", {desce(SDLK_INSERT, ctrl)}, estendida(teclaEstendida::ctrlInsere)},
        {"Ctrl+Shift+Insert", {desce(SDLK_INSERT, ctrl | shift)}, estendida(teclaEstendida::ctrlInsere)},
        {"Ctrl+Delete", {desce(SDLK_DELETE, ctrl)}, estendida(teclaEstendida::apaga)},
        {"Ctrl+PageUp", {desce(SDLK_PAGEUP, ctrl)}, estendida(teclaEstendida::ctrlPaginaAcima)},
        {"Enter", {desce(SDLK_RETURN)}, {teclaControle::enter}},
        {"Enter do numérico", {desce(SDLK_KP_ENTER)}, {teclaControle::enter}},
        {"Ctrl+Enter", {desce(SDLK_RETURN, ctrl)}, {teclaControle::ctrlEnter}},
        {"Backspace", {desce(SDLK_BACKSPACE)}, {teclaControle::retrocesso}},
        {"Ctrl+Backspace", {desce(SDLK_BACKSPACE, ctrl)}, {teclaControle::ctrlRetrocesso}},
        {"Esc", {desce(SDLK_ESCAPE)}, {teclaControle::esc}},
        {"Tab", {desce(SDLK_TAB)}, {teclaControle::tab}},
        {"Ctrl+C", {desce(SDLK_c, ctrl)}, {teclaControle::ctrl('C')}},
        {"Ctrl+Z", {desce(SDLK_z, ctrl)}, {teclaControle::ctrl('Z')}},
        {"letra", {desce(SDLK_a), texto("a")}, {'a'}},
        {"cedilha em UTF-8", {texto("\xC3\xA7")}, {0xE7}},
        {"euro", {texto("\xE2\x82\xAC")}, {0x80}},
        {"sem forma em 1252", {texto("\xE3\x81\x82")}, {'?'}},
        {"Alt+A: atalho do sistema", {desce(SDLK_a, alt), texto("a")}, {}},
        {"Alt+Esquerda", {desce(SDLK_LEFT, alt)}, estendida(teclaEstendida::esquerda)},
        {"Alt+Direita", {desce(SDLK_RIGHT, alt)}, estendida(teclaEstendida::direita)},
        {"Alt+Acima: do sistema", {desce(SDLK_UP, alt)}, {}},
        {"Ctrl+Alt+A (AltGr)", {desce(SDLK_a, ctrl | alt)}, estendida(teclaEstendida::alt('A'))},
        {"Ctrl+Alt+5", {desce(SDLK_5, ctrl | alt)}, estendida(teclaEstendida::alt('5'))},
        {"AltGr da direita digita o caractere", {desce(SDLK_q, KMOD_RALT), texto("/")}, {'/'}},
        {"Alt+A sem verificação", {desce(SDLK_a, alt), texto("a")}, estendida(teclaEstendida::alt('A')), false},
        {"Alt+Q sem verificação", {desce(SDLK_q, alt)}, estendida(teclaEstendida::alt('Q')), false},
        {"Alt+1 sem verificação", {desce(SDLK_1, alt)}, estendida(teclaEstendida::alt('1')), false},
        {"Alt+0 sem verificação", {desce(SDLK_0, alt)}, estendida(teclaEstendida::alt('0')), false},
        {"Alt+F1 sem verificação", {desce(SDLK_F1, alt)}, estendida(teclaEstendida::f1), false},
        {"numérico 8 sem NumLock", {desce(SDLK_KP_8)}, estendida(teclaEstendida::acima)},
        {"numérico 8 com NumLock", {desce(SDLK_KP_8, KMOD_NUM), texto("8")}, {'8'}},
        {"soltar tecla fora do modo braille", {sobe(SDLK_a)}, {}},
    };
    for (const auto& c : casos) {
        // Set again for every entry, since the console keeps the value from the entry before.
        defineVerificaInterrupcao(c.verificaInterrupcao);
        EXPECT_EQ(digita(c.eventos), c.esperado) << c.nome;
    }
    defineVerificaInterrupcao(true);
}

TEST_F(JanelaSdl, ModificadoresDaUltimaTeclaParaLeTecla) {
    // digita has already emptied the buffer here, yet the modifiers of the last key read remain
    // available for the next line.
    EXPECT_EQ(digita({desce(SDLK_UP, KMOD_LSHIFT)}), estendida(teclaEstendida::acima));
    EXPECT_EQ(modificadoresAtuais(), modShift);
    EXPECT_EQ(digita({desce(SDLK_c, KMOD_LCTRL)}), (Codigos{teclaControle::ctrl('C')}));
    EXPECT_EQ(modificadoresAtuais(), modCtrl);
    // digitação adiantada: cada tecla lida traz os modificadores que tinha ao chegar
    empurra(desce(SDLK_LEFT, KMOD_LSHIFT));
    // Both keys are in the buffer before the first read, so the modifiers have to be stored with
    // each key. Taking them from the newest event would give 0 for the left arrow instead of
    // Shift.
    empurra(desce(SDLK_DOWN));
    processaMensagens();
    EXPECT_EQ(leTecla(), teclaEstendida::prefixo);
    EXPECT_EQ(leTecla(), teclaEstendida::esquerda);
    // Has to be asked before the next key is read: reading the down arrow replaces Shift with 0.
    EXPECT_EQ(modificadoresAtuais(), modShift);
    EXPECT_EQ(esvaziaBuffer(), estendida(teclaEstendida::abaixo));
    EXPECT_EQ(modificadoresAtuais(), 0);
}

// Ctrl+Alt+F9 fica com o servidor X: Alt+Shift+F9 chega como ele, sem o Shift.
TEST_F(JanelaSdl, AltShiftF9ValeCtrlAltF9) {
    // The code is that of Ctrl+F9 and the modifiers say Ctrl and Alt, so a program that looks at
    // both cannot tell the two combinations apart.
    EXPECT_EQ(digita({desce(SDLK_F9, KMOD_LALT | KMOD_LSHIFT)}), estendida(teclaEstendida::ctrlF9));
    EXPECT_EQ(modificadoresAtuais(), modCtrl | modAlt);
    EXPECT_EQ(digita({desce(SDLK_F9, KMOD_LALT | KMOD_LCTRL)}), estendida(teclaEstendida::ctrlF9));
    EXPECT_EQ(modificadoresAtuais(), modCtrl | modAlt);
    EXPECT_EQ(digita({desce(SDLK_F9, KMOD_LALT)}), Codigos{}) << "Alt+F9 continua do sistema";
}

TEST_F(JanelaSdl, BufferDe64Bytes) {
    // poeTecla stores one byte per call, which brings the buffer to one below its limit without
    // going through SDL.
    for (int i = 0; i < 63; ++i) poeTecla('x');
    // com 63 guardados, uma tecla estendida (dois bytes) não cabe e se perde inteira
    empurra(desce(SDLK_UP));
    processaMensagens();
    // Still 63: storing only the prefix would have given 64 and left the reader waiting for a
    // second byte.
    EXPECT_EQ(teclasNoBuffer(), 63);
    // um caractere ainda entra
    empurra(texto("y"));
    processaMensagens();
    EXPECT_EQ(teclasNoBuffer(), 64);
    // cheio: mais nada entra, nem por poeTecla
    empurra(texto("z"));
    // 'w' goes straight to the buffer while 'z' still waits in the SDL queue, so both ways in are
    // tried against the full buffer.
    poeTecla('w');
    processaMensagens();
    Codigos v = esvaziaBuffer();
    ASSERT_EQ(v.size(), 64u);
    // The last byte is still 'y', so neither 'w' nor 'z' entered or pushed out an older key.
    EXPECT_EQ(v.back(), 'y');
    // Alt+letra precisa de dois lugares livres
    for (int i = 0; i < 63; ++i) poeTecla('x');
    // 63 + 2 = 65 does not fit in 64, so the key is dropped whole. A count of 64 would mean that
    // half of it had entered.
    EXPECT_EQ(digita({desce(SDLK_a, KMOD_LCTRL | KMOD_LALT)}).size(), 63u);
}

TEST_F(JanelaSdl, CtrlBreakTerminaPeloFechaJanela) {
    // In this style the child runs the test program again from the start instead of going on from
    // a fork, so SetUp creates its own SDL window there. GoogleTest restores the flag when the
    // test ends.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            empurra(desce(SDLK_PAUSE, KMOD_LCTRL));
            processaMensagens();
            std::exit(7);  // não devia chegar aqui
        },
        ::testing::ExitedWithCode(0), "");
    // com a verificação desligada, Ctrl+Break não faz nada
    defineVerificaInterrupcao(false);
    // Runs in the parent, whose console the exit in the child did not touch. Getting past
    // processaMensagens is already part of the check.
    EXPECT_EQ(digita({desce(SDLK_PAUSE, KMOD_LCTRL)}), Codigos{});
}

TEST_F(JanelaSdl, BotoesERodaDoMouseViramTeclas) {
    struct Caso {
        const char* nome;
        std::vector<Evento> eventos;
        Codigos esperado;
    };
    // The order of the entries matters, because the focus state passes from one to the next. After
    // the focus is lost one click is swallowed and the following one types Enter, even with no
    // focus event in between. In the last entry the right click gives no Esc, and the second loss
    // and return of the focus leave the wheel working as usual.
    const std::vector<Caso> casos = {
        {"esquerdo", {botao(SDL_BUTTON_LEFT)}, {teclaControle::enter}},
        {"direito", {botao(SDL_BUTTON_RIGHT)}, {teclaControle::esc}},
        {"meio", {botao(SDL_BUTTON_MIDDLE)}, estendida(teclaEstendida::f9)},
        {"roda para longe", {roda(1)}, estendida(teclaEstendida::acima)},
        {"roda para perto", {roda(-1)}, estendida(teclaEstendida::abaixo)},
        {"clique que ativa a janela", {foco(false), botao(SDL_BUTTON_LEFT)}, {}},
        {"o clique seguinte digita", {botao(SDL_BUTTON_LEFT)}, {teclaControle::enter}},
        {"foco perdido esquece o clique a ignorar",
         {foco(false), botao(SDL_BUTTON_RIGHT), foco(false), foco(true), roda(1)},
         estendida(teclaEstendida::acima)},
    };
    for (const auto& c : casos) EXPECT_EQ(digita(c.eventos), c.esperado) << c.nome;
}

// --- acordes braille -----------------------------------------------------------------------

// Abaixa as teclas na ordem (com o texto que o sistema também manda) e solta na ordem inversa.
std::vector<Evento> acorde(const std::vector<SDL_Keycode>& teclas) {
    // Indexed by k - SDLK_a, which works because SDL's letter keycodes are the lower case ASCII
    // codes. Only a to z and the space may be passed; another key would read outside the table.
    // The entries are literals, so the pointers kept in Evento stay valid after the return.
    static const char* const letras[26] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                           "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
    std::vector<Evento> v;
    for (SDL_Keycode k : teclas) {
        v.push_back(desce(k));
        // The text event is sent as a real keyboard would send it, so the tests also show that
        // braille mode drops it: f with d must give just "b", not "fdb".
        v.push_back({Tipo::texto, 0, 0, k == SDLK_SPACE ? " " : letras[k - SDLK_a]});
    }
    // The first key pressed is the last one released, and the chord is typed at that last release.
    for (auto it = teclas.rbegin(); it != teclas.rend(); ++it) v.push_back(sobe(*it));
    return v;
}

std::string umByte(uint8_t c) { return std::string(1, static_cast<char>(c)); }

class Braille : public JanelaSdl {
protected:
    // A front may refuse the mode, so the change is confirmed before any chord is typed.
    void modo(int m) {
        modoBraille(m);
        ASSERT_EQ(modoBrailleAtual(), m);
    }
    // Each chord goes through digita by itself, so the buffer is emptied between chords. Number
    // and capital signs live in the console and stay in force across chords and across calls.
    std::string digitaAcordes(const std::vector<std::vector<SDL_Keycode>>& acordes) {
        std::string s;
        for (const auto& a : acordes)
            for (int c : digita(acorde(a))) s += static_cast<char>(c);
        return s;
    }
};

TEST_F(Braille, Modo1AcordesViramCaracteres) {
    modo(1);
    // The dots follow from the cases here: f, d, s are 1, 2, 3 and j, k, l are 4, 5, 6. Dots 1-2
    // make b.
    EXPECT_EQ(digitaAcordes({{SDLK_f, SDLK_d}}), "b");
    // With the space held, the letter of the chord becomes its control code. Dot 1 is a, so
    // Ctrl+A. By the same rule 1-2-5 is h, whose code 8 is Backspace, and 1-3-4 is m, whose code
    // 13 is Enter.
    EXPECT_EQ(digitaAcordes({{SDLK_SPACE, SDLK_f}}), umByte(teclaControle::ctrl('A')));
    EXPECT_EQ(digitaAcordes({{SDLK_SPACE, SDLK_f, SDLK_d, SDLK_k}}), umByte(teclaControle::retrocesso));  // 1-2-5
    EXPECT_EQ(digitaAcordes({{SDLK_SPACE, SDLK_f, SDLK_s, SDLK_j}}), umByte(teclaControle::enter));       // 1-3-4
    EXPECT_EQ(digitaAcordes({{SDLK_SPACE}}), " ");
    EXPECT_EQ(digitaAcordes({{SDLK_f, SDLK_d, SDLK_s, SDLK_j, SDLK_k, SDLK_l}}), "\xE9");  // é
    EXPECT_EQ(digitaAcordes({{SDLK_f, SDLK_d, SDLK_s, SDLK_j, SDLK_l}}), "\xE7");          // ç
    // uma letra que não é do acorde, sozinha, digita o acorde vazio: um branco
    EXPECT_EQ(digitaAcordes({{SDLK_a}}), " ");
    // soltar uma tecla do acorde com outra ainda presa não digita nada
    EXPECT_EQ(digita({desce(SDLK_f), desce(SDLK_k), sobe(SDLK_f)}), Codigos{});
    // The f released earlier still counts: the chord gathers every dot pressed until the last key
    // goes up, here 1 and 5.
    EXPECT_EQ(digita({sobe(SDLK_k)}), Codigos{'e'});  // 1-5
    // teclas fora do acorde continuam funcionando
    EXPECT_EQ(digita({desce(SDLK_UP)}), estendida(teclaEstendida::acima));
    EXPECT_EQ(digita({desce(SDLK_RETURN)}), Codigos{teclaControle::enter});
    // f is dot 1, but with Ctrl held it is a shortcut and not part of a chord.
    EXPECT_EQ(digita({desce(SDLK_f, KMOD_LCTRL)}), Codigos{teclaControle::ctrl('F')});
}

TEST_F(Braille, Modo2SinaisDeNumeroEMaiuscula) {
    modo(2);
    const std::vector<SDL_Keycode> numero = {SDLK_s, SDLK_j, SDLK_k, SDLK_l};  // 3456
    const std::vector<SDL_Keycode> maiuscula = {SDLK_j, SDLK_l};               // 46
    // Dots 1, 1-2 and 2-4-5 are the letters a, b and j, which after the number sign stand for 1, 2
    // and 0.
    const std::vector<SDL_Keycode> a = {SDLK_f}, b = {SDLK_f, SDLK_d}, j = {SDLK_d, SDLK_j, SDLK_k};
    // The sign itself types nothing and holds for all three letters, not just the first.
    EXPECT_EQ(digitaAcordes({numero, a, b, j}), "120");
    // Number mode is still on from the line before. Dot 5 types the til and ends it, so the next a
    // is a letter again and not 1.
    EXPECT_EQ(digitaAcordes({{SDLK_k}}), "~") << "o til encerra o modo número";
    EXPECT_EQ(digitaAcordes({a}), "a");
    // One capital sign covers a single letter: the second a is lower case.
    EXPECT_EQ(digitaAcordes({maiuscula, a, a}), "Aa");
    // Two signs in a row lock the capitals. The lock is still on after this line, and the chord
    // with the space below is what ends it.
    EXPECT_EQ(digitaAcordes({maiuscula, maiuscula, a, b}), "AB");
    EXPECT_EQ(digitaAcordes({{SDLK_SPACE}, a}), " a") << "um acorde com espaço destrava";
    EXPECT_EQ(digitaAcordes({{SDLK_s}}), ".") << "o apóstrofo vira ponto";
    EXPECT_EQ(digitaAcordes({{SDLK_f, SDLK_k, SDLK_l}}), "@") << "û vira arroba";
    EXPECT_EQ(digitaAcordes({maiuscula, {SDLK_f, SDLK_d, SDLK_s, SDLK_j, SDLK_k, SDLK_l}}), "\xE9")
        << "acentuadas não mudam de caixa";
    // soltar uma tecla que não é letra nem espaço limpa os sinais
    digitaAcordes({maiuscula});
    // The sign from the line before is pending and has typed nothing. Releasing the arrow clears
    // it, otherwise the next chord would give "A".
    digita({desce(SDLK_UP), sobe(SDLK_UP)});
    EXPECT_EQ(digitaAcordes({a}), "a");
}

TEST_F(Braille, AtalhosTrocamOModo) {
    // Each Ctrl+Alt+F11 goes one mode further and wraps from 2 to 1, so it never switches braille
    // off; F12 does that from any mode. The steps build on each other and must stay in this order.
    digita({desce(SDLK_F11, KMOD_LCTRL | KMOD_LALT)});
    EXPECT_EQ(modoBrailleAtual(), 1);
    digita({desce(SDLK_F11, KMOD_LCTRL | KMOD_LALT)});
    EXPECT_EQ(modoBrailleAtual(), 2);
    digita({desce(SDLK_F11, KMOD_LCTRL | KMOD_LALT)});
    EXPECT_EQ(modoBrailleAtual(), 1) << "acima de 2 conta como 1";
    digita({desce(SDLK_F12, KMOD_LCTRL | KMOD_LALT)});
    EXPECT_EQ(modoBrailleAtual(), 0);
    // Alt+Shift faz o mesmo (o servidor X toma Ctrl+Alt+F11 para trocar de console)
    digita({desce(SDLK_F11, KMOD_LSHIFT | KMOD_LALT)});
    EXPECT_EQ(modoBrailleAtual(), 1);
    digita({desce(SDLK_F12, KMOD_LSHIFT | KMOD_LALT)});
    EXPECT_EQ(modoBrailleAtual(), 0);
    // Alt+F11 sozinho continua tecla de sistema
    EXPECT_EQ(digita({desce(SDLK_F11, KMOD_LALT)}), Codigos{});
    EXPECT_EQ(modoBrailleAtual(), 0);
    // fora do modo, as letras voltam a ser caracteres
    EXPECT_EQ(digita({desce(SDLK_f), texto("f"), sobe(SDLK_f)}), Codigos{'f'});
}

TEST(TomBraille, OndaQuadradaComCabecalhoRiff) {
    auto img = imagemOndaQuadrada(800);
    // 11025 / 13 = 848 with 1 left over, and that odd sample is dropped.
    ASSERT_EQ(img.size(), 44u + 11024u);  // 848 períodos inteiros de 13 amostras
    // The result is a plain int here, compared with signed literals; that is enough because these
    // values are small and their top byte is zero.
    auto le32 = [&](size_t p) { return img[p] | img[p + 1] << 8 | img[p + 2] << 16 | img[p + 3] << 24; };
    EXPECT_EQ(std::string(img.begin(), img.begin() + 4), "RIFF");
    EXPECT_EQ(le32(4), 36 + 11024);
    EXPECT_EQ(std::string(img.begin() + 8, img.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(img[20], 1);     // PCM
    EXPECT_EQ(img[22], 1);     // mono
    EXPECT_EQ(le32(24), 11025);
    EXPECT_EQ(img[34], 8);     // 8 bits
    EXPECT_EQ(std::string(img.begin() + 36, img.begin() + 40), "data");
    EXPECT_EQ(le32(40), 11024);
    // período de 11025 / 800 = 13 amostras: 6 em 96, 7 em 160
    const uint8_t* a = img.data() + 44;
    // 26 samples cover two periods, so the jump from the end of one to the start of the next is
    // checked too.
    for (int i = 0; i < 26; ++i) EXPECT_EQ(a[i], (i % 13) < 6 ? 96 : 160) << i;
    // By the pattern index 11023 would be 160, since 11023 % 13 = 12; the image closes at the 8
    // bit silence level instead.
    EXPECT_EQ(a[11023], 128);
    auto grave = imagemOndaQuadrada(100);  // período 110
    // Half of 110 is 55, so index 54 is the last low sample and 55 the first high one.
    EXPECT_EQ(grave[44 + 54], 96);
    EXPECT_EQ(grave[44 + 55], 160);
}

// --- terminal e texto: o decodificador de sequências ------------------------------------

class Decodificador : public ::testing::Test {
protected:
    // The decoder is fed directly, with no terminal behind it. p is the console's own procedure,
    // taken once the text front is running, so decoded keys land in the same buffer the programs
    // read. d is made new for each test so no half sequence is left over, and a line feed is set
    // to mean Ctrl+Enter rather than Enter.
    void SetUp() override {
        reiniciaConsole();
        escolheFrente(TipoConsole::texto);
        iniciaJanela();
        p = procedimentoConsole();
        d = DecodificadorTeclas{};
        d.defineNovaLinhaEhEnter(false);
    }
    void TearDown() override { reiniciaConsole(); }
    // Goes through unsigned char so that bytes above 0x7F do not arrive as negative numbers. It
    // does not check the time, so an unfinished sequence stays inside the decoder and yields
    // nothing yet. A literal passed here ends at its first NUL.
    Codigos bytes(const std::string& s) {
        for (unsigned char c : s) d.recebe(c, p);
        return esvaziaBuffer();
    }
    ProcedimentoJanela p;
    DecodificadorTeclas d;
};

TEST_F(Decodificador, SequenciasXtermComModificadores) {
    struct Caso {
        const char* entrada;
        Codigos esperado;
    };
    // In xterm sequences the modifier number is 1 plus Shift 1, Alt 2 and Ctrl 4: 2 is Shift, 3 is
    // Alt, 5 is Ctrl and 7 is Ctrl+Alt. Hence "[1;5A" is Ctrl+Up, while "[1;3A" is Alt+Up, which
    // belongs to the system and types nothing. The last character or the number before '~' names
    // the key, and several terminal dialects lead to the same code.
    const std::vector<Caso> casos = {
        {"\x1b[A", estendida(teclaEstendida::acima)},
        {"\x1bOA", estendida(teclaEstendida::acima)},
        {"\x1b[1;5A", estendida(teclaEstendida::ctrlAcima)},
        {"\x1b[1;2A", estendida(teclaEstendida::acima)},
        {"\x1b[1;5B", estendida(teclaEstendida::ctrlAbaixo)},
        {"\x1b[1;5D", estendida(teclaEstendida::ctrlEsquerda)},
        {"\x1b[1;5C", estendida(teclaEstendida::ctrlDireita)},
        {"\x1b[H", estendida(teclaEstendida::inicio)},
        {"\x1b[1;5H", estendida(teclaEstendida::ctrlInicio)},
        {"\x1b[F", estendida(teclaEstendida::fim)},
        {"\x1b[4~", estendida(teclaEstendida::fim)},
        {"\x1b[5;5~", estendida(teclaEstendida::ctrlPaginaAcima)},
        {"\x1b[6;5~", estendida(teclaEstendida::ctrlPaginaAbaixo)},
        {"\x1bOP", estendida(teclaEstendida::f1)},
        {"\x1b[1;5P", estendida(teclaEstendida::ctrlF1)},
        {"\x1b[15~", estendida(teclaEstendida::f5)},
        {"\x1b[21~", estendida(teclaEstendida::f10)},
        {"\x1b[23~", estendida(teclaEstendida::f11)},
        {"\x1b[24~", estendida(teclaEstendida::f12)},
        {"\x1b[23;5~", estendida(teclaEstendida::ctrlF11)},
        {"\x1b[24;5~", estendida(teclaEstendida::ctrlF12)},
        {"\x1b[2~", estendida(teclaEstendida::insere)},
        {"\x1b[2;2~", estendida(teclaEstendida::shiftInsere)},
        {"\x1b[2;5~", estendida(teclaEstendida::ctrlInsere)},
        {"\x1b[3~", estendida(teclaEstendida::apaga)},
        {"\x1b[[A", estendida(teclaEstendida::f1)},
        {"\x1b[[E", estendida(teclaEstendida::f5)},
        {"\x1bOa", estendida(teclaEstendida::ctrlAcima)},
        {"\x1b[2^", estendida(teclaEstendida::ctrlInsere)},
        {"\x1b[2$", estendida(teclaEstendida::shiftInsere)},
        {"\x1bO5A", estendida(teclaEstendida::ctrlAcima)},
        {"\x1b[Z", {teclaControle::tab}},
        {"\x1b[1;3D", estendida(teclaEstendida::esquerda)},
        {"\x1b[1;3C", estendida(teclaEstendida::direita)},
        {"\x1b[1;3A", {}},
        {"\x1b" "a", {}},
        {"\x1b[1;7A", estendida(teclaEstendida::ctrlAcima)},
        // Ctrl+Enter e Ctrl+Backspace: modifyOtherKeys e CSI u
        {"\x1b[27;5;13~", {teclaControle::ctrlEnter}},
        {"\x1b[13;5u", {teclaControle::ctrlEnter}},
        {"\x1b[127;5u", {teclaControle::ctrlRetrocesso}},
        {"\x1b[97;5u", {teclaControle::ctrl('A')}},
        {"\x1b[13u", {teclaControle::enter}},
        {"\x1b[231u", {0xE7}},
        // bytes simples
        {"\r", {teclaControle::enter}},
        {"\n", {teclaControle::ctrlEnter}},
        {"\x7f", {teclaControle::retrocesso}},
        {"\x08", {teclaControle::ctrlRetrocesso}},
        {"\t", {teclaControle::tab}},
        {"\x03", {teclaControle::ctrl('C')}},
        {"\x1a", {teclaControle::ctrl('Z')}},
        {"a\xC3\xA7\xE2\x82\xAC", {'a', 0xE7, 0x80}},
        // ESC seguido de algo que não é letra: duas teclas
        {"\x1b.", {teclaControle::esc, '.'}},
        {"\x1b\x1b[A", {teclaControle::esc, teclaEstendida::prefixo, teclaEstendida::acima}},
        // respostas do terminal e lixo são ignorados
        {"\x1b[?1;2c", {}},
        {"\x1b[>0;1;2c", {}},
        {"\x1b[99~", {}},
        {"\x1b[I", {}},
        {"\x1b[O", {}},
        // mouse SGR: botões e roda, só ao abaixar
        {"\x1b[<0;10;5M", {teclaControle::enter}},
        {"\x1b[<0;10;5m", {}},
        {"\x1b[<2;1;1M", {teclaControle::esc}},
        {"\x1b[<1;1;1M", estendida(teclaEstendida::f9)},
        {"\x1b[<64;1;1M", estendida(teclaEstendida::acima)},
        {"\x1b[<65;1;1M", estendida(teclaEstendida::abaixo)},
        {"\x1b[<66;1;1M", {}},
        {"\x1b[<32;4;4M", {}},
        {"\x1b[<35;4;4M", {}},
    };
    // entrada + 1 skips the first byte, usually ESC, so that a failure message does not send a
    // live sequence to the terminal. For an input of one byte it points at the terminator and
    // prints nothing.
    for (const auto& c : casos) EXPECT_EQ(bytes(c.entrada), c.esperado) << "entrada: " << c.entrada + 1;
    // Ctrl+Espaço (NUL) digita o espaço
    d.recebe(0, p);
    // The NUL had to go straight to recebe, because bytes would have received an empty string.
    EXPECT_EQ(esvaziaBuffer(), Codigos{' '});
}

TEST_F(Decodificador, ShiftDeduzidoDaMaiusculaEAltSemVerificacao) {
    EXPECT_EQ(bytes("A"), Codigos{'A'});
    // A terminal byte says nothing about Shift, so it is deduced from the capital letter and
    // disappears with the next lower case one.
    EXPECT_EQ(modificadoresAtuais(), modShift);
    EXPECT_EQ(bytes("a"), Codigos{'a'});
    EXPECT_EQ(modificadoresAtuais(), 0);
    defineVerificaInterrupcao(false);
    // The literal is split because "\x1ba" would be read as a single, longer hexadecimal escape.
    // With checking on, the same bytes type nothing, as the table of sequences shows.
    EXPECT_EQ(bytes("\x1b" "a"), estendida(teclaEstendida::alt('A')));
    EXPECT_EQ(bytes("\x1b" "1"), estendida(teclaEstendida::alt('1')));
    EXPECT_EQ(modificadoresAtuais(), modAlt);
    defineVerificaInterrupcao(true);
}

TEST_F(Decodificador, EscSozinhoDepoisDoTempo) {
    EXPECT_EQ(bytes("\x1b"), Codigos{});
    EXPECT_TRUE(d.pendente());
    // Asked at once, well inside the limit of 40 ms, so the ESC has to stay held back.
    d.verificaTempo(p, 40);
    EXPECT_EQ(esvaziaBuffer(), Codigos{}) << "ainda pode ser o começo de uma sequência";
    // 60 ms is beyond the limit of 40, so no more bytes are expected and the ESC counts as a key
    // of its own.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    d.verificaTempo(p, 40);
    EXPECT_EQ(esvaziaBuffer(), Codigos{teclaControle::esc});
    // The ESC was handed over and forgotten, so the next byte starts afresh instead of joining it.
    EXPECT_FALSE(d.pendente());
    // ESC [ sem final vira Esc e [
    bytes("\x1b[");
    // The same wait with two bytes held: both come out as separate keys, in the order they
    // arrived.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    d.verificaTempo(p, 40);
    EXPECT_EQ(esvaziaBuffer(), (Codigos{teclaControle::esc, '['}));
}

TEST_F(Decodificador, ApagarComCtrlHEEntradaDeTexto) {
    // Terminals differ in what the erase key sends. This setting swaps the two bytes: 0x08 becomes
    // Backspace and 0x7F becomes Ctrl+Backspace, the reverse of the table above.
    d.defineRetrocessoCtrlH(true);
    EXPECT_EQ(bytes("\x08"), Codigos{teclaControle::retrocesso});
    EXPECT_EQ(bytes("\x7f"), Codigos{teclaControle::ctrlRetrocesso});
    // na entrada de texto, o fim de linha é Enter
    d.defineNovaLinhaEhEnter(true);
    EXPECT_EQ(bytes("ok\n"), (Codigos{'o', 'k', teclaControle::enter}));
}

TEST_F(Decodificador, ModoBrailleRecusadoSemSolturaDeTeclas) {
    // A terminal sends only key presses, so the end of a chord could not be noticed. The mode has
    // to stay at 0.
    modoBraille(1);
    EXPECT_EQ(modoBrailleAtual(), 0);
    bool achou = false;
    // The explanation may be on any of the 25 lines, so all are searched and one match is enough.
    for (int l = 1; l <= 25; ++l) achou |= linhaDaTela(l).find("braille indispon") != std::string::npos;
    EXPECT_TRUE(achou) << "a recusa é explicada";
    EXPECT_EQ(bytes("fd"), (Codigos{'f', 'd'})) << "as letras continuam letras";
}

// --- lupa: a janela de texto em volta da posição --------------------------------------------

TEST(Lupa, JanelaDoTextoSegueAPosicao) {
    reiniciaConsole();
    escolheFrente(TipoConsole::texto);
    ampliacaoLiga(1, 4);
    ASSERT_EQ(fatorAmpliacao(), 4);
    std::string t(60, 'x');
    // The steps depend on each other, because the window moves only when p leaves it. To the right
    // the start becomes p - 20: 30 gives 10, 25 and 30 again leave it there, 31 gives 11. To the
    // left it becomes p - 1, so 5 gives 4. It never goes below 1, even for p = 0; 21 still fits
    // from 1, and 22 moves it to 2.
    struct Passo {
        int p, inicio;
    };
    // 80 / 4 = 20 caracteres por vez
    const std::vector<Passo> passos = {{30, 10}, {25, 10}, {30, 10}, {31, 11}, {5, 4}, {1, 1}, {0, 1}, {21, 1}, {22, 2}};
    for (const auto& s : passos) {
        ampliacaoMostra(t, s.p, 1);
        EXPECT_EQ(inicioAmpliacao(), s.inicio) << "p = " << s.p;
    }
    // Factor 0 switches the magnifier off.
    ampliacaoLiga(1, 0);
    EXPECT_EQ(fatorAmpliacao(), 0);
    reiniciaConsole();
}

// A faixa da lupa nunca cobre a linha mostrada nem a de cima (a pergunta).
TEST(Lupa, FaixaNaoCobreALinhaNemAPergunta) {
    reiniciaConsole();
    escolheFrente(TipoConsole::texto);
    for (int fator = 1; fator <= 10; ++fator) {
        ampliacaoLiga(1, fator);
        for (int linha = 1; linha <= 25; ++linha) {
            int faixa = linhaDaFaixa(linha);
            EXPECT_GE(faixa, 1);
            // The band takes up fator lines, so its last one is faixa + fator - 1 and must still
            // be on the screen of 25.
            EXPECT_LE(faixa + fator - 1, 25) << "fator " << fator << ", linha " << linha;
            for (int coberta = faixa; coberta < faixa + fator; ++coberta)
                EXPECT_TRUE(coberta != linha && coberta != linha - 1) << "fator " << fator << ", linha " << linha;
        }
    }
    reiniciaConsole();
}

}  // namespace
