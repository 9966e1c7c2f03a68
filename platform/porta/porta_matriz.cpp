// A matriz de chaves na memória (testes do SENSOR).
#include "platform/porta/porta.h"

bool MatrizChaves::abre(std::string& erro) {
    erro = falha_;
    return falha_.empty();
}

void MatrizChaves::defineChave(int numero, bool fechada) {
    if (numero >= 1 && numero <= 32) chaves_[static_cast<size_t>(numero - 1)] = fechada;
}

uint8_t MatrizChaves::leStatus() {
    ++leituras_;
    uint8_t niveis = 0xF8;  // bits 7 a 3 em nível alto
    for (int linha = 0; linha < 8; ++linha) {
        if (dados_ & (0x80 >> linha)) continue;  // linha inativa
        for (int coluna = 0; coluna < 4; ++coluna)
            if (chaves_[static_cast<size_t>(linha * 4 + coluna)]) niveis &= static_cast<uint8_t>(~(0x80 >> coluna));
    }
    return static_cast<uint8_t>((niveis ^ 0x80) | 0x07);
}
