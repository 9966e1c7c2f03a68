// Leitor de arquivos INI com a semântica dos perfis do Windows
// (GetPrivateProfileString): seções e chaves sem distinção de caixa, a primeira
// seção e a primeira chave que casam valem, brancos em volta do valor caem,
// aspas que envolvem o valor inteiro caem, o valor é cortado em tamanho - 1
// caracteres. Arquivo em UTF-8 (com acentos) é convertido para ANSI.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Lê a chave; devolve padrao quando o arquivo, a seção ou a chave não existem.
std::string leIni(const std::string& arquivoHost, std::string_view secao, std::string_view chave,
                  std::string_view padrao, size_t tamanho);

// O mesmo sobre o conteúdo já carregado (para testes e fuzzing).
std::string leIniTexto(std::string_view conteudo, std::string_view secao, std::string_view chave,
                       std::string_view padrao, size_t tamanho);

bool existeArquivoHost(const std::string& caminhoHost);
