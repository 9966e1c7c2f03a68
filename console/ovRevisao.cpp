// A revisão de tela falada.
#include "console/ovRevisao.h"

#include <algorithm>
#include <string>

#include "console/OvCrt.h"
#include "console/braille.h"
#include "console/ovAmplia.h"
#include "platform/laco/laco.h"
#include "platform/teclas/codigos.h"
#include "platform/teclas/teclas.h"
#include "platform/texto/texto.h"
#include "speech/ovfala.h"

namespace {


// Runs a review cursor over the console grid and speaks what it passes. Each turn of the loop in
// executa places the console cursor, shows the line on the magnifier and in braille, reads one key
// and hands it to the handler for plain or extended keys. The handlers may move linha_ and coluna_
// past the edges; mantemNaTela brings them back before the next turn. Region reading borrows the
// same two fields as its working position and restores them when the cursor must stay. The search
// text lives outside the class because every review builds a new object.
std::string textoProcurado;  // sobrevive de uma revisão para a outra

bool ehPalavra(unsigned char c) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    // Setting bit 0x20 folds an accented capital onto its small letter, 0xC7 to 0xE7 for instance,
    // so one list serves both cases. A letter outside the list, such as 0xFC, ends a word in
    // proximaPalavra.
    switch (c | 0x20) {  // À Á Â Ã Ç É Ê Í Ñ Ó Ô Õ Ú e as minúsculas
        case 0xE0: case 0xE1: case 0xE2: case 0xE3: case 0xE7: case 0xE9: case 0xEA: case 0xED:
        case 0xF1: case 0xF3: case 0xF4: case 0xF5: case 0xFA:
            return c >= 0xC0;
        default:
            return false;
    }
}

// Y and W count as consonants here. proximaPalavra spells a word out only when this holds for all
// its characters, so one vowel or digit is enough to have it spoken whole.
bool ehConsoante(unsigned char c) {
    c = maiuscula(c);
    if (c < 'A' || c > 'Z') return false;
    return c != 'A' && c != 'E' && c != 'I' && c != 'O' && c != 'U';
}

// Separadores de campo. A faixa 176..223 das molduras da página OEM não vale
// aqui: na página ANSI do console ela é de letras acentuadas.
bool ehSeparador(unsigned char c) { return c == '!' || c == ':' || c == '?' || c == '|'; }

class Revisao {
public:
    void executa() {
        bip();
        linha_ = linhaCursor();
        coluna_ = colunaCursor();
        // Kept apart from the working position so that Esc can put the console cursor back where
        // the caller had it.
        int linhaOriginal = linha_, colunaOriginal = coluna_;
        for (;;) {
            posicionaCursor(coluna_, linha_);
            mostraLinha(linha_);
            uint8_t k = leTecla();
            uint8_t mods = modificadoresAtuais();
            bool fim = false;
            // An extended key arrives as two codes, the prefix and then the key itself. Both are
            // read in the same turn, otherwise the second would be taken for a plain key.
            if (k == teclaEstendida::prefixo) {
                uint8_t k2 = leTecla();
                trataEstendida(k2, modificadoresAtuais());
            } else {
                fim = trataSimples(k, mods);
            }
            if (fim) {
                bip();
                bip();
                ampliacaoApaga();
                posicionaCursor(colunaOriginal, linhaOriginal);
                return;
            }
            mantemNaTela();
        }
    }

private:
    static char em(int linha, int coluna) { return caractereNaTela(linha, coluna); }
    static bool branco(int linha, int coluna) { return em(linha, coluna) == ' '; }

    // Coluna depois do último caractere não branco (1 numa linha em branco).
    static int fimDaLinha(int linha) {
        // Scans back from the right edge. Text that reaches column 80 gives 81, one past the grid,
        // which mantemNaTela accepts as a column.
        int c = colunasTela;
        while (c >= 1 && branco(linha, c)) --c;
        return c + 1;
    }

