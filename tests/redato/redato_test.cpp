// O redato de verdade, guiado por teclas e conferido pelo registro: na frente
// texto (teclas pela entrada padrão) e no terminal, dentro de um tmux próprio.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "tests/frentes/apoio.h"
#include "tests/redato/processo.h"

namespace {

using Falas = std::vector<std::string>;
namespace t = tecla;

// O relatório de exemplo (54 linhas) e algumas das suas linhas, em UTF-8.
const std::string primeira = "Sintoniza - dados encontrados na pesquisa por rock nacional";

// Sem o que o ambiente de fora possa trazer de um programa pai.
const std::vector<std::string> semPai = {"SINTONIZA_CONSOLE=", "SINTONIZA_AUDIO=", "SINTONIZA_RAIZ=",
                                         "SINTONIZA_REGISTRO=", "SINTONIZA_LEITOR=", "DISPLAY=", "WAYLAND_DISPLAY="};

// Gives each test its own folder with a copy of the report, a log file, an output file and a drive
// root. Tests judge the program by its log: lines start with a kind such as "fala: ", "letra: ",
// "som: " or "titulo: ", and helpers pick lines out by that prefix.
class Redato : public ::testing::Test {
protected:
    void SetUp() override {
        // GoogleTest builds a new fixture object for each test, so the counter must be static to
        // outlive it. Derived fixtures inherit this SetUp and share the count, which keeps their
        // folders apart too.
        static int n = 0;
        pasta = pastaTemporaria() + "/redato-" + std::to_string(++n);
        raiz = pasta + "/c";
        registro = pasta + "/registro.txt";
        relatorio = pasta + "/radios.info";
        saida = pasta + "/saida.txt";
        // Creating the root with -p also creates its parent, the folder that the report is copied
        // into next.
        executa({"mkdir", "-p", raiz});
        std::filesystem::copy_file(RELATORIO, relatorio);
    }
    // Everything is set on the command line here, so together with semPai the result does not
    // depend on the shell that runs the tests.
    std::vector<std::string> argumentos(const std::string& arquivo) {
        return {REDATO, "--console=texto", "--audio=nulo", "--raiz=" + raiz, "--registro=" + registro, arquivo};
    }
    // Inicia e espera a primeira linha falada.
    std::unique_ptr<ProgramaTexto> abre(const std::string& arquivo, std::vector<std::string> ambiente = semPai) {
        auto p = std::make_unique<ProgramaTexto>(argumentos(arquivo), ambiente, registro, saida);
        // EXPECT rather than ASSERT: a fatal assertion needs a function returning void. On failure
        // the log is printed and the test carries on with the program as it is.
        EXPECT_TRUE(p->esperaRegistro("fala: ", 1)) << leArquivo(registro);
        return p;
    }
    // The mark has to come before the key, or earlier speech would count as the answer. With no
    // prefix given, desdeAMarca yields the spoken lines without "fala: ".
    Falas ouve(ProgramaTexto& p, const std::string& tecla) {
        p.marca();
        p.tecla(tecla);
        return p.desdeAMarca();
    }
    std::string pasta, raiz, registro, relatorio, saida;
};

// O registro sem as linhas da voz ("voz: velocidade 3", a cada partida da fala).
std::vector<std::string> semVoz(std::vector<std::string> l) {
    l.erase(std::remove_if(l.begin(), l.end(), [](const std::string& x) { return x.rfind("voz: ", 0) == 0; }), l.end());
    return l;
}

TEST_F(Redato, LinhasPalavrasCaracteresEPosicao) {
    auto p = abre(relatorio);
    EXPECT_EQ(semVoz(p->registro())[0], "titulo: redato - radios.info");
    EXPECT_EQ(p->desdeAMarca(), Falas{primeira});
    EXPECT_EQ(ouve(*p, t::abaixo), Falas{"em branco"});
    EXPECT_EQ(ouve(*p, t::abaixo), Falas{"Modelo do documento:"});
    EXPECT_EQ(ouve(*p, t::ctrlDireita), Falas{"do"});
    EXPECT_EQ(ouve(*p, t::ctrlDireita), Falas{"documento"});
    EXPECT_EQ(ouve(*p, t::ctrlEsquerda), Falas{"do"});
    // setas laterais, Home e End falam o caractere (as setas são as do editor de linha)
    p->marca();
    for (const auto& k : {t::direita, t::direita, t::fim, t::inicio}) p->tecla(k);
    EXPECT_EQ(p->desdeAMarca("letra: "), (Falas{"d", "o", ":", "M"}));
    EXPECT_EQ(ouve(*p, t::ctrl('k')), Falas{"linha 3 de 54, coluna 1"});
    // só leitura: colar e apagar dão bip e não mudam a linha (Ctrl+F1, do editor, a fala inteira)
    p->marca();
    p->tecla(t::ctrl('v'));
    p->tecla("\x7f");
    EXPECT_EQ(p->desdeAMarca("som: "), (Falas{"bip", "bip"}));
    EXPECT_EQ(ouve(*p, "\x1b[1;5P"), Falas{"Modelo do documento:"});
    EXPECT_EQ(ouve(*p, t::acima), Falas{"em branco"});
    EXPECT_EQ(ouve(*p, t::paginaAbaixo), Falas{"-"});  // 24 linhas abaixo: a linha 26
    EXPECT_EQ(ouve(*p, t::ctrlFim), Falas{"42% resolvido"});
    p->marca();
    p->tecla(t::abaixo);  // depois da última: bip, nada falado
    EXPECT_EQ(p->desdeAMarca("som: "), Falas{"bip"});
    EXPECT_EQ(p->desdeAMarca(), Falas{});
    EXPECT_EQ(ouve(*p, t::paginaAcima), Falas{"Porto Alegre"});
    // uma linha de hífens é dita como três
    for (int i = 0; i < 20; ++i) p->tecla(t::acima);
    EXPECT_EQ(ouve(*p, t::acima), Falas{"---"});
    EXPECT_EQ(ouve(*p, t::ctrlInicio), Falas{primeira});
    p->tecla(t::esc);
    int st = p->termina();
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 0);
}

