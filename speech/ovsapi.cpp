// ovsapi: a porta da camada falante para os servidores de fala.
#include "speech/ovsapi.h"

#include "platform/laco/laco.h"
#include "platform/registro/registro.h"
#include "speech/OVSAPI54.h"
#include "speech/ovSapi5.h"
#include "speech/ovsapi4.h"
#include "tts/uttsMarela.h"

namespace {

// Os servidores de cada tipo no Linux; o português é o adaptador do motor da família.
const ServidorFala servidorMarela = {
    marelaInicia, marelaFala, [](bool) { return marelaFalando(); }, marelaPara, marelaTermina,
};
// The lambda only converts the flag to the number falandoVoz expects: 1 asks whether synthesis or
// untaken samples remain, while 0 also counts sound still in the player.
const ServidorFala servidorEspeak = {
    ovsapi4::iniciaVoz, ovsapi4::falaVoz, [](bool modo) { return ovsapi4::falandoVoz(modo ? 1 : 0); },
    ovsapi4::paraVoz,   ovsapi4::terminaVoz,
};
const ServidorFala servidorSapi5 = {
    ovSapi5::iniciaVoz, ovSapi5::falaVoz, [](bool modo) { return ovSapi5::falandoVoz(modo ? 1 : 0); },
    ovSapi5::paraVoz,   ovSapi5::terminaVoz,
};
const ServidorFala servidorSapi54 = {
    OVSAPI54::iniciaVoz, OVSAPI54::falaVoz, [](bool modo) { return OVSAPI54::falandoVoz(modo ? 1 : 0); },
    OVSAPI54::paraVoz,   OVSAPI54::terminaVoz,
};

// tipo 3: o motor português da família (tts/uttsMarela)
const ServidorFala* const padraoPortugues = &servidorMarela;
// The defaults stay apart from the pointers in use, so reiniciaServidorFala can undo any
// replacement.
const ServidorFala* const padraoSapi4 = &servidorEspeak;
const ServidorFala* const padraoSapi5 = &servidorSapi5;
const ServidorFala* const padraoSapi54 = &servidorSapi54;

int tipoAtual = 5;
const ServidorFala* portugues = padraoPortugues;  // tipo 3
const ServidorFala* sapi4 = padraoSapi4;          // tipo 4
const ServidorFala* sapi5 = padraoSapi5;          // os demais
const ServidorFala* sapi54 = padraoSapi54;        // tipo 54

// Any number other than 3, 4 or 54 lands on sapi5, including the initial 5. The result is null
// when that type was switched off, so callers test it.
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
    // Stored before the start is attempted because the wait below goes through servidorOcupado,
    // which looks the server up by this type. It stays stored even when the start fails.
    tipoAtual = tipo;
    const ServidorFala* s = servidorDoTipo(tipo);
    if (!s || !s->inicia) {
        registra("voz", "tipo " + std::to_string(tipo) + " n\xE3o partiu: n\xE3o h\xE1 servidor deste tipo");
        return false;
    }
    if (!s->inicia(voz, velocidade, tom, arquivo)) return false;
    // espera o servidor ficar livre (alguns falam algo ao começar)
    while (servidorOcupado(true)) esperaMs(50);
    return true;
}

// With no server for the current type, the text is dropped silently.
void servidorFala(std::string_view texto) {
    const ServidorFala* s = servidorDoTipo(tipoAtual);
    if (s && s->fala) s->fala(texto);
}

// Messages are processed before the question is asked, so a caller polling in a loop keeps message
// handlers running, such as the one through which ovsapi4 feeds the player.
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

// Compares addresses with the built-in servers: a replacement set by defineServidorFala, or types
// 3 and 4, always answers false.
bool servidorPerdido() {
    const ServidorFala* s = servidorDoTipo(tipoAtual);
    if (s == &servidorSapi5) return ovSapi5::vozPerdida();
    if (s == &servidorSapi54) return OVSAPI54::vozPerdida();
    return false;
}

int tipoServidor() { return tipoAtual; }

// Keeps the pointer and not a copy, so the structure must outlive its use. Replacing the current
// type takes effect on the next call, without stopping or ending the previous server.
void defineServidorFala(int tipo, const ServidorFala* servidor) {
    switch (tipo) {
        case 3: portugues = servidor; break;
        case 4: sapi4 = servidor; break;
        case 54: sapi54 = servidor; break;
        default: sapi5 = servidor; break;
    }
}

// Restores only the type and the pointers; a server still running has to be ended first with
// servidorTermina.
void reiniciaServidorFala() {
    tipoAtual = 5;
    portugues = padraoPortugues;
    sapi4 = padraoSapi4;
    sapi5 = padraoSapi5;
    sapi54 = padraoSapi54;
}
