// O editor de linha falante.
#include "console/ovEditor.h"

#include <algorithm>
#include <vector>

#include "console/OvCrt.h"
#include "console/braille.h"
#include "console/escritaFalada.h"
#include "console/ovAmplia.h"
#include "console/ovRevisao.h"
#include "platform/perfil/perfil.h"
#include "platform/teclas/codigos.h"
#include "platform/teclas/teclas.h"
#include "speech/ovHora.h"
#include "speech/ovfala.h"

namespace {

// As teclas que o programa atende em todo campo (antes do editor e de quem lê).
TomaTecla teclasDoPrograma = nullptr;



// O campo cheio bipa a cada caractere a mais; o bip descarta as teclas que
// esperam, mas a digitação adiantada segue depois dele: o Enter já digitado
// ainda termina a linha.
void bipSemPerderTeclas() {
    // Codes and modifiers are saved in queue order before the beep, so that devolveTeclas can put
    // them back as they were typed.
    uint8_t codigos[capacidadeTeclas], mods[capacidadeTeclas];
    int n = teclasNoBuffer();
    for (int i = 0; i < n; ++i) codigos[i] = espiaTecla(i, mods[i]);
    bip();
    devolveTeclas(codigos, mods, n);
}

bool ehDigito(unsigned char c) { return c >= '0' && c <= '9'; }
// Bytes from 128 up count as letters, so an accented letter in the single-byte text does not split
// a word; a sign encoded there counts too.
bool ehLetra(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 128; }

// Consoantes que fazem uma sigla ser soletrada (F1).
bool ehConsoanteSigla(unsigned char c) {
    // Only ASCII letters are folded to upper case, so 'b' (98) becomes 'B' (66). W, Y and accented
    // letters are not in the list, and one of them is enough to have the item spoken as a word.
    c = static_cast<unsigned char>((c >= 'a' && c <= 'z') ? c - 32 : c);
    switch (c) {
        case 'B': case 'C': case 'D': case 'F': case 'G': case 'H': case 'J': case 'K': case 'L':
        case 'M': case 'N': case 'P': case 'Q': case 'R': case 'S': case 'T': case 'V': case 'X':
        case 'Z':
            return true;
        default:
            return false;
    }
}

// Caracteres tirados das pontas da palavra aberta com F12.
bool ehPontaEndereco(char c) {
    switch (c) {
        case '"': case '(': case '*': case '-': case '.': case '<': case '=': case '>': case '[':
        case '_': case '{':
            return true;
        default:
            return false;
    }
}

// Holds one field while it is being edited or read. campo_ is kept at exactly max_ characters,
// padded with blanks, and positions count from 1; the cursor may also stand at max_ + 1, after the
// last cell. Each round of executa scrolls, draws, reads a key and hands it to the simple or
// extended handler, which changes campo_, the cursor or the selection and answers -1 to go on or a
// code to finish. The caller's text is written only by termina.
class Edicao {
public:
    Edicao(std::string& texto, int coluna, int linha, bool editavel, int largura, int max)
        : texto_(texto), editavel_(editavel) {
        max_ = std::clamp(max, 1, maximoCampo);
        coluna_ = std::clamp(coluna, 1, colunasTela);
        linha_ = std::clamp(linha, 1, linhasTela);
        largura_ = std::min(largura, max_);
        // A field that would end exactly on the last column of the last row gives up one cell:
        // column 1 with width 80 on an 80-column screen becomes 79.
        if (linha_ == linhasTela && coluna_ + largura_ > colunasTela) --largura_;
        // o campo nunca passa da última coluna nem fica sem largura
        largura_ = std::clamp(largura_, 1, colunasTela + 1 - coluna_);
        // Text beyond max_ is cut here, and the cut form is also what termina gives back and what
        // Ctrl+U restores.
        campo_ = texto.substr(0, static_cast<size_t>(max_));
        campo_.resize(static_cast<size_t>(max_), ' ');
        inicial_ = campo_;
    }

