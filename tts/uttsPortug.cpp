// uttsPortug: as palavras viram linhas de fonema.
#include "tts/uttsPortug.h"

#include <climits>

#include "platform/texto/texto.h"
#include "tts/uttsComum.h"
#include "tts/uttsExcessoes.h"
#include "tts/uttsInic.h"
#include "tts/uttsTonica.h"

namespace {

// Turns each word into phoneme lines by looking up its respelling, finding the stressed letter and
// applying the letter-to-sound rules from left to right. converteLista drives this and appends
// everything to one list, then makes a second pass that joins a final r2 or s2 to a following
// vowel. That pass relies on the list layout: a comment line, the phonemes, then an empty line for
// each word.
constexpr size_t saidaUsada = 11;

bool casaMeio(const std::string& p, size_t pos, const std::string& meio) {
    if (pos + meio.size() > p.size()) return false;
    for (size_t k = 0; k < meio.size(); ++k) {
        unsigned char c = static_cast<unsigned char>(p[pos + k]);
        // Only a to z are raised to capitals; accented letters must match the rule byte for byte.
        if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
        if (static_cast<unsigned char>(meio[k]) != c) return false;
    }
    return true;
}

// s starts at the first letter after the middle part. The symbols %, * and [ only test the
// position, while the others move past what they match, so a later symbol sees the next letter.
bool casaDireita(const std::string& p, size_t s, const std::string& ctx) {
    const size_t n = p.size();
    for (char simbolo : ctx) {
        const unsigned char c = s < n ? static_cast<unsigned char>(p[s]) : 0;
        const bool dentro = s < n;
        switch (simbolo) {
            case '#':
                if (!dentro || !utts::ehVogal(c)) return false;
                ++s;
                break;
            case '%':
                if (dentro) return false;
                break;
            case '&':
                if (!dentro || !utts::ehSonorante(c)) return false;
                ++s;
                break;
            case '*':
                if (!dentro || !utts::ehConsoante(c) || maiuscula(c) == 'L' || maiuscula(c) == 'R') return false;
                break;
            case '+':
                if (!dentro || !utts::ehVogalAnterior(c)) return false;
                ++s;
                break;
            case '[':
                if (dentro && (!utts::ehConsoante(c) || maiuscula(c) == 'H')) return false;
                break;
            case '\\':
                // The S is optional and this symbol cannot fail: a backslash followed by % accepts
                // both the end of the word and a final S.
                if (dentro && (c == 'S' || c == 's')) ++s;
                break;
            default:
                if (!dentro || c != static_cast<unsigned char>(simbolo)) return false;
                ++s;
                break;
        }
    }
    return true;
}

// Reads the context backwards, nearest letter first: for %A the letter before the middle must be
// A, and the word must start there. s is signed because -1 stands for the start of the word.
bool casaEsquerda(const std::string& p, long s, const std::string& ctx) {
    for (auto it = ctx.rbegin(); it != ctx.rend(); ++it) {
        const bool dentro = s >= 0;
        const unsigned char c = dentro ? static_cast<unsigned char>(p[static_cast<size_t>(s)]) : 0;
        switch (*it) {
            case '#':
                if (!dentro || !utts::ehVogal(c)) return false;
                --s;
                break;
            case '%':
                if (dentro) return false;
                break;
            case ']':
                if (!dentro || !utts::ehVogalPosterior(c)) return false;
                --s;
                break;
            case '_':
                // The start of the word is accepted here, but a letter that is not a vowel is
                // refused.
                if (dentro) {
                    if (!utts::ehVogal(c)) return false;
                    --s;
                }
                break;
            case '|':
                if (!dentro || !(maiuscula(c) == 'N' || maiuscula(c) == 'R' || maiuscula(c) == 'S')) return false;
                --s;
                break;
            default:
                if (!dentro || c != static_cast<unsigned char>(*it)) return false;
                --s;
                break;
        }
    }
    return true;
}

// Linha de pausa de um sinal de pontuação; vazio para o branco.
std::string linhaPausa(char c) {
    if (c == ' ') return "";
    return std::string("_") + c;
}

}  // namespace

std::string converteExcecao(const std::string& palavra) {
    std::string p = palavra, sufixo;
    while (!p.empty()) {
        // For CASAS with only CASA listed, the S is taken off and then added after the alias.
        if (const std::string* alias = buscaExcecao(p)) return *alias + sufixo;
        char ultima = p.back();
        if (ultima != 'S' && ultima != 'M') break;
        // Letters come off from the end, so each goes in front of the earlier ones to keep their
        // order.
        sufixo.insert(sufixo.begin(), ultima);
        p.pop_back();
    }
    return p + sufixo;
}

