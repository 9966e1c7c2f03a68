// Carga de regras e exceções de fora: o texto até o primeiro byte 0 é o
// arquivo de regras, o resto o de exceções; depois transcreve algumas
// palavras com elas.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tts/ovRegras.h"
#include "tts/ovTradut.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t n) {
    std::string_view tudo(reinterpret_cast<const char*>(dados), n);
    size_t zero = tudo.find('\0');
    std::string_view regras = tudo.substr(0, zero);
    std::string_view excecoes = zero == std::string_view::npos ? std::string_view() : tudo.substr(zero + 1);
    carregaRegrasTexto(regras);
    carregaExcecoesTexto(excecoes);
    for (const char* p : {"casa", "quando", "ainda", "p\xE3o", "a\xE7\xFA" "car", "NBR", "x", "guerra rr"}) {
        std::string t = transcreve(p);
        unidadesPedidas(t, false);
    }
    // uma palavra feita do fim da entrada, com as regras que ela mesma trouxe
    transcreve(excecoes.substr(0, 64));
    liberaRegras();
    return 0;
}
