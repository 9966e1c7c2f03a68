#include <gtest/gtest.h>

#include "platform/ini/ini.h"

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
