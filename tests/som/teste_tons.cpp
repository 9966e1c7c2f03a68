// As imagens WAV feitas na memória: cabeçalho e amostras.
#include "platform/audio/wav.h"
#include "speech/ovwav.h"
#include "speech/tons.h"
#include "tests/som/apoio.h"

namespace {

struct Amostras {
    FormatoWav formato;
    std::vector<uint8_t> dados;
};

// Reads the image back through leImagemWav, so the tests see the format and samples a player would
// see. The samples must begin at byte 44 and run to the very end of the image. The checks are
// EXPECT because ASSERT cannot be used in a function that returns a value.
Amostras abre(const std::vector<uint8_t>& img) {
    Amostras a;
    size_t inicio = 0, n = 0;
    EXPECT_TRUE(leImagemWav(img.data(), img.size(), a.formato, inicio, n));
    EXPECT_EQ(inicio, 44u);
    EXPECT_EQ(inicio + n, img.size());
    a.dados.assign(img.begin() + static_cast<long>(inicio), img.begin() + static_cast<long>(inicio + n));
    return a;
}

TEST(Tons, CabecalhoTemOsTamanhosEOAlinhamento) {
    std::vector<uint8_t> c = cabecalhoWav(16000, 16, 2, 1000);
    ASSERT_EQ(c.size(), 44u);
    // The top byte is cast to uint32_t so that shifting it by 24 cannot overflow a signed int and
    // the result is unsigned.
    auto le32 = [&](size_t p) { return c[p] | c[p + 1] << 8 | c[p + 2] << 16 | uint32_t(c[p + 3]) << 24; };
    EXPECT_EQ(std::string(c.begin(), c.begin() + 4), "RIFF");
    // The RIFF size leaves out the first 8 bytes: 44 - 8 + 1000 = 1036.
    EXPECT_EQ(le32(4), 1036u);
    EXPECT_EQ(std::string(c.begin() + 8, c.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le32(16), 16u);
    EXPECT_EQ(le32(24), 16000u);
    // 16000 frames of 2 channels with 2 bytes each give 64000.
    EXPECT_EQ(le32(28), 64000u);  // bytes por segundo
    EXPECT_EQ(c[32], 4);          // alinhamento
    EXPECT_EQ(c[34], 16);
    EXPECT_EQ(le32(40), 1000u);
}

TEST(Tons, BipEUmTrianguloDe512Amostras) {
    Amostras a = abre(imagemBip());
    EXPECT_EQ(a.formato.taxa, 11025u);
    EXPECT_EQ(a.formato.bits, 8);
    EXPECT_EQ(a.formato.canais, 1);
    ASSERT_EQ(a.dados.size(), 512u);
    const uint8_t padrao[8] = {128, 112, 96, 80, 64, 80, 96, 112};
    // The last sample is left out: index 511 would be 112 by the pattern, but the image ends at
    // 128.
    for (size_t i = 0; i + 1 < a.dados.size(); ++i) ASSERT_EQ(a.dados[i], padrao[i % 8]) << i;
    EXPECT_EQ(a.dados.back(), 128);
}

TEST(Tons, CliqueTem65AmostrasDeRuidoESilencio) {
    Amostras a = abre(imagemClique());
    ASSERT_EQ(a.dados.size(), 256u);
    bool variou = false;
    for (size_t i = 0; i < 65; ++i) {
        EXPECT_GE(a.dados[i], 128);
        EXPECT_LE(a.dados[i], 187);
        // A constant block would also pass the range check, so at least one sample has to differ
        // from the first.
        variou |= a.dados[i] != a.dados[0];
    }
    EXPECT_TRUE(variou);
    for (size_t i = 65; i < 256; ++i) ASSERT_EQ(a.dados[i], 128) << i;
}

TEST(Tons, OndaQuadradaTemPeriodosInteirosDeCercaDeUmSegundo) {
    // The period is 11025 / freq rounded down, as in 11025 / 400 = 27, but never below 2: 20000 Hz
    // would give 0.
    const std::pair<int, int> casos[] = {{100, 110}, {400, 27}, {800, 13}, {1600, 6}, {20000, 2}};
    for (const auto& [freq, periodo] : casos) {
        SCOPED_TRACE(freq);
        Amostras a = abre(imagemOndaQuadrada(freq));
        ASSERT_EQ(a.dados.size() % periodo, 0u);
        // Only whole periods fit: 800 Hz gives 848 * 13 = 11024 samples, one short of a second.
        EXPECT_GT(a.dados.size(), 11025u - periodo);
        EXPECT_LE(a.dados.size(), 11025u);
        for (size_t i = 0; i + 1 < a.dados.size(); ++i)
            ASSERT_EQ(a.dados[i], (int(i % periodo) < periodo / 2) ? 96 : 160) << i;
        EXPECT_EQ(a.dados.back(), 128);
    }
}

TEST(Tons, TomDoAlarmeTemADuracaoPedida) {
    const std::pair<int, int> casos[] = {{440, 300}, {20000, 5}, {0, 50}, {1000, 0}};
    for (const auto& [freq, ms] : casos) {
        SCOPED_TRACE(freq);
        Amostras a = abre(imagemTom(freq, ms));
        EXPECT_EQ(a.formato.taxa, 44100u);
        EXPECT_EQ(a.formato.bits, 16);
        // The division comes before the doubling, so no half sample is left: 5 ms gives 220
        // samples, 440 bytes.
        EXPECT_EQ(a.dados.size(), size_t(44100) * ms / 1000 * 2);
        // all_of is true for an empty range, which is what the case of 0 ms relies on.
        bool soZero = std::all_of(a.dados.begin(), a.dados.end(), [](uint8_t b) { return b == 0; });
        EXPECT_EQ(soZero, freq == 0 || ms == 0);
    }
}

}  // namespace
