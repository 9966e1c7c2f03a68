// leConfig da construção anterior: OUVIRA.INI da pasta do Windows, "@\" é a pasta PGMOUVIRA.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/caminhos/caminhos.h"
#include "platform/config/config.h"
#include "platform/ini/ini.h"

TEST(ConfigAnterior, ArrobaBarraViraAPastaDoProgramaUmaVezSo) {
    char modelo[] = "/tmp/sintoniza-config-anterior-XXXXXX";
    std::string raiz = mkdtemp(modelo);
    ASSERT_TRUE(defineRaiz(raiz));
    ASSERT_EQ(std::system(("mkdir -p '" + raiz + "/windows'").c_str()), 0);
    // a pasta da família tem ela mesma um "@\": não pode expandir de novo (nem girar para sempre)
    std::ofstream(raiz + "/windows/OUVIRA.INI") << "[OUVIRA]\r\nPGMOUVIRA=C:\\a@\\b\r\n[X]\r\nSOM=@\\som\r\nDUAS=@\\x;@\\y\r\n";
    EXPECT_EQ(leConfig("X", "SOM"), "C:\\a@\\b\\som");
    EXPECT_EQ(leConfig("X", "DUAS"), "C:\\a@\\b\\x;C:\\a@\\b\\y");
    EXPECT_EQ(leConfig("X", "FALTA"), "");
    ASSERT_EQ(std::system(("rm -rf '" + raiz + "'").c_str()), 0);
}

// gravaConfig grava no arquivo que a construção anterior lê: o OUVIRA.INI da
// pasta do Windows (criado quando falta), nunca o do AppData.
TEST(ConfigAnterior, GravaNoOuviraDaPastaDoWindows) {
    char modelo[] = "/tmp/sintoniza-config-anterior-XXXXXX";
    std::string raiz = mkdtemp(modelo);
    ASSERT_TRUE(defineRaiz(raiz));
    std::string appData = std::string(std::getenv("XDG_CONFIG_HOME")) + "/Ouvira";
    std::string erro;
    ASSERT_TRUE(gravaConfig(Config::pais, "BR", erro)) << erro;
    EXPECT_EQ(leConfig(Config::pais), "BR");
    ASSERT_TRUE(gravaConfig(Config::fonte, "DejaVu", erro)) << erro;  // uma chave de leitura direta
    EXPECT_EQ(leConfig(Config::fonte), "DejaVu");
    auto le = [](const std::string& caminho) {
        std::ifstream f(caminho, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    };
    EXPECT_EQ(le(raiz + "/windows/Ouvira.ini"), "[SINTONIZA]\r\nPAIS=BR\r\n\r\n[VIDEO]\r\nFONTE=DejaVu\r\n");
    EXPECT_FALSE(existeArquivoHost(appData + "/Ouvira.ini"));
    ASSERT_EQ(std::rename((raiz + "/windows/Ouvira.ini").c_str(), (raiz + "/windows/OUVIRA.INI").c_str()), 0);

    // o que existe, com o nome em maiúsculas: é ele que muda
    ASSERT_TRUE(gravaConfig(Config::falaTitulos, "N", erro)) << erro;
    EXPECT_EQ(le(raiz + "/windows/OUVIRA.INI"),
              "[SINTONIZA]\r\nPAIS=BR\r\nFALATITULOS=N\r\n\r\n[VIDEO]\r\nFONTE=DejaVu\r\n");
    EXPECT_FALSE(leConfigSim(Config::falaTitulos));
    EXPECT_FALSE(existeArquivoHost(raiz + "/windows/Ouvira.ini"));
    ASSERT_EQ(std::system(("rm -rf '" + raiz + "'").c_str()), 0);
}
