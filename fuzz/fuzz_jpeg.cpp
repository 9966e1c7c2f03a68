// JPEG -> BMP (IMAGEM): qualquer entrada é recusada ou vira um BMP que o
// leitor da imagem sobreposta do console aceita; nada termina o processo.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "automation/ovjpeg.h"
#include "console/OvCrt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t n) {
    std::vector<uint8_t> bmp;
    if (!jpegParaBmpMemoria(dados, n, bmp)) {
        if (!bmp.empty()) std::abort();
        return 0;
    }
    if (!carregaBmpMemoria(bmp.data(), bmp.size())) std::abort();
    return 0;
}
