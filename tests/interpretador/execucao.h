// Execução de scripts dentro do processo de teste, com a saída capturada.
#pragma once
#include <map>
#include <string>
#include <vector>

struct Execucao {
    bool ok = false;
    std::string saida;                           // o que foi escrito (UTF-8)
    std::map<std::string, std::string> valores;  // "A".."Z" e "$NOME" -> valor
};

// Roda as linhas do começo, com ou sem as linhas prontas. Um Enter fica no
// buffer para a espera do relatório de erro.
Execucao rodaLinhas(const std::vector<std::string>& linhas, bool cache = true);
