// Medidas das vozes dos lugares do SAPI, pela camada falante (SAPI=S):
// - tipo 4 (espeak-ng): do fala até o primeiro bloco na fila do dispositivo
//   (e até a primeira amostra tomada pelo SDL, com o driver "dummy");
// - tipo 5 (Speech Dispatcher): do fala até o aviso BEGIN do servidor (um
//   servidor só da medida, com a saída nula, tests/vozes/servidor_fala.sh);
// - de uma tecla até o silêncio: no tipo 4, o dispositivo calado (e a primeira
//   chamada do SDL só com silêncio); no tipo 5, o pedido de cancelamento e o
//   aviso CANCEL do servidor.
// O BEGIN também é medido direto na libspeechd (a base do servidor).
#include <benchmark/benchmark.h>
#include <libspeechd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "console/OvCrt.h"
#include "platform/ambiente/ambiente.h"
#include "platform/audio/audio.h"
#include "platform/caminhos/caminhos.h"
#include "platform/laco/laco.h"
#include "platform/teclas/teclas.h"
#include "speech/ovSapi5.h"
#include "speech/ovfala.h"
#include "speech/ovsapi.h"
#include "speech/ovwav.h"

namespace {

using Relogio = std::chrono::steady_clock;

// The literal is split after \xE1 because the d of "dios" is a hex digit and would be taken into
// the escape. The text is in the single-byte ANSI code page, where á is one byte.
const char* const frase = "Entre com os dados para a pesquisa de r\xE1" "dios.";

// Forty copies of a 62-byte sentence give 2480 bytes, enough speech for a key to arrive while it
// is still playing.
std::string textoLongo() {
    std::string t;
    for (int i = 0; i < 40; ++i) t += "Esta \xE9 uma frase longa para medir o sil\xEAncio depois da tecla. ";
    return t;
}

int64_t agoraNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Relogio::now().time_since_epoch()).count(); }

// Zero means "not seen yet". A benchmark clears the instant before it arms the flag; in the other
// order, a time already noted could be wiped and the wait would run out.
std::atomic<int64_t> instanteSom{0}, instanteSilencio{0};
std::atomic<bool> armadoSom{false}, armadoSilencio{false};

// exchange(false) lets only the first matching call after arming write its time; later calls find
// the flag down and leave the instant alone.
void observa(size_t bytesDeSom) {
    if (bytesDeSom > 0 && armadoSom.exchange(false)) instanteSom = agoraNs();
    if (bytesDeSom == 0 && armadoSilencio.exchange(false)) instanteSilencio = agoraNs();
}

// Polls every 50 µs without pumping messages. The condition is tested once more at the end, so a
// change during the last sleep still counts; it must therefore stay true once met and be harmless
// to repeat.
template <class F>
bool espera(F condicao, int ms = 2000) {
    auto limite = Relogio::now() + std::chrono::milliseconds(ms);
    while (!condicao() && Relogio::now() < limite) std::this_thread::sleep_for(std::chrono::microseconds(50));
    return condicao();
}

// A tecla chega numa fase qualquer (do período do dispositivo ou da espera de 20 ms).
void faseAleatoria() {
    // The fixed seed repeats the same series of pauses on each run, and the static generator
    // carries on from one benchmark to the next instead of restarting.
    static std::minstd_rand g(4242);
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(g)));
}

// Filled in by main before the benchmarks run; usaVoz writes the configuration under it.
std::string pasta;

// Restarts speech with the given SAPI type: "4" writes TIPOSAPI=4. The order matters: the old
// voice ends first, and the temporary ofstream closes the ini at the end of its statement, before
// iniciaFala runs.
void usaVoz(const std::string& tipo) {
    terminaFala();
    std::ofstream(pasta + "/config/Ouvira/Ouvira.ini") << "[TRADUTOR]\nSAPI=S\n[SERVFALA]\nTIPOSAPI=" << tipo << "\n";
    opcoes().audio = "sdl";
    reiniciaWav();
    defineObservadorAudio(observa);
    descartaTeclas();
    iniciaFala(3, "");
}

// Has no time limit, unlike espera: it returns only when falando() gives false.
void esperaCalar() {
    while (falando()) esperaMensagem(5);
}

// --- tipo 4 -------------------------------------------------------------------------------

