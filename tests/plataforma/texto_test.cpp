/*
 * Pins down the text helpers at byte level: Windows-1252 to UTF-8 and back, trimming,
 * upper-casing, number parsing and search keys. Each test stands alone and passes literals
 * straight to the helpers. Accented input is mostly written as hex escapes, since the expected
 * UTF-8 strings rely on this source's own encoding.
 */
#include <gtest/gtest.h>

#include "platform/texto/texto.h"

TEST(Texto, AnsiUtf8IdaEVoltaEmTodosOsBytes) {
    for (int c = 1; c < 256; ++c) {
        std::string a(1, static_cast<char>(c)), volta;
        ASSERT_TRUE(utf8ParaAnsi(ansiParaUtf8(a), volta)) << c;
        EXPECT_EQ(volta, a) << c;
    }
    // The literal is split because \xE1 would otherwise swallow the following hex digit d.
    EXPECT_EQ(ansiParaUtf8("R\xE1" "dio \x80"), "Rádio €");
}

TEST(Texto, Utf8MalFormadoViraVazio) {
    const char* casos[] = {"\xC3", "a\xA1", "\xE2\x82", "\xC0\x80", "\xED\xA0\x80", "ok\xFF"};
    for (const char* c : casos) {
        // Starts non-empty, so a failed conversion must clear the output.
        std::string s = "x";
        EXPECT_FALSE(utf8ParaAnsi(c, s)) << c;
        EXPECT_TRUE(s.empty());
    }
    std::string s;
    EXPECT_TRUE(utf8ParaAnsi("日本", s));
    // One ? per character, not per byte: six bytes in, two out.
    EXPECT_EQ(s, "??");  // sem forma em Windows-1252
    EXPECT_TRUE(ehUtf8ComAcentos("ação"));
    EXPECT_FALSE(ehUtf8ComAcentos("acao"));
    EXPECT_FALSE(ehUtf8ComAcentos("a\xE7\xE3o"));
}

TEST(Texto, MaiusculasDoSistema) {
    // Bytes E0 to FF drop by 0x20 even for non-letters: F7 becomes D7.
    EXPECT_EQ(maiusculas("abc\xE7\xE3\xF7\xFF{z}"), "ABC\xC7\xC3\xD7\xDF{Z}");
    EXPECT_EQ(apara(" \t x y \r\n"), "x y");
    EXPECT_EQ(apara(std::string("\0a\0", 3)), "a");
}

TEST(Texto, ConversaoInteiraEstrita) {
    struct Caso {
        const char* texto;
        bool ok;
        // Hex may fill all 32 bits, so $FFFFFFFF is -1, while decimal 2147483648 overflows and
        // fails.
        int32_t valor;
    } casos[] = {
        {"47", true, 47},          {"  -5", true, -5},       {"+7", true, 7},
        {"007", true, 7},          {"$1F", true, 31},        {"0x10", true, 16},
        {"x10", true, 16},         {"$FFFFFFFF", true, -1},  {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN}, {"2147483648", false, 0}, {"", false, 0},
        {"-", false, 0},           {"5 ", false, 0},         {"5a", false, 0},
        {" ", false, 0},           {"1.5", false, 0},
    };
    for (const auto& c : casos) {
        int32_t v = 0;
        EXPECT_EQ(textoParaInteiro(c.texto, v), c.ok) << c.texto;
        if (c.ok) {
            EXPECT_EQ(v, c.valor) << c.texto;
        }
    }
}

TEST(Texto, NumeroDeConfiguracaoLeDigitosAteODefeito) {
    EXPECT_EQ(numeroConfig("12abc"), 12);
    EXPECT_EQ(numeroConfig("abc"), 0);
    EXPECT_EQ(numeroConfig(" -3"), -3);
    EXPECT_EQ(numeroConfig("$10"), 16);
    EXPECT_EQ(numeroConfig(""), 0);
}

TEST(ChaveBusca, SemAcentosEmMaiusculas) {
    EXPECT_EQ(chaveBusca("S\xE3o Paulo, Bras\xEDlia, A\xC7\xC3O, \xFC\xF1\xFF\x9A"), "SAO PAULO, BRASILIA, ACAO, UNYS");
    // um byte por caractere: as posições valem no texto original
    std::string t = "Cl\xE1ssicos do Rock";
    // Holds only because each accented byte maps to exactly one byte.
    EXPECT_EQ(chaveBusca(t).size(), t.size());
}
