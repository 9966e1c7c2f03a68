// O cabeçalho WAV canônico (ver wav.h): todos os números em little-endian.
#include "platform/audio/wav.h"

#include <algorithm>

namespace {
// Builds a 44-byte PCM WAV header field by field, with shifts instead of memory copies of
// integers, so the bytes come out the same on any host byte order; imagemWav appends the samples
// right after it.
void poe16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void poe32(uint8_t* p, uint32_t v) {
    poe16(p, v);
    poe16(p + 2, v >> 16);
}
}  // namespace

void escreveCabecalhoWav(uint8_t* p, int taxa, int bits, int canais, uint32_t bytesDados) {
    // Bytes in one frame across the channels: 16-bit stereo gives 2 * 16 / 8 = 4, and at 44100 Hz
    // the byte rate below becomes 176400.
    const uint32_t alinhamento = static_cast<uint32_t>(canais * bits / 8);
    std::copy_n("RIFF", 4, p);
    poe32(p + 4, bytesDados + 36);
    std::copy_n("WAVEfmt ", 8, p + 8);
    // Length of the fmt body, which fills offsets 20 to 35.
    poe32(p + 16, 16);
    poe16(p + 20, 1);  // PCM
    poe16(p + 22, static_cast<uint32_t>(canais));
    poe32(p + 24, static_cast<uint32_t>(taxa));
    poe32(p + 28, alinhamento * static_cast<uint32_t>(taxa));
    poe16(p + 32, alinhamento);
    poe16(p + 34, static_cast<uint32_t>(bits));
    std::copy_n("data", 4, p + 36);
    poe32(p + 40, bytesDados);
}

std::vector<uint8_t> cabecalhoWav(int taxa, int bits, int canais, uint32_t bytesDados) {
    std::vector<uint8_t> c(44);
    escreveCabecalhoWav(c.data(), taxa, bits, canais, bytesDados);
    return c;
}

std::vector<uint8_t> imagemWav(int taxa, int bits, int canais, const std::vector<uint8_t>& amostras) {
    std::vector<uint8_t> img = cabecalhoWav(taxa, bits, canais, static_cast<uint32_t>(amostras.size()));
    img.insert(img.end(), amostras.begin(), amostras.end());
    return img;
}
