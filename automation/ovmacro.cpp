// ovmacro: teclas virtuais e caracteres viram eventos de tecla e de mouse da
// plataforma (XTest). Letras acentuadas vão pela tecla direta do arranjo,
// pela tecla morta e a letra, ou por uma tecla temporária.
#include "automation/ovmacro.h"

#include <chrono>
#include <thread>

#include "console/OvCrt.h"
#include "platform/automacao/entrada.h"
#include "platform/laco/laco.h"
#include "platform/texto/texto.h"

namespace {

// Zero or a negative pause returns at once, so callers can pass their pause unchecked.
void dorme(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Caractere Unicode de um byte ANSI.
uint32_t unicodeDe(uint8_t c) {
    if (c < 0x80) return c;
    std::string u = ansiParaUtf8(std::string(1, static_cast<char>(c)));
    const auto* b = reinterpret_cast<const unsigned char*>(u.data());
    // Joins the payload bits of a two-byte sequence: C3 A9 gives 0x03 shifted by 6, plus 0x29,
    // which is 0xE9.
    if (u.size() == 2) return ((b[0] & 0x1Fu) << 6) | (b[1] & 0x3Fu);
    // Same for three bytes: E2 82 AC gives 0x20AC. A result of another length falls back to the
    // byte value itself.
    if (u.size() == 3) return ((b[0] & 0x0Fu) << 12) | ((b[1] & 0x3Fu) << 6) | (b[2] & 0x3Fu);
    return c;
}

// Pressiona o caractere como o arranjo manda: Shift e AltGr, a tecla, e os
// modificadores soltos na mesma ordem.
void pressiona(const ComoDigitar& como) {
    // A zero here means the modifier is not needed or has no key, and its events are skipped both
    // on the way down and up.
    int shift = como.shift ? teclaShift() : 0, altGr = como.altGr ? teclaAltGr() : 0;
    if (shift) eventoTecla(shift, true);
    if (altGr) eventoTecla(altGr, true);
    eventoTecla(como.tecla, true);
    eventoTecla(como.tecla, false);
    if (shift) eventoTecla(shift, false);
    if (altGr) eventoTecla(altGr, false);
    processaMensagens();
}

// A tecla que dá o caractere: a do arranjo ou, sem ela, uma temporária.
bool comoDigitar(uint32_t cp, ComoDigitar& como) {
    // The order matters: the short circuit asks for a temporary key only when the current layout
    // has none for the character.
    return teclaDoCaractere(cp, como) || teclaTemporaria(cp, como);
}

// One accented byte with the dead accent and plain letter that compose it, all as ANSI bytes; 0xB4
// is the acute and 0xA8 the diaeresis.
struct Acentuada {
    uint8_t letra, morta, base;
};
// As letras do Latin-1 com grave, agudo, circunflexo, til ou trema.
constexpr Acentuada acentuadas[] = {
    {0xC0, '`', 'A'},  {0xC1, 0xB4, 'A'}, {0xC2, '^', 'A'},  {0xC3, '~', 'A'},  {0xC4, 0xA8, 'A'},
    {0xC8, '`', 'E'},  {0xC9, 0xB4, 'E'}, {0xCA, '^', 'E'},  {0xCB, 0xA8, 'E'}, {0xCC, '`', 'I'},
    {0xCD, 0xB4, 'I'}, {0xCE, '^', 'I'},  {0xCF, 0xA8, 'I'}, {0xD1, '~', 'N'},  {0xD2, '`', 'O'},
    {0xD3, 0xB4, 'O'}, {0xD4, '^', 'O'},  {0xD5, '~', 'O'},  {0xD6, 0xA8, 'O'}, {0xD9, '`', 'U'},
    {0xDA, 0xB4, 'U'}, {0xDB, '^', 'U'},  {0xDC, 0xA8, 'U'}, {0xDD, 0xB4, 'Y'}, {0xE0, '`', 'a'},
    {0xE1, 0xB4, 'a'}, {0xE2, '^', 'a'},  {0xE3, '~', 'a'},  {0xE4, 0xA8, 'a'}, {0xE8, '`', 'e'},
    {0xE9, 0xB4, 'e'}, {0xEA, '^', 'e'},  {0xEB, 0xA8, 'e'}, {0xEC, '`', 'i'},  {0xED, 0xB4, 'i'},
    {0xEE, '^', 'i'},  {0xEF, 0xA8, 'i'}, {0xF1, '~', 'n'},  {0xF2, '`', 'o'},  {0xF3, 0xB4, 'o'},
    {0xF4, '^', 'o'},  {0xF5, '~', 'o'},  {0xF6, 0xA8, 'o'}, {0xF9, '`', 'u'},  {0xFA, 0xB4, 'u'},
    {0xFB, '^', 'u'},  {0xFC, 0xA8, 'u'}, {0xFD, 0xB4, 'y'}, {0xFF, 0xA8, 'y'},
};

struct NomeTecla {
    const char* nome;
    int vk;
};
// Compared exactly, so the caller passes upper case. Several names share a code, and F1 to F12 are
// computed in teclaDoNome instead.
constexpr NomeTecla nomesTeclas[] = {
    {"UP", 38},     {"DOWN", 40},      {"LEFT", 37},    {"RIGHT", 39},    {"ESCAPE", 27}, {"ESC", 27},
    {"ENTER", 13},  {"RETURN", 13},    {"BACKSPACE", 8}, {"TAB", 9},      {"INS", 45},    {"HOME", 36},
    {"DEL", 46},    {"DELETE", 46},    {"END", 35},     {"PAGEUP", 33},   {"PRIOR", 33},  {"PAGEDN", 34},
    {"NEXT", 34},   {"SNAPSHOT", 44},
};

// Nesting depth of comecaMacro and terminaMacro. digitaTexto, digitaCaractere, acionaTecla and
// enviaTecla nest, and only the outermost pair really starts and ends the injection.
int nivelMacro = 0;

}  // namespace

bool podeInjetar() { return temTelaGrafica(); }

std::string motivoSemInjecao() {
    std::string a;
    if (!utf8ParaAnsi(motivoSemTela(), a)) a = utf8ParaAnsiAproximado(motivoSemTela());
    return a;
}

void comecaMacro() {
    if (nivelMacro++ == 0) comecaInjecao();
}

// The test for a positive level keeps a stray call from driving the counter below zero, which
// would make the next comecaMacro skip comecaInjecao.
void terminaMacro() {
    if (nivelMacro > 0 && --nivelMacro == 0) terminaInjecao();
}

// A virtual key without a key on this keyboard sends nothing, but the messages are still
// processed.
void injetaEvento(int vk, bool solta) {
    int t = teclaDaVirtual(vk);
    if (t) eventoTecla(t, !solta);
    processaMensagens();
}

void teclaAbaixa(int vk, int vezes, bool solta) {
    if (vk == 144) {
        alternaNumLock();
        return;
    }
    // With solta false the key stays down after the loop, as enviaTecla needs for modifiers; the
    // caller must then release it with teclaSolta.
    for (int i = 0; i < vezes; ++i) {
        injetaEvento(vk, false);
        if (solta) injetaEvento(vk, true);
    }
}

void teclaSolta(int vk) { injetaEvento(vk, true); }

// The low byte is the key and the higher bits are modifiers. For example, 0x22D holds Ctrl (0x200)
// around key 0x2D, which is 45.
void enviaTecla(int codigo, int vezes, bool solta) {
    comecaMacro();
    if (codigo & bitShift) teclaAbaixa(16, 1, false);
    if (codigo & bitCtrl) teclaAbaixa(17, 1, false);
    if (codigo & bitAlt) teclaAbaixa(18, 1, false);
    teclaAbaixa(codigo & 0xFF, vezes, solta);
    if (codigo & bitShift) teclaSolta(16);
    if (codigo & bitCtrl) teclaSolta(17);
    if (codigo & bitAlt) teclaSolta(18);
    terminaMacro();
}

void acionaTecla(int vk, bool ctrl, bool shift, bool alt, int pausaMs) {
    // The sum works as a bitwise OR only while vk fits in 8 bits; a larger value would spill into
    // the modifier bits.
    enviaTecla(vk + (ctrl ? bitCtrl : 0) + (shift ? bitShift : 0) + (alt ? bitAlt : 0), 1, true);
    sincronizaEntrada();
    dorme(pausaMs);
}

// A byte outside the table returns the underscore and itself, which digitaCaractere reads as
// having no dead key. 0xE9 gives 0xB4 and e.
ParAcento parAcento(uint8_t c) {
    for (const auto& a : acentuadas)
        if (a.letra == c) return {a.morta, a.base};
    return {'_', c};
}

// Splits by range: controls become keys or Ctrl combinations (3 plus 64 is 67, so Ctrl+C), ASCII
// uses one key, and higher bytes try up to three ways. A character that no way can produce is
// skipped without notice, though the pause still happens.
void digitaCaractere(uint8_t c, int pausaMs) {
    comecaMacro();
    ComoDigitar como;
    if (c < 32) {
        // Retrocesso, Tab, Enter e Esc têm tecla própria (um programa X não
        // faz de Ctrl+I um Tab); os outros controles são Ctrl com a letra
        if (c == 8 || c == 9 || c == 13 || c == 27)
            acionaTecla(c, false, false, false, pausaMs);
        else
            acionaTecla(c + 64, true, false, false, pausaMs);
    } else if (c == 127) {
        // DEL is sent as Ctrl+Backspace.
        acionaTecla(8, true, false, false, pausaMs);
    } else if (c < 128) {
        if (comoDigitar(c, como)) pressiona(como);
    } else {
        uint32_t cp = unicodeDe(c);
        ParAcento par = parAcento(c);
        ComoDigitar morta, base;
        if (teclaDoCaractere(cp, como)) {
            // The layout's own key comes first, since it needs neither composition nor a change of
            // mapping.
            pressiona(como);
        } else if (par.morta != '_' && teclaMorta(unicodeDe(par.morta), morta) && teclaDoCaractere(par.base, base)) {
            // Both keys were found before this point, so a dead accent is never sent without its
            // letter, where it would alter the next key typed.
            pressiona(morta);
            pressiona(base);
        } else if (teclaTemporaria(cp, como)) {
            pressiona(como);
        }
    }
    sincronizaEntrada();
    dorme(pausaMs);
    terminaMacro();
}

// The outer pair keeps the injection open for the whole text, so it is not ended and restarted
// between characters. The cast matters because a signed char would make accented letters negative.
void digitaTexto(std::string_view texto, int pausaMs) {
    comecaMacro();
    for (char c : texto) digitaCaractere(static_cast<uint8_t>(c), pausaMs);
    terminaMacro();
}

// Controls and accented bytes go through digitaCaractere; for the rest only como.tecla is used and
// its shift and altGr are ignored.
void acionaCaractere(uint8_t c) {
    if (c < 32 || c > 127) {
        digitaCaractere(c, 1);
        return;
    }
    comecaMacro();
    ComoDigitar como;
    if (comoDigitar(c, como)) {
        // a tecla sem o Shift do nível: ACIONA A aperta a tecla do a
        eventoTecla(como.tecla, true);
        // Press and release are separated by a synchronisation and 1 ms, so the other program can
        // see the key held for a moment.
        processaMensagens();
        sincronizaEntrada();
        dorme(1);
        eventoTecla(como.tecla, false);
        processaMensagens();
        sincronizaEntrada();
        dorme(1);
    }
    terminaMacro();
}

void posicionaMouse(int x, int y) {
    movePonteiro(x, y);
    sincronizaEntrada();
}

void cliqueMouse(int x, int y) {
    movePonteiro(x, y);
    eventoBotao(1, true);
    eventoBotao(1, false);
    sincronizaEntrada();
    processaMensagens();
}

// No pause goes between the two clicks, which keeps them within the double-click time.
void cliqueDuplo(int x, int y) {
    movePonteiro(x, y);
    for (int i = 0; i < 2; ++i) {
        eventoBotao(1, true);
        eventoBotao(1, false);
    }
    sincronizaEntrada();
    processaMensagens();
}

void rodaMouse(int passos) {
    // X reports the wheel as buttons, 4 for up and 5 for down, with one click per notch: -3 clicks
    // button 5 three times and 0 clicks nothing.
    int botao = passos > 0 ? 4 : 5;
    for (int i = 0; i < (passos > 0 ? passos : -passos); ++i) {
        eventoBotao(botao, true);
        eventoBotao(botao, false);
    }
    sincronizaEntrada();
    processaMensagens();
}

int teclaDoNome(std::string_view nome) {
    for (const auto& n : nomesTeclas)
        if (nome == n.nome) return n.vk;
    if (nome.size() >= 2 && nome.size() <= 3 && nome[0] == 'F' && nome[1] != '0') {
        int n = 0;
        // A character that is not a digit sets 99, and a digit after it only raises the value, so
        // the range test rejects it. F12 gives 12 and returns 123; F0 and F05 were already refused
        // by the test on the first digit.
        for (char c : nome.substr(1)) n = (c >= '0' && c <= '9') ? n * 10 + (c - '0') : 99;
        if (n >= 1 && n <= 12) return 111 + n;
    }
    return -1;
}
