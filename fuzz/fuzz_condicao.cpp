// avaliaCondicao contra a condição pronta das linhas guardadas.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "interpreter/cache.h"
#include "interpreter/rxplus.h"

namespace {
// Turns each input into values for three variables plus a condition text, evaluates that text by
// both routes and aborts when success, truth or leftover text differ. The table has twelve entries
// to match the % 12 used on the input bytes, so change both together.
const char* const valores[] = {"", "0", "5", "-3", "x", "X", " 7", "007", "2147483647", "abc", "ab", "12"};
int rodadas = 0;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    reiniciaInterpretador();
    despachaComando("LISTA", "[l] cria");
    despachaComando("LISTA", "[l] adiciona \"x\"");
    despachaComando("LISTA", "[l] adiciona \"007\"");
    despachaComando("LISTA", "[vazia] cria");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t n) {
    if (n < 2) return 0;
    if (++rodadas % 10000 == 0) rx::reiniciaVariaveis();
    // One byte picks two values: 29 gives index 5 ("X") here and 29 / 12 = 2 ("5") for the next
    // variable.
    atribui(Variavel{0}, valores[dados[0] % 12]);
    atribui(Variavel{1}, valores[(dados[0] / 12) % 12]);
    atribui(variavelNomeada("C"), valores[dados[1] % 12]);
    std::string texto(reinterpret_cast<const char*>(dados + 2), n - 2);

    // avaliaCondicao consumes its argument, so it gets a copy; resto is a view into texto.
    std::string args = texto;
    bool verdadeDireta = false, verdadePronta = false;
    bool ok = avaliaCondicao(args, verdadeDireta);

    rx::CondicaoPronta c;
    std::string_view resto;
    bool okPronta = rx::compilaCondicao(texto, c, resto) && rx::avaliaPronta(c, verdadePronta);
    if (ok != okPronta) std::abort();
    if (ok && (verdadeDireta != verdadePronta || args != resto)) std::abort();
    return 0;
}