// A paragraph key speaks up to three non-blank lines of the paragraph it lands on. The second
// radio has an empty genre line, so its third spoken line is "+"; splitting at every blank line
// would cut that radio in two.
TEST_F(Redato, ParagrafosSaoRadiosMesmoComGeneroVazio) {
    auto p = abre(relatorio);
    EXPECT_EQ(ouve(*p, t::ctrlAbaixo), (Falas{"Modelo do documento:", "Nome da rádio", "Cidade"}));
    EXPECT_EQ(ouve(*p, t::ctrlAbaixo), (Falas{"1. Rádio A/B", "Rio de Janeiro", "Rock, Pop Rock"}));
    EXPECT_EQ(ouve(*p, t::ctrlAbaixo), (Falas{"2. Rock Brasil", "São Paulo", "+"}));
    EXPECT_EQ(ouve(*p, t::ctrlAbaixo), (Falas{"3. Guitarra FM", "Brasília", "Rock"}));
    p->tecla(t::abaixo);
    p->tecla(t::abaixo);
    // no meio de um parágrafo: o começo dele; no começo: o anterior
    EXPECT_EQ(ouve(*p, t::ctrlAcima), (Falas{"3. Guitarra FM", "Brasília", "Rock"}));
    EXPECT_EQ(ouve(*p, t::ctrlAcima), (Falas{"2. Rock Brasil", "São Paulo", "+"}));
    p->tecla(t::ctrlFim);
    EXPECT_EQ(ouve(*p, t::ctrlAcima), (Falas{"---", "Streamings encontrados: 3, num total de 7", "42% resolvido"}));
    p->marca();
    p->tecla(t::ctrlAbaixo);
    EXPECT_EQ(p->desdeAMarca("som: "), Falas{"bip"});
    p->tecla(t::esc);
    EXPECT_NE(p->termina(), -1);
}