    // Returns 0 when the caller's toma_ took the key, otherwise the code of the key that ended the
    // field; for an extended key that is the byte after the prefix.
    uint8_t executa() {
        // Lives through the whole loop and is destroyed on each return, after termina has run.
        CampoBraille campoBraille;
        for (;;) {
            rola();
            desenha();
            posicionaCursor(coluna_ + cursor_ - deslocamento_, linha_);
            uint8_t k = leTecla();
            // Speech is cut before the key is handled, so whatever the handler says next is heard.
            paraFala();
            // The modifiers go with the key just read, so they are fetched again after each
            // further leTecla.
            uint8_t mods = modificadoresAtuais();
            bool estendida = false;
            if (k == teclaEstendida::prefixo) {
                uint8_t k2 = leTecla();
                mods = modificadoresAtuais();
                if (k2 == teclaEstendida::alt('Q') || k2 == teclaEstendida::alt('W') ||
                    k2 == teclaEstendida::alt('E')) {
                    k = leTecla();  // AltGr: vale o caractere que vem depois
                    mods = modificadoresAtuais();
                } else {
                    estendida = true;
                    k = k2;
                }
            }
            // Routing is served before the program's and the caller's keys. The continue skips the
            // change to primeira_, so moving by routing does not count as the first key.
            if (estendida && k == codigoRoteamentoBraille) {
                roteia(tiraRoteamentoBraille());
                continue;
            }
            // The program's keys come first and leave the field open, with primeira_ unchanged; a
            // key taken by the caller's function closes the field.
            if (teclasDoPrograma && teclasDoPrograma(k, estendida, mods)) continue;
            if (toma_ && toma_(k, estendida, mods)) return termina(0);
            int fim = estendida ? trataEstendida(k, mods) : trataSimples(k);
            if (fim >= 0) return termina(static_cast<uint8_t>(fim));
            // Any key the editor handles ends the replace-on-first-key state: after an arrow,
            // typing inserts into the old text instead of wiping it.
            primeira_ = false;
        }
    }

    // Campo de leitura (percorreCampo): cursor inicial e as teclas do chamador.
    void defineLeitura(int cursor, TomaTecla toma) {
        // The highest position allowed is one past the last cell. This must be called before
        // executa, whose first round already draws with this cursor.
        cursor_ = std::clamp(cursor, 1, max_ + 1);
        toma_ = toma;
        primeira_ = false;  // nada a substituir: o texto só é lido
    }
    int cursor() const { return cursor_; }

private:
    char em(int p) const { return campo_[static_cast<size_t>(p - 1)]; }
    bool branco(int p) const { return em(p) == ' '; }
    // Gives 0 for a blank field, so adding 1 is always a valid cursor position: 1 when empty, 5
    // for "ab c".
    int ultimoNaoBranco() const {
        int p = max_;
        while (p >= 1 && branco(p)) --p;
        return p;
    }
    // Seleção ativa (pode estar vazia) e seleção com algum caractere.
    bool selecaoAtiva() const { return selIni_ > 0; }
    // An active selection with equal ends holds no character; Shift has set the anchor but the
    // cursor has not left it.
    bool temSelecao() const { return selIni_ > 0 && selIni_ != selFim_; }
    void limpaSelecao() { selIni_ = selFim_ = 0; }
    // Seleção com as pontas em ordem: [a, b).
    void selecaoOrdenada(int& a, int& b) const {
        a = std::min(selIni_, selFim_);
        b = std::max(selIni_, selFim_);
    }

    // The cursor may rest one cell past the visible part. With width 10 and offset 1, position 11
    // does not scroll, while position 12 moves the offset to 2. Since the cursor stops at max_ +
    // 1, the visible part is always a full width of campo_.
    void rola() {
        if (cursor_ < deslocamento_) deslocamento_ = cursor_;
        if (deslocamento_ + largura_ < cursor_) deslocamento_ = cursor_ - largura_;
    }

