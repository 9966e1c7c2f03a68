// transcreve com as regras e exceções da voz, e o sintetizador lendo a
// transcrição (sem tocar: só os pedidos ao banco). A entrada crua também
// vai direto ao leitor de grupos do sintetizador.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tts/ovRegras.h"
#include "tts/ovTradut.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!carregaRegras("Z:" PASTA_DADOS "/regras.rgr") || !carregaExcecoes("Z:" PASTA_DADOS "/portug.exc")) {
        std::fprintf(stderr, "fuzz_transcreve: regras de %s ilegíveis\n", PASTA_DADOS);
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t n) {
    std::string texto(reinterpret_cast<const char*>(dados), n);
    std::string t = transcreve(texto);
    unidadesPedidas(t, false);
    unidadesPedidas(texto, true);
    return 0;
}
