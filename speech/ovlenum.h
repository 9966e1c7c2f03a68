// ovlenum: números por extenso em voz gravada, uma gravação por palavra.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// As palavras do número (0 .. 2 147 483 647), separadas por brancos.
std::string numeroPorExtenso(int64_t numero);
// Toca os arquivos das palavras como um só som e espera o fim.
void falaExtenso(std::string_view palavras, bool feminino);
// Nome do arquivo de uma palavra, sem ".wav" ("quatrocentos" -> "_quatroc").
std::string arquivoPalavra(std::string_view palavra);
