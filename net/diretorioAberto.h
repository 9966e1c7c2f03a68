// diretorioAberto: o diretório aberto de rádios (a API JSON pública do Radio
// Browser). Acha os servidores, pesquisa por nome e por etiqueta (com os
// filtros de lugar, taxa e formato), junta as respostas e escreve a lista de
// rádios no formato do relatório, com os detalhes de cada uma ao lado; conta
// o clique de uma rádio tocada (pelo endereço, de uma rádio da última
// pesquisa, ou pelo uuid), como o diretório pede aos programas, e leva o voto
// do usuário numa rádio.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "net/detalhesEstacao.h"
#include "net/lugaresDiretorio.h"

// Uma rádio como o diretório a descreve (textos em UTF-8).
struct EstacaoAberta {
    std::string uuid;
    std::string nome;
    std::string estado;
    std::string pais;
    std::string codigoPais;
    std::string etiquetas;      // separadas por vírgula
    std::string endereco;       // o endereço resolvido da transmissão (ou o cadastrado)
    std::string paginaInicial;
    int64_t cliques = 0;
    int64_t votos = 0;
    bool funciona = true;       // a última verificação do diretório deu certo
    std::string codec;          // "MP3", "AAC+"
    int64_t bitrate = 0;        // kbit/s
    bool hls = false;
    std::string idioma;         // "portuguese", "spanish,english"
    int64_t ultimaVerificacaoOk = 0;  // segundos desde 1970 (UTC); 0 quando não se sabe
};

// Os detalhes que ficam ao lado da lista (detalhesEstacao.h).
DetalhesEstacao detalhesDe(const EstacaoAberta& e);

// Quantas rádios uma pesquisa traz, no máximo.
constexpr size_t maximoEstacoesAbertas = 100;

// Lê uma resposta de /json/stations/...: falso quando não é uma lista de
// rádios (HTML de erro, JSON cortado, outro documento).
bool leEstacoesJson(std::string_view json, std::vector<EstacaoAberta>& estacoes);

// Junta as rádios achadas pelo nome e pela etiqueta: cada uma uma vez, sem as
// que não funcionam, as mais ouvidas primeiro, no máximo maximo.
std::vector<EstacaoAberta> juntaEstacoes(const std::vector<EstacaoAberta>& porNome,
                                         const std::vector<EstacaoAberta>& porEtiqueta, size_t maximo);

// UTF-8 do diretório -> Windows-1252: o que falta vira a letra mais próxima ou
// um branco; controles viram brancos; nunca um byte quebrado.
std::string ansiDoDiretorio(std::string_view utf8);

// As seis linhas de uma rádio no relatório (ANSI): vazia, "N. nome", estado e
// país, etiquetas, "+" ou "-", e a transmissão ou a página da rádio.
std::vector<std::string> registroDaEstacao(const EstacaoAberta& e, int numero);

// Servidores a tentar, em ordem: os de SERVIDORABERTO (separados por vírgula,
// na ordem escrita) ou os achados pelo nome all.api.radio-browser.info, em
// ordem sorteada. Cada um como "https://host[:porta]".
std::vector<std::string> servidoresAbertos();

// Os filtros de uma pesquisa: o lugar que o texto diz (lugaresDiretorio.h) e
// os padrões de [SINTONIZA] no Ouvira.ini: PAIS (duas letras; vazio ou TODOS:
// todos), BITRATEMINIMO (kbit/s; vazio ou 0: qualquer) e CODEC ("MP3",
// "AAC"...; vazio ou TODOS: qualquer). Um país no texto vale no lugar de PAIS.
struct FiltrosPesquisa {
    LugarDaPesquisa lugar;
    std::string codigoPais;     // o que vale: o do texto, senão o de PAIS
    int bitrateMinimo = 0;
    std::string codec;          // ANSI, como escrito no Ouvira.ini
    bool algum() const { return lugar.achou() || !codigoPais.empty() || bitrateMinimo > 0 || !codec.empty(); }
};
FiltrosPesquisa filtrosDaPesquisa(const std::string& textoAnsi);

