// A frente janela de verdade: um Xvfb próprio, o programa de apoio desenha
// um padrão conhecido, a captura da janela confere os pixels de cada célula.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "platform/teclas/codigos.h"
#include "tests/frentes/apoio.h"

namespace {

const std::string programa = MOSTRA_CONSOLE;
const std::string tituloPadrao = "Teste de frente \xC3\xA7\xC3\xA3o";  // UTF-8

uint32_t rgb(int r, int g, int b) { return static_cast<uint32_t>((r << 16) | (g << 8) | b); }
int canal(uint32_t p, int i) { return static_cast<int>((p >> (16 - 8 * i)) & 255); }

// Quanto do caminho entre o fundo e a letra o pixel andou (0 fundo, 1 letra),
// e a distância do pixel a esse caminho (o antisserrilhado mistura as duas cores).
void mistura(uint32_t p, uint32_t fundo, uint32_t letra, double& t, double& distancia) {
    double num = 0, den = 0;
    for (int i = 0; i < 3; ++i) {
        double d = canal(letra, i) - canal(fundo, i);
        num += (canal(p, i) - canal(fundo, i)) * d;
        den += d * d;
    }
    t = den > 0 ? std::clamp(num / den, 0.0, 1.0) : 0;
    distancia = 0;
    for (int i = 0; i < 3; ++i) {
        double e = canal(fundo, i) + t * (canal(letra, i) - canal(fundo, i)) - canal(p, i);
        distancia = std::max(distancia, std::abs(e));
    }
}

bool temCor(const Imagem& i, int x0, int y0, int w, int h, uint32_t cor) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (i.em(x, y) == cor) return true;
    return false;
}

struct Grade {
    const Imagem& img;
    int cw, ch;
    int y0 = 0;  // onde a grade começa (a faixa da lupa não começa numa linha inteira dela)
    // Fração dos pixels da célula que são da cor da letra; falso se algum pixel
    // não é mistura de fundo e letra.
    bool celula(int coluna, int linha, uint32_t fundo, uint32_t letra, double& fracaoLetra) const {
        int n = 0, deLetra = 0;
        for (int y = y0 + linha * ch; y < y0 + (linha + 1) * ch; ++y)
            for (int x = coluna * cw; x < (coluna + 1) * cw; ++x) {
                double t, d;
                mistura(img.em(x, y), fundo, letra, t, d);
                if (d > 40) return false;
                ++n;
                if (t > 0.7) ++deLetra;
            }
        fracaoLetra = static_cast<double>(deLetra) / n;
        return true;
    }
    bool liso(int coluna, int linha, uint32_t cor) const {
        for (int y = y0 + linha * ch; y < y0 + (linha + 1) * ch; ++y)
            for (int x = coluna * cw; x < (coluna + 1) * cw; ++x)
                if (img.em(x, y) != cor) return false;
        return true;
    }
};

class JanelaReal : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        servidor = new ServidorX;
        ASSERT_TRUE(servidor->inicia(1280, 800)) << "Xvfb não iniciou";
    }
    static void TearDownTestSuite() {
        delete servidor;
        servidor = nullptr;
    }
    void TearDown() override {
        mata(prog);
        std::remove(ini().c_str());
    }
    static std::string ini() {
        std::string pasta = std::string(std::getenv("XDG_CONFIG_HOME")) + "/Ouvira";
        mkdir(std::getenv("XDG_CONFIG_HOME"), 0755);
        mkdir(pasta.c_str(), 0755);
        return pasta + "/Ouvira.ini";
    }
    // Inicia o programa de apoio e espera a janela com o padrão desenhado.
    unsigned long abre(const std::string& modo = "padrao") {
        static int n = 0;
        saida = pastaTemporaria() + "/teclas-janela-" + std::to_string(++n) + ".txt";
        prog = inicia({programaAtual, "--console=janela", modo, saida}, {"DISPLAY=" + servidor->display()},
                      pastaTemporaria() + "/janela.out", pastaTemporaria() + "/janela.err");
        unsigned long j = 0;
        aguarda([&] { return (j = achaJanela(servidor->display(), tituloPadrao)) != 0; });
        aguarda([&] { return leArquivo(saida).find("pronto") != std::string::npos; });
        return j;
    }
    // Captura até a condição valer (o desenho chega um pouco depois).
    bool capturaQuando(unsigned long j, Imagem& img, const std::function<bool(const Imagem&)>& ok) {
        return aguarda([&] { return capturaJanela(servidor->display(), j, img) && ok(img); });
    }

    static ServidorX* servidor;
    std::string programaAtual = programa;
    Processo prog;
    std::string saida;
};
ServidorX* JanelaReal::servidor = nullptr;

