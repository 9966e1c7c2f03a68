// saidaFala: a saída de voz que a camada de fala dá aos sintetizadores de
// tts/ (tts/saidaVoz.h). O som vai ao tocador ovwav, a fala para com a tecla
// que corta o som, e os avisos vão ao usuário escritos e falados pela tela
// da fala. A camada a registra no seu início (ovfala).
#pragma once
#include "tts/saidaVoz.h"

extern const SaidaVoz saidaDaFala;
