// Canais de arquivo que não conseguem gravar: /dev/full dá o erro de disco
// cheio do próprio núcleo a cada escrita.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "tests/interpretador/execucao.h"

namespace {

struct Caso {
    const char* nome;
    std::vector<std::string> linhas;
    bool ok;
    std::string saida;
    std::map<std::string, std::string> valores;
};

void PrintTo(const Caso& c, std::ostream* os) { *os << c.nome; }

class CanalSemEspaco : public ::testing::TestWithParam<Caso> {};

TEST_P(CanalSemEspaco, NuncaDizQueGravou) {
    const Caso& c = GetParam();
    Execucao e = rodaLinhas(c.linhas);
    EXPECT_EQ(e.ok, c.ok);
    EXPECT_EQ(e.saida, c.saida);
    for (const auto& [var, valor] : c.valores) EXPECT_EQ(e.valores[var], valor) << var;
}

const std::string cheio = "abre #1 \"z:\\dev\\full\" &";

INSTANTIATE_TEST_SUITE_P(
    Casos, CanalSemEspaco,
    ::testing::Values(
        // FECHA diz qual arquivo não foi gravado e a execução para
        Caso{"FechaFalha",
             {cheio, "escreve #1 \"linha\"", "checa a", "escreve #1 \"outra\"", "checa b", "fecha #1",
              "escreve \"nunca\""},
             false,
             "Erro na escrita de arquivo z:\\dev\\full\nErro de execução na linha 6\n\n",
             {{"A", "28"}, {"B", "28"}}},
        // sem fim de linha também
        Caso{"SemFimDeLinha", {cheio, "escreve #1 \"x\"&", "checa a", "fecha #1"}, false,
             "Erro na escrita de arquivo z:\\dev\\full\nErro de execução na linha 4\n\n", {{"A", "28"}}},
        // com "&" a falha vai para CHECA e o script segue para dizer o que falhou
        Caso{"FechaComEComercial",
             {cheio, "escreve #1 \"linha\"", "fecha #1 &", "checa c", "escreve \"seguiu\"", "fecha #1 &", "checa d"},
             true, "seguiu\nFim do script\n", {{"C", "28"}, {"D", "0"}}},
        // um canal sem escrita nenhuma fecha bem
        Caso{"NadaEscrito", {cheio, "fecha #1", "escreve \"fechou\""}, true, "fechou\nFim do script\n", {}}),
    [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nome); });

TEST(CanalGravado, FechaComEComercialDaZero) {
    char modelo[] = "/tmp/canalXXXXXX";
    int fd = mkstemp(modelo);
    ASSERT_GE(fd, 0);
    close(fd);
    std::string nome = std::string("z:") + modelo;
    for (char& ch : nome)
        if (ch == '/') ch = '\\';
    Execucao e = rodaLinhas({"remove \"" + nome + "\"", "abre #2 \"" + nome + "\" &", "escreve #2 \"um\"",
                             "escreve #2 \"dois\"", "fecha #2 &", "checa c"});
    EXPECT_TRUE(e.ok) << e.saida;
    EXPECT_EQ(e.valores["C"], "0");
    std::ifstream f(modelo, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    EXPECT_EQ(s.str(), "um\r\ndois\r\n");
    std::remove(modelo);
}

}  // namespace
