// As fachadas do SDL_ttf e do fontconfig: abertos quando a frente janela
// desenha a primeira vez, não na partida (o console texto e o terminal não os usam).
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include "platform/tardia/tardia.h"

// Shared-object name with its ABI number, the one a runtime installation provides without the
// development files; the signatures below have to fit that ABI. Defined after the includes, so
// that such a short macro cannot alter the library headers.
#define TTF "libSDL2_ttf-2.0.so.0"
// The first argument of each entry names its library: the TTF_ functions go with TTF, the Fc ones
// with this name.
#define FC "libfontconfig.so.1"

// The third argument is a value of the return type that callers read as "not done". A 0 here sends
// FrenteJanela::cria on to TTF_Init, whose -1 makes it give up; FcFalse from FcInit makes achaFace
// return an empty file name. Procedures return nothing and so carry no such value. The last list
// repeats the parameter names in declaration order, and both lists must change together.
FUNCAO_TARDIA(TTF, int, 0, TTF_WasInit, (void), ())
FUNCAO_TARDIA(TTF, int, -1, TTF_Init, (void), ())
PROCEDIMENTO_TARDIO(TTF, TTF_Quit, (void), ())
FUNCAO_TARDIA(TTF, TTF_Font*, nullptr, TTF_OpenFontIndex, (const char* arquivo, int pontos, long indice),
              (arquivo, pontos, indice))
PROCEDIMENTO_TARDIO(TTF, TTF_CloseFont, (TTF_Font * f), (f))
FUNCAO_TARDIA(TTF, int, -1, TTF_SetFontSize, (TTF_Font * f, int pontos), (f, pontos))
FUNCAO_TARDIA(TTF, int, 0, TTF_FontAscent, (const TTF_Font* f), (f))
FUNCAO_TARDIA(TTF, int, 0, TTF_FontHeight, (const TTF_Font* f), (f))
FUNCAO_TARDIA(TTF, int, -1, TTF_GlyphMetrics32,
              (TTF_Font * f, Uint32 c, int* minx, int* maxx, int* miny, int* maxy, int* avanco),
              (f, c, minx, maxx, miny, maxy, avanco))
FUNCAO_TARDIA(TTF, SDL_Surface*, nullptr, TTF_RenderUTF8_Blended, (TTF_Font * f, const char* texto, SDL_Color cor),
              (f, texto, cor))

FUNCAO_TARDIA(FC, FcBool, FcFalse, FcInit, (void), ())
FUNCAO_TARDIA(FC, FcPattern*, nullptr, FcPatternCreate, (void), ())
PROCEDIMENTO_TARDIO(FC, FcPatternDestroy, (FcPattern * p), (p))
FUNCAO_TARDIA(FC, FcBool, FcFalse, FcPatternAddString, (FcPattern * p, const char* objeto, const FcChar8* s),
              (p, objeto, s))
FUNCAO_TARDIA(FC, FcBool, FcFalse, FcPatternAddInteger, (FcPattern * p, const char* objeto, int i), (p, objeto, i))
FUNCAO_TARDIA(FC, FcBool, FcFalse, FcPatternAddBool, (FcPattern * p, const char* objeto, FcBool b), (p, objeto, b))
FUNCAO_TARDIA(FC, FcResult, FcResultNoMatch, FcPatternGetString,
              (const FcPattern* p, const char* objeto, int n, FcChar8** s), (p, objeto, n, s))
FUNCAO_TARDIA(FC, FcResult, FcResultNoMatch, FcPatternGetInteger,
              (const FcPattern* p, const char* objeto, int n, int* i), (p, objeto, n, i))
FUNCAO_TARDIA(FC, FcResult, FcResultNoMatch, FcPatternGetBool,
              (const FcPattern* p, const char* objeto, int n, FcBool* b), (p, objeto, n, b))
FUNCAO_TARDIA(FC, FcBool, FcFalse, FcConfigSubstitute, (FcConfig * c, FcPattern* p, FcMatchKind tipo), (c, p, tipo))
PROCEDIMENTO_TARDIO(FC, FcDefaultSubstitute, (FcPattern * p), (p))
FUNCAO_TARDIA(FC, FcPattern*, nullptr, FcFontMatch, (FcConfig * c, FcPattern* p, FcResult* r), (c, p, r))
