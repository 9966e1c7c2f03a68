// uttsPortug: a conversão das palavras em fonemas: exceções, vogal tônica e
// regras de letra para som; uma linha por fonema, uma linha de comentário com
// o padrão de cada palavra, pausas para a pontuação e uma linha vazia no fim
// de cada palavra.
#pragma once
#include <string>
#include <string_view>
#include <vector>

std::vector<std::string> converteLista(const std::vector<std::string>& palavras);
// A grafia das exceções, com a retirada do "S" e do "M" finais.
std::string converteExcecao(const std::string& palavra);
// Palavras sem acento de intensidade: menos de 3 letras e POR DAS DOS COM NÃO SIM.
bool palavraAtona(const std::string& palavra);
// Aplica as regras a uma palavra em maiúsculas; tonica < 1: sem marca.
void aplicaRegras(const std::string& palavra, int tonica, std::vector<std::string>& fonemas);