    // Mostra o trecho visível, com a seleção em vídeo inverso (as cores do
    // texto trocadas: legível com pouca visão em qualquer par de cores).
    void desenha() {
        std::string parte = campo_.substr(static_cast<size_t>(deslocamento_ - 1), static_cast<size_t>(largura_));
        // The magnifier gets only the visible part, with the cursor counted from its start.
        ampliacaoMostra(parte, cursor_ - deslocamento_ + 1, linha_);
        // Braille gets the whole field and the field position, which is why roteia can use the
        // position it receives without adding the offset.
        mostraBraille(campo_, cursor_);
        uint8_t normal = atributoTexto();
        std::vector<uint8_t> atributos(parte.size(), normal);
        if (temSelecao()) {
            int a, b;
            selecaoOrdenada(a, b);
            // Swapping the two halves of the attribute swaps text and background: 0x1E becomes
            // 0xE1.
            uint8_t realce = static_cast<uint8_t>(((normal & 0x0F) << 4) | (normal >> 4));
            // Only the overlap of the selection [a, b) with the visible part is marked; the index
            // into atributos is relative to the offset.
            for (int p = std::max(a, deslocamento_); p < std::min(b, deslocamento_ + largura_); ++p)
                atributos[static_cast<size_t>(p - deslocamento_)] = realce;
        }
        escreveCelulas(coluna_, linha_, parte, atributos.data());
        // The rest of the row, up to the last screen column, is blanked on every draw, so nothing
        // can be kept to the right of a field. At column 11 with width 20 on 80 columns, that is
        // 80 + 1 - 11 - 20 = 50 cells.
        if (coluna_ + largura_ <= colunasTela) {
            std::string resto(static_cast<size_t>(colunasTela + 1 - coluna_ - largura_), ' ');
            std::vector<uint8_t> a(resto.size(), normal);
            escreveCelulas(coluna_ + largura_, linha_, resto, a.data());
        }
    }

    // A tecla de roteamento da linha braille: o cursor vai à cela e a fala diz o caractere.
    void roteia(int p) {
        if (p < 1) return;
        limpaSelecao();
        // When editing, the cursor goes no further than just after the text; when reading, it may
        // go to any cell.
        cursor_ = std::min(p, editavel_ ? ultimoNaoBranco() + 1 : max_);
        // Past the text the cursor moves without speech.
        if (cursor_ <= ultimoNaoBranco()) falaLetra(static_cast<uint8_t>(em(cursor_)));
    }

    // Shows the start of the field again without highlight, puts the cursor at its first column
    // and stores the text without trailing blanks, so blanks typed at the end are lost. This
    // happens for every ending key, Esc included: a caller that wants to cancel must discard the
    // text itself, as leLinhaFala does.
    uint8_t termina(uint8_t codigo) {
        std::string parte = campo_.substr(0, static_cast<size_t>(largura_));
        std::vector<uint8_t> a(parte.size(), atributoTexto());
        escreveCelulas(coluna_, linha_, parte, a.data());
        posicionaCursor(coluna_, linha_);
        ampliacaoApaga();
        size_t fim = campo_.find_last_not_of(' ');
        texto_ = fim == std::string::npos ? std::string() : campo_.substr(0, fim + 1);
        return codigo;
    }

