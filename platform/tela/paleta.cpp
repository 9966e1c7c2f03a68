// As 16 cores da tela, remapeadas por TABCORES, e o sinal sonoro das frentes.
#include "platform/tela/frente.h"

#include <cstdio>

namespace {
const CorRgb paleta[16] = {
    {0, 0, 0},       {0, 0, 255},     {0, 255, 0},     {0, 255, 255},
    {255, 0, 0},     {142, 0, 142},   {68, 34, 34},    {192, 192, 192},
    {40, 40, 40},    {128, 128, 255}, {128, 255, 128}, {128, 255, 255},
    {255, 128, 128}, {255, 128, 255}, {255, 255, 0},   {255, 255, 255},
};
}  // namespace

CorRgb corDaPaleta(int indice, const uint8_t* tabelaCores) {
    int i = indice & 15;
    int r = tabelaCores ? tabelaCores[i] : i;
    if (r < 0 || r > 15) return {0, 0, 0};
    return paleta[r];
}

// O sinal sonoro vai para o terminal de onde o programa partiu.
void FrenteTela::campainha() { std::fputc('\a', stderr); }