// Os parâmetros dos filtros no endereço da pesquisa: "&state=Bahia&countrycode=BR
// &bitrateMin=128&codec=MP3" (só os que valem).
std::string parametrosDosFiltros(const FiltrosPesquisa& f);

// Por que uma pesquisa (ou um pedido) ao diretório não deu certo.
enum class ErroDiretorio {
    nenhum,
    semResposta,        // sem conexão, ou ela caiu no meio
    respostaInvalida,   // a resposta não é o que foi pedido
    nomeNaoAchado,      // o nome do servidor não foi achado (sem rede, quase sempre)
    erroHttp,           // o servidor respondeu com um erro (statusErroDiretorio)
    grandeDemais,       // a resposta passou do que se lê
    certificadoDeOutroNome,
    certificadoInvalido,
    conexaoSegura,      // outra falha do TLS
    redirecionamentos,  // redirecionamentos sem fim
    redirecionamentoRecusado,
    semEspaco,          // o disco não guarda a resposta
    gravacao,           // a resposta ou a lista não pôde ser gravada
    interrompida,       // o usuário parou o download
    enderecoInvalido,   // um endereço de SERVIDORABERTO que não serve
};

// Pesquisa o texto (ANSI) e grava a lista de rádios (caminho Windows do
// script) com registroDaEstacao, e os detalhes de cada rádio ao lado dela
// (arquivoDetalhes). total recebe quantas; sem sucesso, a lista não é tocada.
// As palavras que sobram do lugar são pesquisadas pelo nome e pela etiqueta;
// sem nenhuma, uma pergunta só, com os filtros.
ErroDiretorio pesquisaDiretorioAberto(const std::string& textoAnsi, const std::string& arquivoLista, int& total);

// Mensagem falável (ANSI) de um erro: uma frase curta com a causa.
std::string mensagemErroDiretorio(ErroDiretorio erro);
// O status HTTP do último erroHttp (o que a mensagem diz).
int statusErroDiretorio();

// O aviso (ANSI) de uma pesquisa com filtros que não achou nada, dizendo os
// filtros que valeram: "Nenhuma rádio encontrada para samba na Bahia.",
// "Nenhuma rádio encontrada em Portugal, em AAC, com pelo menos 128 kbit/s.".
// Vazio quando a pesquisa não tinha filtro (vale o aviso de sempre).
std::string avisoNadaEncontrado(const std::string& textoAnsi);

// Vota na rádio deste uuid no primeiro servidor de servidoresAbertos()
// (/json/vote/UUID), com o prazo curto do clique e calado. respostaAnsi
// recebe o que dizer: "Voto registrado no diretório de rádios.", "Você já
// votou nesta rádio nos últimos 10 minutos.", "O diretório de rádios não
// conhece esta rádio.", a mensagem do diretório quando é outra ("O diretório
// de rádios recusou o voto: ..."), ou por que não deu para votar. Verdadeiro
// só quando o voto foi contado.
bool votaNaEstacao(const std::string& uuid, std::string& respostaAnsi);

// Conta o clique da rádio cujo endereço é este, quando ela veio da última
// pesquisa do diretório aberto (de qualquer programa nosso); senão nada.
void contaCliqueAberto(const std::string& enderecoAnsi);

// O uuid da rádio cujo endereço (ANSI) é este na última pesquisa do
// diretório aberto; vazio quando ela não veio de lá.
std::string uuidAberto(const std::string& enderecoAnsi);

// Conta o clique da rádio deste uuid (guardado numa lista) no primeiro
// servidor de servidoresAbertos(), com o mesmo prazo curto e calado. Um uuid
// vazio ou com algo fora de [0-9a-fA-F-] não pede nada.
void contaCliquePorUuid(const std::string& uuid);

// --- testes --------------------------------------------------------------------
// O agente (User-Agent) dos pedidos ao diretório.
std::string agenteDiretorio();
