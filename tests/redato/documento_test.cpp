// O documento do redato: o arquivo lido em blocos dá as mesmas linhas que o
// conteúdo inteiro (fins de linha, caracteres UTF-8 e linhas longas cortados
// pelo fim de um bloco), e a linha i é a mesma em qualquer ordem de leitura.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "app/documento.h"
#include "app/visualizador.h"
#include "tests/frentes/apoio.h"

namespace {

using Linhas = std::vector<std::string>;

constexpr size_t bloco = 65536;  // o bloco da leitura

// Linhas vazias e o trecho t, posto de modo que o byte de índice corte de t
// fique exatamente no começo do segundo bloco.
std::string comCorte(const std::string& t, size_t corte) { return std::string(bloco - corte, '\n') + t + "\nfim"; }

struct CasoArquivo {
    const char* nome;
    std::string conteudo;
};

[[maybe_unused]] void PrintTo(const CasoArquivo& c, std::ostream* os) { *os << c.nome; }

const std::string euro = "\xE2\x82\xAC";  // três bytes
const CasoArquivo casosArquivo[] = {
    {"Vazio", ""},
    {"SoMarca", "\xEF\xBB\xBF"},
    {"MarcaEUtf8", "\xEF\xBB\xBFpr\xC3\xA9via\r\n"},
    {"CrLfCortadoPeloBloco", comCorte("x\r\ny", 2)},
    {"CrNoFimDoBlocoSemLf", comCorte("x\ry", 2)},
    {"LfDepoisDeCrNoFimDoArquivo", "a\r"},
    {"Utf8DeDoisBytesCortado", comCorte("A\xC3\xA7\xC3\xA3o", 2)},
    {"Utf8DeTresBytesCortadoNoMeio", comCorte("x" + euro + "y", 2)},
    {"Utf8DeTresBytesCortadoNoFim", comCorte("x" + euro + "y", 3)},
    {"AcentosEUmByteRuimDepoisDoBloco", std::string(bloco + 10, 'b') + "\xC3\xA3\n" + std::string(bloco, 'c') + "\xC3"},
    {"AcentoNoPrimeiroBlocoByteRuimNoFim", "\xC3\xA7" + std::string(bloco * 2, 'd') + "\xFF"},
    {"Windows1252", "A\xE7\xE3o\r\nsegunda\r\n"},
    {"LinhaLongaAtravessaBlocos", std::string(bloco + maximoLinha + 7, 'l') + "\n\tfim"},
    {"SoFinsDeLinha", std::string(bloco * 2 + 3, '\n')},
    {"FinsMisturados", "1\r\r\n2\n\r3\r\n\r\n4"},
};

class ArquivoEmBlocos : public ::testing::TestWithParam<CasoArquivo> {};

TEST_P(ArquivoEmBlocos, DaAsLinhasDoConteudoInteiro) {
    std::string arquivo = pastaTemporaria() + "/blocos.txt";
    std::ofstream(arquivo, std::ios::binary) << GetParam().conteudo;
    Linhas lidas;
    std::string motivo;
    ASSERT_TRUE(leArquivoTexto(arquivo, lidas, motivo)) << motivo;
    Linhas inteiras = linhasDoTexto(GetParam().conteudo);
    ASSERT_EQ(lidas.size(), inteiras.size());
    for (size_t i = 0; i < lidas.size(); ++i) ASSERT_EQ(lidas[i], inteiras[i]) << "linha " << i;
    std::remove(arquivo.c_str());
}

INSTANTIATE_TEST_SUITE_P(Casos, ArquivoEmBlocos, ::testing::ValuesIn(casosArquivo),
                         [](const ::testing::TestParamInfo<CasoArquivo>& i) { return std::string(i.param.nome); });

TEST(CortesDoBloco, DaoAsLinhasEsperadas) {
    // o que o conteúdo inteiro dá não basta: as linhas de dois cortes, escritas
    Linhas l = linhasDoTexto(comCorte("x\r\ny", 2));
    ASSERT_EQ(l.size(), bloco - 2 + 3);
    EXPECT_EQ(Linhas(l.end() - 3, l.end()), (Linhas{"x", "y", "fim"}));
    l = linhasDoTexto(comCorte("x" + euro + "y", 2));
    ASSERT_EQ(l.size(), bloco - 2 + 2);
    EXPECT_EQ(Linhas(l.end() - 2, l.end()), (Linhas{"x\x80y", "fim"}));  // o euro do Windows-1252
}

TEST(Documento, ALinhaIEhAMesmaEmQualquerOrdem) {
    std::mt19937 g(25);
    Linhas linhas;
    for (int i = 0; i < 1000; ++i) {
        int tipo = static_cast<int>(g() % 4);
        linhas.push_back(tipo == 0 ? std::string() : std::string(1 + g() % (tipo == 3 ? 300 : 8), char('a' + i % 26)));
    }
    Documento d(linhas);
    ASSERT_EQ(d.size(), 1000);
    // para a frente, para trás, saltos e vizinhas, misturados
    for (int k = 0; k < 20000; ++k) {
        static int i = 0;
        switch (g() % 4) {
            case 0: i = static_cast<int>(g() % 1000); break;
            case 1: i = std::min(999, i + 1); break;
            case 2: i = std::max(0, i - 1 - static_cast<int>(g() % 4)); break;
            default: i = std::min(999, i + static_cast<int>(g() % 70)); break;
        }
        ASSERT_EQ(d.linha(i), linhas[static_cast<size_t>(i)]) << i;
    }
    EXPECT_EQ(d.linha(-1), "");
    EXPECT_EQ(d.linha(1000), "");
    EXPECT_EQ(d.linhas(), linhas);
}

}  // namespace
