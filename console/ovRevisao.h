// Revisão de tela: um cursor de revisão percorre a grade de 80 x 25 por
// caractere, palavra, campo e linha, falando o que passa; lê regiões, procura
// texto, salta para linha e coluna e copia a tela. Termina com Esc.
#pragma once

// Revisa a partir da posição atual do cursor do console, até Esc.
void revisaTela();
// Esquece o texto procurado (testes).
void reiniciaRevisao();
