// O interpretador de regras do sintetizador de difones: palavras viram transcrição.
#include "tts/ovRegras.h"

#include <algorithm>
#include <cstdio>

#include "platform/caminhos/caminhos.h"

namespace {

// Turns plain text into a transcription of bracketed sound units by applying rules and a list of
// exceptions. Both sets live in globals that the loading functions fill, so rules must be loaded
// before a conversion; without them each character of an unspelled word takes the fallback form.
// transcreve drives the work: it pre-converts the text to ASCII letters followed by accents, cuts
// it into words, swaps in exceptions, marks the stressed vowel by making it uppercase, and passes
// the word to the rules. That uppercase vowel is how stress travels from one stage to the next, so
// the rule matching ignores case. Exceptions are parsed late, on the first lookup or count.
constexpr size_t maxContexto = 5;
constexpr size_t maxSaida = 11;
// Counts stored entries, so comment and empty lines do not use up the limit. Lines after the limit
// is reached are ignored.
constexpr size_t maxExcecoes = 15000;
// The cut comes before the line is split, so a long pronunciation loses its tail.
constexpr size_t maxLinhaExcecao = 255;

struct Excecao {
    std::string palavra, pronuncia;
};

// Inside a chain the rules keep their load order, and the first one that matches wins.
std::vector<RegraDifone> cadeias[64];  // pelo primeiro caractere do meio, códigos 32..95
// Must stay sorted by palavra in byte order, because aplicaExcecoes searches it with a binary
// search.
std::vector<Excecao> excecoes;

// --- classes de caracteres (só ASCII) -------------------------------------------

bool ehVogal(unsigned char c) {
    switch (c) {
        case 'A': case 'E': case 'I': case 'O': case 'U':
        case 'a': case 'e': case 'i': case 'o': case 'u':
            return true;
        default:
            return false;
    }
}
bool ehLetra(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool ehConsoante(unsigned char c) { return ehLetra(c) && !ehVogal(c); }
// The codes are the double quote, apostrophe, circumflex, grave and tilde. preConverte writes them
// after the letter they belong to, so an accent counts as a part of the word and not as its start.
bool ehAcento(unsigned char c) { return c == 34 || c == 39 || c == 94 || c == 96 || c == 126; }
bool ehCaracterePalavra(unsigned char c) { return ehLetra(c) || ehAcento(c); }
bool ehSeparador(unsigned char c) {
    return c == ' ' || c == '!' || c == ',' || c == '.' || c == ':' || c == ';' || c == '?';
}
unsigned char maiusculaAscii(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }
unsigned char minusculaAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }
// Only c is lowered, so lista must be written in lowercase.
bool ehUmDe(unsigned char c, const char* lista) {
    c = minusculaAscii(c);
    for (; *lista; ++lista)
        if (c == static_cast<unsigned char>(*lista)) return true;
    return false;
}

bool leArquivo(const std::string& arquivoAnsi, std::string& conteudo) {
    std::string host = caminhoHost(arquivoAnsi);
    if (host.empty()) return false;
    std::FILE* f = std::fopen(host.c_str(), "rb");
    if (!f) return false;
    conteudo.clear();
    char buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) conteudo.append(buf, n);
    // A read error ends the loop just as the end of the data does, so it has to be told apart
    // here.
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// Percorre as linhas (LF ou CR LF).
template <typename F>
void paraCadaLinha(std::string_view texto, F&& f) {
    // Empty lines are passed to f too, but a final LF does not produce an extra one: "a\nb\n"
    // gives "a" and "b".
    size_t i = 0;
    while (i < texto.size()) {
        size_t j = texto.find('\n', i);
        if (j == std::string_view::npos) j = texto.size();
        std::string_view linha = texto.substr(i, j - i);
        if (!linha.empty() && linha.back() == '\r') linha.remove_suffix(1);
        f(linha);
        i = j + 1;
    }
}

// --- pré-conversão ----------------------------------------------------------------

// Substituições dos códigos 128..255. nullptr: entrada vazia (vira " \0 ");
// "=" : o próprio caractere fica (é soletrado com o seu som de letra).
// 128..159 e 160..191 seguem Windows-1252, o código de página do sistema.
const char* const tabelaAlta[128] = {
    // 128..159
    "=", nullptr, "=", "f", "=", "=", "=", "=", "=", "=", "s", "=", "oe", nullptr, "z", nullptr,
    nullptr, "'", "'", "=", "=", "=", "=", "=", "=", "=", "s", "=", "oe", nullptr, "z", "i",
    // 160..191 (160 espaço fixo, 173 hífen invisível)
    " ", "=", "=", "=", "=", "=", "=", "=", "=", "=", "=", "=", "=", "", "=", "=",
    "=", "=", "=", "=", "=", "=", "=", "=", "=", "=", "=", "=", "=", "=", "=", "=",
    // 192..223
    "a`", "a'", "a^", "a~", "a~", "a", "ae", "ss", "e`", "e'", "e^", "e\"", "i`", "i'", "i^", "i\"",
    nullptr, "nh", "o`", "o'", "o^", "o~", "o`", "x", "0", "u`", "u'", "u^", "u", nullptr, nullptr, nullptr,
    // 224..255: as mesmas
    "a`", "a'", "a^", "a~", "a~", "a", "ae", "ss", "e`", "e'", "e^", "e\"", "i`", "i'", "i^", "i\"",
    nullptr, "nh", "o`", "o'", "o^", "o~", "o`", "x", "0", "u`", "u'", "u^", "u", nullptr, nullptr, nullptr,
};

// Accepts an index past the end, so that a caller can ask about i + 1 without checking.
bool letraNoTexto(std::string_view t, size_t i) {
    if (i >= t.size()) return false;
    unsigned char c = static_cast<unsigned char>(t[i]);
    // In Windows-1252, codes from 192 up are letters except 215 and 247, the multiplication and
    // division signs.
    return ehLetra(c) || (c >= 192 && c != 215 && c != 247);
}

// --- tônica -------------------------------------------------------------------------

enum class Estado { final, aposConsoante, aposM, aposS, aposVogal, aposIU, penultIU };

// Tests lowercase only, unlike ehVogal, because marcaTonica works on a lowercase word.
bool ehAeo(unsigned char c) { return c == 'a' || c == 'e' || c == 'o'; }
bool ehIu(unsigned char c) { return c == 'i' || c == 'u'; }

// --- casamento das regras -----------------------------------------------------------

bool casaMeio(const std::string& p, size_t pos, const std::string& meio) {
    if (pos + meio.size() > p.size()) return false;
    for (size_t k = 0; k < meio.size(); ++k)
        if (maiusculaAscii(static_cast<unsigned char>(p[pos + k])) !=
            maiusculaAscii(static_cast<unsigned char>(meio[k])))
            return false;
    return true;
}

// Reads the context from left to right, with s on the next character of the word. Some symbols
// consume characters and others only look, so the next symbol may test the same character again.
// With the context "\%", middle "a" and the word "casas", ini is 4: the backslash takes the "s", s
// becomes 5, and "%" accepts the end.
bool casaDireita(const std::string& p, size_t ini, const std::string& ctx) {
    size_t s = ini;
    const size_t n = p.size();
    auto em = [&](size_t i) { return static_cast<unsigned char>(p[i]); };
    for (unsigned char sim : ctx) {
        switch (sim) {
            case '#':
                // One vowel is required, then the whole run is taken. There is no backtracking, so
                // "#A" cannot match "ea": the run has already swallowed the "a".
                if (s >= n || !ehVogal(em(s))) return false;
                while (s < n && ehVogal(em(s))) ++s;
                break;
            case '%':
                if (s != n) return false;
                break;
            case '&':
                if (s >= n || !ehUmDe(em(s), "lmnrz")) return false;
                ++s;
                break;
            case '*':
                // Looks for a consonant other than l or r without consuming it.
                if (s >= n || !ehConsoante(em(s)) || ehUmDe(em(s), "lr")) return false;
                break;
            case '+':
                if (s >= n || !ehUmDe(em(s), "ei")) return false;
                ++s;
                // The accent is optional and belongs to the vowel, so it is consumed with it.
                if (s < n && ehAcento(em(s))) ++s;
                break;
            case '[':
                // The end of the word passes too; otherwise a consonant other than h must follow,
                // and it is not consumed.
                if (s < n && !(ehConsoante(em(s)) && !ehUmDe(em(s), "h"))) return false;
                break;
            case '\\':
                // An optional "s": when it is absent the match goes on from the same place.
                if (s < n && ehUmDe(em(s), "s")) ++s;
                break;
            default:
                if (s >= n || maiusculaAscii(em(s)) != maiusculaAscii(sim)) return false;
                ++s;
        }
    }
    return true;
}

// Mirror of casaDireita: both the context and the word are read from right to left, starting just
// before the middle.
bool casaEsquerda(const std::string& p, size_t ini, const std::string& ctx) {
    // s: índice do caractere examinado, com sinal (-1 = antes do começo)
    long s = static_cast<long>(ini) - 1;
    auto em = [&](long i) { return static_cast<unsigned char>(p[static_cast<size_t>(i)]); };
    for (auto it = ctx.rbegin(); it != ctx.rend(); ++it) {
        unsigned char sim = *it;
        switch (sim) {
            case '#':
                if (s < 0 || !ehVogal(em(s))) return false;
                while (s >= 0 && ehVogal(em(s))) --s;
                break;
            case '%':
                if (s >= 0) return false;
                break;
            case ']':
                if (s < 0) return false;
                // Accents come after their letter, so going backwards the accent is met first. For
                // "a~" the two characters are stepped over together.
                if (ehUmDe(em(s), "ao")) --s;
                else if (ehAcento(em(s)) && s >= 1 && ehUmDe(em(s - 1), "ao")) s -= 2;
                else return false;
                break;
            case '_':
                // The start of the word is accepted here, whereas "]" and "|" need a real
                // character.
                if (s < 0) break;
                if (ehVogal(em(s))) --s;
                else if (ehAcento(em(s)) && s >= 1 && ehVogal(em(s - 1))) s -= 2;
                else return false;
                break;
            case '|':
                if (s < 0 || !ehUmDe(em(s), "nrs")) return false;
                --s;
                break;
            default:
                if (s < 0 || maiusculaAscii(em(s)) != maiusculaAscii(sim)) return false;
                --s;
        }
    }
    return true;
}

// A saída de uma palavra pelas regras.
std::string aplicaRegras(const std::string& p) {
    // The result is one bracketed list with "/" between the outputs of successive steps.
    std::string out = "[";
    size_t pos = 0;
    bool primeira = true;
    while (pos < p.size()) {
        unsigned char c = maiusculaAscii(static_cast<unsigned char>(p[pos]));
        const RegraDifone* achada = nullptr;
        // Characters outside this range, such as the tilde (126), have no chain. They are covered
        // when the middle of a rule started earlier includes them, as in "A~"; otherwise they take
        // the fallback.
        if (c >= 32 && c <= 95) {
            for (const auto& r : cadeias[c - 32]) {
                if (casaMeio(p, pos, r.meio) && casaEsquerda(p, pos, r.esquerda) &&
                    casaDireita(p, pos + r.meio.size(), r.direita)) {
                    // Stops at the first match, so a specific rule has to be loaded before a
                    // general one with the same first character.
                    achada = &r;
                    break;
                }
            }
        }
        if (!primeira) out += '/';
        primeira = false;
        if (achada) {
            std::string saida = achada->saida;
            unsigned char orig = static_cast<unsigned char>(p[pos]);
            // Carries the stress over to the output. If the word has "A" and the rule gives "a",
            // the result is "A". Only the first character of the match is examined, so a middle
            // that begins with a consonant leaves the output as the rule wrote it.
            if (ehVogal(orig) && orig >= 'A' && orig <= 'Z') {
                for (auto& ch : saida)
                    if (ehVogal(static_cast<unsigned char>(ch))) {
                        ch = static_cast<char>(maiusculaAscii(static_cast<unsigned char>(ch)));
                        break;
                    }
            }
            out += saida;
            // Progress depends on meio not being empty, which carregaRegrasTexto ensures.
            pos += achada->meio.size();
        } else {
            // With no rule, the character becomes a letter sound: a lone "x" gives "[ /_X]". The
            // space closes whatever group was open before it.
            out += " /_";
            out += static_cast<char>(c);
            ++pos;
        }
    }
    out += ']';
    return out;
}

}  // namespace

