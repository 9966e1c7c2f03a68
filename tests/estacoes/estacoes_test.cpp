// Os favoritos e os recentes: o M3U de qualquer tocador lido, o nosso gravado
// byte a byte, listas ilegíveis postas de lado, o disco cheio, a lista mudada
// por fora.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "automation/estacoesSalvas.h"
#include "platform/texto/texto.h"
#include "tests/comum/pasta_teste.h"

namespace fs = std::filesystem;

namespace {

// Tests the saved favourites and recent stations against real files in a folder made for each
// test: what is read, what is written byte for byte, and what happens when a file is damaged,
// changed from outside or cannot be saved. The lists are also kept in memory, so a test puts bytes
// on disk and calls reiniciaEstacoesSalvas to act as a new run, or leaves that call out to see
// whether the change is noticed. Changes to favourites report failure in their result, while
// unreadable lists and failed saves of recents leave a text that avisoPendente hands over once.
// Strings in memory are in the ANSI code page; files are written in UTF-8.
std::string le(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Creates the parent folders, so a test can write a list before the module has made its data
// folder. The temporary stream closes at the end of the statement, so the bytes are on disk for
// whatever comes next.
void escreve(const std::string& caminho, const std::string& bytes) {
    fs::create_directories(fs::path(caminho).parent_path());
    std::ofstream(caminho, std::ios::binary | std::ios::trunc) << bytes;
}

// Os nomes da pasta, em ordem.
std::vector<std::string> nomesNaPasta(const std::string& pasta) {
    std::vector<std::string> r;
    for (const auto& e : fs::directory_iterator(pasta)) r.push_back(e.path().filename().string());
    std::sort(r.begin(), r.end());
    return r;
}

std::string comoTexto(const std::vector<EstacaoSalva>& v) {
    std::string r;
    for (const auto& e : v) r += "[" + e.nome + "|" + e.endereco + "|" + e.uuid + "]";
    return r;
}

// Gives each test its own data folder through XDG_DATA_HOME. The reset in SetUp comes after that
// variable is set and drops lists read from the previous test's folder.
class Estacoes : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = criaPastaTeste("estacoes");
        setenv("XDG_DATA_HOME", (base_ + "/dados").c_str(), 1);
        pasta_ = base_ + "/dados/sintoniza";
        reiniciaEstacoesSalvas();
    }
    void TearDown() override { reiniciaEstacoesSalvas(); }
    std::string base_, pasta_;
};

}  // namespace

TEST_F(Estacoes, ArquivosDaPastaDeDadosDoUsuario) {
    EXPECT_EQ(arquivoFavoritos(), pasta_ + "/favoritos.m3u");
    EXPECT_EQ(arquivoRecentes(), pasta_ + "/recentes.m3u");
    // sem os arquivos, as listas estão vazias e nada é criado só por ler
    EXPECT_TRUE(favoritos().empty());
    EXPECT_TRUE(recentes().empty());
    EXPECT_FALSE(ehFavorita("http://a"));
    EXPECT_EQ(avisoPendente(), "");
    EXPECT_FALSE(fs::exists(pasta_));
}

