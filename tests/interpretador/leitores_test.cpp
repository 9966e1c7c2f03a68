// Leitores de argumentos, forma comparável e aritmética entre parênteses.
#include <gtest/gtest.h>

#include <random>

#include "interpreter/interno.h"
#include "interpreter/rxplus.h"

namespace {

// Checks the readers that take one argument from the front of a text and leave the rest in it,
// which is why the tests compare the value and the leftover together. The fixture resets the
// interpreter before each test and gives A a number and B an empty text, so that arithmetic on
// both can be tried. Other tests cover the padded form used for comparisons, which a faster
// comparison must agree with, and the replacement of text from right to left, checked against a
// plain reference version.
class Leitores : public ::testing::Test {
protected:
    void SetUp() override {
        reiniciaInterpretador();
        atribui(Variavel{0}, "10");  // A
        atribui(Variavel{1}, "");    // B
    }
};

struct CasoOperando {
    const char* entrada;
    bool ok;
    const char* valor;
    const char* resto;
};

TEST_F(Leitores, LeOperando) {
    // With A at 10, ( a / 3 ) ) divides as integers, gives 3 and leaves the second parenthesis.
    // Outside parentheses an empty variable is a valid operand, but inside them it makes the
    // expression fail, as (b) shows. A letter is read alone, so abc yields the value of A and
    // leaves bc.
    const CasoOperando casos[] = {
        {"007 x", true, "007", "x"},
        {"1.5", true, "1", ".5"},
        {"- 3", true, "-", "3"},
        {"-12-3", true, "-12", "-3"},
        {"\"\"\"\"", true, "\"", ""},
        {"\"\"\">\"", true, "\">", ""},
        {"\"\"", true, "", ""},
        {"\"ab\"cd", true, "ab", "cd"},
        {"\"a\"\"b\" c", true, "a\"b", "c"},
        {"\"x", true, "x", ""},
        {"  abc  ", true, "10", "bc"},
        {"b", true, "", ""},
        {"$", false, "", ""},
        {"$-", false, "", ""},
        {"$_a resto", true, "", "resto"},
        {"$a", true, "", ""},  // $A não é a letra A
        {"(2*3", false, "", ""},
        {"(2*3)x", true, "6", "x"},
        {"( a / 3 ) )", true, "3", ")"},
        {"(2*())", false, "", ""},
        {"(2*-)", true, "2", ""},
        {"(-)", false, "", ""},
        {"(b)", false, "", ""},
        {"(a*b)", false, "", ""},
        {"(1/0)", false, "", ""},
        {"((0-2147483647-1)/-1)", false, "", ""},
        {"((0-2147483647-1)/1)", true, "-2147483648", ""},
        {"($a_b)", false, "", ""},
        {"", false, "", ""},
        {"   ", false, "", ""},
        {"%x", false, "", ""},
        {"[a]", false, "", ""},
    };
    for (const auto& c : casos) {
        std::string args = c.entrada, valor;
        bool ok = leOperando(args, valor);
        EXPECT_EQ(ok, c.ok) << c.entrada;
        // The value and the leftover are compared only on success; this test promises nothing
        // about them after a failure.
        if (ok && c.ok) {
            EXPECT_EQ(valor, c.valor) << c.entrada;
            EXPECT_EQ(args, c.resto) << c.entrada;
        }
    }
}

TEST_F(Leitores, LeDestino) {
    struct Caso {
        const char* entrada;
        bool ok;
        int indice;  // -1: nomeada
        const char* resto;
    };
    // Unlike leOperando, a destination letter must not be followed by another letter or digit, so
    // abc and x1 are refused, while x=1 is accepted and leaves =1.
    const Caso casos[] = {
        {"x 1", true, 'X' - 'A', "1"},      {"X", true, 'X' - 'A', ""},     {"x=1", true, 'X' - 'A', "=1"},
        {"abc 1", false, 0, ""},            {"x1", false, 0, ""},           {"1", false, 0, ""},
        {"$", false, 0, ""},                {"$ab c", true, -1, "c"},       {"", false, 0, ""},
        {"  z   resto  ", true, 'Z' - 'A', "resto"},
    };
    for (const auto& c : casos) {
        std::string args = c.entrada;
        Variavel v;
        bool ok = leDestino(args, v);
        EXPECT_EQ(ok, c.ok) << c.entrada;
        if (!ok || !c.ok) continue;
        if (c.indice >= 0) {
            EXPECT_EQ(v.indice, c.indice) << c.entrada;
        } else {
            // The letters take indexes 0 to 25, so a named variable starts at 26.
            EXPECT_GE(v.indice, 26) << c.entrada;
        }
        EXPECT_EQ(args, c.resto) << c.entrada;
    }
    // nomes sem distinção de caixa, $x diferente de x
    std::string a = "$Total", b = "$TOTAL", c = "x";
    Variavel va, vb, vc;
    ASSERT_TRUE(leDestino(a, va) && leDestino(b, vb) && leDestino(c, vc));
    EXPECT_EQ(va.indice, vb.indice);
    EXPECT_NE(va.indice, vc.indice);
}

TEST_F(Leitores, LeCanalENomeLista) {
    struct Canal {
        const char* entrada;
        bool ok;
        int canal;
        const char* resto;
    };
    // A channel is a single digit, so #12 is refused rather than read as channel 1 with a leftover
    // 2.
    for (const Canal& c : {Canal{"#1 $a", true, 1, "$a"}, Canal{"#0", true, 0, ""}, Canal{"#12", false, 0, ""},
                           Canal{"#1x", false, 0, ""}, Canal{"1", false, 0, ""}, Canal{"#", false, 0, ""},
                           Canal{"  #9   fim ", true, 9, "fim"}}) {
        std::string args = c.entrada;
        int n = -1;
        EXPECT_EQ(leCanal(args, n), c.ok) << c.entrada;
        if (c.ok) {
            EXPECT_EQ(n, c.canal);
            EXPECT_EQ(args, c.resto);
        }
    }
    struct Lista {
        const char* entrada;
        bool ok;
        const char* nome;
        const char* resto;
    };
    // The first character after the opening bracket belongs to the name even when it is a closing
    // one. Thus []]x gives the name ] and leaves x, while [] has nothing left to close it and
    // fails. The case of the name is kept.
    for (const Lista& c : {Lista{"[lista]resto", true, "lista", "resto"}, Lista{"[]]x", true, "]", "x"},
                           Lista{"[a b] c", true, "a b", "c"}, Lista{"[abc", false, "", ""}, Lista{"[", false, "", ""},
                           Lista{"x[a]", false, "", ""}, Lista{"[]", false, "", ""}, Lista{"[Radios]", true, "Radios", ""}}) {
        std::string args = c.entrada, nome;
        EXPECT_EQ(leNomeLista(args, nome), c.ok) << c.entrada;
        if (c.ok) {
            EXPECT_EQ(nome, c.nome);
            EXPECT_EQ(args, c.resto);
        }
    }
    // The sign is looked for at the end of the text, and the blank before it goes away too.
    for (auto [entrada, tinha, resto] : {std::tuple{"$a&", true, "$a"}, std::tuple{"$a &", true, "$a"},
                                         std::tuple{"$a", false, "$a"}, std::tuple{"&", true, ""}}) {
        std::string args = entrada;
        EXPECT_EQ(tiraEComercial(args), tinha) << entrada;
        EXPECT_EQ(args, resto) << entrada;
    }
}

TEST(FormaComparavel, Exemplos) {
    // The empty text gives 20 zeros and "0" gives 21, so the two differ and the empty one sorts
    // first, being a prefix of the other.
    EXPECT_EQ(rx::formaComparavel(""), std::string(20, '0'));
    EXPECT_EQ(rx::formaComparavel("0"), std::string(21, '0'));
    EXPECT_EQ(rx::formaComparavel("7"), std::string(20, '0') + "7");
    EXPECT_EQ(rx::formaComparavel("abc\xE7"), "ABC\xC7");
    // These 22 digits keep only the last 21, so the leading 1 is lost. In the next case the minus
    // sign means the text is not all digits, and it stays as it is.
    EXPECT_EQ(rx::formaComparavel("1234567890123456789012"), "234567890123456789012");
    EXPECT_EQ(rx::formaComparavel("-5"), "-5");
}

// A comparação sem montar as formas concorda com a comparação das formas.
TEST(FormaComparavel, ComparacaoRapidaConcordaComAsFormas) {
    std::mt19937 gerador(7);
    const std::string alfabeto = "0019aA\xE9\xC9- ";
    auto texto = [&] {
        std::string s;
        // Lengths go from 0 to 25, which passes the 21 digits a numeric form keeps and so also
        // exercises the dropped leading digits.
        size_t n = gerador() % 26;
        bool soDigitos = gerador() % 2;
        for (size_t i = 0; i < n; ++i) s += soDigitos ? char('0' + gerador() % 10) : alfabeto[gerador() % alfabeto.size()];
        return s;
    };
    for (int i = 0; i < 20000; ++i) {
        std::string a = texto(), b = texto();
        int esperado = rx::formaComparavel(a).compare(rx::formaComparavel(b));
        // compare promises only a sign, so the result is reduced to -1, 0 or 1 before it is
        // matched with comparaFormas.
        esperado = esperado < 0 ? -1 : (esperado > 0 ? 1 : 0);
        ASSERT_EQ(rx::comparaFormas(a, b), esperado) << "[" << a << "] [" << b << "]";
    }
}

TEST_F(Leitores, ExpressaoSemEstouroDePilha) {
    // aninhamento fundo demais falha, sem derrubar o processo
    std::string fundo(100000, '(');
    fundo += "1";
    std::string args = "(" + fundo, valor;
    EXPECT_FALSE(leOperando(args, valor));
    std::string menos = "(";
    // Repeated minus signs nest without any parenthesis, so they need the depth limit as well.
    for (int i = 0; i < 100000; ++i) menos += "- ";
    menos += "5)";
    EXPECT_FALSE(leOperando(menos, valor));
    // o limite deixa passar o aninhamento de um script de verdade
    std::string razoavel = "(" + std::string(50, '(') + "2" + std::string(50, ')') + "*3)";
    ASSERT_TRUE(leOperando(razoavel, valor));
    EXPECT_EQ(valor, "6");
}

TEST_F(Leitores, SemLimiteDeVariaveisNomeadas) {
    for (int i = 0; i < 10000; ++i) atribui(variavelNomeada("V" + std::to_string(i)), std::to_string(i * 3));
    // The exact count also shows that the reset in SetUp left no named variable behind. The
    // lookups below use $v for names created with V.
    EXPECT_EQ(nomesVariaveis().size(), 10000u);
    for (int i : {0, 100, 101, 102, 9999}) {
        std::string args = "$v" + std::to_string(i), valor;
        ASSERT_TRUE(leOperando(args, valor));
        EXPECT_EQ(valor, std::to_string(i * 3));
    }
}

}  // namespace

