// ESPERA com título e LE MOUSE numa tela X de verdade (Xvfb próprio): o teste
// faz o papel do gerenciador de janelas, anunciando a janela ativa (EWMH) e
// pondo o ponteiro num lugar conhecido. Na janela do console: Alt+Shift+F9
// entra na revisão de tela, a seleção e a lupa de linha ficam legíveis.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <sys/wait.h>

#include <cstring>
#include <fstream>

#include "platform/teclas/codigos.h"
#include "tests/frentes/apoio.h"

namespace {

TEST(RotixNoX, EsperaTituloDaJanelaAtivaELeMouse) {
    ServidorX x;
    ASSERT_TRUE(x.inicia(640, 480));
    Display* d = XOpenDisplay(x.display().c_str());
    ASSERT_NE(d, nullptr);
    Window raiz = DefaultRootWindow(d);
    Window w = XCreateSimpleWindow(d, raiz, 100, 20, 200, 100, 0, 0, 0);
    const char* titulo = "Bloco de Notas - a\xC3\xA7\xC3\xA3o.txt";  // UTF-8
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(titulo),
                    static_cast<int>(std::strlen(titulo)));
    XChangeProperty(d, raiz, XInternAtom(d, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&w), 1);
    XWarpPointer(d, None, raiz, 0, 0, 0, 0, 123, 45);
    XSync(d, False);

    std::string pasta = pastaTemporaria() + "/rotix-x";
    executa({"mkdir", "-p", pasta + "/c"});
    // o título é comparado em ANSI e sem distinção de caixa
    std::ofstream(pasta + "/x.cmd") << "espera 2 \"notas - A\xC7\xC3O\"\r\n"
                                       "checa a\r\n"
                                       "espera 1 \"outra janela\"\r\n"
                                       "checa b\r\n"
                                       "le mouse tela x y\r\n"
                                       "le rato j k\r\n"
                                       "abre #1 \"c:\\r.txt\" &\r\n"
                                       "escreve #1 a b \" \" x \",\" y \" \" j \",\" k\r\n"
                                       "fecha #1\r\n";
    Processo p = inicia({ROTIX, "--console=texto", "--audio=nulo", "--raiz=" + pasta + "/c", pasta + "/x.cmd"},
                        {"DISPLAY=" + x.display()});
    ASSERT_TRUE(esperaFim(p, 15000));
    EXPECT_EQ(leArquivo(pasta + "/c/r.txt"), "01 123,45 23,25\r\n");
    XCloseDisplay(d);
}


// --- a janela do console com rotix ----------------------------------------------------------

void xdotool(const std::string& display, const std::vector<std::string>& args) {
    std::vector<std::string> a = {"env", "DISPLAY=" + display, "xdotool"};
    a.insert(a.end(), args.begin(), args.end());
    executa(a);
}

uint32_t rgb(int r, int g, int b) { return static_cast<uint32_t>((r << 16) | (g << 8) | b); }

bool temCor(const Imagem& i, int x0, int y0, int w, int h, uint32_t cor) {
    for (int y = y0; y < y0 + h && y < i.altura; ++y)
        for (int x = x0; x < x0 + w && x < i.largura; ++x)
            if (i.em(x, y) == cor) return true;
    return false;
}

// Fração dos pixels da célula (16 x 30) com a cor dada.
double fracao(const Imagem& i, int coluna, int linha, uint32_t cor) {
    int n = 0;
    for (int y = linha * 30; y < (linha + 1) * 30; ++y)
        for (int x = coluna * 16; x < (coluna + 1) * 16; ++x) n += i.em(x, y) == cor;
    return n / (16.0 * 30.0);
}

class ConsoleNoX : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        servidor = new ServidorX;
        ASSERT_TRUE(servidor->inicia(1280, 800));
    }
    static void TearDownTestSuite() {
        delete servidor;
        servidor = nullptr;
    }
    void TearDown() override { mata(prog); }
    // Roda o script numa janela de células 16 x 30 e espera por ela.
    unsigned long abre(const std::string& texto, const std::string& iniExtra = "") {
        static int n = 0;
        pasta = pastaTemporaria() + "/console-x-" + std::to_string(++n);
        executa({"mkdir", "-p", pasta + "/c", pasta + "/config/Ouvira"});
        std::ofstream(pasta + "/config/Ouvira/Ouvira.ini")
            << "[VIDEO]\r\nLARGURALETRA=16\r\nALTURALETRA=30\r\n" << iniExtra;
        std::ofstream(pasta + "/s.cmd") << texto;
        prog = inicia({ROTIX, "--console=janela", "--audio=nulo", "--raiz=" + pasta + "/c",
                       "--registro=" + pasta + "/registro", pasta + "/s.cmd"},
                      {"DISPLAY=" + servidor->display(), "XDG_CONFIG_HOME=" + pasta + "/config"});
        unsigned long j = 0;
        aguarda([&] { return (j = achaJanela(servidor->display(), "rotix - s.cmd")) != 0; });
        if (j) focaJanela(servidor->display(), j);
        return j;
    }
    std::string resultado() {
        esperaFim(prog, 10000);
        return leArquivo(pasta + "/c/r.txt");
    }
    static ServidorX* servidor;
    Processo prog;
    std::string pasta;
};
ServidorX* ConsoleNoX::servidor = nullptr;