TEST_F(Redato, BuscaSemCaixaNemAcentosRepeteENaoEncontra) {
    auto p = abre(relatorio);
    EXPECT_EQ(ouve(*p, t::ctrl('f')), Falas{"Procurar"});
    p->tecla("sao PAULO");
    EXPECT_EQ(ouve(*p, t::enter), Falas{"São Paulo"});
    EXPECT_EQ(ouve(*p, t::ctrl('k')), Falas{"linha 18 de 54, coluna 1"});
    // F5 pergunta com o último texto, e o diz; o que se digita primeiro o troca
    EXPECT_EQ(ouve(*p, t::f5), (Falas{"Procurar", "sao PAULO"}));
    p->tecla("GUITARRA");
    EXPECT_EQ(ouve(*p, t::enter), Falas{"3. Guitarra FM"});
    EXPECT_EQ(ouve(*p, t::ctrl('k')), Falas{"linha 23 de 54, coluna 4"});
    EXPECT_EQ(ouve(*p, t::f3), Falas{"http://127.0.0.1:{PORTA}/play/guitarra"});
    EXPECT_EQ(ouve(*p, t::ctrlF5), Falas{"Não encontrado."});
    EXPECT_EQ(ouve(*p, t::ctrl('k')), Falas{"linha 27 de 54, coluna 31"});
    // Esc na pergunta desiste sem mover
    p->tecla(t::ctrl('f'));
    p->tecla("rock");
    EXPECT_EQ(ouve(*p, t::esc), Falas{});
    EXPECT_EQ(ouve(*p, t::ctrl('k')), Falas{"linha 27 de 54, coluna 31"});
    p->tecla(t::esc);
    EXPECT_NE(p->termina(), -1);
}

TEST_F(Redato, LeAteOFimEDizAPosicao) {
    auto p = abre(relatorio);
    p->tecla(t::ctrlFim);
    for (int i = 0; i < 3; ++i) p->tecla(t::acima);
    EXPECT_EQ(ouve(*p, "+"), (Falas{"http://127.0.0.1:{PORTA}/play/alternativa", "---",
                                    "Streamings encontrados: 3, num total de 7", "42% resolvido"}));
    EXPECT_EQ(ouve(*p, t::ctrl('k')), Falas{"linha 54 de 54, coluna 1"});
    p->tecla(t::esc);
    EXPECT_NE(p->termina(), -1);
}

TEST_F(Redato, EnterNumaRadioSemStreamingENoCabecalho) {
    auto p = abre(relatorio);
    p->tecla(t::ctrl('f'));
    p->tecla("guitarra");
    p->tecla(t::enter);
    EXPECT_EQ(ouve(*p, t::enter), Falas{"Guitarra FM: streaming não encontrado."});
    p->tecla(t::ctrlInicio);
    EXPECT_EQ(ouve(*p, t::enter), Falas{"Nenhuma rádio nesta linha."});
    p->tecla(t::esc);
    EXPECT_NE(p->termina(), -1);
}

struct CasoFalha {
    // Becomes the end of the test's name, where GoogleTest accepts ASCII letters, digits and
    // underscores, so no accents or spaces.
    const char* nome;
    std::string arquivo;  // relativo à pasta do teste
    std::string motivo;
};

// GoogleTest finds this by argument type and prints the case name instead of the raw bytes of the
// struct.
[[maybe_unused]] void PrintTo(const CasoFalha& c, std::ostream* os) { *os << c.nome; }

class RedatoNaoAbre : public Redato, public ::testing::WithParamInterface<CasoFalha> {};

TEST_P(RedatoNaoAbre, DizOMotivoETerminaComErro) {
    executa({"mkdir", "-p", pasta + "/pasta"});
    mkfifo((pasta + "/cano").c_str(), 0600);
    ProgramaTexto p(argumentos(pasta + "/" + GetParam().arquivo), semPai, registro, saida);
    int st = p.termina();
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 1);
    Falas f = p.desdeAMarca();
    ASSERT_EQ(f.size(), 1u) << leArquivo(registro);
    // o caminho como foi dado na linha de comando
    EXPECT_EQ(f[0].rfind("Não foi possível abrir " + pasta + "/", 0), 0u) << f[0];
    EXPECT_NE(f[0].find(GetParam().arquivo + ": " + GetParam().motivo + "."), std::string::npos) << f[0];
}

INSTANTIATE_TEST_SUITE_P(Casos, RedatoNaoAbre,
                         ::testing::Values(CasoFalha{"Inexistente", "nada.txt", "o arquivo não existe"},
                                           CasoFalha{"Pasta", "pasta", "é uma pasta, não um arquivo"},
                                           CasoFalha{"Cano", "cano", "não é um arquivo comum"}),
                         [](const ::testing::TestParamInfo<CasoFalha>& i) { return std::string(i.param.nome); });

