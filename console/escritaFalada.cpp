// Escrever e falar: o console escreve, a camada de fala fala.
#include "console/escritaFalada.h"

#include <cstdio>
#include <string>

#include "console/OvCrt.h"
#include "speech/ovfala.h"

void escreveFala(std::string_view texto) {
    escreveSaida(texto);
    std::fflush(stdout);
    fala(texto);
}

void escreveLinhaFala(std::string_view texto) {
    escreveFala(texto);
    escreveLinhaSaida("");
}

void escreveNumeroFala(int64_t numero) { escreveFala(std::to_string(numero)); }

uint8_t leTeclaFala() {
    uint8_t c = leTecla();
    paraFala();
    falaLetra(c);
    return c;
}
