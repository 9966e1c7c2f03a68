// O laço da linha única: esperas que drenam as mensagens da frente e da fila.
#include "platform/laco/laco.h"

#include "platform/eventos/eventos.h"
#include "platform/relogio/relogio.h"
#include "platform/saida/saida.h"
#include "platform/tela/frente.h"

namespace {
FrenteTela* frente = nullptr;
void (*iniciador)() = nullptr;
void (*fechamento)() = nullptr;
}  // namespace

void defineFrenteAtiva(FrenteTela* f) { frente = f; }
FrenteTela* frenteAtiva() { return frente; }
void defineIniciaFrente(void (*inicia)()) { iniciador = inicia; }
void defineFechamento(void (*fecha)()) { fechamento = fecha; }

void iniciaFrente() {
    if (iniciador) iniciador();
}

void processaMensagens() {
    if (frente) frente->bombeia();
    if (!despachaMensagensPostadas()) fechaPrograma();
}

void esperaMensagem(int ms) {
    iniciaFrente();
    if (haMensagensPostadas()) return;
    if (frente) frente->espera(ms);
    else dormeMs(ms < 0 ? 10 : ms);
}

void esperaMs(int ms) {
    if (frente) frente->atualiza();  // o que foi escrito aparece antes de dormir
    dormeMs(ms);
    processaMensagens();
}

void fechaPrograma() {
    saidaComecou();
    if (int s = sinalDeTermino()) defineCodigoSaida(128 + s);
    if (fechamento) fechamento();
    encerraProcesso();
}
