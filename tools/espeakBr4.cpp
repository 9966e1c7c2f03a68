/*
 * Turns a timed espeak-ng phoneme sequence into br4 segments in two passes. The first joins pauses
 * and folds supporting sounds into their neighbour; the second picks the br4 name by looking at
 * the phonemes around it. Rules that join or split phonemes run before the plain one-to-one table,
 * so their order matters. A phoneme that no rule covers stops the translation.
 */
#include "tools/espeakBr4.h"

#include <map>
#include <set>

namespace {

// An empty name counts as a pause too.
bool ehPausaEspeak(const std::string& n) { return n.empty() || n[0] == '_'; }

// The glides "y", "j" and "w" are in the set, so a consonant before them takes its prevocalic
// form.
bool ehVogalEspeak(const std::string& n) {
    static const std::set<std::string> v = {"a", "&", "&~", "e", "E", "eI", "EI", "i", "I", "o", "O", "o~", "u", "U",
                                            "u~", "y", "j", "w", "aI", "aU", "oI", "OI", "uI", "eU", "EU", "iU", "&U~",
                                            "a#", "i~", "e~"};
    return v.count(n) > 0;
}

// Doubles as a test: an empty result means that the phoneme cannot absorb a following nasal.
std::string nasal(const std::string& vogal) {
    if (vogal == "a" || vogal == "&" || vogal == "&~") return "@";
    if (vogal == "e" || vogal == "E" || vogal == "eI" || vogal == "e~") return "en";
    if (vogal == "i" || vogal == "I" || vogal == "i~") return "in";
    if (vogal == "o" || vogal == "O" || vogal == "o~") return "on";
    if (vogal == "u" || vogal == "U" || vogal == "u~") return "un";
    return "";
}

// Ditongos numa só unidade do espeak-ng: as duas partes e a fração da primeira.
bool ditongo(const std::string& n, std::string& a, std::string& b) {
    static const std::map<std::string, std::pair<const char*, const char*>> d = {
        {"aI", {"a", "y"}},   {"aU", {"a", "w"}},  {"eI", {"e", "y"}}, {"EI", {"ee", "y"}}, {"oI", {"o", "y"}},
        {"OI", {"oo", "y"}}, {"uI", {"u", "y"}},  {"eU", {"e", "w"}}, {"EU", {"ee", "w"}}, {"iU", {"i", "w"}},
        {"&U~", {"@", "w"}}};
    auto it = d.find(n);
    if (it == d.end()) return false;
    a = it->second.first;
    b = it->second.second;
    return true;
}

// Last resort for phonemes that need no context. Several map to one name, such as "tS" and "t",
// and an empty result means there is no equivalent.
std::string simples(const std::string& n) {
    static const std::map<std::string, std::string> m = {
        {"a", "a"},   {"&", "a"},  {"a#", "a"}, {"&~", "@"}, {"e", "e"},   {"E", "ee"},  {"i", "i"},   {"I", "y"},
        {"i~", "in"}, {"o", "o"},  {"O", "oo"}, {"o~", "on"}, {"u", "u"},  {"U", "w"},   {"u~", "un"}, {"y", "y"},
        {"j", "y"},   {"w", "w"},  {"p", "p"},  {"b", "b"},  {"t", "t"},   {"d", "d"},   {"k", "k"},   {"g", "g"},
        {"f", "f"},   {"v", "v"},  {"m", "m"},  {"n", "n"},  {"l", "l"},   {"S", "x"},   {"Z", "j"},   {"tS", "t"},
        {"dZ", "d"},  {"n^", "nh"}, {"l^", "lh"}, {"R", "r"}, {"x", "rr"},  {"h", "h"},   {"N", "n"}};
    auto it = m.find(n);
    return it == m.end() ? "" : it->second;
}

}  // namespace

