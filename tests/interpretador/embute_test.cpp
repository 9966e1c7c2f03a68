// embute-script guarda cada linha do script byte a byte na tabela gerada.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Lê de volta as linhas da tabela gerada (literais com escapes octais).
std::vector<std::string> linhasDaTabela(const std::string& fonte) {
    std::vector<std::string> linhas;
    size_t p = 0;
    const std::string marca = "std::string_view(\"";
    while ((p = fonte.find(marca, p)) != std::string::npos) {
        p += marca.size();
        std::string s;
        while (fonte[p] != '"') {
            if (fonte[p] == '\\') {
                // Each escape is a backslash plus three octal digits, so the cursor moves four
                // characters; \351 gives 3*64 + 5*8 + 1 = 233, the byte 0xE9.
                s += static_cast<char>(std::stoi(fonte.substr(p + 1, 3), nullptr, 8));
                p += 4;
            } else {
                s += fonte[p++];
            }
        }
        linhas.push_back(s);
    }
    return linhas;
}

// Arquivos com o nome do teste: o ctest roda os testes ao mesmo tempo.
std::string rodaEmbute(const std::string& conteudo) {
    std::string base =
        std::string(PASTA_TESTE) + "/embute-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::string entrada = base + ".cmd", saida = base + ".cpp";
    std::ofstream(entrada, std::ios::binary) << conteudo;
    std::string cmd = std::string(EMBUTE_SCRIPT) + " " + entrada + " " + saida;
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream f(saida, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(EmbuteScript, TodosOsBytesSemMudanca) {
    std::string primeira;
    // The line feed is left out because it separates lines; the other 255 values, NUL, quote and
    // backslash included, share one line.
    for (int b = 0; b < 256; ++b)
        if (b != '\n') primeira += static_cast<char>(b);
    // The last line has no line feed and still has to count, as does the empty one before it,
    // hence four entries.
    std::string conteudo = primeira + "\n  \"?\\ com brancos  \r\n\n*fim";
    std::vector<std::string> linhas = linhasDaTabela(rodaEmbute(conteudo));
    ASSERT_EQ(linhas.size(), 4u);
    EXPECT_EQ(linhas[0], primeira);  // o CR no meio fica; só o do fim da linha sai
    EXPECT_EQ(linhas[1], "  \"?\\ com brancos  ");
    EXPECT_EQ(linhas[2], "");
    EXPECT_EQ(linhas[3], "*fim");
}

TEST(EmbuteScript, Utf8ViraWindows1252) {
    // The literal is split because d is a hex digit and would be swallowed by the \xA1 escape.
    std::vector<std::string> linhas = linhasDaTabela(rodaEmbute("escreve \"r\xC3\xA1" "dio\"\n"));
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0], "escreve \"r\xE1" "dio\"");
}

}  // namespace
