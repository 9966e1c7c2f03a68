// A partida dos programas vista de fora: --version em todos; o redato aceita
// as opções depois do arquivo e diz o arquivo que não abre pelo caminho dado;
// sem dispositivo de som, uma linha de aviso com o nome do programa e nada da
// biblioteca do ALSA na saída de erro.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/frentes/apoio.h"

namespace {

const std::vector<std::string> semPai = {"SINTONIZA_CONSOLE=", "SINTONIZA_AUDIO=", "SINTONIZA_RAIZ=",
                                         "SINTONIZA_REGISTRO=", "SINTONIZA_LEITOR=", "DISPLAY=", "WAYLAND_DISPLAY="};

struct Rodada {
    int estado = -1;
    std::string saida, erro;
};

Rodada roda(const std::vector<std::string>& args, std::vector<std::string> ambiente = semPai) {
    static int n = 0;
    std::string base = pastaTemporaria() + "/partida-" + std::to_string(++n);
    Processo p = inicia(args, ambiente, base + ".saida", base + ".erro");
    Rodada r;
    if (!esperaFim(p, 20000)) {
        mata(p);
        return r;
    }
    r.estado = WIFEXITED(p.status) ? WEXITSTATUS(p.status) : -1;
    r.saida = leArquivo(base + ".saida");
    r.erro = leArquivo(base + ".erro");
    return r;
}

struct Programa {
    const char* nome;
    const char* caminho;
};

[[maybe_unused]] void PrintTo(const Programa& p, std::ostream* os) { *os << p.nome; }

class Versao : public ::testing::TestWithParam<Programa> {};

TEST_P(Versao, DizOProgramaEAVersaoESai) {
    Rodada r = roda({GetParam().caminho, "--version"});
    EXPECT_EQ(r.estado, 0) << r.erro;
    EXPECT_EQ(r.saida.rfind(std::string(GetParam().nome) + " (Sintoniza) 20", 0), 0u) << r.saida;
    EXPECT_EQ(r.saida.back(), '\n');
    EXPECT_EQ(r.erro, "");
    // e o --help a menciona
    Rodada ajuda = roda({GetParam().caminho, "--help"});
    EXPECT_EQ(ajuda.estado, 0);
    EXPECT_NE(ajuda.saida.find("--version"), std::string::npos) << ajuda.saida;
}

INSTANTIATE_TEST_SUITE_P(Programas, Versao,
                         ::testing::Values(Programa{"sintoniza", SINTONIZA}, Programa{"sintoniza-anterior", ANTERIOR},
                                           Programa{"rotix", ROTIX}, Programa{"redato", REDATO}),
                         [](const ::testing::TestParamInfo<Programa>& i) {
                             std::string n = i.param.nome;
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

TEST(RedatoPartida, OpcoesDepoisDoArquivoEOCaminhoComoFoiDado) {
    std::string raiz = pastaTemporaria() + "/c-redato";
    executa({"mkdir", "-p", raiz});
    Rodada r = roda({REDATO, "/nao/existe.txt", "--console=texto", "--audio=nulo", "--raiz=" + raiz});
    EXPECT_EQ(r.estado, 1);
    EXPECT_EQ(r.saida, "Não foi possível abrir /nao/existe.txt: o arquivo não existe.\n");
    EXPECT_EQ(r.erro, "");
    // depois de "--", um nome que parece opção é o arquivo
    Rodada depois = roda({REDATO, "--console=texto", "--audio=nulo", "--raiz=" + raiz, "--", "--nada.txt"});
    EXPECT_EQ(depois.estado, 1);
    EXPECT_EQ(depois.saida, "Não foi possível abrir --nada.txt: o arquivo não existe.\n");
    // um caminho do drive C: continua dito como foi dado
    Rodada c = roda({REDATO, "--console=texto", "--audio=nulo", "--raiz=" + raiz, "/L", "c:\\falta.txt"});
    EXPECT_EQ(c.saida, "Não foi possível abrir c:\\falta.txt: o arquivo não existe.\n");
}

// O ALSA sem configuração nenhuma não acha dispositivo em máquina alguma.
TEST(RedatoPartida, SemDispositivoDeSomUmaLinhaComONomeDoPrograma) {
    std::string pasta = pastaTemporaria() + "/sem-som";
    executa({"mkdir", "-p", pasta + "/c"});
    std::ofstream(pasta + "/alsa.conf") << "# vazio\n";
    std::ofstream(pasta + "/texto.txt") << "primeira linha\n";
    std::vector<std::string> ambiente = semPai;
    ambiente.insert(ambiente.end(), {"SDL_AUDIODRIVER=alsa", "ALSA_CONFIG_PATH=" + pasta + "/alsa.conf"});
    std::string registro = pasta + "/registro.txt";
    Processo p = inicia({REDATO, "--console=texto", "--audio=sdl", "--raiz=" + pasta + "/c",
                         "--registro=" + registro, pasta + "/texto.txt"},
                        ambiente, pasta + "/saida", pasta + "/erro");
    // a primeira linha é falada (o som foi tentado); o fim da entrada fecha
    ASSERT_TRUE(aguarda([&] { return leArquivo(registro).find("fala: primeira linha") != std::string::npos; }));
    ASSERT_TRUE(esperaFim(p, 20000));
    std::vector<std::string> erro = linhasDe(leArquivo(pasta + "/erro"));
    ASSERT_EQ(erro.size(), 1u) << leArquivo(pasta + "/erro");
    EXPECT_EQ(erro[0].rfind("redato: sem dispositivo de som (", 0), 0u) << erro[0];
    // o que a biblioteca disse fica no registro
    EXPECT_NE(leArquivo(registro).find("erro: ALSA lib "), std::string::npos);
}

}  // namespace
