// radio: a rádio do programa, um só tocador sobre o tocador de mídia, com
// os avisos (tocando, título, emissora, erro, fim) guardados para quem fala;
// uma estação que começa a tocar conta o clique dela no diretório aberto.
// Vive até parar, até outra estação ou até o fim do programa.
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

// Uma estação: nome e endereço em ANSI; uuid do diretório aberto quando se sabe.
struct EstacaoRadio {
    std::string nome;
    std::string endereco;
    std::string uuid;
};
// tocaRadio do endereço da estação, que fica lembrada até a rádio parar.
bool tocaEstacao(const EstacaoRadio& estacao, std::string& erro);
// A estação começada por último (vazia sem nenhuma, ou depois de paraRadio).
const EstacaoRadio& estacaoTocando();
// Tocando, conectando ou em espera de dados (não parada nem com erro).
bool radioAtiva();

struct AvisoMidia {
    TipoAvisoMidia tipo = TipoAvisoMidia::fim;
    std::string texto;  // ANSI
};
// Tira o próximo aviso da rádio (falso quando não há nenhum).
bool proximoAvisoMidia(AvisoMidia& aviso);
