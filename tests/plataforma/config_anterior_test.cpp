// leConfig da construção anterior: OUVIRA.INI da pasta do Windows, "@\" é a pasta PGMOUVIRA.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/caminhos/caminhos.h"
#include "platform/config/config.h"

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
