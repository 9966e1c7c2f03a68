// Execução de scripts inteiros: relatórios de fim e de erro, mensagens,
// linhas estranhas e as funções que dependem do relógio.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "console/OvCrt.h"
#include "interpreter/rxplus.h"
#include "platform/relogio/relogio.h"
#include "platform/teclas/codigos.h"
#include "platform/teclas/teclas.h"
#include "platform/texto/texto.h"
#include "tests/interpretador/execucao.h"

// Captures at the level of descriptor 1, so whatever this process writes to stdout during the run
// ends up in saida. Lines are numbered from 1, which are the numbers the error reports print. The
// variables are read after the run whether it succeeded or not, so a test can check what a failing
// line had already stored.
Execucao rodaLinhas(const std::vector<std::string>& linhas, bool cache) {
    escolheFrente(TipoConsole::texto);
    reiniciaInterpretador();
    defineCacheLinhas(cache);
    for (size_t i = 0; i < linhas.size(); ++i) adicionaLinha(linhas[i], static_cast<int>(i + 1));
    // Keys left by earlier work go first, so the Enter is the one key waiting when the script
    // starts.
    descartaTeclas();
    poeTecla(teclaControle::enter);  // o que o relatório de erro espera
    char modelo[] = "/tmp/saidaXXXXXX";
    int fd = mkstemp(modelo);
    // Text already buffered by stdio has to leave before the switch, or it would land in the
    // capture file.
    std::fflush(stdout);
    int antigo = dup(1);
    dup2(fd, 1);
    Execucao e;
    e.ok = executaScript();
    // Flushed while descriptor 1 still points to the file; after the next dup2 the tail of the
    // output would go to the real stdout and be missing from saida.
    std::fflush(stdout);
    dup2(antigo, 1);
    close(antigo);
    close(fd);
    std::ifstream f(modelo);
    std::stringstream s;
    s << f.rdbuf();
    e.saida = s.str();
    std::remove(modelo);
    // A run that never waits for a key leaves the Enter behind, and it must not reach the next
    // test.
    descartaTeclas();
    defineCacheLinhas(true);
    // Index 0 is A and 25 is Z.
    for (int i = 0; i < 26; ++i) e.valores[std::string(1, char('A' + i))] = valorVariavel(Variavel{i});
    for (const std::string& nome : nomesVariaveis()) e.valores["$" + nome] = valorVariavel(variavelNomeada(nome));
    return e;
}

