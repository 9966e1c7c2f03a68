// Medidas do interpretador:
// - um laço de contagem de um milhão de voltas (ENQUANTO, SOMA, SE, FIM
//   ENQUANTO) e um laço de texto no feitio do corte das páginas do aplicativo
//   (TAMANHO, POS, COPIA, CONCATENA e uma comparação), pelo interpretador de
//   verdade, sem saída no console, ao lado dos mesmos laços no Lua 5.4
//   embutido, na mesma rodada (os dois em tempo de CPU: a máquina pode estar
//   dividida); as instruções de cada lado, contadas com o callgrind, saem de
//   bench/instrucoes.sh (que roda este programa com --so=NOME);
// - o laço de contagem sem as linhas prontas (o caminho direto);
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
#include <cstring>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <lua.hpp>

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
    "local n, p = 0, 0 "
    "while n < 1000000 do n = n + 1 if n == 500000 then p = p + 1 end end "
    "return p";

// O laço de texto: uma página de 22 rádios cortada 5000 vezes como o
// aplicativo corta as suas (nome depois de alt=, cidade entre "> e <).
constexpr int voltasTexto = 5000;
constexpr int radiosPorPagina = 22;

std::string paginaDeRadios() {
    std::string m = "<html><body><ul class=\"panel-body\">\n";
    for (int i = 1; i <= radiosPorPagina; ++i) {
        std::string n = std::to_string(i);
        m += "<li><img src=\"/logo/" + n + ".png\" alt=\"Radio " + n + "\"><a class=\"localizacao\" href=\"/c/" + n +
             "\">Cidade " + n + "</a></li>\n";
    }
    return m + "</ul></body></html>\n";
}

const std::vector<std::string> lacoTexto = {
    "seja $achados 0",
    "repete v " + std::to_string(voltasTexto),
    "  seja m $pagina",
    "  seja t tamanho m",
    "  seja p pos \"alt=\" m",
    "  enquanto p > 0",
    "    soma p 5",
    "    copia m m p t",
    "    seja p pos \"\"\"\" m",
    "    subtrai p 1",
    "    copia $nome m 1 p",
    "    seja p pos \"localizacao\"\" href=\" m",
    "    copia m m p t",
    "    seja p pos \"\"\">\" m",
    "    soma p 2",
    "    copia m m p t",
    "    seja p pos \"<\" m",
    "    subtrai p 1",
    "    copia $cidade m 1 p",
    "    seja $linha $nome",
    "    concatena $linha \";\"",
    "    concatena $linha $cidade",
    "    se $linha == \"Radio 7;Cidade 7\" soma $achados 1",
    "    seja t tamanho m",
    "    seja p pos \"alt=\" m",
    "  fim enquanto",
    "fim repete",
    "termina mudo",
};
// por rádio 21 linhas (o ENQUANTO, 19 no corpo e o FIM ENQUANTO); por página
// mais REPETE, 3 antes do laço e o último ENQUANTO
constexpr double linhasTexto = voltasTexto * (radiosPorPagina * 21.0 + 5) + 3;

const char* const lacoTextoLua =
    "local pagina, voltas = ... "
    "local achados = 0 "
    "local find, sub = string.find, string.sub "
    "for v = 1, voltas do "
    "  local m = pagina "
    "  local t = #m "
    "  local p = find(m, 'alt=', 1, true) or 0 "
    "  while p > 0 do "
    "    p = p + 5 "
    "    m = sub(m, p, t) "
    "    p = (find(m, '\"', 1, true) or 0) - 1 "
    "    local nome = sub(m, 1, p) "
    "    p = find(m, 'localizacao\" href=', 1, true) or 0 "
    "    m = sub(m, p, t) "
    "    p = (find(m, '\">', 1, true) or 0) + 2 "
    "    m = sub(m, p, t) "
    "    p = (find(m, '<', 1, true) or 0) - 1 "
    "    local cidade = sub(m, 1, p) "
    "    local linha = nome .. ';' .. cidade "
    "    if linha == 'Radio 7;Cidade 7' then achados = achados + 1 end "
    "    t = #m "
    "    p = find(m, 'alt=', 1, true) or 0 "
    "  end "
    "end "
    "return achados";

double segundosCpu() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

void preparaScript(const std::vector<std::string>& linhas, bool cache) {
    reiniciaInterpretador();
    defineCacheLinhas(cache);
    for (size_t i = 0; i < linhas.size(); ++i) adicionaLinha(linhas[i], static_cast<int>(i + 1));
}

