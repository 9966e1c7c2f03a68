// O buffer de teclas do programa.
#include "platform/teclas/teclas.h"

#include <algorithm>
#include <cstring>

#include "platform/laco/laco.h"
#include "platform/tela/frente.h"

namespace {
uint8_t codigos[capacidadeTeclas];
// os modificadores de cada código guardado: quem lê uma tecla vê os dela,
// mesmo que outras já tenham chegado depois (digitação adiantada)
uint8_t modificadoresDe[capacidadeTeclas];
int guardadas = 0;
// quantos códigos já saíram do buffer (quem mostra um aviso sabe se o usuário já teclou)
unsigned long tiradas = 0;
}  // namespace

void guardaTecla(uint8_t codigo, uint8_t mods) {
    if (guardadas >= capacidadeTeclas) return;
    modificadoresDe[guardadas] = mods;
    codigos[guardadas++] = codigo;
}

int teclasNoBuffer() { return guardadas; }
int espacoTeclas() { return capacidadeTeclas - guardadas; }

bool teclaPronta() {
    iniciaFrente();
    processaMensagens();
    return guardadas > 0;
}

uint8_t tiraTecla(uint8_t& mods) {
    uint8_t c = codigos[0];
    mods = modificadoresDe[0];
    --guardadas;
    ++tiradas;
    std::memmove(codigos, codigos + 1, guardadas);
    std::memmove(modificadoresDe, modificadoresDe + 1, guardadas);
    return c;
}

uint8_t espiaTecla(int i, uint8_t& mods) {
    mods = modificadoresDe[i];
    return codigos[i];
}

void descartaTeclas() { guardadas = 0; }

unsigned long teclasTiradas() { return tiradas; }
void devolveTeclas(const uint8_t* c, const uint8_t* mods, int n) {
    n = std::clamp(n, 0, capacidadeTeclas);
    int ficam = std::min(guardadas, capacidadeTeclas - n);
    std::memmove(codigos + n, codigos, static_cast<size_t>(ficam));
    std::memmove(modificadoresDe + n, modificadoresDe, static_cast<size_t>(ficam));
    std::memcpy(codigos, c, static_cast<size_t>(n));
    std::memcpy(modificadoresDe, mods, static_cast<size_t>(n));
    guardadas = n + ficam;
}