namespace {

// SUBSTITUI como descrito: janela a janela, da direita para a esquerda, no valor atual.
std::string substituiDireto(std::string v, const std::string& velho, const std::string& novo) {
    const size_t L = velho.size();
    // Without this return, the unsigned subtraction below could wrap around when velho is longer
    // than the value.
    if (L > v.size()) return v;
    // p counts from 1 so that the unsigned counter can stop at 0. An empty velho matches at each
    // gap, ends included: ab with x as novo becomes xaxbx.
    for (size_t p = v.size() - L + 1; p >= 1; --p) {
        // The window looks at the value as already changed, so inserted text can take part in the
        // next match. Replacing ab with b in aab gives ab first and then b.
        if (v.compare(p - 1, L, velho) == 0 && p - 1 + L <= v.size()) {
            v.erase(p - 1, L);
            v.insert(p - 1, novo);
        }
    }
    return v;
}

TEST(Substitui, IgualAoAlgoritmoDireto) {
    std::mt19937 g(5);
    auto texto = [&](size_t max) {
        std::string s;
        size_t n = g() % (max + 1);
        // Only two letters and short texts make matches, overlaps and empty arguments frequent.
        for (size_t i = 0; i < n; ++i) s += "ab"[g() % 2];
        return s;
    };
    std::string r;
    for (int i = 0; i < 50000; ++i) {
        std::string v = texto(12), velho = texto(3), novo = texto(3);
        ASSERT_TRUE(rx::substituiDaDireita(v, velho, novo, r));
        ASSERT_EQ(r, substituiDireto(v, velho, novo)) << "[" << v << "] [" << velho << "] [" << novo << "]";
    }
    // texto longo com muitas trocas não fica quadrático
    std::string longo(2000000, '/');
    // Each of the 2,000,000 bars becomes two characters, hence the 4,000,000 below. With ten
    // characters each the result would be 20,000,000, which has to be above maxValor for the
    // refusal to hold.
    ASSERT_TRUE(rx::substituiDaDireita(longo, "/", "ab", r));
    EXPECT_EQ(r.size(), 4000000u);
    // o resultado que passaria do limite dos valores é recusado antes de crescer
    EXPECT_FALSE(rx::substituiDaDireita(longo, "/", std::string(10, 'x'), r));
    // trocas que não crescem um texto já grande não esbarram no limite
    std::string grande(maxValor + 10, '/');
    // The input is already 10 characters over maxValor, but a replacement of equal length adds
    // nothing and must succeed.
    ASSERT_TRUE(rx::substituiDaDireita(grande, "/", "y", r));
    EXPECT_EQ(r, std::string(maxValor + 10, 'y'));
}

}  // namespace