TEST_F(Estacoes, LeOM3uDeQualquerTocador) {
    const std::string uuid = "96062a7b-0601-11e8-ae97-52543be04c81";
    struct Caso {
        const char* oQue;
        // Raw file bytes. Valid UTF-8 is converted to ANSI, and anything else is taken as
        // Windows-1252 unchanged. In an address, a letter outside that code page is written byte
        // by byte: the first Cyrillic letter, D0 A0 in UTF-8, becomes %D0%A0, while ç exists there
        // and stays the single byte E7.
        std::string conteudo;
        // What must come out, as name, address and identifier. The name starts after the first
        // comma outside quotes: with group-title="Notícias, Brasil",Rádio, Um the quoted comma is
        // skipped and the name is "Rádio, Um". A station without a name takes its address as name.
        std::vector<EstacaoSalva> lidas;
    } casos[] = {
        {"o nosso formato",
         "#EXTM3U\n#EXTINF:-1,Rádio Gaúcha\n#RADIOBROWSERUUID:" + uuid + "\nhttps://x.exemplo/gaucha\n"
         "#EXTINF:-1,CBN\nhttp://cbn.exemplo/\n",
         {{ansi("Rádio Gaúcha"), "https://x.exemplo/gaucha", uuid}, {"CBN", "http://cbn.exemplo/", ""}}},
        {"atributos no #EXTINF, vírgulas entre aspas e no nome",
         "#EXTM3U x-tvg-url=\"http://g.exemplo/a,b\"\n"
         "#EXTINF:-1 tvg-id=\"r1\" tvg-logo=\"http://l.exemplo/a,b.png\" group-title=\"Notícias, Brasil\",Rádio, Um\n"
         "http://um.exemplo/\n#EXTINF:180.5 tvg-name=\"x\",  Dois  \nhttp://dois.exemplo/\n",
         {{ansi("Rádio, Um"), "http://um.exemplo/", ""}, {"Dois", "http://dois.exemplo/", ""}}},
        {"sem #EXTINF: o endereço é o nome (rede, caminho, drive)",
         "http://a.exemplo/\n/home/u/musica/b.mp3\nC:\\radios\\c.pls\nrelativo.ogg\n",
         {{"http://a.exemplo/", "http://a.exemplo/", ""},
          {"/home/u/musica/b.mp3", "/home/u/musica/b.mp3", ""},
          {"C:\\radios\\c.pls", "C:\\radios\\c.pls", ""},
          {"relativo.ogg", "relativo.ogg", ""}}},
        {"CR LF, CR sozinho e LF misturados",
         "#EXTM3U\r\n#EXTINF:-1,A\r\nhttp://a\r\n\r\n#EXTINF:5,B\rhttp://b\r#EXTINF:-1,C\nhttp://c",
         {{"A", "http://a", ""}, {"B", "http://b", ""}, {"C", "http://c", ""}}},
        {"marca de ordem de bytes",
         "\xEF\xBB\xBF#EXTM3U\n#EXTINF:-1,Ação\nhttp://acao\n",
         {{ansi("Ação"), "http://acao", ""}}},
        {"Latin-1 (não é UTF-8): lido como Windows-1252",
         "#EXTINF:-1,R\xE1" "dio S\xE3o Jo\xE3o \x96 AM\nhttp://sj/\xE7\n",
         {{"R\xE1" "dio S\xE3o Jo\xE3o \x96 AM", "http://sj/\xE7", ""}}},
        {"linhas em branco e comentários",
         "\n   \n#EXTM3U\n# um comentário\n#EXTVLCOPT:network-caching=1000\n#EXTGRP:x\n#PLAYLIST:p\n"
         "  http://a  \n\n\t\n",
         {{"http://a", "http://a", ""}}},
        {"endereço repetido: o primeiro vale",
         "#EXTINF:-1,Primeiro\n#RADIOBROWSERUUID:aa-1\nhttp://a\n#EXTINF:-1,Segundo\n#RADIOBROWSERUUID:bb-2\n"
         "http://a\n#EXTINF:-1,B\nhttp://b\n",
         {{"Primeiro", "http://a", "aa-1"}, {"B", "http://b", ""}}},
        {"#EXTINF sem vírgula ou sem nome, e diretivas em minúsculas",
         "#EXTINF:-1\nhttp://a\n#extinf:-1,\nhttp://b\n#extinf:-1,minúsculo\n#radiobrowseruuid:ABC-def\nhttp://c\n",
         {{"http://a", "http://a", ""}, {"http://b", "http://b", ""}, {ansi("minúsculo"), "http://c", "ABC-def"}}},
        {"controles viram brancos",
         "#EXTINF:-1,Nome\x01" "com\x1b" "controle\nhttp://a\x02/b\x7f" "c\n",
         {{"Nome com controle", "http://a /b c", ""}}},
        {"uuid que não é uuid não fica",
         "#RADIOBROWSERUUID:abc;rm -rf\nhttp://a\n#RADIOBROWSERUUID:\nhttp://b\n",
         {{"http://a", "http://a", ""}, {"http://b", "http://b", ""}}},
        {"UTF-8 fora do Windows-1252: a letra mais próxima; no endereço, %XX",
         "#EXTINF:-1,Łódź Радио\nhttp://x/Радио?q=ç\n/música/ő.mp3\n",
         {{ansi("Lódz"), "http://x/%D0%A0%D0%B0%D0%B4%D0%B8%D0%BE?q=\xE7", ""},
          {ansi("/música/o.mp3"), ansi("/música/o.mp3"), ""}}},
        {"um #EXTINF vale só para o endereço seguinte",
         "#EXTINF:-1,A\nhttp://a\nhttp://b\n",
         {{"A", "http://a", ""}, {"http://b", "http://b", ""}}},
        {"vazio", "", {}},
        {"só o cabeçalho", "#EXTM3U\n", {}},
        {"fim de arquivo do DOS", "http://a\r\n\x1A", {{"http://a", "http://a", ""}}},
        {"uma linha de lixo no meio de rádios é esquecida",
         "http://a\n\x89PNG\x1a\x01\x02\x03\nhttp://b\n",
         {{"http://a", "http://a", ""}, {"http://b", "http://b", ""}}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.oQue);
        escreve(arquivoFavoritos(), c.conteudo);
        // Forgets the list of the previous case, so the new bytes are read as in a fresh run.
        reiniciaEstacoesSalvas();
        EXPECT_EQ(comoTexto(favoritos()), comoTexto(c.lidas));
        // Oddities in a list that still makes sense are accepted without a warning.
        EXPECT_EQ(avisoPendente(), "");
        // ler não regrava
        EXPECT_EQ(le(arquivoFavoritos()), c.conteudo);
    }
}

