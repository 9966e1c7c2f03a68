// Medidas do interpretador:
// - um laço de contagem de um milhão de voltas (ENQUANTO, SOMA, SE, FIM
//   ENQUANTO) pelo interpretador de verdade, sem saída no console, em linhas
//   por segundo, ao lado do mesmo laço em Lua 5.4 medido na mesma rodada
//   (os dois em tempo de CPU: a máquina pode estar dividida);
// - o mesmo laço sem as linhas prontas (o caminho direto);
// - a partida de rotix --console=texto até a primeira linha escrita;
// - o pico de memória de rotix rodando um script de 400 linhas.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "interpreter/rxplus.h"

extern char** environ;

namespace {

using Relogio = std::chrono::steady_clock;

const std::vector<std::string> laco = {
    "seja $n 0",
    "seja $p 0",
    "enquanto $n < 1000000",
    "  soma $n 1",
    "  se $n = 500000",
    "    soma $p 1",
    "  fim se",
    "fim enquanto",
    "termina mudo",
};
// 2 SEJA, 4 linhas por volta, SOMA e FIM SE da volta 500000, o último
// ENQUANTO e o TERMINA
constexpr double linhasExecutadas = 2 + 4.0 * 1000000 + 2 + 1 + 1;

const char* const lacoLua =
    "local t = os.clock() local n, p = 0, 0 "
    "while n < 1000000 do n = n + 1 if n == 500000 then p = p + 1 end end "
    "io.write(os.clock() - t, ' ', p)";

double rodaLaco(bool cache) {
    reiniciaInterpretador();
    defineCacheLinhas(cache);
    for (size_t i = 0; i < laco.size(); ++i) adicionaLinha(laco[i], static_cast<int>(i + 1));
    // tempo de CPU, como o os.clock do Lua
    timespec t0, t1;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t0);
    bool ok = executaScript();
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t1);
    double s = static_cast<double>(t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) / 1e9;
    if (!ok) std::fprintf(stderr, "o laço falhou\n");
    return s;
}

// Segundos do laço em Lua (medidos dentro do Lua); negativo sem lua5.4.
double rodaLua() {
    std::string cmd = std::string("lua5.4 -e \"") + lacoLua + "\" 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    double s = -1;
    int contagem = 0;
    if (std::fscanf(p, "%lf %d", &s, &contagem) != 2 || contagem != 1) s = -1;
    pclose(p);
    return s;
}

void BM_LacoContagem(benchmark::State& state) {
    double total = 0, totalLua = 0;
    int n = 0, nLua = 0;
    for (auto _ : state) {
        double s = rodaLaco(true);
        state.SetIterationTime(s);
        total += s;
        ++n;
        double l = rodaLua();
        if (l > 0) {
            totalLua += l;
            ++nLua;
        }
    }
    double medio = total / n;
    state.counters["linhas_por_s"] = linhasExecutadas / medio;
    state.counters["rotix_ms"] = medio * 1000;
    if (nLua > 0) {
        double medioLua = totalLua / nLua;
        state.counters["lua_ms"] = medioLua * 1000;
        state.counters["vezes_lua"] = medio / medioLua;
    }
}
BENCHMARK(BM_LacoContagem)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_LacoContagemSemCache(benchmark::State& state) {
    double total = 0;
    int n = 0;
    for (auto _ : state) {
        double s = rodaLaco(false);
        state.SetIterationTime(s);
        total += s;
        ++n;
    }
    state.counters["linhas_por_s"] = linhasExecutadas / (total / n);
}
BENCHMARK(BM_LacoContagemSemCache)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// --- processos ----------------------------------------------------------------------

std::string pastaTemporaria() {
    static std::string pasta = [] {
        char modelo[] = "/tmp/bench_rotixXXXXXX";
        char* p = mkdtemp(modelo);
        std::string s = p ? p : "/tmp";
        for (const char* sub : {"/home", "/config", "/dados", "/c"}) std::filesystem::create_directories(s + sub);
        return s;
    }();
    return pasta;
}

// Inicia rotix com a saída num cano; devolve o pid e o lado de leitura.
pid_t iniciaRotix(const std::string& script, int& leitura) {
    std::string pasta = pastaTemporaria();
    setenv("HOME", (pasta + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (pasta + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (pasta + "/dados").c_str(), 1);
    int cano[2];
    if (pipe(cano) != 0) return -1;
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_adddup2(&acoes, cano[1], 1);
    posix_spawn_file_actions_addopen(&acoes, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclose(&acoes, cano[0]);
    std::string raiz = "--raiz=" + pasta + "/c";
    std::vector<std::string> args = {ROTIX_CAMINHO, "--console=texto", "--audio=nulo", raiz, script};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, ROTIX_CAMINHO, &acoes, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&acoes);
    close(cano[1]);
    leitura = cano[0];
    return pid;
}

void BM_PartidaAtePrimeiraLinha(benchmark::State& state) {
    std::string script = pastaTemporaria() + "/partida.cmd";
    std::ofstream(script) << "escreve \"pronto\"\ntermina mudo\n";
    for (auto _ : state) {
        auto t0 = Relogio::now();
        int leitura;
        pid_t pid = iniciaRotix(script, leitura);
        char c;
        ssize_t r = read(leitura, &c, 1);  // o primeiro byte da primeira linha
        auto t1 = Relogio::now();
        char resto[256];
        while (read(leitura, resto, sizeof resto) > 0) {
        }
        close(leitura);
        int estado;
        waitpid(pid, &estado, 0);
        if (r != 1 || !WIFEXITED(estado) || WEXITSTATUS(estado) != 0) state.SkipWithError("rotix falhou");
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
}
BENCHMARK(BM_PartidaAtePrimeiraLinha)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// Um script de 400 linhas no feitio do aplicativo: variáveis, textos, listas,
// blocos, laços e chamadas.
std::string script400() {
    std::string s;
    int linhas = 0;
    auto l = [&](const std::string& t) {
        s += t + "\n";
        ++linhas;
    };
    l("lista [radios] cria");
    l("seja $total 0");
    for (int i = 0; linhas < 390; ++i) {
        std::string n = std::to_string(i);
        l("* bloco " + n);
        l("seja $nome" + n + " \"Rádio número " + n + "\"");
        l("seja $url" + n + " \"https://exemplo.com.br/play/" + n + "\"");
        l("substitui $url" + n + " \"/\" \" \"");
        l("lista [radios] adiciona $nome" + n);
        l("se $total < 1000");
        l("  soma $total " + n);
        l("senão");
        l("  subtrai $total 1");
        l("fim se");
        l("repete r 3");
        l("  concatena $nome" + n + " r");
        l("fim repete");
        l("chama @conta");
    }
    l("lista [radios] tamanho t");
    l("escreve \"rádios: \" t \" total \" $total");
    l("termina mudo");
    l("@conta");
    l("soma $chamadas 1");
    l("retorna");
    return s;
}

void BM_MemoriaScript400Linhas(benchmark::State& state) {
    std::string script = pastaTemporaria() + "/quatrocentas.cmd";
    std::ofstream(script) << script400();
    long pico = 0;
    for (auto _ : state) {
        int leitura;
        pid_t pid = iniciaRotix(script, leitura);
        char resto[256];
        while (read(leitura, resto, sizeof resto) > 0) {
        }
        close(leitura);
        int estado;
        rusage uso{};
        wait4(pid, &estado, 0, &uso);
        if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0) state.SkipWithError("rotix falhou");
        pico = uso.ru_maxrss;
    }
    state.counters["pico_kb"] = static_cast<double>(pico);
}
BENCHMARK(BM_MemoriaScript400Linhas)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
