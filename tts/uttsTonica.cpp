// uttsTonica: a vogal tônica de uma palavra, pela grafia.
#include "tts/uttsTonica.h"

#include <string>

#include "tts/uttsComum.h"

namespace {

// Estados da leitura da direita para a esquerda.
enum class Estado { final, aposVogal, penultima, penultimaIU, vogalU, penultimaU, aposU, aposI, aposUI, aposConsoante, aposM };

// A zero byte never matches, because the loop ends at the terminator before comparing it.
bool em(char c, const char* conjunto) {
    for (const char* p = conjunto; *p; ++p)
        if (*p == c) return true;
    return false;
}

}  // namespace

// Returns the 1-based byte position of the stressed vowel, or 0 when the word has no vowel. "café"
// gives 4 through its accent, "casa" gives 2 through its ending.
int silabaTonica(std::string_view entrada) {
    const std::string p = utts::minusculas(entrada);
    const int n = static_cast<int>(p.size());
    // 1. a última vogal acentuada manda
    bool temVogal = false;
    for (int i = n; i >= 1; --i) {
        unsigned char c = static_cast<unsigned char>(p[i - 1]);
        if (utts::ehVogalAcentuada(c)) return i;
        if (utts::ehVogalSimples(c)) temVogal = true;
    }
    if (!temVogal) return 0;
    // 2. pela terminação
    const char* const vogaisMais = "aeiowy\xFC";  // a e i o w y ü
    const char* const todas = "aeiouwy\xFC";
    Estado e = Estado::final;
    int candidata = 0;
    // candidata holds the best answer so far, so running out of letters is a valid way to finish.
    for (int i = n; i >= 1; --i) {
        const char c = p[i - 1];
        bool para = false;
        switch (e) {
            case Estado::final:
                if (em(c, "aeo")) {
                    candidata = i;
                    e = Estado::aposVogal;
                } else if (c == 'u') {
                    candidata = i;
                    e = Estado::aposU;
                } else if (c == 'i') {
                    candidata = i;
                    // A final s changes nothing and the state stays the same, so "casas" is
                    // stressed like "casa".
                    e = Estado::aposI;
                } else if (c == 's') {
                } else if (c == 'm' || (c == 'n' && i < n && p[i] == 's')) {
                    // "ns" final é lido como "m" (homens, jovens; jardins, bombons)
                    e = Estado::aposM;
                } else {
                    e = Estado::aposConsoante;
                }
                break;
            // "dia" stops here with the i, at 2. A u needs one more letter to the left before it
            // can be judged.
            case Estado::aposVogal:
                if (c == 'u') {
                    e = Estado::vogalU;
                } else if (em(c, vogaisMais)) {
                    candidata = i;
                    para = true;
                } else {
                    e = Estado::penultima;
                }
                break;
            case Estado::penultima:
                if (em(c, "aeo")) {
                    candidata = i;
                    para = true;
                } else if (c == 'i' || c == 'u') {
                    // Not final yet, since the i or u may close a diphthong: in "coisa" the o
                    // takes over, giving 2, while in "menino" the n confirms the i at 4.
                    candidata = i;
                    e = Estado::penultimaIU;
                }
                break;
            case Estado::penultimaIU:
                if (em(c, "aeo")) {
                    candidata = i;
                    para = true;
                } else if (c == 'u') {
                    e = Estado::penultimaU;
                } else {
                    para = true;
                }
                break;
            case Estado::vogalU:  // um u antes da vogal final
                // After g or q the u is passed over and the search goes on: "lingua" ends at the
                // i, 2. Otherwise the u itself is stressed, as in "rua".
                if (c == 'g' || c == 'q') {
                    candidata = i + 2;
                    e = Estado::penultima;
                } else {
                    candidata = i + 1;
                    para = true;
                }
                break;
            case Estado::penultimaU:
                // "quilo" gives the i, 3; "cuida" gives the u, 2.
                candidata = (c == 'g' || c == 'q') ? i + 2 : i + 1;
                para = true;
                break;
            case Estado::aposU:
                // "falou" moves to the o, 4; "bambu" keeps its final u, 5.
                if (em(c, "aeio")) candidata = i;
                para = true;
                break;
            case Estado::aposI:
                if (em(c, "aeo")) {
                    // No stop here, because a u further left still has to be judged: "averiguei"
                    // passes through aposUI and returns to the e, 8.
                    candidata = i;
                } else if (c == 'u') {
                    e = Estado::aposUI;
                } else {
                    para = true;
                }
                break;
            case Estado::aposUI:
                // "aqui" gives the i, 4; "fui" gives the u, 2.
                candidata = (c == 'g' || c == 'q') ? i + 2 : i + 1;
                para = true;
                break;
            case Estado::aposConsoante:
                // Consonants are skipped until the nearest vowel, so "falar" gives 4.
                if (em(c, todas)) {
                    candidata = i;
                    para = true;
                }
                break;
            case Estado::aposM:
                if (em(c, "iou")) {
                    candidata = i;
                    para = true;
                } else if (c == 'a' || c == 'e') {
                    candidata = i;
                    // An a or e before the nasal is treated like a plain final vowel, so "homens"
                    // moves back to the o, 2. With i, o or u the stress stays, as in "jardins", 5.
                    e = Estado::aposVogal;
                } else {
                    e = Estado::final;
                }
                break;
        }
        if (para) break;
    }
    return candidata;
}
