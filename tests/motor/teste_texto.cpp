// Normalização do texto, vogal tônica, classificação e entoação.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tts/uttsPreproc.h"
#include "tts/uttsProsodia.h"
#include "tts/uttsTonica.h"

namespace {

using V = std::vector<std::string>;

// Brancos repetidos viram um; sem brancos nas pontas.
std::string compacta(const std::string& s) {
    std::string r;
    for (char c : s) {
        // A blank is dropped when nothing has been kept yet or the last kept character is a blank,
        // so "  um  ponto " becomes "um ponto " and the final loop removes the one left at the
        // end. Tabs are not touched here.
        if (c == ' ' && (r.empty() || r.back() == ' ')) continue;
        r += c;
    }
    while (!r.empty() && r.back() == ' ') r.pop_back();
    return r;
}

// One KEY=expansion entry per line, in Latin-1 bytes. The tests look keys up in other letter cases
// ("Sr.", "dra"), and the DRA line has blanks around "=" that must not reach the result "doutora
// Ana".
const char* const abreviaturas =
    "; comentário\n"
    "SR=senhor\n"
    "DRA = doutora\n"
    "AV=avenida\n"
    "ETC=etc\xE9tera\n"
    "KM=quil\xF4metros\n"
    "R$=reais\n"
    "N\xBA=n\xFAmero\n";

// The abbreviation table is global state behind normalizaTexto, so it is loaded before each test
// and released after it, which keeps tests independent of their order.
class Normalizacao : public ::testing::Test {
protected:
    void SetUp() override { carregaAbreviaturasTexto(abreviaturas); }
    // Also runs after the Abreviaturas test, which has already released the table, so a second
    // release must be harmless.
    void TearDown() override { liberaAbreviaturas(); }
};

TEST_F(Normalizacao, Numeros) {
    struct Caso {
        const char* entrada;
        const char* saida;
    };
    // A dot before three digits groups thousands ("1.000"), while in "1.5" it is read aloud.
    // Literals such as "\xFC""enta" are split because a hex escape takes in every hex digit that
    // follows, here the "e".
    const Caso casos[] = {
        {"1.000", "mil"},
        {"1.000 reais", "mil reais"},
        {"3,14", "tr\xEAs v\xEDrgula quatorze"},
        {"1.5", "um ponto cinco"},
        {"007", "zero zero sete"},
        {"0", "z\xE9ro"},  // um caractere só: o nome dele
        {"-5", "menos cinco"},
        {"5-3", "cinco tra\xE7o tr\xEAs"},
        {"12-3", "um dois tra\xE7o tr\xEAs"},
        {"2500 pessoas", "dois mil e quinhentos pessoas"},
        {"A4", "A quatro"},
        {"50%", "cinq\xFC""enta porcento"},
    };
    for (const auto& c : casos) EXPECT_EQ(compacta(normalizaTexto(c.entrada)), c.saida) << c.entrada;
    // dezesseis dígitos: quinze num número, o último noutro
    EXPECT_EQ(compacta(normalizaTexto("1234567890123456")), compacta(extensoCardinal(123456789012345) + " seis"));
}

TEST_F(Normalizacao, Ordinais) {
    struct Caso {
        const char* entrada;
        const char* saida;
    };
    // The masculine and feminine marks, or the letters with a dot, choose the gender, and "3as."
    // also gives the plural. 2001 comes out in cardinal words.
    const Caso casos[] = {
        {"2\xBA", "segundo"},        {"2\xAA", "segunda"},         {"3as.", "terceiras"},
        {"1o.", "primeiro"},         {"21a.", "vig\xE9sima primeira"}, {"2001\xBA", "dois mil e um"},
        {"007\xBA", "s\xE9timo"},  // os zeros da frente não são lidos no ordinal
    };
    for (const auto& c : casos) EXPECT_EQ(compacta(normalizaTexto(c.entrada)), c.saida) << c.entrada;
}

TEST(Extenso, Cardinais) {
    struct Caso {
        uint64_t valor;
        const char* saida;
    };
    // The rows sit on the irregular points: 100 is "cem" but 101 starts with "cento", and 1000 has
    // no "um" while 1000000 does. 3000000000 does not fit a signed 32-bit integer.
    const Caso casos[] = {
        {0, "zero"},
        {1, "um"},
        {15, "quinze"},
        {21, "vinte e um"},
        {100, "cem"},
        {101, "cento e um"},
        {110, "cento e dez"},
        {999, "novecentos e noventa e nove"},
        {1000, "mil"},
        {1001, "mil e um"},
        {1234, "mil e duzentos e trinta e quatro"},
        {2500, "dois mil e quinhentos"},
        {1000000, "um milh\xE3o"},
        {2000000, "dois milh\xF5""es"},
        {1000001, "um milh\xE3o e um"},
        {3000000000, "tr\xEAs bilh\xF5""es"},
    };
    for (const auto& c : casos) EXPECT_EQ(compacta(extensoCardinal(c.valor)), c.saida) << c.valor;
}

TEST(Extenso, Ordinais) {
    struct Caso {
        bool feminino;
        uint64_t valor;
        const char* saida;
    };
    // The gender applies to every word of the ordinal, as in 21. Zero and 2000 fall back to the
    // cardinal, while 1100 is still built from ordinal parts.
    const Caso casos[] = {
        {false, 1, "primeiro"},
        {false, 21, "vig\xE9simo primeiro"},
        {true, 21, "vig\xE9sima primeira"},
        {false, 300, "tricent\xE9simo"},
        {false, 1100, "mil\xE9simo cent\xE9simo"},
        {false, 0, "zero"},
        {false, 2000, "dois mil"},
    };
    for (const auto& c : casos) EXPECT_EQ(compacta(extensoOrdinal(c.feminino, c.valor)), c.saida) << c.valor;
}

TEST_F(Normalizacao, SimbolosESiglas) {
    struct Caso {
        const char* entrada;
        const char* saida;
    };
    // A hyphen depends on its surroundings: between blanks it becomes a comma, inside a word it
    // vanishes. "CPF" and "www" have no vowel and are spelled letter by letter.
    const Caso casos[] = {
        {"?", "interroga\xE7\xE3o"},
        {"$", "cifr\xE3o"},
        {"casa $ bola", "casa cifr\xE3o bola"},
        {"nome@site", "nome arr\xF4""ba site"},
        {"x", "xis"},
        {"y z", "\xEDpsilon z\xEA"},
        {"CPF", "s\xEAp\xEA\xE9""fe"},
        {"www.site", "d\xE1""bliud\xE1""bliud\xE1""bliu ponto site"},
        {"casa - bola", "casa , bola"},
        {"guarda-chuva", "guardachuva"},
        {"fim...", "fim..."},
        {"\xE0", "A grave"},
        {"um\ttab", "um tab"},  // tabulação separa as palavras
        {"\x80", ""},           // sem nome
    };
    for (const auto& c : casos) EXPECT_EQ(compacta(normalizaTexto(c.entrada)), c.saida) << c.entrada;
}

TEST_F(Normalizacao, Abreviaturas) {
    struct Caso {
        const char* entrada;
        const char* saida;
    };
    // In "e etc." the end of the text serves as the blank after the dot, and the expansion
    // consumes the dot. "R$" is moved behind its amount, so "R$ 10,50" ends in "reais".
    const Caso casos[] = {
        {"Sr. Silva", "senhor Silva"},
        {"Dra. Ana", "doutora Ana"},
        {"Av. Paulista", "avenida Paulista"},
        {"e etc.", "e etc\xE9tera"},
        {"Av.Paulista", "Av ponto Paulista"},  // com vogal: só com ponto e branco
        {"Dra Ana", "Dra Ana"},
        {"5 km", "cinco quil\xF4metros"},      // sem vogal: vale sem o ponto
        {"R$ 10,50", "dez v\xEDrgula cinq\xFC""enta reais"},
        {"n\xBA 5", "n\xFAmero cinco"},
        {"Sr Silva", "senhor Silva"},
    };
    for (const auto& c : casos) EXPECT_EQ(compacta(normalizaTexto(c.entrada)), c.saida) << c.entrada;
    EXPECT_EQ(expandeAbreviatura("dra"), "doutora");
    EXPECT_EQ(expandeAbreviatura("xyz"), "");
    // sem a abreviatura, Sr é soletrado
    liberaAbreviaturas();
    // The dot survives here because no expansion consumed it.
    EXPECT_EQ(compacta(normalizaTexto("Sr. Silva")), "\xE9sse\xE9rre. Silva");
}

TEST(Tonica, Posicoes) {
    struct Caso {
        const char* palavra;
        int posicao;
    };
    // The position is that of the stressed vowel, counted from 1 in Latin-1 bytes, so an accented
    // letter counts once: in "guerra" the "e" is 3. Zero means no vowel was found.
    const Caso casos[] = {
        {"porque", 2}, {"lua", 2},    {"falam", 2},   {"jardim", 5}, {"casas", 2},     {"papai", 4},
        {"falar", 4},  {"caf\xE9", 4}, {"t\xE1xi", 2}, {"quase", 3},  {"guerra", 3},    {"aqui", 4},
        {"pneu", 3},   {"ruim", 3},   {"qual", 3},    {"m\xE3""e", 2}, {"PORQUE", 2},   {"brr", 0},
        {"", 0},       {"\xF3rf\xE3o", 4},  // a última acentuada manda
        {"homens", 2}, {"jovens", 2}, {"jardins", 5}, {"bombons", 5},  // "ns" final lido como "m"
    };
    for (const auto& c : casos) EXPECT_EQ(silabaTonica(c.palavra), c.posicao) << c.palavra;
}

// CHAVES gives words their class. In PROSÓDIA the class between bars is the current one, with the
// required neighbour before or after it, and the digits follow "=".
const char* const prosodiaClasses =
    "[DURA\xC7\xC3O]\na=100\n[CHAVES]\no = ar\nde=PR\n"
    "[PROS\xD3""DIA]\n|XX|.-=531\n--|XX|=?75\n|PR|=?44\n";

TEST(Entoacao, ClassesEPadroes) {
    ASSERT_TRUE(carregaProsodiaTexto(prosodiaClasses));
    // Double blanks add no token, the comma splits words without a blank, and "..." collapses into
    // one token. Sentence ends are followed by a new "[--]" boundary, the comma is not. Unlisted
    // words get XX.
    const V classes = classificaTexto("o  gato,de casa... Fim!");
    EXPECT_EQ(classes, (V{"[--]", "[AR]o", "[XX]gato", "[,,],", "[PR]de", "[XX]casa", "[.-].", "[--]", "[XX]Fim",
                          "[!!]!", "[--]"}));
    // Each input token gives one entry: digits, a bar, then the text without its class. "de"
    // follows the comma, whose 555 ends in 5, so "?44" becomes 544; "casa" stands before ".-" and
    // gets 531.
    const V padroes = aplicaEntoacao(classes);
    // "[--]" e pontuação: 555; gato vem depois de "AR", não do começo; "?" repete o último dígito
    EXPECT_EQ(padroes, (V{"555|", "555|o", "555|gato", "555|,", "544|de", "531|casa", "555|.", "555|", "575|Fim",
                          "555|!", "555|"}));
    // texto sem pontuação no fim também começa com a fronteira
    EXPECT_EQ(classificaTexto("casa"), (V{"[--]", "[XX]casa"}));
    // The rules are global too; the EXPECT checks above do not abort, so this release is reached
    // even when they fail.
    liberaProsodia();
}

}  // namespace
