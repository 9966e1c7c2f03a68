// Escrever e falar: as operações que escrevem na tela do console e falam o
// mesmo texto pela camada de fala, e a leitura de tecla que fala a tecla.
#pragma once
#include <cstdint>
#include <string_view>

// Escreve o texto no console, descarrega a saída e o fala.
void escreveFala(std::string_view texto);
// escreveFala e o fim da linha.
void escreveLinhaFala(std::string_view texto);
void escreveNumeroFala(int64_t numero);
// leTecla, paraFala e falaLetra do código; devolve o código.
uint8_t leTeclaFala();