// --- carga ----------------------------------------------------------------------------

void carregaRegrasTexto(std::string_view conteudo) {
    for (auto& c : cadeias) c.clear();
    paraCadaLinha(conteudo, [](std::string_view linha) {
        // A line that begins with ";" is a comment.
        if (!linha.empty() && linha[0] == ';') return;
        RegraDifone r;
        // The line is cut in the order "(", ")", "=", "|". "A(B)C=d|e" gives left "A", middle "B",
        // right "C" and output "d"; text after the bar is dropped. If a mark is missing, the
        // fields after it stay empty.
        size_t abre = linha.find('(');
        std::string_view resto;
        if (abre == std::string_view::npos) {
            r.esquerda = linha;
        } else {
            r.esquerda = linha.substr(0, abre);
            resto = linha.substr(abre + 1);
            size_t fecha = resto.find(')');
            if (fecha == std::string_view::npos) {
                r.meio = resto;
            } else {
                r.meio = resto.substr(0, fecha);
                resto = resto.substr(fecha + 1);
                size_t igual = resto.find('=');
                if (igual == std::string_view::npos) {
                    r.direita = resto;
                } else {
                    r.direita = resto.substr(0, igual);
                    resto = resto.substr(igual + 1);
                    r.saida = resto.substr(0, resto.find('|'));
                }
            }
        }
        // Fields are cut without any notice, so a middle "ABCDEF" is stored, and matches, as
        // "ABCDE".
        r.esquerda = r.esquerda.substr(0, maxContexto);
        r.meio = r.meio.substr(0, maxContexto);
        r.direita = r.direita.substr(0, maxContexto);
        r.saida = r.saida.substr(0, maxSaida);
        // um meio vazio casaria sem avançar: não é guardado
        if (r.meio.empty()) return;
        unsigned char c = maiusculaAscii(static_cast<unsigned char>(r.meio[0]));
        // aplicaRegras does not look up such first characters, and the chain index would fall
        // outside the array.
        if (c < 32 || c > 95) return;
        // Appending preserves the line order, which is the priority among rules.
        cadeias[c - 32].push_back(std::move(r));
    });
}