TEST_F(Redato, UsaAsEscolhasDoProgramaPai) {
    // o registro do pai continua; o drive C: e o som vêm do pai
    std::ofstream(registro) << "pai: antes\n";
    std::string texto = pasta + "/acao.txt";
    std::ofstream(texto, std::ios::binary) << "A\xC3\xA7\xC3\xA3o\r\nsegunda\r\n";
    std::string wav = pasta + "/som.wav";
    std::vector<std::string> ambiente = semPai;
    ambiente.insert(ambiente.end(), {"SINTONIZA_CONSOLE=texto", "SINTONIZA_AUDIO=arquivo:" + wav,
                                     "SINTONIZA_RAIZ=" + raiz, "SINTONIZA_REGISTRO=" + registro});
    ProgramaTexto p({REDATO, texto}, ambiente, registro, saida);
    ASSERT_TRUE(p.esperaRegistro("fala: ", 1)) << leArquivo(registro);
    p.tecla(t::esc);
    EXPECT_NE(p.termina(), -1);
    std::vector<std::string> l = semVoz(p.registro());
    ASSERT_GE(l.size(), 3u);
    EXPECT_EQ(l[0], "pai: antes");
    EXPECT_EQ(l[1], "titulo: redato - acao.txt");
    EXPECT_EQ(l[2], "fala: Ação");
    EXPECT_NE(leArquivo(saida).find("Ação\nsegunda\n"), std::string::npos);
    struct stat st;
    EXPECT_EQ(stat((raiz + "/ovbase/som/letras").c_str(), &st), 0);  // o kit foi para o drive do pai
    EXPECT_GT(leArquivo(wav).size(), 44u + 2205u);
}

