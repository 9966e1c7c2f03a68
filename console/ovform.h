// ovform: lista de escolha falada. Os itens aparecem num retângulo da tela,
// o item atual é falado, itens podem ser marcados e a escolha volta com a
// tecla que a terminou. Uma lista por vez.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int maximoItensLista = 60000;

// Nova lista vazia no retângulo (colunas e linhas de base 1, inclusivas).
void listaCria(int esquerda, int topo, int direita, int base);
// Acrescenta um item (falso quando não há lista ou ela está cheia).
bool listaAdiciona(const std::string& texto);
// Texto e marca do item (base 1); vazio e 0 fora da lista.
std::string listaItem(int posicao, uint8_t& marca);
int listaTotal();
// Teclas estendidas (segundos códigos) que também terminam a escolha desta
// lista, além das de sempre (a lista das rádios toma o Delete).
void listaTerminaTambemCom(std::vector<uint8_t> estendidas);

struct EscolhaLista {
    int item = 0;              // base 1; 0 antes do primeiro, total + 1 depois do último
    uint8_t tecla = 0;         // tecla simples que terminou (0 numa estendida)
    uint8_t estendida = 0;     // segundo código da tecla estendida (0 numa simples)
    bool valido = false;       // item entre 1 e o total
};
// Escolha a partir do item primeiro (base 1); anuncia: fala o item já na entrada.
EscolhaLista listaEscolhe(int primeiro, bool anuncia);
// Brancos sobre o retângulo; cursor no canto de cima à esquerda.
void listaLimpa();
// Libera a lista.
void listaTermina();