bool carregaRegras(const std::string& arquivoAnsi) {
    std::string conteudo;
    // The reading comes first, so a failure leaves the rules loaded earlier in place.
    if (!leArquivo(arquivoAnsi, conteudo)) return false;
    carregaRegrasTexto(conteudo);
    return true;
}

namespace {

// O arquivo de exceções lido na partida e ainda não analisado: a lista é
// montada na primeira palavra que a procura.
std::string excecoesPendentes;
// While this is true excecoes is still empty; call garanteExcecoes before reading the list.
bool temPendentes = false;

}  // namespace

void carregaExcecoesTexto(std::string_view conteudo) {
    // Drops any waiting text first, so that a later lookup cannot replace this list with the older
    // content.
    temPendentes = false;
    std::string().swap(excecoesPendentes);
    excecoes.clear();
    paraCadaLinha(conteudo, [](std::string_view linha) {
        if (excecoes.size() >= maxExcecoes) return;
        linha = linha.substr(0, maxLinhaExcecao);
        if (linha.empty() || linha[0] == ';') return;
        std::string l(linha);
        // These closing marks make both searches below succeed. "abc=xyz" becomes "abc=xyz|=|",
        // with igual 3 and barra 7, giving "abc" and "xyz". A line with no "=" gives the key
        // "abc|" and an empty pronunciation, and no word cut by transcreve contains a bar.
        l += "|=|";
        size_t igual = l.find('=');
        size_t barra = l.find('|', igual + 1);
        excecoes.push_back({l.substr(0, igual), l.substr(igual + 1, barra - igual - 1)});
    });
    // o kit traz a lista já em ordem (gera-voz): então só se confere
    auto antes = [](const Excecao& a, const Excecao& b) { return a.palavra < b.palavra; };
    // A stable sort leaves repeated words in file order, and the search lands on the first of
    // them, so the earliest entry wins.
    if (!std::is_sorted(excecoes.begin(), excecoes.end(), antes)) std::stable_sort(excecoes.begin(), excecoes.end(), antes);
}

