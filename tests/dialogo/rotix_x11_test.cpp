// ESPERA com título e LE MOUSE numa tela X de verdade (Xvfb próprio): o teste
// faz o papel do gerenciador de janelas, anunciando a janela ativa (EWMH) e
// pondo o ponteiro num lugar conhecido.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>
#include <fstream>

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

}  // namespace
