// Peças comuns do motor português: os conjuntos de caracteres (Latin-1) que
// todas as etapas usam e a leitura dos arquivos de dados.
#pragma once
#include <string>
#include <string_view>

namespace utts {

bool ehLetra(unsigned char c);
bool ehPausa(unsigned char c);           // branco ! ( ) , . : ; ?
bool ehConsoante(unsigned char c);       // B a Z (sem vogais), Ç Ñ, nas duas caixas
bool ehVogalSimples(unsigned char c);    // a e i o u w y ü
bool ehVogalAcentuada(unsigned char c);  // à á â ã é ê í ó ô õ ú
bool ehFimFrase(unsigned char c);        // ! . ?
bool ehVogal(unsigned char c);
bool ehVogalPosterior(unsigned char c);  // A O Á Â Ó Ô
bool ehVogalAnterior(unsigned char c);   // E I É Í
bool ehSonorante(unsigned char c);       // L M N R Z
inline bool ehDigito(unsigned char c) { return c >= '0' && c <= '9'; }

// Caixa baixa Latin-1: A-Z e 192-222 (menos 215) ganham 32.
unsigned char minuscula(unsigned char c);
std::string minusculas(std::string_view texto);

// Lê um arquivo de dados (caminho Windows ANSI) inteiro, até 16 MB; UTF-8 com
// acentos vira ANSI. Falso quando não pode ser aberto ou lido.
bool leArquivoDados(const std::string& arquivoAnsi, std::string& conteudo);

// Percorre as linhas (LF, CR LF ou CR).
template <typename F>
void paraCadaLinha(std::string_view texto, F&& f) {
    size_t i = 0;
    while (i < texto.size()) {
        size_t j = texto.find_first_of("\r\n", i);
        if (j == std::string_view::npos) j = texto.size();
        f(texto.substr(i, j - i));
        if (j < texto.size() && texto[j] == '\r' && j + 1 < texto.size() && texto[j + 1] == '\n') ++j;
        i = j + 1;
    }
}

// Inteiro decimal estrito (brancos em volta, sinal opcional); falso quando não é.
bool inteiroEstrito(std::string_view texto, int& valor);

}  // namespace utts
