// O leitor de WAV: cabeçalho, andança pelos pedaços até "data" e o
// encurtamento da primeira peça, sobre bytes quaisquer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "speech/ovwav.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t n) {
    FormatoWav formato;
    size_t inicio = 0, bytes = 0;
    if (!leImagemWav(dados, n, formato, inicio, bytes)) return 0;
    if (inicio > n || bytes > n - inicio) std::abort();
    // a primeira peça como o tocador a encurtaria (8 ou 16 bits mono)
    if (formato.bits == 8 || formato.bits == 16) {
        std::vector<uint8_t> peca(dados + inicio, dados + inicio + std::min<size_t>(bytes, 8192));
        size_t novo = encurtaFala(peca.data(), peca.size(), formato.bits, formato.taxa);
        if (novo > peca.size()) std::abort();
    }
    return 0;
}
