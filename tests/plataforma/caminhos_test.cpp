#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/caminhos/caminhos.h"

namespace {

std::string pastaTemporaria() {
    char modelo[] = "/tmp/sintoniza-caminhos-XXXXXX";
    char* p = mkdtemp(modelo);
    return p ? p : "";
}

void cria(const std::string& p) { std::ofstream(p) << "x"; }

class Caminhos : public ::testing::Test {
protected:
    void SetUp() override {
        char buf[4096];
        antes = getcwd(buf, sizeof buf);
        raiz = pastaTemporaria();
        ASSERT_FALSE(raiz.empty());
        ASSERT_TRUE(defineRaiz(raiz));
        mkdir((raiz + "/sintoniza").c_str(), 0755);
        mkdir((raiz + "/sintoniza/som").c_str(), 0755);
        cria(raiz + "/sintoniza/som/ok.wav");
    }
    void TearDown() override {
        if (chdir(antes.c_str()) != 0) {
        }
        std::string cmd = "rm -rf '" + raiz + "'";
        if (std::system(cmd.c_str()) != 0) {
        }
    }
    std::string antes, raiz;
};

}  // namespace

TEST_F(Caminhos, ComponentesCasamSemDistincaoDeCaixa) {
    EXPECT_EQ(caminhoHost("C:\\SINTONIZA\\SOM\\OK.WAV"), raiz + "/sintoniza/som/ok.wav");
    EXPECT_EQ(caminhoHost("c:/Sintoniza/som/ok.wav"), raiz + "/sintoniza/som/ok.wav");
    // o que não existe fica como foi escrito (para criar)
    EXPECT_EQ(caminhoHost("C:\\SINTONIZA\\Novo.txt"), raiz + "/sintoniza/Novo.txt");
    EXPECT_EQ(caminhoHost("C:\\sintoniza\\som\\..\\.\\som\\ok.wav"), raiz + "/sintoniza/som/ok.wav");
    EXPECT_EQ(caminhoHost("C:\\..\\..\\x"), raiz + "/x");  // não sai do drive
    EXPECT_EQ(caminhoHost("D:\\qualquer"), "");           // drive não mapeado
    EXPECT_EQ(caminhoHost("Z:\\etc\\hostname"), "/etc/hostname");
}

TEST_F(Caminhos, PastaAtualERelativos) {
    ASSERT_TRUE(trocaPasta("c:\\SINTONIZA"));
    EXPECT_EQ(pastaAtual(), "C:\\sintoniza");
    EXPECT_EQ(caminhoHost("som\\OK.wav"), raiz + "/sintoniza/som/ok.wav");
    EXPECT_EQ(caminhoHost("\\sintoniza\\som"), raiz + "/sintoniza/som");
    EXPECT_EQ(caminhoHost("C:som"), raiz + "/sintoniza/som");
    EXPECT_FALSE(trocaPasta("c:\\nao\\existe"));
    EXPECT_EQ(pastaAtual(), "C:\\sintoniza");
    ASSERT_TRUE(trocaPasta("C:\\"));
    EXPECT_EQ(pastaAtual(), "C:\\");
}

TEST_F(Caminhos, VoltaParaAFormaWindows) {
    EXPECT_EQ(caminhoWindows(raiz + "/sintoniza/som/ok.wav"), "C:\\sintoniza\\som\\ok.wav");
    EXPECT_EQ(caminhoWindows(raiz), "C:\\");
    EXPECT_EQ(caminhoWindows("/etc/hostname"), "Z:\\etc\\hostname");
}

TEST_F(Caminhos, NomesAnsiFicamUtf8NoDisco) {
    std::string host = caminhoHost("C:\\sintoniza\\R\xE1" "dio A.m3u");
    EXPECT_EQ(host, raiz + "/sintoniza/Rádio A.m3u");
    cria(host);
    EXPECT_EQ(caminhoHost("C:\\SINTONIZA\\R\xC1" "DIO A.M3U"), host);  // Á maiúsculo casa com á
    EXPECT_EQ(caminhoWindows(host), "C:\\sintoniza\\R\xE1" "dio A.m3u");
    EXPECT_TRUE(pareceCaminhoWindows("c:\\x"));
    EXPECT_TRUE(pareceCaminhoWindows("Z:/x"));
    EXPECT_FALSE(pareceCaminhoWindows("/L"));
    EXPECT_FALSE(pareceCaminhoWindows("c:"));
}

// Nomes que o Windows não aceita ou que o disco não comporta nunca cortam nem
// derrubam a operação: controle recusa o caminho, comprido é encurtado.
TEST_F(Caminhos, NomesQueODiscoNaoAceita) {
    // o zero no meio cortaria "Nulo\0Escondido.m3u" em "Nulo"
    EXPECT_EQ(caminhoHost(std::string("C:\\m3u\\Nulo\0Escondido.m3u", 25)), "");
    for (char c : {'\x1b', '\x07', '\r', '\t'})
        EXPECT_EQ(caminhoHost(std::string("C:\\m3u\\a") + c + "b.m3u"), "") << int(c);
    // pontos e brancos do fim caem, como no Windows; ".." sozinho não sai do drive
    EXPECT_EQ(caminhoHost("C:\\sintoniza\\rock. . "), raiz + "/sintoniza/rock");
    EXPECT_EQ(caminhoHost("C:\\sintoniza\\m3u\\..\\..\\..\\x.m3u"), raiz + "/x.m3u");

    // 300 letras acentuadas: 600 bytes em UTF-8, encurtados para 255 com a extensão
    std::string nome(300, '\xe1');
    std::string h = caminhoHost("C:\\sintoniza\\" + nome + ".m3u");
    std::string comp = h.substr(h.rfind('/') + 1);
    EXPECT_LE(comp.size(), 255u);
    EXPECT_EQ(comp.substr(comp.size() - 4), ".m3u");
    EXPECT_EQ(comp.substr(0, 4), "\xc3\xa1\xc3\xa1");
    // o mesmo nome acha o mesmo arquivo; outro nome longo dá outro arquivo
    cria(h);
    EXPECT_EQ(caminhoHost("C:\\SINTONIZA\\" + nome + ".M3U"), h);
    std::string outro = nome;
    outro.back() = '\xe9';
    EXPECT_NE(caminhoHost("C:\\sintoniza\\" + outro + ".m3u"), h);
}
