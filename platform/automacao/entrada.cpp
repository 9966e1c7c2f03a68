// Teclas e mouse pelo XTest. O mapa do teclado vem do XKB e é relido quando
// o arranjo muda (setxkbmap, a troca de grupo ou as nossas teclas temporárias).
#include "platform/automacao/entrada.h"

// os símbolos de pontuação tipográfica (aspas curvas, travessão, ...)
#define XK_PUBLISHING
#define XK_TECHNICAL
#include <X11/keysymdef.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/automacao/xtela.h"

namespace {

using Relogio = std::chrono::steady_clock;

// O que o teclado dá, do mapa do XKB: símbolo -> tecla e nível, o nome XKB
// de cada tecla ("AC10") e as teclas sem símbolo (as livres).
struct MapaTeclado {
    // Stays false when leMapa could not read the keyboard state or map, so the next atualizaMapa
    // tries again even if no event has arrived.
    bool valido = false;
    unsigned int mascaraAltGr = 0;
    std::unordered_map<KeySym, ComoDigitar> porSimbolo;
    std::unordered_map<std::string, int> porNome;
    std::vector<int> livres;
};
MapaTeclado mapa;
bool eventosXkb = false;
// All XKB events share this one event number, so atualizaMapa needs a single comparison to
// recognise any of them.
int baseEventoXkb = 0;

// Teclas temporárias em uso: tecla -> símbolo, e quando foi o último uso.
std::vector<std::pair<int, KeySym>> temporarias;
// Renewed when teclaTemporaria creates or reuses a key; terminaInjecao counts folgaTemporaria from
// here.
Relogio::time_point ultimoUsoTemporaria;
// O cliente precisa traduzir a tecla com o mapa temporário antes de ele voltar.
constexpr auto folgaTemporaria = std::chrono::milliseconds(100);

// O que comecaInjecao tirou e terminaInjecao devolve.
std::vector<int> modificadoresSoltos;
bool capsTirado = false;
// Depth of nested comecaInjecao calls. The step from 0 to 1 takes the modifiers away and the
// return to 0 gives them back, so inner pairs change nothing on the keyboard.
int nivelInjecao = 0;

// Rebuilds the whole map from the server. It starts from an empty MapaTeclado, so after a failed
// read nothing of the old layout survives: lookups find nothing and valido remains false.
void leMapa() {
    Display* d = telaX();
    mapa = MapaTeclado{};
    if (!d) return;
    XkbStateRec estado;
    if (XkbGetState(d, XkbUseCoreKbd, &estado) != Success) return;
    XkbDescPtr xkb = XkbGetMap(d, XkbAllClientInfoMask, XkbUseCoreKbd);
    if (!xkb) return;
    XkbGetNames(d, XkbKeyNamesMask, xkb);
    mapa.valido = true;
    // o modificador real do AltGr: o da tecla ISO_Level3_Shift
    for (int k = xkb->min_key_code; k <= xkb->max_key_code; ++k)
        for (int n = 0; n < XkbKeyNumSyms(xkb, k); ++n)
            if (XkbKeySymsPtr(xkb, k)[n] == XK_ISO_Level3_Shift && xkb->map->modmap[k])
                mapa.mascaraAltGr = xkb->map->modmap[k];
    // With no ISO_Level3_Shift key bound to a modifier, Mod5 is assumed, its usual place in X
    // layouts.
    if (!mapa.mascaraAltGr) mapa.mascaraAltGr = Mod5Mask;
    const unsigned int niveis[4] = {0, ShiftMask, mapa.mascaraAltGr, ShiftMask | mapa.mascaraAltGr};
    // The levels are the outer loop so that the cheapest way to type a symbol wins: the count test
    // below keeps the first entry. If key 10 gives "1" plain and "!" with Shift, "1" is stored at
    // i = 0 as {10, false, false} and "!" at i = 1 as {10, true, false}. A symbol found plain on
    // any key is not replaced by a shifted one on another.
    for (int i = 0; i < 4; ++i) {
        for (int k = xkb->min_key_code; k <= xkb->max_key_code; ++k) {
            if (XkbKeyNumSyms(xkb, k) == 0) continue;
            unsigned int usados = 0;
            KeySym s = NoSymbol;
            // The state combines the level with the group in force now, so the map describes only
            // the active layout. That is why atualizaMapa also listens for group changes.
            if (!XkbTranslateKeyCode(xkb, static_cast<KeyCode>(k), XkbBuildCoreState(niveis[i], estado.group), &usados,
                                     &s) ||
                s == NoSymbol || mapa.porSimbolo.count(s))
                continue;
            mapa.porSimbolo[s] = ComoDigitar{k, (niveis[i] & ShiftMask) != 0, (niveis[i] & mapa.mascaraAltGr) != 0};
        }
    }
    for (int k = xkb->min_key_code; k <= xkb->max_key_code; ++k) {
        if (XkbKeyNumSyms(xkb, k) == 0) mapa.livres.push_back(k);
        if (xkb->names && xkb->names->keys) {
            char nome[XkbKeyNameLength + 1] = {};
            // XKB key names take up to four bytes and have no terminator when full, as in "AC10";
            // the extra zero byte in nome closes the string.
            std::memcpy(nome, xkb->names->keys[k].name, XkbKeyNameLength);
            if (nome[0]) mapa.porNome[nome] = k;
        }
    }
    XkbFreeKeyboard(xkb, 0, True);
}

// Lê os avisos de mudança do teclado; o mapa é relido quando algum chegou.
void atualizaMapa() {
    Display* d = telaX();
    if (!d) return;
    if (!eventosXkb) {
        // Set before the query, so the extension is asked and the events are selected once per
        // run, whatever the answer.
        eventosXkb = true;
        int op, erro, maior = XkbMajorVersion, menor = XkbMinorVersion;
        if (XkbQueryExtension(d, &op, &baseEventoXkb, &erro, &maior, &menor)) {
            unsigned int quais = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
            XkbSelectEvents(d, XkbUseCoreKbd, quais, quais);
            // Only the group part of the state is selected. Pressing Shift or Ctrl, which
            // injection does all the time, therefore causes no new reading of the map.
            XkbSelectEventDetails(d, XkbUseCoreKbd, XkbStateNotify, XkbGroupStateMask, XkbGroupStateMask);
        }
    }
    bool mudou = !mapa.valido;
    // Empties the connection's event queue, discarding whatever is not a keyboard change. Any code
    // that selects other events on this same connection would lose them here. Several changes in a
    // row cost a single leMapa.
    while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == baseEventoXkb || e.type == MappingNotify) mudou = true;
    }
    if (mudou) leMapa();
}

