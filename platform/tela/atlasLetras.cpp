// O atlas de letras: a folha transparente e cada letra ajustada à célula.
#include "platform/tela/atlasLetras.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "platform/texto/texto.h"

namespace {
// Códigos de Windows-1252 sem caractere (e o DEL): desenhados em branco.
bool semDesenho(int c) { return c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D; }
}  // namespace

// Can be called again with another face or cell size. On failure it leaves neither font nor
// texture, so pronto() is false.
bool AtlasLetras::cria(SDL_Renderer* ren, const FaceEncontrada& face, int cw, int ch) {
    destroi();
    cw_ = cw;
    ch_ = ch;
    // Old marks would make retalho skip drawing into the new, empty sheet.
    std::fill(std::begin(feita_), std::end(feita_), false);
    // o maior corpo cuja altura cabe na célula
    int corpo = ch;
    fonte_ = TTF_OpenFontIndex(face.arquivo.c_str(), corpo, face.indice);
    if (!fonte_) return false;
    while (corpo > 1 && TTF_FontHeight(fonte_) > ch) TTF_SetFontSize(fonte_, --corpo);
    int alturaFonte = TTF_FontHeight(fonte_);
    dy_ = std::max(0, (ch - alturaFonte) / 2);
    ascendente_ = dy_ + TTF_FontAscent(fonte_);
    int avanco = 0, minx, maxx, miny, maxy;
    // Without a usable advance for M, cw takes its place and escala_ becomes 1.
    if (TTF_GlyphMetrics32(fonte_, 'M', &minx, &maxx, &miny, &maxy, &avanco) != 0 || avanco <= 0) avanco = cw;
    // Fits the advance of M to the cell: with cw 8 and an advance of 10 the factor is 0.8, and a
    // surface 10 pixels wide becomes 8 (8.5 cut to an integer).
    escala_ = static_cast<double>(cw) / avanco;

    // a folha começa transparente; as letras entram uma a uma
    SDL_Surface* folha = SDL_CreateRGBSurfaceWithFormat(0, 16 * cw, 14 * ch, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!folha) {
        destroi();
        return false;
    }
    SDL_FillRect(folha, nullptr, 0x00FFFFFF);
    textura_ = SDL_CreateTextureFromSurface(ren, folha);
    SDL_FreeSurface(folha);
    if (!textura_) {
        destroi();
        return false;
    }
    SDL_SetTextureBlendMode(textura_, SDL_BLENDMODE_BLEND);
    return true;
}

void AtlasLetras::desenha(uint8_t c, const SDL_Rect& celula) {
    // Marked before drawing, so a letter that fails or has no shape stays blank and isn't tried
    // again at each use.
    feita_[c] = true;
    if (c < 33 || semDesenho(c) || !fonte_) return;
    std::string u = ansiParaUtf8(std::string(1, static_cast<char>(c)));
    const SDL_Color branco{255, 255, 255, 255};
    SDL_Surface* g = TTF_RenderUTF8_Blended(fonte_, u.c_str(), branco);
    if (!g) return;
    // gc is either g itself or a converted copy, which is why the end frees it only when the two
    // differ.
    SDL_Surface* gc = g->format->format == SDL_PIXELFORMAT_ARGB8888 ? g : SDL_ConvertSurfaceFormat(g, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_Surface* caixa = gc ? SDL_CreateRGBSurfaceWithFormat(0, cw_, ch_, 32, SDL_PIXELFORMAT_ARGB8888) : nullptr;
    if (caixa) {
        SDL_FillRect(caixa, nullptr, 0x00FFFFFF);
        // ajusta a letra à célula: escala da fonte e, se ainda sobrar, aperta
        int largura = std::clamp(static_cast<int>(gc->w * escala_ + 0.5), 1, cw_);
        int altura = std::min(gc->h, ch_);
        SDL_Surface* ajustada = SDL_CreateRGBSurfaceWithFormat(0, largura, altura, 32, SDL_PIXELFORMAT_ARGB8888);
        if (ajustada) {
            // Source and target have the same height, so only the width is scaled; rows beyond the
            // cell are cut off.
            SDL_Rect origem{0, 0, gc->w, altura};
            if (SDL_SoftStretchLinear(gc, &origem, ajustada, nullptr) != 0) SDL_BlitScaled(gc, &origem, ajustada, nullptr);
            // Copies the letter's alpha as it is instead of blending it into the box.
            SDL_SetSurfaceBlendMode(ajustada, SDL_BLENDMODE_NONE);
            SDL_Rect destino{(cw_ - largura) / 2, dy_, largura, altura};
            SDL_BlitSurface(ajustada, nullptr, caixa, &destino);
            SDL_FreeSurface(ajustada);
            SDL_UpdateTexture(textura_, &celula, caixa->pixels, caixa->pitch);
        }
        SDL_FreeSurface(caixa);
    }
    if (gc && gc != g) SDL_FreeSurface(gc);
    SDL_FreeSurface(g);
}
