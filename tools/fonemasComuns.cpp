/*
 * Turns two phonetic notations into one symbol list, so the same word written in either can be
 * compared symbol by symbol. Each reader scans its text left to right against a static table and
 * collects raw symbols, then hands them to a shared last step that erases differences not worth
 * comparing. Input that neither table knows is kept with a "?" prefix, so it shows up as a
 * mismatch instead of vanishing. Apart from the constant tables no state outlives a call.
 */
#include "tools/fonemasComuns.h"

#include <cstring>
#include <map>

namespace {

// Looks only at the first character, so nasal vowels such as "6~" count as vowels too. The
// semivowels "j" and "w" do not, which is why callers test for them separately.
bool ehVogalComum(const std::string& f) { return !f.empty() && std::strchr("a6EeiOou", f[0]); }
bool ehNasalConsoante(const std::string& f) { return f == "m" || f == "n" || f == "J"; }

// Passos comuns aos dois lados.
std::vector<std::string> normaliza(std::vector<std::string> f) {
    std::vector<std::string> r;
    for (size_t i = 0; i < f.size(); ++i) {
        // Changes go to a copy: lookahead on f[i + 1] still sees raw "j" and "w", while r.back()
        // sees the finished previous symbol. So "l","j" keeps its l and ends as "l i", but
        // "a","l","t" becomes "a u t".
        std::string s = f[i];
        // semivogais: as vogais i e u (ditongo e hiato não se distinguem)
        if (s == "j") s = "i";
        if (s == "w") s = "u";
        // nasal antes de consoante nasal: a mesma vogal
        if (s.size() == 2 && s[1] == '~' && i + 1 < f.size() && ehNasalConsoante(f[i + 1])) s.pop_back();
        // o l do fim da sílaba é o w
        if (s == "l" && (i + 1 == f.size() || (!ehVogalComum(f[i + 1]) && f[i + 1] != "j" && f[i + 1] != "w"))) s = "u";
        // "bem": e~ com ou sem a semivogal
        if (s == "i" && !r.empty() && r.back() == "e~" && (i + 1 == f.size() || !ehVogalComum(f[i + 1]))) continue;
        r.push_back(s);
    }
    return r;
}

}  // namespace

// For "[K K-/A a-/Z Z-/a. a.-]" the groups are "K", "K-A", "a-Z", "Z-a." and "a.-", which give k,
// a, z, 6 and nothing.
std::vector<std::string> fonemasDaTranscricao(const std::string& t) {
    static const std::map<std::string, std::vector<std::string>> mapa = {
        {"A", {"a"}},   {"A.", {"6"}},   {"A*", {"6~"}}, {"E'", {"E"}},  {"E", {"e"}},   {"E*", {"e~"}},
        {"I", {"i"}},   {"I.", {"i"}},   {"I*", {"i~"}}, {"O'", {"O"}},  {"O", {"o"}},   {"O*", {"o~"}},
        {"U", {"u"}},   {"U.", {"u"}},   {"U*", {"u~"}}, {"Y", {"j"}},   {"W", {"w"}},   {"P", {"p"}},
        {"B", {"b"}},   {"T", {"t"}},    {"D", {"d"}},   {"K", {"k"}},   {"G", {"g"}},   {"C", {"tS"}},
        {"Q", {"dZ"}},  {"F", {"f"}},    {"V", {"v"}},   {"S", {"s"}},   {"Z", {"z"}},   {"X", {"S"}},
        {"J", {"Z"}},   {"RR", {"x"}},   {"M", {"m"}},   {"N", {"n"}},   {"NH", {"J"}},  {"L", {"l"}},
        {"LH", {"l", "j"}}, {"R", {"r"}}, {"R2", {"r"}},
    };
    // os símbolos que fecham as unidades: o primeiro grupo e o que vem depois do "-"
    std::vector<std::string> f;
    std::string limpo;
    // A slash is removed without leaving a space, which glues "K-" to the "A" of the next unit. A
    // closing bracket becomes a space so that adjacent bracketed blocks stay apart.
    for (char c : t)
        if (c != '/' && c != '[') limpo += c == ']' ? ' ' : c;
    size_t i = 0;
    while (i < limpo.size()) {
        while (i < limpo.size() && limpo[i] == ' ') ++i;
        size_t j = i;
        while (j < limpo.size() && limpo[j] != ' ') ++j;
        std::string g = limpo.substr(i, j - i);
        i = j;
        if (g.empty()) continue;
        // Handled before the upper-casing below, so the letter keeps its case.
        if (g[0] == '_') {
            f.push_back("?" + g.substr(1));
            continue;
        }
        size_t traco = g.find('-');
        std::string simb = traco == std::string::npos ? g : g.substr(traco + 1);
        // Nothing after the dash means the unit only closes a sound that an earlier group already
        // added.
        if (simb.empty()) continue;
        for (auto& c : simb)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        auto it = mapa.find(simb);
        if (it == mapa.end()) f.push_back("?" + simb);
        else f.insert(f.end(), it->second.begin(), it->second.end());
    }
    return normaliza(f);
}