void BM_Espeak_FalaAtePrimeiroBloco(benchmark::State& st) {
    usaVoz("4");
    // An active recorded voice here means the requested type did not start, so the figures would
    // belong to another voice.
    if (vozGravadaAtiva()) return st.SkipWithError("o tipo 4 não partiu");
    double somaAmostra = 0;
    int64_t n = 0;
    for (auto _ : st) {
        faseAleatoria();
        instanteSom = 0;
        armadoSom = true;
        auto t0 = Relogio::now();
        // A second start time in plain nanoseconds, because observa stores instanteSom in that
        // form; t0 serves only the iteration time.
        int64_t t0ns = agoraNs();
        fala(frase);
        auto t1 = Relogio::now();
        // The time just taken stands for "first block queued" only if a block is in flight when
        // fala returns.
        if (blocosEmVoo() == 0) {
            st.SkipWithError("nenhum bloco na fila na volta do fala");
            break;
        }
        st.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        // A missing first sample is no error: the iteration keeps its time and is just left out of
        // the average, which is why n is counted apart.
        if (espera([] { return instanteSom.load() != 0; })) {
            somaAmostra += static_cast<double>(instanteSom - t0ns) / 1e6;
            ++n;
        }
        // Lets the phrase finish, so that its blocks are not mistaken for those of the next
        // iteration.
        esperaCalar();
    }
    if (n) st.counters["ms_ate_primeira_amostra"] = somaAmostra / static_cast<double>(n);
    st.SetLabel(saidaAudioAtual());
}
BENCHMARK(BM_Espeak_FalaAtePrimeiroBloco)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(30);

void BM_Espeak_TeclaAteSilencio(benchmark::State& st) {
    usaVoz("4");
    if (vozGravadaAtiva()) return st.SkipWithError("o tipo 4 não partiu");
    std::string longo = textoLongo();
    double somaSilencio = 0;
    int64_t n = 0;
    for (auto _ : st) {
        instanteSom = 0;
        armadoSom = true;
        fala(longo);
        // The key has to interrupt sound that the device is already taking, not speech still being
        // prepared.
        espera([] { return instanteSom.load() != 0; });
        faseAleatoria();
        instanteSilencio = 0;
        int64_t t0 = agoraNs();
        // Armed only now, since silent calls made before the speech began would have used up the
        // flag.
        armadoSilencio = true;
        poeTecla('x');
        bool ainda = falando();  // como a espera da camada: vê a tecla, para o tocador e a síntese
        int64_t t1 = agoraNs();
        // The time counts only if that single falando() call stopped everything: no speech, no
        // block in flight and no byte pending.
        if (ainda || blocosEmVoo() != 0 || bytesPendentesAudio() != 0) {
            st.SkipWithError("o dispositivo não calou");
            break;
        }
        st.SetIterationTime(static_cast<double>(t1 - t0) / 1e9);
        if (espera([] { return instanteSilencio.load() != 0; })) {
            somaSilencio += static_cast<double>(instanteSilencio - t0) / 1e6;
            ++n;
        }
        // Clears any key left over, which could otherwise cut short the next iteration's speech.
        descartaTeclas();
        esperaCalar();
    }
    if (n) st.counters["ms_ate_so_silencio"] = somaSilencio / static_cast<double>(n);
    st.SetLabel(saidaAudioAtual());
}
BENCHMARK(BM_Espeak_TeclaAteSilencio)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(30);

// --- tipo 5 -------------------------------------------------------------------------------

bool servidorPronto = false;

void BM_Speechd_FalaAteBegin(benchmark::State& st) {
    if (!servidorPronto) return st.SkipWithError("sem o servidor de fala da medida");
    usaVoz("5");
    if (vozGravadaAtiva()) return st.SkipWithError("o tipo 5 não partiu");
    EventosVoz& e = ovSapi5::cliente().eventos();
    for (auto _ : st) {
        // The counter is compared with its earlier value rather than zeroed, so a BEGIN from a
        // previous phrase cannot satisfy the wait.
        int antes = e.inicios;
        int64_t t0 = agoraNs();
        fala(frase);
        if (!espera([&] { return e.inicios > antes; })) {
            st.SkipWithError("o BEGIN não veio");
            break;
        }
        st.SetIterationTime(static_cast<double>(e.instanteInicio - t0) / 1e9);
        esperaCalar();
    }
}
BENCHMARK(BM_Speechd_FalaAteBegin)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(30);

// A mesma medida direto na libspeechd, sem a camada nem a linha do cliente: a base.
std::atomic<int> iniciosDiretos{0};
std::atomic<int64_t> instanteDireto{0};
// The instant is stored before the counter goes up, so whoever sees the new count also reads the
// matching time.
void aoInicioDireto(size_t, size_t, SPDNotificationType tipo) {
    if (tipo != SPD_EVENT_BEGIN) return;
    instanteDireto = agoraNs();
    ++iniciosDiretos;
}
std::atomic<int> finsDiretos{0};
// Serves both END and CANCEL, so the wait between iterations ends whichever way the message
// finishes.
void aoFimDireto(size_t, size_t, SPDNotificationType) { ++finsDiretos; }