    // --- teclas simples ---------------------------------------------------------
    int trataSimples(uint8_t k) {
        // The selection is dropped before the key acts, so typing does not replace it and
        // Backspace removes a single character. Copy and paste are spared because they work on it.
        if (k != teclaControle::ctrl('C') && k != teclaControle::ctrl('V')) limpaSelecao();
        switch (k) {
            case teclaControle::enter:
            case teclaControle::esc:
            case teclaControle::tab:
            case teclaControle::ctrlEnter:
                return k;
            case teclaControle::ctrl('B'):
                // With the battery report in the profile, the key ends the field and goes to the
                // caller.
                if (perfil.relatorioBateria) return k;
                break;
            case teclaControle::ctrl('C'):
                copia();
                return -1;
            case teclaControle::ctrl('V'):
                cola();
                return -1;
            case teclaControle::retrocesso:
                if (cursor_ == 1) bip();
                else {
                    // Backspace is a step left followed by a delete in place. In a read-only field
                    // apagaNoCursor does nothing, so only the step remains.
                    --cursor_;
                    apagaNoCursor(true);
                }
                return -1;
            case teclaControle::ctrlRetrocesso:
                apagaPalavra();
                return -1;
            case teclaControle::ctrl('D'):
                if (editavel_) {
                    // With the cursor past the last cell the range is empty and only the sound is
                    // produced.
                    std::fill(campo_.begin() + (cursor_ - 1), campo_.end(), ' ');
                    tocaSom("_APFCPO");
                }
                return -1;
            case teclaControle::ctrl('S'):
                if (editavel_) {
                    // Removes what lies before the cursor: "abcdef" with the cursor at 4 becomes
                    // "def".
                    campo_.erase(0, static_cast<size_t>(cursor_ - 1));
                    campo_.resize(static_cast<size_t>(max_), ' ');
                    cursor_ = 1;
                    tocaSom("_APICPO");
                }
                return -1;
            case teclaControle::ctrl('Y'):
                if (editavel_) {
                    std::fill(campo_.begin(), campo_.end(), ' ');
                    cursor_ = 1;
                    tocaSom("_CPOAPA");
                }
                return -1;
            case teclaControle::ctrl('U'):
                if (editavel_) {
                    // Returns to the text as it was when the field opened, whatever was typed,
                    // pasted or erased since.
                    campo_ = inicial_;
                    cursor_ = 1;
                    bip();
                    bip();
                    bip();
                }
                return -1;
            case teclaControle::ctrl('K'):
                fala(std::to_string(cursor_));
                return -1;
            case teclaControle::ctrl('\\'): {
                size_t fim = campo_.find_last_not_of(' ');
                if (fim != std::string::npos) falaDtmf(campo_.substr(0, fim + 1));
                return -1;
            }
            default:
                break;
        }
        // Control codes not handled above arrive here too. digita writes nothing for them, but as
        // the first key over existing text they still give the two clicks.
        digita(k);
        return -1;
    }

    void digita(uint8_t c) {
        // When the first key meets text from the cursor on, two clicks warn of it and a printable
        // character replaces the whole field.
        if (primeira_) {
            bool temTexto = false;
            for (int p = cursor_; p <= max_ && !temTexto; ++p) temTexto = !branco(p);
            if (temTexto) {
                clique();
                clique();
                if (c >= 32 && editavel_) std::fill(campo_.begin(), campo_.end(), ' ');
            }
        }
        if (c < 32 || !editavel_) return;
        // Only a cursor past the last cell is refused. Inside a full field the insertion goes
        // ahead.
        if (cursor_ > max_) {
            bipSemPerderTeclas();
            return;
        }
        campo_.insert(campo_.begin() + (cursor_ - 1), static_cast<char>(c));
        // Dropping the last character keeps the length at max_. With max_ = 5, typing X at
        // position 2 of "abcde" gives "aXbcd".
        campo_.pop_back();
        int col = cursor_ - deslocamento_;
        // A character typed just past the visible part is not written here; the next round scrolls
        // and draws it.
        if (col >= 0 && col < largura_) {
            // escrito sempre, mesmo um branco sobre um branco: o eco da frente texto é o que se escreve
            posicionaCursor(coluna_ + col, linha_);
            escreveCaractere(static_cast<char>(c));
        }
        if (ecoDigitacao()) falaLetra(c);
        ++cursor_;
    }

    // Apaga o caractere no cursor (o resto anda para a esquerda).
    void apagaNoCursor(bool somApaga) {
        if (!editavel_ || cursor_ > max_) return;
        // Kept before the erase because it is spoken last, after the redraw and the sound.
        char c = em(cursor_);
        campo_.erase(static_cast<size_t>(cursor_ - 1), 1);
        // The blank added at the end restores the length of max_.
        campo_ += ' ';
        desenha();
        if (somApaga) tocaSom("_DEL");
        falaLetra(static_cast<uint8_t>(c));
    }