// Refreshes the map first, so the answer follows a layout switched between two keystrokes. When
// the symbol is absent, como is left untouched.
bool procura(KeySym s, ComoDigitar& como) {
    atualizaMapa();
    auto i = mapa.porSimbolo.find(s);
    if (i == mapa.porSimbolo.end()) return false;
    como = i->second;
    return true;
}

// Zero can stand for "no such key" because X key codes start at 8. The modifiers that the symbol
// may need are dropped, so this suits keys that are pressed by themselves.
int teclaDoSimbolo(KeySym s) {
    ComoDigitar c;
    return procura(s, c) ? c.tecla : 0;
}

// Símbolos X dos caracteres do Windows-1252 acima de U+00FF que têm nome
// próprio no X; os outros caracteres têm o símbolo Unicode (0x1000000 + código).
struct SimboloUnicode {
    uint32_t caractere;
    KeySym simbolo;
};
constexpr SimboloUnicode simbolosAntigos[] = {
    {0x20AC, XK_EuroSign},          {0x0152, XK_OE},
    {0x0153, XK_oe},                {0x0178, XK_Ydiaeresis},
    {0x0160, XK_Scaron},            {0x0161, XK_scaron},
    {0x017D, XK_Zcaron},            {0x017E, XK_zcaron},
    {0x201A, XK_singlelowquotemark}, {0x201E, XK_doublelowquotemark},
    {0x2018, XK_leftsinglequotemark}, {0x2019, XK_rightsinglequotemark},
    {0x201C, XK_leftdoublequotemark}, {0x201D, XK_rightdoublequotemark},
    {0x2013, XK_endash},            {0x2014, XK_emdash},
    {0x2026, XK_ellipsis},          {0x2020, XK_dagger},
    {0x2021, XK_doubledagger},      {0x2122, XK_trademark},
    {0x2030, XK_permille},          {0x2022, XK_enfilledcircbullet},
    {0x0192, XK_function},
};

