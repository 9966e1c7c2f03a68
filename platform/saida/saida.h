// Fim do processo: as rotinas de saída, o código de saída e os sinais de
// término (SIGHUP, SIGTERM, SIGINT) que viram a mensagem de sair.
#pragma once

// Rotinas de saída (fecham o áudio, o registro, restauram o terminal...),
// chamadas uma vez, na ordem inversa do registro.
void aoTerminar(void (*rotina)());
// Código de saída do processo quando ele termina (1 depois de um erro de execução).
void defineCodigoSaida(int codigo);
int codigoSaida();
// Roda as rotinas de saída, fecha o registro e termina o processo.
[[noreturn]] void encerraProcesso();
// A linha principal começou a sair: depois de um sinal de término, o que ela
// ainda faz tem um pouco mais de prazo antes de o processo terminar à força.
void saidaComecou();
// Chamada por outra linha quando o processo termina à força (a linha principal
// presa depois de um sinal), logo antes de sair: só o que é seguro assim, como
// devolver o terminal ao modo em que estava. Uma só; nullptr tira.
void aoSairForcado(void (*rotina)());

// Os sinais de término postam msgSair (instalado uma vez): a linha principal
// termina na próxima drenagem de mensagens.
void instalaSinaisTermino();
// O primeiro sinal de término recebido (0: nenhum).
int sinalDeTermino();
