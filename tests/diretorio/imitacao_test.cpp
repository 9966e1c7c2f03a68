// A pesquisa com lugar, os detalhes e o voto contra a imitação do diretório
// aberto (demo/diretorio.py com demo/diretorio.json), por HTTPS em 127.0.0.1
// com uma autoridade feita para o teste.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "net/diretorioAberto.h"
#include "platform/caminhos/caminhos.h"
#include "platform/texto/texto.h"
#include "tests/comum/pasta_teste.h"
#include "tests/comum/servidor_filho.h"

namespace {

// Exercises searching, station details and voting end to end against a local Python server that
// speaks HTTPS. The suite setup creates the certificates, starts the server and learns its port;
// the setup of each test then points the configuration, the cache and the certificate authority at
// the suite's folder. A search writes a list file, which the helper reads back, and details are
// looked up among the results of the latest search, so a search has to come first. One server
// process serves the whole suite, so a vote cast in one test shows up in later searches.
const std::string uuidRoda = "83e1948e-e045-508d-a913-948c0a96e1cd";   // Roda de Choro, na Bahia

class Imitacao : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        pasta_ = criaPastaTeste("imitacao");
        // RAIZ_REPOSITORIO is joined to the text next to it at compile time, so it must be a
        // string literal. The single quotes keep a folder name with blanks as one shell argument.
        std::string cmd = RAIZ_REPOSITORIO "/demo/certificados.sh '" + pasta_ + "/cert'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        std::string cert = pasta_ + "/cert/servidor.pem", chave = pasta_ + "/cert/servidor.key";
        pid_ = iniciaServidorFilho({"python3", RAIZ_REPOSITORIO "/demo/diretorio.py", "--certificado", cert, "--chave",
                                    chave, "--base", "http://fluxo.exemplo"},
                                   {{"porta %d", &porta_}});
        // porta_ starts at 0, so a positive value shows that the server announced its port through
        // the "porta %d" pattern.
        ASSERT_GT(porta_, 0);
    }
    static void TearDownTestSuite() { mataServidorFilho(pid_); }
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", (pasta_ + "/config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (pasta_ + "/cache").c_str(), 1);
        // The server's certificate is signed by an authority made for the suite; without this
        // variable the TLS check would not know that authority.
        setenv("SSL_CERT_FILE", (pasta_ + "/cert/ac.pem").c_str(), 1);
        defineRaiz(pasta_ + "/c");
        std::ofstream(pasta_ + "/config/Ouvira/Ouvira.ini", std::ios::binary)
            << "[SINTONIZA]\r\nSERVIDORABERTO=https://127.0.0.1:" << porta_ << "\r\n";
    }
    // Os nomes e lugares (linhas 2 e 3) da lista gravada pela pesquisa.
    std::vector<std::string> pesquisa(const std::string& textoUtf8) {
        // Starts at -1 so that a search that never sets the total fails the comparison with the
        // number of stations read.
        int total = -1;
        EXPECT_EQ(pesquisaDiretorioAberto(ansi(textoUtf8), "C:\\radios.txt", total), ErroDiretorio::nenhum);
        std::ifstream f(pasta_ + "/c/radios.txt", std::ios::binary);
        std::vector<std::string> linhas, r;
        std::string l;
        while (std::getline(f, l)) linhas.push_back(l.substr(0, l.size() - 1));
        // Each station takes six lines. The test i + 5 < size drops an incomplete last group and
        // needs no subtraction that could wrap on an empty file: 12 lines give i = 0 and 6, two
        // stations.
        for (size_t i = 0; i + 5 < linhas.size(); i += 6) r.push_back(linhas[i + 1] + " | " + linhas[i + 2]);
        EXPECT_EQ(static_cast<int>(r.size()), total);
        return r;
    }
    static inline std::string pasta_;
    static inline pid_t pid_ = 0;
    static inline int porta_ = 0;
};

}  // namespace