TEST_F(Estacoes, LimiteDeRadiosLidas) {
    std::string muitas = "#EXTM3U\n";
    // Five stations beyond the limit, numbered from 0, so the address of the last one kept tells
    // which end was cut.
    for (size_t i = 0; i < maximoEstacoesLista + 5; ++i) muitas += "http://r" + std::to_string(i) + "\n";
    escreve(arquivoFavoritos(), muitas);
    escreve(arquivoRecentes(), muitas);
    ASSERT_EQ(favoritos().size(), maximoEstacoesLista);
    // The first stations stay and the tail is left out: the last one kept has index
    // maximoEstacoesLista - 1.
    EXPECT_EQ(favoritos().back().endereco, "http://r" + std::to_string(maximoEstacoesLista - 1));
    ASSERT_EQ(recentes().size(), maximoRecentes);
    EXPECT_EQ(recentes().back().endereco, "http://r" + std::to_string(maximoRecentes - 1));
    // cheia, a lista não cresce (e não seria lida inteira depois)
    MudancaFavoritos m = alternaFavorito({"Nova", "http://nova", ""});
    EXPECT_FALSE(m.gravou);
    EXPECT_EQ(m.erro, ansi("A lista de favoritos está cheia."));
    // The refusal must leave the file alone. Saving the shortened list from memory would erase the
    // five stations that were never loaded.
    EXPECT_EQ(le(arquivoFavoritos()), muitas);
}