namespace {

std::string utf8(const std::string& ansi) { return ansiParaUtf8(ansi); }

// The parameter is the cache argument of rodaLinhas, so every expectation below has to hold both
// with and without prepared lines.
class Execucoes : public ::testing::TestWithParam<bool> {};

TEST_P(Execucoes, FimEErros) {
    bool cache = GetParam();
    Execucao vazio = rodaLinhas({}, cache);
    EXPECT_TRUE(vazio.ok);
    EXPECT_EQ(vazio.saida, "Fim do script\n");

    Execucao erro = rodaLinhas({"escreve 1", "", "* nada", "fooo", "escreve 2"}, cache);
    EXPECT_FALSE(erro.ok);
    EXPECT_EQ(erro.saida, "1\nComando inválido: FOOO\nErro de execução na linha 4\n\n");

    // o valor já foi guardado quando sobra texto
    Execucao sobra = rodaLinhas({"seja $x 10", "subtrai $x 3 4"}, cache);
    EXPECT_FALSE(sobra.ok);
    // 10 - 3 = 7 is stored before the extra 4 makes the line fail.
    EXPECT_EQ(sobra.valores["$X"], "7");
    Execucao seja = rodaLinhas({"seja x 1 2"}, cache);
    EXPECT_FALSE(seja.ok);
    EXPECT_EQ(seja.valores["X"], "1");

    // a linha do erro numa linha interna é a linha que a contém
    Execucao interna = rodaLinhas({"seja a 1", "se a = 1 cmd \"divide a 0\""}, cache);
    EXPECT_EQ(interna.saida, "Divisão por zero\nErro de execução na linha 2\n\n");
}

TEST_P(Execucoes, LinhasDeQualquerTamanhoEBytes) {
    bool cache = GetParam();
    std::string nulos(1 << 20, '\0');
    std::string binaria = "escreve \"a";
    binaria += '\0';
    binaria += "\xFF\x01z\"";
    std::string comprida = "seja $longa \"" + std::string(1 << 20, 'x') + "\"";
    std::string muitosSe;
    for (int i = 0; i < 100000; ++i) muitosSe += "se 1 = 1 ";
    muitosSe += "escreve 1";
    Execucao e = rodaLinhas({nulos, "\xFF\xFE"}, cache);
    EXPECT_EQ(e.saida, "Comando inválido: " + utf8("\xDF\xDE") + "\nErro de execução na linha 2\n\n");
    // o NUL faz parte do texto (a frente texto não mostra códigos de controle)
    e = rodaLinhas({nulos, binaria, comprida, "seja t tamanho $longa", muitosSe}, cache);
    EXPECT_EQ(e.valores["T"], "1048576");
    EXPECT_EQ(e.saida, utf8("a\xFFz") + "\nMuitos comandos aninhados\nErro de execução na linha 5\n\n");
}

TEST_P(Execucoes, CmdQueSeChamaAcabaNoLimite) {
    Execucao e = rodaLinhas({"seja $c \"cmd $c\"", "cmd $c", "escreve \"nunca\""}, GetParam());
    EXPECT_FALSE(e.ok);
    EXPECT_EQ(e.saida, "Muitos comandos aninhados\nErro de execução na linha 2\n\n");
}

TEST_P(Execucoes, RelogioEParametros) {
    bool cache = GetParam();
    defineParametros({"um", "dois tr\xEAs"});
    Instante antes = agora();
    Execucao e = rodaLinhas({"seja d data", "seja h hora", "seja $dia dia", "seja t tempo", "seja p params"}, cache);
    Instante depois = agora();
    // Cleared before the ASSERT, which leaves the test at once on failure and would let the
    // parameters leak into later tests.
    defineParametros({});
    ASSERT_TRUE(e.ok);
    char data[16];
    std::snprintf(data, sizeof data, "%02d/%02d/%d", antes.dia, antes.mes, antes.ano);
    // Compared only when both instants fall on the same day, so a run across midnight does not
    // fail.
    if (antes.dia == depois.dia) {
        EXPECT_EQ(e.valores["D"], data);
    }
    ASSERT_EQ(e.valores["H"].size(), 8u);
    EXPECT_EQ(e.valores["H"][2], ':');
    EXPECT_EQ(e.valores["H"][5], ':');
    // Indexed by diaSemana, with 0 for Sunday. The literals are split because a following "a"
    // would be read as another digit of the hex escape.
    const char* dias[] = {"Domingo", "Segunda", "Ter\xE7" "a", "Quarta", "Quinta", "Sexta", "S\xE1" "bado"};
    if (antes.diaSemana == depois.diaSemana) {
        EXPECT_EQ(e.valores["$DIA"], dias[antes.diaSemana]);
    }
    int32_t t;
    ASSERT_TRUE(textoParaInteiro(e.valores["T"], t));
    EXPECT_GE(t, 0);
    EXPECT_LT(t, 500);  // centésimos desde o começo
    EXPECT_EQ(e.valores["P"], "2 um dois tr\xEAs");
}

TEST_P(Execucoes, RandRepeteDeExecucaoEmExecucao) {
    std::vector<std::string> s = {"seja $s \"\"", "repete r 20", "seja x rand 1000", "concatena $s x",
                                  "concatena $s \",\"", "fim repete", "seja z rand 0"};
    // Both runs start from a reset interpreter, so the same sequence of numbers has to come out.
    Execucao a = rodaLinhas(s, GetParam()), b = rodaLinhas(s, GetParam());
    EXPECT_EQ(a.valores["$S"], b.valores["$S"]);
    EXPECT_EQ(a.valores["Z"], "0");
    // os números variam e ficam na faixa
    std::stringstream lista(a.valores["$S"]);
    std::string item;
    std::set<std::string> distintos;
    // The list ends in a comma, but getline gives no empty item after it, so just the 20 numbers
    // are parsed.
    while (std::getline(lista, item, ',')) {
        int32_t n;
        ASSERT_TRUE(textoParaInteiro(item, n));
        EXPECT_GE(n, 0);
        EXPECT_LT(n, 1000);
        distintos.insert(item);
    }
    // At least 16 different values out of 20 leaves room for a few chance repeats.
    EXPECT_GT(distintos.size(), 15u);
}

INSTANTIATE_TEST_SUITE_P(CacheLigadoEDesligado, Execucoes, ::testing::Bool());

TEST(Mensagens, CatalogoEAnunciador) {
    // Static, so the lambda can reach them without a capture. Each announcement overwrites the
    // last, so the checks see the final one of a run.
    static std::string chaveOuvida, textoOuvido;
    instalaAnunciador([](const std::string& chave, const std::string& texto) {
        chaveOuvida = chave;
        textoOuvido = texto;
    });
    Execucao e = rodaLinhas({"escreve \"a\""});
    EXPECT_EQ(chaveOuvida, "RXFIM");
    EXPECT_EQ(textoOuvido, "Fim do script");
    e = rodaLinhas({"fooo"});
    EXPECT_EQ(chaveOuvida, "RXERREXE");
    EXPECT_EQ(textoOuvido, "Erro de execu\xE7\xE3o na linha ");
    instalaAnunciador(nullptr);
    EXPECT_EQ(textoMensagem("RXERRROT"), "Este r\xF3tulo n\xE3o existe !");
    EXPECT_EQ(textoMensagem("NADA"), "");
}

TEST(Mensagens, ChaveErradaMostraAviso) {
    escolheFrente(TipoConsole::texto);
    char modelo[] = "/tmp/saidaXXXXXX";
    int fd = mkstemp(modelo);
    std::fflush(stdout);
    int antigo = dup(1);
    dup2(fd, 1);
    // No script runs here, so the test does its own redirection, with the same flush order as
    // rodaLinhas.
    mostraMensagem("RXNADA", 1);
    std::fflush(stdout);
    dup2(antigo, 1);
    close(antigo);
    close(fd);
    std::ifstream f(modelo);
    std::stringstream s;
    s << f.rdbuf();
    std::remove(modelo);
    std::string hifens(31, '-');
    EXPECT_EQ(s.str(), "\n" + hifens + "\n--- mensagem errada: ---\n" + hifens + "\n\n\n");
}

TEST(Estado, DesviaAntesDaExecucaoFalha) {
    // The label is added but executaScript is never called, so both jumps must return false even
    // though @x exists.
    reiniciaInterpretador();
    adicionaLinha("@x", 1);
    EXPECT_TRUE(fimPedido());
    EXPECT_FALSE(despachaComando("DESVIA", "@x"));
    EXPECT_FALSE(despachaComando("CHAMA", "@x"));
}

}  // namespace
