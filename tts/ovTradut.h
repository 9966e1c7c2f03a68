// ovTradut: o sintetizador de difones. Toca uma transcrição (de transcreve)
// juntando as unidades gravadas do banco DIFONES2 (.IND e .DIF, 8 bits mono a
// 11025 Hz) e os sons de letras, e entrega o som à camada falante (saidaVoz).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// 0: pronto; 1: pastas ou banco não abrem; 2: regras.rgr ou portug.exc não lidos.
int iniciaDifones();
void terminaDifones();
// Corte, sobra mínima e intervalo entre palavras, em bytes.
void ajustaDifones(int corte, int sobra, int intervalo);
// Sintetiza e toca; volta quando a última parte tocou (ou uma tecla cortou).
void falaTranscricao(std::string_view transcricao, bool semPausas);

bool difonesIniciados();
// Nome do banco (para a mensagem de erro) e pasta dos sons de letras do
// sintetizador (Windows, com a barra final).
const std::string& nomeBancoDifones();
const std::string& pastaLetrasDifones();
const std::string& pastaBancoDifones();

// --- análise (gerador de voz, cobertura, testes) --------------------------------
// Um pedido ao banco: o nome de uma unidade ou som de letra (sem achar nem
// decompor), ou um silêncio de n bytes (nome vazio).
struct PedidoUnidade {
    std::string nome;
    int modo = 0;
    double fator = 1.0;
    int silencio = 0;
};
// Os pedidos que falaTranscricao faria, em ordem, sem tocar nada.
std::vector<PedidoUnidade> unidadesPedidas(std::string_view transcricao, bool semPausas);
// A unidade está no índice carregado (nome em qualquer caixa).
bool unidadeNoBanco(std::string_view nome);
// Nomes do índice carregado, em ordem.
std::vector<std::string> unidadesDoBanco();
// Onde começou cada pedaço da última falaTranscricao: amostra (contada desde
// o começo da fala, através das descargas) e nome da unidade ou som de letra
// (vazio: silêncio).
struct PedacoFalado {
    size_t amostra = 0;
    std::string nome;
};
const std::vector<PedacoFalado>& pedacosDaUltimaFala();
