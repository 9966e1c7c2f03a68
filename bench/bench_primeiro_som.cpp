// Do pedido de tocar uma rádio ao primeiro som, numa transmissão MP3 sem fim
// servida em 127.0.0.1 no ritmo do som depois de 1 s de folga
// (tests/midia/servidor_midia.py), ao lado do gst-launch-1.0 no mesmo endereço:
// - BM_PrimeiroSomArquivo: tocaRadio até a primeira amostra com som (acima de
//   1000) no WAV da saída arquivo, depois do que já havia nele (1: com 11 s de
//   fala gravados logo antes, como os avisos que a saída arquivo não espera);
// - BM_PrimeiroSomSaida: tocaRadio até a saída tomar os primeiros bytes (0: a
//   nula; 1: sdl com o driver "dummy");
// - BM_PrimeiroSomGstLaunch: o processo gst-launch-1.0 playbin uri=... com
//   audio-sink="audioconvert ! S16LE mono ! filesink sync=true" até a primeira
//   amostra com som no arquivo (o mesmo critério do WAV), partida do processo
//   incluída.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "automation/midia.h"
#include "automation/radio.h"
#include "bench/radio_teste.h"
#include "console/OvCrt.h"
#include "platform/ambiente/ambiente.h"
#include "platform/audio/audio.h"
#include "platform/audio/wav.h"
#include "platform/laco/laco.h"
#include "speech/ovwav.h"

extern char** environ;

namespace {

using Relogio = std::chrono::steady_clock;
constexpr int limiarSom = 1000;

// O tamanho do arquivo em bytes (0 quando falta).
int64_t tamanhoArquivo(const std::string& caminho) {
    struct stat st {};
    return stat(caminho.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
}

// Espera (até 20 s, drenando as mensagens quando pedido) uma amostra com som
// no arquivo depois do byte de; devolve o instante ou 0.
int64_t esperaSomNoArquivo(const std::string& caminho, int64_t de, bool bombeia) {
    auto limite = Relogio::now() + std::chrono::seconds(20);
    int64_t lido = de;
    std::vector<int16_t> b(65536);
    while (Relogio::now() < limite) {
        if (bombeia) processaMensagens();
        int fd = open(caminho.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            for (;;) {
                ssize_t n = pread(fd, b.data(), b.size() * 2, lido);
                if (n <= 1) break;
                size_t amostras = static_cast<size_t>(n) / 2;
                for (size_t i = 0; i < amostras; ++i)
                    if (b[i] > limiarSom || b[i] < -limiarSom) {
                        close(fd);
                        return agoraNs();
                    }
                lido += static_cast<int64_t>(amostras) * 2;
            }
            close(fd);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return 0;
}

void BM_PrimeiroSomArquivo(benchmark::State& st) {
    const std::string& url = radio().url;
    const std::string wav = radio().pasta + "/saida.wav";
    opcoes().audio = "arquivo:" + wav;
    reiniciaWav();
    escolheFrente(TipoConsole::texto);
    std::string erro;
    // a primeira vez carrega o GStreamer e o decodificador: fora da medida
    tocaRadio(url, erro);
    esperaMs(500);
    paraRadio();
    // 11 s de fala calada (a saída arquivo a grava de uma vez)
    std::vector<uint8_t> fala(44 + 11 * 44100, 0);
    escreveCabecalhoWav(fala.data(), 22050, 16, 1, 11 * 44100);
    for (auto _ : st) {
        if (st.range(0) == 1 && tocaWavMemoria(fala.data(), fala.size()) != 0) {
            st.SkipWithError("a fala não foi gravada");
            break;
        }
        int64_t de = std::max<int64_t>(44, tamanhoArquivo(wav));
        int64_t t0 = agoraNs();
        if (!tocaRadio(url, erro)) {
            st.SkipWithError(erro.c_str());
            break;
        }
        int64_t t1 = esperaSomNoArquivo(wav, de, true);
        paraRadio();
        if (!t1) {
            st.SkipWithError("nenhum som no WAV em 20 s");
            break;
        }
        st.SetIterationTime(static_cast<double>(t1 - t0) / 1e9);
        esperaMs(100);
    }
    st.SetLabel(saidaAudioAtual());
    reiniciaMidia();
}
BENCHMARK(BM_PrimeiroSomArquivo)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PrimeiroSomSaida(benchmark::State& st) {
    const std::string& url = radio().url;
    if (st.range(0) == 1) setenv("SDL_AUDIODRIVER", "dummy", 1);
    opcoes().audio = st.range(0) == 1 ? "sdl" : "nulo";
    reiniciaWav();
    escolheFrente(TipoConsole::texto);
    defineObservadorFluxoAudio(observaPrimeiraAmostra);
    std::string erro;
    tocaRadio(url, erro);
    esperaMs(500);
    paraRadio();
    for (auto _ : st) {
        instante = 0;
        armado = true;
        int64_t t0 = agoraNs();
        if (!tocaRadio(url, erro)) {
            st.SkipWithError(erro.c_str());
            break;
        }
        esperaInstante(true, 20);
        paraRadio();
        if (!instante.load()) {
            st.SkipWithError("nenhuma amostra em 20 s");
            break;
        }
        st.SetIterationTime(static_cast<double>(instante.load() - t0) / 1e9);
    }
    defineObservadorFluxoAudio(nullptr);
    st.SetLabel(saidaAudioAtual());
    reiniciaMidia();
}
BENCHMARK(BM_PrimeiroSomSaida)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// O gst-launch-1.0 grava o som cru num arquivo; mede até a primeira amostra com som.
int64_t gstLaunchAteOSom(const std::string& url, const std::string& cru) {
    std::remove(cru.c_str());
    std::vector<std::string> args = {"gst-launch-1.0", "-q", "playbin", "uri=" + url, "flags=0x2",
                                     "audio-sink=audioconvert ! audio/x-raw,format=S16LE,channels=1 ! filesink "
                                     "location=" + cru + " sync=true"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addopen(&acoes, 1, "/dev/null", O_WRONLY, 0);
    int64_t t0 = agoraNs();
    pid_t pid = 0;
    int r = posix_spawnp(&pid, "gst-launch-1.0", &acoes, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acoes);
    if (r != 0) return 0;
    int64_t t1 = esperaSomNoArquivo(cru, 0, false);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    std::remove(cru.c_str());
    return t1 ? t1 - t0 : 0;
}

void BM_PrimeiroSomGstLaunch(benchmark::State& st) {
    const std::string cru = radio().pasta + "/gst.raw";
    gstLaunchAteOSom(radio().url, cru);
    for (auto _ : st) {
        int64_t ns = gstLaunchAteOSom(radio().url, cru);
        if (!ns) {
            st.SkipWithError("gst-launch-1.0 não gravou som em 20 s");
            break;
        }
        st.SetIterationTime(static_cast<double>(ns) / 1e9);
    }
}
BENCHMARK(BM_PrimeiroSomGstLaunch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
