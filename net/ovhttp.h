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

// Letras, dígitos e "-._~" passam; o resto vira "%" e dois dígitos hexadecimais.
std::string codificaUrl(std::string_view texto);

// --- peças internas, expostas para testes e fuzz ------------------------------------
constexpr int maximoRedirecionamentos = 10;
constexpr size_t tamanhoMaximoLinhaHttp = 65536;

// Quanto tempo o servidor pode ficar calado (ms); 60000 por padrão.
void defineEsperaMaximaHttp(int ms);
int esperaMaximaHttp();

struct tUrlHttp {
    bool seguro = false;
    std::string host;     // sem a porta
    std::string porta;    // vazia: a do esquema
    std::string caminho;  // começa com "/", com a consulta, sem o fragmento
};
bool analisaUrl(const std::string& url, tUrlHttp& saida);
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
