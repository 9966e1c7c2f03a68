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
