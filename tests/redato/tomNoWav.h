// O tom da rádio de teste no WAV gravado pela saída arquivo: quantos décimos
// de segundo (a 22050 Hz) têm um tom forte perto de 1000 Hz.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/frentes/apoio.h"

// Amostras de 16 bits do bloco "data" do WAV.
inline std::vector<int16_t> amostrasDoWav(const std::string& wav) {
    std::string d = leArquivo(wav);
    size_t i = d.find("data");
    std::vector<int16_t> s;
    if (i == std::string::npos) return s;
    for (size_t k = i + 8; k + 1 < d.size(); k += 2)
        s.push_back(static_cast<int16_t>(static_cast<uint8_t>(d[k]) | (static_cast<uint8_t>(d[k + 1]) << 8)));
    return s;
}

inline int decimosDeTom(const std::vector<int16_t>& s) {
    const size_t janela = 2205;
    int n = 0;
    for (size_t a = 0; a + janela <= s.size(); a += janela) {
        double soma = 0;
        int subidas = 0;
        for (size_t k = a; k < a + janela; ++k) {
            soma += static_cast<double>(s[k]) * s[k];
            if (k > a && s[k - 1] < 0 && s[k] >= 0) ++subidas;
        }
        double rms = std::sqrt(soma / janela), hz = subidas * 10.0;
        if (rms > 1000 && std::fabs(hz - 1000) < 60) ++n;
    }
    return n;
}

inline int decimosDeTom(const std::string& wav) { return decimosDeTom(amostrasDoWav(wav)); }
