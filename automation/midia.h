// midia: o tocador genérico sobre o playbin do GStreamer. Cada mídia (um
// arquivo, uma transmissão http(s) ou uma lista .m3u/.pls trocada pelas suas
// entradas) é um número; quem a abre (o MCI, a rádio) guarda o que é seu. O
// som decodificado passa pela nossa saída de áudio (--audio vale: sdl toca,
// nulo descarta, arquivo grava no mesmo WAV da fala) e abaixa enquanto o
// programa fala.
//
// Tudo é chamado da linha principal. As linhas do GStreamer só postam
// mensagens (msgMidia) e marcam estados; o que acontece com uma mídia chega a
// quem a abriu pelo AoAvisoMidia que ele deu.
#pragma once
#include <cstdint>
#include <string>

enum class ModoMidia { parado, tocando, pausado };

enum class TipoAvisoMidia {
    tocando,   // as primeiras amostras chegaram à saída
    titulo,    // etiqueta nova: texto = título atual
    emissora,  // o nome que a própria transmissão dá a si
    erro,      // texto = mensagem curta em português para falar
    fim,       // o fluxo terminou
};
// O que acontece com uma mídia, na linha principal (texto em ANSI).
using AoAvisoMidia = void (*)(int id, TipoAvisoMidia tipo, const std::string& texto);

// Abre uma mídia para o endereço (ANSI: http, https, caminho Windows de um
// arquivo, ou uma lista .m3u/.pls, baixada pelo nosso HTTP antes de voltar) e
// monta o playbin, sem tocar. Devolve o número da mídia, ou 0 com o texto
// falável em erro; erroDeLista diz se o que falhou foi uma lista.
int abreMidia(const std::string& enderecoAnsi, std::string& erro, AoAvisoMidia aoAviso = nullptr,
              bool* erroDeLista = nullptr);
bool existeMidia(int id);
void fechaMidia(int id);
// A mídia se fecha sozinha no fim e numa falha ("play ARQUIVO" do MCI).
void fechaMidiaNoFim(int id);

// Pausa e espera (drenando as mensagens) a pré-rolagem, um erro ou o limite
// da conexão. Falso com o texto do erro quando a mídia não ficou pronta.
bool preRolaMidia(int id, std::string& erro);
// Uma mídia desmontada por uma falha é montada de novo desde a primeira
// entrada; o erro anterior é esquecido. Falso com o erro quando não dá.
bool rearmaMidia(int id, std::string& erro);
// Toca desde deMs (quando >= 0; do começo quando chegou ao fim). Falso, sem
// tocar, quando pediram uma posição além do começo e a mídia não permite busca.
bool tocaMidia(int id, int64_t deMs = -1);
void pausaMidia(int id);
// Para: arquivo fica pausado no lugar; rede desconecta (o próximo tocar reconecta).
void paraMidia(int id);
// Vai para a posição e para ali (o próximo tocar continua dali).
void buscaMidia(int id, int64_t ms);
bool podeBuscarMidia(int id);
// Volume de 0 a 1; mudo cala sem esquecer o volume.
void volumeMidia(int id, double volume, bool mudo);

struct EstadoMidia {
    ModoMidia modo = ModoMidia::parado;
    bool montada = false;       // com playbin (pronta para tocar)
    bool fim = false;           // chegou ao fim
    double volume = 1.0;
    bool mudo = false;
    std::string titulo, emissora;  // etiquetas (ANSI)
    std::string erro;              // a última falha (ANSI), vazia sem falha
};
// Falso quando a mídia não existe.
bool estadoMidia(int id, EstadoMidia& estado);
int64_t posicaoMidiaMs(int id);
int64_t duracaoMidiaMs(int id);

// --- a cópia dos bytes codificados (a gravação) -----------------------------------------
// Como a mídia chega codificada, antes de decodificar: o formato em que a
// cópia grava. desconhecido: ainda sem dados; naoCopiavel: já toca, num
// formato que a cópia não sabe (ela sabe MP3, AAC em ADTS e Ogg).
enum class FormatoCodificado { desconhecido, naoCopiavel, mp3, aac, ogg };
FormatoCodificado formatoCodificadoMidia(int id);
// A extensão de arquivo do formato ("mp3", "aac", "ogg"; vazia nos outros).
const char* extensaoDoFormato(FormatoCodificado formato);

// O que uma cópia gravou: bytes, duração pelo tempo do próprio fluxo (a soma
// das durações dos quadros, ou as posições das páginas Ogg) e o errno da
// escrita que falhou (0: sem falha).
struct CopiaMidia {
    int64_t bytes = 0;
    int64_t duracaoMs = 0;
    int erroEscrita = 0;
};
// Quem copia fica sabendo, na linha principal, da cópia que terminou sem
// terminaCopiaMidia: a escrita falhou (disco cheio; o arquivo fica até o
// último quadro inteiro) ou a mídia fechou, falhou ou chegou ao fim.
using AoFimCopia = void (*)(int id, const CopiaMidia& copia);
// Liga a cópia: do próximo quadro (ou página Ogg, com os cabeçalhos do fluxo
// na frente) em diante, os bytes que a mídia toca, sem os metadados ICY e sem
// decodificar, vão para o descritor, que passa a ser da mídia. Uma pausa não
// desliga (nada é escrito enquanto não toca). Falso, sem tocar no
// descritor, quando o formato não se copia ou já há cópia.
bool iniciaCopiaMidia(int id, int descritor, AoFimCopia aoFim);
bool copiandoMidia(int id);
// Desliga a cópia e fecha o descritor; devolve o que foi gravado.
CopiaMidia terminaCopiaMidia(int id);

// Quem guarda estado das mídias (o MCI, a rádio) limpa o seu quando o
// tocador reinicia.
void aoReiniciarMidia(void (*limpa)());

// --- testes --------------------------------------------------------------------------
// Para e fecha todas as mídias (as do MCI e a rádio); quem deu uma limpeza
// em aoReiniciarMidia limpa o seu.
void reiniciaMidia();
// Limites de tempo: da ordem de tocar até a primeira amostra (15 s) e de uma
// transmissão tocando sem dados novos (10 s). 0 volta ao padrão.
void defineLimitesMidia(int conexaoMs, int paradaMs);
