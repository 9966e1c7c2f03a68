// Medidas do tocador de WAV:
// - da chamada de tocaWavMemoria até o bloco estar na fila do dispositivo e
//   até a primeira amostra ser tomada pela linha de áudio do SDL;
// - de uma tecla (poeTecla) até o dispositivo calado (paraWav feito e a fila
//   vazia) e até a primeira chamada da linha de áudio que só toca silêncio;
// - o custo de CPU de tocar um minuto de fala de 8 bits a 11025 Hz (saída nula).
// O SDL roda com o driver "dummy" (SDL_AUDIODRIVER pode apontar outro).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "console/OvCrt.h"
#include "platform/ambiente/ambiente.h"
#include "platform/audio/audio.h"
#include "platform/audio/wav.h"
#include "platform/caminhos/caminhos.h"
#include "platform/laco/laco.h"
#include "platform/teclas/teclas.h"
#include "speech/ovwav.h"
#include "speech/tons.h"

namespace {

using Relogio = std::chrono::steady_clock;

std::atomic<int64_t> instanteSom{0};      // primeira chamada com som depois de armar
std::atomic<int64_t> instanteSilencio{0}; // primeira chamada só com silêncio depois de armar
std::atomic<bool> armadoSom{false}, armadoSilencio{false};

int64_t agoraNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Relogio::now().time_since_epoch()).count(); }

void observa(size_t bytesDeSom) {
    if (bytesDeSom > 0 && armadoSom.exchange(false)) instanteSom = agoraNs();
    if (bytesDeSom == 0 && armadoSilencio.exchange(false)) instanteSilencio = agoraNs();
}

std::vector<uint8_t> fala8(size_t amostras) {
    std::vector<uint8_t> a(amostras);
    for (size_t i = 0; i < amostras; ++i) a[i] = static_cast<uint8_t>(128 + 60 * ((i / 20) % 2 ? 1 : -1) + i % 7);
    return imagemWav(11025, 8, 1, a);
}

// Uma pausa de 0 a 30 ms: o pedido chega numa fase qualquer do período do
// dispositivo, como uma tecla do usuário (sem ela a medida fica presa à fase).
void faseAleatoria() {
    static std::minstd_rand g(12345);
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(g)));
}

void usaSaida(const char* saida) {
    opcoes().audio = saida;
    reiniciaWav();
    descartaTeclas();
    defineObservadorAudio(observa);
}

// Espera (bombeando as mensagens) até o átomo mudar ou 1 s.
bool esperaInstante(std::atomic<int64_t>& a) {
    auto limite = Relogio::now() + std::chrono::seconds(1);
    while (a.load() == 0 && Relogio::now() < limite) std::this_thread::sleep_for(std::chrono::microseconds(50));
    return a.load() != 0;
}

void BM_EntregaDoBloco(benchmark::State& st) {
    usaSaida("sdl");
    std::vector<uint8_t> bip = imagemBip();
    for (auto _ : st) {
        auto t0 = Relogio::now();
        tocaWavMemoria(bip.data(), bip.size());
        auto t1 = Relogio::now();
        st.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        paraWav();
    }
    st.SetLabel(saidaAudioAtual());
}
BENCHMARK(BM_EntregaDoBloco)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_PrimeiraAmostra(benchmark::State& st) {
    usaSaida("sdl");
    std::vector<uint8_t> bip = imagemBip();
    for (auto _ : st) {
        faseAleatoria();
        instanteSom = 0;
        armadoSom = true;
        int64_t t0 = agoraNs();
        tocaWavMemoria(bip.data(), bip.size());
        if (!esperaInstante(instanteSom)) {
            st.SkipWithError("o dispositivo não tomou as amostras");
            break;
        }
        st.SetIterationTime(static_cast<double>(instanteSom - t0) / 1e9);
        while (tocandoWav()) esperaMensagem(10);
    }
    st.SetLabel(saidaAudioAtual());
}
BENCHMARK(BM_PrimeiraAmostra)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_SilencioAposTecla(benchmark::State& st) {
    usaSaida("sdl");
    std::vector<uint8_t> longa = fala8(11025 * 3);
    double somaAteCallback = 0;
    int64_t n = 0;
    for (auto _ : st) {
        instanteSom = 0;
        armadoSom = true;
        tocaWavMemoria(longa.data(), longa.size());
        esperaInstante(instanteSom);  // já está tocando
        faseAleatoria();
        instanteSilencio = 0;
        int64_t t0 = agoraNs();
        armadoSilencio = true;
        poeTecla('x');
        tocandoWav();  // vê a tecla e para
        int64_t t1 = agoraNs();
        if (bytesPendentesAudio() != 0 || blocosEmVoo() != 0) {
            st.SkipWithError("o dispositivo não calou");
            break;
        }
        st.SetIterationTime(static_cast<double>(t1 - t0) / 1e9);
        if (esperaInstante(instanteSilencio)) {
            somaAteCallback += static_cast<double>(instanteSilencio - t0) / 1e6;
            ++n;
        }
        descartaTeclas();
    }
    if (n) st.counters["ms_ate_so_silencio"] = somaAteCallback / static_cast<double>(n);
    st.SetLabel(saidaAudioAtual());
}
BENCHMARK(BM_SilencioAposTecla)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(30);

// Um minuto de fala (661500 amostras) pela saída nula; o argumento liga o modo de corte.
void BM_UmMinutoDeFala(benchmark::State& st) {
    usaSaida("nulo");
    std::vector<uint8_t> minuto = fala8(11025 * 60);
    defineModoCorte(st.range(0) != 0);
    for (auto _ : st) {
        tocaWavMemoria(minuto.data(), minuto.size());
        while (tocandoWav()) {
        }
    }
    defineModoCorte(false);
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(minuto.size()));
}
BENCHMARK(BM_UmMinutoDeFala)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// O mesmo minuto lido de um arquivo (tocaWav: leitura em blocos de 8192).
void BM_UmMinutoDeArquivo(benchmark::State& st) {
    usaSaida("nulo");
    std::vector<uint8_t> minuto = fala8(11025 * 60);
    std::string host = caminhoHost("C:\\minuto.wav");
    std::FILE* f = std::fopen(host.c_str(), "wb");
    std::fwrite(minuto.data(), 1, minuto.size(), f);
    std::fclose(f);
    for (auto _ : st) benchmark::DoNotOptimize(tocaWav("C:\\minuto.wav"));
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(minuto.size()));
}
BENCHMARK(BM_UmMinutoDeArquivo)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    char modelo[] = "/tmp/bench_som_XXXXXX";
    std::string pasta = mkdtemp(modelo);
    defineRaiz(pasta);
    escolheFrente(TipoConsole::texto);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    reiniciaWav();
    std::error_code e;
    std::filesystem::remove_all(pasta, e);
    return 0;
}
