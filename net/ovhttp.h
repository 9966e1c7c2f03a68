// ovhttp: o download por HTTP/1.0 (com ou sem TLS) que grava o corpo num
// arquivo, segue redirecionamentos e retoma arquivos parciais. O progresso,
// as falhas e o "devo parar?" passam pelos avisos da rede (avisosRede.h).
#pragma once
#include <cstdint>
#include <string>

#include "net/urlHttp.h"

// Verdadeiro quando o download ficou completo. nomeArquivo é o nome Windows
// do script (vai por caminhoHost). As falhas, o progresso, o clique e os
// pedidos do usuário vão pelos avisos da rede; sem avisos, o download é calado.
bool trazDaRede(const std::string& url, const std::string& nomeArquivo, bool clique, const std::string& agente,
                const std::string& cookie);

// O mesmo download sem avisos (nada escrito nem falado, ninguém pergunta se
// para), para os pedidos pequenos que o programa faz por conta própria
// (listas de rádios, cliques): a troca inteira (nome, conexão, TLS, pedido,
// redirecionamentos e corpo) dura no máximo limiteMs; tamanhoMaximo > 0 é o
// teto do corpo (como em trazDaRedeAte); as falhas vão só para o registro.
bool trazDaRedeCalado(const std::string& url, const std::string& nomeArquivo, const std::string& agente,
                      int limiteMs, int64_t tamanhoMaximo = 0);

// trazDaRede com um teto para o corpo (tamanhoMaximo > 0): um tamanho
// anunciado maior é recusado antes de tocar no arquivo, e um corpo sem
// tamanho para no teto; nos dois casos a falha é grandeDemais, sem aviso
// (quem pôs o teto diz o que quiser).
bool trazDaRedeAte(const std::string& url, const std::string& nomeArquivo, bool clique, const std::string& agente,
                   const std::string& cookie, int64_t tamanhoMaximo);

// Por que o último download não ficou completo (nenhuma quando ficou).
enum class FalhaDownload {
    nenhuma,
    endereco,                 // endereço ou pedido inaceitável
    nomeNaoAchado,            // o nome do servidor não foi achado
    semConexao,               // recusada, rede inalcançável
    tempoConexao,             // a conexão não se fez no prazo
    certificadoDeOutroNome,   // o certificado do servidor é de outro nome
    certificadoInvalido,      // vencido, de autoridade desconhecida...
    conexaoSegura,            // outra falha do aperto de mão TLS
    statusHttp,               // a resposta foi um erro (ultimoStatusHttp)
    respostaInvalida,         // cabeçalhos, tamanhos, faixa ou pedaços mal formados
    semProgresso,             // o servidor parou de mandar
    demorada,                 // status e cabeçalhos fora do prazo
    prazoEsgotado,            // o prazo da troca inteira (trazDaRedeCalado) acabou
    incompleta,               // a conexão acabou antes do fim do corpo
    grandeDemais,             // o corpo passou do teto (ou dos 4 GB sem tamanho)
    redirecionamentos,        // mais de maximoRedirecionamentos
    redirecionamentoRecusado, // para outro esquema, ou de https para http
    semEspaco,                // o disco não guarda o corpo (ou ficou quase cheio)
    gravacao,                 // a escrita no arquivo falhou
    interrompida,             // o usuário parou (ou quem chamou desistiu)
};
FalhaDownload ultimaFalhaDownload();
// O status da última resposta recebida (0 quando nenhuma chegou).
int ultimoStatusHttp();

// Quem chama um download calado pode desistir dele: perguntado nas esperas
// (a cada 100 ms, mais ou menos); verdadeiro para o download como
// interrompido. nullptr: ninguém desiste. Devolve o anterior.
using DesisteDownload = bool (*)();
DesisteDownload defineDesisteDownload(DesisteDownload desiste);

// --- limites -----------------------------------------------------------------------
// Nenhuma página ou arquivo de verdade chega perto deles; passar de um deles
// é falha, com mensagem.
constexpr int maximoRedirecionamentos = 10;
constexpr size_t tamanhoMaximoLinhaHttp = 64 * 1024;     // linha de status, cabeçalho ou tamanho de pedaço
constexpr int maximoCabecalhos = 500;                     // linhas de cabeçalho (e de trailer)
constexpr size_t tamanhoMaximoCabecalhos = 256 * 1024;   // status e cabeçalhos juntos

constexpr int64_t tamanhoMaximoSemComprimento = int64_t{4} << 30;  // corpo sem tamanho anunciado (4 GB)
constexpr int64_t reservaMinimaDisco = int64_t{32} << 20;           // o download deixa 32 MB livres no disco
constexpr int prazoRespostaPadraoMs = 60000;     // do pedido enviado ao fim dos cabeçalhos
constexpr int janelaProgressoPadraoMs = 60000;   // em cada janela destas...
constexpr int64_t progressoMinimoPadrao = 16 * 1024;  // ...chegam pelo menos estes bytes
constexpr int esperaTeclasPadraoMs = 1000;       // bloco parado há tanto: as teclas valem no meio da espera

// Os mesmos limites, que os testes podem encurtar.
struct tLimitesHttp {
    int64_t tamanhoSemComprimento = tamanhoMaximoSemComprimento;
    int64_t reservaDisco = reservaMinimaDisco;
    int prazoRespostaMs = prazoRespostaPadraoMs;
    int janelaProgressoMs = janelaProgressoPadraoMs;
    int64_t progressoMinimo = progressoMinimoPadrao;
    int esperaTeclasMs = esperaTeclasPadraoMs;
};
void defineLimitesHttp(const tLimitesHttp& limites);
const tLimitesHttp& limitesHttp();

// --- peças internas, expostas para testes e fuzz ------------------------------------

struct tResultadoResposta {
    bool completo = false;
    bool redireciona = false;
    std::string local;  // o Location, como veio
};
// Lê a resposta a um pedido já enviado por socket e grava o corpo em
// caminhoArquivo (caminho do hospedeiro). tamanhoExistente é o tamanho do
// arquivo para o qual se pediu Range (-1 quando não se pediu). nome é o que
// o relatório de progresso diz. clique pode ser trocado a pedido do usuário.
tResultadoResposta recebeRespostaHttp(int32_t socket, const std::string& nome, const std::string& caminhoArquivo,
                                      bool& clique, int64_t tamanhoExistente);