TEST_F(Estacoes, GravaOFormatoByteAByte) {
    MudancaFavoritos m = alternaFavorito({ansi("Rádio Gaúcha"), "https://x.exemplo/g", "96062a7b-0601"});
    EXPECT_TRUE(m.acrescentada);
    EXPECT_TRUE(m.gravou) << m.erro;
    EXPECT_EQ(m.erro, "");
    // Three repairs in one entry: the empty name is replaced by the address, the blanks around the
    // address go away, and the malformed identifier is dropped. The byte E7 reaches the file as a
    // UTF-8 ç.
    m = alternaFavorito({"", " http://b.exemplo/\xE7 ", "uuid inválido!"});
    EXPECT_TRUE(m.acrescentada && m.gravou);
    // The tab inside the name becomes a blank and the line break at its end disappears; left in,
    // the break would split the #EXTINF line in two.
    m = alternaFavorito({"Com\tcontrole\n", "http://c", ""});
    EXPECT_TRUE(m.gravou);
    // New favourites go to the end, lines end in LF, and the identifier line exists only for
    // stations that have one.
    EXPECT_EQ(le(arquivoFavoritos()),
              "#EXTM3U\n"
              "#EXTINF:-1,Rádio Gaúcha\n#RADIOBROWSERUUID:96062a7b-0601\nhttps://x.exemplo/g\n"
              "#EXTINF:-1,http://b.exemplo/ç\nhttp://b.exemplo/ç\n"
              "#EXTINF:-1,Com controle\nhttp://c\n");
    // a pasta foi criada; nenhum temporário ficou
    EXPECT_EQ(nomesNaPasta(pasta_), (std::vector<std::string>{"favoritos.m3u"}));
    EXPECT_TRUE(ehFavorita("http://b.exemplo/\xE7"));
    // The lookup trims blanks from the address, just as saving does.
    EXPECT_TRUE(ehFavorita("  http://c"));

    // o mesmo endereço de novo tira a rádio
    m = alternaFavorito({"Outro nome", "https://x.exemplo/g", ""});
    // Stations are matched by address alone, so the different name does not prevent the removal.
    // acrescentada tells which way the toggle went.
    EXPECT_FALSE(m.acrescentada);
    EXPECT_TRUE(m.gravou);
    EXPECT_FALSE(ehFavorita("https://x.exemplo/g"));
    EXPECT_EQ(le(arquivoFavoritos()),
              "#EXTM3U\n#EXTINF:-1,http://b.exemplo/ç\nhttp://b.exemplo/ç\n#EXTINF:-1,Com controle\nhttp://c\n");

    // o que foi gravado é lido igual por uma execução nova
    std::string antes = comoTexto(favoritos());
    // Rereading what was just written must give the same list, or every new run would alter the
    // stations a little.
    reiniciaEstacoesSalvas();
    EXPECT_EQ(comoTexto(favoritos()), antes);

    m = alternaFavorito({"Sem endereço", "  ", ""});
    // An address of blanks only is empty after trimming and is refused before anything is saved.
    EXPECT_FALSE(m.gravou);
    EXPECT_EQ(m.erro, ansi("A rádio não tem endereço."));
}

TEST_F(Estacoes, FalhaAoGravarVoltaComOTextoFalavel) {
    // um arquivo no lugar da pasta
    escreve(pasta_, "não é pasta");
    // The data folder cannot be created because a file has its name.
    MudancaFavoritos m = alternaFavorito({"A", "http://a", ""});
    // acrescentada tells what was attempted and gravou whether it reached the disk, so a caller
    // has to look at gravou before announcing the change.
    EXPECT_TRUE(m.acrescentada);
    EXPECT_FALSE(m.gravou);
    EXPECT_EQ(m.erro, ansi("Não foi possível gravar a lista de favoritos."));
    // The failed change is undone in memory too, so the list shown agrees with the disk.
    EXPECT_TRUE(favoritos().empty());
    EXPECT_EQ(le(pasta_), "não é pasta");
}

TEST_F(Estacoes, TiraOFavoritoDaPosicao) {
    for (const char* e : {"http://a", "http://b", "http://c"}) ASSERT_TRUE(alternaFavorito({"", e, ""}).gravou);
    std::string erro;
    EXPECT_TRUE(tiraFavorito(1, erro)) << erro;
    EXPECT_EQ(comoTexto(favoritos()), "[http://a|http://a|][http://c|http://c|]");
    // Two stations are left, at positions 0 and 1, so 2 is now past the end.
    EXPECT_FALSE(tiraFavorito(2, erro));
    EXPECT_EQ(erro, ansi("Não há favorito nessa posição."));
    // a lista mudou por fora depois de mostrada: sai a rádio que estava na
    // posição, não a que está lá agora
    escreve(arquivoFavoritos(), "#EXTM3U\nhttp://novo\nhttp://c\nhttp://a\n");
    EXPECT_TRUE(tiraFavorito(0, erro)) << erro;  // era http://a
    // The bare addresses put in from outside come back with an #EXTINF line, because saving writes
    // the whole list in the module's own format.
    EXPECT_EQ(le(arquivoFavoritos()), "#EXTM3U\n#EXTINF:-1,http://novo\nhttp://novo\n#EXTINF:-1,http://c\nhttp://c\n");
}

