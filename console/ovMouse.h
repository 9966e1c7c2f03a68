// ovMouse: cliques e roda do mouse viram as teclas que um usuário cego
// apertaria (Enter, Esc, F9, setas). O clique que ativa a janela não digita.
#pragma once
#include "platform/tela/frente.h"

void mouseBotao(BotaoMouse botao);
void mouseRoda(int delta);
// A janela ganhou (com um botão abaixado ou não) ou perdeu o foco.
void mouseFoco(bool ganhou, bool botaoAbaixo);
void reiniciaMouse();