// Only reads the text; splitting and sorting wait for garanteExcecoes. True therefore says that
// the file was read, not that it holds entries. On failure the previous list is kept.
bool carregaExcecoes(const std::string& arquivoAnsi) {
    std::string conteudo;
    if (!leArquivo(arquivoAnsi, conteudo)) return false;
    excecoes.clear();
    excecoesPendentes = std::move(conteudo);
    temPendentes = true;
    return true;
}

namespace {

void garanteExcecoes() {
    if (!temPendentes) return;
    // The text has to move to a local variable: carregaExcecoesTexto frees excecoesPendentes
    // before it walks the view it was given.
    std::string conteudo = std::move(excecoesPendentes);
    carregaExcecoesTexto(conteudo);
}

}  // namespace

void liberaRegras() {
    for (auto& c : cadeias) {
        c.clear();
        c.shrink_to_fit();
    }
    excecoes.clear();
    excecoes.shrink_to_fit();
    // Without this a later lookup would build the list again from the waiting text.
    temPendentes = false;
    std::string().swap(excecoesPendentes);
}

std::vector<RegraDifone> regrasCarregadas() {
    std::vector<RegraDifone> todas;
    for (const auto& c : cadeias) todas.insert(todas.end(), c.begin(), c.end());
    return todas;
}

