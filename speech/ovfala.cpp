#include "speech/ovfala.h"

#include "console/OvCrt.h"
#include "platform/registro/registro.h"

// Por enquanto a camada só escreve: a voz vem com o sintetizador.

void iniciaFala(int, const std::string&) {}
void terminaFala() {}

void fala(std::string_view texto) {
    if (!texto.empty()) registra("fala", texto);
}

void escreveFala(std::string_view texto) {
    escreveSaida(texto);
    fala(texto);
}

void escreveLinhaFala(std::string_view texto) {
    escreveFala(texto);
    escreveLinhaSaida("");
}

void escreveNumeroFala(int64_t numero) { escreveFala(std::to_string(numero)); }

bool falando() {
    if (teclaPronta()) {
        paraFala();
        return false;
    }
    return false;
}

void esperaFala() {}
void paraFala() {}
