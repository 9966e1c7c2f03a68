// ovjanelas: as janelas de topo dos outros programas procuradas pelo título,
// o título da janela da frente, o texto do campo em edição, a área de
// transferência e o identificador da janela do console.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Títulos lidos na procura de JANELA e em CAPTURA (caracteres).
constexpr size_t maxTituloProcura = 143;
constexpr size_t maxTituloCaptura = 254;
// Caracteres que TRANSFERE leva para a área e traz dela.
constexpr size_t maxParaArea = 1024;
constexpr size_t maxDaArea = 1023;

// Há tela gráfica para as janelas; sem ela, o motivo (ANSI).
bool podeUsarJanelas();
std::string motivoSemJanelas();

// O título (ANSI) casa com o padrão: sem estrelas, em qualquer lugar; com
// "*" no começo, só no começo; com "*" no fim, só no fim. Sem distinção de
// caixa. Um padrão vazio não casa com nada.
bool tituloCasa(std::string_view titulo, std::string_view padrao);
// A primeira janela de topo (da frente para trás) visível ou minimizada, de
// título não vazio, que casa com o padrão; 0 quando nenhuma.
unsigned long janelaPorTitulo(std::string_view padrao);

enum class AcaoJanela { fecha, normal, maximiza, minimiza };
void ageNaJanela(unsigned long janela, AcaoJanela acao);

// Título da janela da frente (ANSI, até maxTituloCaptura).
std::string tituloPrimeiroPlano();
// Texto da janela com o foco do teclado no próprio programa: o título do
// console quando a janela dele tem o foco; vazio nos outros casos.
std::string textoDoFoco();
// Seleciona e copia o campo em edição do programa da frente (Home,
// Shift+End, Ctrl+Insert) e devolve o texto copiado (até maxTituloCaptura).
std::string capturaCampo();

// A área de transferência: a do console na janela; a do X nas outras frentes
// quando há tela gráfica; senão, a do próprio processo.
void poeNaArea(std::string_view textoAnsi);
std::string textoDaArea(size_t maximo);

// Canto da área da janela da frente na tela (0, 0 quando não há janela).
void origemJanelaFrente(int& x, int& y);

// Identificador da janela do console (0 quando não se sabe).
unsigned long identificadorConsole();
