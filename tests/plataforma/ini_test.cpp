#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <string>

#include "platform/caminhos/caminhos.h"
#include "platform/ini/ini.h"
#include "platform/config/config.h"

namespace {
const char* arquivo =
    "; comentário\r\n"
    "[Video]\r\n"
    "CorLetra = 14 \r\n"
    "FONTE=\"Lucida Console\"\r\n"
    "vazio=\r\n"
    "longo=123456789012345678901234567890\r\n"
    "[TRADUTOR]\n"
    "velocidade=4\n"
    "[video]\n"
    "corletra=2\n"
    "novo=1\n";
}

TEST(Ini, SemanticaDosPerfisDoWindows) {
    struct Caso {
        const char *secao, *chave, *padrao;
        size_t tamanho;
        const char* esperado;
    } casos[] = {
        {"VIDEO", "CORLETRA", "15", 81, "14"},           // caixa não importa; brancos caem
        {"video", "fonte", "", 81, "Lucida Console"},    // aspas em volta caem
        {"VIDEO", "VAZIO", "x", 81, ""},                 // chave presente e vazia: vazio
        {"VIDEO", "FALTA", "padrao", 81, "padrao"},      // chave ausente: padrão
        {"VIDEO", "NOVO", "p", 81, "p"},                 // só a primeira seção vale
        {"SEM", "X", "d", 81, "d"},
        {"VIDEO", "LONGO", "", 11, "1234567890"},        // cortado em tamanho - 1
        {"TRADUTOR", "VELOCIDADE", "3", 81, "4"},        // linhas com LF sozinho
        {" tradutor ", " velocidade ", "3", 81, "4"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(leIniTexto(arquivo, c.secao, c.chave, c.padrao, c.tamanho), c.esperado) << c.secao << "/" << c.chave;
}

TEST(Ini, ArquivoUtf8ViraAnsi) {
    EXPECT_EQ(leIniTexto("\xEF\xBB\xBF[A]\nnome=Rádio\n", "A", "NOME", "", 81), "R\xE1" "dio");
    EXPECT_EQ(leIniTexto("[A]\nnome=R\xE1" "dio\n", "A", "NOME", "", 81), "R\xE1" "dio");
    EXPECT_EQ(leIni("/nao/existe.ini", "A", "B", "d", 81), "d");
}

TEST(Ini, FinsDeLinhaCrSozinhoEMarcaDeOrdem) {
    // CR sozinho separa linhas como LF e CR LF; a marca de ordem não é parte da seção
    const char* soCr = "[A]\rx=1\ry = 2\r[B]\rx=3";
    EXPECT_EQ(leIniTexto(soCr, "A", "X", "", 81), "1");
    EXPECT_EQ(leIniTexto(soCr, "A", "Y", "", 81), "2");
    EXPECT_EQ(leIniTexto(soCr, "B", "X", "", 81), "3");
    EXPECT_EQ(leIniTexto("\xEF\xBB\xBF[ROTIX]\r\nDIRROTIX=c:\\som\r\n", "ROTIX", "DIRROTIX", "", 81), "c:\\som");
}

namespace {

// Pasta temporária com Ouvira.ini; apagada no fim.
class ArquivoIni : public ::testing::Test {
protected:
    std::string pasta, arquivo;
    void SetUp() override {
        char modelo[] = "/tmp/sintoniza-ini-XXXXXX";
        pasta = mkdtemp(modelo);
        arquivo = pasta + "/Ouvira.ini";
        esqueceIni();
    }
    void TearDown() override { std::system(("rm -rf '" + pasta + "'").c_str()); }
    void escreve(const std::string& conteudo) { std::ofstream(arquivo, std::ios::binary) << conteudo; }
    // Põe a data de modificação no passado: o arquivo não é mais "recente".
    void envelhece() {
        timespec t[2];
        clock_gettime(CLOCK_REALTIME, &t[0]);
        t[0].tv_sec -= 60;
        t[1] = t[0];
        ASSERT_EQ(utimensat(AT_FDCWD, arquivo.c_str(), t, 0), 0);
    }
};

}  // namespace

TEST_F(ArquivoIni, LidoUmaVezEDeNovoQuandoMuda) {
    // uma linha de 10 MB: a partida consultava o arquivo dezenas de vezes
    escreve("[A]\nlonga=" + std::string(10u << 20, 'x') + "\nx=1\n[B]\ny=2\n");
    envelhece();
    size_t antes = leiturasIni();
    for (int i = 0; i < 49; ++i) {
        EXPECT_EQ(leIni(arquivo, "A", "X", "", 81), "1");
        EXPECT_EQ(leIni(arquivo, "b", "y", "", 81), "2");
    }
    EXPECT_EQ(leIni(arquivo, "A", "LONGA", "", 256).size(), 255u);
    EXPECT_EQ(leiturasIni() - antes, 1u);

    // outro tamanho: lido de novo
    escreve("[A]\nx=10\n");
    EXPECT_EQ(leIni(arquivo, "A", "X", "", 81), "10");
    // mesmo tamanho logo em seguida (a data pode nem mudar): o conteúdo é comparado
    escreve("[A]\nx=20\n");
    EXPECT_EQ(leIni(arquivo, "A", "X", "", 81), "20");
    // mesmo tamanho, data de outro momento: lido de novo
    escreve("[A]\nx=30\n");
    envelhece();
    EXPECT_EQ(leIni(arquivo, "A", "X", "", 81), "30");
    antes = leiturasIni();
    EXPECT_EQ(leIni(arquivo, "A", "X", "", 81), "30");
    EXPECT_EQ(leiturasIni(), antes);
    // outro arquivo no mesmo nome (outro inode)
    std::ofstream(arquivo + ".novo", std::ios::binary) << "[A]\nx=40\n";
    ASSERT_EQ(std::rename((arquivo + ".novo").c_str(), arquivo.c_str()), 0);
    EXPECT_EQ(leIni(arquivo, "A", "X", "", 81), "40");
    std::remove(arquivo.c_str());
    EXPECT_EQ(leIni(arquivo, "A", "X", "sem", 81), "sem");
}

TEST_F(ArquivoIni, SoArquivoComum) {
    // uma pasta com o nome do arquivo é como arquivo que não existe
    ASSERT_EQ(mkdir(arquivo.c_str(), 0755), 0);
    EXPECT_EQ(leIni(arquivo, "A", "X", "padrao", 81), "padrao");
    ASSERT_EQ(rmdir(arquivo.c_str()), 0);

    // um cano sem ninguém do outro lado: a leitura travaria para sempre
    ASSERT_EQ(mkfifo(arquivo.c_str(), 0644), 0);
    auto leitura = std::async(std::launch::async, [&] { return leIni(arquivo, "A", "X", "padrao", 81); });
    if (leitura.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
        ADD_FAILURE() << "a leitura de um cano travou";
        int fd = open(arquivo.c_str(), O_WRONLY | O_NONBLOCK);  // solta o leitor
        if (fd >= 0) close(fd);
    }
    EXPECT_EQ(leitura.get(), "padrao");
}

TEST_F(ArquivoIni, SoOComecoDeUmArquivoEnorme) {
    // o que passa de maxArquivoIni é ignorado, a linha cortada também
    std::string conteudo = "[A]\nx=1\nlonga=" + std::string(maxArquivoIni, 'y') + "\ny=2\n";
    escreve(conteudo);
    EXPECT_EQ(leIni(arquivo, "A", "X", "", 81), "1");
    EXPECT_EQ(leIni(arquivo, "A", "LONGA", "nada", 81), "nada");
    EXPECT_EQ(leIni(arquivo, "A", "Y", "nada", 81), "nada");
}

TEST(Config, OuviraIniComMarcaDeOrdemEFinsCr) {
    char modelo[] = "/tmp/sintoniza-config-XXXXXX";
    std::string raiz = mkdtemp(modelo);
    ASSERT_TRUE(defineRaiz(raiz));
    std::string pasta = std::string(std::getenv("XDG_CONFIG_HOME")) + "/Ouvira";
    ASSERT_EQ(std::system(("mkdir -p '" + pasta + "'").c_str()), 0);
    std::ofstream(pasta + "/Ouvira.ini", std::ios::binary)
        << "\xEF\xBB\xBF[ROTIX]\rDIRROTIX=c:\\sons\r[Tradutor]\rVelocidade=2\r";
    EXPECT_EQ(leConfig("ROTIX", "DIRROTIX"), "c:\\sons");
    EXPECT_EQ(leConfig("TRADUTOR", "VELOCIDADE"), "2");
    std::remove((pasta + "/Ouvira.ini").c_str());
    ASSERT_EQ(std::system(("rm -rf '" + raiz + "'").c_str()), 0);
}

// A tabela das chaves: o padrão de cada leitor (direto só quando a chave falta,
// expandido também quando vem vazia), o padrão por velocidade e os dois sins.
TEST(Config, LeituraPelaTabela) {
    char modelo[] = "/tmp/sintoniza-config-XXXXXX";
    std::string raiz = mkdtemp(modelo);
    ASSERT_TRUE(defineRaiz(raiz));
    std::string pasta = std::string(std::getenv("XDG_CONFIG_HOME")) + "/Ouvira";
    ASSERT_EQ(std::system(("mkdir -p '" + pasta + "'").c_str()), 0);
    std::ofstream(pasta + "/Ouvira.ini") << "[VIDEO]\nCORLETRA=\nFONTE=DejaVu\n"
                                            "[SINTETIZADOR]\nCORTEFON2=abc\nCORTEFON4=33\nCORTAFALA1=sim\nCORTAFALA2=nao\n"
                                            "[TRADUTOR]\nSAPI=x\nVELOCIDADE=\n[OUVIRA]\nPROG.TXT=editor\nLEGADO=n\n";
    struct Caso {
        Config chave;
        const char* sufixo;
        const char* texto;
    } textos[] = {
        {Config::corLetraTela, "", ""},              // direta, presente e vazia: vazia
        {Config::corFundoTela, "", "0"},             // direta, ausente: o padrão
        {Config::fonte, "", "DejaVu"},
        {Config::velocidade, "", "3"},               // expandida e vazia: o padrão
        {Config::corteFon, "3", "400"},              // um padrão por velocidade
        {Config::corteFon, "5", "500"},
        {Config::corteFon, "4", "33"},
        {Config::programaExtensao, "TXT", "editor"}, // o sufixo completa a chave
        {Config::programaExtensao, "DOC", ""},
    };
    for (const auto& c : textos) EXPECT_EQ(leConfig(c.chave, c.sufixo), c.texto) << chaveConfig(c.chave).chave << c.sufixo;
    EXPECT_EQ(leConfigNumero(Config::corteFon, "2"), 200);  // sem número: o padrão da velocidade
    EXPECT_EQ(leConfigNumero(Config::corteFon, "4"), 33);
    EXPECT_TRUE(leConfigSim(Config::cortaFala, "1"));      // naoN: tudo que não começa por N
    EXPECT_FALSE(leConfigSim(Config::cortaFala, "2"));
    EXPECT_TRUE(leConfigSim(Config::cortaFala, "5"));      // vazia: o padrão da velocidade 5
    EXPECT_TRUE(leConfigSim(Config::sapi));
    EXPECT_FALSE(leConfigSim(Config::legado));             // sim: só o que começa por S
    EXPECT_FALSE(leConfigSim(Config::coresFixas));
    std::remove((pasta + "/Ouvira.ini").c_str());
    ASSERT_EQ(std::system(("rm -rf '" + raiz + "'").c_str()), 0);
}
