// visualizador: o texto que o redato mostra. Carrega um arquivo (Windows-1252
// ou UTF-8, fins de linha CR LF, LF ou CR), mostra 24 linhas por página no
// console de 80 x 25 (a 25.ª é a linha de estado), fala a linha atual e
// atende as teclas até Esc. A linha atual é um campo só de leitura do editor
// de linha, de modo que as teclas dele (caracteres, F1, F12, cópia, revisão
// de tela...) valem nela; as teclas de linhas, parágrafos, busca, leitura
// contínua, posição e rádio são do visualizador.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/documento.h"

// Linhas mostradas por página.
constexpr int linhasPagina = 24;
// Uma linha mais longa do que isto é dividida (o campo do editor não passa disto).
constexpr int maximoLinha = 2048;
// Arquivos maiores do que isto não são abertos.
constexpr long long maximoArquivo = 64LL * 1024 * 1024;

// O conteúdo de um arquivo em linhas ANSI: marca de UTF-8 tirada, UTF-8 com
// acentos convertido, tabulações expandidas (de 8 em 8), outros caracteres de
// controle em branco, linhas longas divididas. Sempre ao menos uma linha.
std::vector<std::string> linhasDoTexto(std::string_view conteudo);
// Lê o arquivo do hospedeiro; falso com o motivo (ANSI, para dizer ao usuário).
bool leArquivoTexto(const std::string& caminhoHost, std::vector<std::string>& linhas, std::string& motivo);
// O mesmo no documento compacto que o visualizador guarda.
Documento documentoDoTexto(std::string_view conteudo);
void documentoDoTexto(std::string textoAnsi, Documento& linhas);
bool leArquivoDocumento(const std::string& caminhoHost, Documento& linhas, std::string& motivo);


// A rádio de uma linha do relatório: o registro de 6 linhas (vazia, "N. nome",
// cidade, gêneros, "+" ou "-", endereço) que contém a linha.
struct EstacaoRelatorio {
    bool achou = false;
    int linhaNome = -1;     // índice da linha "N. nome"
    std::string nome;       // sem o número
    bool encontrada = false;  // "+": o endereço é o da transmissão
    std::string endereco;
};
EstacaoRelatorio estacaoNaLinha(const std::vector<std::string>& linhas, int linha);
// Começos de parágrafo: linhas depois de linhas vazias; no relatório, cada
// rádio é um parágrafo inteiro (mesmo com a linha de gêneros vazia).
std::vector<char> iniciosParagrafo(const std::vector<std::string>& linhas);

// --- o visualizador ----------------------------------------------------------------
// Troca o texto mostrado (nome: o do arquivo, para o título e a linha de estado).
void defineTexto(std::vector<std::string> linhas, const std::string& nomeAnsi);
void defineDocumento(Documento linhas, const std::string& nomeAnsi);
// Mostra a primeira página, fala a primeira linha e atende as teclas até o
// usuário sair (Esc). O console e a fala já devem estar prontos.
void visualiza();
// Atende uma tecla do visualizador como se fosse lida (medidas).
void trataTeclaVisualizador(uint8_t codigo, bool estendida, uint8_t mods = 0);
// Linha atual (base 0) e coluna do cursor nela (base 1).
int linhaAtualVisualizador();
int colunaVisualizador();
// Volta ao estado inicial (testes e medidas).
void reiniciaVisualizador();