void BM_Speechd_DiretoAteBegin(benchmark::State& st) {
    if (!servidorPronto) return st.SkipWithError("sem o servidor de fala da medida");
    char* erro = nullptr;
    // Threaded mode is what makes libspeechd deliver notifications, from a thread of its own;
    // hence the atomic counters and instant.
    SPDConnection* c = spd_open2("bench", "direto", nullptr, SPD_MODE_THREADED, nullptr, 0, &erro);
    std::free(erro);
    if (!c) return st.SkipWithError("sem conexão");
    // The callbacks are set before the notifications are turned on, so no event finds an empty
    // pointer.
    c->callback_begin = aoInicioDireto;
    c->callback_end = c->callback_cancel = aoFimDireto;
    spd_set_notification_on(c, SPD_BEGIN);
    spd_set_notification_on(c, SPD_END);
    spd_set_notification_on(c, SPD_CANCEL);
    spd_set_language(c, "pt-BR");
    // The same sentence as frase, but in UTF-8, where á takes two bytes, because here it goes
    // straight to the library.
    std::string utf8 = "Entre com os dados para a pesquisa de r\xC3\xA1" "dios.";
    for (auto _ : st) {
        int antes = iniciosDiretos, fins = finsDiretos;
        int64_t t0 = agoraNs();
        spd_say(c, SPD_TEXT, utf8.c_str());
        if (!espera([&] { return iniciosDiretos > antes; })) {
            st.SkipWithError("o BEGIN não veio");
            break;
        }
        st.SetIterationTime(static_cast<double>(instanteDireto - t0) / 1e9);
        // Waits for the end so that the next message does not queue behind this one and inflate
        // its time.
        espera([&] { return finsDiretos > fins; });
    }
    spd_close(c);
}
BENCHMARK(BM_Speechd_DiretoAteBegin)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(30);

void BM_Speechd_TeclaAteCancel(benchmark::State& st) {
    if (!servidorPronto) return st.SkipWithError("sem o servidor de fala da medida");
    usaVoz("5");
    if (vozGravadaAtiva()) return st.SkipWithError("o tipo 5 não partiu");
    EventosVoz& e = ovSapi5::cliente().eventos();
    std::string longo = textoLongo();
    double somaPedido = 0;
    int64_t n = 0;
    for (auto _ : st) {
        int inicios = e.inicios, cancelamentos = e.cancelamentos;
        fala(longo);
        espera([&] { return e.inicios > inicios; });
        // como a camada espera: falando em laço, com a espera de mensagens de 20 ms
        faseAleatoria();
        int64_t t0 = agoraNs();
        poeTecla('x');
        while (falando()) esperaMensagem(20);
        // falando() may turn false before the server's notice arrives, so CANCEL is awaited
        // separately.
        if (!espera([&] { return e.cancelamentos > cancelamentos; })) {
            st.SkipWithError("o CANCEL não veio");
            break;
        }
        st.SetIterationTime(static_cast<double>(e.instanteFim - t0) / 1e9);
        // Splits the delay in two: with the request 12 ms after the key and CANCEL at 15 ms, the
        // iteration time is 0.015 s and 12 is added here.
        somaPedido += static_cast<double>(ovSapi5::cliente().instanteParada() - t0) / 1e6;
        ++n;
        descartaTeclas();
        esperaCalar();
    }
    if (n) st.counters["ms_ate_pedido_de_cancelar"] = somaPedido / static_cast<double>(n);
}
BENCHMARK(BM_Speechd_TeclaAteCancel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

int main(int argc, char** argv) {
    // The final 0 keeps a driver already chosen in the environment; XDG_CONFIG_HOME below uses 1,
    // to replace the user's own configuration folder.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Must be a writable array, since mkdtemp replaces the X characters in place.
    char modelo[] = "/tmp/bench_vozes_XXXXXX";
    pasta = mkdtemp(modelo);
    // std::ofstream does not create folders, so this one must exist before usaVoz writes the ini.
    std::filesystem::create_directories(pasta + "/config/Ouvira");
    std::filesystem::create_directories(pasta + "/c");
    setenv("XDG_CONFIG_HOME", (pasta + "/config").c_str(), 1);
    defineRaiz(pasta + "/c");
    escolheFrente(TipoConsole::texto);
    // o Speech Dispatcher da medida
    std::string comando = std::string(SERVIDOR_FALA) + " inicia " + pasta + "/spd";
    if (std::FILE* p = popen(comando.c_str(), "r")) {
        char linha[512] = {};
        std::string endereco = std::fgets(linha, sizeof linha, p) ? linha : "";
        // pclose waits for the script and returns its status; the server counts as ready only with
        // exit code 0 and a line read.
        servidorPronto = pclose(p) == 0 && !endereco.empty();
        while (!endereco.empty() && endereco.back() == '\n') endereco.pop_back();
        // libspeechd reads this variable when it connects, so it is set before any benchmark opens
        // a connection.
        if (servidorPronto) setenv("SPEECHD_ADDRESS", endereco.c_str(), 1);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Speech ends while the server is still up, and the server stops before the folder holding its
    // spd directory is removed.
    terminaFala();
    reiniciaWav();
    std::system((std::string(SERVIDOR_FALA) + " para " + pasta + "/spd").c_str());
    std::error_code e;
    std::filesystem::remove_all(pasta, e);
    return 0;
}
