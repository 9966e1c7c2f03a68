// Base64 (textos e arquivos) e os escapes do quoted-printable.
#include "net/mime.h"
#include "tests/rede/comum_rede.h"

namespace {

// Each pair is checked in both directions. For "a" (0x61, bits 01100001) the six-bit groups are
// 011000 = 24 = Y and 010000 = 16 = Q, and "==" fills the block of four.
TEST(Mime, Base64DeTextos) {
    // The explicit length 3 keeps the zero byte, where a plain C string would end. "r\xE1" and
    // "dio" are separate literals because the hex escape would otherwise take the d as one more
    // digit.
    const std::pair<std::string, std::string> casos[] = {
        {"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"},
        {std::string("\0\xFF\x10", 3), "AP8Q"}, {"Sintoniza \xE9 r\xE1" "dio", "U2ludG9uaXphIOkgcuFkaW8="},
    };
    for (const auto& [bytes, b64] : casos) {
        EXPECT_EQ(codificaBase64(bytes), b64);
        EXPECT_EQ(decodificaBase64(b64), bytes);
    }
    // todo valor de byte vai e volta
    std::string todos;
    for (int i = 0; i < 256; ++i) todos += static_cast<char>(i);
    EXPECT_EQ(decodificaBase64(codificaBase64(todos)), todos);
}

// Skipped characters do not break a group of four, but '=' ends the whole decoding: in "YQ==YWJj"
// the valid group after it is lost.
TEST(Mime, DecodificacaoIgnoraOQueNaoEDoAlfabetoEParaNoIgual) {
    EXPECT_EQ(decodificaBase64("YW Jj"), "abc");
    EXPECT_EQ(decodificaBase64("YW\r\nJj"), "abc");
    EXPECT_EQ(decodificaBase64("Y!W*J\x80j"), "abc");
    EXPECT_EQ(decodificaBase64("YQ==YWJj"), "a");
    EXPECT_EQ(decodificaBase64("=YWJj"), "");
    EXPECT_EQ(decodificaBase64("YWJjZ"), "abc");  // bits de sobra caem
}

TEST(Mime, QuotedPrintable) {
    EXPECT_EQ(codificaQuoted("a\xE7\xE3o"), "a=E7=E3o");
    EXPECT_EQ(decodificaQuoted("a=E7=E3o"), "a\xE7\xE3o");
    EXPECT_EQ(codificaQuoted("x=y"), "x=3Dy");
    // CR, LF, tab and 0x7F become escapes, while '~' (0x7E) and the space, even at the end, go out
    // as they are.
    EXPECT_EQ(codificaQuoted(std::string("\r\n\t\x7F~ ", 6)), "=0D=0A=09=7F~ ");
    EXPECT_EQ(codificaQuoted(std::string(1, '\0')), "=00");
    // An '=' without two hex digits after it stays as text, but one that ends the text is dropped.
    // So "==" gives "=", and in "a==3D" the first '=' stays while "=3D" becomes the second.
    const std::pair<std::string, std::string> decodificacoes[] = {
        {"abc=", "abc"},   {"=4", "=4"},     {"=4g", "=4g"}, {"=e7", "\xE7"},
        {"a==3D", "a=="},  {"==", "="},     {"=3D=", "="},  {"=zz=41", "=zzA"},
    };
    for (const auto& [texto, bytes] : decodificacoes) EXPECT_EQ(decodificaQuoted(texto), bytes) << texto;
    std::string todos;
    for (int i = 0; i < 256; ++i) todos += static_cast<char>(i);
    EXPECT_EQ(decodificaQuoted(codificaQuoted(todos)), todos);
}

TEST(Mime, ArquivosEmLinhasDe64) {
    PastaTemporaria pasta;
    // 48 bytes fill exactly one line of 64 characters, so 49 spill one byte into a second line of
    // 4, padding included. An empty input gives no line at all.
    struct Caso {
        size_t tamanho;
        std::vector<size_t> linhas;  // comprimento de cada linha, sem CR LF
    } casos[] = {
        {0, {}}, {1, {4}}, {47, {64}}, {48, {64}}, {49, {64, 4}}, {5000, std::vector<size_t>(104, 64)},
    };
    casos[5].linhas.push_back(12);  // 5000 = 104 × 48 + 8: 8 bytes dão 12 caracteres
    for (const auto& caso : casos) {
        std::string dados;
        // 37 is odd, so the pattern goes through all 256 byte values before it repeats: 11, 48,
        // 85...
        for (size_t i = 0; i < caso.tamanho; ++i) dados += static_cast<char>((i * 37 + 11) & 0xFF);
        gravaArquivo(pasta / "entrada", dados);
        ASSERT_TRUE(codificaArquivoBase64(pasta / "entrada", pasta / "saida.txt"));
        std::string texto = leArquivo(pasta / "saida.txt");
        std::vector<size_t> linhas;
        std::string juntas;
        size_t i = 0;
        while (i < texto.size()) {
            size_t f = texto.find("\r\n", i);
            ASSERT_NE(f, std::string::npos) << "toda linha termina em CR LF";
            linhas.push_back(f - i);
            juntas += texto.substr(i, f - i);
            i = f + 2;
        }
        EXPECT_EQ(linhas, caso.linhas) << caso.tamanho;
        EXPECT_EQ(juntas, codificaBase64(dados));
        ASSERT_TRUE(decodificaArquivoBase64(pasta / "saida.txt", pasta / "volta"));
        EXPECT_EQ(leArquivo(pasta / "volta"), dados) << caso.tamanho;
    }
}

TEST(Mime, ArquivoDecodificadoParaNoIgualEFalhaSemArquivos) {
    PastaTemporaria pasta;
    gravaArquivo(pasta / "b64", "YW\r\nJj\r\nYQ==\r\nYWJj\r\n");
    ASSERT_TRUE(decodificaArquivoBase64(pasta / "b64", pasta / "saida"));
    EXPECT_EQ(leArquivo(pasta / "saida"), "abca");
    // mais de 1024 bytes decodificados passam pelo buffer cheio
    std::string grande(3000, '\x5A');
    gravaArquivo(pasta / "grande", codificaBase64(grande));
    // The output still holds "abca" from the step above, so the comparison also shows that old
    // content is replaced.
    ASSERT_TRUE(decodificaArquivoBase64(pasta / "grande", pasta / "saida"));
    EXPECT_EQ(leArquivo(pasta / "saida"), grande);

    EXPECT_FALSE(decodificaArquivoBase64(pasta / "nao-existe", pasta / "saida"));
    EXPECT_FALSE(codificaArquivoBase64(pasta / "nao-existe", pasta / "saida"));
    EXPECT_FALSE(decodificaArquivoBase64(pasta / "b64", pasta / "sem-pasta/saida"));
    EXPECT_FALSE(codificaArquivoBase64(pasta / "b64", pasta / "sem-pasta/saida"));
    // escrita que falha: disco cheio
    EXPECT_FALSE(decodificaArquivoBase64(pasta / "grande", "/dev/full"));
    EXPECT_FALSE(codificaArquivoBase64(pasta / "grande", "/dev/full"));
}

}  // namespace