bool palavraAtona(const std::string& p) {
    if (p.size() < 3) return true;
    return p == "POR" || p == "DAS" || p == "DOS" || p == "COM" || p == "N\xC3O" || p == "SIM";
}

void aplicaRegras(const std::string& p, int tonica, std::vector<std::string>& fonemas) {
    // LONG_MAX is out of reach for any position, so it means no mark is due.
    long marca = tonica < 1 ? LONG_MAX : tonica;
    std::string atual;
    size_t pos = 0;
    while (pos < p.size()) {
        const tRegraMotor* achada = nullptr;
        for (const auto& r : cadeiaRegras(static_cast<unsigned char>(p[pos]))) {
            if (casaMeio(p, pos, r.meio) && casaEsquerda(p, static_cast<long>(pos) - 1, r.esquerda) &&
                casaDireita(p, pos + r.meio.size(), r.direita)) {
                // The first match wins, which is why the order within a chain matters.
                achada = &r;
                break;
            }
        }
        if (!achada) {
            ++pos;  // letra sem regra: nada
            continue;
        }
        const std::string& saida = achada->saida;
        for (size_t k = 0; k < saida.size() && k < saidaUsada; ++k) {
            // tonica counts from 1. The test is not for equality because the stressed letter may
            // lie inside a longer match: with tonica 4 and a rule taking letters 3 and 4, the mark
            // goes on the next output, where pos + 1 is 5.
            if (static_cast<long>(pos) + 1 >= marca) {
                atual += '>';
                marca = LONG_MAX;  // uma marca por palavra
            }
            // Separates phonemes within one rule: an output of a&b gives two lines, a and b.
            if (saida[k] == '&') {
                fonemas.push_back(atual);
                atual.clear();
            } else {
                atual += saida[k];
            }
        }
        if (!saida.empty()) {
            fonemas.push_back(atual);
            atual.clear();
        }
        // The loader drops rules with an empty middle, so this moves forward each time.
        pos += achada->meio.size();
    }
    fonemas.push_back(atual);  // o fim da palavra
}

std::vector<std::string> converteLista(const std::vector<std::string>& palavras) {
    std::vector<std::string> lista;
    for (const auto& linha : palavras) {
        lista.push_back(";" + linha);
        // The first four characters of an entry are its pattern; the word itself starts after
        // them.
        const std::string token = maiusculas(linha.size() > 4 ? std::string_view(linha).substr(4) : std::string_view());
        if (token.empty()) {
            lista.push_back("__");
            lista.push_back("");
        } else if (utts::ehPausa(static_cast<unsigned char>(token[0]))) {
            std::string pausa = linhaPausa(token[0]);
            if (!pausa.empty()) lista.push_back(pausa);
        } else {
            const std::string p = converteExcecao(token);
            // Weak words are recognised by the original spelling, but the stress is sought in the
            // respelling that the rules will read.
            const int tonica = palavraAtona(token) ? 0 : silabaTonica(p);
            aplicaRegras(p, tonica, lista);
        }
    }
    lista.push_back("__");
    // ligação: r2 e s2 no fim de palavra antes de vogal viram r e z
    for (size_t c = 3; c + 1 < lista.size(); ++c) {
        if (lista[c].empty() || lista[c][0] != ';') continue;
        std::string_view seguinte = lista[c + 1];
        // The stress mark comes off before the diaeresis, the order in which they stand in a line.
        if (!seguinte.empty() && seguinte[0] == '>') seguinte.remove_prefix(1);
        if (!seguinte.empty() && static_cast<unsigned char>(seguinte[0]) == 0xA8) seguinte.remove_prefix(1);
        if (seguinte.empty() || std::string_view("aeiouwy").find(seguinte[0]) == std::string_view::npos) continue;
        // o "¨" que as regras põem na frente fica
        std::string& linha = lista[c - 2];
        // lista[c - 1] is the empty line that ends the previous word, so c - 2 is its last
        // phoneme. With r2, an empty line, a comment and then a, the r2 becomes r.
        const size_t marca = !linha.empty() && static_cast<unsigned char>(linha[0]) == 0xA8 ? 1 : 0;
        if (linha.compare(marca, std::string::npos, "r2") == 0)
            linha.replace(marca, std::string::npos, "r");
        else if (linha.compare(marca, std::string::npos, "s2") == 0)
            linha.replace(marca, std::string::npos, "z");
    }
    return lista;
}