// Só a execução (o callgrind conta dentro destas funções: --toggle-collect).
__attribute__((noinline)) bool rodaNosso() { return executaScript(); }
__attribute__((noinline)) int rodaLuaPreparado(lua_State* L, int argumentos) {
    if (lua_pcall(L, argumentos, 1, 0) != LUA_OK) return -1;
    int r = static_cast<int>(lua_tointeger(L, -1));
    lua_pop(L, 1);
    return r;
}

double rodaLaco(bool cache) {
    preparaScript(laco, cache);
    double t0 = segundosCpu();
    bool ok = rodaNosso();
    double s = segundosCpu() - t0;
    if (!ok) std::fprintf(stderr, "o laço falhou\n");
    return s;
}

double rodaTexto() {
    preparaScript(lacoTexto, true);
    atribui(variavelNomeada("PAGINA"), paginaDeRadios());
    double t0 = segundosCpu();
    bool ok = rodaNosso();
    double s = segundosCpu() - t0;
    if (!ok || valorVariavel(variavelNomeada("ACHADOS")) != std::to_string(voltasTexto))
        std::fprintf(stderr, "o laço de texto falhou\n");
    return s;
}

// Segundos de um trecho Lua (o estado e a compilação ficam fora da medida);
// esperado é o que o trecho deve devolver.
double rodaLua(const char* trecho, bool comPagina, int esperado) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_loadstring(L, trecho) != LUA_OK) {
        lua_close(L);
        return -1;
    }
    int argumentos = 0;
    std::string pagina;
    if (comPagina) {
        pagina = paginaDeRadios();
        lua_pushlstring(L, pagina.data(), pagina.size());
        lua_pushinteger(L, voltasTexto);
        argumentos = 2;
    }
    double t0 = segundosCpu();
    int r = rodaLuaPreparado(L, argumentos);
    double s = segundosCpu() - t0;
    lua_close(L);
    if (r != esperado) std::fprintf(stderr, "o trecho Lua falhou\n");
    return s;
}

double rodaContagemLua() { return rodaLua(lacoLua, false, 1); }
double rodaTextoLua() { return rodaLua(lacoTextoLua, true, voltasTexto); }

// Nosso e Lua alternados na mesma rodada.
void ladoALado(benchmark::State& state, double (*nosso)(), double (*lua)(), double linhas) {
    double total = 0, totalLua = 0;
    int n = 0;
    for (auto _ : state) {
        double s = nosso();
        state.SetIterationTime(s);
        total += s;
        totalLua += lua();
        ++n;
    }
    double medio = total / n, medioLua = totalLua / n;
    state.counters["linhas_por_s"] = linhas / medio;
    state.counters["rotix_ms"] = medio * 1000;
    state.counters["lua_ms"] = medioLua * 1000;
    state.counters["vezes_lua"] = medio / medioLua;
}

void BM_LacoContagem(benchmark::State& state) {
    ladoALado(state, [] { return rodaLaco(true); }, rodaContagemLua, linhasExecutadas);
}
BENCHMARK(BM_LacoContagem)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_LacoTexto(benchmark::State& state) { ladoALado(state, rodaTexto, rodaTextoLua, linhasTexto); }
BENCHMARK(BM_LacoTexto)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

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

std::string pastaCriada;  // apagada no fim da medida

std::string pastaTemporaria() {
    static std::string pasta = [] {
        char modelo[] = "/tmp/bench_rotixXXXXXX";
        char* p = mkdtemp(modelo);
        std::string s = p ? p : "/tmp";
        for (const char* sub : {"/home", "/config", "/dados", "/c"}) std::filesystem::create_directories(s + sub);
        if (p) pastaCriada = s;
        return s;
    }();
    return pasta;
}

// O rotix medido: ROTIX_MEDIDO=caminho põe outro (uma construção anterior) lado a lado.
const char* rotixMedido() {
    const char* outro = std::getenv("ROTIX_MEDIDO");
    return outro && *outro ? outro : ROTIX_CAMINHO;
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
    std::vector<std::string> args = {rotixMedido(), "--console=texto", "--audio=nulo", raiz, script};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, rotixMedido(), &acoes, nullptr, argv.data(), environ) != 0) pid = -1;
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

// --so=contagem|contagem-lua|texto|texto-lua: roda uma vez só aquele laço
// (para o callgrind de bench/instrucoes.sh) e sai.
int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--so=", 5) != 0) continue;
        std::string qual = argv[i] + 5;
        if (qual == "contagem") rodaLaco(true);
        else if (qual == "contagem-lua") rodaContagemLua();
        else if (qual == "texto") rodaTexto();
        else if (qual == "texto-lua") rodaTextoLua();
        else return 2;
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code e;
    if (!pastaCriada.empty()) std::filesystem::remove_all(pastaCriada, e);
    return 0;
}