KeySym simboloUnicode(uint32_t c) { return static_cast<KeySym>(0x1000000 | c); }

// Os símbolos que dão o caractere, o de nome próprio primeiro.
std::vector<KeySym> simbolosDe(uint32_t c) {
    // In these two ranges the X symbol has the same number as the character: 0xE9 gives 0xE9.
    // Outside them the result has the named symbol, if there is one, and then the Unicode one:
    // 0x20AC gives XK_EuroSign and 0x10020AC.
    if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF)) return {static_cast<KeySym>(c)};
    std::vector<KeySym> v;
    for (const auto& s : simbolosAntigos)
        if (s.caractere == c) v.push_back(s.simbolo);
    // Added unconditionally, so the vector is never empty and teclaTemporaria can call front()
    // without a test.
    v.push_back(simboloUnicode(c));
    return v;
}

// Teclas virtuais do Windows -> símbolo X.
struct VirtualSimbolo {
    int vk;
    KeySym simbolo;
};
constexpr VirtualSimbolo virtuais[] = {
    {8, XK_BackSpace},   {9, XK_Tab},        {12, XK_Clear},      {13, XK_Return},     {16, XK_Shift_L},
    {17, XK_Control_L},  {18, XK_Alt_L},     {19, XK_Pause},      {20, XK_Caps_Lock},  {27, XK_Escape},
    {32, XK_space},      {33, XK_Prior},     {34, XK_Next},       {35, XK_End},        {36, XK_Home},
    {37, XK_Left},       {38, XK_Up},        {39, XK_Right},      {40, XK_Down},       {41, XK_Select},
    {42, XK_Print},      {43, XK_Execute},   {44, XK_Print},      {45, XK_Insert},     {46, XK_Delete},
    {47, XK_Help},       {91, XK_Super_L},   {92, XK_Super_R},    {93, XK_Menu},       {96, XK_KP_0},
    {97, XK_KP_1},       {98, XK_KP_2},      {99, XK_KP_3},       {100, XK_KP_4},      {101, XK_KP_5},
    {102, XK_KP_6},      {103, XK_KP_7},     {104, XK_KP_8},      {105, XK_KP_9},      {106, XK_KP_Multiply},
    {107, XK_KP_Add},    {108, XK_KP_Separator}, {109, XK_KP_Subtract}, {110, XK_KP_Decimal}, {111, XK_KP_Divide},
    {144, XK_Num_Lock},  {145, XK_Scroll_Lock}, {160, XK_Shift_L}, {161, XK_Shift_R},   {162, XK_Control_L},
    {163, XK_Control_R}, {164, XK_Alt_L},    {165, XK_ISO_Level3_Shift},
};

// As teclas OEM do Windows ficam em lugares fixos do teclado: o nome XKB da
// posição (a tecla do Ç do ABNT2 é a do ";" do americano).
struct VirtualPosicao {
    int vk;
    const char* nome;
};
constexpr VirtualPosicao posicoes[] = {
    {186, "AC10"}, {187, "AE12"}, {188, "AB08"}, {189, "AE11"}, {190, "AB09"}, {191, "AB10"},
    {192, "TLDE"}, {193, "AB11"}, {219, "AD11"}, {220, "BKSL"}, {221, "AD12"}, {222, "AC11"},
    {226, "LSGT"},
};

// Ignores key 0, so the result of a failed lookup may be passed on directly. XFlush sends the
// event without waiting for the server; sincronizaEntrada is the call that waits.
void envia(int tecla, bool abaixo) {
    Display* d = telaX();
    if (!d || tecla <= 0) return;
    XTestFakeKeyEvent(d, static_cast<unsigned int>(tecla), abaixo ? True : False, CurrentTime);
    XFlush(d);
}

// Gives the modifier bit that Num Lock occupies in this layout, or 0 when no key is bound to it;
// callers test for 0 before using it.
unsigned int mascaraNumLock(Display* d) {
    return XkbKeysymToModifiers(d, XK_Num_Lock);
}

}  // namespace

bool temTelaGrafica() { return telaX() != nullptr; }

std::string motivoSemTela() { return motivoSemTelaX(); }

