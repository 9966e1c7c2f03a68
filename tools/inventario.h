// Inventário das unidades do banco de difones: todos os nomes que o
// sintetizador pode pedir ao banco com as regras carregadas.
#pragma once
#include <set>
#include <string>
#include <vector>

// Nomes (em maiúsculas, com o "$") que as saídas das regras carregadas
// produzem sozinhas, duas a duas e com uma saída sem branco no meio: cada
// unidade vai de um branco ao seguinte, e toda saída com branco fecha a
// unidade anterior e abre a seguinte. Nomes com mais de 8 caracteres não
// cabem no índice: vão para longos.
std::set<std::string> inventarioDeUnidades(std::vector<std::string>* longos = nullptr);
