// Medida da gravação: o tempo de CPU do processo (getrusage, usuário mais
// sistema) tocando a rádio de teste (MP3 de 64 kbit/s em 127.0.0.1, saída
// nula no ritmo do relógio) com e sem gravação, na mesma conexão. Cada
// iteração mede uma janela sem gravar e uma gravando, alternadas, para que a
// carga da máquina pese nas duas; o tempo da iteração é a CPU da janela
// gravando, e os contadores dão a CPU por segundo tocado das duas e a razão.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "automation/gravacao.h"
#include "automation/midia.h"
#include "automation/radio.h"
#include "bench/radio_teste.h"
#include "console/OvCrt.h"
#include "platform/ambiente/ambiente.h"
#include "platform/laco/laco.h"

namespace {

constexpr int janelaMs = 4000;

double cpuSegundos() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

// CPU gasta em ms de música tocada (drenando as mensagens, como o programa numa espera).
double cpuEm(int ms) {
    double antes = cpuSegundos();
    esperaMs(ms);
    return cpuSegundos() - antes;
}

void BM_CpuGravando(benchmark::State& st) {
    // as gravações vão para a pasta da rádio de teste, apagada no fim
    setenv("HOME", radio().pasta.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (radio().pasta + "/config").c_str(), 1);
    opcoes().audio = "nulo";
    escolheFrente(TipoConsole::texto);
    std::string erro;
    if (!tocaEstacao({"Radio de Teste", radio().url, ""}, erro)) {
        st.SkipWithError(erro.c_str());
        return;
    }
    esperaMs(2000);  // a conexão, o primeiro som e as filas cheias: fora da medida
    double sem = 0, com = 0;
    for (auto _ : st) {
        sem += cpuEm(janelaMs);
        RetornoGravacao r = iniciaGravacao();
        if (!r.ok) {
            st.SkipWithError(r.frase.c_str());
            break;
        }
        double c = cpuEm(janelaMs);
        com += c;
        RetornoGravacao f = terminaGravacao();
        std::error_code e;
        std::filesystem::remove(f.caminho, e);
        st.SetIterationTime(c);
    }
    paraRadio();
    reiniciaMidia();
    double n = static_cast<double>(st.iterations()) * janelaMs / 1000.0;
    if (n <= 0) return;
    st.counters["cpu_ms_por_s_sem"] = 1000 * sem / n;
    st.counters["cpu_ms_por_s_com"] = 1000 * com / n;
    st.counters["razao"] = sem > 0 ? com / sem : 0;
}
BENCHMARK(BM_CpuGravando)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

BENCHMARK_MAIN();
