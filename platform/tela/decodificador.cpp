#include "platform/tela/decodificador.h"

#include <cstdlib>
#include <vector>

#include "platform/relogio/relogio.h"
#include "platform/texto/texto.h"

namespace {

// Modificador xterm (1 + bits: 1 Shift, 2 Alt, 4 Ctrl) para os nossos bits.
uint8_t modsXterm(int m) {
    if (m < 2) return 0;
    int b = m - 1;
    uint8_t r = 0;
    if (b & 1) r |= modShift;
    if (b & 2) r |= modAlt;
    if (b & 4) r |= modCtrl;
    return r;
}

void tecla(const ProcedimentoJanela& p, int t, uint8_t mods) {
    if (p.teclaDesce) p.teclaDesce(t, mods);
    if (p.teclaSobe) p.teclaSobe(t, mods);
}

void caractere(const ProcedimentoJanela& p, unsigned char c, uint8_t mods) {
    if (p.caractere) p.caractere(c, mods);
}

// Um byte simples (sem ESC na frente).
void byteSimples(const ProcedimentoJanela& p, unsigned char c, uint8_t mods) {
    if (c == '\r' || c == '\n') caractere(p, 13, mods);
    else if (c == 0x7F) caractere(p, 8, mods);
    else if (c == 0x08) caractere(p, 8, mods | modCtrl);       // Ctrl+Backspace
    else if (c == 0x09) caractere(p, 9, mods);
    else if (c == 0x00) caractere(p, ' ', mods | modCtrl);       // Ctrl+Espaço
    else if (c < 32) caractere(p, c, mods | modCtrl);          // Ctrl+letra
    else if (mods & modAlt) {
        unsigned char m = maiuscula(c);
        if ((m >= 'A' && m <= 'Z') || (m >= '0' && m <= '9')) tecla(p, m, mods);
        else caractere(p, c, mods);
    } else {
        caractere(p, c, mods);
    }
}

int teclaTil(int n) {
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

}  // namespace

void DecodificadorTeclas::recebe(unsigned char c, const ProcedimentoJanela& p) {
    if (!sequencia_.empty()) {
        sequencia_ += static_cast<char>(c);
        if (sequencia_.size() == 2) {
            if (c == '[' || c == 'O') return;
            // ESC seguido de um caractere: Alt + caractere
            sequencia_.clear();
            if (c == 0x1B) {
                caractere(p, 27, 0);
                sequencia_ = "\x1B";
                inicioMs_ = relogioMs();
                return;
            }
            byteSimples(p, c, modAlt);
            return;
        }
        if (sequencia_[1] == 'O') {
            finalizaSs3(c, p);
            sequencia_.clear();
            return;
        }
        // CSI: parâmetros 0x30..0x3F, intermediários 0x20..0x2F, final 0x40..0x7E
        if (sequencia_.size() == 3 && c == '[') return;  // console Linux: ESC [ [ A..E
        if (c >= 0x40 && c <= 0x7E) {
            finalizaCsi(p);
            sequencia_.clear();
        } else if (sequencia_.size() > 32) {
            sequencia_.clear();  // lixo: descarta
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
        faltamUtf8_ = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
        inicioMs_ = relogioMs();
        return;
    }
    if (c >= 0x80) {
        caractere(p, c, 0);  // byte solto que não é UTF-8: passa como ANSI
        return;
    }
    byteSimples(p, c, 0);
}

void DecodificadorTeclas::finalizaSs3(unsigned char f, const ProcedimentoJanela& p) {
    int t = teclaLetra(f);
    if (t) tecla(p, t, 0);
}

void DecodificadorTeclas::finalizaCsi(const ProcedimentoJanela& p) {
    // sequencia_ = ESC [ params final
    unsigned char final = static_cast<unsigned char>(sequencia_.back());
    std::string corpo = sequencia_.substr(2, sequencia_.size() - 3);
    if (!corpo.empty() && corpo[0] == '[') {  // console Linux: F1..F5
        if (final >= 'A' && final <= 'E') tecla(p, tv::f1 + (final - 'A'), 0);
        return;
    }
    if (!corpo.empty() && corpo[0] == '<') {  // mouse SGR: b;x;y M/m
        std::vector<int> v;
        std::string n;
        for (size_t i = 1; i <= corpo.size(); ++i) {
            if (i == corpo.size() || corpo[i] == ';') {
                v.push_back(std::atoi(n.c_str()));
                n.clear();
            } else {
                n += corpo[i];
            }
        }
        if (v.size() < 3) return;
        int b = v[0];
        int x = v[1], y = v[2];
        if (b & 64) {  // roda
            if (p.roda) p.roda((b & 1) ? -120 : 120);
            return;
        }
        BotaoMouse bm = (b & 3) == 0 ? BotaoMouse::esquerdo : (b & 3) == 1 ? BotaoMouse::meio : BotaoMouse::direito;
        if ((b & 3) == 3 || (b & 32)) return;  // soltura sem botão ou movimento
        if (final == 'M') {
            if (p.botaoDesce) p.botaoDesce(bm, x, y);
        } else if (p.botaoSobe) {
            p.botaoSobe(bm, x, y);
        }
        return;
    }
    std::vector<int> params;
    std::string n;
    for (size_t i = 0; i <= corpo.size(); ++i) {
        if (i == corpo.size() || corpo[i] == ';') {
            params.push_back(n.empty() ? 0 : std::atoi(n.c_str()));
            n.clear();
        } else {
            n += corpo[i];
        }
    }
    uint8_t mods = params.size() >= 2 ? modsXterm(params[1]) : 0;
    int t = 0;
    if (final == '~') t = teclaTil(params.empty() ? 0 : params[0]);
    else if (final == 'Z') {  // Shift+Tab
        caractere(p, 9, modShift);
        return;
    } else t = teclaLetra(final);
    if (t) tecla(p, t, mods);
}

void DecodificadorTeclas::verificaTempo(const ProcedimentoJanela& p, int limiteMs) {
    if (!pendente() || relogioMs() - inicioMs_ < limiteMs) return;
    esvazia(p);
}

void DecodificadorTeclas::esvazia(const ProcedimentoJanela& p) {
    if (!sequencia_.empty()) {
        std::string s = sequencia_;
        sequencia_.clear();
        caractere(p, 27, 0);
        for (size_t i = 1; i < s.size(); ++i) byteSimples(p, static_cast<unsigned char>(s[i]), 0);
    }
    if (faltamUtf8_ > 0) {
        faltamUtf8_ = 0;
        for (unsigned char c : utf8_) caractere(p, c, 0);
        utf8_.clear();
    }
}