    // --- palavras ------------------------------------------------------------------
    // Posição da próxima palavra; fimTexto quando passou do fim do texto.
    int posicaoPalavraDireita(bool& fimTexto) const {
        int L = ultimoNaoBranco();
        int p = cursor_;
        if (p <= max_) {
            if (ehDigito(static_cast<unsigned char>(em(p)))) {
                while (p <= max_ && ehDigito(static_cast<unsigned char>(em(p)))) ++p;
            } else if (!branco(p)) {
                ++p;
                while (p <= max_ && ehLetra(static_cast<unsigned char>(em(p)))) ++p;
            }
            while (p <= max_ && branco(p)) ++p;
        }
        fimTexto = p > L;
        return fimTexto ? L + 1 : p;
    }

    // Começo da palavra à esquerda; inicio quando chegou ao começo do campo.
    int posicaoPalavraEsquerda(bool& inicio) const {
        int p = cursor_ - 1;
        while (p >= 1 && branco(p)) --p;
        if (p >= 1) {
            if (ehDigito(static_cast<unsigned char>(em(p)))) {
                while (p >= 1 && ehDigito(static_cast<unsigned char>(em(p)))) --p;
            } else {
                --p;
                while (p >= 1 && ehLetra(static_cast<unsigned char>(em(p)))) --p;
            }
        }
        inicio = p < 1;
        return inicio ? 1 : p + 1;
    }

    void palavraDireita() {
        bool fim;
        cursor_ = posicaoPalavraDireita(fim);
        // The beep means the cursor now stands just after the text instead of on another word.
        if (fim) bip();
        else clique();
    }

    void palavraEsquerda() {
        bool inicio;
        cursor_ = posicaoPalavraEsquerda(inicio);
        // Landing on position 1 beeps even when a word starts there.
        if (inicio) bip();
        else clique();
    }

    // Ctrl+Backspace: apaga do começo da palavra até o começo da seguinte.
    // Depois do fim do texto (brancos à esquerda do cursor, nada à direita)
    // a palavra apagada é a última. As idas e voltas são caladas; só se
    // ouvem os caracteres apagados.
    void apagaPalavra() {
        bool extremo;
        int ultimo = ultimoNaoBranco();
        // At the start of a word, with a blank on the left and text ahead, the cursor stays and
        // the word under it is erased. In "um dois tres" with the cursor at 6 it goes back to 4,
        // the next word starts at 9, and five deletions leave "um tres".
        if (cursor_ > 1 && (!branco(cursor_ - 1) || (ultimo >= 1 && cursor_ > ultimo)))
            cursor_ = posicaoPalavraEsquerda(extremo);
        int inicio = cursor_;
        int proxima = posicaoPalavraDireita(extremo);
        // The text closes up at each deletion, so the cursor stays put while the count runs; the
        // delete sound is played for the first one only.
        for (int i = 0; i < proxima - inicio; ++i) apagaNoCursor(i == 0);
        cursor_ = inicio;
    }

    // F1: fala o próximo número, palavra ou sinal e passa por ele.
    void proximoItem() {
        int p = cursor_;
        while (p <= max_ && branco(p)) ++p;
        if (p > max_) {
            bip();
            return;
        }
        unsigned char c = static_cast<unsigned char>(em(p));
        int q = p;
        // A minus sign is joined to the digits after it: in "-12 abc" the first item is "-12" and
        // the cursor goes to 4. A minus without digits is spoken alone.
        if (ehDigito(c) || c == '-') {
            if (c == '-') ++q;
            while (q <= max_ && ehDigito(static_cast<unsigned char>(em(q)))) ++q;
            fala(campo_.substr(static_cast<size_t>(p - 1), static_cast<size_t>(q - p)));
        } else if (ehLetra(c)) {
            while (q <= max_ && ehLetra(static_cast<unsigned char>(em(q)))) ++q;
            std::string item = campo_.substr(static_cast<size_t>(p - 1), static_cast<size_t>(q - p));
            // An item made only of listed consonants, such as "CPF", is spelled; one vowel makes
            // it a word.
            bool soConsoantes = std::all_of(item.begin(), item.end(),
                                            [](char x) { return ehConsoanteSigla(static_cast<unsigned char>(x)); });
            if (soConsoantes) soletra(item);
            else fala(item);
        } else {
            q = p + 1;
            soletra(std::string(1, static_cast<char>(c)));
        }
        cursor_ = q;
    }

