// leOperando (com a aritmética entre parênteses) contra o operando pronto das
// linhas guardadas: os dois têm de concordar em sucesso, valor e resto.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "interpreter/cache.h"
#include "interpreter/rxplus.h"

namespace {
const char* const valores[] = {"", "0", "5", "-3", "x", " 7", "7 ", "2147483647", "-2147483648", "$1F", "0x10", "12"};
int rodadas = 0;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    reiniciaInterpretador();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t n) {
    if (n < 2) return 0;
    if (++rodadas % 10000 == 0) rx::reiniciaVariaveis();  // nomes novos não acumulam sem fim
    // os dois primeiros bytes escolhem os valores das variáveis
    atribui(Variavel{0}, valores[dados[0] % 12]);
    atribui(Variavel{1}, valores[(dados[0] / 12) % 12]);
    atribui(variavelNomeada("C"), valores[dados[1] % 12]);
    std::string texto(reinterpret_cast<const char*>(dados + 2), n - 2);

    std::string args = texto, direto;
    bool ok = leOperando(args, direto);

    rx::OperandoPronto op;
    std::string_view t = texto;
    std::string temp;
    const std::string* pronto = rx::compilaOperando(t, op) ? rx::valorPronto(op, temp) : nullptr;
    if (ok != (pronto != nullptr)) std::abort();
    if (ok && (direto != *pronto || args != t)) std::abort();

    int32_t v;
    size_t consumido;
    if (avaliaExpressao(texto, v, consumido) && consumido > texto.size()) std::abort();
    return 0;
}
