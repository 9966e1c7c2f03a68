// radioFalada: a rádio como o usuário a ouve. Tocar uma estação diz o nome
// dela uma vez; daí em diante, em toda espera de tecla do programa (o editor
// de linha, o visualizador, a lista de escolha), as teclas da rádio valem e
// são consumidas ali (Ctrl+P para, F9 e F10 mudam o volume, Ctrl+O diz o que
// toca, Ctrl+R grava), e os avisos dela são ditos: o nome que a transmissão dá a si só
// quando difere do da estação, os títulos quando mudam, uma falha, o fim. O
// título da janela leva o nome da estação que toca.
#pragma once

#include "automation/radio.h"

// Toca a estação dizendo o nome (ou a falha). Falso quando nada começou.
// Enquanto a lista de uma estação chega (no máximo 10 s), Esc desiste, calado.
bool tocaEstacaoFalada(const EstacaoRadio& estacao);
// Para a rádio e diz "Rádio parada."; falso, sem dizer nada, quando nenhuma toca.
bool paraRadioFalada();
// O nome da estação que toca (vazio quando nenhuma: parada, com falha ou no fim).
std::string nomeTocando();
// Quem mostra a rádio (a linha de estado do visualizador) é chamado quando
// ela começa, para ou cai. nullptr desliga.
void defineAoMudarRadio(void (*aviso)());
// Títulos da transmissão ditos quando mudam (no começo, o FALATITULOS do Ouvira.ini).
void defineFalaTitulos(bool ligado);
// Diz o que toca: a estação, o título, há quanto tempo, e quando desliga;
// sem rádio, "Nenhuma rádio tocando.".
void dizOQueToca();
// Um aviso da rádio dito na próxima espera de tecla ("Rádio desligada.").
void anunciaNaRadio(const std::string& textoAnsi);