    // Column 81 is allowed so the cursor can stand after a full line, but anything beyond it goes
    // to 80: a jump to column 99 ends at 80. Each correction also drops the waiting keys and
    // beeps, so a jump wrong in both line and column beeps twice.
    void mantemNaTela() {
        auto corrige = [](int& v, int minimo, int maximo, int acima) {
            if (v >= minimo && v <= maximo) return;
            v = v < minimo ? minimo : acima;
            descartaTeclas();
            bip();
        };
        corrige(coluna_, 1, colunasTela + 1, colunasTela);
        corrige(linha_, 1, linhasTela, linhasTela);
    }

    // A linha na lupa: sem os brancos do começo, com a coluna contada nela.
    void mostraLinha(int linha) {
        std::string s;
        for (int c = 1; c <= colunasTela; ++c) s += em(linha, c);
        size_t inicio = s.find_first_not_of(' ');
        // On a blank line the start becomes the full length, so substr below yields an empty
        // string instead of throwing on npos.
        if (inicio == std::string::npos) inicio = s.size();
        // With four leading blanks inicio is 4, so screen column 7 becomes column 3 of the trimmed
        // text. A cursor inside the leading blanks would give less than 1 and is shown at 1.
        int p = coluna_ - static_cast<int>(inicio);
        ampliacaoMostra(s.substr(inicio), p < 1 ? 1 : p, linha);
        // Braille gets the untrimmed line, so its column is the screen column, capped because the
        // cursor may stand at 81.
        mostraBraille(s, linha == linha_ ? std::min(coluna_, colunasTela) : 0);
    }

    // --- campos ----------------------------------------------------------------
    bool mesmoCampo(int coluna, uint8_t atributo) const {
        // A field is a run of cells with the same attribute and no separator in between. Only the
        // neighbours are tested, so a cursor standing on a separator still belongs to the field it
        // starts from.
        return atributoNaTela(linha_, coluna) == atributo && !ehSeparador(static_cast<unsigned char>(em(linha_, coluna)));
    }
    int primeiraDoCampo() const {
        int c = std::min(coluna_, colunasTela);
        uint8_t a = atributoNaTela(linha_, c);
        while (c > 1 && mesmoCampo(c - 1, a)) --c;
        return c;
    }
    int ultimaDoCampo() const {
        int c = std::min(coluna_, colunasTela);
        uint8_t a = atributoNaTela(linha_, c);
        while (c < colunasTela && mesmoCampo(c + 1, a)) ++c;
        return c;
    }

    // --- palavras ----------------------------------------------------------------
    // Fala a palavra na posição de revisão e passa por ela; falso quando não
    // havia nada até o fim da linha.
    bool proximaPalavra() {
        while (coluna_ <= colunasTela && branco(linha_, coluna_)) ++coluna_;
        if (coluna_ > colunasTela) return false;
        // The first character is taken whatever it is, so a sign stays attached to the word after
        // it: "(abc" is spoken as one piece.
        std::string t(1, em(linha_, coluna_));
        int c = coluna_ + 1;
        while (c <= colunasTela && ehPalavra(static_cast<unsigned char>(em(linha_, c)))) t += em(linha_, c++);
        // A lone sign takes in up to two equal neighbours, so a rule of five dashes is read as
        // three and then two.
        if (t.size() == 1)
            while (c <= colunasTela && t.size() < 3 && em(linha_, c) == t[0]) t += em(linha_, c++);
        coluna_ = c;
        posicionaCursor(coluna_, linha_);
        bool sigla = t.size() > 1 && std::all_of(t.begin(), t.end(), [](char x) {
                         return ehConsoante(static_cast<unsigned char>(x));
                     });
        if (sigla) soletra(t);
        else fala(t);
        return true;
    }

    // Words end only at blanks here, unlike in proximaPalavra, so "a-b" is one step. The cursor
    // lands on the first character of the word; a word that starts in column 1 gives a beep
    // instead of the click, to tell that the line begins there.
    void palavraEsquerda() {
        int c = coluna_ - 1;
        while (c >= 1 && branco(linha_, c)) --c;
        if (c < 1) {
            bip();
            coluna_ = 1;
            return;
        }
        while (c >= 1 && !branco(linha_, c)) --c;
        coluna_ = c + 1;
        if (c < 1) bip();
        else clique();
    }

