// IMAGEM sem janela e a conversão JPEG -> BMP: cores e cinzas no lugar,
// o BMP aceito pelo leitor do console, JPEGs quebrados como falha limpa.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "automation/ovjpeg.h"
#include "console/OvCrt.h"
#include "interpreter/rxplus.h"
#include "platform/caminhos/caminhos.h"
#include "speech/ovfala.h"
#include "tests/dispositivos/apoio.h"

namespace {

int canal(uint32_t rgb, int i) { return static_cast<int>((rgb >> (16 - 8 * i)) & 255); }
// Compares channel by channel, because JPEG changes the values slightly.
bool perto(uint32_t a, uint32_t b, int tolerancia = 12) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(canal(a, i) - canal(b, i)) > tolerancia) return false;
    return true;
}

// Quatro quadrantes: vermelho, verde / azul, branco.
void quadrantes(int w, int h, int x, int y, uint8_t* p) {
    static const uint8_t cores[4][3] = {{230, 20, 20}, {20, 200, 40}, {30, 40, 220}, {250, 250, 250}};
    // The halves are cut with integer division: 37 x 26 splits at x = 18 and y = 13.
    const uint8_t* c = cores[(y >= h / 2) * 2 + (x >= w / 2)];
    p[0] = c[0];
    p[1] = c[1];
    p[2] = c[2];
}
// The same four colours as in quadrantes, in the same order; change both together.
const uint32_t corQuadrante[4] = {0xE61414, 0x14C828, 0x1E28DC, 0xFAFAFA};

// The reader in apoio.cpp sits in an unnamed namespace and cannot be used from here.
uint32_t le32(const std::vector<uint8_t>& d, size_t p) {
    return d[p] | d[p + 1] << 8 | d[p + 2] << 16 | static_cast<uint32_t>(d[p + 3]) << 24;
}

TEST(Jpeg, ColoridoViraBmpDe24BitsComAsCoresNoLugar) {
    for (bool progressivo : {false, true}) {
        // largura ímpar: cada linha do BMP tem enchimento até 4 bytes
        const int w = 37, h = 26;
        auto jpeg = codificaJpeg(w, h, 3, [&](int x, int y, uint8_t* p) { quadrantes(w, h, x, y, p); }, 95, progressivo);
        std::vector<uint8_t> bmp;
        ASSERT_TRUE(jpegParaBmpMemoria(jpeg.data(), jpeg.size(), bmp));
        ASSERT_GE(bmp.size(), 54u);
        EXPECT_EQ(bmp[0], 'B');
        EXPECT_EQ(bmp[1], 'M');
        // The size field in the header must cover the whole file, padding included.
        EXPECT_EQ(le32(bmp, 2), bmp.size());
        EXPECT_EQ(le32(bmp, 10), 54u);
        EXPECT_EQ(le32(bmp, 14), 40u);
        EXPECT_EQ(le32(bmp, 18), static_cast<uint32_t>(w));
        EXPECT_EQ(le32(bmp, 22), static_cast<uint32_t>(h));  // de baixo para cima
        EXPECT_EQ(bmp[28], 24);
        EXPECT_EQ(bmp.size(), 54u + 112u * h);  // 37 * 3 = 111, enchido até 112
        // Each entry is x, y and the expected quadrant. The points stay a few pixels away from the
        // colour edges; the last one, (9, 6), lies inside the first quadrant.
        const int pontos[][3] = {{3, 3, 0}, {w - 4, 3, 1}, {3, h - 4, 2}, {w - 4, h - 4, 3}, {w / 4, h / 4, 0}};
        for (const auto& p : pontos) {
            uint32_t rgb = 0;
            ASSERT_TRUE(pixelBmp(bmp, p[0], p[1], rgb));
            EXPECT_TRUE(perto(rgb, corQuadrante[p[2]])) << progressivo << " " << p[0] << "," << p[1] << " " << std::hex << rgb;
        }
        // o leitor da imagem sobreposta do console aceita o BMP
        EXPECT_TRUE(carregaBmpMemoria(bmp.data(), bmp.size()));
    }
}