TEST_F(JanelaReal, PadraoAparecePixelAPixelNasCoresDasCelulas) {
    unsigned long j = abre();
    ASSERT_NE(j, 0u) << leArquivo(pastaTemporaria() + "/janela.err");
    const uint32_t preto = rgb(0, 0, 0), azul = rgb(0, 0, 255), amarelo = rgb(255, 255, 0), vermelho = rgb(255, 0, 0),
                   branco = rgb(255, 255, 255), verdeClaro = rgb(128, 255, 128);
    Imagem img;
    // a célula vem da área útil: 1280 / 1024 * 13 = 16, 800 / 734 * 28 = 30
    ASSERT_TRUE(capturaQuando(j, img, [&](const Imagem& i) {
        return i.largura == 80 * 16 && i.altura == 25 * 30 && temCor(i, 0, 60, 16, 30, azul);
    })) << "janela " << img.largura << "x" << img.altura;
    img.salvaPpm(pastaTemporaria() + "/janela.ppm");
    if (const char* guarda = std::getenv("SINTONIZA_CAPTURAS")) img.salvaPpm(std::string(guarda) + "/janela.ppm");
    Grade g{img, 16, 30};
    double f;
    // linha 3: vinte X amarelos sobre azul, o resto da linha preto
    for (int c = 0; c < 20; ++c) {
        ASSERT_TRUE(g.celula(c, 2, azul, amarelo, f)) << "coluna " << c;
        EXPECT_GT(f, 0.08) << "coluna " << c;
    }
    for (int c = 20; c < 80; ++c) ASSERT_TRUE(g.liso(c, 2, preto)) << "coluna " << c;
    // linha 2 em branco
    for (int c = 0; c < 80; ++c) ASSERT_TRUE(g.liso(c, 1, preto));
    // linha 5: MMMMM vermelho nas colunas 11 a 15, nada em volta
    EXPECT_TRUE(g.liso(9, 4, preto));
    for (int c = 10; c < 15; ++c) {
        ASSERT_TRUE(g.celula(c, 4, preto, vermelho, f));
        EXPECT_GT(f, 0.08);
    }
    EXPECT_TRUE(g.liso(15, 4, preto));
    // linha 1: letras brancas; os espaços ficam lisos
    ASSERT_TRUE(g.celula(0, 0, preto, branco, f));
    EXPECT_GT(f, 0.04);
    EXPECT_TRUE(g.liso(5, 0, preto));  // "Linha um": o espaço na coluna 6
    // linha 7: os acentos (ç ã é) também têm desenho
    EXPECT_TRUE(g.liso(11, 6, preto));
    for (int c = 12; c < 15; ++c) {
        ASSERT_TRUE(g.celula(c, 6, preto, branco, f));
        EXPECT_GT(f, 0.03) << "coluna " << c;
    }
    EXPECT_TRUE(g.liso(15, 6, preto));
    // última linha: FIM verde-claro nas colunas 70 a 72
    for (int c = 69; c < 72; ++c) {
        ASSERT_TRUE(g.celula(c, 24, preto, verdeClaro, f));
        EXPECT_GT(f, 0.04);
    }
    EXPECT_TRUE(g.liso(72, 24, preto));
    EXPECT_TRUE(g.liso(79, 24, preto));
}

