// Tocador ainda silencioso: as operações existem, o som vem depois.
#include "speech/ovwav.h"

#include "platform/registro/registro.h"

namespace {
bool interrompe = true, rapido = false, corte = false;
}

int tocaWav(const std::string& arquivo) {
    registra("som", arquivo);
    return 0;
}
int tocaWavMemoria(const uint8_t*) { return 0; }
bool tocandoWav() { return false; }
void paraWav() {}
void listaDispositivos(std::vector<std::string>& nomes) { nomes.clear(); }
int dispositivoSaida() { return -1; }
bool teclaInterrompe() { return interrompe; }
void defineTeclaInterrompe(bool ligado) { interrompe = ligado; }
void defineModoRapido(bool ligado) { rapido = ligado; }
void defineModoCorte(bool ligado) { corte = ligado; }
bool modoRapido() { return rapido; }
bool modoCorte() { return corte; }
void tocaSomLaco(const uint8_t*, size_t) {}
void paraSomLaco() {}
void tocaTom(int, int) {}
