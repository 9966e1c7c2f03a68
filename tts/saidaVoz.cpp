// A saída em uso pelos sintetizadores: a dada pela camada de fala, ou a calada.
#include "tts/saidaVoz.h"

#include <cstdio>

#include "platform/texto/texto.h"

namespace {
void descarta(const uint8_t*, size_t) {}
bool nunca() { return false; }
void nada() {}
void avisaErros(std::string_view t) {
    std::fputs(ansiParaUtf8(t).c_str(), stderr);
    std::fputc('\n', stderr);
}

const SaidaVoz saidaCalada = {descarta, descarta, nunca, nada, nunca, avisaErros};
const SaidaVoz* saida = &saidaCalada;
}  // namespace

void defineSaidaVoz(const SaidaVoz* s) { saida = s ? s : &saidaCalada; }
const SaidaVoz& saidaVoz() { return *saida; }
