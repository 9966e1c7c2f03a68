// Leitor de arquivos INI com a semântica dos perfis do Windows
// (GetPrivateProfileString): seções e chaves sem distinção de caixa, a primeira
// seção e a primeira chave que casam valem, brancos em volta do valor caem,
// aspas que envolvem o valor inteiro caem, o valor é cortado em tamanho - 1
// caracteres. Linhas terminam em CR LF, LF ou CR. Arquivo em UTF-8 (com
// acentos) é convertido para ANSI; a marca de ordem de bytes do começo cai.
//
// Cada arquivo é lido e analisado uma vez; volta a ser lido quando muda
// (outro inode, outro tamanho, outra data de modificação). Só arquivo comum
// conta: pasta, cano (FIFO) ou dispositivo é como arquivo que não existe.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Maior parte de um INI que se lê: 16 MB. O que passa disso é ignorado (e
// anotado no registro), a última linha incompleta também.
constexpr size_t maxArquivoIni = size_t{16} << 20;

// Lê a chave; devolve padrao quando o arquivo, a seção ou a chave não existem.
std::string leIni(const std::string& arquivoHost, std::string_view secao, std::string_view chave,
                  std::string_view padrao, size_t tamanho);

// O mesmo sobre o conteúdo já carregado (para testes e fuzzing).
std::string leIniTexto(std::string_view conteudo, std::string_view secao, std::string_view chave,
                       std::string_view padrao, size_t tamanho);

bool existeArquivoHost(const std::string& caminhoHost);

// Quantas vezes um arquivo INI foi lido do disco (testes).
size_t leiturasIni();
// Esquece os arquivos já lidos (testes; gravaIni depois de trocar um arquivo).
void esqueceIni();