TEST(Jpeg, CinzaViraBmpDe8BitsComPaletaCinza) {
    const int w = 30, h = 20;
    auto jpeg = codificaJpeg(w, h, 1, [](int x, int, uint8_t* p) { p[0] = x < 15 ? 40 : 200; });
    std::vector<uint8_t> bmp;
    ASSERT_TRUE(jpegParaBmpMemoria(jpeg.data(), jpeg.size(), bmp));
    EXPECT_EQ(bmp[28], 8);
    // The pixels start after the headers and a palette of 256 entries of 4 bytes: 54 + 1024 =
    // 1078.
    EXPECT_EQ(le32(bmp, 10), 54u + 1024u);
    EXPECT_EQ(le32(bmp, 46), 256u);
    // Entry i holds i in all three channels and zero in the fourth byte, so 128 reads as 0x808080.
    for (uint32_t i : {0u, 1u, 128u, 255u}) EXPECT_EQ(le32(bmp, 54 + 4 * i), i * 0x010101u);
    // A row of 30 one-byte pixels is padded to 32.
    EXPECT_EQ(bmp.size(), 54u + 1024u + 32u * h);
    uint32_t rgb = 0;
    ASSERT_TRUE(pixelBmp(bmp, 2, 2, rgb));
    // 0x28 is the 40 of the left half, and 0xC8 below is the 200 of the right one.
    EXPECT_TRUE(perto(rgb, 0x282828, 4)) << std::hex << rgb;
    ASSERT_TRUE(pixelBmp(bmp, 27, 17, rgb));
    EXPECT_TRUE(perto(rgb, 0xC8C8C8, 4)) << std::hex << rgb;
    EXPECT_TRUE(carregaBmpMemoria(bmp.data(), bmp.size()));
}

TEST(Jpeg, CmykComAMarcaAdobeViraRgb) {
    // laranja gravado como os programas da Adobe gravam: CMYK invertido
    auto jpeg = codificaJpeg(16, 16, 4, [](int, int, uint8_t* p) {
        // Inverted, 255 means no ink. Each colour is its stored value times the stored black over
        // 255: 255, 165 and 0 with black at 255 give 0xFFA500.
        p[0] = 255;
        p[1] = 165;
        p[2] = 0;
        p[3] = 255;
    });
    std::vector<uint8_t> bmp;
    ASSERT_TRUE(jpegParaBmpMemoria(jpeg.data(), jpeg.size(), bmp));
    EXPECT_EQ(bmp[28], 24);
    uint32_t rgb = 0;
    ASSERT_TRUE(pixelBmp(bmp, 8, 8, rgb));
    EXPECT_TRUE(perto(rgb, 0xFFA500, 4)) << std::hex << rgb;
}