    // F12: abre a palavra em volta do cursor como endereço.
    void abrePalavra() {
        // The word is the run of non-blanks touching the cursor, so it is also found when the
        // cursor stands just after it. The limits keep em within the field when the cursor is at
        // max_ + 1.
        int a = std::min(cursor_, max_);
        while (a > 1 && !branco(a - 1)) --a;
        int b = std::min(cursor_, max_ + 1);
        while (b <= max_ && !branco(b)) ++b;
        std::string palavra = campo_.substr(static_cast<size_t>(a - 1), static_cast<size_t>(std::max(0, b - a)));
        // Both ends are trimmed with the same set: "<abc>." leaves "abc". If nothing remains,
        // there is only the beep.
        size_t i = 0, j = palavra.size();
        while (i < j && (palavra[i] == ' ' || ehPontaEndereco(palavra[i]))) ++i;
        while (j > i && (palavra[j - 1] == ' ' || ehPontaEndereco(palavra[j - 1]))) --j;
        if (i < j) abreEndereco(palavra.substr(i, j - i));
        else bip();
    }

    // --- área de transferência -------------------------------------------------------
    void copia() {
        std::string t;
        int a, b;
        selecaoOrdenada(a, b);
        // A selection is copied exactly; without one, the whole text goes with a line end, so an
        // empty field copies only the line end.
        if (temSelecao()) {
            t = campo_.substr(static_cast<size_t>(a - 1), static_cast<size_t>(b - a));
        } else {
            size_t fim = campo_.find_last_not_of(' ');
            t = fim == std::string::npos ? std::string() : campo_.substr(0, fim + 1);
            t += "\r\n";
        }
        copiaTexto(t);
    }

    void cola() {
        std::string t = colaTexto(static_cast<size_t>(max_) + 1);
        // Only the first line is pasted. This also removes the line end that copia adds to a whole
        // field.
        size_t corte = t.find_first_of("\r\n");
        if (corte != std::string::npos) t.resize(corte);
        if (primeira_) {
            clique();
            clique();
            std::fill(campo_.begin(), campo_.end(), ' ');
        }
        int a, b;
        // A selection is replaced; otherwise a and b coincide and the text is inserted at the
        // cursor. In "abcdef" with [2, 4) selected, pasting "XY" gives "aXYdef".
        if (temSelecao()) {
            selecaoOrdenada(a, b);
            cursor_ = a;
        } else {
            a = b = cursor_;
        }
        std::string novo = campo_.substr(0, static_cast<size_t>(a - 1)) + t;
        if (b <= max_) novo += campo_.substr(static_cast<size_t>(b - 1));
        // What no longer fits in max_ is cut from the end, and a shorter result is padded again.
        novo.resize(static_cast<size_t>(max_), ' ');
        campo_ = novo;
        // The pasted stretch becomes the selection, while the cursor stays at its start.
        selIni_ = a;
        selFim_ = a + static_cast<int>(t.size());
    }

    // --- teclas estendidas -------------------------------------------------------------
    int trataEstendida(uint8_t k, uint8_t mods) {
        bool shift = mods & modShift;
        bool area = k == teclaEstendida::shiftInsere || k == teclaEstendida::ctrlInsere;
        int antes = cursor_;
        int fim = executaEstendida(k, mods);
        // A key that ends the field leaves before the selection is touched.
        if (fim >= 0) return fim;
        // The clipboard keys skip this step, so Ctrl+Insert leaves the selected text selected.
        if (!area) {
            if (shift) {
                if (!selecaoAtiva()) selIni_ = antes;
            } else {
                limpaSelecao();
            }
        }
        if (shift && selecaoAtiva()) selFim_ = cursor_;
        return -1;
    }