TEST_F(Estacoes, RecentesOrdemSemRepetirNoMaximo30) {
    // Five plays more than the limit of 30. The newest comes first, so R35 opens the list and R6
    // closes it, with R1 to R5 gone.
    for (int i = 1; i <= 35; ++i)
        tocouEstacao({"R" + std::to_string(i), "http://r" + std::to_string(i), ""});
    const auto& r = recentes();
    ASSERT_EQ(r.size(), maximoRecentes);
    EXPECT_EQ(r.front().nome, "R35");
    EXPECT_EQ(r.back().nome, "R6");
    // tocada de novo, vai para o começo, uma vez só
    tocouEstacao({"", "http://r20", ""});
    ASSERT_EQ(recentes().size(), maximoRecentes);
    EXPECT_EQ(recentes()[0].endereco, "http://r20");
    EXPECT_EQ(recentes()[0].nome, "R20");  // sem nome novo, fica o que tinha
    EXPECT_EQ(std::count_if(recentes().begin(), recentes().end(),
                            [](const EstacaoSalva& e) { return e.endereco == "http://r20"; }),
              1);
    EXPECT_EQ(recentes()[1].nome, "R35");
    // mais uma: a mais antiga sai
    tocouEstacao({"Nova", "http://nova", "cd-9"});
    // Moving r20 to the front removed nobody, so R6 was still last; the new station pushes it out
    // and R7 becomes the last.
    EXPECT_EQ(recentes().back().nome, "R7");
    // o arquivo tem a mesma ordem
    reiniciaEstacoesSalvas();
    ASSERT_EQ(recentes().size(), maximoRecentes);
    EXPECT_EQ(recentes()[0].endereco, "http://nova");
    EXPECT_EQ(recentes()[0].uuid, "cd-9");
    EXPECT_EQ(recentes()[1].endereco, "http://r20");
    EXPECT_EQ(avisoPendente(), "");
    // The plays touched only the recents; no favourites file and no temporary file appeared.
    EXPECT_EQ(nomesNaPasta(pasta_), (std::vector<std::string>{"recentes.m3u"}));

    escreve(arquivoRecentes(), "#EXTINF:-1,Velha\n#RADIOBROWSERUUID:ef-1\nhttp://v\n");
    tocouEstacao({"Velha de novo", "http://v", ""});
    // The file written just above is taken up without a reset. The new name replaces the old one,
    // while the missing identifier does not erase ef-1.
    EXPECT_EQ(comoTexto(recentes()), "[Velha de novo|http://v|ef-1]");
}

TEST_F(Estacoes, RelidaQuandoOArquivoMudaPorFora) {
    ASSERT_TRUE(alternaFavorito({"A", "http://a", ""}).gravou);
    ASSERT_EQ(favoritos().size(), 1u);
    // outro programa grava no lugar (o mesmo arquivo, outro tamanho)
    escreve(arquivoFavoritos(), "#EXTM3U\n#EXTINF:-1,Editada\nhttp://e\n#EXTINF:-1,A\nhttp://a\n");
    // No reset here: asking for the list has to notice by itself that the file changed.
    EXPECT_EQ(comoTexto(favoritos()), "[Editada|http://e|][A|http://a|]");
    EXPECT_TRUE(ehFavorita("http://e"));
    // um editor troca o arquivo por outro do mesmo tamanho
    std::string outro = pasta_ + "/outro";
    escreve(outro, "#EXTM3U\n#EXTINF:-1,Trocada\nhttp://t\n#EXTINF:-1,A\nhttp://a\n");
    // A condition of the test: with equal sizes, the size alone cannot give the exchange away.
    // "Editada" and "Trocada" have the same length, and so do the two addresses.
    ASSERT_EQ(fs::file_size(outro), fs::file_size(arquivoFavoritos()));
    // The rename puts another file under the same name, as editors do that save to a new file
    // first.
    fs::rename(outro, arquivoFavoritos());
    EXPECT_EQ(comoTexto(favoritos()), "[Trocada|http://t|][A|http://a|]");
    // uma mudança nossa parte da lista de agora, não da que estava na memória
    escreve(arquivoFavoritos(), "#EXTM3U\nhttp://x\n");
    // The change starts from the x list now on disk. Starting from the one in memory would bring
    // back Trocada and A and lose x.
    ASSERT_TRUE(alternaFavorito({"B", "http://b", ""}).gravou);
    EXPECT_EQ(le(arquivoFavoritos()), "#EXTM3U\n#EXTINF:-1,http://x\nhttp://x\n#EXTINF:-1,B\nhttp://b\n");
    // apagada por fora: vazia
    fs::remove(arquivoFavoritos());
    // A file removed from outside empties the list; the old stations must not linger in memory.
    EXPECT_TRUE(favoritos().empty());
    EXPECT_FALSE(ehFavorita("http://x"));

    tocouEstacao({"R", "http://r", ""});
    escreve(arquivoRecentes(), "#EXTM3U\nhttp://s\nhttp://r\n");
    // The recents follow the same rule: the file edited from outside wins over the single station
    // in memory.
    EXPECT_EQ(recentes().size(), 2u);
    EXPECT_EQ(recentes()[0].endereco, "http://s");
}

