// Texto do sistema: bytes na página de código ANSI (Windows-1252).
// Conversões para UTF-8 só nas bordas (tela, arquivos, área de transferência).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Windows-1252 -> UTF-8. Os cinco códigos sem caractere (81, 8D, 8F, 90, 9D)
// passam como U+0081... como faz o Windows.
std::string ansiParaUtf8(std::string_view ansi);

// UTF-8 -> Windows-1252. Falso (e saída vazia) quando o texto não é UTF-8
// bem formado; um caractere sem forma em Windows-1252 vira "?".
bool utf8ParaAnsi(std::string_view utf8, std::string& ansi);

// Texto do sistema escrito em UTF-8 no fonte -> ANSI; um texto que não é
// UTF-8 bem formado volta como está.
std::string ansi(std::string_view utf8);

// UTF-8 de fora (um diretório, um site) -> Windows-1252 sem falhar: o que o
// Windows-1252 não tem vira a letra mais próxima ("Ł" vira "L") ou um branco;
// controles e bytes quebrados viram brancos.
std::string utf8ParaAnsiAproximado(std::string_view utf8);

// O conteúdo de um arquivo de texto em ANSI: sem a marca de ordem de bytes
// e convertido quando é UTF-8 com acentos (senão já é Windows-1252).
std::string textoAnsiDoArquivo(std::string_view conteudo);

// Decodifica o caractere UTF-8 que começa em i e avança i; falso quando mal
// formado (como a conversão o julga).
bool leCaractereUtf8(std::string_view texto, size_t& i, char32_t& u);

// Verdadeiro quando o texto é UTF-8 bem formado e tem algum byte acima de 127.
bool ehUtf8ComAcentos(std::string_view texto);

// Caixa alta do sistema: a-z e 224-255 perdem 32; o resto fica.
std::string maiusculas(std::string_view texto);
inline unsigned char maiuscula(unsigned char c) {
    return ((c >= 'a' && c <= 'z') || c >= 224) ? static_cast<unsigned char>(c - 32) : c;
}

// Texto para comparar numa busca: maiúsculas e sem acentos, um byte por caractere.
std::string chaveBusca(std::string_view textoAnsi);

// Tira dos dois lados todo caractere de código 32 ou menos.
std::string apara(std::string_view texto);
std::string_view aparaVista(std::string_view texto);

// Conversão inteira estrita de 32 bits: brancos à esquerda, sinal opcional,
// dígitos decimais ou hexadecimal ($, x, X, 0x, 0X); nada depois; dentro da faixa.
bool textoParaInteiro(std::string_view texto, int32_t& valor);

// Leitura tolerante das configurações: brancos à esquerda, sinal, "$" ou "0x";
// um valor que não é número dá os dígitos lidos antes do defeito (0 sem nenhum).
int32_t numeroConfig(std::string_view texto);

// Texto decimal de um inteiro.
std::string inteiroParaTexto(int64_t valor);
