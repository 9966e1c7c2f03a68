// Ouvira.ini: o arquivo de configurações da família de programas.
#pragma once
#include <string>
#include <string_view>

// Lê uma chave de Ouvira.ini na pasta de configurações, com a busca legada e
// as expansões de "@" (pasta do programa, "@@\" pasta de configurações,
// "@\" pasta PGMOUVIRA). Até 255 caracteres.
std::string leConfig(std::string_view secao, std::string_view chave);

// Lê uma chave diretamente de Ouvira.ini na pasta de configurações, sem
// expansões (VIDEO, BRAILLE, SAIDADEAUDIO...). tamanho: como o leitor de perfis.
std::string leConfigDireto(std::string_view secao, std::string_view chave, std::string_view padrao,
                           size_t tamanho = 81);

// Liga ou desliga a busca legada (OUVIRA/LEGADO, lida por iniciaFala).
void defineBuscaLegada(bool ligada);
bool buscaLegada();

// Sim quando a primeira letra é S ou s.
bool valorSim(std::string_view valor);
