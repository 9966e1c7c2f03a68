// A gravação de uma chave no Ouvira.ini: o arquivo esperado byte a byte, as
// recusas, a troca inteira ou nada, links e permissões, e gravaConfig.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/caminhos/caminhos.h"
#include "platform/config/config.h"
#include "platform/ini/gravaIni.h"
#include "platform/ini/ini.h"

namespace {

// Reads the file in binary, so CR, LF and the UTF-8 mark arrive untouched for byte comparisons. A
// file that cannot be opened gives an empty string, not an error.
std::string le(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// Replaces the whole content of the file. The stream is a temporary destroyed at the end of the
// statement, so the bytes are already written when the next line of a test runs.
void escreve(const std::string& caminho, const std::string& conteudo) {
    std::ofstream(caminho, std::ios::binary) << conteudo;
}

// The names come back as a set, so the order in which readdir gives them does not matter. The
// tests compare it with the exact list they expect, which also exposes a forgotten temporary file.
// A folder that cannot be opened gives an empty set.
std::set<std::string> nomesNaPasta(const std::string& pasta) {
    std::set<std::string> nomes;
    if (DIR* d = opendir(pasta.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") nomes.insert(e->d_name);
        closedir(d);
    }
    return nomes;
}

// Pasta temporária; apagada no fim.
class GravaIni : public ::testing::Test {
protected:
    std::string pasta, arquivo;
    void SetUp() override {
        // mkdtemp writes the final name over the XXXXXX, so this must be a writable array and not
        // a pointer to a literal.
        char modelo[] = "/tmp/sintoniza-grava-XXXXXX";
        pasta = mkdtemp(modelo);
        arquivo = pasta + "/Ouvira.ini";
        esqueceIni();
    }
    void TearDown() override { std::system(("rm -rf '" + pasta + "'").c_str()); }
};

}  // namespace

// Each case goes through gravaIni and is then checked twice: the bytes on disk against the
// expected ones, and the value as leIni gives it back. A new key goes after the last non-blank
// line of the first section with that name: in "[A]\nX=1\n\n\n", Y=2 lands right after X=1 and the
// two blank lines stay below it.
TEST_F(GravaIni, SoOValorMudaORestoFicaByteAByte) {
    // The strings are raw bytes: \xE1 is á in Windows-1252 and \xC3\xA1 is the same letter in
    // UTF-8. The value to write is given in Windows-1252 even when the file is UTF-8, so "\xE9" is
    // expected on disk as "\xC3\xA9" there. Literals such as "R\xE1" "dio" are split because a hex
    // escape takes every hex digit that follows, and the d would become part of it.
    struct Caso {
        const char* nome;
        std::string entrada;
        const char *secao, *chave;
        std::string valor, esperado;
    } casos[] = {
        {"CR LF, brancos em volta do = ficam", "; topo\r\n[A]\r\nX = 1 \r\nY=2\r\n", "A", "X", "10",
         "; topo\r\n[A]\r\nX = 10 \r\nY=2\r\n"},
        {"LF, chave nova no fim da seção", "[A]\nX=1\n", "A", "Y", "2", "[A]\nX=1\nY=2\n"},
        {"CR só", "[A]\rX=1\r[B]\rZ=3\r", "B", "X", "9", "[A]\rX=1\r[B]\rZ=3\rX=9\r"},
        {"tabulações em volta do =", "[A]\n  X\t=\t1  \n", "A", "X", "22", "[A]\n  X\t=\t22  \n"},
        {"valor vazio", "[A]\nX = \nY=\n", "A", "X", "1", "[A]\nX = 1\nY=\n"},
        {"valor que fica vazio", "[A]\r\nX=abc\r\n", "A", "X", "", "[A]\r\nX=\r\n"},
        {"marca UTF-8 e valor com acento", "\xEF\xBB\xBF[A]\r\nX=1\r\n", "A", "X", "R\xE1" "dio",
         "\xEF\xBB\xBF[A]\r\nX=R\xC3\xA1" "dio\r\n"},
        {"marca UTF-8, seção nova", "\xEF\xBB\xBF", "S\xC9", "K", "\xE9", "\xEF\xBB\xBF[S\xC3\x89]\r\nK=\xC3\xA9\r\n"},
        {"UTF-8 com acento sem marca", "[A]\nNOME=A\xC3\xA7\xC3\xA3o\nX=1\n", "A", "X", "\xE9",
         "[A]\nNOME=A\xC3\xA7\xC3\xA3o\nX=\xC3\xA9\n"},
        {"chave com acento num UTF-8", "[A]\nCORA\xC3\x87\xC3\x83O=1\n", "a", "cora\xE7\xE3o", "2",
         "[A]\nCORA\xC3\x87\xC3\x83O=2\n"},
        {"Windows-1252", "[A]\nNOME=A\xE7\xE3o\nX=1\n", "A", "X", "\xE9", "[A]\nNOME=A\xE7\xE3o\nX=\xE9\n"},
        {"só ASCII: Windows-1252", "[A]\r\nX=1\r\n", "A", "X", "p\xE9", "[A]\r\nX=p\xE9\r\n"},
        // em Windows-1252 estes dois bytes seriam lidos como UTF-8 ("é"): vão em UTF-8
        {"só ASCII, valor que parece UTF-8", "[A]\r\nX=1\r\n", "A", "X", "\xC3\xA9",
         "[A]\r\nX=\xC3\x83\xC2\xA9\r\n"},
        {"outra caixa", "[Sintoniza]\r\npais=BR\r\n", "SINTONIZA", "PAIS", "PT", "[Sintoniza]\r\npais=PT\r\n"},
        {"chave repetida: só a primeira", "[A]\nX=1\nX=2\n", "A", "x", "3", "[A]\nX=3\nX=2\n"},
        {"seção repetida: só a primeira", "[A]\nX=1\n[B]\nY=1\n[a]\nX=7\nZ=1\n", "A", "Z", "5",
         "[A]\nX=1\nZ=5\n[B]\nY=1\n[a]\nX=7\nZ=1\n"},
        {"seção repetida: a chave da primeira", "[A]\nX=1\n[a]\nX=7\n", "A", "X", "2", "[A]\nX=2\n[a]\nX=7\n"},
        {"chave ausente, outra seção depois", "[A]\r\nX=1\r\n; fim de A\r\n\r\n[B]\r\nY=2\r\n", "A", "Z", "3",
         "[A]\r\nX=1\r\n; fim de A\r\nZ=3\r\n\r\n[B]\r\nY=2\r\n"},
        {"seção só com o cabeçalho", "[A]\n\n[B]\nY=2\n", "A", "Z", "3", "[A]\nZ=3\n\n[B]\nY=2\n"},
        {"brancos no fim da seção ficam depois", "[A]\nX=1\n\n\n", "A", "Y", "2", "[A]\nX=1\nY=2\n\n\n"},
        {"seção ausente", "[A]\r\nX=1\r\n", "B", "Y", "2", "[A]\r\nX=1\r\n\r\n[B]\r\nY=2\r\n"},
        {"seção ausente, o arquivo acaba vazio", "[A]\nX=1\n\n", "B", "Y", "2", "[A]\nX=1\n\n[B]\nY=2\n"},
        {"arquivo vazio", "", "A", "X", "1", "[A]\r\nX=1\r\n"},
        {"sem fim de linha: troca", "[A]\r\nX=1", "A", "X", "2", "[A]\r\nX=2"},
        {"sem fim de linha: chave nova", "[A]\nX=1", "A", "Y", "2", "[A]\nX=1\nY=2\n"},
        {"sem fim de linha: seção nova", "[A]", "B", "Y", "2", "[A]\r\n\r\n[B]\r\nY=2\r\n"},
        {"comentários e linhas em branco", "; topo\r\n\r\n[A]\r\n; X=velho\r\nX=1\r\n\r\n; meio\r\n[B]\r\n", "A", "X",
         "2", "; topo\r\n\r\n[A]\r\n; X=velho\r\nX=2\r\n\r\n; meio\r\n[B]\r\n"},
        {"chave antes de toda seção não conta", "X=1\n[A]\n", "A", "X", "2", "X=1\n[A]\nX=2\n"},
        {"cabeçalho com comentário", "[A] ; a seção\nX=1\n", "a", "x", "2", "[A] ; a seção\nX=2\n"},
        {"aspas antigas ficam", "[A]\nX=\"velho\"\nY='v'\n", "A", "Y", "novo", "[A]\nX=\"velho\"\nY='novo'\n"},
        {"brancos nas pontas do valor: entre aspas", "[A]\nX=1\n", "A", "X", " a ", "[A]\nX=\" a \"\n"},
        {"valor entre aspas: aspas em volta", "[A]\n", "A", "X", "'a'", "[A]\nX=\"'a'\"\n"},
    };
    // The file is rewritten for each case, so no case depends on the one before it.
    for (const auto& c : casos) {
        escreve(arquivo, c.entrada);
        std::string erro;
        ASSERT_TRUE(gravaIni(arquivo, c.secao, c.chave, c.valor, erro)) << c.nome << ": " << erro;
        EXPECT_EQ(le(arquivo), c.esperado) << c.nome;
        // The "?" default separates a missing key from an empty value: the case that leaves "X="
        // must read back as "", and would give "?" if the key were not found.
        EXPECT_EQ(leIni(arquivo, c.secao, c.chave, "?", 256), c.valor) << c.nome;
    }
}

TEST_F(GravaIni, RecusasNaoTocamNoArquivo) {
    const std::string original = "[A]\r\nX=1\r\n";
    // The value is a std::string built with an explicit length where it holds a zero byte; from a
    // plain literal, "a\0b" would arrive as just "a" and be a valid value.
    struct Caso {
        const char *secao, *chave;
        std::string valor;
    } casos[] = {
        {"A", "X", "a\nb"},  {"A", "X", "a\rb"}, {"A", "X", std::string("a\0b", 3)},
        {"A]", "X", "1"},    {"A", "X]", "1"},   {"A", "X=Y", "1"},
        {"A\n", "X", "1"},   {"A", ";X", "1"},   {"A", "[X", "1"},
        {"A", "  ", "1"},    {"", "X", "1"},
    };
    escreve(arquivo, original);
    // These inputs would change the structure of the file if they were written as given: a line
    // break in the value starts another line, "A]" closes the header early, "X=Y" reads as key X,
    // ";X" is a comment and "[X" looks like a header. The file is compared after every refusal,
    // and erro is new each time, so each refusal must bring its own message.
    for (const auto& c : casos) {
        std::string erro;
        EXPECT_FALSE(gravaIni(arquivo, c.secao, c.chave, c.valor, erro)) << c.secao << "/" << c.chave;
        EXPECT_FALSE(erro.empty());
        EXPECT_EQ(le(arquivo), original);
    }
    // uma recusa não cria o arquivo
    std::string erro;
    // The path does not exist yet, and the folder listing shows that the refusal left neither the
    // file nor a temporary behind.
    EXPECT_FALSE(gravaIni(pasta + "/novo.ini", "A", "X", "a\nb", erro));
    EXPECT_EQ(nomesNaPasta(pasta), std::set<std::string>{"Ouvira.ini"});
}

TEST_F(GravaIni, ArquivoGrandeDemaisOuQueNaoEArquivo) {
    // The first two lines take 8 bytes and the last line break 1, so the file is maxArquivoIni + 9
    // bytes long.
    std::string grande = "[A]\nX=1\n" + std::string(maxArquivoIni, ';') + "\n";
    escreve(arquivo, grande);
    std::string erro;
    EXPECT_FALSE(gravaIni(arquivo, "A", "X", "2", erro));
    EXPECT_EQ(le(arquivo), grande);
    // o que passaria do limite depois de gravado também não
    std::string quase = "[A]\nX=1\n;" + std::string(maxArquivoIni - 10, ';') + "\n";
    // The sum is 9 bytes up to the ';', maxArquivoIni - 10 in the middle and 1 line break: exactly
    // the limit. Writing "123" over "1" would add 2 bytes and is refused, while "2" keeps the size
    // and passes, so the limit itself is allowed.
    ASSERT_EQ(quase.size(), maxArquivoIni);
    escreve(arquivo, quase);
    EXPECT_FALSE(gravaIni(arquivo, "A", "X", "123", erro));
    EXPECT_EQ(le(arquivo), quase);
    EXPECT_TRUE(gravaIni(arquivo, "A", "X", "2", erro)) << erro;
    // The same path is used next as a folder and then as a FIFO, so the regular file has to go
    // first.
    std::remove(arquivo.c_str());

    ASSERT_EQ(mkdir(arquivo.c_str(), 0755), 0);
    EXPECT_FALSE(gravaIni(arquivo, "A", "X", "2", erro));
    ASSERT_EQ(rmdir(arquivo.c_str()), 0);
    ASSERT_EQ(mkfifo(arquivo.c_str(), 0644), 0);
    EXPECT_FALSE(gravaIni(arquivo, "A", "X", "2", erro));  // e não espera pelo outro lado do cano
    struct stat st;
    // lstat shows that the FIFO is still there, and was not replaced by a regular file under the
    // same name.
    ASSERT_EQ(lstat(arquivo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(GravaIni, OLeitorVeOValorNovoLogoDepois) {
    escreve(arquivo, "[A]\nX=1\n");
    // utimensat takes the access time in t[0] and the modification time in t[1]; both go 60
    // seconds back.
    timespec t[2];
    clock_gettime(CLOCK_REALTIME, &t[0]);
    t[0].tv_sec -= 60;  // uma versão antiga, guardada sem o conteúdo
    t[1] = t[0];
    ASSERT_EQ(utimensat(AT_FDCWD, arquivo.c_str(), t, 0), 0);
    // This read comes before the write on purpose: it gives the reader an old version that it must
    // not return afterwards.
    EXPECT_EQ(leIni(arquivo, "A", "X", "", 81), "1");
    std::string erro;
    ASSERT_TRUE(gravaIni(arquivo, "A", "X", "2", erro)) << erro;  // o mesmo tamanho
    EXPECT_EQ(leIni(arquivo, "A", "X", "", 81), "2");
    // The two writes may fall within the same tick of the file system clock and both files have
    // the same size, so time and size alone might not tell them apart.
    ASSERT_TRUE(gravaIni(arquivo, "A", "X", "3", erro)) << erro;  // logo em seguida
    EXPECT_EQ(leIni(arquivo, "A", "X", "", 81), "3");
}

TEST_F(GravaIni, ArquivoNovoComAPastaEmCrLfEWindows1252) {
    // Neither a nor b exists yet; gravaIni has to create both before the file.
    std::string novo = pasta + "/a/b/Ouvira.ini";
    std::string erro;
    ASSERT_TRUE(gravaIni(novo, "SINTONIZA", "PAIS", "Rep\xFA" "blica", erro)) << erro;
    EXPECT_EQ(le(novo), "[SINTONIZA]\r\nPAIS=Rep\xFA" "blica\r\n");
    // umask can only be read by setting it, so it is set to 0 and put back at once.
    mode_t mascara = umask(0);
    umask(mascara);
    struct stat st;
    ASSERT_EQ(stat(novo.c_str(), &st), 0);
    // A new file gets the usual permissions, for example 0644 with a mask of 022, and not the 0600
    // that mkstemp gives to a temporary.
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~mascara);
    EXPECT_EQ(nomesNaPasta(pasta + "/a/b"), std::set<std::string>{"Ouvira.ini"});
}

// Sem espaço para o arquivo novo (o limite de tamanho de arquivo do processo,
// como um disco cheio): o original fica e nenhum temporário sobra.
TEST_F(GravaIni, InteiroOuNada) {
    // The content is over 4000 bytes, well above the 1024 byte limit set below, so a complete new
    // copy cannot be written.
    std::string original = "; as configura\xE7\xF5" "es\r\n[A]\r\nX=1\r\n" + std::string(4000, ';') + "\r\n";
    escreve(arquivo, original);
    ASSERT_EQ(chmod(arquivo.c_str(), 0640), 0);
    // The limit is set in a child because it applies to the whole process, and an unprivileged
    // process cannot raise a lowered hard limit again.
    pid_t filho = fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        // Past the limit the kernel sends SIGXFSZ, which ends the process by default. With the
        // signal ignored, the write fails with EFBIG and gravaIni can report it.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limite{1024, 1024};
        if (setrlimit(RLIMIT_FSIZE, &limite) != 0) _exit(3);
        std::string erro;
        bool gravou = gravaIni(arquivo, "A", "X", "2", erro);
        // _exit leaves without running the exit handlers or flushing the buffers inherited from
        // the test program. The code 0 means that it failed with a message, the expected result; 3
        // means that the limit could not be set.
        _exit(gravou ? 1 : erro.empty() ? 2 : 0);
    }
    int estado = 0;
    ASSERT_EQ(waitpid(filho, &estado, 0), filho);
    ASSERT_TRUE(WIFEXITED(estado));
    EXPECT_EQ(WEXITSTATUS(estado), 0) << "1: gravou; 2: falhou sem dizer por quê";
    EXPECT_EQ(le(arquivo), original);
    EXPECT_EQ(nomesNaPasta(pasta), std::set<std::string>{"Ouvira.ini"});
    // sem o limite, grava; as permissões ficam
    std::string erro;
    ASSERT_TRUE(gravaIni(arquivo, "A", "X", "2", erro)) << erro;
    struct stat st;
    ASSERT_EQ(stat(arquivo.c_str(), &st), 0);
    // With a mask of 022 a fresh file would be 0644, so 0640 shows that the mode of the old file
    // was carried over.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(leIni(arquivo, "A", "X", "", 81), "2");
    EXPECT_EQ(nomesNaPasta(pasta), std::set<std::string>{"Ouvira.ini"});
}

TEST_F(GravaIni, LinkSimbolicoGravaNoAlvo) {
    ASSERT_EQ(mkdir((pasta + "/dados").c_str(), 0755), 0);
    escreve(pasta + "/dados/real.ini", "[A]\nX=1\n");
    ASSERT_EQ(chmod((pasta + "/dados/real.ini").c_str(), 0600), 0);
    // The target is relative, so it resolves from the folder that holds the link and not from the
    // current folder of the process.
    ASSERT_EQ(symlink("dados/real.ini", arquivo.c_str()), 0);
    std::string erro;
    ASSERT_TRUE(gravaIni(arquivo, "A", "X", "2", erro)) << erro;
    EXPECT_EQ(le(pasta + "/dados/real.ini"), "[A]\nX=2\n");
    struct stat st;
    // Renaming a new file over the link path would turn the link into a regular file. lstat looks
    // at the link itself, and readlink checks that its text is the same.
    ASSERT_EQ(lstat(arquivo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    char destino[64] = {};
    // readlink does not end the text with a zero; the cleared buffer and the byte kept back do
    // that.
    ASSERT_GT(readlink(arquivo.c_str(), destino, sizeof destino - 1), 0);
    EXPECT_STREQ(destino, "dados/real.ini");
    ASSERT_EQ(stat((pasta + "/dados/real.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(nomesNaPasta(pasta + "/dados"), std::set<std::string>{"real.ini"});

    // um link para um arquivo que ainda não existe: o alvo é criado
    std::string outro = pasta + "/outro.ini";
    // The novos folder is missing too, so both it and the target are created, with the CR LF of a
    // new file.
    ASSERT_EQ(symlink((pasta + "/novos/alvo.ini").c_str(), outro.c_str()), 0);
    ASSERT_TRUE(gravaIni(outro, "A", "X", "1", erro)) << erro;
    EXPECT_EQ(le(pasta + "/novos/alvo.ini"), "[A]\r\nX=1\r\n");
    ASSERT_EQ(lstat(outro.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));

    // um link que volta para ele mesmo: erro
    std::string laco = pasta + "/laco.ini";
    // Resolving this link never reaches a file, so gravaIni must give up with an error instead of
    // following it for ever.
    ASSERT_EQ(symlink("laco.ini", laco.c_str()), 0);
    EXPECT_FALSE(gravaIni(laco, "A", "X", "1", erro));
}

namespace {

// O drive C: e o AppData do teste; apagados no fim.
class GravaConfig : public ::testing::Test {
protected:
    std::string raiz, appData;
    void SetUp() override {
        char modelo[] = "/tmp/sintoniza-gravaconfig-XXXXXX";
        raiz = mkdtemp(modelo);
        ASSERT_TRUE(defineRaiz(raiz));
        // XDG_CONFIG_HOME must be set before this fixture runs, since a std::string cannot be
        // built from a null pointer.
        appData = std::string(std::getenv("XDG_CONFIG_HOME")) + "/Ouvira";
        // This folder is outside raiz and has the same path in every test, so an Ouvira.ini left
        // there by another test would change which file gravaConfig picks.
        std::system(("rm -rf '" + appData + "'").c_str());
        esqueceIni();
    }
    void TearDown() override {
        std::system(("rm -rf '" + raiz + "' '" + appData + "'").c_str());
    }
};

}  // namespace

TEST_F(GravaConfig, SemNenhumCriaODoAppData) {
    EXPECT_EQ(leConfig(Config::pais), "");  // vazio: todos os países
    EXPECT_TRUE(leConfigSim(Config::falaTitulos));
    std::string erro;
    ASSERT_TRUE(gravaConfig(Config::pais, "BR", erro)) << erro;
    ASSERT_TRUE(gravaConfig(Config::falaTitulos, "N", erro)) << erro;
    // The last argument is a suffix joined to the key name: with "2" the key becomes CORTEFON2,
    // and the reading below has to pass the same suffix to find it.
    ASSERT_TRUE(gravaConfig(Config::corteFon, "300", erro, "2")) << erro;
    EXPECT_EQ(le(appData + "/Ouvira.ini"),
              "[SINTONIZA]\r\nPAIS=BR\r\nFALATITULOS=N\r\n\r\n[SINTETIZADOR]\r\nCORTEFON2=300\r\n");
    EXPECT_FALSE(existeArquivoHost(raiz + "/windows/Ouvira.ini"));
    EXPECT_EQ(leConfig(Config::pais), "BR");
    EXPECT_FALSE(leConfigSim(Config::falaTitulos));
    EXPECT_EQ(leConfigNumero(Config::corteFon, "2"), 300);
}

TEST_F(GravaConfig, NoDaPastaDoWindowsQuandoEleQueExiste) {
    ASSERT_EQ(mkdir((raiz + "/windows").c_str(), 0755), 0);
    // The file uses only LF, so the PAIS line added to it must end in LF as well, unlike in a file
    // created from nothing.
    escreve(raiz + "/windows/Ouvira.ini", "[SINTONIZA]\nLEITOR=less\n");
    std::string erro;
    ASSERT_TRUE(gravaConfig(Config::pais, "Portugal", erro)) << erro;
    EXPECT_EQ(le(raiz + "/windows/Ouvira.ini"), "[SINTONIZA]\nLEITOR=less\nPAIS=Portugal\n");
    EXPECT_EQ(leConfig(Config::pais), "Portugal");
    EXPECT_FALSE(existeArquivoHost(appData + "/Ouvira.ini"));

    // com os dois, vale o do AppData (o que leConfig lê primeiro)
    ASSERT_EQ(std::system(("mkdir -p '" + appData + "'").c_str()), 0);
    // Section and key are in lower case and the value is empty: the match ignores case, so Angola
    // fills the existing line and no second key appears.
    escreve(appData + "/Ouvira.ini", "[sintoniza]\r\npais=\r\n");
    ASSERT_TRUE(gravaConfig(Config::pais, "Angola", erro)) << erro;
    EXPECT_EQ(le(appData + "/Ouvira.ini"), "[sintoniza]\r\npais=Angola\r\n");
    // The Windows folder file keeps Portugal while leConfig returns Angola, which shows that
    // writing and reading pick the same file when both exist.
    EXPECT_EQ(le(raiz + "/windows/Ouvira.ini"), "[SINTONIZA]\nLEITOR=less\nPAIS=Portugal\n");
    EXPECT_EQ(leConfig(Config::pais), "Angola");
}
