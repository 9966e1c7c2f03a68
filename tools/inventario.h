// Inventário das unidades do banco de difones: todos os nomes que o
// sintetizador pode pedir ao banco com as regras carregadas.
#pragma once
#include <set>
#include <string>
#include <vector>

// Nomes (em maiúsculas, com o "$") que as saídas das regras carregadas
// produzem, sozinhas, depois de um ataque de uma ou duas consoantes e no fim
// da palavra; mais "$NN", que a decomposição de um nome com TIL usa.
// Nomes com mais de 8 caracteres não cabem no índice: vão para longos.
std::set<std::string> inventarioDeUnidades(std::vector<std::string>* longos = nullptr);
