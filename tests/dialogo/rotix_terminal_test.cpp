// Um script de verdade no terminal, dentro de um tmux próprio: LE lê a linha
// que o usuário digita, corrige com as setas, apaga uma palavra, copia e cola;
// LE TECLA devolve o prefixo dos modificadores. Texto colado além do buffer de
// teclas chega inteiro; a tela fica no terminal depois do fim; os avisos das
// bibliotecas de som vão para o registro; um terminal pequeno avisa e segue o
// cursor; o programa mostrado não deixa a sua tela no histórico. E a frente
// texto com a entrada por um cano.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <fstream>

#include "tests/frentes/apoio.h"

namespace {

std::string aparado(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\n')) s.pop_back();
    return s;
}

class RotixNoTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        static int n = 0;
        pasta = pastaTemporaria() + "/rotix-" + std::to_string(++n);
        raiz = pasta + "/c";
        script = pasta + "/le.cmd";
        executa({"mkdir", "-p", raiz});
    }
    void escreveScript(const std::string& texto) { std::ofstream(script) << texto; }
    std::string comando(const std::string& opcoes = "--audio=nulo") {
        return "env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(ROTIX) + " --console=terminal " + opcoes +
               " --raiz=" + raiz + " --registro=" + pasta + "/registro " + script;
    }
    bool inicia(int colunas = 80, int linhas = 25) { return tmux.sessao(colunas, linhas, "exec " + comando()); }
    // O programa e depois o shell, que anota o fim e fica na tela normal.
    bool iniciaComShell(const std::string& opcoes = "--audio=nulo") {
        return tmux.sessao(80, 25, comando(opcoes) + "; echo \"DE-VOLTA $?\"; sleep 60");
    }
    std::string registro() { return leArquivo(pasta + "/registro"); }
    int linhaCom(const std::vector<std::string>& tela, const std::string& texto) {
        for (size_t i = 0; i < tela.size(); ++i)
            if (tela[i].find(texto) != std::string::npos) return static_cast<int>(i);
        return -1;
    }
    bool telaTem(const std::string& texto) {
        return aguarda([&] {
            for (const std::string& l : tmux.tela())
                if (l.find(texto) != std::string::npos) return true;
            return false;
        });
    }
    std::string resultado() {
        std::string r;
        aguarda([&] {
            r = leArquivo(raiz + "/resultado.txt");
            return r.find("fim") != std::string::npos;
        });
        return r;
    }
    ServidorTmux tmux;
    std::string pasta, raiz, script;
};

TEST_F(RotixNoTerminal, LeLinhaEditadaComSetasPalavraECola) {
    escreveScript(
        "escreve \"Digite:\"\r\n"
        "le x\r\n"
        "abre #1 \"c:\\resultado.txt\" &\r\n"
        "escreve #1 \"[\" x \"]\"\r\n"
        "escreve \"Linha: [\" x \"]\"\r\n"
        "le tecla k\r\n"
        "escreve #1 k\r\n"
        "escreve #1 \"fim\"\r\n"
        "fecha #1\r\n");
    ASSERT_TRUE(inicia());
    ASSERT_TRUE(telaTem("Digite:"));
    tmux.teclas({"bom dia"}, true);
    ASSERT_TRUE(telaTem("bom dia"));
    tmux.teclas({"C-c"});                  // copia o campo inteiro
    tmux.teclas({" tarde"}, true);
    ASSERT_TRUE(telaTem("bom dia tarde"));
    tmux.teclas({"C-h"});                  // Ctrl+Retrocesso: apaga a palavra
    tmux.teclas({"BSpace"});
    tmux.teclas({"End", "C-v"});           // cola no fim
    tmux.teclas({"Home", "Right", "Right", "Right", "Right"});
    tmux.teclas({"X"}, true);
    ASSERT_TRUE(telaTem("bom Xdia"));
    tmux.teclas({"Enter"});
    ASSERT_TRUE(telaTem("Linha: ["));
    tmux.teclas({"C-a"});
    std::vector<std::string> linhas = linhasDe(resultado());
    ASSERT_EQ(linhas.size(), 3u) << resultado();
    EXPECT_EQ(aparado(linhas[0]), "[bom Xdiabom dia]");
    EXPECT_EQ(aparado(linhas[1]), "010#1");  // Ctrl+A com o prefixo Shift, Ctrl, Alt
}


// Cem caracteres colados de uma vez, mais que o buffer de 64 teclas, e o Enter.
const std::string cemCaracteres = [] {
    std::string s;
    for (int i = 0; i < 10; ++i) s += "0123456789";
    return s;
}();

const char* scriptLe =
    "escreve \"Digite:\"\r\n"
    "le x\r\n"
    "abre #1 \"c:\\resultado.txt\" &\r\n"
    "escreve #1 \"[\" x \"]\"\r\n"
    "escreve #1 \"fim\"\r\n"
    "fecha #1\r\n";

