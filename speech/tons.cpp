// Sons feitos na memória: o bip, o clique, os tons dos modos braille e o do ALARME.
#include "speech/tons.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "platform/audio/wav.h"
#include "platform/laco/laco.h"
#include "speech/ovwav.h"

namespace {
// Low byte first, as WAV PCM needs whatever the host's byte order: 0x1234 is stored as 34 12.
void poe16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
}  // namespace

std::vector<uint8_t> imagemBip() {
    static const uint8_t padrao[8] = {128, 112, 96, 80, 64, 80, 96, 112};
    std::vector<uint8_t> a(512);
    for (size_t i = 0; i < a.size(); ++i) a[i] = padrao[i % 8];
    // Index 511 would hold 112; 128 is the midpoint of unsigned 8-bit sound, so the bip ends at
    // rest.
    a.back() = 128;
    return imagemWav(11025, 8, 1, a);
}

std::vector<uint8_t> imagemClique() {
    // Seeded once, on the first call; later calls continue the sequence, so the noise differs
    // between clicks.
    static std::minstd_rand gerador(std::random_device{}());
    std::uniform_int_distribution<int> ruido(128, 187);
    std::vector<uint8_t> a(256, 128);
    for (int i = 0; i < 65; ++i) a[static_cast<size_t>(i)] = static_cast<uint8_t>(ruido(gerador));
    return imagemWav(11025, 8, 1, a);
}

std::vector<uint8_t> imagemOndaQuadrada(int frequencia) {
    // um período tem ao menos 2 amostras (frequências acima de 5512 Hz não cabem)
    int periodo = frequencia > 0 ? 11025 / frequencia : 11025;
    // Above 11025 Hz the division gives 0, which would then be a divisor; a period of 1 would have
    // an empty low half and no wave.
    if (periodo < 2) periodo = 2;
    // Only whole periods, so the loop repeats without a cut cycle: 800 Hz gives 13 samples, 848
    // periods and 11024 samples, sounding at about 848 Hz.
    int periodos = 11025 / periodo;
    std::vector<uint8_t> a(static_cast<size_t>(periodos) * static_cast<size_t>(periodo));
    for (size_t i = 0; i < a.size(); ++i) a[i] = (static_cast<int>(i % static_cast<size_t>(periodo)) < periodo / 2) ? 96 : 160;
    a.back() = 128;
    return imagemWav(11025, 8, 1, a);
}

std::vector<uint8_t> imagemTom(int frequencia, int duracaoMs) {
    constexpr int taxa = 44100;
    size_t n = static_cast<size_t>(std::max(0, duracaoMs)) * taxa / 1000;
    std::vector<uint8_t> a(n * 2, 0);
    // Otherwise the zeros stay, which are silence in signed 16-bit sound.
    if (frequencia > 0 && frequencia < taxa / 2) {
        // Normally 220 samples; n / 2 keeps the ramps of a short tone from overlapping. With n
        // below 2 it is 0, and neither division is reached.
        size_t borda = std::min<size_t>(taxa / 200, n / 2);  // 5 ms de subida e de descida
        double w = 2 * std::numbers::pi * frequencia / taxa;
        for (size_t i = 0; i < n; ++i) {
            double env = 1.0;
            if (i < borda) env = static_cast<double>(i) / static_cast<double>(borda);
            else if (n - 1 - i < borda) env = static_cast<double>(n - 1 - i) / static_cast<double>(borda);
            auto v = static_cast<int16_t>(std::lround(std::sin(w * static_cast<double>(i)) * env * 16000.0));
            poe16(&a[2 * i], static_cast<uint16_t>(v));
        }
    }
    return imagemWav(taxa, 16, 1, a);
}

void tocaTomBraille(int frequencia, int ms) {
    std::vector<uint8_t> img = imagemOndaQuadrada(frequencia);
    // The image lasts about a second, so looping lets ms exceed it; the wait sets the length.
    tocaSomLaco(img.data(), img.size());
    esperaMs(ms);
    paraSomLaco();
}

void tocaTonsModoBraille(int anterior, int novo) {
    // Modes above 2 sound like mode 1.
    if (novo > 2) novo = 1;
    if (novo == 0) {
        if (anterior != 0) tocaTomBraille(100, 200);
        return;
    }
    tocaTomBraille(800, 200);
    tocaTomBraille(novo == 1 ? 1600 : 400, 200);
}
