// IMAGEM na janela de verdade (rotix sob um Xvfb próprio): um JPEG colorido,
// um JPEG cinza e um BMP aparecem pixel a pixel onde o script pede, cada um
// tirando o anterior, e somem com IMAGEM sozinho; o BMP temporário fica na
// pasta temporária do usuário e é apagado; um JPEG truncado é falha.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/wait.h>

#include <fstream>

#include "tests/dispositivos/apoio.h"

namespace {

uint32_t rgb(int r, int g, int b) { return static_cast<uint32_t>((r << 16) | (g << 8) | b); }
// Channel 0 is red (shift 16), 1 is green and 2 is blue.
int canal(uint32_t p, int i) { return static_cast<int>((p >> (16 - 8 * i)) & 255); }

// Todos os pixels do retângulo perto da cor.
bool retanguloDaCor(const Imagem& img, int x0, int y0, int w, int h, uint32_t cor, int tolerancia = 16) {
    // A rectangle that leaves the picture is a mismatch, so a capture smaller than expected fails
    // the check instead of being read out of bounds.
    if (x0 < 0 || y0 < 0 || x0 + w > img.largura || y0 + h > img.altura) return false;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            for (int i = 0; i < 3; ++i)
                if (std::abs(canal(img.em(x, y), i) - canal(cor, i)) > tolerancia) return false;
    return true;
}

std::vector<std::string> arquivosDe(const std::string& pasta) {
    std::vector<std::string> r;
    // A folder that cannot be opened gives the same empty list as an empty one.
    if (DIR* d = opendir(pasta.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") r.push_back(e->d_name);
        closedir(d);
    }
    return r;
}

void tecla(const std::string& display, const std::string& nome) {
    // xdotool without a window sends the key to whatever has the focus, so the test has to focus
    // the program's window first.
    executa({"env", "DISPLAY=" + display, "xdotool", "key", nome});
}

TEST(ImagemNaJanela, JpegColoridoJpegCinzaEBmpAparecemESomem) {
    ServidorX x;
    ASSERT_TRUE(x.inicia(1280, 800));
    std::string pasta = pastaTemporaria() + "/imagem-janela";
    // The three folders become the program's drive C:, its temporary folder and its settings
    // folder, so what it leaves behind can be listed at the end.
    executa({"mkdir", "-p", pasta + "/c", pasta + "/tmp", pasta + "/config/Ouvira"});
    std::ofstream(pasta + "/config/Ouvira/Ouvira.ini") << "[VIDEO]\r\nLARGURALETRA=16\r\nALTURALETRA=30\r\n";

    // colorido 64 x 48: vermelho, verde / azul, branco; cinza 40 x 40: 50 à
    // esquerda, 190 à direita; BMP 30 x 20: amarelo em cima, magenta embaixo
    auto quadrantes = [](int x, int y, uint8_t* p) {
        static const uint8_t cores[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
        // The row picks the pair and the column the colour within it: (40, 10) gives index 1,
        // green, and (40, 30) gives 3, white.
        const uint8_t* c = cores[(y >= 24) * 2 + (x >= 32)];
        std::copy(c, c + 3, p);
    };
    gravaArquivo(pasta + "/Cor.JPG", codificaJpeg(64, 48, 3, quadrantes));
    gravaArquivo(pasta + "/cinza.jpeg", codificaJpeg(40, 40, 1, [](int x, int, uint8_t* p) { p[0] = x < 20 ? 50 : 190; },
                                                      95, true));
    gravaArquivo(pasta + "/figura.bmp", codificaBmp24(30, 20, [](int, int y, uint8_t* p) {
                     p[0] = 255;
                     p[1] = y < 10 ? 255 : 0;
                     p[2] = y < 10 ? 0 : 255;
                 }));
    auto inteiro = codificaJpeg(64, 64, 3, quadrantes);
    // 300 bytes end inside the header tables, before any image data.
    gravaArquivo(pasta + "/truncado.jpg", std::vector<uint8_t>(inteiro.begin(), inteiro.begin() + 300));
    // os nomes pelo drive Z: (a raiz do computador)
    auto z = [&](const std::string& nome) {
        // Turns "/tmp/x" into "Z:\tmp\x", in quotes as the script needs it.
        std::string w = "Z:" + pasta + "/" + nome;
        for (char& c : w)
            if (c == '/') c = '\\';
        return "\"" + w + "\"";
    };
    std::ofstream(pasta + "/s.cmd") << "imagem " << z("Cor.JPG") << " 40 60\r\n"
                                    << "le mudo tecla t &\r\n"
                                    << "imagem " << z("cinza.jpeg") << " 300 90\r\n"
                                    << "le mudo tecla t &\r\n"
                                    << "imagem " << z("figura.bmp") << " 100 400\r\n"
                                    << "le mudo tecla t &\r\n"
                                    << "imagem\r\n"
                                    << "le mudo tecla t &\r\n"
                                    << "imagem " << z("truncado.jpg") << " 0 0 &\r\n"
                                    << "imagem " << z("nao-existe.bmp") << " 0 0 &\r\n"
                                    << "abre #1 \"c:\\r.txt\" &\r\n"
                                    << "escreve #1 \"seguiu\"\r\n"
                                    << "fecha #1\r\n"
                                    << "imagem " << z("truncado.jpg") << "\r\n";
    Processo p = inicia({ROTIX, "--console=janela", "--audio=nulo", "--raiz=" + pasta + "/c",
                         "--registro=" + pasta + "/registro", pasta + "/s.cmd"},
                        {"DISPLAY=" + x.display(), "XDG_CONFIG_HOME=" + pasta + "/config", "TMPDIR=" + pasta + "/tmp"},
                        pasta + "/saida", pasta + "/erros");
    unsigned long j = 0;
    // achaJanela gives 0 while the window does not exist yet, so this waits for the title to
    // appear.
    ASSERT_TRUE(aguarda([&] { return (j = achaJanela(x.display(), "rotix - s.cmd")) != 0; }));
    focaJanela(x.display(), j);

    const uint32_t preto = rgb(0, 0, 0);
    Imagem img;
    // The program draws in its own time, so the window is captured again until the check passes.
    // img keeps the last capture, which is the one saved afterwards.
    auto mostra = [&](const std::function<bool(const Imagem&)>& ok) {
        return aguarda([&] { return capturaJanela(x.display(), j, img) && ok(img); });
    };
    auto colorido = [&](const Imagem& i) {
        // Each 32 x 24 quadrant is tested 2 pixels in from its edges, leaving 28 x 20, because
        // JPEG smears colours where they meet. The second column starts at 32 + 2 = 34.
        return retanguloDaCor(i, 40 + 2, 60 + 2, 28, 20, rgb(255, 0, 0)) &&
               retanguloDaCor(i, 40 + 34, 60 + 2, 28, 20, rgb(0, 255, 0)) &&
               retanguloDaCor(i, 40 + 2, 60 + 26, 28, 20, rgb(0, 0, 255)) &&
               retanguloDaCor(i, 40 + 34, 60 + 26, 28, 20, rgb(255, 255, 255));
    };
    auto cinza = [&](const Imagem& i) {
        // The grey edge at x = 20 falls inside the 8-pixel JPEG block from 16 to 23, so the
        // columns from 18 to 21 are left out.
        return retanguloDaCor(i, 300 + 1, 90, 17, 40, rgb(50, 50, 50), 6) &&
               retanguloDaCor(i, 300 + 22, 90, 17, 40, rgb(190, 190, 190), 6);
    };
    auto bmp = [&](const Imagem& i) {
        // BMP loses nothing, so the colours must match exactly, right up to the edges.
        return retanguloDaCor(i, 100, 400, 30, 10, rgb(255, 255, 0), 0) &&
               retanguloDaCor(i, 100, 410, 30, 10, rgb(255, 0, 255), 0);
    };
    // só o canto: nada da figura passa dele
    auto emVolta = [&](const Imagem& i, int x0, int y0, int w, int h) {
        // Four strips, 4 pixels thick, surround the picture and must be pure black; the top and
        // bottom ones also cover the corners.
        return retanguloDaCor(i, x0 - 4, y0 - 4, w + 8, 4, preto, 0) && retanguloDaCor(i, x0 - 4, y0 + h, w + 8, 4, preto, 0) &&
               retanguloDaCor(i, x0 - 4, y0, 4, h, preto, 0) && retanguloDaCor(i, x0 + w, y0, 4, h, preto, 0);
    };

    ASSERT_TRUE(mostra([&](const Imagem& i) { return colorido(i) && emVolta(i, 40, 60, 64, 48); }));
    img.salvaPpm(pastaTemporaria() + "/imagem-colorida.ppm");
    if (const char* guarda = std::getenv("GUARDA_CAPTURAS")) img.salvaPpm(std::string(guarda) + "/imagem-colorida.ppm");
    tecla(x.display(), "space");
    ASSERT_TRUE(mostra([&](const Imagem& i) {
        // The place of the previous picture has to be black again, which shows that the new one
        // replaced it.
        return cinza(i) && emVolta(i, 300, 90, 40, 40) && retanguloDaCor(i, 40, 60, 64, 48, preto, 0);
    }));
    if (const char* guarda = std::getenv("GUARDA_CAPTURAS")) img.salvaPpm(std::string(guarda) + "/imagem-cinza.ppm");
    tecla(x.display(), "space");
    ASSERT_TRUE(mostra([&](const Imagem& i) {
        return bmp(i) && emVolta(i, 100, 400, 30, 20) && retanguloDaCor(i, 300, 90, 40, 40, preto, 0);
    }));
    if (const char* guarda = std::getenv("GUARDA_CAPTURAS")) img.salvaPpm(std::string(guarda) + "/imagem-bmp.ppm");
    tecla(x.display(), "space");
    // (longe da célula 1, 1, onde o cursor espera a tecla)
    ASSERT_TRUE(mostra([&](const Imagem& i) { return retanguloDaCor(i, 20, 40, 600, 420, preto, 0); }));

    // o JPEG truncado sem "&" é um erro de execução (a espera do Enter vem depois)
    tecla(x.display(), "space");
    // The script writes r.txt after both failing images, so this text proves that "&" let it
    // continue.
    ASSERT_TRUE(aguarda([&] { return leArquivo(pasta + "/c/r.txt") == "seguiu\r\n"; }));
    // The moment when the program starts to wait for Enter is not visible from here, so the key is
    // sent again after each 300 ms wait. The result is left to the assertion that follows.
    aguarda([&] {
        tecla(x.display(), "Return");
        return esperaFim(p, 300);
    });
    ASSERT_TRUE(esperaFim(p, 5000));
    EXPECT_TRUE(WIFEXITED(p.status) && WEXITSTATUS(p.status) == 1) << p.status;
    // The message must be both written and spoken, and the line number written.
    EXPECT_NE(leArquivo(pasta + "/registro").find("escreve: Erro de execução na linha \nfala: Erro de execução na linha \nescreve: 14\n"), std::string::npos)
        << leArquivo(pasta + "/registro");
    // nenhum BMP ficou na pasta temporária nem na raiz do drive C:
    EXPECT_TRUE(arquivosDe(pasta + "/tmp").empty());
    for (const std::string& nome : arquivosDe(pasta + "/c")) EXPECT_EQ(nome.find(".bmp"), std::string::npos) << nome;
}

}  // namespace