// For each kind of unreadable file the list must come back empty, the original must survive under
// another name, and the next save must work as usual.
TEST_F(Estacoes, ListaIlegivelPostaDeLadoSemApagarNada) {
    struct Caso {
        const char* oQue;
        std::function<void(const std::string&)> prepara;  // põe o ilegível no caminho
        bool ilegivelAntigo;                                // já há um .ilegivel
    } casos[] = {
        {"bytes nulos", [](const std::string& c) { escreve(c, std::string("#EXTM3U\nhttp://a\n\0\0\0", 20)); },
         false},
        {"uma pasta no lugar do arquivo",
         [](const std::string& c) {
             // The folder gets a file inside, so the test can check that setting it aside keeps
             // its contents.
             fs::create_directories(c);
             escreve(c + "/dentro.txt", "conteúdo");
         },
         true},
        {"maior que 4 MB",
         [](const std::string& c) { escreve(c, "#EXTM3U\nhttp://a\n" + std::string(maiorArquivoLista, '#')); }, true},
        {"lixo binário sem nenhuma rádio",
         [](const std::string& c) { escreve(c, "\x89PNG\r\n\x1a\n\x01\x02\x03\x04IHDR\x05\x06\x07\xff\xfe"); }, false},
        {"um cano no lugar do arquivo", [](const std::string& c) { ASSERT_EQ(mkfifo(c.c_str(), 0600), 0); }, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.oQue);
        // Each case starts from an empty folder, because files set aside by the case before would
        // change the numbering of the names.
        fs::remove_all(pasta_);
        fs::create_directories(pasta_);
        // The reset also lets the warning appear again, as it is given once per list and run.
        reiniciaEstacoesSalvas();
        const std::string lista = arquivoFavoritos();
        c.prepara(lista);
        if (c.ilegivelAntigo) escreve(lista + ".ilegivel", "o de antes");
        // The first free name is used: .ilegivel normally, .ilegivel.2 when a file from an earlier
        // incident already has that one.
        const std::string guardada = lista + (c.ilegivelAntigo ? ".ilegivel.2" : ".ilegivel");
        // The kind and the bytes are noted before the list is asked for, because that call moves
        // the file away.
        const bool pasta = fs::is_directory(lista);
        // A named pipe is not read: opening it without a writer at the other end would block the
        // test.
        const std::string bytes = pasta || fs::is_fifo(lista) ? "" : le(lista);

        EXPECT_TRUE(favoritos().empty());
        EXPECT_EQ(avisoPendente(), ansi("A lista de favoritos não pôde ser lida e foi guardada como " +
                                        fs::path(guardada).filename().string() + "."));
        // Reading the warning consumes it, so the second call returns nothing.
        EXPECT_EQ(avisoPendente(), "");
        // symlink_status looks at the name itself, so even a link left without a target would
        // count as still there.
        EXPECT_FALSE(fs::exists(fs::symlink_status(lista)));
        if (pasta) {
            EXPECT_EQ(le(guardada + "/dentro.txt"), "conteúdo");
        } else if (!bytes.empty()) {
            EXPECT_EQ(le(guardada), bytes);
        } else {
            // bytes is empty for a folder or a pipe, and the folder was handled above, so only the
            // pipe gets here.
            EXPECT_TRUE(fs::is_fifo(guardada));
        }
        if (c.ilegivelAntigo) {
            // The file set aside earlier must not be overwritten by the new one.
            EXPECT_EQ(le(lista + ".ilegivel"), "o de antes");
        }

        // depois, a lista começa vazia e é gravada normalmente
        EXPECT_TRUE(alternaFavorito({"A", "http://a", ""}).gravou);
        EXPECT_EQ(le(lista), "#EXTM3U\n#EXTINF:-1,A\nhttp://a\n");
        // The new save did not touch the file set aside.
        EXPECT_TRUE(fs::exists(fs::symlink_status(guardada)));
    }
}