bool traduzEspeakBr4(const std::vector<SegmentoBr4>& entrada, std::vector<SegmentoBr4>& saida, std::string* desconhecido) {
    struct E {
        std::string n;
        double i, f;
    };
    std::vector<E> e;
    for (size_t k = 0; k < entrada.size(); ++k) {
        const double fim = entrada[k].fim;
        std::string n = entrada[k].nome;
        if (ehPausaEspeak(n)) n = "_";
        // ";" (palatal) e "@-" (vogal de apoio) se juntam ao fonema anterior
        if ((n == ";" || n == "@-") && !e.empty()) {
            e.back().f = fim;
            continue;
        }
        // At the very start there is no earlier phoneme to lengthen, so the sound is dropped.
        if (n == ";" || n == "@-") continue;
        // Pauses in a row become one: 0 to 40 and 40 to 60 ms give a single 0 to 60, so the second
        // pass never sees two together.
        if (n == "_" && !e.empty() && e.back().n == "_") {
            e.back().f = fim;
            continue;
        }
        e.push_back({n, entrada[k].inicio, fim});
    }
    // Past the end the neighbour is a pause, so a final phoneme is treated as if silence followed.
    auto proximo = [&](size_t k) { return k + 1 < e.size() ? e[k + 1].n : std::string("_"); };
    saida.clear();
    for (size_t k = 0; k < e.size(); ++k) {
        const std::string& n = e[k].n;
        const std::string seg = proximo(k);
        double i = e[k].i, f = e[k].f;
        if (n == "_") {
            saida.push_back({"_", i, f});
            continue;
        }
        // vogal seguida da nasal do espeak-ng: uma vogal nasal da br4
        if (seg == "N" && !nasal(n).empty()) {
            // The nasal gives its time to the vowel. This rule precedes the diphthong split, since
            // "eI" is in both tables and would otherwise come out as oral "e" and "y".
            double fimN = e[k + 1].f;
            std::string depois = proximo(k + 1);
            if ((n == "eI" || n == "e~") && depois == "_") {
                // "-em" final: vogal nasal e semivogal
                double meio = i + 0.6 * (fimN - i);
                saida.push_back({"en", i, meio});
                saida.push_back({"y", meio, fimN});
            } else {
                saida.push_back({nasal(n), i, fimN});
            }
            // The nasal has been consumed, so the loop must step over it or it would appear again
            // as "n".
            ++k;
            continue;
        }
        // vogal seguida de "m" antes de "p" ou "b": a vogal nasal da br4 ("tempo": t en p w)
        if (seg == "m" && !nasal(n).empty() && (proximo(k + 1) == "p" || proximo(k + 1) == "b")) {
            saida.push_back({nasal(n), i, e[k + 1].f});
            ++k;
            continue;
        }
        // m ou n depois de vogal nasal, antes de consoante: parte da vogal
        if ((n == "m" || n == "n") && !saida.empty() && !e.empty() && k > 0 &&
            (e[k - 1].n == "&~" || e[k - 1].n == "u~" || e[k - 1].n == "i~" || e[k - 1].n == "o~") &&
            !ehVogalEspeak(seg) && seg != "_") {
            // The vowel is already in the output, so its end is moved: in "&~", "n", "t" the "@"
            // lasts until the "t" begins.
            saida.back().fim = f;
            continue;
        }
        std::string a, b;
        if (ditongo(n, a, b)) {
            // A diphthong from 100 to 150 ms is split at 130.
            double meio = i + 0.6 * (f - i);
            saida.push_back({a, i, meio});
            saida.push_back({b, meio, f});
            continue;
        }
        // "l" and "j" before a vowel merge into one "lh"; without a vowel after them they stay
        // separate.
        if (n == "l" && seg == "j" && k + 2 < e.size() && ehVogalEspeak(e[k + 2].n)) {
            saida.push_back({"lh", i, e[k + 1].f});
            ++k;
            continue;
        }
        if (n == "s" || n == "s#" || n == "z") {
            // Before a vowel the voicing is kept; before a consonant or pause both "s" and "z"
            // become "s2".
            saida.push_back({ehVogalEspeak(seg) ? (n == "z" ? "z" : "s") : "s2", i, f});
            continue;
        }
        if (n == "*" || n == "r") {
            // The same split by position: "r" before a vowel, "r2" elsewhere.
            saida.push_back({ehVogalEspeak(seg) ? "r" : "r2", i, f});
            continue;
        }
        std::string s = simples(n);
        if (s.empty()) {
            // The output already holds the segments before this one, so a caller must discard it
            // when the result is false.
            if (desconhecido) *desconhecido = n;
            return false;
        }
        saida.push_back({s, i, f});
    }
    return true;
}

