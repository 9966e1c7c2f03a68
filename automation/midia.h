// midia: tocar arquivos e transmissões de rádio (TOCA, MCI e a rádio do
// visualizador) sobre o playbin do GStreamer. O som decodificado passa pela
// nossa saída de áudio (--audio vale: sdl toca, nulo descarta, arquivo grava
// no mesmo WAV da fala) e abaixa enquanto o programa fala.
//
// Tudo é chamado da linha principal. As linhas do GStreamer só postam
// mensagens (msgMidia) e marcam estados; os avisos são lidos por proximoAvisoMidia.
#pragma once
#include <string>

// --- MCI e TOCA -----------------------------------------------------------------
// Envia uma cadeia de comando MCI ("open ARQ alias x type mpegvideo", "play x",
// "status x mode", ...). Devolve sempre um texto de resposta; um comando
// desconhecido ou mal formado dá uma resposta de erro, nunca uma falha do
// programa.
std::string enviaMci(const std::string& comandoAnsi);
// TOCA: toca o arquivo (ou endereço); com espera, volta no fim ou numa tecla.
bool tocaArquivo(const std::string& arquivoAnsi, bool espera);

// --- a rádio (um só tocador, para o visualizador) -----------------------------------
// Começa a tocar o endereço (http, https, arquivo local, ou uma lista .m3u/.pls,
// baixada pelo nosso HTTP e trocada pela primeira entrada tocável). Volta sem
// esperar a conexão; erros e etiquetas chegam depois como avisos. Uma rádio
// que já tocava para antes. Falso (com o texto falável em erro) só quando nada
// pôde ser começado (endereço vazio ou inválido).
bool tocaRadio(const std::string& enderecoAnsi, std::string& erro);
void paraRadio();
// Tocando, conectando ou em espera de dados (não parada nem com erro).
bool radioAtiva();

enum class TipoAvisoMidia {
    tocando,   // as primeiras amostras chegaram à saída
    titulo,    // etiqueta nova: texto = título atual (ou nome da emissora)
    erro,      // texto = mensagem curta em português para falar
    fim,       // o fluxo terminou
};
struct AvisoMidia {
    TipoAvisoMidia tipo = TipoAvisoMidia::fim;
    std::string texto;  // ANSI
};
// Tira o próximo aviso da rádio (falso quando não há nenhum).
bool proximoAvisoMidia(AvisoMidia& aviso);

// --- testes --------------------------------------------------------------------------
// Para e fecha tudo (todas as mídias do MCI e a rádio).
void reiniciaMidia();
// Limites de tempo: da ordem de tocar até a primeira amostra (15 s) e de uma
// transmissão tocando sem dados novos (10 s). 0 volta ao padrão.
void defineLimitesMidia(int conexaoMs, int paradaMs);
