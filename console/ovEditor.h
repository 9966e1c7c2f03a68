// Editor de linha falante: edita um campo numa linha do console, falando
// cada caractere digitado, percorrido ou apagado. Devolve o código da tecla
// que terminou a edição (13 Enter, 27 Esc, 9 Tab, ou o segundo código de uma
// tecla estendida, como 72 para a seta acima).
#pragma once
#include <cstdint>
#include <string>

constexpr int maximoCampo = 2048;

// Edita o texto no lugar; coluna e linha de base 1.
uint8_t editaCampo(std::string& texto, int coluna, int linha, bool editavel, int largura, int max);
// Campo só de leitura de quem mostra um texto (o redato): como editaCampo sem
// edição (nem os cliques da primeira tecla), mas o cursor começa em cursor (e
// volta nele) e cada tecla passa antes por tomaTecla; quando ela a toma, o
// campo termina devolvendo 0.
using TomaTecla = bool (*)(uint8_t codigo, bool estendida, uint8_t mods);
uint8_t percorreCampo(const std::string& texto, int coluna, int linha, int largura, int max, int& cursor,
                      TomaTecla tomaTecla);
// Teclas que o programa atende em todo campo, antes do editor e de quem o
// chamou (o F2 das rádios): a tecla que a rotina toma é consumida e o campo
// continua. Devolve a rotina anterior; nullptr desliga.
TomaTecla defineTeclasDoEditor(TomaTecla teclas);
// editaCampo com largura 79 - coluna.
uint8_t editaLinha(std::string& texto, int coluna, int linha, bool editavel, int max);
// Lê uma linha falada na posição do cursor (máximo 255); Esc dá o texto vazio.
// Sempre termina a linha no console.
void leLinhaFala(std::string& texto);

// Escreve o texto em (coluna, linha), cada célula com o seu atributo, só onde
// a tela difere (quem redesenha a cada tecla não repete o que já está lá).
void escreveCelulas(int coluna, int linha, const std::string& texto, const uint8_t* atributos);
