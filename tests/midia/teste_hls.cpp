// Transmissões HLS: as partes e a lista feitas aqui pelo hlssink2 a partir de
// um tom, servidas por um servidor HTTP em 127.0.0.1, tocadas pela rádio e
// pelo MCI e ouvidas no WAV da saída arquivo; uma .m3u8 que só lista rádios
// continua sendo lida como lista.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "automation/midiaListas.h"
#include "platform/caminhos/caminhos.h"
#include "tests/midia/apoio.h"

namespace {

constexpr double tomHls = 1200;   // o tom das partes (a rádio de teste toca 1000 Hz)

void escreve(const std::string& caminho, const std::string& texto) {
    std::FILE* f = std::fopen(caminho.c_str(), "wb");
    ASSERT_NE(f, nullptr) << caminho;
    std::fwrite(texto.data(), 1, texto.size(), f);
    std::fclose(f);
}

// Um HLS de s segundos do tom em partes de 1 s: pasta/nome.m3u8 e pasta/nome-N.ts.
void geraHls(const std::string& pasta, const std::string& nome, double s) {
    std::string buffers = std::to_string(static_cast<int>(s * 44100 / 1024 + 0.5));
    rodaPipeline("audiotestsrc freq=" + std::to_string(static_cast<int>(tomHls)) + " volume=0.5 num-buffers=" +
                 buffers + " samplesperbuffer=1024 ! audio/x-raw,rate=44100,channels=1 ! audioconvert ! "
                 "lamemp3enc target=bitrate bitrate=64 cbr=true ! mpegaudioparse ! hlssink2 location=" + pasta +
                 "/" + nome + "-%05d.ts playlist-location=" + pasta + "/" + nome +
                 ".m3u8 target-duration=1 playlist-length=0 max-files=0");
}

// A pasta do HLS: tom.m3u8 (10 s), curto.m3u8 (3 s), radios.m3u8 (lista de
// rádios sem #EXT-X-, com a rádio de teste) e radio-hls.m3u (uma lista de
// rádios cuja entrada é o HLS).
const std::string& pastaHls() {
    static std::string pasta = [] {
        std::string p = pastaTemporaria() + "/hls";
        std::string cmd = "mkdir -p '" + p + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        geraHls(p, "tom", 10);
        geraHls(p, "curto", 3);
        escreve(p + "/radios.m3u8", "#EXTM3U\r\n#EXTINF:-1,Radio de Teste\r\n" + enderecoRadio("/radio.mp3") + "\r\n");
        return p;
    }();
    return pasta;
}

// O servidor HTTP da pasta do HLS (o do Python), em 127.0.0.1.
int portaHls() {
    static ServidorPasta servidor(pastaHls());
    return servidor.porta;
}

std::string enderecoHls(const std::string& nome) { return "http://127.0.0.1:" + std::to_string(portaHls()) + "/" + nome; }

bool ehErro(const std::string& resposta) { return resposta.rfind("erro: ", 0) == 0; }

class Hls : public TesteMidia {
protected:
    void SetUp() override {
        TesteMidia::SetUp();
        ASSERT_GT(portaHls(), 0);
        ASSERT_GT(portaRadio(), 0);
    }
    // O tom do trecho com som tocado desde a amostra de: a frequência e quanto durou.
    void confereTom(size_t de, double hz, double segundosMinimos) {
        std::vector<int16_t> s = amostras();
        auto [a, b] = trechoComSom(s, de);
        EXPECT_GT((b - a) / 22050.0, segundosMinimos);
        EXPECT_NEAR(frequencia(s, a + (b - a) / 4, b), hz, 0.04 * hz);
    }
    // A rádio toca o endereço: começa sem erro e segue ms; depois para.
    void tocaPelaRadio(const std::string& url, int ms) {
        std::string erro;
        ASSERT_TRUE(tocaRadio(url, erro)) << erro;
        std::vector<AvisoMidia> vistos;
        EXPECT_TRUE(esperaAviso(TipoAvisoMidia::tocando, 10000, nullptr, &vistos)) << url;
        bombeia(ms);
        for (auto& v : vistos) EXPECT_NE(v.tipo, TipoAvisoMidia::erro) << v.texto;
        EXPECT_TRUE(radioAtiva());
        paraRadio();
    }
};

}  // namespace

TEST_F(Hls, TocaPelaRadio) {
    tocaPelaRadio(enderecoHls("tom.m3u8"), 2000);
    confereTom(0, tomHls, 1.5);
}

TEST_F(Hls, UmaListaDeRadiosQueApontaUmHlsTocaOHls) {
    escreve(pastaHls() + "/radio-hls.m3u", "#EXTM3U\r\n" + enderecoHls("tom.m3u8") + "\r\n");
    tocaPelaRadio(enderecoHls("radio-hls.m3u"), 1500);
    confereTom(0, tomHls, 1);
}

TEST_F(Hls, M3u8SemPartesContinuaListaDeRadios) {
    // a entrada é a rádio de teste, em MP3 a 1000 Hz
    tocaPelaRadio(enderecoHls("radios.m3u8"), 1500);
    confereTom(0, 1000, 1);
}

TEST_F(Hls, AbreETocaPeloMci) {
    std::string r = enviaMci("open " + enderecoHls("tom.m3u8") + " alias hls");
    ASSERT_FALSE(ehErro(r)) << r;
    EXPECT_EQ(enviaMci("play hls"), "");
    bombeia(2000);
    EXPECT_EQ(enviaMci("status hls mode"), "playing");
    EXPECT_EQ(enviaMci("status hls error"), "");
    EXPECT_EQ(enviaMci("stop hls"), "");
    EXPECT_EQ(enviaMci("close hls"), "");
    confereTom(0, tomHls, 1.5);
}

TEST_F(Hls, PlayDoEnderecoTocaTodasAsPartesEFecha) {
    // play ARQUIVO: abre, toca até o fim e fecha sozinho
    EXPECT_EQ(enviaMci("play " + enderecoHls("curto.m3u8")), "");
    bombeia(6000);
    std::vector<int16_t> s = amostras();
    auto [a, b] = trechoComSom(s);
    EXPECT_NEAR((b - a) / 22050.0, 3, 0.3);   // as três partes, nada além
    EXPECT_NEAR(frequencia(s, a, b), tomHls, 0.04 * tomHls);
}

TEST_F(Hls, ListaLocalHlsVaiInteiraAoTocador) {
    // no disco: a HLS é a URI dela mesma; a lista de rádios dá as entradas
    std::vector<std::string> saida;
    std::string erro;
    ASSERT_TRUE(resolveLista("", pastaHls() + "/tom.m3u8", saida, erro)) << erro;
    ASSERT_EQ(saida.size(), 1u);
    EXPECT_EQ(saida[0], "file://" + pastaHls() + "/tom.m3u8");
    saida.clear();
    ASSERT_TRUE(resolveLista("", pastaHls() + "/radios.m3u8", saida, erro)) << erro;
    EXPECT_EQ(saida, (std::vector<std::string>{enderecoRadio("/radio.mp3")}));
    // e toca pelo TOCA, com o caminho do drive C:
    ASSERT_TRUE(tocaArquivo(caminhoWindows(pastaHls() + "/curto.m3u8"), true));
    confereTom(0, tomHls, 2.5);
}
