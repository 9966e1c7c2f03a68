// O decodificador das sequências de teclas de um terminal xterm.
#include "platform/tela/decodificador.h"

#include <cstdlib>
#include <vector>

#include "platform/relogio/relogio.h"
#include "platform/texto/texto.h"

namespace {

// Modificador xterm (1 + bits: 1 Shift, 2 Alt, 4 Ctrl) para os nossos bits.
uint8_t modsXterm(int m) {
    // 0 (parameter absent) and 1 both mean no modifier. For example, 6 gives b = 5, bits 1 and 4,
    // so Shift and Ctrl.
    if (m < 2) return 0;
    int b = m - 1;
    uint8_t r = 0;
    if (b & 1) r |= modShift;
    if (b & 2) r |= modAlt;
    if (b & 4) r |= modCtrl;
    return r;
}

// These sequences carry no key release, so the press and the release are reported together. Either
// callback may be unset.
void tecla(const ProcedimentoJanela& p, int t, uint8_t mods) {
    if (p.teclaDesce) p.teclaDesce(t, mods);
    if (p.teclaSobe) p.teclaSobe(t, mods);
}

// Um terminal não conta o Shift dos caracteres: a letra maiúscula o revela.
void caractere(const ProcedimentoJanela& p, unsigned char c, uint8_t mods) {
    // 0xD7 is the multiplication sign, which sits among the accented capitals but has no case.
    // With Ctrl held, Shift stays as the caller gave it.
    bool maiuscula = (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
    if (maiuscula && !(mods & modCtrl)) mods |= modShift;
    if (p.caractere) p.caractere(c, mods);
}

// Expects m already in upper case; a lower-case letter gives false.
bool letraOuDigito(unsigned char m) { return (m >= 'A' && m <= 'Z') || (m >= '0' && m <= '9'); }

// Teclas do tipo ESC [ n ~
int teclaTil(int n) {
    // The numbering has gaps at 16 and 22, hence the separate ranges: 15 is F5, 17 is F6, 21 is
    // F10 and 23 is F11. Zero means no known key, and callers then send nothing.
    switch (n) {
        case 1: case 7: return tv::inicio;
        case 2: return tv::insere;
        case 3: return tv::apaga;
        case 4: case 8: return tv::fim;
        case 5: return tv::paginaAcima;
        case 6: return tv::paginaAbaixo;
        case 11: case 12: case 13: case 14: case 15: return tv::f1 + (n - 11);
        case 17: case 18: case 19: case 20: case 21: return tv::f1 + 5 + (n - 17);
        case 23: return tv::f1 + 10;
        case 24: return tv::f1 + 11;
        default: return 0;
    }
}

// Teclas do tipo ESC [ 1 ; m X e ESC O X
int teclaLetra(unsigned char f) {
    switch (f) {
        case 'A': return tv::acima;
        case 'B': return tv::abaixo;
        case 'C': return tv::direita;
        case 'D': return tv::esquerda;
        case 'H': return tv::inicio;
        case 'F': return tv::fim;
        case 'P': return tv::f1;
        case 'Q': return tv::f1 + 1;
        case 'R': return tv::f1 + 2;
        case 'S': return tv::f1 + 3;
        default: return 0;
    }
}

std::vector<int> parametros(const std::string& corpo) {
    std::vector<int> v;
    std::string n;
    // Runs one step past the end so that the last number is stored too. "1;5" gives {1, 5}, an
    // empty field counts as 0, and an empty body gives a single 0.
    for (size_t i = 0; i <= corpo.size(); ++i) {
        if (i == corpo.size() || corpo[i] == ';' || corpo[i] == ':') {
            v.push_back(n.empty() ? 0 : std::atoi(n.c_str()));
            n.clear();
            if (i < corpo.size() && corpo[i] == ':') {
                // subparâmetros (kitty): ignora até o próximo ';'
                while (i + 1 < corpo.size() && corpo[i + 1] != ';') ++i;
            }
        } else if (corpo[i] >= '0' && corpo[i] <= '9') {
            n += corpo[i];
        }
    }
    return v;
}

// Uma tecla dada pelo seu código de caractere com modificadores
// (CSI código ; m u e o modifyOtherKeys CSI 27 ; m ; código ~).
void teclaPorCodigo(const ProcedimentoJanela& p, int codigo, uint8_t mods) {
    // Control keys come first because they keep their modifiers and have no letter to look up.
    // Both 8 and 127 arrive as Backspace (8), and Space with Alt alone is dropped.
    bool ctrl = mods & modCtrl, alt = mods & modAlt;
    switch (codigo) {
        case 13: caractere(p, 13, mods); return;
        case 8: case 127: caractere(p, 8, mods); return;
        case 9: caractere(p, 9, mods); return;
        case 27: caractere(p, 27, mods); return;
        case 32: if (!(alt && !ctrl)) caractere(p, ' ', mods); return;
        default: break;
    }
    // This also drops a missing code, which parametros delivers as 0.
    if (codigo < 32 || codigo >= 0xE000) return;  // sem caractere, teclas funcionais do kitty
    if (codigo < 128) {
        unsigned char m = maiuscula(static_cast<unsigned char>(codigo));
        // Alt with a letter or digit is a key press without a character, whether or not Ctrl is
        // held as well.
        if (alt && letraOuDigito(m)) {
            tecla(p, m, mods);
            return;
        }
        // Ctrl with a letter sends the press, the control character and the release, in that
        // order: for Ctrl+C, m is 67 and the character is 3. Ctrl with another sign sends nothing.
        if (ctrl && !alt) {
            if (m >= 'A' && m <= 'Z') {
                if (p.teclaDesce) p.teclaDesce(m, mods);
                caractere(p, static_cast<unsigned char>(m - 64), mods);
                if (p.teclaSobe) p.teclaSobe(m, mods);
            }
            return;
        }
        // Ctrl and Alt together get past this test, so a sign typed with both still arrives as a
        // character.
        if (alt && !ctrl) return;  // combinação de sistema
        caractere(p, static_cast<unsigned char>(codigo), mods);
        return;
    }
    // Exactly one of Ctrl and Alt drops the character; both or neither let it through.
    if ((ctrl || alt) && !(ctrl && alt)) return;
    std::string u;
    // ponto de código para UTF-8 e dele para ANSI
    char32_t cp = static_cast<char32_t>(codigo);
    // U+00E9 becomes C3 A9 here, and U+20AC becomes E2 82 AC in the next branch.
    if (cp < 0x800) {
        u += static_cast<char>(0xC0 | (cp >> 6));
        u += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        u += static_cast<char>(0xE0 | (cp >> 12));
        u += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        u += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        u += static_cast<char>(0xF0 | (cp >> 18));
        u += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        u += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        u += static_cast<char>(0x80 | (cp & 0x3F));
    }
    std::string ansi;
    // A character that can't be converted is silently dropped.
    if (utf8ParaAnsi(u, ansi) && !ansi.empty()) caractere(p, static_cast<unsigned char>(ansi[0]), mods);
}

}  // namespace

// Um byte sem ESC na frente (ou com o ESC que quer dizer Alt, em mods).
void DecodificadorTeclas::byteSimples(unsigned char c, uint8_t mods, const ProcedimentoJanela& p) {
    bool alt = mods & modAlt;
    if (alt && !(c >= 32 && c < 127 && letraOuDigito(maiuscula(c)))) {
        // ESC seguido de algo que não é letra nem dígito: eram duas teclas
        caractere(p, 27, 0);
        // Esc has already gone out as a key of its own, so the byte that follows must not carry
        // Alt as well.
        mods = static_cast<uint8_t>(mods & ~modAlt);
    }
    // The order matters: 8, 9, 10 and 13 must be tested before the general case below 32, which
    // would report them as Ctrl with a letter. retrocessoCtrlH_ swaps the roles of 0x7F and 0x08:
    // one is plain Backspace, the other Backspace with Ctrl.
    if (c == '\r') caractere(p, 13, mods);
    else if (c == '\n') caractere(p, 13, novaLinhaEhEnter_ ? mods : mods | modCtrl);
    else if (c == 0x7F) caractere(p, 8, retrocessoCtrlH_ ? mods | modCtrl : mods);
    else if (c == 0x08) caractere(p, 8, retrocessoCtrlH_ ? mods : mods | modCtrl);
    else if (c == 0x09) caractere(p, 9, mods);
    else if (c == 0x00) caractere(p, ' ', mods | modCtrl);       // Ctrl+Espaço
    else if (c < 32) caractere(p, c, mods | modCtrl);          // Ctrl+letra
    else if (mods & modAlt) tecla(p, maiuscula(c), mods);      // Alt+letra, Alt+dígito
    else caractere(p, c, mods);
}

// Takes one byte at a time and is in one of three states: inside an escape sequence (sequencia_
// not empty), inside a UTF-8 character (faltamUtf8_ above 0), or idle. The first two set inicioMs_
// when they start, and verificaTempo measures from there.
void DecodificadorTeclas::recebe(unsigned char c, const ProcedimentoJanela& p) {
    if (!sequencia_.empty()) {
        sequencia_ += static_cast<char>(c);
        if (sequencia_.size() == 2) {
            // ESC [ and ESC O may open a longer sequence, so nothing is sent yet. If no more bytes
            // come, esvazia turns them into Esc and the plain character.
            if (c == '[' || c == 'O') return;
            // ESC seguido de um caractere: Alt + caractere
            sequencia_.clear();
            // The first ESC was the key itself; the second may open a new sequence, with its own
            // start time.
            if (c == 0x1B) {
                caractere(p, 27, 0);
                sequencia_ = "\x1B";
                inicioMs_ = relogioMs();
                return;
            }
            if (c >= 0x80) {  // ESC e um caractere acentuado: duas teclas
                caractere(p, 27, 0);
                // sequencia_ is already empty, so this call goes on to the UTF-8 handling below
                // and doesn't come back here.
                recebe(c, p);
                return;
            }
            byteSimples(c, modAlt, p);
            return;
        }
        if (sequencia_[1] == 'O') {
            // SS3, às vezes com um modificador antes da letra final (ESC O 5 A)
            if ((c >= '0' && c <= '9') || c == ';') {
                // Keeps a run of digits from growing without end: past 8 bytes the whole sequence
                // is dropped.
                if (sequencia_.size() > 8) sequencia_.clear();
                return;
            }
            finalizaSs3(p);
            sequencia_.clear();
            return;
        }
        // CSI: parâmetros 0x30..0x3F, intermediários 0x20..0x2F, final 0x40..0x7E
        if (sequencia_.size() == 3 && c == '[') return;  // console Linux: ESC [ [ A..E
        // '$' depois de um número fecha as teclas do rxvt com Shift (ESC [ 2 $)
        unsigned char anterior = static_cast<unsigned char>(sequencia_[sequencia_.size() - 2]);
        // A '$' is normally an intermediate byte and would not end the sequence; only straight
        // after a digit does it count as final.
        bool rxvtShift = c == '$' && anterior >= '0' && anterior <= '9';
        if ((c >= 0x40 && c <= 0x7E) || rxvtShift) {
            // Must run before the clear, since finalizaCsi reads the sequence from sequencia_.
            finalizaCsi(p);
            sequencia_.clear();
        } else if (c < 0x20 || sequencia_.size() > 32) {
            // The byte that broke the sequence is lost with it, except for an ESC, which opens the
            // next one.
            sequencia_.clear();  // lixo: descarta
            if (c == 0x1B) {
                sequencia_ = "\x1B";
                inicioMs_ = relogioMs();
            }
        }
        return;
    }
    if (faltamUtf8_ > 0) {
        if ((c & 0xC0) == 0x80) {
            utf8_ += static_cast<char>(c);
            if (--faltamUtf8_ == 0) {
                std::string ansi;
                if (utf8ParaAnsi(utf8_, ansi) && !ansi.empty()) caractere(p, static_cast<unsigned char>(ansi[0]), 0);
                utf8_.clear();
            }
            return;
        }
        // The character was cut short: its bytes are dropped and c is handled below as a fresh
        // byte.
        faltamUtf8_ = 0;
        utf8_.clear();
    }
    if (c == 0x1B) {
        sequencia_ = "\x1B";
        inicioMs_ = relogioMs();
        return;
    }
    if (c >= 0xC2 && c <= 0xF4) {
        utf8_ = static_cast<char>(c);
        // Counts the continuation bytes still to come: 1 after 0xC3, 2 after 0xE2, 3 after 0xF0.
        faltamUtf8_ = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
        inicioMs_ = relogioMs();
        return;
    }
    if (c >= 0x80) {
        caractere(p, c, 0);  // byte solto que não é UTF-8: passa como ANSI
        return;
    }
    byteSimples(c, 0, p);
}

void DecodificadorTeclas::finalizaSs3(const ProcedimentoJanela& p) {
    unsigned char f = static_cast<unsigned char>(sequencia_.back());
    // Takes what lies between ESC O and the final letter. ESC O 5 A gives "5", which means Ctrl; a
    // plain ESC O A gives an empty body, so a 0 and no modifier. The last number is the modifier,
    // so 1;5 works too.
    std::vector<int> v = parametros(sequencia_.substr(2, sequencia_.size() - 3));
    uint8_t mods = v.empty() ? 0 : modsXterm(v.back());
    if (int t = teclaLetra(f)) {
        tecla(p, t, mods);
        return;
    }
    if (f >= 'a' && f <= 'd') {  // rxvt: Ctrl+setas
        // Subtracting 32 turns 'a' to 'd' into 'A' to 'D', the arrows teclaLetra knows.
        tecla(p, teclaLetra(static_cast<unsigned char>(f - 32)), static_cast<uint8_t>(mods | modCtrl));
        return;
    }
    // teclado numérico em modo de aplicação
    if (f == 'M') caractere(p, 13, mods);
    else if (f >= 'p' && f <= 'y') caractere(p, static_cast<unsigned char>('0' + (f - 'p')), mods);
    else if (f == 'j') caractere(p, '*', mods);
    else if (f == 'k') caractere(p, '+', mods);
    else if (f == 'l') caractere(p, ',', mods);
    else if (f == 'm') caractere(p, '-', mods);
    else if (f == 'n') caractere(p, '.', mods);
    else if (f == 'o') caractere(p, '/', mods);
}

void DecodificadorTeclas::finalizaCsi(const ProcedimentoJanela& p) {
    // sequencia_ = ESC [ params final
    unsigned char final = static_cast<unsigned char>(sequencia_.back());
    // Leaves out ESC, [ and the final byte: ESC [ 1 ; 5 A gives "1;5".
    std::string corpo = sequencia_.substr(2, sequencia_.size() - 3);
    if (!corpo.empty() && corpo[0] == '[') {  // console Linux: F1..F5
        if (final >= 'A' && final <= 'E') tecla(p, tv::f1 + (final - 'A'), 0);
        return;
    }
    if (!corpo.empty() && corpo[0] == '<') {  // mouse SGR: b;x;y M/m
        std::vector<int> v = parametros(corpo.substr(1));
        if (v.size() < 3 || (final != 'M' && final != 'm')) return;
        // The low two bits name the button; 32 marks movement, 64 the wheel and 128 the extra
        // buttons. The bits 4, 8 and 16 are ignored, so b = 18 is still the right button (18 & 3 =
        // 2).
        int b = v[0];
        int x = v[1], y = v[2];
        if (b & 128) return;  // botões 8 a 11
        if (b & 64) {  // roda: 64 para cima, 65 para baixo; 66 e 67 são horizontais
            if (final != 'M') return;
            if ((b & 3) == 0 && p.roda) p.roda(120);
            else if ((b & 3) == 1 && p.roda) p.roda(-120);
            return;
        }
        // Tested before the button, because movement with a button held has button bits too and
        // would otherwise count as another press.
        if (b & 32) {  // movimento
            if (p.movimentoMouse) p.movimentoMouse(x, y);
            return;
        }
        if ((b & 3) == 3) return;
        BotaoMouse bm = (b & 3) == 0 ? BotaoMouse::esquerdo : (b & 3) == 1 ? BotaoMouse::meio : BotaoMouse::direito;
        if (final == 'M') {
            if (p.botaoDesce) p.botaoDesce(bm, x, y);
        } else if (p.botaoSobe) {
            p.botaoSobe(bm, x, y);
        }
        return;
    }
    if (!corpo.empty() && (corpo[0] == '?' || corpo[0] == '>' || corpo[0] == '=')) return;  // respostas do terminal
    std::vector<int> params = parametros(corpo);
    // ESC [ 1 ; 5 A has 5 as its second parameter and so means Ctrl+Up; with a single parameter
    // there are no modifiers.
    uint8_t mods = params.size() >= 2 ? modsXterm(params[1]) : 0;
    int primeiro = params.empty() ? 0 : params[0];
    switch (final) {
        case '~':
            // Here the key is the third parameter: 27;5;13 followed by ~ is Ctrl+Enter.
            if (primeiro == 27 && params.size() >= 3) {  // modifyOtherKeys
                teclaPorCodigo(p, params[2], mods);
                return;
            }
            if (int t = teclaTil(primeiro)) tecla(p, t, mods);
            return;
        // In these forms the final byte itself gives the modifiers, so mods is not used.
        case '^': case '$': case '@': {  // rxvt: Ctrl, Shift, Ctrl+Shift
            uint8_t m = final == '^'   ? static_cast<uint8_t>(modCtrl)
                        : final == '$' ? static_cast<uint8_t>(modShift)
                                       : static_cast<uint8_t>(modCtrl | modShift);
            if (int t = teclaTil(primeiro)) tecla(p, t, m);
            return;
        }
        case 'u':
            teclaPorCodigo(p, primeiro, mods);
            return;
        case 'Z':  // Shift+Tab
            caractere(p, 9, modShift);
            return;
        case 'I':
            if (corpo.empty() && p.foco) p.foco(true);
            return;
        case 'O':
            if (corpo.empty() && p.foco) p.foco(false);
            return;
        case 'a': case 'b': case 'c': case 'd':  // rxvt: Shift+setas
            tecla(p, teclaLetra(static_cast<unsigned char>(final - 32)), modShift);
            return;
        default:
            // Covers the arrows, Home, End and F1 to F4; an unknown final byte gives 0 and sends
            // nothing.
            if (int t = teclaLetra(final)) tecla(p, t, mods);
            return;
    }
}

void DecodificadorTeclas::verificaTempo(const ProcedimentoJanela& p, int limiteMs) {
    // The time counts from the byte that opened the sequence or character, not from the latest
    // one. The caller has to call this regularly, or a lone Esc would wait for the next byte.
    if (!pendente() || relogioMs() - inicioMs_ < limiteMs) return;
    esvazia(p);
}

// Gives up waiting and sends the bytes held so far as separate keys: a pending ESC [ becomes Esc
// and then '['.
void DecodificadorTeclas::esvazia(const ProcedimentoJanela& p) {
    if (!sequencia_.empty()) {
        // The copy lets sequencia_ be emptied before the callbacks run.
        std::string s = sequencia_;
        sequencia_.clear();
        caractere(p, 27, 0);
        for (size_t i = 1; i < s.size(); ++i) byteSimples(static_cast<unsigned char>(s[i]), 0, p);
    }
    if (faltamUtf8_ > 0) {
        faltamUtf8_ = 0;
        // An unfinished UTF-8 character goes out byte by byte, as a stray byte does in recebe.
        for (unsigned char c : utf8_) caractere(p, c, 0);
        utf8_.clear();
    }
}
