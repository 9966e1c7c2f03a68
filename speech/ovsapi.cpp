#include "speech/ovsapi.h"

#include "console/OvCrt.h"
#include "tts/uttsMarela.h"

namespace {

int tipoAtual = 5;
const ServidorFala* portugues = &servidorMarela;  // tipo 3: o motor português
const ServidorFala* sapi4 = nullptr;      // tipo 4
const ServidorFala* sapi5 = nullptr;      // os demais
const ServidorFala* sapi54 = nullptr;     // tipo 54

const ServidorFala* servidorDoTipo(int tipo) {
    switch (tipo) {
        case 3: return portugues;
        case 4: return sapi4;
        case 54: return sapi54;
        default: return sapi5;
    }
}

}  // namespace

bool servidorInicia(int voz, int velocidade, int tom, const std::string& arquivo, int tipo) {
    tipoAtual = tipo;
    const ServidorFala* s = servidorDoTipo(tipo);
    if (!s || !s->inicia || !s->inicia(voz, velocidade, tom, arquivo)) return false;
    // espera o servidor ficar livre (alguns falam algo ao começar)
    while (servidorOcupado(true)) esperaMs(50);
    return true;
}

void servidorFala(std::string_view texto) {
    const ServidorFala* s = servidorDoTipo(tipoAtual);
    if (s && s->fala) s->fala(texto);
}

bool servidorOcupado(bool modo) {
    processaMensagens();
    const ServidorFala* s = servidorDoTipo(tipoAtual);
    return s && s->ocupado && s->ocupado(modo);
}

void servidorPara() {
    const ServidorFala* s = servidorDoTipo(tipoAtual);
    if (s && s->para) s->para();
}

void servidorTermina() {
    const ServidorFala* s = servidorDoTipo(tipoAtual);
    if (s && s->termina) s->termina();
}

int tipoServidor() { return tipoAtual; }

void defineServidorFala(int tipo, const ServidorFala* servidor) {
    switch (tipo) {
        case 3: portugues = servidor; break;
        case 4: sapi4 = servidor; break;
        case 54: sapi54 = servidor; break;
        default: sapi5 = servidor; break;
    }
}

void reiniciaServidorFala() {
    tipoAtual = 5;
    portugues = sapi4 = sapi5 = sapi54 = nullptr;
}
