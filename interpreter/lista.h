// lista: listas nomeadas de textos do script (LISTA e o operador EM).
#pragma once
#include <string>
#include <vector>

// Uma lista: nome e itens na ordem de inserção (repetições permitidas).
struct tListaRec {
    std::string nome;
    std::vector<std::string> itens;
};

constexpr int maxListas = 20;

// Procura pelo nome exato (com a caixa); nullptr quando não existe.
tListaRec* achaLista(const std::string& nome);
// Libera todas as listas e esvazia as 20 vagas.
void reiniciaListas();