TEST(Jpeg, QuebradoOuGrandeDemaisFalhaSemTerminarOProcesso) {
    auto bom = codificaJpeg(64, 64, 3, [](int x, int y, uint8_t* p) {
        p[0] = static_cast<uint8_t>(x * 4);
        p[1] = static_cast<uint8_t>(y * 4);
        p[2] = static_cast<uint8_t>(x ^ y);
    });
    // n must not exceed the size of the good file.
    auto truncado = [&](size_t n) { return std::vector<uint8_t>(bom.begin(), bom.begin() + static_cast<long>(n)); };
    // o quadro (SOF0) declarando largura zero
    std::vector<uint8_t> semLargura = bom;
    for (size_t i = 0; i + 8 < semLargura.size(); ++i)
        if (semLargura[i] == 0xFF && semLargura[i + 1] == 0xC0) {
            // After the two marker bytes come the length (2), the precision (1) and the height
            // (2), which puts the width at i + 7 and i + 8.
            semLargura[i + 7] = semLargura[i + 8] = 0;
            break;
        }
    // um JPEG progressivo com a última varredura repetida até passar do limite
    auto progressivo = codificaJpeg(32, 32, 3, [](int x, int y, uint8_t* p) { p[0] = p[1] = p[2] = static_cast<uint8_t>(x * y); },
                                    90, true);
    size_t ultimaVarredura = 0;
    // There is no break on purpose: the last match is the start of the last scan.
    for (size_t i = 0; i + 1 < progressivo.size(); ++i)
        if (progressivo[i] == 0xFF && progressivo[i + 1] == 0xDA) ultimaVarredura = i;
    // The scan ends 2 bytes before the end of the file, where the end marker FF D9 stands. The
    // marker is taken off here and put back after the copies.
    std::vector<uint8_t> varredura(progressivo.begin() + static_cast<long>(ultimaVarredura), progressivo.end() - 2);
    std::vector<uint8_t> repetidas(progressivo.begin(), progressivo.end() - 2);
    // The file already has its own scans, so this many copies take the total past the limit.
    for (int i = 0; i < limiteVarredurasJpeg; ++i) repetidas.insert(repetidas.end(), varredura.begin(), varredura.end());
    repetidas.push_back(0xFF);
    repetidas.push_back(0xD9);
    std::vector<uint8_t> lixo(5000);
    // Gives the same noise on every run: it starts with 0x00 and 0xDD, so it does not open like a
    // JPEG.
    for (size_t i = 0; i < lixo.size(); ++i) lixo[i] = static_cast<uint8_t>(i * 7919 >> 3);
    struct Caso {
        const char* nome;
        std::vector<uint8_t> dados;
    };
    const Caso casos[] = {
        {"vazio", {}},
        {"só a marca de início", {0xFF, 0xD8}},
        {"lixo", lixo},
        {"sem metade dos dados", truncado(bom.size() / 2)},
        {"sem o fim", truncado(bom.size() - 2)},
        {"sem o cabeçalho inteiro", truncado(100)},
        {"PNG", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13}},
        {"largura zero", semLargura},
        {"varreduras demais", repetidas},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Starts with content, so that finding it empty afterwards shows that a failure clears the
        // output.
        std::vector<uint8_t> bmp = {1, 2, 3};
        EXPECT_FALSE(jpegParaBmpMemoria(c.dados.data(), c.dados.size(), bmp));
        EXPECT_TRUE(bmp.empty());
    }
}

TEST(Jpeg, LimitesDeTamanho) {
    auto cinza = [](int, int, uint8_t* p) { p[0] = 77; };
    struct Caso {
        int w, h;
        bool vale;
    };
    // The sides are tried at the limit and one past it. The literal sizes pin the large end: 4096
    // x 4096 (16,777,216 pixels) must convert, and one more column must not.
    const Caso casos[] = {{limiteLadoJpeg, 8, true}, {limiteLadoJpeg + 1, 8, false}, {8, limiteLadoJpeg + 1, false},
                          {4096, 4096, true},        {4097, 4096, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        auto jpeg = codificaJpeg(c.w, c.h, 1, cinza, 50);
        std::vector<uint8_t> bmp;
        EXPECT_EQ(jpegParaBmpMemoria(jpeg.data(), jpeg.size(), bmp), c.vale);
        // On refusal nothing may be left in the output.
        EXPECT_EQ(bmp.empty(), !c.vale);
    }
}

TEST(Jpeg, ArquivoDestinoETrocadoOuNaoFica) {
    std::string pasta = pastaTemporaria() + "/jpeg-arquivos";
    auto jpeg = codificaJpeg(16, 8, 3, [](int x, int y, uint8_t* p) { quadrantes(16, 8, x, y, p); });
    gravaArquivo(pasta + "/foto.jpg", jpeg);
    gravaArquivo(pasta + "/quebrada.jpg", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 200));
    // The old file is much larger than the new BMP of 54 + 48 * 8 = 438 bytes, so the comparison
    // below would notice any leftover tail.
    gravaArquivo(pasta + "/saida.bmp", std::vector<uint8_t>(10000, 'x'));
    std::vector<uint8_t> esperado;
    ASSERT_TRUE(jpegParaBmpMemoria(jpeg.data(), jpeg.size(), esperado));
    ASSERT_TRUE(jpegParaBmp(caminhoWindows(pasta + "/foto.jpg"), caminhoWindows(pasta + "/saida.bmp")));
    EXPECT_EQ(leBytes(pasta + "/saida.bmp"), esperado);
    // The destination still holds the good picture from the previous step. A failed conversion has
    // to remove it, so that an old image is not taken for the new one.
    EXPECT_FALSE(jpegParaBmp(caminhoWindows(pasta + "/quebrada.jpg"), caminhoWindows(pasta + "/saida.bmp")));
    struct stat st {};
    EXPECT_NE(stat((pasta + "/saida.bmp").c_str(), &st), 0);
    // By now the destination does not exist, and a source that does not exist must also be
    // reported as failure.
    EXPECT_FALSE(jpegParaBmp(caminhoWindows(pasta + "/falta.jpg"), caminhoWindows(pasta + "/saida.bmp")));
}