int teclaDaVirtual(int vk) {
    if (!telaX()) return 0;
    // Virtual codes of letters are capitals, but the plain level of a key normally holds the small
    // letter: 65 becomes 97. The caller adds Shift if it wants the capital.
    if (vk >= 'A' && vk <= 'Z') return teclaDoSimbolo(static_cast<KeySym>(vk - 'A' + 'a'));
    // Builds the XKB position name of the digit: "7" gives "AE07", and "0", which sits after the
    // "9", gives "AE10". The symbol is looked up only when the layout has no such name.
    if (vk >= '0' && vk <= '9') {
        // a tecla da fileira de cima, mesmo onde o número está com Shift (AZERTY)
        char nome[5] = {'A', 'E', static_cast<char>(vk == '0' ? '1' : '0'), static_cast<char>(vk == '0' ? '0' : vk), 0};
        atualizaMapa();
        auto i = mapa.porNome.find(nome);
        if (i != mapa.porNome.end()) return i->second;
        return teclaDoSimbolo(static_cast<KeySym>(vk));
    }
    // Function key symbols are consecutive in X, so 112 gives F1 and 135 gives F24.
    if (vk >= 112 && vk <= 135) return teclaDoSimbolo(XK_F1 + (vk - 112));
    for (const auto& v : virtuais)
        if (v.vk == vk) {
            int t = teclaDoSimbolo(v.simbolo);
            // Layouts without AltGr have an ordinary right Alt in that place, so it serves as the
            // second choice.
            if (!t && vk == 165) t = teclaDoSimbolo(XK_Alt_R);
            return t;
        }
    for (const auto& p : posicoes)
        if (p.vk == vk) {
            // porNome is read directly, without procura, so the map has to be refreshed here.
            atualizaMapa();
            auto i = mapa.porNome.find(p.nome);
            return i == mapa.porNome.end() ? 0 : i->second;
        }
    return 0;
}

bool teclaDoCaractere(uint32_t caractere, ComoDigitar& como) {
    if (!telaX()) return false;
    // Layouts may hold the character under its named symbol or under its Unicode one; both are
    // tried, in the order given by simbolosDe.
    for (KeySym s : simbolosDe(caractere))
        if (procura(s, como)) return true;
    return false;
}

bool teclaMorta(uint32_t acento, ComoDigitar& como) {
    KeySym s;
    switch (acento) {
        case '`': s = XK_dead_grave; break;
        case 0xB4: s = XK_dead_acute; break;
        case '^': s = XK_dead_circumflex; break;
        case '~': s = XK_dead_tilde; break;
        case 0xA8: s = XK_dead_diaeresis; break;
        default: return false;
    }
    return telaX() && procura(s, como);
}

bool teclaTemporaria(uint32_t caractere, ComoDigitar& como) {
    Display* d = telaX();
    if (!d) return false;
    KeySym s = simbolosDe(caractere).front();
    // A character repeated within one command reuses its key instead of spending another free one,
    // and the renewed time postpones the moment when terminaInjecao may clear it.
    for (const auto& t : temporarias)
        if (t.second == s) {
            como = ComoDigitar{t.first, false, false};
            ultimoUsoTemporaria = Relogio::now();
            return true;
        }
    atualizaMapa();
    int livre = 0;
    for (int k : mapa.livres) {
        bool usada = false;
        // The map can still list a key as free after it has received a temporary symbol, so the
        // list of those in use is consulted as well.
        for (const auto& t : temporarias) usada = usada || t.first == k;
        if (!usada) {
            livre = k;
            break;
        }
    }
    if (!livre) {
        // todas em uso neste comando: devolve-as e recomeça
        terminaInjecao();
        ++nivelInjecao;
        atualizaMapa();
        if (mapa.livres.empty()) return false;
        livre = mapa.livres.front();
    }
    // Both columns get the same symbol, so the key gives this character with or without Shift.
    // With a single column, X would derive a capital from a small letter.
    KeySym simbolos[2] = {s, s};
    XChangeKeyboardMapping(d, livre, 2, simbolos, 1);
    // The new mapping must be in force at the server before the caller presses the key.
    XSync(d, False);
    temporarias.emplace_back(livre, s);
    ultimoUsoTemporaria = Relogio::now();
    como = ComoDigitar{livre, false, false};
    return true;
}

int teclaShift() { return teclaDoSimbolo(XK_Shift_L); }
int teclaCtrl() { return teclaDoSimbolo(XK_Control_L); }
int teclaAlt() { return teclaDoSimbolo(XK_Alt_L); }
int teclaAltGr() { return teclaDoSimbolo(XK_ISO_Level3_Shift); }