TEST_F(RotixNoTerminal, TextoColadoAlemDoBufferDeTeclasChegaInteiro) {
    escreveScript(scriptLe);
    ASSERT_TRUE(inicia());
    ASSERT_TRUE(telaTem("Digite:"));
    tmux.teclas({cemCaracteres}, true);
    tmux.teclas({"Enter"});
    std::vector<std::string> linhas = linhasDe(resultado());
    ASSERT_FALSE(linhas.empty());
    EXPECT_EQ(aparado(linhas[0]), "[" + cemCaracteres + "]");
}

TEST_F(RotixNoTerminal, TelaContinuaNoTerminalDepoisDoFim) {
    escreveScript(
        "escreve \"Mensagem antes do fim\"\r\n"
        "comando_que_nao_existe\r\n");
    ASSERT_TRUE(iniciaComShell());
    // o relatório do erro espera o Enter
    ASSERT_TRUE(telaTem("Erro de execu\xC3\xA7\xC3\xA3o na linha 2"));
    tmux.teclas({"Enter"});
    std::vector<std::string> t;
    ASSERT_TRUE(aguarda([&] {
        t = tmux.tela();
        return linhaCom(t, "DE-VOLTA") >= 0;
    }));
    EXPECT_EQ(tmux.formato("#{alternate_on}"), "0");
    int mensagem = linhaCom(t, "Mensagem antes do fim"), erro = linhaCom(t, "Erro de execu\xC3\xA7\xC3\xA3o na linha 2");
    EXPECT_GE(mensagem, 0) << "a tela do programa ficou no terminal";
    EXPECT_GT(erro, mensagem);
    EXPECT_GT(linhaCom(t, "DE-VOLTA"), erro);
}

// O programa mostrado por EXECUTA (o redato) devolve o terminal sem deixar a
// sua última página nem a linha de estado no histórico: ao fim, só a última
// tela do programa que o iniciou.
TEST_F(RotixNoTerminal, OProgramaMostradoNaoDeixaASuaTelaNoHistorico) {
    {
        std::ofstream texto(raiz + "/texto.txt");
        for (int i = 1; i <= 60; ++i) texto << "linha do texto " << i << "\r\n";
    }
    escreveScript("escreve \"Antes do visualizador\"\r\n"
                  "executa \"" + std::string(REDATO) + " c:\\texto.txt\"\r\n"
                  "escreve \"Depois do visualizador\"\r\n"
                  "le tecla k\r\n");
    ASSERT_TRUE(iniciaComShell());
    ASSERT_TRUE(telaTem("texto.txt - linha 1 de 60"));
    tmux.teclas({"NPage"});
    ASSERT_TRUE(telaTem("texto.txt - linha 25 de 60"));
    tmux.teclas({"Escape"});
    ASSERT_TRUE(telaTem("Depois do visualizador"));
    tmux.teclas({"x"});
    ASSERT_TRUE(telaTem("DE-VOLTA 0"));
    std::vector<std::string> historico = tmux.tmux({"capture-pane", "-p", "-S", "-", "-t", "t"});
    std::string tudo;
    for (const auto& l : historico) tudo += l + "\n";
    EXPECT_EQ(tudo.find("linha do texto"), std::string::npos) << tudo;
    EXPECT_EQ(tudo.find("texto.txt - linha"), std::string::npos) << tudo;
    int antes = linhaCom(historico, "Antes do visualizador"), depois = linhaCom(historico, "Depois do visualizador");
    EXPECT_GE(antes, 0) << tudo;
    EXPECT_GT(depois, antes) << tudo;
    EXPECT_GT(linhaCom(historico, "DE-VOLTA 0"), depois) << tudo;
}

TEST_F(RotixNoTerminal, SemSomOsAvisosDasBibliotecasVaoParaORegistro) {
    escreveScript(
        "escreve \"Pronto\"\r\n"
        "fala \"teste de som\"\r\n"
        "le tecla k\r\n");
    ASSERT_TRUE(iniciaComShell("--audio=sdl"));
    ASSERT_TRUE(telaTem("Pronto"));
    ASSERT_TRUE(aguarda([&] { return registro().find("fala: teste de som") != std::string::npos; }));
    auto semAlsa = [](const std::vector<std::string>& tela) {
        for (const auto& l : tela)
            if (l.find("ALSA") != std::string::npos || l.find("sem dispositivo") != std::string::npos) return false;
        return true;
    };
    EXPECT_TRUE(semAlsa(tmux.tela())) << "nada foi pintado por cima da tela";
    tmux.teclas({"x"});
    std::vector<std::string> t;
    ASSERT_TRUE(aguarda([&] {
        t = tmux.tela();
        return linhaCom(t, "DE-VOLTA") >= 0;
    }));
    for (const auto& l : t) EXPECT_EQ(l.find("ALSA lib"), std::string::npos) << l;
    if (registro().find("sem dispositivo de som") == std::string::npos) GTEST_SKIP() << "esta máquina tem som";
    // o aviso do próprio programa aparece depois da saída; os das bibliotecas ficam no registro
    EXPECT_GE(linhaCom(t, "rotix: sem dispositivo de som"), 0);
    EXPECT_NE(registro().find("erro: rotix: sem dispositivo de som"), std::string::npos);
}