TEST_F(JanelaReal, CursorSoApareceComFocoEnquantoEsperaTecla) {
    unsigned long j = abre();
    ASSERT_NE(j, 0u);
    Imagem img;
    // o programa espera uma tecla na linha 10, coluna 1
    auto sublinhado = [](const Imagem& i) {
        int linhasBrancas = 0;
        for (int y = 9 * 30; y < 10 * 30; ++y) {
            int n = 0;
            for (int x = 0; x < 16; ++x) n += i.em(x, y) == rgb(255, 255, 255);
            if (n == 16) ++linhasBrancas;
        }
        return linhasBrancas;
    };
    ASSERT_TRUE(capturaQuando(j, img, [&](const Imagem& i) { return i.largura == 1280 && temCor(i, 0, 60, 16, 30, rgb(0, 0, 255)); }));
    focaJanela(servidor->display(), j);
    ASSERT_TRUE(capturaQuando(j, img, [&](const Imagem& i) { return sublinhado(i) == 2; }))
        << "o cursor é um sublinhado de 2 pixels";
    // tirar o foco apaga o cursor
    tiraFoco(servidor->display());
    EXPECT_TRUE(capturaQuando(j, img, [&](const Imagem& i) { return sublinhado(i) == 0; }));
}

TEST_F(JanelaReal, ConfiguracaoDeVideoMudaCelulaECores) {
    // célula 10 x 20, amarelo e branco trocados em TABCORES
    std::ofstream(ini()) << "[VIDEO]\r\nLARGURALETRA=10\r\nALTURALETRA=20\r\n"
                            "TABCORES=0,1,2,3,4,5,6,7,8,9,10,11,12,13,15,14\r\n";
    unsigned long j = abre();
    ASSERT_NE(j, 0u);
    Imagem img;
    ASSERT_TRUE(capturaQuando(j, img, [&](const Imagem& i) {
        return i.largura == 800 && i.altura == 500 && temCor(i, 0, 40, 10, 20, rgb(0, 0, 255));
    })) << img.largura << "x" << img.altura;
    Grade g{img, 10, 20};
    double f;
    for (int c = 0; c < 20; ++c) {
        ASSERT_TRUE(g.celula(c, 2, rgb(0, 0, 255), rgb(255, 255, 255), f)) << "o X amarelo sai branco";
        EXPECT_GT(f, 0.05);
    }
}

TEST_F(JanelaReal, CaixaDeFecharTerminaPeloFechaJanela) {
    unsigned long j = abre();
    ASSERT_NE(j, 0u);
    ASSERT_TRUE(pedeFechar(servidor->display(), j));
    if (!esperaFim(prog, 10000)) {
        // para investigar: onde o programa ficou preso
        std::string pilha = executa({"gdb", "-batch", "-p", std::to_string(prog.pid), "-ex", "thread apply all bt"});
        FAIL() << "o programa não terminou\n" << pilha;
    }
    EXPECT_TRUE(WIFEXITED(prog.status) && WEXITSTATUS(prog.status) == 0)
        << "estado " << prog.status << "\n" << leArquivo(pastaTemporaria() + "/janela.err");
    auto l = linhasDe(leArquivo(saida));
    ASSERT_FALSE(l.empty());
    EXPECT_EQ(l.back(), "fim") << "as rotinas de saída rodaram";
    EXPECT_EQ(achaJanela(servidor->display(), tituloPadrao), 0u);
}

