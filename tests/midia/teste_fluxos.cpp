// Os fluxos contínuos da saída de áudio (o caminho do som da mídia) e o WAV
// da saída arquivo dividido entre fala, fluxos e outros programas.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

#include "console/OvCrt.h"
#include "platform/audio/audio.h"
#include "platform/audio/wav.h"
#include "speech/ovwav.h"
#include "tests/midia/apoio.h"

namespace {

// Senoide de 16 bits intercalada (canais iguais), amplitude 16384.
std::vector<uint8_t> tom(double segundos, double hz, const FormatoAudio& f) {
    size_t quadros = static_cast<size_t>(segundos * f.taxa);
    std::vector<uint8_t> d;
    d.reserve(quadros * static_cast<size_t>(f.bytesPorQuadro()));
    for (size_t i = 0; i < quadros; ++i) {
        auto v = static_cast<int16_t>(std::lround(16384 * std::sin(2 * std::numbers::pi * hz * i / f.taxa)));
        for (int c = 0; c < f.canais; ++c) {
            d.push_back(static_cast<uint8_t>(v & 0xFF));
            d.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
        }
    }
    return d;
}

std::vector<uint8_t> wavTom(double segundos, double hz) {
    return imagemWav(22050, 16, 1, tom(segundos, hz, {22050, 16, 1}));
}

class WavDividido : public TesteMidia {};

TEST_F(WavDividido, OutroProgramaComOMesmoArquivoAcrescentaEmVezDeApagar) {
    std::vector<uint8_t> a = wavTom(0.2, 500), b = wavTom(0.3, 1000), c = wavTom(0.1, 2000);
    ASSERT_EQ(tocaWavMemoria(a.data(), a.size()), 0);
    // um filho (outro programa com o mesmo --audio) abre o arquivo por conta própria
    pid_t filho = fork();
    if (filho == 0) {
        reiniciaWav();
        int r = tocaWavMemoria(b.data(), b.size());
        _exit(r == 0 ? 0 : 1);
    }
    int estado = 0;
    ASSERT_EQ(waitpid(filho, &estado, 0), filho);
    ASSERT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
    // o pai segue com o arquivo que já tinha aberto: o tamanho vem do arquivo
    ASSERT_EQ(tocaWavMemoria(c.data(), c.size()), 0);
    // e um programa novo continua o mesmo arquivo
    reiniciaWav();
    ASSERT_EQ(tocaWavMemoria(a.data(), a.size()), 0);
    std::vector<int16_t> s = amostras();
    ASSERT_EQ(s.size(), 4410u + 6615u + 2205u + 4410u);
    EXPECT_NEAR(frequencia(s, 0, 4410), 500, 15);
    EXPECT_NEAR(frequencia(s, 4410, 11025), 1000, 15);
    EXPECT_NEAR(frequencia(s, 11025, 13230), 2000, 30);
    EXPECT_NEAR(frequencia(s, 13230, 17640), 500, 15);
}

TEST_F(WavDividido, OQueNaoEhUmWavNossoERecriado) {
    const std::vector<std::vector<uint8_t>> casos = {
        {'o', 'l', 'a'},
        imagemWav(44100, 16, 2, std::vector<uint8_t>(4000, 7)),  // WAV de outro formato
        {},
    };
    for (const auto& conteudo : casos) {
        SCOPED_TRACE(conteudo.size());
        reiniciaWav();
        std::FILE* f = std::fopen(wav.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        if (!conteudo.empty()) std::fwrite(conteudo.data(), 1, conteudo.size(), f);
        std::fclose(f);
        std::vector<uint8_t> a = wavTom(0.1, 1000);
        ASSERT_EQ(tocaWavMemoria(a.data(), a.size()), 0);
        EXPECT_EQ(amostras().size(), 2205u);
    }
}

TEST_F(WavDividido, FluxoMisturaNoTempoDaFalaEAbaixaDuranteEla) {
    FormatoAudio f = formatoFluxoAudio();
    ASSERT_EQ(f, (FormatoAudio{22050, 16, 1}));
    int fluxo = abreFluxoAudio();
    ASSERT_GT(fluxo, 0);
    EXPECT_FALSE(fluxoAudioRitmado(fluxo));  // no arquivo quem escreve segue o relógio
    std::vector<uint8_t> meio = tom(0.5, 1000, f);
    ASSERT_EQ(escreveFluxoAudio(fluxo, meio.data(), meio.size()), meio.size());
    // um segundo de fala calada, e logo dois segundos do fluxo de uma vez: o
    // fluxo toca junto com a fala (misturado), não depois dela
    std::vector<uint8_t> fala = imagemWav(22050, 16, 1, std::vector<uint8_t>(44100, 0));
    ASSERT_EQ(tocaWavMemoria(fala.data(), fala.size()), 0);
    std::vector<uint8_t> dois = tom(2, 1000, f);
    ASSERT_EQ(escreveFluxoAudio(fluxo, dois.data(), dois.size()), dois.size());
    fechaFluxoAudio(fluxo);
    EXPECT_EQ(escreveFluxoAudio(fluxo, dois.data(), dois.size()), 0u);
    std::vector<int16_t> s = amostras();
    // misturado: 2,5 s (um atraso do relógio numa máquina carregada só
    // acrescenta um pouco); depois da fala seriam 3,5 s
    ASSERT_GE(static_cast<double>(s.size()), 2.45 * 22050);
    ASSERT_LT(static_cast<double>(s.size()), 3.0 * 22050);
    double cheio = 16384 / std::sqrt(2.0);
    EXPECT_NEAR(rms(s, 0, 11025), cheio, 300);
    EXPECT_NEAR(frequencia(s, 0, 11025), 1000, 10);
    // a faixa abaixada, achada nas amostras (o relógio de uma máquina carregada
    // pode atrasar o começo da fala): o segundo da fala mais a pausa antes de
    // subir, no volume de quem fala; depois dela, o volume cheio
    const size_t janela = 2205;
    size_t primeira = 0, abaixadas = 0;
    std::vector<double> niveis;
    for (size_t i = 11025; i + janela <= s.size(); i += janela) {
        double nivel = rms(s, i, i + janela) / cheio;
        if (nivel > 0.05 && nivel < 0.5) {
            if (abaixadas++ == 0) primeira = i;
            niveis.push_back(nivel);
        }
    }
    EXPECT_GE(abaixadas, 10u);
    EXPECT_LE(abaixadas, 16u);
    ASSERT_FALSE(niveis.empty());
    std::sort(niveis.begin(), niveis.end());
    EXPECT_NEAR(niveis[niveis.size() / 2], volumeFalando, 0.03);
    size_t depois = primeira + (abaixadas + 3) * janela;
    ASSERT_LT(depois + janela, s.size());
    EXPECT_NEAR(rms(s, depois, s.size()), cheio, 300);
    EXPECT_NEAR(frequencia(s, depois, s.size()), 1000, 10);
}

// A saída arquivo não espera a fala: três segundos gravados de uma vez ainda
// "tocariam". Uma rádio pedida depois deles (a tecla que a pede veio depois
// da fala) começa no fim do WAV, e não escondida sob a fala que já passou.
TEST_F(WavDividido, FluxoNovoComecaDepoisDaFalaJaGravada) {
    FormatoAudio f = formatoFluxoAudio();
    std::vector<uint8_t> fala = imagemWav(22050, 16, 1, std::vector<uint8_t>(3 * 44100, 0));
    ASSERT_EQ(tocaWavMemoria(fala.data(), fala.size()), 0);
    int fluxo = abreFluxoAudio();
    ASSERT_GT(fluxo, 0);
    std::vector<uint8_t> um = tom(1, 1000, f);
    ASSERT_EQ(escreveFluxoAudio(fluxo, um.data(), um.size()), um.size());
    fechaFluxoAudio(fluxo);
    std::vector<int16_t> s = amostras();
    ASSERT_EQ(s.size(), 4u * 22050);
    EXPECT_LT(rms(s, 0, 3 * 22050), 10);  // a fala (calada) ficou como estava
    EXPECT_NEAR(rms(s, 3 * 22050 + 2205, 4 * 22050), 16384 / std::sqrt(2.0), 300);
    EXPECT_NEAR(frequencia(s, 3 * 22050, 4 * 22050), 1000, 10);
}

TEST_F(WavDividido, VolumeDoFluxo) {
    FormatoAudio f = formatoFluxoAudio();
    int fluxo = abreFluxoAudio();
    volumeFluxoAudio(fluxo, 0.5);
    std::vector<uint8_t> d = tom(0.5, 1000, f);
    escreveFluxoAudio(fluxo, d.data(), d.size());
    volumeFluxoAudio(fluxo, 7);  // fora da faixa: o máximo
    escreveFluxoAudio(fluxo, d.data(), d.size());
    fechaFluxoAudio(fluxo);
    std::vector<int16_t> s = amostras();
    ASSERT_EQ(s.size(), 22050u);
    double cheio = 16384 / std::sqrt(2.0);
    EXPECT_NEAR(rms(s, 0, 11025), cheio / 2, 200);
    EXPECT_NEAR(rms(s, 11025, 22050), cheio, 300);
}

// --- o dispositivo de verdade (SDL com o driver "disk") -------------------------------------

class FluxoSdl : public TesteSom {
protected:
    std::string bruto = pastaTemporaria() + "/fluxo.raw";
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

TEST_F(FluxoSdl, OAnelDaORitmoEEsvaziarSoltaQuemEspera) {
    FormatoAudio f = formatoFluxoAudio();
    ASSERT_EQ(f, (FormatoAudio{44100, 16, 2}));
    int fluxo = abreFluxoAudio();
    ASSERT_GT(fluxo, 0);
    EXPECT_TRUE(fluxoAudioRitmado(fluxo));
    std::vector<uint8_t> dez = tom(10, 1000, f);
    size_t aceitos = 0;
    std::thread escritor([&] { aceitos = escreveFluxoAudio(fluxo, dez.data(), dez.size()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    esvaziaFluxoAudio(fluxo);
    escritor.join();
    // o dispositivo tomou uns 0,6 s; o anel guarda no máximo 250 ms
    EXPECT_GT(aceitos, dez.size() / 40);
    EXPECT_LT(aceitos, dez.size() / 10);
    // um fechado também solta (e descarta) quem escreve
    std::thread outro([&] { aceitos = escreveFluxoAudio(fluxo, dez.data(), dez.size()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    fechaFluxoAudio(fluxo);
    outro.join();
    EXPECT_LT(aceitos, dez.size() / 10);
    reiniciaWav();  // fecha o dispositivo: o driver fecha o arquivo

    // o que saiu do dispositivo é o tom, em 16 bits estéreo
    std::vector<uint8_t> saiu = leArquivoHost(bruto);
    std::vector<int16_t> esquerdo;
    for (size_t i = 0; i + 3 < saiu.size(); i += 4) esquerdo.push_back(static_cast<int16_t>(saiu[i] | saiu[i + 1] << 8));
    // com a máquina carregada o dispositivo pode ficar sem dados por um
    // instante (e tocar silêncio): mede-se o maior trecho sem falha
    auto [a, b] = maiorTrechoContinuo(esquerdo);
    ASSERT_GT(b - a, 44100u / 4);
    // a frequência na taxa de 44100 (frequencia() conta a 22050)
    EXPECT_NEAR(frequencia(esquerdo, a, b) * 2, 1000, 20);
    EXPECT_NEAR(rms(esquerdo, a, b), 16384 / std::sqrt(2.0), 500);
}

// O console registra o fechamento do áudio no fim do programa: o driver
// "disk" só grava o que ficou no buffer dele quando o dispositivo fecha.
TEST_F(FluxoSdl, OFimDoProgramaFechaODispositivo) {
    std::vector<uint8_t> dados = padrao8(9000);
    escreveArquivoWin("C:\\sons\\fim.wav", imagemWav(11025, 8, 1, dados));
    EXPECT_EXIT(
        {
            tocaWav("C:\\sons\\fim.wav");
            fechaJanela();
        },
        testing::ExitedWithCode(0), "");
    std::vector<uint8_t> saiu = leArquivoHost(bruto);
    auto p = std::find_if(saiu.begin(), saiu.end(), [](uint8_t b) { return b != 128; });
    ASSERT_NE(p, saiu.end());
    size_t inicio = static_cast<size_t>(p - saiu.begin());
    ASSERT_GE(saiu.size(), inicio + 9000);
    EXPECT_TRUE(std::equal(dados.begin(), dados.end() - 1, saiu.begin() + static_cast<long>(inicio)));
}

}  // namespace
