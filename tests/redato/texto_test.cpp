// O texto que o redato mostra: codificações e fins de linha, a busca sem
// acentos, as rádios e os parágrafos do relatório; e o elo
// c:\ovbase\redato.exe que o aplicativo põe no drive C:.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "app/instalacao.h"
#include "app/visualizador.h"
#include "platform/ambiente/ambiente.h"
#include "platform/caminhos/caminhos.h"
#include "tests/frentes/apoio.h"

namespace {

using Linhas = std::vector<std::string>;

// The expected lines are Windows-1252 bytes whatever the encoding of the content, so an accented
// letter counts as one byte there: both \xE7 and the UTF-8 pair \xC3\xA7 must come out as \xE7.
struct CasoTexto {
    const char* nome;
    std::string conteudo;
    Linhas linhas;
};

[[maybe_unused]] void PrintTo(const CasoTexto& c, std::ostream* os) { *os << c.nome; }

// Empty content still gives one empty line, and a final line ending adds no further line. A tab
// fills up to the next multiple of eight: in "a\tb" the tab sits at column 1, so seven blanks
// follow the a. The literal is split after \x7F because the c would otherwise be read as another
// hex digit, and the string with the null byte needs its explicit length 3 or it would stop at x.
const CasoTexto casosTexto[] = {
    {"Vazio", "", {""}},
    {"SoFimDeLinha", "\n", {""}},
    {"Windows1252ComCrLf", "A\xE7\xE3o\r\nsegunda\r\n", {"A\xE7\xE3o", "segunda"}},
    {"Utf8ComLf", "A\xC3\xA7\xC3\xA3o\nsegunda", {"A\xE7\xE3o", "segunda"}},
    {"Utf8ComMarca", "\xEF\xBB\xBFpr\xC3\xA9via\n", {"pr\xE9via"}},
    {"CrSozinho", "um\rdois\r\rtr\xEAs", {"um", "dois", "", "tr\xEAs"}},
    {"LinhasVaziasNoMeio", "a\r\n\r\n\nb\n", {"a", "", "", "b"}},
    {"TabulacaoAteOitoEControlesEmBranco", "a\tb\x01\x7F" "c\n\t|", {"a       b  c", "        |"}},
    {"ByteNuloViraBranco", std::string("x\0y", 3), {"x y"}},
};

class LinhasDoTexto : public ::testing::TestWithParam<CasoTexto> {};

TEST_P(LinhasDoTexto, ViramLinhasAnsi) { EXPECT_EQ(linhasDoTexto(GetParam().conteudo), GetParam().linhas); }

// GoogleTest builds the test name from nome, so each case needs a unique name made of letters and
// digits only. The prefix Casos/ keeps this suite apart from the plain TEST below that uses the
// same suite name.
INSTANTIATE_TEST_SUITE_P(Casos, LinhasDoTexto, ::testing::ValuesIn(casosTexto),
                         [](const ::testing::TestParamInfo<CasoTexto>& i) { return std::string(i.param.nome); });

// Two full fields plus 10 characters must give three pieces, the last with the 10 left over, and
// the next real line then starts a piece of its own: four lines in total.
TEST(LinhasDoTexto, LinhaLongaEhDivididaNoTamanhoDoCampo) {
    std::string longa(maximoLinha * 2 + 10, 'x');
    Linhas l = linhasDoTexto(longa + "\nfim");
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[0].size(), static_cast<size_t>(maximoLinha));
    EXPECT_EQ(l[1].size(), static_cast<size_t>(maximoLinha));
    EXPECT_EQ(l[2], "xxxxxxxxxx");
    EXPECT_EQ(l[3], "fim");
}

// A blocking open of a FIFO for reading waits until somebody opens it for writing, and nobody does
// here, so a reader that opened it that way before checking its type would hang this test. The
// reasons are compared as Windows-1252 bytes.
TEST(LeArquivoTexto, RecusaOQueNaoEhArquivoSemPrender) {
    std::string pasta = pastaTemporaria() + "/recusa";
    executa({"mkdir", "-p", pasta + "/sub"});
    std::string fifo = pasta + "/cano";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Linhas l;
    std::string motivo;
    EXPECT_FALSE(leArquivoTexto(fifo, l, motivo));
    EXPECT_EQ(motivo, "n\xE3o \xE9 um arquivo comum");
    EXPECT_FALSE(leArquivoTexto(pasta + "/sub", l, motivo));
    EXPECT_EQ(motivo, "\xE9 uma pasta, n\xE3o um arquivo");
    EXPECT_FALSE(leArquivoTexto(pasta + "/nada.txt", l, motivo));
    EXPECT_EQ(motivo, "o arquivo n\xE3o existe");
}

const Linhas relatorio = {
    "Sintoniza - dados encontrados na pesquisa por rock",  // 0
    "",                                                     // 1
    "Modelo do documento:",                                 // 2
    "----------",                                           // 3
    "",                                                     // 4
    "1. R\xE1" "dio A/B",                                   // 5
    "Rio de Janeiro",                                       // 6
    "Rock, Pop",                                            // 7
    "+",                                                    // 8
    "https://a.exemplo/live",                               // 9
    "",                                                     // 10
    "2. Rock Brasil",                                       // 11
    "S\xE3o Paulo",                                         // 12
    "",                                                     // 13: sem gêneros
    "-",                                                    // 14
    "http://diretorio/play/rock",                           // 15
    "-------",                                              // 16: rodapé colado
    "Streamings encontrados: 1, num total de 2",            // 17
};

