// uttsExcessoes: as exceções de pronúncia do motor português (arquivo ".exc"):
// PALAVRA=GRAFIA, até 15 000, em maiúsculas, ordenadas para a busca binária.
#pragma once
#include <string>
#include <string_view>

struct palavra_alias {
    std::string palavra, alias;
};

// Carrega e ordena (caminho Windows ANSI). Falso só quando o arquivo não abre.
bool carregaExcecoesMotor(const std::string& arquivoAnsi);
void carregaExcecoesMotorTexto(std::string_view conteudo);
void liberaExcecoesMotor();
// Busca exata de uma palavra em maiúsculas; nullptr quando não há.
const std::string* buscaExcecao(std::string_view palavra);
size_t numeroExcecoesMotor();
