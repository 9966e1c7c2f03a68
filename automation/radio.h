// radio: a rádio do visualizador, um só tocador sobre o tocador de mídia, com
// os avisos (tocando, título, erro, fim) guardados para quem fala; uma
// estação que começa a tocar conta o clique dela no diretório aberto.
#pragma once
#include <string>

#include "automation/midia.h"

// Começa a tocar o endereço (http, https, arquivo local, ou uma lista .m3u/.pls,
// baixada pelo nosso HTTP e trocada pela primeira entrada tocável). Volta sem
// esperar a conexão (só uma lista é baixada antes, no limite do nosso HTTP);
// erros e etiquetas chegam depois como avisos. Uma rádio que já tocava para
// antes. Falso (com o texto falável em erro) só quando nada pôde ser começado
// (endereço vazio ou inválido).
bool tocaRadio(const std::string& enderecoAnsi, std::string& erro);
void paraRadio();
// Tocando, conectando ou em espera de dados (não parada nem com erro).
bool radioAtiva();

struct AvisoMidia {
    TipoAvisoMidia tipo = TipoAvisoMidia::fim;
    std::string texto;  // ANSI
};
// Tira o próximo aviso da rádio (falso quando não há nenhum).
bool proximoAvisoMidia(AvisoMidia& aviso);