// With cat as the reader, the copy it receives ends up in the captured output. TMPDIR points to an
// empty folder of this test, so a leftover copy would show. The program ends without Esc and
// speaks nothing.
TEST_F(Redato, LeitorConfiguradoRecebeUmaCopiaQueDepoisSome) {
    std::string tmp = pasta + "/tmp";
    executa({"mkdir", "-p", tmp});
    std::vector<std::string> ambiente = semPai;
    ambiente.insert(ambiente.end(), {"SINTONIZA_LEITOR=cat", "TMPDIR=" + tmp});
    ProgramaTexto p(argumentos(relatorio), ambiente, registro, saida);
    int st = p.termina();
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 0);
    std::string visto = leArquivo(saida);
    // The match must be at position 0: nothing may be printed before the reader's output.
    EXPECT_EQ(visto.rfind(primeira + "\n\nModelo do documento:\nNome da rádio\n", 0), 0u) << visto;
    EXPECT_NE(visto.find("\n42% resolvido\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
    EXPECT_EQ(p.desdeAMarca(), Falas{});
}

TEST_F(Redato, LeitorQueNaoComecaEhDitoEOTextoFicaAqui) {
    std::string tmp = pasta + "/tmp";
    executa({"mkdir", "-p", tmp});
    std::vector<std::string> ambiente = semPai;
    ambiente.insert(ambiente.end(), {"SINTONIZA_LEITOR=leitor-que-nao-existe", "TMPDIR=" + tmp});
    auto p = abre(relatorio, ambiente);
    // abre waits for one spoken line, but two are due here: the warning and then the first line of
    // the text.
    ASSERT_TRUE(p->esperaRegistro("fala: ", 2));
    EXPECT_EQ(p->desdeAMarca(),
              (Falas{"Não foi possível iniciar o leitor leitor-que-nao-existe; o texto fica aqui.", primeira}));
    // Checked while the program still runs, so the copy must be gone as soon as the reader fails
    // to start.
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
    p->tecla(t::esc);
    EXPECT_NE(p->termina(), -1);
}

// --- no terminal ----------------------------------------------------------------------------

class RedatoNoTerminal : public Redato {
protected:
    // The screen is 80 by 25. The echo leaves the exit code visible for telaTem, and the sleep
    // keeps the session open long enough to read it.
    bool inicia(const std::string& audio = "nulo", const std::string& ambiente = "") {
        return tmux.sessao(80, 25, "env -u DISPLAY -u WAYLAND_DISPLAY -u SINTONIZA_REGISTRO " + ambiente + " " +
                                       std::string(REDATO) + " --console=terminal --audio=" + audio +
                                       " --raiz=" + raiz + " --registro=" + registro + " " + relatorio +
                                       "; echo SAIU $?; sleep 60");
    }
    // Polls the screen until the text shows up. Rows count from 0, so 24 is the bottom one; a
    // negative row accepts any.
    bool telaTem(const std::string& texto, int linha = -1) {
        return aguarda([&] {
            std::vector<std::string> t = tmux.tela();
            for (int i = 0; i < static_cast<int>(t.size()); ++i)
                if ((linha < 0 || i == linha) && t[static_cast<size_t>(i)].find(texto) != std::string::npos)
                    return true;
            return false;
        });
    }
    // Reads the whole log again on each call, so the count runs from the program's start and not
    // from a mark.
    Falas falas() {
        Falas r;
        for (const auto& l : linhasDe(leArquivo(registro)))
            if (l.rfind("fala: ", 0) == 0) r.push_back(l.substr(6));
        return r;
    }
    // n is a running total, not the number of new lines: after the opening line, a key that speaks
    // three lines calls for 4.
    bool esperaFalas(size_t n, int ms = 10000) {
        return aguarda([&] { return falas().size() >= n; }, ms);
    }
    ServidorTmux tmux;
};

TEST_F(RedatoNoTerminal, PaginaEstadoBuscaESaida) {
    ASSERT_TRUE(inicia());
    ASSERT_TRUE(telaTem(primeira, 0));
    ASSERT_TRUE(telaTem("3. Guitarra FM", 22));
    ASSERT_TRUE(telaTem(" radios.info - linha 1 de 54", 24));
    tmux.teclas({"C-Down"});
    ASSERT_TRUE(telaTem("linha 3 de 54", 24));
    ASSERT_TRUE(esperaFalas(4));
    tmux.teclas({"C-f"});
    ASSERT_TRUE(telaTem("Procurar:", 24));
    tmux.teclas({"garagem"}, true);
    ASSERT_TRUE(telaTem("Procurar: garagem", 24));
    tmux.teclas({"Enter"});
    // a linha 29 fica na segunda página, na 5.ª linha da tela
    ASSERT_TRUE(telaTem("linha 29 de 54", 24));
    ASSERT_TRUE(telaTem("4. Garagem", 4));
    // Four so far, plus "Procurar" and the line found, make six.
    ASSERT_TRUE(esperaFalas(6));
    EXPECT_EQ(falas().back(), "4. Garagem");
    tmux.teclas({"Escape"});
    EXPECT_TRUE(telaTem("SAIU 0"));
}

// A leitura contínua com som em tempo real (o SDL grava num arquivo no ritmo
// do relógio): uma tecla só para a leitura e não anda.
TEST_F(RedatoNoTerminal, TeclaParaALeituraContinuaSemFazerMaisNada) {
    ASSERT_TRUE(inicia("sdl", "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + pasta + "/disco.raw"));
    ASSERT_TRUE(esperaFalas(1));
    tmux.teclas({"+"});
    // The opening line plus three from the reading, so the key surely arrives while it is under
    // way. The longer limit allows for sound played in real time.
    ASSERT_TRUE(esperaFalas(4, 30000));
    tmux.teclas({"Down"});
    size_t paradas = 0;
    // depois da tecla, nenhuma linha nova; a posição é a da linha em que parou
    ASSERT_TRUE(aguarda([&] {
        // The wait ends when two readings in a row give the same count. The first cannot match, as
        // paradas starts at 0 and at least four lines exist.
        size_t n = falas().size();
        bool igual = n == paradas;
        paradas = n;
        return igual;
    }));
    // Two equal readings could just fall within one long line, so a further pause confirms that
    // nothing more is spoken.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    size_t n = falas().size();
    ASSERT_EQ(n, paradas);
    ASSERT_LT(n, 20u);  // não leu até o fim
    tmux.teclas({"C-k"});
    ASSERT_TRUE(esperaFalas(n + 1));
    // n falas: a primeira linha, e a leitura da linha 1 até a linha n - 1
    EXPECT_EQ(falas().back().rfind("linha " + std::to_string(n - 1) + " de 54", 0), 0u) << falas().back();
    tmux.teclas({"Escape"});
    EXPECT_TRUE(telaTem("SAIU 0"));
}

}  // namespace
