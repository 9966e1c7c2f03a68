// diretorioAberto: o diretório aberto de rádios (a API JSON pública do Radio
// Browser). Acha os servidores, pesquisa por nome e por etiqueta, junta as
// respostas e escreve a lista de rádios no formato do relatório; conta o
// clique de uma rádio tocada (pelo endereço, de uma rádio da última pesquisa,
// ou pelo uuid), como o diretório pede aos programas.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
};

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

enum class ErroDiretorio { nenhum, semResposta, respostaInvalida };

// Pesquisa o texto (ANSI) e grava a lista de rádios (caminho Windows do
// script) com registroDaEstacao. total recebe quantas; sem sucesso, a lista
// não é tocada.
ErroDiretorio pesquisaDiretorioAberto(const std::string& textoAnsi, const std::string& arquivoLista, int& total);

// Mensagem falável (ANSI) de um erro.
std::string mensagemErroDiretorio(ErroDiretorio erro);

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
