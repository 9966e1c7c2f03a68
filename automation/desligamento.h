// desligamento: o relógio que desliga a rádio. Programado em minutos; no fim
// a rádio esmaece em 10 s e para, e "Rádio desligada." é dito na próxima
// espera de tecla. SINTONIZA_MINUTO_MS (testes) encurta o minuto e, na mesma
// proporção, o esmaecimento.
#pragma once
#include <cstdint>

// Desliga a rádio daqui a tantos minutos (troca um desligamento programado).
void programaDesligamento(int minutos);
// Falso quando não havia desligamento programado.
bool cancelaDesligamento();
// Milissegundos até o desligamento (-1 sem nenhum programado).
int64_t restanteDesligamentoMs();
// Quanto dura um minuto do desligamento, em milissegundos (60 000 fora dos testes).
int64_t minutoDesligamentoMs();