TEST_F(Imitacao, PesquisaComLugarSoTrazAsRadiosDeLa) {
    EXPECT_EQ(pesquisa("samba bahia"), (std::vector<std::string>{ansi("1. Roda de Choro | Bahia, Brasil")}));
    EXPECT_EQ(pesquisa("fado"),
              (std::vector<std::string>{ansi("1. Rádio Amália | Lisboa, Portugal"),
                                        ansi("2. Fado ao Vivo | Porto, Portugal"),
                                        ansi("3. Casa do Fado Paulista | São Paulo, Brasil")}));
    EXPECT_EQ(pesquisa("fado portugal"), (std::vector<std::string>{ansi("1. Rádio Amália | Lisboa, Portugal"),
                                                                   ansi("2. Fado ao Vivo | Porto, Portugal")}));
    EXPECT_EQ(pesquisa("fado SP"), (std::vector<std::string>{ansi("1. Casa do Fado Paulista | São Paulo, Brasil")}));
    // só o lugar: todas as rádios de lá
    EXPECT_EQ(pesquisa("angola"), (std::vector<std::string>{ansi("1. Rádio Nacional de Angola | Luanda, Angola")}));
    // A search with no match is still a success: the helper requires ErroDiretorio::nenhum and a
    // total of 0 here.
    EXPECT_TRUE(pesquisa("samba piauí").empty());
    EXPECT_EQ(avisoNadaEncontrado(ansi("samba piauí")), ansi("Nenhuma rádio encontrada para samba no Piauí."));
}

TEST_F(Imitacao, DetalhesDaRadioDaUltimaPesquisa) {
    pesquisa("samba bahia");
    DetalhesEstacao d;
    ASSERT_TRUE(detalhesDaEstacao("http://fluxo.exemplo/fluxo/roda-de-choro", d));
    // The 40 votes expected below hold only before the vote test has run on the shared server,
    // since that test raises the count to 41.
    EXPECT_EQ(d.uuid, uuidRoda);
    // a imitação diz que a última verificação deu certo há duas horas
    EXPECT_EQ(frasesDosDetalhes(d, std::time(nullptr)),
              (std::vector<std::string>{"MP3, 96 kbit/s", ansi("Brasil, Bahia, português"), "40 votos, 1200 cliques",
                                        ansi("funcionou pela última vez há 2 horas"),
                                        ansi("página: https://roda-de-choro.exemplo.com.br/")}));
    // a rádio só com página, pela página
    pesquisa("axé bahia");
    ASSERT_TRUE(detalhesDaEstacao("https://so-pagina.exemplo.com.br/", d));
    EXPECT_EQ(d.nome, "Rádio Só Página");
    EXPECT_FALSE(detalhesDaEstacao("http://fluxo.exemplo/fluxo/roda-de-choro", d));  // não veio nesta pesquisa
}

TEST_F(Imitacao, VotoContadoUmaVezADezMinutos) {
    std::string resposta;
    EXPECT_TRUE(votaNaEstacao(uuidRoda, resposta));
    EXPECT_EQ(resposta, ansi("Voto registrado no diretório de rádios."));
    EXPECT_FALSE(votaNaEstacao(uuidRoda, resposta));
    EXPECT_EQ(resposta, ansi("Você já votou nesta rádio nos últimos 10 minutos."));
    // An identifier the directory does not hold gets its own phrase, distinct from the one for a
    // repeated vote.
    EXPECT_FALSE(votaNaEstacao("00000000-0000-0000-0000-000000000000", resposta));
    EXPECT_EQ(resposta, ansi("O diretório de rádios não conhece esta rádio."));
    // o voto contou: 41 nos detalhes da pesquisa seguinte
    pesquisa("choro");
    DetalhesEstacao d;
    ASSERT_TRUE(detalhesDaEstacao("http://fluxo.exemplo/fluxo/roda-de-choro", d));
    // 40 votes plus the single accepted one; the two refused calls added nothing.
    EXPECT_EQ(d.votos, 41);
}
