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
// (endereço vazio ou inválido); com o erro vazio quando quem chamou desistiu
// da lista (defineDesisteDownload, net/ovhttp.h).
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
// Tocando, conectando ou em espera de dados (não parada, pausada nem com erro).
bool radioAtiva();

// --- o controle (teclas, MPRIS) --------------------------------------------------------
enum class EstadoRadio { parada, tocando, pausada };
EstadoRadio estadoRadio();
// Pausa: o som para e a transmissão desconecta; retomaRadio reconecta a mesma
// estação. Falso quando não havia o que pausar ou retomar.
bool pausaRadio();
bool retomaRadio();
// Volume da rádio, de 0 a 1, em passos de 1 %; o novo fica no Ouvira.ini
// (VOLUME de [SINTONIZA]) para a próxima partida.
double volumeRadio();
void defineVolumeRadio(double volume);
// O título atual da transmissão e o nome que ela dá a si (vazios quando não deu).
const std::string& tituloRadio();
const std::string& emissoraRadio();
// Há quanto tempo a estação toca, em milissegundos (0 parada).
int64_t tempoTocandoMs();
// Quem acompanha a rádio (o MPRIS) é chamado na linha principal a cada
// mudança: começou, pausou, parou, caiu, título novo, volume. Devolve o
// número para deixar de acompanhar.
int acompanhaRadio(void (*aviso)());
void deixaDeAcompanhar(int numero);
// Abaixa o som da rádio a uma fração do volume (o desligamento que esmaece),
// sem mudar o volume guardado; 1 volta ao volume.
void abaixaRadio(double fracao);

struct AvisoMidia {
    TipoAvisoMidia tipo = TipoAvisoMidia::fim;
    std::string texto;  // ANSI
};
// Tira o próximo aviso da rádio (falso quando não há nenhum).
bool proximoAvisoMidia(AvisoMidia& aviso);