void eventoTecla(int tecla, bool abaixo) { envia(tecla, abaixo); }

bool numLockLigado() {
    Display* d = telaX();
    if (!d) return false;
    XkbStateRec e;
    if (XkbGetState(d, XkbUseCoreKbd, &e) != Success) return false;
    unsigned int m = mascaraNumLock(d);
    return m && (e.locked_mods & m);
}

void alternaNumLock() {
    Display* d = telaX();
    if (!d) return;
    unsigned int m = mascaraNumLock(d);
    if (!m) return;
    // The first mask says which modifier to touch and the second its new value, so the other locks
    // keep their state.
    XkbLockModifiers(d, XkbUseCoreKbd, m, numLockLigado() ? 0 : m);
    XFlush(d);
}

void comecaInjecao() {
    Display* d = telaX();
    // The count rises only when there is a display, matching the test in terminaInjecao.
    if (!d || nivelInjecao++ > 0) return;
    atualizaMapa();
    // teclas modificadoras abaixo (o usuário segura Shift ou Ctrl)
    char teclas[32];
    XQueryKeymap(d, teclas);
    XModifierKeymap* mods = XGetModifierMapping(d);
    modificadoresSoltos.clear();
    if (mods) {
        for (int i = 0; i < 8 * mods->max_keypermod; ++i) {
            int k = mods->modifiermap[i];
            // The table has eight rows of max_keypermod entries, one row per modifier, with 0 in
            // unused places. With 4 per row, entries 4 to 7 belong to Lock and are skipped, since
            // Caps Lock is a locked state and is handled further down.
            if (k == 0 || i / mods->max_keypermod == LockMapIndex) continue;
            // The key state is one bit per key code: key 50 is bit 2 of byte 6. One key may appear
            // under several modifiers, hence the search for duplicates before storing it.
            if (teclas[k / 8] & (1 << (k % 8))) {
                bool ja = false;
                for (int s : modificadoresSoltos) ja = ja || s == k;
                if (!ja) modificadoresSoltos.push_back(k);
            }
        }
        XFreeModifiermap(mods);
    }
    for (int k : modificadoresSoltos) XTestFakeKeyEvent(d, static_cast<unsigned int>(k), False, CurrentTime);
    XkbStateRec e;
    // Remembers whether Caps Lock was on, so that terminaInjecao does not turn on a lock that was
    // off.
    capsTirado = XkbGetState(d, XkbUseCoreKbd, &e) == Success && (e.locked_mods & LockMask);
    if (capsTirado) XkbLockModifiers(d, XkbUseCoreKbd, LockMask, 0);
    XFlush(d);
}

void terminaInjecao() {
    Display* d = telaX();
    // A call with no matching comecaInjecao stops at the zero test and cannot make the count
    // negative.
    if (!d || nivelInjecao == 0 || --nivelInjecao > 0) return;
    if (!temporarias.empty()) {
        // Waits only for what remains of the interval: if the last use was 30 ms ago, it sleeps 70
        // ms.
        auto falta = ultimoUsoTemporaria + folgaTemporaria - Relogio::now();
        if (falta > Relogio::duration::zero()) std::this_thread::sleep_for(falta);
        for (const auto& t : temporarias) {
            KeySym nada = NoSymbol;
            XChangeKeyboardMapping(d, t.first, 1, &nada, 1);
        }
        temporarias.clear();
    }
    if (capsTirado) XkbLockModifiers(d, XkbUseCoreKbd, LockMask, LockMask);
    capsTirado = false;
    for (int k : modificadoresSoltos) XTestFakeKeyEvent(d, static_cast<unsigned int>(k), True, CurrentTime);
    modificadoresSoltos.clear();
    XSync(d, False);
}

void movePonteiro(int x, int y) {
    Display* d = telaX();
    if (!d) return;
    // Screen -1 means the one where the pointer already is; x and y are absolute positions on it.
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XFlush(d);
}

void eventoBotao(int botao, bool abaixo) {
    Display* d = telaX();
    if (!d) return;
    XTestFakeButtonEvent(d, static_cast<unsigned int>(botao), abaixo ? True : False, CurrentTime);
    XFlush(d);
}

void sincronizaEntrada() {
    if (Display* d = telaX()) XSync(d, False);
}
