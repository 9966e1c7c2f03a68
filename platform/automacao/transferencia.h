// A área de transferência do X (a seleção CLIPBOARD) como texto, para quando
// o console não está numa janela nossa (as frentes terminal e texto numa
// sessão gráfica): o texto copiado fica com uma linha de execução própria,
// que o entrega a quem colar enquanto o programa roda.
#pragma once
#include <cstddef>
#include <string>

// Põe o texto (UTF-8) na área de transferência; falso sem tela.
bool copiaTextoX(const std::string& utf8);
// Texto da área de transferência (UTF-8, no máximo maximo bytes); vazio quando
// ela não tem texto. Falso sem tela ou quando o dono não respondeu em 1 s.
bool colaTextoX(std::string& utf8, size_t maximo);
