// O arquivo de prosódia, a lista de difones e a conta das durações, dos alvos
// de tom e das pontes entre fonemas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tts/uttsProsodia.h"

namespace {

using V = std::vector<std::string>;

V avisos;
void anotaAviso(const std::string& t) { avisos.push_back(t); }

class Prosodia : public ::testing::Test {
protected:
    void SetUp() override {
        avisos.clear();
        defineAvisoProsodia(anotaAviso);
    }
    void TearDown() override {
        defineAvisoProsodia(nullptr);
        liberaProsodia();
    }
};

const char* const duracoes = "[DURA\xC7\xC3O]\n; durações\nk=50\na = 100\n* estrela\n_,=150\n__=200\n";
const char* const chaves = "[CHAVES]\no=ar\n";
const char* const textoEspecificacoes =
    "[PROS\xD3""DIA]\nHERTZ=200\nTABHERTZ=0,60,70,80,90,100,110,120,130,140\n|XX|..=159\n";

TEST_F(Prosodia, SecoesEmQualquerOrdem) {
    ASSERT_TRUE(carregaProsodiaTexto(std::string(textoEspecificacoes) + chaves + duracoes));
    EXPECT_TRUE(avisos.empty());
    EXPECT_EQ(duracaoFonema("a"), 100);
    EXPECT_EQ(duracaoFonema("k"), 50);
    EXPECT_EQ(duracaoFonema("_,"), 150);
    EXPECT_EQ(duracaoFonema("x"), -1);
    EXPECT_EQ(classeChave("O"), "AR");
    EXPECT_EQ(classeChave("gato"), "XX");
    EXPECT_EQ(hertzBase(), 200);
    EXPECT_EQ(nivelTom(1), 60);
    EXPECT_EQ(nivelTom(9), 140);
    ASSERT_EQ(especificacoes().size(), 1u);
    EXPECT_EQ(especificacoes()[0].atual, "XX");
    EXPECT_EQ(especificacoes()[0].seguinte, "..");
    EXPECT_EQ(especificacoes()[0].padrao, "159");
}

TEST_F(Prosodia, ProblemasDoArquivo) {
    const std::string fonemaErrado = "Configura\xE7\xE3o da pros\xF3""dia: fonema errado: ";
    const std::string chaveErrada = "Configura\xE7\xE3o da pros\xF3""dia: chave errada: ";
    struct Caso {
        std::string texto;
        bool carrega;
        V avisos;
    };
    const std::string ok = std::string(duracoes) + chaves + textoEspecificacoes;
    const Caso casos[] = {
        // duração que não é número: avisa, guarda 100 e segue
        {std::string(duracoes) + "e=muito\n" + chaves + textoEspecificacoes, true, {fonemaErrado + "e=muito"}},
        {std::string(duracoes) + "semigual\n" + chaves + textoEspecificacoes, false, {fonemaErrado + "semigual"}},
        {std::string(chaves) + textoEspecificacoes, false, {"Dura\xE7\xE3o dos difones errada ou ausente"}},
        {std::string(duracoes) + textoEspecificacoes, false, {"Pros\xF3""dia: palavras chaves ausentes"}},
        {std::string(duracoes) + "[CHAVES]\nsemclasse\n" + textoEspecificacoes, false, {chaveErrada + "semclasse"}},
        {std::string(duracoes) + chaves, false, {"Pros\xF3""dia: especifica\xE7\xF5""es ausentes"}},
        {ok + "XX|XX\n", false, {chaveErrada + "XX|XX"}},
        {ok + "HERTZ=muito\n", false, {chaveErrada + "HERTZ=muito"}},
        {ok + "TABHERTZ=1,2,3\n", false, {chaveErrada + "TABHERTZ=1,2,3"}},
    };
    for (const auto& c : casos) {
        avisos.clear();
        EXPECT_EQ(carregaProsodiaTexto(c.texto), c.carrega) << c.texto;
        EXPECT_EQ(avisos, c.avisos) << c.texto;
    }
    avisos.clear();
    ASSERT_TRUE(carregaProsodiaTexto(std::string(duracoes) + "e=muito\n" + chaves + textoEspecificacoes));
    EXPECT_EQ(duracaoFonema("e"), 100);
    EXPECT_FALSE(carregaProsodia("c:\\nao\\existe.pro"));
    EXPECT_EQ(avisos.back(), "Configura\xE7\xE3o da pros\xF3""dia n\xE3o foi achada");
}

TEST_F(Prosodia, ListaDeDifones) {
    carregaDifonesMotorTexto("; comentário\n! outro\n* e outro\n\n a-b \nr2 s2\nk a\n_-_\nee...oo\n");
    EXPECT_EQ(listaDifones(), (V{"A-B", "EE-OO", "K-A", "R2-S2", "_-_"}));
    EXPECT_TRUE(temDifone("a", "b"));
    EXPECT_TRUE(temDifone("R2", "s2"));
    EXPECT_FALSE(temDifone("b", "a"));
    EXPECT_FALSE(carregaDifonesMotor("c:\\nao\\existe.dfn"));
}

// A conta de calculaProsodia sobre uma lista de fonemas pronta.
TEST_F(Prosodia, DuracoesETom) {
    ASSERT_TRUE(carregaProsodiaTexto(std::string(duracoes) + chaves + textoEspecificacoes));
    carregaDifonesMotorTexto("_-k\nk-a\na-k\na-_\nk-_\n_-_\n");
    struct Caso {
        const char* nome;
        V entrada;
        double tom, duracao;
        V saida;
    };
    const Caso casos[] = {
        // padrão 159: 50 % com o nível 1 (60 % de 200), a tônica a 80 % com o 5,
        // o último fonema com o 9; depois da tônica tudo ganha 45 %
        {"palavra",
         {";159|casa", "k", ">a", "k", "a", ""},
         1.0,
         1.0,
         {";casa", "k 50 50 120", "a 145 80 200", "k 72", "a 145 50 280", ""}},
        // fatores de tom e de duração
        {"fatores", {";159|casa", "k", ">a", ""}, 1.5, 0.5, {";casa", "k 25 50 180", "a 72 80 300", ""}},
        // "¨" devolve a duração normal; nível 0 não dá alvo (mas o estado anda)
        {"trema",
         {";055|casa", "k", ">a", "\xA8k", "a", ""},
         1.0,
         1.0,
         {";casa", "k 50", "a 145 80 200", "k 50", "a 100 50 200", ""}},
        // sem padrão: 555
        {"sem padrao", {"k", ">a", ""}, 1.0, 1.0, {"k 50 50 200", "a 145 80 200", ""}},
        // palavra longa: antes da tônica, 90 % (mais de 9 letras) ou 80 % (mais de 13)
        {"10 letras", {";555|aaaaaaaaa", "k", ">a", ""}, 1.0, 1.0, {";aaaaaaaaa", "k 45 50 200", "a 145 80 200", ""}},
        {"14 letras",
         {";555|aaaaaaaaaaaaa", "k", ">a", ""},
         1.0,
         1.0,
         {";aaaaaaaaaaaaa", "k 40 50 200", "a 145 80 200", ""}},
        // pausas: "_" é 100 ms, "_ 30" tem a sua, "_," vem do arquivo
        {"pausas", {";555|,", "_,", ";555|", "_", "_ 30"}, 1.0, 1.0, {";,", "_ 150 50 200", ";", "_ 100 50 200", "_ 30"}},
    };
    for (const auto& c : casos) EXPECT_EQ(calculaProsodia(c.entrada, c.tom, c.duracao), c.saida) << c.nome;
}

TEST_F(Prosodia, PontesEntreFonemas) {
    ASSERT_TRUE(carregaProsodiaTexto(std::string(duracoes) + chaves + textoEspecificacoes));
    struct Caso {
        const char* difones;
        V entrada, saida;
    };
    const Caso casos[] = {
        // a-k falta: um "_" curto, sem alvo e sem o fator de duração
        {"_-a\na-k\n", {"a", "k"}, {"a 100 50 200", "k 50"}},
        {"_-a\n", {"a", "k"}, {"a 100 50 200", "_ 50", "k 50"}},
        {"_-a\na-y\n", {"a", "k"}, {"a 100 50 200", "y 50", "k 50"}},
        {"_-r2\nr2-_\nr2-y\n", {"r2", "k"}, {"r2 100 50 200", "_ 50", "k 50"}},
        // entre palavras vale o último fonema da anterior; comentários e linhas vazias não contam
        {"_-a\na-k\n", {";555|a", "a", "", ";555|k", "k", ""}, {";a", "a 100 50 200", "", ";k", "k 50 50 200", ""}},
        {"_-a\n", {";555|a", "a", "", ";555|k", "k", ""}, {";a", "a 100 50 200", "", ";k", "_ 50", "k 50 50 200", ""}},
    };
    for (const auto& c : casos) {
        carregaDifonesMotorTexto(c.difones);
        EXPECT_EQ(calculaProsodia(c.entrada, 1.0, 1.0), c.saida) << c.difones;
    }
}

}  // namespace
