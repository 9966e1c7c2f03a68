// O lugar do SAPI 4: o espeak-ng dentro do processo, a fala num WAV pedido no
// início ou pelo tocador de WAV (saída arquivo), a tecla que cala, a
// velocidade e o tom que mudam o áudio.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "console/OvCrt.h"
#include "platform/ambiente/ambiente.h"
#include "platform/caminhos/caminhos.h"
#include "platform/laco/laco.h"
#include "platform/teclas/teclas.h"
#include "speech/ovfala.h"
#include "speech/ovsapi.h"
#include "speech/ovsapi4.h"
#include "speech/ovwav.h"
#include "tests/vozes/apoio_vozes.h"

namespace {

const char* const frase = "Bom dia. Entre com o nome da r\xE1" "dio que deseja procurar.";

std::string textoLongo(int frases) {
    std::string t;
    for (int i = 0; i < frases; ++i) t += "Esta \xE9 a frase n\xFAmero " + std::to_string(i + 1) + " do texto longo. ";
    return t;
}

// A fala de um texto num WAV, pelo arquivo pedido no início.
Wav falaNoArquivo(const std::string& texto, int voz, int velocidade, int tom) {
    std::string nome = "c:\\fala4.wav";
    std::remove(caminhoHost(nome).c_str());
    EXPECT_TRUE(ovsapi4::iniciaVoz(voz, velocidade, tom, nome));
    ovsapi4::falaVoz(texto);
    EXPECT_FALSE(ovsapi4::falandoVoz(0));  // para arquivo: pronto na volta
    ovsapi4::terminaVoz();
    return leWav(caminhoHost(nome));
}

TEST(Espeak, VozesDoBrasilPrimeiroENumeroForaDaListaFicaComAUltima) {
    pastaTeste();
    ASSERT_TRUE(ovsapi4::iniciaVoz(0, 0, 0, ""));
    std::vector<std::string> vozes = ovsapi4::nomesVozes();
    ASSERT_GE(vozes.size(), 3u);
    EXPECT_EQ(vozes[0], "Portuguese (Brazil)");
    EXPECT_EQ(vozes[1], "Portuguese (Portugal)");
    EXPECT_EQ(ovsapi4::vozEscolhida(), vozes[0]);  // a voz 0 vale 1
    struct Caso {
        int voz;
        size_t indice;
    } casos[] = {{1, 0}, {2, 1}, {3, 2}, {99999, vozes.size() - 1}};
    for (const auto& c : casos) {
        ASSERT_TRUE(ovsapi4::iniciaVoz(c.voz, 0, 0, "")) << c.voz;
        EXPECT_EQ(ovsapi4::vozEscolhida(), vozes[c.indice]) << c.voz;
    }
    ovsapi4::terminaVoz();
    EXPECT_TRUE(registroTem("voz", "tipo 4: espeak-ng, voz Portuguese (Brazil)"));
}

// O mapeamento que o README descreve.
TEST(Espeak, VelocidadeEmPalavrasPorMinutoETomEmHertz) {
    struct Caso {
        int valor, taxa, tom;
    } casos[] = {
        {0, 175, 50},      // os normais do espeak-ng
        {40, 80, 0},       // abaixo dos mínimos (58 Hz dá 1)
        {97, 97, 50},      // 97 Hz é o tom 50
        {150, 150, 92},
        {1000, 450, 100},  // acima dos máximos
        {-5, 80, 0},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(ovsapi4::taxaEspeak(c.valor), c.taxa) << c.valor;
        EXPECT_EQ(ovsapi4::tomEspeak(c.valor), c.tom) << c.valor;
    }
}

TEST(Espeak, ArquivoRecebeAFalaEVelocidadeETomMudamOAudio) {
    pastaTeste();
    Wav normal = falaNoArquivo(frase, 1, 0, 0);
    ASSERT_EQ(normal.taxa, 22050);
    ASSERT_EQ(normal.bits, 16);
    EXPECT_GT(normal.segundos(), 2.0);
    EXPECT_LT(normal.segundos(), 8.0);
    EXPECT_GT(energia(normal), 500);

    // velocidade: 350 palavras por minuto fala em bem menos tempo que 100
    Wav lenta = falaNoArquivo(frase, 1, 100, 0);
    Wav rapida = falaNoArquivo(frase, 1, 350, 0);
    EXPECT_GT(lenta.segundos(), 2.2 * rapida.segundos());

    // tom: 150 Hz contra 75 Hz numa vogal longa
    const char* vogal = "aaaaaaaaaaaaaaaa";
    double grave = frequenciaFundamental(falaNoArquivo(vogal, 1, 0, 75));
    double agudo = frequenciaFundamental(falaNoArquivo(vogal, 1, 0, 150));
    EXPECT_NEAR(grave, 75, 15);
    EXPECT_NEAR(agudo, 150, 25);

    // vazio não fala nada; um dígito sozinho fala
    Wav vazio = falaNoArquivo("   ", 1, 0, 0);
    EXPECT_EQ(vazio.taxa, 22050);
    EXPECT_TRUE(vazio.amostras.empty());
    EXPECT_GT(falaNoArquivo("7", 1, 0, 0).segundos(), 0.2);
}

// A camada falante com SAPI=S e TIPOSAPI=4, o áudio pela saída arquivo.
class EspeakPelaCamada : public ::testing::Test {
protected:
    std::string wav;
    void SetUp() override {
        wav = pastaTeste() + "/saida.wav";
        std::remove(wav.c_str());
        opcoes().audio = "arquivo:" + wav;
        reiniciaWav();
        reiniciaFala();
        reiniciaServidorFala();
        descartaTeclas();
    }
    void TearDown() override {
        terminaFala();
        descartaTeclas();
        opcoes().audio = "nulo";
        reiniciaWav();
    }
    void inicia(int velocidadeDaVozGravada, const std::string& servfala = "") {
        escreveOuvira("[TRADUTOR]\nSAPI=S\n[SERVFALA]\nTIPOSAPI=4\n" + servfala);
        iniciaFala(velocidadeDaVozGravada, "");
        ASSERT_FALSE(vozGravadaAtiva());
    }
    void esperaFim() {
        for (int i = 0; i < 2000 && falando(); ++i) esperaMensagem(5);
        ASSERT_FALSE(falando());
    }
};

TEST_F(EspeakPelaCamada, TextoLongoChegaInteiroAoTocadorMesmoNaVelocidadeDeCorte) {
    std::string texto = textoLongo(25);
    Wav esperado = falaNoArquivo(texto, 1, 0, 0);
    ASSERT_GT(esperado.segundos(), 30);
    // velocidade 5 da voz gravada liga o encurtamento do tocador: não vale para esta voz
    inicia(5);
    EXPECT_TRUE(modoCorte());
    fala(texto);
    esperaFim();
    Wav w = leWav(wav);
    ASSERT_EQ(w.taxa, 22050);
    // o mesmo áudio, pedaço a pedaço (o tocador completa blocos curtos com silêncio)
    EXPECT_NEAR(w.segundos(), esperado.segundos(), 0.5);
    EXPECT_NEAR(energia(w), energia(esperado), 0.05 * energia(esperado));
    // o próximo texto vem depois do primeiro
    fala(frase);
    esperaFim();
    EXPECT_GT(leWav(wav).segundos(), w.segundos() + 2);
}

TEST_F(EspeakPelaCamada, TeclaCalaNoMeioEOQueFaltavaNaoSai) {
    std::string texto = textoLongo(40);
    inicia(3);
    fala(texto);
    // o primeiro pedaço já foi ao tocador quando fala volta
    double primeiro = leWav(wav).segundos();
    EXPECT_GT(primeiro, 0.1);
    poeTecla('x');
    EXPECT_FALSE(falando());
    EXPECT_FALSE(servidorOcupado(false));
    // nada mais chega, mesmo esperando
    for (int i = 0; i < 20; ++i) esperaMs(10);
    double depois = leWav(wav).segundos();
    EXPECT_EQ(depois, primeiro);
    EXPECT_LT(depois, 15);
    // com a tecla esperando, o próximo texto não fala
    fala(frase);
    for (int i = 0; i < 10; ++i) esperaMs(10);
    EXPECT_EQ(leWav(wav).segundos(), primeiro);
    // lida a tecla, fala de novo
    leTecla();
    fala(frase);
    esperaFim();
    EXPECT_GT(leWav(wav).segundos(), primeiro + 2);
}

TEST_F(EspeakPelaCamada, VelocidadeETomDoServfala) {
    inicia(3, "VELOCIDADE=320\nTOM=140\n");
    EXPECT_TRUE(registroTem("voz", "velocidade 320, tom 85"));
    fala(frase);
    esperaFim();
    double rapida = leWav(wav).segundos();
    terminaFala();
    std::remove(wav.c_str());
    reiniciaWav();
    inicia(3, "VELOCIDADE=100\n");
    fala(frase);
    esperaFim();
    EXPECT_GT(leWav(wav).segundos(), 2.2 * rapida);
}

// Num processo novo (o espeak-ng parte uma vez por processo): dados do
// espeak-ng que existem mas estão vazios.
TEST(EspeakSemDados, FicaAVozGravadaEORegistroDizPorque) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::string dados = pastaTeste() + "/espeak-vazio";
            std::filesystem::create_directories(dados + "/espeak-ng-data");
            setenv("ESPEAK_DATA_PATH", dados.c_str(), 1);
            opcoes().audio = "nulo";
            reiniciaWav();
            escreveOuvira("[TRADUTOR]\nSAPI=S\n[SERVFALA]\nTIPOSAPI=4\n");
            iniciaFala(3, "");
            bool porque = registroTem("voz", "tipo 4 (espeak-ng) n\xE3o partiu: sem os dados do espeak-ng");
            std::exit(vozGravadaAtiva() && porque ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