    // Leaves the current word, then the blanks after it. When no other word follows, it beeps and
    // stops just after the last text of the line.
    void palavraDireita() {
        int c = coluna_;
        while (c <= colunasTela && !branco(linha_, c)) ++c;
        while (c <= colunasTela && branco(linha_, c)) ++c;
        if (c > colunasTela) {
            bip();
            coluna_ = fimDaLinha(linha_);
        } else {
            coluna_ = c;
            clique();
        }
    }

    // --- leitura de regiões --------------------------------------------------------
    void leRegiao(int l1, int c1, int l2, int c2, bool mantem) {
        // An empty stretch on a single line, such as the part before a cursor in column 1 (c1 = 1,
        // c2 = 0), only beeps and moves nothing.
        if (l1 == l2 && c2 < c1) {
            bip();
            return;
        }
        int linhaSalva = linha_, colunaSalva = coluna_;
        linha_ = l1;
        coluna_ = c1;
        int ultima = colunasTela;
        for (int l = l1; l <= l2; ++l) {
            linha_ = l;
            ultima = l == l2 ? c2 : colunasTela;
            mostraLinha(l);
            // Without the recorded voice the whole slice goes to speech in one call. With it the
            // words go one by one, so a waiting key can stop the reading between two words.
            if (!vozGravadaAtiva()) {
                std::string s;
                for (int c = std::max(coluna_, 1); c <= std::min(ultima, colunasTela); ++c) s += em(l, c);
                fala(s);
                coluna_ = ultima + 1;
            } else {
                // The limit is tested only where a word starts: with ultima at 10, a word from
                // column 9 to 14 is still spoken to its end. The blanks are skipped inside the
                // loop so that the test sees the start of the next word.
                while (coluna_ <= ultima && !teclaPronta()) {
                    if (!proximaPalavra()) break;
                    while (coluna_ <= colunasTela && branco(linha_, coluna_)) ++coluna_;
                }
            }
            // Leaving before the column is reset keeps the cursor at the point reached, which
            // matters for the regions read with mantem false.
            if (teclaPronta()) break;
            coluna_ = 1;
            clique();
        }
        while (falando()) esperaMensagem(50);
        if (ultima >= colunasTela) coluna_ = fimDaLinha(linha_);
        if (mantem) {
            linha_ = linhaSalva;
            coluna_ = colunaSalva;
        }
    }

    void leLinhaToda() { leRegiao(linha_, 1, linha_, colunasTela, true); }

    // Comandos de duas letras: I, T (ou L), F e depois C, L ou T.
    void comandoDuasLetras(uint8_t primeira) {
        uint8_t k = leTecla();
        if (k == teclaEstendida::prefixo) {
            // The second code of the extended key has to be consumed too, or the main loop would
            // run it as a command.
            leTecla();
            invalida();
            return;
        }
        unsigned char a = maiuscula(primeira), b = maiuscula(k);
        if (a == 'L') a = 'T';
        if ((a != 'I' && a != 'T' && a != 'F') || (b != 'C' && b != 'L' && b != 'T')) {
            invalida();
            return;
        }
        // The character under the cursor belongs to F and not to I, so the two parts never
        // overlap. Screen readings move the cursor along, while line and field readings leave it
        // in place.
        int antes = coluna_ - 1;
        int col = std::min(coluna_, colunasTela + 1);
        if (a == 'I') {
            if (b == 'T') leRegiao(1, 1, linha_, antes, false);
            else if (b == 'L') leRegiao(linha_, 1, linha_, antes, true);
            else leRegiao(linha_, primeiraDoCampo(), linha_, antes, true);
        } else if (a == 'T') {
            if (b == 'T') leRegiao(1, 1, linhasTela, colunasTela, false);
            else if (b == 'L') leLinhaToda();
            else leRegiao(linha_, primeiraDoCampo(), linha_, ultimaDoCampo(), true);
        } else {
            if (b == 'T') leRegiao(linha_, col, linhasTela, colunasTela, false);
            else if (b == 'L') leRegiao(linha_, col, linha_, colunasTela, true);
            else leRegiao(linha_, col, linha_, ultimaDoCampo(), true);
        }
    }

