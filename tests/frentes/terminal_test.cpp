// A frente terminal de verdade, dentro de um tmux próprio: o padrão aparece
// no lugar certo, um terminal pequeno só recorta, SIGWINCH redesenha.
#include <gtest/gtest.h>

#include "tests/frentes/apoio.h"

namespace {

const std::string programa = MOSTRA_CONSOLE;

std::string aparado(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

class TerminalReal : public ::testing::Test {
protected:
    void SetUp() override {
        saida = pastaTemporaria() + "/teclas-terminal.txt";
        std::remove(saida.c_str());
    }
    // Comando do painel: o programa de apoio com um ambiente de cores fixo.
    std::string comando(const std::string& modo = "padrao") {
        return "exec env -u COLORTERM " + programa + " --console=terminal " + modo + " " + saida;
    }
    bool pronto() {
        return aguarda([&] { return leArquivo(saida).find("pronto") != std::string::npos; });
    }
    ServidorTmux tmux;
    std::string saida;
};

TEST_F(TerminalReal, PadraoNoLugarCertoComCoresETitulo) {
    ASSERT_TRUE(tmux.sessao(80, 25, comando()));
    ASSERT_TRUE(pronto());
    std::vector<std::string> t;
    ASSERT_TRUE(aguarda([&] {
        t = tmux.tela();
        return t.size() == 25 && aparado(t[24]).size() == 72;
    }));
    EXPECT_EQ(aparado(t[0]), "Linha um: ABCDEFGHIJ");
    EXPECT_EQ(aparado(t[1]), "");
    EXPECT_EQ(aparado(t[2]), std::string(20, 'X'));
    EXPECT_EQ(aparado(t[4]), std::string(10, ' ') + "MMMMM");
    EXPECT_EQ(aparado(t[6]), "Acentua\xC3\xA7\xC3\xA3o: \xC3\xA7\xC3\xA3\xC3\xA9");
    EXPECT_EQ(aparado(t[24]), std::string(69, ' ') + "FIM");
    // cores: X amarelo claro (93) sobre azul (44), M vermelho claro (91)
    auto c = tmux.tela(true);
    ASSERT_GE(c.size(), 5u);
    EXPECT_NE(c[2].find("93"), std::string::npos) << c[2];
    EXPECT_NE(c[2].find("44"), std::string::npos) << c[2];
    EXPECT_NE(c[4].find("91"), std::string::npos) << c[4];
    EXPECT_EQ(tmux.formato("#{pane_title}"), "Teste de frente \xC3\xA7\xC3\xA3o");
    // o cursor do terminal está no cursor do console (coluna 1, linha 10)
    EXPECT_EQ(tmux.formato("#{cursor_x},#{cursor_y}"), "0,9");
    EXPECT_EQ(tmux.formato("#{alternate_on}"), "1");
}

TEST_F(TerminalReal, TerminalPequenoRecortaESigwinchRedesenha) {
    ASSERT_TRUE(tmux.sessao(60, 20, comando()));
    ASSERT_TRUE(pronto());
    std::vector<std::string> t;
    ASSERT_TRUE(aguarda([&] {
        t = tmux.tela();
        return t.size() == 20 && aparado(t[2]) == std::string(20, 'X');
    }));
    EXPECT_EQ(aparado(t[0]), "Linha um: ABCDEFGHIJ");
    for (const auto& l : t) EXPECT_LE(aparado(l).size(), 60u);
    EXPECT_EQ(tmux.formato("#{pane_dead}"), "0");
    // cresce: a última linha aparece inteira
    tmux.redimensiona(80, 25);
    ASSERT_TRUE(aguarda([&] {
        t = tmux.tela();
        return t.size() == 25 && aparado(t[24]) == std::string(69, ' ') + "FIM";
    })) << (t.empty() ? "" : t.back());
    EXPECT_EQ(aparado(t[4]), std::string(10, ' ') + "MMMMM");
    EXPECT_EQ(tmux.formato("#{pane_dead}"), "0");
}

}  // namespace
