// O atlas de letras da janela: uma textura com os caracteres de Windows-1252
// da face escolhida, um por célula, desenhados na primeira vez que aparecem.
#pragma once
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cstdint>

#include "platform/tela/fonte.h"

// AtlasLetras de letras: os caracteres 32..255 em branco, um por célula, 16 por
// linha. Cada letra é desenhada na primeira vez que aparece: o primeiro quadro
// não espera pelas 223 letras, só pelas que mostra.
class AtlasLetras {
public:
    ~AtlasLetras() { destroi(); }
    bool cria(SDL_Renderer* r, const FaceEncontrada& face, int cw, int ch);
    void destroi() {
        if (textura_) SDL_DestroyTexture(textura_);
        if (fonte_) TTF_CloseFont(fonte_);
        textura_ = nullptr;
        fonte_ = nullptr;
    }
    bool pronto() const { return textura_ != nullptr; }
    SDL_Texture* textura() const { return textura_; }
    SDL_Rect retalho(uint8_t c) {
        int i = c - 32;
        SDL_Rect r{(i % 16) * cw_, (i / 16) * ch_, cw_, ch_};
        if (!feita_[c]) desenha(c, r);
        return r;
    }
    int ascendente() const { return ascendente_; }

private:
    void desenha(uint8_t c, const SDL_Rect& celula);
    SDL_Texture* textura_ = nullptr;
    TTF_Font* fonte_ = nullptr;
    int cw_ = 0, ch_ = 0, ascendente_ = 0, dy_ = 0;
    double escala_ = 1;
    bool feita_[256] = {};
};
