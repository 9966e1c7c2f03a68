// mime: base64 (textos e arquivos inteiros) e os escapes de sinal de igual do
// quoted-printable. Textos são bytes de 8 bits; todo valor de byte pode vir.
// Os nomes de arquivo aqui já são caminhos do hospedeiro.
#pragma once
#include <string>
#include <string_view>

// Base64 padrão, numa linha só, completada com "=".
std::string codificaBase64(std::string_view bytes);
// Ignora o que não é do alfabeto e para logo depois do primeiro "=".
std::string decodificaBase64(std::string_view texto);
// Linhas de 64 caracteres terminadas por CR LF. Falso quando a entrada não
// abre ou não é lida, ou a saída não é criada ou escrita.
bool codificaArquivoBase64(const std::string& entrada, const std::string& saida);
// Verdadeiro quando tudo foi lido e escrito.
bool decodificaArquivoBase64(const std::string& entrada, const std::string& saida);

// Bytes 0-31, "=" e 127-255 viram "=" e dois dígitos hexadecimais maiúsculos.
std::string codificaQuoted(std::string_view bytes);
std::string decodificaQuoted(std::string_view texto);
