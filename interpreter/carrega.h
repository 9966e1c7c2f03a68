// Carga de um script: o texto vira linhas (separadas por LF, um CR final
// tirado). Um texto UTF-8 com acentos é convertido para Windows-1252, de modo
// que scripts salvos nas duas codificações rodam igual; a marca de ordem de
// bytes do começo cai.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Maior arquivo de script que se carrega: 64 MB.
constexpr size_t maxArquivoScript = size_t{64} << 20;

std::vector<std::string> divideLinhasScript(std::string_view conteudo);
// Lê o arquivo do hospedeiro; falso com a mensagem em erro (UTF-8).
bool carregaScript(const std::string& caminhoHost, std::vector<std::string>& linhas, std::string& erro);