TEST(Relatorio, RadioDeCadaLinhaDoRegistro) {
    for (int i = 4; i <= 9; ++i) {
        EstacaoRelatorio e = estacaoNaLinha(relatorio, i);
        ASSERT_TRUE(e.achou) << i;
        EXPECT_EQ(e.nome, "R\xE1" "dio A/B");
        EXPECT_TRUE(e.encontrada);
        EXPECT_EQ(e.endereco, "https://a.exemplo/live");
    }
    for (int i = 10; i <= 15; ++i) {
        EstacaoRelatorio e = estacaoNaLinha(relatorio, i);
        ASSERT_TRUE(e.achou) << i;
        EXPECT_EQ(e.linhaNome, 11);
        EXPECT_FALSE(e.encontrada);
    }
    for (int i : {0, 1, 2, 3, 16, 17}) EXPECT_FALSE(estacaoNaLinha(relatorio, i).achou) << i;
}

TEST(Relatorio, CadaRadioEhUmParagrafoMesmoSemGeneros) {
    std::vector<char> inicios = iniciosParagrafo(relatorio);
    std::vector<int> comecos;
    for (size_t i = 0; i < inicios.size(); ++i)
        if (inicios[i]) comecos.push_back(static_cast<int>(i));
    EXPECT_EQ(comecos, (std::vector<int>{0, 2, 5, 11, 16}));
}

// --- o elo c:\ovbase\redato.exe -----------------------------------------------------------

class EloRedato : public ::testing::Test {
protected:
    // The counter gives each test its own folder, so a link left by one test can't satisfy the
    // next. Only the path of bin/sintoniza is set, without creating that file: redatoAoLado has to
    // find redato from the folder of that path.
    void SetUp() override {
        static int n = 0;
        pasta_ = pastaTemporaria() + "/elo-" + std::to_string(++n);
        executa({"mkdir", "-p", pasta_ + "/c/ovbase", pasta_ + "/bin", pasta_ + "/outra"});
        ASSERT_TRUE(defineRaiz(pasta_ + "/c"));
        redato_ = pasta_ + "/bin/redato";
        escreve(redato_, "#!/bin/sh\n");
        chmod(redato_.c_str(), 0755);
        programaSalvo_ = opcoes().caminhoPrograma;
        opcoes().caminhoPrograma = pasta_ + "/bin/sintoniza";
        destino_ = pasta_ + "/c/ovbase/redato.exe";
    }
    // The program path lives in options shared by the whole process, so it has to be put back for
    // the tests that run afterwards.
    void TearDown() override { opcoes().caminhoPrograma = programaSalvo_; }
    // Opening for writing follows symbolic links. Unlink destino_ before calling this, or the text
    // would land in the file the link points to.
    static void escreve(const std::string& caminho, const std::string& texto) {
        std::ofstream(caminho, std::ios::binary) << texto;
    }
    // readlink adds no terminating null, hence the explicit length. An empty result means that
    // destino_ is missing or is not a symbolic link, which is how the tests recognise a regular
    // file left in place.
    std::string alvo() {
        char b[4096];
        ssize_t n = readlink(destino_.c_str(), b, sizeof b);
        return n > 0 ? std::string(b, static_cast<size_t>(n)) : std::string();
    }
    std::string pasta_, redato_, destino_, programaSalvo_;
};

// Three starting points must end in the same link to redato_: nothing at the destination, the old
// viewer script, and a link to a redato in another folder. Each is unlinked first so that the next
// one starts from a known state.
TEST_F(EloRedato, CriaTrocaOMostradorAntigoEOEloDeOutraConstrucao) {
    EXPECT_EQ(redatoAoLado(), redato_);
    EXPECT_TRUE(instalaRedato());
    EXPECT_EQ(alvo(), redato_);
    // o mostrador que a versão anterior gravava
    unlink(destino_.c_str());
    std::ifstream antigo(std::string(FONTES) + "/tests/redato/mostrador-antigo.sh", std::ios::binary);
    std::string texto((std::istreambuf_iterator<char>(antigo)), std::istreambuf_iterator<char>());
    // A file that can't be opened also reads as empty text, so this stops the test before it would
    // try the replacement with the wrong content.
    ASSERT_FALSE(texto.empty());
    escreve(destino_, texto);
    EXPECT_TRUE(instalaRedato());
    EXPECT_EQ(alvo(), redato_);
    // elo para o redato de outra construção (que nem existe mais)
    unlink(destino_.c_str());
    ASSERT_EQ(symlink((pasta_ + "/outra/redato").c_str(), destino_.c_str()), 0);
    EXPECT_TRUE(instalaRedato());
    EXPECT_EQ(alvo(), redato_);
}

// What tells these apart from the replaceable cases is the content of the script and the name of
// the link target. Both must survive, and instalaRedato reports false because it installed
// nothing.
TEST_F(EloRedato, ProgramaDoUsuarioFica) {
    escreve(destino_, "#!/bin/sh\nexec meu-editor \"$@\"\n");
    EXPECT_FALSE(instalaRedato());
    EXPECT_EQ(alvo(), "");
    unlink(destino_.c_str());
    ASSERT_EQ(symlink("/bin/true", destino_.c_str()), 0);
    EXPECT_FALSE(instalaRedato());
    EXPECT_EQ(alvo(), "/bin/true");
}

TEST_F(EloRedato, SemRedatoAoLadoNadaMuda) {
    unlink(redato_.c_str());
    EXPECT_EQ(redatoAoLado(), "");
    EXPECT_FALSE(instalaRedato());
    // lstat looks at the link itself, so even a dangling link at the destination would be noticed;
    // stat would report it as missing.
    struct stat st;
    EXPECT_NE(lstat(destino_.c_str(), &st), 0);
}

}  // namespace