    // Returns -1 when the key was handled here and the key itself when it must end the field and
    // go to the caller.
    int executaEstendida(uint8_t k, uint8_t mods) {
        switch (k) {
            case teclaEstendida::inicio:
                cursor_ = 1;
                break;
            case teclaEstendida::fim:
                cursor_ = ultimoNaoBranco() + 1;
                break;
            case teclaEstendida::esquerda:
                if (cursor_ == 1) bip();
                else {
                    --cursor_;
                    falaLetra(static_cast<uint8_t>(em(cursor_)));
                }
                break;
            case teclaEstendida::direita:
                // The right arrow stops just after the last non-blank, even if the field has more
                // cells.
                if (cursor_ > ultimoNaoBranco()) bip();
                else {
                    unsigned char c = static_cast<unsigned char>(em(cursor_));
                    // With Alt, an ASCII letter plays the sound named by its code, "_FON97" for
                    // 'a'; other characters are spoken as usual.
                    if ((mods & modAlt) && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
                        tocaSom("_FON" + std::to_string(c));
                    else falaLetra(c);
                    ++cursor_;
                }
                break;
            case teclaEstendida::ctrlEsquerda:
                palavraEsquerda();
                break;
            case teclaEstendida::ctrlDireita:
                palavraDireita();
                break;
            case teclaEstendida::apaga:
                apagaTecla();
                break;
            case teclaEstendida::f1:
                proximoItem();
                break;
            case teclaEstendida::ctrlF1: {
                size_t fim = campo_.find_last_not_of(' ');
                if (fim != std::string::npos) fala(campo_.substr(0, fim + 1));
                break;
            }
            case teclaEstendida::f4:
                // The echo is switched first, so the sound on the next line reflects the new
                // state.
                defineEcoDigitacao(!ecoDigitacao());
                tocaSom(ecoDigitacao() ? "_FALACI" : "_FALDLG");
                break;
            case teclaEstendida::ctrlF4:
                mudaVelocidade();
                break;
            case teclaEstendida::f8:
                falaHoraAtual();
                break;
            case teclaEstendida::ctrlF8:
                falaDataAtual();
                break;
            case teclaEstendida::ctrlF9:
                // Without Alt the key belongs to the caller; with Alt the screen review runs and
                // the field goes on afterwards.
                if (!(mods & modAlt)) return k;
                revisaTela();
                break;
            case teclaEstendida::ctrlF11:
                if (!perfil.relatorioBateria) return k;
                falaBateria();
                break;
            case teclaEstendida::f12:
                abrePalavra();
                break;
            case teclaEstendida::ctrlInsere:
                copia();
                break;
            case teclaEstendida::shiftInsere:
                cola();
                break;
            default:
                // Alt with a digit is swallowed without effect. The test relies on the codes
                // running in keyboard order, from 1 to 9 and then 0. Every other unlisted key ends
                // the field.
                if (k >= teclaEstendida::alt('1') && k <= teclaEstendida::alt('0')) break;
                return k;
        }
        return -1;
    }

    // Delete: sem seleção apaga no cursor; com seleção apaga a seleção.
    void apagaTecla() {
        int a, b;
        selecaoOrdenada(a, b);
        if (!temSelecao()) {
            apagaNoCursor(true);
            return;
        }
        // Each deletion pulls the next selected character to position a, so b - a deletions there
        // remove the selection. The sound is played once, and each character is still spoken.
        cursor_ = a;
        tocaSom("_DEL");
        for (int i = a; i < b; ++i) apagaNoCursor(false);
        // Nothing is left selected, but with Shift held this point remains the anchor for the next
        // movement.
        selIni_ = selFim_ = cursor_;
    }

    // Ctrl+F4: a tecla seguinte dá a nova velocidade da fala.
    void mudaVelocidade() {
        tocaSom("_VELOC");
        uint8_t k;
        // Reads until no key is waiting, so with several keys typed ahead only the last one
        // counts.
        do {
            k = leTeclaFala();
        } while (teclaPronta());
        if (k == teclaControle::esc || k == teclaControle::enter) return;
        // The sound folder is fetched before speech is shut down, because iniciaFala needs it to
        // start again. The digit gives the speed: '7' is 55 - 48 = 7.
        std::string pasta = pastaSons();
        terminaFala();
        iniciaFala(k - '0', pasta);
    }

    // Refers to the caller's string, which must outlive this object.
    std::string& texto_;
    std::string campo_, inicial_;
    int max_ = 1, coluna_ = 1, linha_ = 1, largura_ = 1;
    bool editavel_ = true;
    // deslocamento_ is the field position shown in the first visible cell.
    int cursor_ = 1, deslocamento_ = 1;
    // selIni_ is the anchor and selFim_ the moving end, which may be the smaller one; selIni_ = 0
    // means no selection.
    int selIni_ = 0, selFim_ = 0;
    bool primeira_ = true;
    TomaTecla toma_ = nullptr;
};

}  // namespace

// Applies to every field from then on; the previous function is returned so the caller can restore
// it, and nullptr turns the program's keys off.
TomaTecla defineTeclasDoEditor(TomaTecla teclas) {
    TomaTecla anteriores = teclasDoPrograma;
    teclasDoPrograma = teclas;
    return anteriores;
}

uint8_t editaCampo(std::string& texto, int coluna, int linha, bool editavel, int largura, int max) {
    Edicao e(texto, coluna, linha, editavel, largura, max);
    return e.executa();
}

uint8_t percorreCampo(const std::string& texto, int coluna, int linha, int largura, int max, int& cursor,
                      TomaTecla tomaTecla) {
    // termina writes to the string it was given, so the reading works on a copy and the caller's
    // text stays intact. The cursor goes in and comes back, letting a caller resume at the same
    // place.
    std::string copia = texto;
    Edicao e(copia, coluna, linha, false, largura, max);
    e.defineLeitura(cursor, tomaTecla);
    uint8_t r = e.executa();
    cursor = e.cursor();
    return r;
}

uint8_t editaLinha(std::string& texto, int coluna, int linha, bool editavel, int max) {
    // The width leaves the last columns free: 78 from column 1. From column 79 on it would be zero
    // or less, and the constructor raises it to 1.
    return editaCampo(texto, coluna, linha, editavel, 79 - coluna, max);
}

void leLinhaFala(std::string& texto) {
    texto.clear();
    // Limited to the screen width, since the cursor column may be reported past the last one.
    int coluna = std::min(colunaCursor(), colunasTela);
    int linha = linhaCursor();
    uint8_t k = editaLinha(texto, coluna, linha, true, 255);
    if (k == teclaControle::esc) {
        // Blanks only as much as the text occupied, stopping at the end of the row. After Esc the
        // result is the same as for an empty line, and both end with a line break.
        int n = std::min<int>(static_cast<int>(texto.size()), colunasTela + 1 - coluna);
        if (n > 0) {
            std::vector<uint8_t> a(static_cast<size_t>(n), atributoTexto());
            escreveCelulas(coluna, linha, std::string(static_cast<size_t>(n), ' '), a.data());
        }
        posicionaCursor(coluna, linha);
        texto.clear();
    }
    escreveTela("\r\n", 2);
}

// Writes only the cells whose character or attribute differs from the screen, grouped in runs of
// one attribute: "cama" over "casa" in the same colours writes just the "m". atributos needs one
// entry per character, and cells past the last column are dropped. The text attribute is restored
// at the end, but the cursor is not, so callers place it afterwards.
void escreveCelulas(int coluna, int linha, const std::string& texto, const uint8_t* atributos) {
    iniciaJanela();
    uint8_t salvo = atributoTexto();
    int n = static_cast<int>(texto.size());
    int i = 0;
    while (i < n) {
        auto difere = [&](int j) {
            return caractereNaTela(linha, coluna + j) != texto[static_cast<size_t>(j)] ||
                   atributoNaTela(linha, coluna + j) != atributos[j];
        };
        if (coluna + i > colunasTela) break;
        if (!difere(i)) {
            ++i;
            continue;
        }
        // trecho de células diferentes com o mesmo atributo
        int j = i + 1;
        while (j < n && coluna + j <= colunasTela && difere(j) && atributos[j] == atributos[i]) ++j;
        posicionaCursor(coluna + i, linha);
        defineAtributoTexto(atributos[i]);
        escreveTela(texto.data() + i, static_cast<size_t>(j - i));
        i = j;
    }
    defineAtributoTexto(salvo);
}