// --- o comando fora da janela ---------------------------------------------------------------

class ImagemSemJanela : public ::testing::Test {
protected:
    void SetUp() override {
        escolheFrente(TipoConsole::texto);
        // Restarting also makes the "cannot show images" notice due again, so each test begins
        // with it not yet given.
        reiniciaInterpretador();
        pasta = pastaTemporaria() + "/imagem-texto";
        auto jpeg = codificaJpeg(8, 8, 1, [](int, int, uint8_t* p) { p[0] = 99; });
        gravaArquivo(pasta + "/foto.jpg", jpeg);
        // Quoted here once, so the tests can append coordinates and "&" directly.
        foto = "\"" + caminhoWindows(pasta + "/foto.jpg") + "\"";
    }
    std::string pasta, foto;
};

TEST_F(ImagemSemJanela, DizQueNaoMostraUmaVezEFalhaSemEComercial) {
    std::string saida;
    // With "&" the command succeeds although nothing can be shown, and the first attempt prints
    // the notice.
    EXPECT_TRUE(roda("IMAGEM", foto + " 10 20 &", &saida));
    EXPECT_EQ(saida, "Não é possível mostrar imagens neste console.\n");
    EXPECT_TRUE(roda("IMAGEM", foto + " &", &saida));
    EXPECT_EQ(saida, "");
    // Without "&" the same situation is a failure, but the notice was already given and is not
    // repeated.
    EXPECT_FALSE(roda("IMAGEM", foto, &saida));
    EXPECT_EQ(saida, "");
    // uma nova execução avisa de novo
    reiniciaInterpretador();
    EXPECT_FALSE(roda("IMAGEM", foto, &saida));
    EXPECT_EQ(saida, "Não é possível mostrar imagens neste console.\n");
    // sem arquivo: só tira a figura, em qualquer console
    EXPECT_TRUE(roda("IMAGEM", "", &saida));
    // A name made of blanks counts as no file, even with coordinates after it, so there is nothing
    // to warn about.
    EXPECT_TRUE(roda("IMAGEM", "\"  \" 1 2", &saida));
    EXPECT_EQ(saida, "");
}

TEST_F(ImagemSemJanela, ErrosDeLeitura) {
    // A single "&", one or three coordinates, a coordinate that is not a number or is empty, a
    // doubled "&" and an open quote. Some of these carry "&" and still fail: it forgives an image
    // that cannot be shown, not a badly written command.
    for (const std::string& args : {std::string("&"), foto + " 10", foto + " 10 20 30", foto + " x 20", foto + " 10 \"\"",
                                    foto + " 10 20 & &", std::string("\"sem fim")}) {
        SCOPED_TRACE(args);
        EXPECT_FALSE(roda("IMAGEM", args));
    }
}

}  // namespace
