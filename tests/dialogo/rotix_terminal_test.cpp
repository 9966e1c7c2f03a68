// Um script de verdade no terminal, dentro de um tmux próprio: LE lê a linha
// que o usuário digita, corrige com as setas, apaga uma palavra, copia e cola;
// LE TECLA devolve o prefixo dos modificadores.
#include <gtest/gtest.h>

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
    bool inicia() {
        return tmux.sessao(80, 25, "exec env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(ROTIX) +
                                       " --console=terminal --audio=nulo --raiz=" + raiz + " " + script);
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

}  // namespace
