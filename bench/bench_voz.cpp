// Medidas da voz gravada:
// - do fala de uma frase de dez palavras até o primeiro bloco entregue ao tocador;
// - velocidade de síntese (segundos de som por segundo de CPU) da voz de difones
//   e, no mesmo texto, do espeak-ng;
// - tempo do gera-voz gerando o kit inteiro.
#include <benchmark/benchmark.h>
#include <espeak-ng/speak_lib.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "console/OvCrt.h"
#include "platform/caminhos/caminhos.h"
#include "platform/texto/texto.h"
#include "speech/ovfala.h"
#include "tts/ovRegras.h"
#include "tts/ovTradut.h"

extern char** environ;

namespace {

const char* const frase = "Entre com os dados para a pesquisa de r\xE1" "dios do Brasil agora";

// Textos dos avisos do programa (o mesmo texto nas duas vozes).
const char* const avisos =
    "Entre com os dados para a pesquisa de r\xE1" "dios. At\xE9 logo. Aguarde. Erro ao realizar a pesquisa. "
    "Verifique sua conex\xE3o com a internet. Nenhum resultado foi encontrado. Aguarde o processamento das "
    "informa\xE7\xF5" "es. Pronto. Deseja gerar m tr\xEAs u das r\xE1" "dios encontradas? Mostrando resultado.";

using Relogio = std::chrono::steady_clock;
Relogio::time_point primeiroBloco;
bool chegou = false;
size_t bytesTocados = 0;

int arquivoNada(const std::string&) { return 0; }
int memoria(const uint8_t*, size_t n) {
    if (!chegou) {
        primeiroBloco = Relogio::now();
        chegou = true;
    }
    bytesTocados += n > 44 ? n - 44 : 0;
    return 0;
}
bool tocando() { return false; }
void para() {}
const TocadorFala medidor = {arquivoNada, memoria, tocando, para};

void preparaKit() {
    static bool feito = false;
    if (feito) return;
    feito = true;
    setenv("XDG_CONFIG_HOME", "/nonexistent", 1);
    defineRaiz(SINTONIZA_KIT_C);
    defineTocadorFala(&medidor);
    iniciaFala(3, "");
}

double cpuSegundos() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

void BM_FalaAtePrimeiroBloco(benchmark::State& state) {
    preparaKit();
    for (auto _ : state) {
        chegou = false;
        auto inicio = Relogio::now();
        fala(frase);
        state.SetIterationTime(std::chrono::duration<double>(primeiroBloco - inicio).count());
    }
}
BENCHMARK(BM_FalaAtePrimeiroBloco)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_SinteseDifones(benchmark::State& state) {
    preparaKit();
    double cpu = 0, audio = 0;
    for (auto _ : state) {
        bytesTocados = 0;
        double c0 = cpuSegundos();
        falaTranscricao(transcreve(avisos), false);
        cpu += cpuSegundos() - c0;
        audio += bytesTocados / 11025.0;
    }
    state.counters["som_s_por_cpu_s"] = audio / cpu;
}
BENCHMARK(BM_SinteseDifones)->Unit(benchmark::kMillisecond);

size_t amostrasEspeak = 0;
int recebeEspeak(short*, int n, espeak_EVENT*) {
    amostrasEspeak += static_cast<size_t>(n);
    return 0;
}

void BM_SinteseEspeak(benchmark::State& state) {
    static int taxa = [] {
        int t = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
        espeak_SetVoiceByName("pt-br");
        espeak_SetSynthCallback(recebeEspeak);
        return t;
    }();
    std::string utf8 = ansiParaUtf8(avisos);
    double cpu = 0, audio = 0;
    for (auto _ : state) {
        amostrasEspeak = 0;
        double c0 = cpuSegundos();
        espeak_Synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
        espeak_Synchronize();
        cpu += cpuSegundos() - c0;
        audio += static_cast<double>(amostrasEspeak) / taxa;
    }
    state.counters["som_s_por_cpu_s"] = audio / cpu;
}
BENCHMARK(BM_SinteseEspeak)->Unit(benchmark::kMillisecond);

void BM_GeraVozKitInteiro(benchmark::State& state) {
    std::string saida = std::filesystem::temp_directory_path() / "bench_voz_kit";
    for (auto _ : state) {
        std::string dados = PASTA_DADOS;
        const char* argv[] = {GERA_VOZ, "--dados", dados.c_str(), "--saida", saida.c_str(), "--forca", nullptr};
        pid_t pid;
        posix_spawn_file_actions_t acoes;
        posix_spawn_file_actions_init(&acoes);
        posix_spawn_file_actions_addopen(&acoes, 1, "/dev/null", O_WRONLY, 0);
        auto inicio = Relogio::now();
        if (posix_spawn(&pid, GERA_VOZ, &acoes, nullptr, const_cast<char**>(argv), environ) != 0) {
            state.SkipWithError("gera-voz não iniciou");
            break;
        }
        int st;
        waitpid(pid, &st, 0);
        state.SetIterationTime(std::chrono::duration<double>(Relogio::now() - inicio).count());
        posix_spawn_file_actions_destroy(&acoes);
    }
    std::error_code e;
    std::filesystem::remove_all(saida, e);
}
BENCHMARK(BM_GeraVozKitInteiro)->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
