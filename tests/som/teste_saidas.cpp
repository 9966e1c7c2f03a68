// As saídas de áudio de verdade: o arquivo WAV, o SDL com o driver "disk"
// (os bytes que saíram do dispositivo) e a queda para o silêncio.
#include <cmath>
#include <cstdlib>

#include "console/OvCrt.h"
#include "platform/audio/audio.h"
#include "platform/audio/wav.h"
#include "platform/laco/laco.h"
#include "platform/teclas/teclas.h"
#include "speech/ovwav.h"
#include "speech/tons.h"
#include "tests/som/apoio.h"

namespace {

// Cruzamentos por zero (de negativo para não negativo) de um trecho.
int subidas(const std::vector<int16_t>& s, size_t de, size_t ate) {
    int n = 0;
    for (size_t i = de + 1; i < ate && i < s.size(); ++i)
        if (s[i - 1] < 0 && s[i] >= 0) ++n;
    return n;
}

class SaidaArquivo : public TesteSom {
protected:
    std::string arquivo = pastaTemporaria() + "/saida.wav";
    void SetUp() override {
        TesteSom::SetUp();
        std::remove(arquivo.c_str());
        usaSaida("arquivo:" + arquivo);
    }
};

TEST_F(SaidaArquivo, GravaUmSoWavDe16BitsMonoComTodosOsFormatos) {
    // 8 bits mono a 11025: valor constante 192 (meia escala positiva)
    std::vector<uint8_t> a(1000, 192);
    std::vector<uint8_t> img8 = imagemWav(11025, 8, 1, a);
    ASSERT_EQ(tocaWavMemoria(img8.data(), img8.size()), 0);
    // 16 bits estéreo a 44100: canais opostos se anulam na mistura
    std::vector<uint8_t> b;
    for (int i = 0; i < 500; ++i) b.insert(b.end(), {0x40, 0x1F, 0xC0, 0xE0});  // +8000, -8000
    std::vector<uint8_t> img16 = imagemWav(44100, 16, 2, b);
    ASSERT_EQ(tocaWavMemoria(img16.data(), img16.size()), 0);
    EXPECT_FALSE(tocandoWav());

    WavGravado w = leWavGravado(arquivo);
    ASSERT_TRUE(w.valido);
    // 1000 amostras a 11025 viram ~2000 a 22050; 500 quadros a 44100 viram ~250
    ASSERT_NEAR(static_cast<double>(w.amostras.size()), 2000 + 250, 4);
    EXPECT_NEAR(w.amostras[1000], 16384, 200);
    EXPECT_NEAR(w.amostras[2100], 0, 2);
    // a última amostra do bloco de 8 bits foi para 128: silêncio no fim do trecho
    EXPECT_NEAR(w.amostras[1999], 0, 200);
}

TEST_F(SaidaArquivo, ArquivoValeAntesDoFimDoPrograma) {
    escreveArquivoWin("C:\\sons\\a.wav", imagemWav(22050, 16, 1, senoide16(2205, 441, 22050)));
    ASSERT_EQ(tocaWav("C:\\sons\\a.wav"), 0);
    // nada fechado ainda: os tamanhos do RIFF já estão certos
    WavGravado w = leWavGravado(arquivo);
    ASSERT_TRUE(w.valido);
    ASSERT_EQ(w.amostras.size(), 2205u);
    EXPECT_NEAR(subidas(w.amostras, 0, 2205), 44, 1);
}

// o filho nasce de fork (estilo "fast"): mesma pasta temporária, mesmo arquivo
TEST_F(SaidaArquivo, ArquivoValeQuandoOProgramaTerminaPelaJanela) {
    escreveArquivoWin("C:\\sons\\a.wav", imagemWav(11025, 8, 1, padrao8(5000)));
    EXPECT_EXIT(
        {
            tocaWav("C:\\sons\\a.wav");
            tocaTom(1000, 50);
            fechaJanela();
        },
        testing::ExitedWithCode(0), "");
    WavGravado w = leWavGravado(arquivo);
    EXPECT_TRUE(w.valido);
    EXPECT_NEAR(static_cast<double>(w.amostras.size()), 10000 + 1102, 4);
}

TEST_F(SaidaArquivo, TomDoAlarmeTemAFrequenciaEADuracaoPedidas) {
    const std::pair<int, int> casos[] = {{440, 300}, {1000, 100}, {0, 100}};
    size_t inicio = 0;
    for (const auto& [freq, ms] : casos) {
        SCOPED_TRACE(freq);
        tocaTom(freq, ms);
        WavGravado w = leWavGravado(arquivo);
        ASSERT_TRUE(w.valido);
        size_t esperado = static_cast<size_t>(22050 * ms / 1000);
        ASSERT_NEAR(static_cast<double>(w.amostras.size() - inicio), esperado, 3);
        EXPECT_NEAR(subidas(w.amostras, inicio, w.amostras.size()), freq * ms / 1000, 2);
        int pico = 0;
        for (size_t i = inicio; i < w.amostras.size(); ++i) pico = std::max(pico, std::abs(int(w.amostras[i])));
        if (freq == 0) EXPECT_EQ(pico, 0);
        else EXPECT_GT(pico, 10000);
        inicio = w.amostras.size();
    }
}

TEST_F(SaidaArquivo, TonsDoModoBrailleTocamEmLacoPeloTempoDaEspera) {
    tocaTonsModoBraille(0, 1);  // 800 Hz e depois 1600 Hz, 200 ms cada
    WavGravado w = leWavGravado(arquivo);
    ASSERT_TRUE(w.valido);
    // cada tom fica no arquivo pelo tempo real em que tocou (200 ms e algum atraso)
    size_t n = w.amostras.size();
    ASSERT_GE(n, 2u * 4400);
    ASSERT_LT(n, 2u * 4410 + 22050 / 2);
    // primeiro tom: período de 13 amostras a 11025 (848 Hz), o segundo de 6 (1837 Hz)
    double t1 = 4410.0 / 22050;
    EXPECT_NEAR(subidas(w.amostras, 0, 4410) / t1, 848, 30);
    EXPECT_NEAR(subidas(w.amostras, n - 4410, n) / t1, 1837, 60);
}

// --- SDL ------------------------------------------------------------------------------------

class SaidaSdl : public TesteSom {
protected:
    std::string bruto = pastaTemporaria() + "/disco.raw";
    void SetUp() override {
        TesteSom::SetUp();
        std::remove(bruto.c_str());
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", bruto.c_str(), 1);
        usaSaida("sdl");
    }
    void TearDown() override {
        TesteSom::TearDown();
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }
};

TEST_F(SaidaSdl, OsBytesTocadosSaemDoDispositivoEmOrdem) {
    ASSERT_EQ(saidaAudioAtual(), "sdl");
    std::vector<uint8_t> dados = padrao8(9000);
    escreveArquivoWin("C:\\sons\\sdl.wav", imagemWav(11025, 8, 1, dados));
    ASSERT_EQ(tocaWav("C:\\sons\\sdl.wav"), 0);  // volta quando os blocos voltaram
    EXPECT_EQ(blocosEmVoo(), 0);
    EXPECT_EQ(bytesPendentesAudio(), 0u);
    reiniciaWav();  // fecha o dispositivo: o driver fecha o arquivo

    std::vector<uint8_t> saiu = leArquivoHost(bruto);
    auto p = std::find_if(saiu.begin(), saiu.end(), [](uint8_t b) { return b != 128; });
    ASSERT_NE(p, saiu.end());
    size_t inicio = static_cast<size_t>(p - saiu.begin());
    ASSERT_GE(saiu.size(), inicio + 9000);
    // 9000 = 8192 + 808: o último byte de cada bloco curto vira 128
    std::vector<uint8_t> esperado = dados;
    esperado[8999] = 128;
    EXPECT_TRUE(std::equal(esperado.begin(), esperado.end(), saiu.begin() + static_cast<long>(inicio)));
    EXPECT_TRUE(std::all_of(saiu.begin() + static_cast<long>(inicio) + 9000, saiu.end(), [](uint8_t b) { return b == 128; }));
}

TEST_F(SaidaSdl, TeclaCalaODispositivoNaHora) {
    std::vector<uint8_t> longo = imagemWav(11025, 8, 1, padrao8(11025 * 3));  // 3 s
    ASSERT_EQ(tocaWavMemoria(longo.data(), longo.size()), 0);
    esperaMs(100);
    EXPECT_TRUE(tocandoWav());
    poeTecla('q');
    EXPECT_FALSE(tocandoWav());
    EXPECT_EQ(blocosEmVoo(), 0);
    EXPECT_EQ(bytesPendentesAudio(), 0u);
    EXPECT_EQ(teclasNoBuffer(), 1);
    esperaMs(100);
    reiniciaWav();
    std::vector<uint8_t> saiu = leArquivoHost(bruto);
    size_t som = static_cast<size_t>(std::count_if(saiu.begin(), saiu.end(), [](uint8_t b) { return b != 128; }));
    EXPECT_GT(som, 0u);
    EXPECT_LT(som, 11025u);  // menos de um segundo dos três saiu
    // depois do último byte de som, só silêncio
    auto ultimo = std::find_if(saiu.rbegin(), saiu.rend(), [](uint8_t b) { return b != 128; });
    EXPECT_GT(std::distance(saiu.rbegin(), ultimo), 11025 * 80 / 1000);
}

TEST_F(SaidaSdl, ListaOsDispositivosDoSdlEEscolhePeloNome) {
    std::vector<std::string> nomes;
    listaDispositivos(nomes);
    ASSERT_EQ(nomes.size(), 1u);
    defineSaidaDeAudio(nomes[0]);
    reiniciaWav();
    EXPECT_EQ(dispositivoSaida(), 0);
    escreveArquivoWin("C:\\sons\\ok.wav", imagemWav(11025, 8, 1, padrao8(500)));
    EXPECT_EQ(tocaWav("C:\\sons\\ok.wav"), 0);
    EXPECT_EQ(totalBytes(blocosRastreados()), 500u);
}

TEST_F(TesteSom, SemDispositivoDeSomSegueCaladoEAvisaUmaVez) {
    setenv("SDL_AUDIODRIVER", "nenhum_driver", 1);
    usaSaida("sdl");
    escreveArquivoWin("C:\\sons\\ok.wav", imagemWav(11025, 8, 1, padrao8(500)));
    testing::internal::CaptureStderr();
    EXPECT_EQ(tocaWav("C:\\sons\\ok.wav"), 0);
    std::vector<uint8_t> img = imagemWav(16000, 16, 1, senoide16(500, 300, 16000));
    EXPECT_EQ(tocaWavMemoria(img.data(), img.size()), 0);
    EXPECT_FALSE(tocandoWav());
    std::string erro = testing::internal::GetCapturedStderr();
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(saidaAudioAtual(), "nulo");
    EXPECT_NE(erro.find("sem dispositivo de som"), std::string::npos) << erro;
    EXPECT_EQ(erro.find("sem dispositivo de som"), erro.rfind("sem dispositivo de som"));
    EXPECT_EQ(tamanhos(blocosRastreados()), (std::vector<size_t>{500, 1000}));
}

}  // namespace