    static void invalida() {
        bip();
        clique();
        bip();
    }

    // --- procura e salto -------------------------------------------------------------
    void novaProcura() {
        fala("Qual texto");
        // The old text is dropped before the first key, so it is gone even when Esc leaves without
        // searching. Enter on an empty text reaches procura, which answers with two beeps.
        textoProcurado.clear();
        for (;;) {
            uint8_t k = leTecla();
            if (k == teclaEstendida::prefixo) {
                leTecla();  // teclas estendidas não entram no texto
                continue;
            }
            if (k == teclaControle::esc) return;
            if (k == teclaControle::enter) break;
            if (k == teclaControle::retrocesso) {
                if (!textoProcurado.empty()) {
                    tocaSom("_DEL");
                    falaLetra(static_cast<uint8_t>(textoProcurado.back()));
                    textoProcurado.pop_back();
                }
            } else {
                textoProcurado += static_cast<char>(k);
                falaLetra(k);
            }
        }
        procura();
    }

    // Looks from the current line down to the last without wrapping, with exact case and only
    // inside single lines. When nothing matches, the position stays as it was.
    void procura() {
        if (!textoProcurado.empty()) {
            for (int l = linha_; l <= linhasTela; ++l) {
                std::string s;
                for (int c = 1; c <= colunasTela; ++c) s += em(l, c);
                // na linha da revisão a procura começa depois do cursor
                if (l == linha_) std::fill_n(s.begin(), std::min(coluna_, colunasTela), '\0');
                // The passed cells were blanked rather than cut off, so index p still means column
                // p + 1. With the cursor in column 10 the earliest match is at column 11, and
                // repeating the search moves on to the next one.
                size_t p = s.find(textoProcurado);
                if (p != std::string::npos) {
                    linha_ = l;
                    coluna_ = static_cast<int>(p) + 1;
                    clique();
                    return;
                }
            }
        }
        bip();
        bip();
    }

    void vaiPara() {
        fala("Entre linha e coluna");
        int d[4];
        for (int& x : d) {
            uint8_t k = leTecla();
            if (k == teclaEstendida::prefixo) {
                leTecla();
                bip();
                bip();
                return;
            }
            falaLetra(k);
            if (k < '0' || k > '9') {
                bip();
                bip();
                return;
            }
            x = k - '0';
        }
        linha_ = d[0] * 10 + d[1];
        coluna_ = d[2] * 10 + d[3];
    }

    void copiaTela() {
        std::string t;
        // Room for 80 characters plus the line break on each of the 25 lines, 2050 bytes. Trailing
        // blanks are copied as well.
        t.reserve(linhasTela * (colunasTela + 2));
        for (int l = 1; l <= linhasTela; ++l) {
            for (int c = 1; c <= colunasTela; ++c) t += em(l, c);
            t += "\r\n";
        }
        copiaTexto(t);
    }

    // Primeira (ou última) letra A..Z da tela.
    void vaiParaLetra(bool ultima) {
        for (int i = 0; i < linhasTela * colunasTela; ++i) {
            int j = ultima ? linhasTela * colunasTela - 1 - i : i;
            int l = j / colunasTela + 1, c = j % colunasTela + 1;
            unsigned char m = maiuscula(static_cast<unsigned char>(em(l, c)));
            if (m >= 'A' && m <= 'Z') {
                linha_ = l;
                coluna_ = c;
                leLinhaToda();
                return;
            }
        }
        bip();
    }

    // --- teclas -------------------------------------------------------------------------
    // Verdadeiro quando a revisão termina (Esc).
    bool trataSimples(uint8_t k, uint8_t mods) {
        switch (k) {
            case teclaControle::esc:
                return true;
            case teclaControle::enter:
                // On the last line this gives 26, which mantemNaTela turns back into 25 with a
                // beep.
                ++linha_;
                coluna_ = 1;
                clique();
                break;
            case ' ':
                leLinhaToda();
                break;
            case teclaControle::retrocesso:
                esquerda();
                break;
            case teclaControle::tab:
                if (mods & modShift) campoEsquerda();  // Shift+Tab chega como Tab com Shift
                else campoDireita();
                break;
            case teclaControle::ctrl('C'):
                copiaTela();
                break;
            case teclaControle::ctrl('K'):
            case teclaControle::ctrl('L'):
                fala(std::to_string(linha_) + " " + std::to_string(coluna_));
                break;
            default:
                // A letter is only the first half of a command; comandoDuasLetras waits for the
                // second key itself.
                if ((k >= 'A' && k <= 'Z') || (k >= 'a' && k <= 'z')) comandoDuasLetras(k);
                else invalida();
        }
        return false;
    }

