/*
 * The tests drive one shared console through free functions and read cursor, cells and attributes
 * back from an 80 by 25 screen whose coordinates start at 1. consoleCom rebuilds that console from
 * a given Ouvira.ini, and the fixture calls it before and after each of its tests so no cursor or
 * colour leaks into the next one. The bitmap test stands apart and uses no screen state.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "console/OvCrt.h"

namespace {

// Falls back to /tmp when XDG_CONFIG_HOME is unset. A failed mkdir marks the test as failed but
// still returns the path.
std::string pastaOuvira() {
    const char* x = std::getenv("XDG_CONFIG_HOME");
    std::string p = std::string(x ? x : "/tmp") + "/Ouvira";
    std::string cmd = "mkdir -p '" + p + "'";
    if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
    return p;
}

// Recria o console com o Ouvira.ini dado (vazio: sem arquivo).
void consoleCom(const std::string& ini) {
    std::string arquivo = pastaOuvira() + "/Ouvira.ini";
    if (ini.empty()) std::remove(arquivo.c_str());
    else std::ofstream(arquivo) << ini;
    // The temporary stream above closes at the end of its own statement, so the settings are on
    // disk before the restart.
    reiniciaConsole();
    escolheFrente(TipoConsole::texto);
    iniciaJanela();
}

std::string linhaDaTela(int linha) {
    std::string s;
    for (int c = 1; c <= 80; ++c) s += caractereNaTela(linha, c);
    return s;
}

class Console : public ::testing::Test {
protected:
    void SetUp() override { consoleCom(""); }
    void TearDown() override { consoleCom(""); }
};

}  // namespace

TEST_F(Console, CursorAlemDaUltimaColunaQuebraNoProximoCaractere) {
    std::string oitenta(80, 'a');
    escreveTela(oitenta.data(), oitenta.size());
    EXPECT_EQ(colunaCursor(), 81);
    EXPECT_EQ(linhaCursor(), 1);
    escreveCaractere('b');
    EXPECT_EQ(caractereNaTela(2, 1), 'b');
    EXPECT_EQ(colunaCursor(), 2);
    EXPECT_EQ(linhaCursor(), 2);
}

// After "ab\tc" the cursor is at column 4; backspace steps to 3 and blanks the 'c'. A line feed
// also returns to column 1, which is why 'y' appears at (2, 1). The last four control bytes leave
// the cursor at column 2.
TEST_F(Console, CodigosDeControle) {
    escreveTela("ab\tc", 4);  // tab não escreve nem move
    EXPECT_EQ(linhaDaTela(1).substr(0, 4), "abc ");
    escreveCaractere('\b');
    EXPECT_EQ(caractereNaTela(1, 3), ' ');
    EXPECT_EQ(colunaCursor(), 3);
    escreveTela("\r", 1);
    EXPECT_EQ(colunaCursor(), 1);
    escreveCaractere('\b');  // na primeira coluna não faz nada
    EXPECT_EQ(colunaCursor(), 1);
    EXPECT_EQ(caractereNaTela(1, 1), 'a');
    escreveTela("x\ny", 3);
    EXPECT_EQ(caractereNaTela(2, 1), 'y');
    std::string c0("\x01\x0b\x0c\x1b", 4);
    escreveTela(c0.data(), c0.size());
    EXPECT_EQ(colunaCursor(), 2);
}

TEST_F(Console, RolagemNaUltimaLinhaUsaOFundoDoMomento) {
    posicionaCursor(1, 25);
    escreveTela("fim", 3);
    corFundo(1);
    escreveTela("\n", 1);
    EXPECT_EQ(linhaCursor(), 25);
    EXPECT_EQ(linhaDaTela(24).substr(0, 3), "fim");
    EXPECT_EQ(atributoNaTela(25, 40) & 0xF0, 0x10);
    EXPECT_EQ(atributoNaTela(24, 40) & 0xF0, 0x00);
}

TEST_F(Console, PosicaoLimitadaEForaDaTela) {
    posicionaCursor(0, 0);
    EXPECT_EQ(colunaCursor(), 1);
    EXPECT_EQ(linhaCursor(), 1);
    posicionaCursor(200, 99);
    EXPECT_EQ(colunaCursor(), 80);
    EXPECT_EQ(linhaCursor(), 25);
    EXPECT_EQ(caractereNaTela(26, 1), ' ');
    EXPECT_EQ(atributoNaTela(1, 81), 0);
    EXPECT_EQ(atributoNaTela(1, 1), 0x0F);  // fundo 0, letra 15
}

// Clearing starts at the cursor's own column, so columns 3 to 80 become 0x2F (background 2, letter
// 15) while column 2 keeps 0x0F.
TEST_F(Console, LimpaFimDaLinha) {
    escreveTela("abcdef", 6);
    posicionaCursor(3, 1);
    corFundo(2);
    limpaFimLinha();
    EXPECT_EQ(linhaDaTela(1).substr(0, 6), "ab    ");
    EXPECT_EQ(atributoNaTela(1, 80), 0x2F);
    EXPECT_EQ(atributoNaTela(1, 2), 0x0F);
    limpaTela();
    EXPECT_EQ(linhaDaTela(1), std::string(80, ' '));
    EXPECT_EQ(atributoNaTela(25, 80), 0x2F);
}

// Background 1 and letter 14 give 1 * 16 + 14 = 0x1E, and CORESFIXAS makes later colour calls
// leave it alone. In the second file the list stops at "x": entries 0 and 1 become 3 and 2, the
// rest keep their own index, and the 9 is not used.
TEST(ConsoleConfig, CoresFixasETabelaDeCores) {
    consoleCom("[VIDEO]\nCORESFIXAS=Sim\nCORLETRA=14\nCORFUNDO=1\nTABCORES=0,1,2,3,4,5,6,7,8,9,10,11,12,13,15,14\n");
    EXPECT_EQ(atributoTexto(), 0x1E);  // a cor inicial vale mesmo fixa
    corLetra(2);
    corFundo(3);
    EXPECT_EQ(atributoTexto(), 0x1E);
    EXPECT_EQ(tabelaCoresAtual()[14], 15);
    EXPECT_EQ(tabelaCoresAtual()[15], 14);
    CorRgb amarelo = corDaPaleta(14, tabelaCoresAtual());
    EXPECT_EQ(amarelo.b, 255);  // virou branco
    consoleCom("[video]\ntabcores=3,2,x,9\n");
    EXPECT_EQ(tabelaCoresAtual()[0], 3);
    EXPECT_EQ(tabelaCoresAtual()[1], 2);
    EXPECT_EQ(tabelaCoresAtual()[2], 2);  // parou no defeito
    EXPECT_EQ(tabelaCoresAtual()[3], 3);
    corLetra(4);
    EXPECT_EQ(atributoTexto() & 0x0F, 4);
    // This test does not use the fixture, so it restores the default console itself.
    consoleCom("");
}

TEST(ConsoleImagem, BitmapSoComCabecalhoSimples) {
    // 2 x 1 pixels, 24 bits: linha de 8 bytes (6 + 2 de enchimento)
    uint8_t bmp[62] = {'B', 'M'};
    // Writes the low byte first, as BMP fields require: 54 at offset 10 becomes 36 00 00 00 in
    // hex.
    auto p32 = [&](int o, uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp[o + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    p32(2, sizeof bmp);
    p32(10, 54);
    p32(14, 40);
    p32(18, 2);
    p32(22, 1);
    bmp[26] = 1;
    bmp[28] = 24;
    bmp[54] = 255;  // azul
    bmp[59] = 255;  // vermelho no segundo pixel
    EXPECT_TRUE(carregaBmpMemoria(bmp, sizeof bmp));
    p32(14, 124);  // cabeçalho V5: recusado
    EXPECT_FALSE(carregaBmpMemoria(bmp, sizeof bmp));
    // With the header size valid again, only the length can cause the next refusal: 58 bytes hold
    // 4 of the 8 pixel bytes after the 54-byte header.
    p32(14, 40);
    EXPECT_FALSE(carregaBmpMemoria(bmp, 58));  // pixels faltando
    EXPECT_FALSE(carregaBmp("C:\\nao\\existe.bmp"));
}