const char* scriptPergunta =
    "escreve \"Sintoniza versao 1\"\r\n"
    "escreve \"Entre com os dados:\"\r\n"
    "le x\r\n"
    "abre #1 \"c:\\r.txt\" &\r\n"
    "escreve #1 \"[\" x \"]\"\r\n"
    "fecha #1\r\n";

// O servidor X toma Ctrl+Alt+F9 (troca de console); Alt+Shift+F9 chega.
TEST_F(ConsoleNoX, AltShiftF9EntraNaRevisaoDeTela) {
    unsigned long j = abre(scriptPergunta);
    ASSERT_NE(j, 0u);
    const std::string d = servidor->display();
    aguarda([&] { return leArquivo(pasta + "/registro").find("fala: Entre com os dados:") != std::string::npos; });
    // na revisão (anunciada por um bip, que descarta as teclas adiantadas):
    // Acima lê a linha da pergunta; Esc volta ao editor
    auto registrou = [&](const std::string& t) {
        return aguarda([&] { return leArquivo(pasta + "/registro").find(t) != std::string::npos; }, 5000);
    };
    const std::string leuCtrlF9 = "tecla: " + std::to_string(teclaEstendida::ctrlF9);
    const std::string leuEsc = "tecla: " + std::to_string(teclaControle::esc);
    xdotool(d, {"key", "alt+shift+F9"});
    registrou(leuCtrlF9 + "\nsom: bip");
    xdotool(d, {"key", "Up"});
    registrou("fala: dados");
    xdotool(d, {"key", "Escape"});
    registrou(leuEsc + "\nsom: bip\nsom: bip");
    xdotool(d, {"type", "ok"});
    xdotool(d, {"key", "Return"});
    EXPECT_EQ(resultado(), "[ok]\r\n") << leArquivo(pasta + "/registro");
    std::string r = leArquivo(pasta + "/registro");
    size_t revisao = r.find(leuCtrlF9);
    ASSERT_NE(revisao, std::string::npos) << r;
    EXPECT_NE(r.find("fala: Entre\nfala: com\nfala: os\nfala: dados", revisao), std::string::npos) << r;
}

TEST_F(ConsoleNoX, SelecaoEmVideoInversoELupaForaDaPergunta) {
    unsigned long j = abre(scriptPergunta, "[BAIXAVISAO]\r\nAMPLIACAO=4\r\n");
    ASSERT_NE(j, 0u);
    const std::string d = servidor->display();
    aguarda([&] { return leArquivo(pasta + "/registro").find("fala: Entre com os dados:") != std::string::npos; });
    xdotool(d, {"type", "rock nacional"});
    xdotool(d, {"key", "shift+Left", "shift+Left", "shift+Left"});
    const uint32_t preto = rgb(0, 0, 0), branco = rgb(255, 255, 255), fundoLupa = rgb(68, 34, 34);
    const int topoFaixa = 21 * 30;  // a edição está na linha 3: a faixa de 4 linhas vai para 22 a 25
    Imagem img;
    ASSERT_TRUE(aguarda([&] {
        return capturaJanela(d, j, img) && img.altura == 750 && fracao(img, 12, 2, branco) > 0.3 &&
               temCor(img, 0, topoFaixa, 1280, 120, fundoLupa);
    })) << "a seleção \"nal\" e a faixa da lupa";
    img.salvaPpm(pastaTemporaria() + "/selecao-lupa.ppm");
    if (const char* guarda = std::getenv("SINTONIZA_CAPTURAS")) img.salvaPpm(std::string(guarda) + "/selecao-lupa.ppm");
    // a seleção: fundo branco e letra preta (o texto branco sobre preto invertido)
    for (int c = 10; c < 13; ++c) {
        EXPECT_GT(fracao(img, c, 2, branco), 0.3) << "coluna " << c;
        EXPECT_GT(fracao(img, c, 2, preto), 0.01) << "coluna " << c;
    }
    EXPECT_LT(fracao(img, 9, 2, branco), 0.3) << "o resto da linha continua como estava";
    // a pergunta e a linha editada não ficam debaixo da faixa
    for (int linha = 0; linha < 3; ++linha) {
        EXPECT_FALSE(temCor(img, 0, linha * 30, 1280, 30, fundoLupa)) << "linha " << linha + 1;
        EXPECT_TRUE(temCor(img, 0, linha * 30, 160, 30, branco)) << "linha " << linha + 1;
    }
    // a faixa é só da lupa: nenhuma célula da grade nem cursor pequeno por cima dela
    EXPECT_FALSE(temCor(img, 0, topoFaixa, 1280, 120, preto));
    xdotool(d, {"key", "Return"});
    EXPECT_EQ(resultado(), "[rock nacional]\r\n");
}

}  // namespace