// Triggers the delayed parse, so the first call after a load may be slow.
size_t numeroExcecoes() {
    garanteExcecoes();
    return excecoes.size();
}

// --- conversão ---------------------------------------------------------------------------

std::string preConverte(std::string_view t) {
    std::string out;
    out.reserve(t.size() + 8);
    for (size_t i = 0; i < t.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(t[i]);
        // Neighbours are read in the original text, not in the output, so accented letters still
        // count as one letter each.
        bool vizinhaLetra = (i > 0 && letraNoTexto(t, i - 1)) || letraNoTexto(t, i + 1);
        // Next to a letter, w and y act as vowels, so "Wagner" becomes "uagner". Standing alone
        // they are kept, and transcreve spells them as consonants.
        if ((c == 'W' || c == 'w') && vizinhaLetra) {
            out += 'u';
        } else if ((c == 'Y' || c == 'y') && vizinhaLetra) {
            out += 'i';
        } else if (c == '\'' || (c >= 128 && tabelaAlta[c - 128] && std::string_view(tabelaAlta[c - 128]) == "'")) {
            // o apóstrofo depois de D cai (d'água)
            if (!out.empty() && (out.back() == 'd' || out.back() == 'D')) continue;
            out += '\'';
        } else if (c < 32) {
            // The spaces isolate the zero character as a word of its own, which transcreve spells.
            // Tabs and line breaks come through here too.
            out += " ";
            out += '\0';
            out += " ";
        } else if (c >= 128) {
            const char* r = tabelaAlta[c - 128];
            if (!r) {
                out += " ";
                out += '\0';
                out += " ";
            } else if (std::string_view(r) == "=") {
                out += static_cast<char>(c);
            } else {
                // The replacement may be empty, as for code 173; the letters on both sides then
                // join into one word.
                out += r;
            }
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string marcaTonica(std::string p) {
    const long n = static_cast<long>(p.size());
    // Gives 0 outside the word, which belongs to no letter class, so the looks at i - 1 and posIU
    // + 2 need no checks.
    auto em = [&](long i) -> unsigned char { return (i >= 0 && i < n) ? static_cast<unsigned char>(p[static_cast<size_t>(i)]) : 0; };
    auto marca = [&](long i) {
        if (i >= 0 && i < n) p[static_cast<size_t>(i)] = static_cast<char>(maiusculaAscii(em(i)));
    };
    // The word is read from its end, and the state remembers which kind of ending was seen.
    // "falar" ends in r, so the next vowel is stressed: "falAr". "casa" ends in a vowel, so the
    // one before it is: "cAsa".
    Estado e = Estado::final;
    long posIU = -1;  // onde está o i ou u que levou a penultIU
    for (long i = n - 1; i >= 0; --i) {
        unsigned char c = em(i);
        switch (e) {
            case Estado::final:
                if (ehAeo(c)) e = Estado::aposVogal;
                else if (ehIu(c)) e = Estado::aposIU;
                else if (ehUmDe(c, "lnrxz")) e = Estado::aposConsoante;
                else if (c == 'm') e = Estado::aposM;
                else if (c == 's') e = Estado::aposS;
                break;
            case Estado::aposConsoante:
                if (ehVogal(c)) {
                    marca(i);
                    return p;
                }
                break;
            case Estado::aposM:
                // A final "am" or "em" behaves like a final vowel, so "cantam" gives "cAntam",
                // while "om" takes the stress itself: "batom" gives "batOm".
                if (c == 'a' || c == 'e') e = Estado::aposVogal;
                else if (ehIu(c)) e = Estado::aposIU;
                else if (c == 'o') {
                    marca(i);
                    return p;
                }
                break;
            case Estado::aposS:
                // A final "s" is passed over, and "casas" is handled like "casa".
                if (ehAeo(c)) e = Estado::aposVogal;
                else if (ehIu(c)) e = Estado::aposIU;
                break;
            case Estado::aposVogal:
                if (ehAeo(c)) {
                    marca(i);
                    return p;
                }
                if (ehIu(c)) {
                    // An i or u may be the stressed vowel or the tail of a diphthong; the
                    // character before it decides.
                    e = Estado::penultIU;
                    posIU = i;
                }
                break;
            case Estado::aposIU:
                // A consonant, or the u of "gu" and "qu", means that the final i or u stands
                // alone: "caju" gives "cajU" and "aqui" gives "aquI". After another vowel it is
                // the tail of a diphthong, so "falei" gives "falEi".
                if (ehConsoante(c) || (c == 'u' && (em(i - 1) == 'g' || em(i - 1) == 'q'))) marca(i + 1);
                else marca(i);
                return p;
            case Estado::penultIU: {
                if (ehConsoante(c) || (c == 'u' && (em(i - 1) == 'g' || em(i - 1) == 'q'))) {
                    marca(posIU);
                    return p;
                }
                unsigned char s1 = em(posIU + 1), s2 = em(posIU + 2);
                // A vowel comes before the i or u, so what follows it decides. In "ainda" the n
                // and d close the syllable and the i is stressed: "aInda". In "gaita" the t does
                // not, and the a is: "gAita".
                bool fechada = ehUmDe(s1, "lmnrz") &&
                               ((s1 == 'n' && s2 == 'h') || (s1 == 'r' && s2 == 'r') ||
                                (ehConsoante(s2) && s2 != 'h'));
                if (fechada) marca(posIU);
                else marca(i);
                return p;
            }
        }
    }
    // a palavra acabou com o i ou u ainda em aberto ("item"): a tônica é ele
    if (e == Estado::penultIU) marca(posIU);
    return p;
}

// Tries the whole word, then removes final "s" and "m" one by one and puts them back after the
// pronunciation found. If "casas" is missing but "casa" is listed, the result is that
// pronunciation plus "s". Keys are compared byte by byte, so they must be lowercase to match the
// words from transcreve.
std::string aplicaExcecoes(const std::string& palavra) {
    garanteExcecoes();
    std::string w = palavra, sufixo;
    auto busca = [](const std::string& chave) -> const Excecao* {
        auto it = std::lower_bound(excecoes.begin(), excecoes.end(), chave,
                                   [](const Excecao& e, const std::string& k) { return e.palavra < k; });
        return (it != excecoes.end() && it->palavra == chave) ? &*it : nullptr;
    };
    while (!w.empty()) {
        if (const Excecao* e = busca(w)) return e->pronuncia + sufixo;
        char ult = w.back();
        if (ult != 's' && ult != 'm') break;
        // Inserted at the front because letters are taken from the end: removing "s" and then "m"
        // must give "ms" back.
        sufixo.insert(sufixo.begin(), ult);
        w.pop_back();
    }
    return palavra;
}

std::string transcreve(std::string_view texto) {
    const std::string t = preConverte(texto);
    std::string out;
    size_t i = 0;
    while (i < t.size()) {
        // Spaces only separate words and leave no trace in the transcription.
        if (t[i] == ' ') {
            ++i;
            continue;
        }
        std::string palavra;
        if (ehLetra(static_cast<unsigned char>(t[i]))) {
            while (i < t.size() && ehCaracterePalavra(static_cast<unsigned char>(t[i])))
                palavra += static_cast<char>(minusculaAscii(static_cast<unsigned char>(t[i++])));
            palavra = aplicaExcecoes(palavra);
        } else {
            // Any other character, such as a digit or a comma, is a word by itself and skips the
            // exceptions.
            palavra = t[i++];
        }
        // contagem de vogais e acento na palavra já trocada pela exceção
        int vogais = 0;
        bool acento = false, marcada = false;  // uma pronúncia pode trazer a tônica marcada
        for (size_t k = 0; k < palavra.size(); ++k) {
            unsigned char c = static_cast<unsigned char>(palavra[k]);
            if (ehVogal(c)) ++vogais;
            if (c >= 'A' && c <= 'Z') marcada = true;
            // The double quote, used for the diaeresis, does not fix the stress, so such a word
            // may still be marked.
            if (ehAcento(c) && c != '"' && k > 0 && ehLetra(static_cast<unsigned char>(palavra[k - 1]))) acento = true;
        }
        bool fimL = !palavra.empty() && (palavra.back() == 'l' || palavra.back() == 'L');
        // One-vowel words are left unmarked unless they end in l: "mar" stays as it is, while
        // "sol" becomes "sOl".
        if (!acento && !marcada && !(vogais == 0 || (vogais == 1 && !fimL))) palavra = marcaTonica(palavra);

        // An empty pronunciation also lands here; the loop below then has nothing to write and the
        // word vanishes.
        bool soletrada = palavra.empty() || palavra[0] == '\0';
        if (!soletrada) {
            soletrada = true;
            // A word made only of consonants or separators is spelled: "tv" gives "[ /_t][ /_v]".
            // A comma gives "[ /_,]", which the player can turn into a pause.
            for (unsigned char c : palavra)
                if (!ehConsoante(c) && !ehSeparador(c)) {
                    soletrada = false;
                    break;
                }
        }
        if (soletrada) {
            for (char c : palavra) {
                out += "[ /_";
                out += c;
                out += ']';
            }
        } else {
            out += aplicaRegras(palavra);
        }
    }
    return out;
}
