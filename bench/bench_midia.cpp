// Medidas do tocador de mídia: do pedido de tocar uma rádio (tocaRadio) até a
// primeira amostra entregue à nossa saída de áudio, numa transmissão MP3 sem
// fim servida em 127.0.0.1 (tests/midia/servidor_midia.py), ao lado do
// GStreamer sozinho com o mesmo endereço, na mesma execução:
// - BM_TocaRadio: tocaRadio até o observador dos fluxos ver os primeiros bytes
//   tomados pela saída (0: a nula, que toma o que chega na hora; 1: sdl com o
//   driver "dummy", cuja linha os toma no período dela, abrindo o dispositivo
//   a cada rádio; 2: o mesmo com o dispositivo já aberto);
// - BM_Playbin: o mesmo playbin que o gst-launch-1.0 monta, neste processo,
//   até o primeiro buffer no fakesink (sinais de handoff), indo direto a PLAYING;
// - BM_GstLaunch: o processo gst-launch-1.0 playbin uri=... até a primeira
//   linha "chain" do fakesink (-v), que inclui partir o processo e carregar o
//   registro de plugins; BM_GstLaunchVazio mede essa partida sozinha.
#include <benchmark/benchmark.h>
#include <gst/gst.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "automation/midia.h"
#include "automation/radio.h"
#include "bench/radio_teste.h"
#include "console/OvCrt.h"
#include "platform/ambiente/ambiente.h"
#include "platform/audio/audio.h"
#include "platform/laco/laco.h"
#include "speech/ovwav.h"

extern char** environ;

namespace {

void BM_TocaRadio(benchmark::State& st) {
    const std::string& url = radio().url;
    if (st.range(0) >= 1) setenv("SDL_AUDIODRIVER", "dummy", 1);
    opcoes().audio = st.range(0) >= 1 ? "sdl" : "nulo";
    reiniciaWav();
    escolheFrente(TipoConsole::texto);
    defineObservadorFluxoAudio(observaPrimeiraAmostra);
    std::string erro;
    // arg 2: um fluxo calado mantém o dispositivo aberto (sem o custo de abri-lo)
    int calado = st.range(0) == 2 ? abreFluxoAudio() : 0;
    // a primeira vez carrega o GStreamer e o codificador: fora da medida
    tocaRadio(url, erro);
    esperaMs(300);
    paraRadio();
    for (auto _ : st) {
        instante = 0;
        armado = true;
        int64_t t0 = agoraNs();
        if (!tocaRadio(url, erro)) {
            st.SkipWithError(erro.c_str());
            break;
        }
        int64_t t1 = esperaInstante(true);
        if (!t1) {
            st.SkipWithError("nenhuma amostra em 10 s");
            break;
        }
        st.SetIterationTime(static_cast<double>(t1 - t0) / 1e9);
        paraRadio();
    }
    defineObservadorFluxoAudio(nullptr);
    if (calado) fechaFluxoAudio(calado);
    st.SetLabel(saidaAudioAtual() + (calado ? " (aberto antes)" : ""));
    reiniciaMidia();
}
BENCHMARK(BM_TocaRadio)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void aoBuffer(GstElement*, GstBuffer*, GstPad*, gpointer) {
    if (armado.exchange(false)) instante = agoraNs();
}

void BM_Playbin(benchmark::State& st) {
    const std::string& url = radio().url;
    auto uma = [&]() -> int64_t {
        instante = 0;
        armado = true;
        int64_t t0 = agoraNs();
        GstElement* pb = gst_element_factory_make("playbin", nullptr);
        GstElement* sink = gst_element_factory_make("fakesink", nullptr);
        g_object_set(sink, "signal-handoffs", TRUE, "sync", TRUE, nullptr);
        g_signal_connect(sink, "handoff", G_CALLBACK(aoBuffer), nullptr);
        g_signal_connect(sink, "preroll-handoff", G_CALLBACK(aoBuffer), nullptr);
        g_object_set(pb, "audio-sink", sink, "flags", 0x2, "uri", url.c_str(), nullptr);
        gst_element_set_state(pb, GST_STATE_PLAYING);
        int64_t t1 = esperaInstante(false);
        gst_element_set_state(pb, GST_STATE_NULL);
        gst_object_unref(pb);
        return t1 ? t1 - t0 : 0;
    };
    uma();
    for (auto _ : st) {
        int64_t ns = uma();
        if (!ns) {
            st.SkipWithError("nenhum buffer em 10 s");
            break;
        }
        st.SetIterationTime(static_cast<double>(ns) / 1e9);
    }
}
BENCHMARK(BM_Playbin)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Roda o gst-launch-1.0 com os argumentos e mede até a primeira linha com a
// marca (vazia: até o processo terminar).
int64_t rodaGstLaunch(std::vector<std::string> args, const char* marca) {
    std::vector<char*> argv;
    args.insert(args.begin(), "gst-launch-1.0");
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int tubo[2];
    if (pipe(tubo) != 0) return 0;
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_adddup2(&acoes, tubo[1], 1);
    posix_spawn_file_actions_addclose(&acoes, tubo[0]);
    int64_t t0 = agoraNs();
    pid_t pid = 0;
    int r = posix_spawnp(&pid, "gst-launch-1.0", &acoes, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acoes);
    close(tubo[1]);
    if (r != 0) {
        close(tubo[0]);
        return 0;
    }
    FILE* f = fdopen(tubo[0], "r");
    char linha[4096];
    int64_t t1 = 0;
    while (std::fgets(linha, sizeof linha, f)) {
        if (*marca && std::strstr(linha, marca)) {
            t1 = agoraNs();
            break;
        }
    }
    if (!*marca) t1 = agoraNs();
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    std::fclose(f);
    return t1 ? t1 - t0 : 0;
}

void BM_GstLaunch(benchmark::State& st) {
    std::vector<std::string> args = {"-v", "playbin", "uri=" + radio().url, "flags=0x2",
                                     "audio-sink=fakesink silent=false sync=true"};
    rodaGstLaunch(args, "chain");
    for (auto _ : st) {
        int64_t ns = rodaGstLaunch(args, "chain");
        if (!ns) {
            st.SkipWithError("gst-launch-1.0 não deu buffer");
            break;
        }
        st.SetIterationTime(static_cast<double>(ns) / 1e9);
    }
}
BENCHMARK(BM_GstLaunch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// A partida do processo sozinha: um pipeline de um buffer, até o fim.
void BM_GstLaunchVazio(benchmark::State& st) {
    std::vector<std::string> args = {"-q", "fakesrc", "num-buffers=1", "!", "fakesink"};
    for (auto _ : st) st.SetIterationTime(static_cast<double>(rodaGstLaunch(args, "")) / 1e9);
}
BENCHMARK(BM_GstLaunchVazio)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