TEST_F(Estacoes, AvisoDadoUmaVezPorListaEPorExecucao) {
    // The explicit length is needed: built from "\0" alone, the string would end at the null and
    // the file would be empty, which is a valid empty list.
    escreve(arquivoFavoritos(), std::string("\0", 1));
    escreve(arquivoRecentes(), std::string("\0", 1));
    // o aviso espera quem chama, mesmo antes de a lista ser pedida
    EXPECT_EQ(avisoPendente(), ansi("A lista de favoritos não pôde ser lida e foi guardada como favoritos.m3u.ilegivel. "
                                    "A lista de rádios recentes não pôde ser lida e foi guardada como "
                                    "recentes.m3u.ilegivel."));
    // outra lista estragada na mesma execução: posta de lado, calada
    escreve(arquivoFavoritos(), std::string("\0", 1));
    // The second damaged file in the same run is still moved and kept, but without another
    // warning.
    EXPECT_TRUE(favoritos().empty());
    EXPECT_TRUE(fs::exists(arquivoFavoritos() + ".ilegivel.2"));
    EXPECT_EQ(avisoPendente(), "");
    EXPECT_EQ(nomesNaPasta(pasta_),
              (std::vector<std::string>{"favoritos.m3u.ilegivel", "favoritos.m3u.ilegivel.2", "recentes.m3u.ilegivel"}));
}

// Uma gravação num processo filho que não pode escrever arquivos maiores que
// limite bytes (como um disco cheio): devolve o código de saída do filho.
template <typename Grava>
int gravaComLimite(rlim_t limite, Grava grava) {
    // The limit is set in a child because it holds for the whole process; in the test process it
    // would also restrict the tests that follow.
    pid_t filho = fork();
    if (filho == 0) {
        // By default, passing the limit sends SIGXFSZ, which ends the process. With the signal
        // ignored, the write returns an error, and that is the path under test.
        signal(SIGXFSZ, SIG_IGN);
        rlimit r{limite, limite};
        // 90 lies outside the codes the lambdas return, so a limit that could not be set is not
        // mistaken for a failed check.
        if (setrlimit(RLIMIT_FSIZE, &r) != 0) _exit(90);
        // The child inherits the parent's lists in memory; the reset makes it read them from disk
        // again.
        reiniciaEstacoesSalvas();
        // _exit skips the exit handlers and buffered output copied from the parent, so the child
        // does not act as a second test run.
        _exit(grava());
    }
    int estado = 0;
    waitpid(filho, &estado, 0);
    // A child killed by a signal gives 100 plus the signal number, which cannot pass for the 0 of
    // success.
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : 100 + WTERMSIG(estado);
}

TEST_F(Estacoes, DiscoCheioDeixaAListaAntigaComoEstava) {
    ASSERT_TRUE(alternaFavorito({"A", "http://a", ""}).gravou);
    tocouEstacao({"R", "http://r", ""});
    const std::string favoritosAntes = le(arquivoFavoritos()), recentesAntes = le(arquivoRecentes());
    // The saved list has 30 bytes: 8 for the header, 13 for the #EXTINF line and 9 for the
    // address. The limit is therefore 38: the old list would fit, but one with a name of 200
    // letters cannot.
    const rlim_t limite = favoritosAntes.size() + 8;

    // Checks made in the child would not count in the parent's results, so each failed one becomes
    // its own return code: 1 the save went through, 2 the wrong text, 3 the list in memory
    // changed.
    int r = gravaComLimite(limite, [] {
        MudancaFavoritos m = alternaFavorito({std::string(200, 'x'), "http://grande", ""});
        if (m.gravou) return 1;
        if (m.erro != ansi("Não foi possível gravar a lista de favoritos: o disco está cheio.")) return 2;
        if (favoritos().size() != 1 || ehFavorita("http://grande")) return 3;  // nada mudou na memória
        return 0;
    });
    EXPECT_EQ(r, 0);
    // The old file must be intact to the byte, so a new list may not be written over it before it
    // is complete.
    EXPECT_EQ(le(arquivoFavoritos()), favoritosAntes);

    r = gravaComLimite(limite, [] {
        tocouEstacao({std::string(200, 'y'), "http://grande", ""});
        tocouEstacao({std::string(200, 'z'), "http://maior", ""});
        // Neither play that failed to save stays in memory; only the station from before remains.
        if (recentes().size() != 1) return 1;
        // dito uma vez, não a cada rádio tocada
        if (avisoPendente() != ansi("Não foi possível gravar a lista de rádios recentes: o disco está cheio."))
            return 2;
        // A third failure after the warning was read must stay silent; otherwise a full disk would
        // interrupt the user at every station.
        tocouEstacao({std::string(200, 'w'), "http://outra", ""});
        return avisoPendente().empty() ? 0 : 3;
    });
    EXPECT_EQ(r, 0);
    EXPECT_EQ(le(arquivoRecentes()), recentesAntes);
    // The unfinished temporary files were removed, although writing them failed halfway.
    EXPECT_EQ(nomesNaPasta(pasta_), (std::vector<std::string>{"favoritos.m3u", "recentes.m3u"}));
}