TEST_F(RotixNoTerminal, TerminalPequenoAvisaEMostraALinhaDoCursor) {
    escreveScript(
        "seja n 0\r\n"
        "enquanto n < 23\r\n"
        "seja n (n + 1)\r\n"
        "escreve \"linha \" n\r\n"
        "fim enquanto\r\n"
        "escreve \"Pergunta:\"\r\n"
        "le x\r\n"
        "abre #1 \"c:\\resultado.txt\" &\r\n"
        "escreve #1 \"[\" x \"]\"\r\n"
        "escreve #1 \"fim\"\r\n"
        "fecha #1\r\n");
    ASSERT_TRUE(inicia(60, 20));
    ASSERT_TRUE(telaTem("Pergunta:"));
    std::vector<std::string> t = tmux.tela();
    ASSERT_EQ(t.size(), 20u);
    EXPECT_EQ(aparado(t[19]), "Terminal de 60 x 20: aumente para 80 x 25.") << "o aviso escrito";
    EXPECT_EQ(aparado(t[18 - 1]), "Pergunta:");
    EXPECT_EQ(tmux.formato("#{cursor_y}"), "18") << "a linha do cursor (25 da tela) aparece";
    EXPECT_NE(registro().find("fala: Terminal de 60 por 20, menor que 80 por 25."), std::string::npos)
        << "o aviso falado";
    tmux.teclas({"abc"}, true);
    ASSERT_TRUE(telaTem("abc"));
    // maior: a tela inteira, sem aviso
    tmux.redimensiona(80, 25);
    ASSERT_TRUE(aguarda([&] {
        t = tmux.tela();
        return t.size() == 25 && aparado(t[24]) == "abc";
    }));
    EXPECT_EQ(aparado(t[0]), "linha 1");
    EXPECT_EQ(linhaCom(t, "aumente"), -1);
    tmux.teclas({"Enter"});
    EXPECT_EQ(aparado(linhasDe(resultado())[0]), "[abc]");
}

// --- a frente texto com a entrada por um cano -----------------------------------------------------

struct CasoTexto {
    const char* nome;
    const char* script;
    std::string entrada;
    std::string arquivo;  // resultado.txt
    std::string naSaida;  // trecho da saída padrão
};

[[maybe_unused]] void PrintTo(const CasoTexto& c, std::ostream* os) { *os << c.nome; }

const CasoTexto casosTexto[] = {
    {"CemCaracteresEEnter", scriptLe, cemCaracteres + "\n", "[" + cemCaracteres + "]\r\nfim\r\n", cemCaracteres},
    {"BrancosDigitadosTemEco", scriptLe, "  rock  nacional\n", "[  rock  nacional]\r\nfim\r\n", "  rock  nacional\n"},
    // a tecla chegou antes do fim da entrada: é lida antes que o fim feche o programa
    {"TeclaAntesDoFimDaEntrada",
     "le tecla k\r\nabre #1 \"c:\\resultado.txt\" &\r\nescreve #1 k\r\nescreve #1 \"fim\"\r\nfecha #1\r\n", "s",
     "000#115\r\nfim\r\n", ""},
};

class RotixNoTexto : public RotixNoTerminal, public ::testing::WithParamInterface<CasoTexto> {};

TEST_P(RotixNoTexto, EntradaPorCano) {
    const CasoTexto& c = GetParam();
    escreveScript(c.script);
    std::ofstream(pasta + "/entrada", std::ios::binary) << c.entrada;
    int status = -1;
    std::string saida = executa({"sh", "-c",
                                 "exec " + std::string(ROTIX) + " --console=texto --audio=nulo --raiz=" + raiz + " " +
                                     script + " < " + pasta + "/entrada"},
                                &status);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(leArquivo(raiz + "/resultado.txt"), c.arquivo);
    EXPECT_NE(saida.find(c.naSaida), std::string::npos) << saida;
}

INSTANTIATE_TEST_SUITE_P(Casos, RotixNoTexto, ::testing::ValuesIn(casosTexto),
                         [](const ::testing::TestParamInfo<CasoTexto>& i) { return std::string(i.param.nome); });

}  // namespace
