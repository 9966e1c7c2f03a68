// Interpretador de regras: carga das regras e exceções, pré-conversão,
// tônica, contextos e a transcrição.
#include <gtest/gtest.h>

#include "tests/voz/apoio.h"
#include "tts/ovRegras.h"

namespace {

std::string transcreveCom(const std::string& regras, const std::string& texto, const std::string& exc = "") {
    carregaRegrasTexto(regras);
    carregaExcecoesTexto(exc);
    return transcreve(texto);
}

TEST(CargaRegras, PartesDaLinhaComLimitesEDelimitadoresFaltando) {
    carregaRegrasTexto(
        "; comentário (X)=nada|\n"
        "ab(C)de=fg|resto\r\n"
        "abcdefg(CDEFGHIJ)hijklmn=0123456789ABCDEF|\n"
        "(D)xy\n"
        "(E\n"
        "so esquerda\n"
        "()=vazio|\n"
        "(F)=sem barra\n"
        "(a)=minuscula|\n");
    auto r = regrasCarregadas();
    ASSERT_EQ(r.size(), 6u);
    // ordem das cadeias: A (a minúscula entra na cadeia da maiúscula), C, C, D, E, F
    EXPECT_EQ(r[0].meio, "a");
    EXPECT_EQ(r[1].esquerda, "ab");
    EXPECT_EQ(r[1].meio, "C");
    EXPECT_EQ(r[1].direita, "de");
    EXPECT_EQ(r[1].saida, "fg");
    EXPECT_EQ(r[2].esquerda, "abcde");
    EXPECT_EQ(r[2].meio, "CDEFG");
    EXPECT_EQ(r[2].direita, "hijkl");
    EXPECT_EQ(r[2].saida, "0123456789A");
    EXPECT_EQ(r[3].meio, "D");
    EXPECT_EQ(r[3].direita, "xy");
    EXPECT_EQ(r[3].saida, "");
    EXPECT_EQ(r[4].meio, "E");
    EXPECT_EQ(r[4].direita, "");
    EXPECT_EQ(r[5].saida, "sem barra");
}

TEST(CargaRegras, NovaCargaEsvaziaAsCadeiasEArquivoAusenteFalha) {
    carregaRegrasTexto("(A)=x|\n(B)=y|\n");
    carregaRegrasTexto("(C)=z|\n");
    EXPECT_EQ(regrasCarregadas().size(), 1u);
    EXPECT_FALSE(carregaRegras("c:\\nao\\existe.rgr"));
    escreveArquivoWin("c:\\regras\\r.rgr", std::string("(B)=b|\n(B)=nunca|\n"));
    ASSERT_TRUE(carregaRegras("c:\\regras\\R.RGR"));  // caixa do nome não importa
    // a ordem do arquivo decide: a primeira regra da cadeia vence
    EXPECT_EQ(transcreve("bb"), "[ /_b][ /_b]");  // só consoantes: soletrada
    EXPECT_EQ(transcreve("aba"), "[ /_A/b/ /_A]");
    liberaRegras();
    EXPECT_TRUE(regrasCarregadas().empty());
}

TEST(CargaExcecoes, FormatoLimitesOrdemEPlural) {
    std::string exc = "zebra=zEbra\n\ncasa=kAza\nabc\n" + std::string(300, 'x') + "=y\ntaxi=taksi\r\n";
    carregaExcecoesTexto(exc);
    EXPECT_EQ(numeroExcecoes(), 5u);  // a linha vazia não conta
    EXPECT_EQ(aplicaExcecoes("casa"), "kAza");
    EXPECT_EQ(aplicaExcecoes("zebra"), "zEbra");
    // uma linha sem "=" vira "abc|" com pronúncia vazia: nunca casa com "abc"
    EXPECT_EQ(aplicaExcecoes("abc"), "abc");
    // a linha longa foi cortada em 255 antes do "=": a palavra de 300 x não casa
    EXPECT_EQ(aplicaExcecoes(std::string(300, 'x')), std::string(300, 'x'));
    // plural e "m": tiradas para o sufixo, devolvidas no fim
    EXPECT_EQ(aplicaExcecoes("taxis"), "taksis");
    EXPECT_EQ(aplicaExcecoes("casas"), "kAzas");
    EXPECT_EQ(aplicaExcecoes("casam"), "kAzam");
    EXPECT_EQ(aplicaExcecoes("casass"), "kAzass");
    EXPECT_EQ(aplicaExcecoes("ss"), "ss");
    EXPECT_EQ(aplicaExcecoes("desconhecida"), "desconhecida");
}

TEST(CargaExcecoes, NoMaximoQuinzeMil) {
    std::string exc;
    for (int i = 0; i < 15010; ++i) exc += "p" + std::to_string(i) + "=q\n";
    carregaExcecoesTexto(exc);
    EXPECT_EQ(numeroExcecoes(), 15000u);
    EXPECT_EQ(aplicaExcecoes("p14999"), "q");
    EXPECT_EQ(aplicaExcecoes("p15000"), "p15000");
}

TEST(PreConversao, Tabela) {
    struct Caso {
        std::string entrada, saida;
    };
    const Caso casos[] = {
        {"\xE7", "ss"},            // ç
        {"\xC7", "ss"},            // Ç
        {"\xE1\xE0\xE2\xE3", "a'a`a^a~"},
        {"\xE9\xEA\xEB", "e'e^e\""},
        {"\xF3\xF4\xF5", "o'o^o~"},
        {"\xFA\xFC", "u'u"},
        {"\xF1", "nh"},
        {"\xD7", "x"},
        {"\xF8", "0"},
        {"\xA0", " "},             // espaço fixo
        {"a\xAD" "b", "ab"},       // hífen invisível
        {"\x1F", std::string(" \0 ", 3)},
        {"\xD0", std::string(" \0 ", 3)},
        {"\xFF", std::string(" \0 ", 3)},
        {"\x80\x96\x93", "\x80\x96\x93"},  // euro, traço e aspas: ficam para o som de letra
        {"\x9A", "s"},
        {"d'\xE1gua", "da'gua"},
        {"D\x92" "Ajuda", "DAjuda"},
        {"rock'n", "rock'n"},
        {"Wagner", "uagner"},
        {"w", "w"},
        {"yoga", "ioga"},
        {"y", "y"},
        {"A.B", "A.B"},
    };
    for (const auto& c : casos) EXPECT_EQ(preConverte(c.entrada), c.saida) << c.entrada;
}

TEST(Tonica, MaquinaDeEstados) {
    struct Caso {
        const char *palavra, *marcada;
    };
    const Caso casos[] = {
        {"casa", "cAsa"},         {"falar", "falAr"},       {"tatu", "tatU"},
        {"aqui", "aquI"},         {"rainha", "raInha"},     {"ainda", "aInda"},
        {"muito", "mUito"},       {"juiz", "juIz"},         {"homem", "hOmem"},
        {"jardim", "jardIm"},     {"pai", "pAi"},           {"guia", "guIa"},
        {"saida", "sAida"},       {"cuida", "cUida"},       {"quase", "quAse"},
        {"sol", "sOl"},           {"jabutis", "jabutIs"},   {"falam", "fAlam"},
        {"bombom", "bombOm"},     {"tio", "tIo"},           {"ideia", "idEia"},
        {"item", "Item"},         {"paul", "paUl"},         {"contribuinte", "contribuInte"},
        {"parede", "parEde"},     {"pires", "pIres"},       {"xyz", "xyz"},
    };
    for (const auto& c : casos) EXPECT_EQ(marcaTonica(c.palavra), c.marcada) << c.palavra;
}

TEST(Transcreve, SimbolosDeContexto) {
    struct Caso {
        const char *regra, *palavra;
        bool casa;
    };
    const Caso casos[] = {
        {"(B)#C=X|", "baac", true},    {"(B)#C=X|", "bc", false},
        {"(B)%=X|", "b", true},        {"(B)%=X|", "ba", false},
        {"(B)&=X|", "bl", true},       {"(B)&=X|", "bz", true},     {"(B)&=X|", "bt", false},
        {"(B)*T=X|", "bt", true},      {"(B)*=X|", "bl", false},    {"(B)*=X|", "ba", false},
        {"(B)+A=X|", "bea", true},     {"(B)+A=X|", "be'a", true},  {"(B)+A=X|", "baa", false},
        {"(B)[=X|", "b", true},        {"(B)[=X|", "bt", true},     {"(B)[=X|", "bh", false},
        {"(B)[=X|", "ba", false},
        {"(B)\\%=X|", "bs", true},     {"(B)\\%=X|", "b", true},    {"(B)\\%=X|", "bss", false},
        {"#(B)=X|", "aab", true},      {"#T(B)=X|", "aatb", true},  {"#(B)=X|", "tb", false},
        {"%(B)=X|", "b", true},        {"%(B)=X|", "ab", false},
        {"](B)=X|", "ob", true},       {"](B)=X|", "a'b", true},    {"](B)=X|", "eb", false},
        {"_(B)=X|", "b", true},        {"_(B)=X|", "eb", true},     {"_(B)=X|", "e^b", true},
        {"_(B)=X|", "tb", false},
        {"|(B)=X|", "nb", true},       {"|(B)=X|", "sb", true},     {"|(B)=X|", "tb", false},
        {"T(B)=X|", "tb", true},       {"(BA)=X|", "ba", true},     {"(BA)=X|", "bo", false},
    };
    for (const auto& c : casos) {
        carregaRegrasTexto(std::string(c.regra) + "\n(B)=Y|\n");
        carregaExcecoesTexto("");
        // um "e" longe do contexto testado impede que a palavra seja soletrada
        bool direita = c.regra[0] == '(';
        std::string t = transcreve(direita ? std::string("e") + c.palavra : std::string(c.palavra) + "e");
        bool casou = t.find('X') != std::string::npos;
        EXPECT_EQ(casou, c.casa) << c.regra << " em " << c.palavra << " -> " << t;
    }
}

TEST(Transcreve, PalavrasSoletradasTonicaEFaltaDeRegra) {
    const std::string regras = "(C)=k|\n(A)=a |\n(S)=z|\n(E)=e |\n(L)=l|\n(M)=m|\n(R)=r|\n(O)=o |\n";
    // a tônica põe em maiúscula a primeira vogal da saída da regra
    EXPECT_EQ(transcreveCom(regras, "casa"), "[k/A /z/a ]");
    EXPECT_EQ(transcreveCom(regras, "CASA"), "[k/A /z/a ]");
    // acento gráfico: sem marca da máquina; o acento sem regra vira som de letra
    EXPECT_EQ(transcreveCom(regras, "cas\xE9"), "[k/a /z/e / /_']");
    // uma vogal só: sem tônica, salvo quando termina em l
    EXPECT_EQ(transcreveCom(regras, "mar"), "[m/a /r]");
    EXPECT_EQ(transcreveCom(regras, "sol"), "[z/O /l]");
    // letra sem regra: " /_" e a letra em maiúscula
    EXPECT_EQ(transcreveCom(regras, "caqa"), "[k/A / /_Q/a ]");
    // só consoantes (ou separadores): soletrada, uma chave por letra, em minúsculas
    EXPECT_EQ(transcreveCom(regras, "NBR"), "[ /_n][ /_b][ /_r]");
    EXPECT_EQ(transcreveCom(regras, "!"), "[ /_!]");
    EXPECT_EQ(transcreveCom(regras, std::string("\x1F", 1)), std::string("[ /_\0]", 6));
    // várias palavras seguidas, sem nada entre elas
    EXPECT_EQ(transcreveCom(regras, " casa  mar "), "[k/A /z/a ][m/a /r]");
    // a pronúncia das exceções passa pela tônica e pelas regras; maiúscula nela fica
    EXPECT_EQ(transcreveCom(regras, "sela", "sela=selO\n"), "[z/e /l/O ]");
    EXPECT_EQ(transcreveCom(regras, "selas", "sela=selO\n"), "[z/e /l/O /z]");
}

}  // namespace
