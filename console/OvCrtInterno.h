// Ligações internas entre as partes do módulo OvCrt (tela e teclado).
#pragma once
#include <cstdint>
#include <vector>

#include "platform/tela/frente.h"

// O procedimento de janela que o console entrega à frente.
ProcedimentoJanela procedimentoConsole();
// Aplica o MODO de BRAILLE lido na criação da janela.
void aplicaModoBrailleInicial();
void reiniciaTeclado();