// Works in two passes: first table lookup, then nasal rules that need to see neighbouring symbols.
// The rules run before normaliza because they rely on "j" still being distinct from "i".
std::vector<std::string> fonemasDoEspeak(const std::string& m) {
    // os fonemas do espeak-ng (pt), do mais longo ao mais curto
    static const std::vector<std::pair<std::string, std::vector<std::string>>> tabela = {
        {"&U~", {"6~", "w"}}, {"eIN", {"e~"}}, {"&~N", {"6~"}}, {"u~N", {"u~"}}, {"o~N", {"o~"}},
        {"i~N", {"i~"}},      {"e~N", {"e~"}}, {"aU", {"a", "w"}}, {"aI", {"a", "j"}}, {"eI", {"e", "j"}},
        {"EI", {"E", "j"}},   {"oI", {"o", "j"}}, {"OI", {"O", "j"}}, {"uI", {"u", "j"}}, {"eU", {"e", "w"}},
        {"EU", {"E", "w"}},   {"iU", {"i", "w"}}, {"OU", {"O", "w"}}, {"oU", {"o", "w"}}, {"&~", {"6~"}},
        {"e~", {"e~"}},       {"i~", {"i~"}},  {"o~", {"o~"}},  {"u~", {"u~"}},  {"aN", {"6~"}},
        {"iN", {"i~"}},       {"oN", {"o~"}},  {"uN", {"u~"}},  {"eN", {"e~"}},  {"tS", {"tS"}},
        {"dZ", {"dZ"}},       {"n^", {"J"}},   {"l^", {"l", "j"}}, {"@-", {}},   {"s#", {"s"}},
        {"&", {"6"}},         {"a", {"a"}},    {"E", {"E"}},    {"e", {"e"}},    {"i", {"i"}},
        {"I", {"j"}},         {"y", {"i"}},    {"O", {"O"}},    {"o", {"o"}},    {"u", {"u"}},
        {"U", {"u"}},         {"j", {"j"}},    {"w", {"w"}},    {"p", {"p"}},    {"b", {"b"}},
        {"t", {"t"}},         {"d", {"d"}},    {"k", {"k"}},    {"g", {"g"}},    {"f", {"f"}},
        {"v", {"v"}},         {"s", {"s"}},    {"z", {"z"}},    {"S", {"S"}},    {"Z", {"Z"}},
        {"x", {"x"}},         {"h", {"x"}},    {"m", {"m"}},    {"n", {"n"}},    {"N", {}},
        {"l", {"l"}},         {"*", {"r"}},    {"R", {"r"}},    {"r", {"r"}},
    };
    std::vector<std::string> f;
    size_t i = 0;
    while (i < m.size()) {
        char c = m[i];
        // Stress marks and separators carry no symbol. They are skipped only between matches, so
        // one standing inside a pair such as "aU" splits it into two separate lookups.
        if (c == '\'' || c == ',' || c == ';' || c == '_' || c == ':' || c == ' ' || c == '-' || c == '\n' ||
            c == '%' || c == '=') {
            ++i;
            continue;
        }
        bool achou = false;
        // The first match wins, so an entry must come before any shorter entry that is its prefix:
        // "eIN", then "eI", then "e". Entries with an empty list consume their text and add
        // nothing.
        for (const auto& [mn, comum] : tabela) {
            if (m.compare(i, mn.size(), mn) == 0) {
                f.insert(f.end(), comum.begin(), comum.end());
                i += mn.size();
                achou = true;
                break;
            }
        }
        if (!achou) {
            f.push_back("?" + std::string(1, c));
            ++i;
        }
    }
    // The list shrinks while it is walked, so each erase must also move k back.
    for (size_t k = 0; k < f.size(); ++k) {
        // "y" (i reduzido) depois de vogal é a semivogal ("m'&~y")
        if (f[k] == "i" && k > 0 && ehVogalComum(f[k - 1]) && f[k - 1].back() == '~') f[k] = "j";
        // "eI" antes de m ou n e consoante: o e nasal ("l'eImbR&")
        if ((f[k] == "m" || f[k] == "n") && k >= 2 && f[k - 1] == "j" && f[k - 2] == "e" && k + 1 < f.size() &&
            !ehVogalComum(f[k + 1])) {
            f[k - 2] = "e~";
            f.erase(f.begin() + static_cast<long>(k - 1), f.begin() + static_cast<long>(k + 1));
            // With l e j m b r 6 and k = 3, the list becomes l e~ b r 6. k drops to 1 and the
            // loop's increment lands on b, the first symbol not yet examined.
            k -= 2;
            continue;
        }
        // vogal, m ou n e consoante: a vogal nasal ("k,ompRom'et&")
        if ((f[k] == "m" || f[k] == "n") && k > 0 && k + 1 < f.size() && ehVogalComum(f[k - 1]) &&
            !ehVogalComum(f[k + 1]) && f[k + 1] != "j" && f[k + 1] != "w") {
            // Nasal "a" is written "6~", and a vowel already nasal gets no second "~". Thus k o m
            // p becomes k o~ p, while an m or n at the end of the list stays.
            if (f[k - 1].back() != '~') f[k - 1] = (f[k - 1] == "a" ? "6" : f[k - 1]) + "~";
            f.erase(f.begin() + static_cast<long>(k));
            --k;
        }
    }
    return normaliza(f);
}

std::string textoFonemas(const std::vector<std::string>& f) {
    std::string s;
    for (const auto& x : f) {
        if (!s.empty()) s += ' ';
        s += x;
    }
    return s;
}
