// ovhttp: o download por HTTP/1.0 (com ou sem TLS) que grava o corpo num
// arquivo, segue redirecionamentos, retoma arquivos parciais e deixa o usuário
// ouvir o progresso e parar pelo teclado.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Verdadeiro quando o download ficou completo. nomeArquivo é o nome Windows
// do script (vai por caminhoHost).
bool trazDaRede(const std::string& url, const std::string& nomeArquivo, bool clique, const std::string& agente,
                const std::string& cookie);

// O mesmo download sem nada escrito nem falado e sem ler o teclado, para os
// pedidos pequenos que o programa faz por conta própria (listas de rádios,
// cliques): a conexão e cada espera pelo servidor duram no máximo limiteMs;
// as falhas vão só para o registro.
bool trazDaRedeCalado(const std::string& url, const std::string& nomeArquivo, const std::string& agente,
                      int limiteMs);

// Letras, dígitos e "-._~" passam; o resto vira "%" e dois dígitos hexadecimais.
std::string codificaUrl(std::string_view texto);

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
struct tUrlHttp {
    bool seguro = false;
    std::string host;     // sem a porta
    std::string porta;    // vazia: a do esquema
    std::string caminho;  // começa com "/", com a consulta, sem o fragmento
};
// Falso sem host, ou com um esquema que não é http nem https (sem esquema vale http).
bool analisaUrl(const std::string& url, tUrlHttp& saida);
bool esquemaAceito(const std::string& url);
// Endereço de um Location, relativo ou não, resolvido contra o endereço atual.
std::string resolveLocal(const std::string& base, const std::string& local);
// Texto que pode ir numa linha de pedido ou cabeçalho (sem controles; a URL também sem brancos).
bool urlAceitavel(std::string_view url);
bool valorCabecalhoAceitavel(std::string_view valor);

// Formato geral com 3 algarismos significativos e vírgula decimal ("37,5", "1,23E3").
std::string formataGeral3(double valor);

struct tResultadoResposta {
    bool completo = false;
    bool redireciona = false;
    std::string local;  // o Location, como veio
};
// Lê a resposta a um pedido já enviado por socket e grava o corpo em
// caminhoArquivo (caminho do hospedeiro). tamanhoExistente é o tamanho do
// arquivo para o qual se pediu Range (-1 quando não se pediu). nome é o que
// o relatório de progresso diz. clique pode ser trocado pela tecla Espaço.
tResultadoResposta recebeRespostaHttp(int32_t socket, const std::string& nome, const std::string& caminhoArquivo,
                                      bool& clique, int64_t tamanhoExistente);
