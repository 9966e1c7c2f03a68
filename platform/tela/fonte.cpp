// A face de letra da janela, achada pelo fontconfig.
#include "platform/tela/fonte.h"

#include <fontconfig/fontconfig.h>

namespace {

// Compara nomes de família sem olhar caixa nem brancos ("Lucida Console" = "lucidaconsole").
bool mesmoNome(const char* a, const char* b) {
    for (;;) {
        while (*a == ' ') ++a;
        while (*b == ' ') ++b;
        // Spaces are skipped before this test, so trailing ones do not count. "Lucida" against
        // "Lucida Console" fails here because only one side has ended.
        if (!*a || !*b) return !*a && !*b;
        unsigned char x = static_cast<unsigned char>(*a++), y = static_cast<unsigned char>(*b++);
        // Only ASCII letters are folded; the bytes of accented UTF-8 letters must match exactly.
        if (x >= 'A' && x <= 'Z') x += 32;
        if (y >= 'A' && y <= 'Z') y += 32;
        if (x != y) return false;
    }
}

// Procura a família; exata: só serve se a face achada for dessa família.
bool procura(const char* familia, bool exata, bool mono, FaceEncontrada& saida) {
    FcPattern* p = FcPatternCreate();
    if (!p) return false;
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(familia));
    FcPatternAddInteger(p, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddInteger(p, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddBool(p, FC_SCALABLE, FcTrue);
    if (mono) FcPatternAddInteger(p, FC_SPACING, FC_MONO);
    // Configuration rules go in first, then the defaults fill what is still unset; FcFontMatch
    // expects both steps done.
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult r = FcResultNoMatch;
    // The match is the nearest font, not necessarily the requested one, which is why the family
    // names are compared below.
    FcPattern* m = FcFontMatch(nullptr, p, &r);
    FcPatternDestroy(p);
    if (!m) return false;
    bool ok = false;
    FcChar8* arquivo = nullptr;
    FcBool escalavel = FcFalse;
    FcPatternGetBool(m, FC_SCALABLE, 0, &escalavel);
    if (FcPatternGetString(m, FC_FILE, 0, &arquivo) == FcResultMatch && escalavel) {
        FcChar8* fam = nullptr;
        bool mesmaFamilia = false;
        std::string primeira, achada;
        // A font can carry several family names, so all are tried; the first is kept for when none
        // matches.
        for (int i = 0; FcPatternGetString(m, FC_FAMILY, i, &fam) == FcResultMatch; ++i) {
            if (i == 0) primeira = reinterpret_cast<const char*>(fam);
            if (!mesmaFamilia && mesmoNome(reinterpret_cast<const char*>(fam), familia)) {
                mesmaFamilia = true;
                achada = reinterpret_cast<const char*>(fam);
            }
        }
        if (!exata || mesmaFamilia) {
            int indice = 0;
            FcPatternGetInteger(m, FC_INDEX, 0, &indice);
            // arquivo points into m, so these copies must be made before FcPatternDestroy(m).
            saida.arquivo = reinterpret_cast<const char*>(arquivo);
            saida.familia = mesmaFamilia ? achada : primeira;
            saida.indice = indice;
            ok = true;
        }
    }
    FcPatternDestroy(m);
    return ok;
}

}  // namespace

FaceEncontrada achaFace(const std::string& nome) {
    FaceEncontrada f;
    if (!FcInit()) return f;
    if (!nome.empty() && procura(nome.c_str(), true, false, f)) return f;
    // Set before the fallbacks, so it is also true for an empty name and stays true if they all
    // fail.
    f.substituta = true;
    if (procura("DejaVu Sans Mono", true, false, f)) return f;
    if (procura("monospace", false, true, f)) return f;
    // Last try, without the spacing request. On failure f.arquivo stays empty, which
    // FrenteJanela::cria takes as no face found.
    procura("monospace", false, false, f);
    return f;
}