TEST_F(Estacoes, TemporarioVelhoDeUmaGravacaoInterrompidaSomeOdeAgoraFica) {
    const std::string velho = pasta_ + "/.favoritos.m3u.a1b2c3", novo = pasta_ + "/.favoritos.m3u.d4e5f6";
    escreve(velho, "#EXTM3U\nhttp://pela-metade");
    // This one is recent and may belong to a save still going on in another process, so it has to
    // stay.
    escreve(novo, "#EXTM3U\nhttp://gravando");
    // Just as old as the first, but not named after the list, so it is none of the module's
    // business.
    escreve(pasta_ + "/.outro.a1b2c3", "de outro");
    // The age is set by hand, as the cleanup tells an abandoned file from one in use by its
    // modification time.
    fs::last_write_time(velho, fs::file_time_type::clock::now() - std::chrono::hours(2));
    fs::last_write_time(pasta_ + "/.outro.a1b2c3", fs::file_time_type::clock::now() - std::chrono::hours(2));
    // Asking for the list is enough to trigger the cleanup; no save is needed.
    EXPECT_TRUE(favoritos().empty());
    EXPECT_EQ(nomesNaPasta(pasta_), (std::vector<std::string>{".favoritos.m3u.d4e5f6", ".outro.a1b2c3"}));
}

TEST_F(Estacoes, LinkSimbolicoContinuaLink) {
    // The target lies outside the data folder, as when the list is kept in a synchronized folder.
    const std::string alvo = base_ + "/sincronizada/lista.m3u";
    escreve(alvo, "#EXTM3U\nhttp://a\n");
    fs::create_directories(pasta_);
    fs::create_symlink(alvo, arquivoFavoritos());
    ASSERT_EQ(favoritos().size(), 1u);
    ASSERT_TRUE(alternaFavorito({"B", "http://b", ""}).gravou);
    // Renaming a new file over the link would replace the link with a plain file and cut the tie
    // with the target, so the save has to go through to the target.
    EXPECT_TRUE(fs::is_symlink(arquivoFavoritos()));
    EXPECT_EQ(le(alvo), "#EXTM3U\n#EXTINF:-1,http://a\nhttp://a\n#EXTINF:-1,B\nhttp://b\n");
    // No temporary file may stay in the target's folder either.
    EXPECT_EQ(nomesNaPasta(base_ + "/sincronizada"), (std::vector<std::string>{"lista.m3u"}));
}

TEST_F(Estacoes, GravadaComAPermissaoQueJaTinha) {
    ASSERT_TRUE(alternaFavorito({"A", "http://a", ""}).gravou);
    ASSERT_EQ(chmod(arquivoFavoritos().c_str(), 0640), 0);
    // The second save is the one that counts: a file created anew would get default permissions
    // unless the old ones were carried over.
    ASSERT_TRUE(alternaFavorito({"B", "http://b", ""}).gravou);
    struct stat st;
    ASSERT_EQ(stat(arquivoFavoritos().c_str(), &st), 0);
    // The mask leaves out the file type bits, so only the permissions are compared.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}
