// Frente janela: ainda não construída (a frente texto assume).
#include "platform/tela/frente.h"

std::unique_ptr<FrenteTela> criaFrenteJanela() { return nullptr; }
