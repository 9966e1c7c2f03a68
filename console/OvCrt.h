// OvCrt: a tela de texto de 80 x 25 numa janela, o cursor, as cores, a
// leitura do teclado e os serviços pendurados na mesma janela (área de
// transferência, imagem sobreposta). As esperas, o buffer de teclas e as
// rotinas de saída moram no andar de baixo (platform/laco, teclas, saida).
// Coordenadas na interface são de base 1 (coluna 1..80, linha 1..25).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tela/frente.h"

// --- criação e frente -------------------------------------------------------
// Escolhe a frente (antes de qualquer uso); por padrão a das opções do processo.
void escolheFrente(TipoConsole tipo);
void iniciaJanela();
bool janelaCriada();
FrenteTela* frenteAtual();  // nullptr antes de iniciaJanela
// O tipo da frente que de fato abriu (depois das trocas por falta de tela).
TipoConsole tipoFrenteAtual();

// --- escrita ------------------------------------------------------------------
void escreveTela(const char* caracteres, size_t n);
void escreveCaractere(char c);
// Escrita na saída padrão do programa: escreveTela e depois teclaPronta.
void escreveSaida(std::string_view texto);
void escreveLinhaSaida(std::string_view texto);
void posicionaCursor(int coluna, int linha);
int colunaCursor();
int linhaCursor();
void limpaTela();
void limpaFimLinha();
void corLetra(int indice);
void corFundo(int indice);
uint8_t atributoTexto();
void defineAtributoTexto(uint8_t atributo);  // sem respeitar cores fixas (LE SENHA)
char caractereNaTela(int linha, int coluna);
uint8_t atributoNaTela(int linha, int coluna);

// --- janela ------------------------------------------------------------------
void defineTitulo(std::string_view tituloAnsi);
std::string tituloJanela();  // o do programa, sem o extra
// Um texto mostrado no título depois do do programa ("título - extra"; vazio tira).
void defineTituloExtra(std::string_view extra);
std::string tituloMostrado();
void minimizaJanela();
void restauraJanela();
const uint8_t* tabelaCoresAtual();

// A tela inteira (grade, cursor, cor e título) guardada e posta de volta: quem
// mostra outra coisa no console (o visualizador) devolve o que estava.
struct CopiaTela {
    std::vector<uint8_t> caracteres, atributos;
    int coluna = 0, linha = 0;
    uint8_t atributo = 0x0F;
    std::string titulo;
};
CopiaTela copiaTela();
void restauraTela(const CopiaTela& copia);

// --- área de transferência e imagem ---------------------------------------------
void copiaTexto(std::string_view textoAnsi);
// Copia o texto da área de transferência, no máximo capacidade - 1 bytes.
std::string colaTexto(size_t capacidade);
bool carregaBmp(const std::string& nomeArquivoAnsi);
bool carregaBmpMemoria(const uint8_t* dados, size_t n);  // mesmo leitor, de um BMP na memória
void mostraImagem(int x, int y);
void removeImagem();

// --- teclado --------------------------------------------------------------------------
// Espera e lê a próxima tecla do buffer (com o cursor à mostra).
uint8_t leTecla();
void poeTecla(uint8_t codigo);
// Modificadores (Shift, Ctrl, Alt) da última tecla lida, como estavam quando ela chegou.
uint8_t modificadoresAtuais();
// Leitor de linha simples com eco: devolve o texto com CR LF no fim.
size_t leLinhaEco(char* buffer, size_t capacidade);
// Lê uma linha da entrada padrão (sem o fim de linha): é leLinhaEco com 128.
std::string leLinhaEntrada();
void modoBraille(int modo);
int modoBrailleAtual();
void defineVerificaInterrupcao(bool ligada);
// Chamada por leTecla a cada despertar sem tecla: quem recebe avisos de fundo
// (a rádio que toca) os fala aqui. nullptr desliga.
void defineAoEsperarTecla(void (*rotina)());
// Teclas que o programa atende em toda leitura de tecla, antes de quem lê (as
// da rádio que toca): o filtro recebe a tecla (o segundo código de uma
// estendida) e, quando a atende, ela sai do buffer e ninguém mais a vê.
// nullptr desliga.
using FiltroTeclas = bool (*)(uint8_t codigo, bool estendida, uint8_t modificadores);
void defineFiltroTeclas(FiltroTeclas filtro);

// --- término ---------------------------------------------------------------------
// Fim do programa (caixa de fechar, Ctrl+Break, fim da entrada): destrói a
// janela, roda as rotinas de saída e termina o processo (fechaPrograma).
[[noreturn]] void fechaJanela();
// Fim normal: título "Programa terminado", depois as rotinas de saída e o fim.
[[noreturn]] void terminaPrograma(int codigoSaida);
// Há um erro de execução pendente (o fim normal não troca o título).
void defineErroPendente(bool sim);

// --- testes ------------------------------------------------------------------------
// Volta ao estado inicial sem janela (testes da grade).
void reiniciaConsole();
const uint8_t* gradeCaracteres();
const uint8_t* gradeAtributos();
