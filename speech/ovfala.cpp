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

// Operações ainda silenciosas: registram o que tocariam.
namespace {
bool eco = true;
std::string pastaSonsAtual;
}  // namespace

void soletra(std::string_view texto) {
    for (unsigned char c : texto) {
        if (teclaPronta()) break;
        falaLetra(c);
    }
}
void falaLetra(uint8_t c) { registra("letra", std::string(1, static_cast<char>(c))); }
void tocaSom(std::string_view nome) { registra("som", nome); }
bool existeSom(std::string_view) { return false; }
void bip() {
    descartaTeclas();
    registra("som", "bip");
}
void clique() { registra("som", "clique"); }
void pausaFala(int ms) {
    for (int i = 0; i < ms / 50; ++i)
        if (!teclaPronta()) esperaMs(50);
}
uint8_t leTeclaFala() {
    uint8_t c = leTecla();
    paraFala();
    falaLetra(c);
    return c;
}
void tocaWavMemoriaEspera(const uint8_t*) {}
void falaDtmf(std::string_view texto) { registra("dtmf", texto); }
void falaBateria() {}
void abreEndereco(std::string_view) {}
bool ecoDigitacao() { return eco; }
void defineEcoDigitacao(bool ligado) { eco = ligado; }
bool vozGravadaAtiva() { return true; }
const std::string& pastaSons() { return pastaSonsAtual; }