TEST(JanelaSemTela, CaiParaTextoAvisandoUmaVez) {
    std::string saida = pastaTemporaria() + "/sem-tela.txt", out = pastaTemporaria() + "/sem-tela.out",
                err = pastaTemporaria() + "/sem-tela.err";
    Processo p = inicia({programa, "--console=janela", "padrao", saida}, {"DISPLAY=", "WAYLAND_DISPLAY="}, out, err);
    // a entrada é /dev/null: o fim da entrada fecha o programa
    ASSERT_TRUE(esperaFim(p, 10000));
    EXPECT_TRUE(WIFEXITED(p.status) && WEXITSTATUS(p.status) == 0);
    std::string e = leArquivo(err);
    EXPECT_NE(e.find("usando a sa\xC3\xAD" "da de texto"), std::string::npos) << e;
    EXPECT_EQ(e.find("usando"), e.rfind("usando")) << "um aviso só";
    EXPECT_NE(leArquivo(out).find("XXXXXXXXXXXXXXXXXXXX"), std::string::npos);
}

}  // namespace

namespace {

// Os dois bytes de uma tecla estendida.
std::vector<int> estendida(uint8_t segundo) { return {teclaEstendida::prefixo, segundo}; }

// Os códigos anotados pelo programa de apoio depois de "pronto" (só os números).
std::vector<int> codigosAnotados(const std::string& arquivo) {
    std::vector<int> v;
    bool depois = false;
    for (const auto& l : linhasDe(leArquivo(arquivo))) {
        if (l.rfind("pronto", 0) == 0) {
            depois = true;
            continue;
        }
        if (depois && !l.empty() && l != "fim") v.push_back(std::atoi(l.c_str()));
    }
    return v;
}

void xdotool(const std::string& display, const std::vector<std::string>& args) {
    std::vector<std::string> a = {"env", "DISPLAY=" + display, "xdotool"};
    a.insert(a.end(), args.begin(), args.end());
    executa(a);
}

TEST_F(JanelaReal, TeclasDoXdotoolChegamAoLeTecla) {
    unsigned long j = abre();
    ASSERT_NE(j, 0u);
    focaJanela(servidor->display(), j);
    struct Caso {
        const char* tecla;
        std::vector<int> codigos;
    };
    const std::vector<Caso> casos = {
        {"Up", estendida(teclaEstendida::acima)},
        {"ctrl+Up", estendida(teclaEstendida::ctrlAcima)},
        {"F12", estendida(teclaEstendida::f12)},
        {"ctrl+F11", estendida(teclaEstendida::ctrlF11)},
        {"Insert", estendida(teclaEstendida::insere)},
        {"shift+Insert", estendida(teclaEstendida::shiftInsere)},
        {"ctrl+Insert", estendida(teclaEstendida::ctrlInsere)},
        {"ctrl+Return", {teclaControle::ctrlEnter}},
        {"ctrl+BackSpace", {teclaControle::ctrlRetrocesso}},
        {"a", {'a'}},
        {"A", {'A'}},
        {"ccedilla", {0xE7}},
        {"Escape", {teclaControle::esc}},
        {"alt+Left", estendida(teclaEstendida::esquerda)},
        {"alt+a", {}},
        {"ctrl+alt+a", estendida(teclaEstendida::alt('A'))},
        {"ctrl+c", {teclaControle::ctrl('C')}},
        {"Return", {teclaControle::enter}},
        {"KP_Up", estendida(teclaEstendida::acima)},
        {"Tab", {teclaControle::tab}},
    };
    std::vector<int> esperado;
    for (const auto& c : casos) {
        xdotool(servidor->display(), {"key", c.tecla});
        esperado.insert(esperado.end(), c.codigos.begin(), c.codigos.end());
    }
    // marca de fim: z
    xdotool(servidor->display(), {"key", "z"});
    esperado.push_back('z');
    std::vector<int> lidos;
    aguarda([&] { return (lidos = codigosAnotados(saida)).size() >= esperado.size(); });
    EXPECT_EQ(lidos, esperado);
}

TEST_F(JanelaReal, AcordesBrailleComTeclasDeVerdade) {
    unsigned long j = abre();
    ASSERT_NE(j, 0u);
    focaJanela(servidor->display(), j);
    const std::string d = servidor->display();
    xdotool(d, {"key", "alt+shift+F11"});
    // o modo vale depois dos dois tons de 200 ms; teclas antes disso são teclas comuns
    executa({"sleep", "1"});
    // F e D juntos: "b"; espaço e F: código 1; A sozinho: um branco
    xdotool(d, {"keydown", "f", "keydown", "d", "keyup", "d", "keyup", "f"});
    xdotool(d, {"keydown", "space", "keydown", "f", "keyup", "f", "keyup", "space"});
    xdotool(d, {"key", "a"});
    xdotool(d, {"key", "alt+shift+F12"});
    executa({"sleep", "1"});
    xdotool(d, {"key", "f"});
    const std::vector<int> esperado = {'b', teclaControle::ctrl('A'), ' ', 'f'};
    std::vector<int> lidos;
    aguarda([&] { return (lidos = codigosAnotados(saida)).size() >= esperado.size(); });
    EXPECT_EQ(lidos, esperado);
}

TEST_F(JanelaReal, CliquesERodaViramTeclas) {
    unsigned long j = abre();
    ASSERT_NE(j, 0u);
    focaJanela(servidor->display(), j);
    // uma tecla lida mostra que o foco já chegou ao programa: o clique seguinte
    // não é o que ativa a janela
    xdotool(servidor->display(), {"key", "z"});
    std::vector<int> lidos;
    aguarda([&] { return !(lidos = codigosAnotados(saida)).empty(); });
    xdotool(servidor->display(), {"mousemove", "--sync", "--window", std::to_string(j), "100", "100"});
    for (const char* b : {"1", "3", "2", "4", "5"}) xdotool(servidor->display(), {"click", b});
    std::vector<int> esperado = {'z', teclaControle::enter, teclaControle::esc};
    for (uint8_t k : {teclaEstendida::f9, teclaEstendida::acima, teclaEstendida::abaixo})
        esperado.insert(esperado.end(), {teclaEstendida::prefixo, k});
    aguarda([&] { return (lidos = codigosAnotados(saida)).size() >= esperado.size(); });
    EXPECT_EQ(lidos, esperado);
}

TEST_F(JanelaReal, CtrlBreakESigtermTerminamPeloFechaJanela) {
    for (const char* como : {"ctrl+Pause", "SIGTERM"}) {
        unsigned long j = abre();
        ASSERT_NE(j, 0u);
        focaJanela(servidor->display(), j);
        bool sinal = std::string(como) == "SIGTERM";
        if (sinal) kill(prog.pid, SIGTERM);
        else xdotool(servidor->display(), {"key", como});
        ASSERT_TRUE(esperaFim(prog, 10000)) << como;
        // o sinal de fora é uma falha: 128 + 15; Ctrl+Break fecha como a caixa de fechar
        EXPECT_TRUE(WIFEXITED(prog.status) && WEXITSTATUS(prog.status) == (sinal ? 143 : 0)) << como;
        EXPECT_EQ(linhasDe(leArquivo(saida)).back(), "fim") << como;
    }
}

TEST_F(JanelaReal, LupaDeLinhaComFator4NaoCobreAPergunta) {
    unsigned long j = abre("lupa");
    ASSERT_NE(j, 0u);
    const uint32_t azul = rgb(0, 0, 255), amarelo = rgb(255, 255, 0), branco = rgb(255, 255, 255),
                   preto = rgb(0, 0, 0), vermelho = rgb(255, 0, 0);
    Imagem img;
    // o cursor está na linha 10 (metade de cima): a faixa de 4 linhas vai para o
    // pé da janela, linhas 22 a 25, com células ampliadas de 64 x 120
    const int topoFaixa = 21 * 30;
    ASSERT_TRUE(capturaQuando(j, img, [&](const Imagem& i) {
        return i.largura == 1280 && temCor(i, 0, topoFaixa, 64, 120, azul) &&
               temCor(i, 19 * 64, topoFaixa, 64, 120, amarelo);
    }));
    img.salvaPpm(pastaTemporaria() + "/lupa.ppm");
    if (const char* guarda = std::getenv("SINTONIZA_CAPTURAS")) img.salvaPpm(std::string(guarda) + "/lupa.ppm");
    Grade lupa{img, 64, 120, topoFaixa};
    double f;
    // "9ABCDEFGHIJKLMNOPQR" em branco, o "S" (posição 29) na cor do cursor
    for (int c = 0; c < 19; ++c) {
        ASSERT_TRUE(lupa.celula(c, 0, azul, branco, f)) << "célula " << c;
        EXPECT_GT(f, 0.04) << "célula " << c;
    }
    ASSERT_TRUE(lupa.celula(19, 0, azul, amarelo, f));
    EXPECT_GT(f, 0.04);
    // acima da faixa a grade continua inteira: os X da linha 3, MMMMM na linha 5
    Grade g{img, 16, 30};
    for (int c = 0; c < 20; ++c) ASSERT_TRUE(g.celula(c, 2, azul, amarelo, f)) << "coluna " << c;
    ASSERT_TRUE(g.celula(10, 4, preto, vermelho, f));
    EXPECT_GT(f, 0.08);
    // uma tecla apaga a lupa: a grade volta inteira, com o FIM da última linha
    focaJanela(servidor->display(), j);
    xdotool(servidor->display(), {"key", "x"});
    ASSERT_TRUE(capturaQuando(j, img, [&](const Imagem& i) { return !temCor(i, 0, topoFaixa, 1280, 120, azul); }));
    Grade depois{img, 16, 30};
    ASSERT_TRUE(depois.celula(69, 24, preto, rgb(128, 255, 128), f));
    EXPECT_GT(f, 0.04);
    EXPECT_TRUE(depois.liso(30, 21, preto));
}

TEST_F(JanelaReal, LenteDaConstrucaoAnteriorNoBotaoDireito) {
    programaAtual = MOSTRA_CONSOLE_ANTERIOR;
    unsigned long j = abre();
    ASSERT_NE(j, 0u);
    const uint32_t azul = rgb(0, 0, 255);
    Imagem img;
    ASSERT_TRUE(capturaQuando(j, img, [&](const Imagem& i) { return i.largura == 1280 && temCor(i, 0, 60, 16, 30, azul); }));
    focaJanela(servidor->display(), j);
    // ponteiro no canto: a lente de fator 2 mostra o quarto de cima à esquerda em dobro
    xdotool(servidor->display(), {"mousemove", "--sync", "--window", std::to_string(j), "0", "0"});
    xdotool(servidor->display(), {"mousedown", "3"});
    ASSERT_TRUE(capturaQuando(j, img, [&](const Imagem& i) {
        return !temCor(i, 0, 60, 640, 30, azul) && temCor(i, 0, 120, 16, 60, azul) && temCor(i, 620, 120, 20, 60, azul) &&
               !temCor(i, 660, 120, 600, 60, azul);
    })) << "a faixa azul de 20 colunas aparece com o dobro da altura e da largura";
    img.salvaPpm(pastaTemporaria() + "/lente.ppm");
    if (const char* guarda = std::getenv("SINTONIZA_CAPTURAS")) img.salvaPpm(std::string(guarda) + "/lente.ppm");
    // o clique direito não digita nada na construção anterior
    xdotool(servidor->display(), {"mouseup", "3"});
    ASSERT_TRUE(capturaQuando(j, img, [&](const Imagem& i) {
        return temCor(i, 0, 60, 16, 30, azul) && !temCor(i, 0, 90, 1280, 60, azul);
    })) << "soltar o botão volta à vista normal";
    xdotool(servidor->display(), {"key", "z"});
    std::vector<int> lidos;
    aguarda([&] { return !(lidos = codigosAnotados(saida)).empty(); });
    EXPECT_EQ(lidos, std::vector<int>{'z'});
}

}  // namespace