    void esquerda() {
        // Speaks the character being stepped onto, not the one left behind. In column 1 the step
        // to 0 is undone by mantemNaTela.
        if (coluna_ > 1) falaLetra(static_cast<uint8_t>(em(linha_, coluna_ - 1)));
        else bip();
        --coluna_;
    }

    void campoDireita() {
        // Skips the cell that ended the field: a field ending at 20 with a separator at 21 leads
        // to 22.
        coluna_ = ultimaDoCampo() + 2;
        if (coluna_ <= colunasTela) clique();
        else coluna_ = fimDaLinha(linha_);
    }

    void campoEsquerda() {
        // Lands on the last cell of the previous field, not its first: from a field starting at 22
        // it goes to 20. From a field at column 1 the result is -1, and mantemNaTela sets it to 1.
        coluna_ = primeiraDoCampo() - 2;
        clique();
    }

    void trataEstendida(uint8_t k, uint8_t) {
        switch (k) {
            case teclaEstendida::esquerda:
                esquerda();
                break;
            case teclaEstendida::direita:
                if (coluna_ <= colunasTela + 1) falaLetra(static_cast<uint8_t>(em(linha_, coluna_)));
                else bip();
                ++coluna_;
                break;
            case teclaEstendida::inicio:
                coluna_ = 1;
                break;
            case teclaEstendida::fim:
                coluna_ = fimDaLinha(linha_);
                break;
            case teclaEstendida::acima:
                coluna_ = 1;
                if (linha_ == 1) bip();
                else {
                    --linha_;
                    // The reading restores line and column afterwards, so the cursor waits in
                    // column 1 of the new line.
                    leLinhaToda();
                }
                break;
            case teclaEstendida::abaixo:
                coluna_ = 1;
                clique();
                if (linha_ == linhasTela) bip();
                else {
                    ++linha_;
                    leLinhaToda();
                }
                break;
            case teclaEstendida::paginaAcima:
                linha_ = 1;
                coluna_ = 1;
                leLinhaToda();
                break;
            case teclaEstendida::paginaAbaixo:
                linha_ = linhasTela;
                coluna_ = 1;
                leLinhaToda();
                break;
            case teclaEstendida::ctrlPaginaAcima:
                vaiParaLetra(false);
                break;
            case teclaEstendida::ctrlPaginaAbaixo:
                vaiParaLetra(true);
                break;
            case teclaEstendida::ctrlEsquerda:
                palavraEsquerda();
                break;
            case teclaEstendida::ctrlDireita:
                palavraDireita();
                break;
            case teclaEstendida::shiftTab:
                campoEsquerda();
                break;
            case teclaEstendida::f1:
                // Without the recorded voice, a key already waiting makes this one pass without
                // speaking or moving.
                if (!teclaPronta() || vozGravadaAtiva()) proximaPalavra();
                if (coluna_ > 79) {
                    clique();
                    coluna_ = fimDaLinha(linha_);
                }
                break;
            case teclaEstendida::ctrlF1:
                leRegiao(linha_, primeiraDoCampo(), linha_, ultimaDoCampo(), true);
                break;
            case teclaEstendida::f5:
                novaProcura();
                break;
            case teclaEstendida::ctrlF5:
                procura();
                break;
            case teclaEstendida::f6:
                vaiPara();
                break;
            default:
                invalida();
        }
    }

    int linha_ = 1, coluna_ = 1;
};

}  // namespace

void revisaTela() {
    Revisao r;
    r.executa();
}

void reiniciaRevisao() { textoProcurado.clear(); }
