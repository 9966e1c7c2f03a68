// Gravação de uma chave num arquivo INI sem tocar no resto: a linha que o
// leitor (ini.h) acharia muda só no valor; comentários, linhas em branco,
// ordem, marca de ordem de bytes, codificação e fins de linha ficam como
// estão. O arquivo é trocado inteiro ou nada: um temporário na mesma pasta,
// gravado em disco e posto por cima do original.
#pragma once
#include <string>
#include <string_view>

// Troca (ou acrescenta) a chave. valorAnsi em Windows-1252; num arquivo em
// UTF-8 ele é gravado em UTF-8. Sem a chave, ela entra no fim da seção; sem a
// seção, a seção entra no fim do arquivo; sem o arquivo, ele é criado (e a
// pasta) com CR LF. Um link simbólico é seguido: muda o alvo. Recusa (erro em
// ANSI, nada gravado): valor com CR, LF ou zero; seção ou chave vazia ou com
// "]", "=", CR, LF ou zero; chave que começa por "[" ou ";"; arquivo maior que
// maxArquivoIni, ou que não é arquivo comum.
bool gravaIni(const std::string& arquivoHost, std::string_view secao, std::string_view chave,
              std::string_view valorAnsi, std::string& erro);

// O mesmo sobre o conteúdo em memória: novo recebe o arquivo como fica.
bool gravaIniTexto(std::string_view conteudo, std::string_view secao, std::string_view chave,
                   std::string_view valorAnsi, std::string& novo, std::string& erro);
