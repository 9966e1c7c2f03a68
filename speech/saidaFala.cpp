// A saída de voz dos sintetizadores dada pela camada de fala (ver saidaFala.h).
#include "speech/saidaFala.h"

#include "platform/teclas/teclas.h"
#include "speech/ovfala.h"
#include "speech/ovwav.h"
#include "speech/telaFala.h"

namespace {

// O som do motor toca na sua taxa e com 16 bits: os modos da voz gravada
// (1,5 x a taxa, o encurtamento) ficam desligados enquanto ele é entregue.
void entregaSomProprio(const uint8_t* imagem, size_t tamanho) {
    const bool rapido = modoRapido(), corte = modoCorte();
    defineModoRapido(false);
    defineModoCorte(false);
    tocaWavMemoria(imagem, tamanho);
    defineModoRapido(rapido);
    defineModoCorte(corte);
}

// Uma tecla esperando corta o som (quando o tocador deixa as teclas cortarem).
bool teclaCortou() { return teclaInterrompe() && teclaPronta(); }

void avisaUsuario(std::string_view texto) { telaDaFala().escreveLinhaFala(texto); }

}  // namespace

const SaidaVoz saidaDaFala = {
    tocaWavMemoriaEspera, entregaSomProprio, tocandoWav, paraWav, teclaCortou, avisaUsuario,
};
