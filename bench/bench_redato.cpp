// Medidas do redato num texto de 10 000 linhas e a memória num de 60 MB.
//
// PartidaAtePrimeiraFala: do início do processo redato (frente texto, som
// nulo) até a primeira linha chegar à camada de fala: o tempo vai até a linha
// "fala: ..." aparecer no registro, que é um FIFO lido aqui. Inclui carregar
// o programa, conferir o kit da voz, abrir o banco de difones, ler e dividir
// o arquivo e desenhar a página.
//
// TeclaAteInicioDaFala: do instante em que a seta para baixo chega à entrada
// do programa até o primeiro som da linha nova ser entregue ao tocador (o
// tocador da medida só anota a hora). O visualizador roda num fio próprio com
// a frente texto; a entrada padrão é um cano onde a medida escreve a tecla.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/visualizador.h"
#include "bench/apoio_bench.h"
#include "console/OvCrt.h"
#include "platform/ambiente/ambiente.h"
#include "platform/caminhos/caminhos.h"
#include "speech/ovfala.h"

extern char** environ;

namespace {

using Relogio = std::chrono::steady_clock;

const std::string pasta = "/tmp/bench_redato_" + std::to_string(getpid());

std::string linha(int i) {
    return "Linha " + std::to_string(i + 1) + ": r\xC3\xA1" "dio de teste n\xC3\xBAmero " + std::to_string(i) +
           ", S\xC3\xA3o Paulo, Rock e MPB";
}

// O arquivo de 10 000 linhas (UTF-8, CR LF) e o drive C: com o kit da voz.
const std::string& preparaPasta() {
    static const std::string arquivo = [] {
        std::filesystem::create_directories(pasta + "/c");
        std::string a = pasta + "/grande.txt";
        std::ofstream f(a, std::ios::binary);
        for (int i = 0; i < 10000; ++i) f << linha(i) << "\r\n";
        return a;
    }();
    return arquivo;
}

struct Limpa {
    ~Limpa() {
        std::error_code ec;
        std::filesystem::remove_all(pasta, ec);
    }
} limpa;


// Um redato até a primeira fala; devolve o tempo (negativo quando falhou).
double rodaRedato(const std::string& arquivo, const std::string& fifo) {
    int cano[2];
    if (pipe(cano) != 0) return -1;
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_adddup2(&acoes, cano[0], 0);
    posix_spawn_file_actions_addclose(&acoes, cano[1]);
    posix_spawn_file_actions_addopen(&acoes, 1, "/dev/null", O_WRONLY, 0);
    std::string raiz = "--raiz=" + pasta + "/c", registro = "--registro=" + fifo;
    char console[] = "--console=texto", audio[] = "--audio=nulo";
    std::string programa = REDATO;
    char* argv[] = {programa.data(), console, audio, raiz.data(), registro.data(),
                    const_cast<char*>(arquivo.c_str()), nullptr};
    auto t0 = Relogio::now();
    pid_t pid;
    int r = posix_spawn(&pid, REDATO, &acoes, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&acoes);
    close(cano[0]);
    if (r != 0) {
        close(cano[1]);
        return -1;
    }
    int leitor = open(fifo.c_str(), O_RDONLY);
    std::string sobra;
    bool falou = leitor >= 0 && esperaLinha(leitor, sobra, "fala: ");
    auto t1 = Relogio::now();
    // Esc: o redato sai
    if (write(cano[1], "\x1b[27u", 5) != 5) kill(pid, SIGTERM);
    close(cano[1]);
    if (leitor >= 0) {
        char lixo[4096];
        while (read(leitor, lixo, sizeof lixo) > 0) {
        }
        close(leitor);
    }
    waitpid(pid, nullptr, 0);
    return falou ? std::chrono::duration<double>(t1 - t0).count() : -1;
}

void PartidaAtePrimeiraFala(benchmark::State& state) {
    const std::string& arquivo = preparaPasta();
    std::string fifo = pasta + "/registro.fifo";
    unlink(fifo.c_str());
    mkfifo(fifo.c_str(), 0600);
    rodaRedato(arquivo, fifo);  // a primeira vez põe o kit da voz no drive C:
    for (auto _ : state) {
        double s = rodaRedato(arquivo, fifo);
        if (s < 0) {
            state.SkipWithError("o redato não falou");
            break;
        }
        state.SetIterationTime(s);
    }
    unlink(fifo.c_str());
}
BENCHMARK(PartidaAtePrimeiraFala)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// --- tecla até a fala ------------------------------------------------------------------

std::atomic<int64_t> horaDoSom{0};  // nanossegundos do relógio, do som de número alvo
std::atomic<int> sons{0};
std::atomic<int> alvo{1};

int64_t agoraNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Relogio::now().time_since_epoch()).count();
}
int anotaArquivo(const std::string&) {
    if (sons + 1 == alvo) horaDoSom = agoraNs();
    ++sons;
    return 0;
}
int anotaMemoria(const uint8_t*, size_t) { return anotaArquivo(""); }
bool nuncaTocando() { return false; }
void nada() {}
const TocadorFala anotador = {anotaArquivo, anotaMemoria, nuncaTocando, nada};


void TeclaAteInicioDaFala(benchmark::State& state) {
    const std::string& arquivo = preparaPasta();
    SaidaCalada calada;
    EntradaPorCano entrada;
    if (!entrada.ok) {
        state.SkipWithError("sem cano");
        return;
    }
    std::thread visualizador([&] {
        reiniciaConsole();
        defineRaiz(pasta + "/c");
        opcoes().audio = "nulo";
        escolheFrente(TipoConsole::texto);
        iniciaJanela();
        iniciaFala(0, "");
        defineTocadorFala(&anotador);
        std::vector<std::string> linhas;
        std::string motivo;
        leArquivoTexto(arquivo, linhas, motivo);
        defineTexto(std::move(linhas), "grande.txt");
        visualiza();
        defineTocadorFala(nullptr);
    });
    auto esperaSons = [](int n) {
        auto limite = Relogio::now() + std::chrono::seconds(10);
        while (sons < n && Relogio::now() < limite) std::this_thread::yield();
        return sons >= n;
    };
    auto esperaQuieto = [] {
        // a linha inteira (com as pausas da pontuação) antes da próxima tecla
        int antes;
        do {
            antes = sons;
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        } while (sons != antes);
    };
    bool ok = esperaSons(1);
    esperaQuieto();
    bool desce = true;
    for (auto _ : state) {
        if (!ok) {
            state.SkipWithError("o visualizador não falou");
            break;
        }
        int antes = sons;
        alvo = antes + 1;
        const char* tecla = desce ? "\x1b[B" : "\x1b[A";
        desce = !desce;
        int64_t t0 = agoraNs();
        if (!entrada.escreve(tecla, 3) || !esperaSons(antes + 1)) {
            state.SkipWithError("a tecla não foi falada");
            break;
        }
        state.SetIterationTime(static_cast<double>(horaDoSom.load() - t0) / 1e9);
        esperaQuieto();
    }
    if (!entrada.escreve("\x1b[27u", 5)) std::perror("bench_redato");
    visualizador.join();
    entrada.restaura();
    reiniciaConsole();
}
// cada tecla espera a linha anterior acabar
BENCHMARK(TeclaAteInicioDaFala)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(30);

// Um arquivo de 60 MB: só linhas vazias (0) ou um texto de linhas de 0 a 14
// palavras (1).
std::string arquivoDe60Mb(int tipo) {
    std::string a = pasta + (tipo == 0 ? "/vazias.txt" : "/palavras.txt");
    if (std::filesystem::exists(a)) return a;
    std::filesystem::create_directories(pasta);
    const size_t tamanho = 60u * 1000 * 1000;
    std::string t;
    t.reserve(tamanho + 200);
    if (tipo == 0) {
        t.assign(tamanho, '\n');
    } else {
        const char* const palavras[] = {"r\xC3\xA1" "dio", "rock", "nacional", "samba", "cidade", "de", "not\xC3\xAD" "cias"};
        uint32_t x = 25;
        while (t.size() < tamanho) {
            x = x * 1103515245u + 12345u;
            for (uint32_t k = (x >> 16) % 15; k > 0; --k) {
                x = x * 1103515245u + 12345u;
                t += palavras[(x >> 16) % 7];
                t += k > 1 ? " " : "";
            }
            t += "\n";
        }
    }
    std::ofstream(a, std::ios::binary) << t;
    return a;
}

// MemoriaArquivo60Mb: o pico de memória do processo redato (frente texto, som
// nulo, entrada vazia: sai depois de ler e mostrar) e quantas vezes o tamanho
// do arquivo ele é.
void MemoriaArquivo60Mb(benchmark::State& state) {
    std::string arquivo = arquivoDe60Mb(static_cast<int>(state.range(0)));
    std::string raiz = "--raiz=" + pasta + "/c";
    std::filesystem::create_directories(pasta + "/c");
    long pico = 0;
    for (auto _ : state) {
        posix_spawn_file_actions_t acoes;
        posix_spawn_file_actions_init(&acoes);
        posix_spawn_file_actions_addopen(&acoes, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&acoes, 1, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> args = {REDATO, "--console=texto", "--audio=nulo", raiz, arquivo};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawn(&pid, REDATO, &acoes, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&acoes);
        int estado = 0;
        rusage uso{};
        if (pid < 0 || wait4(pid, &estado, 0, &uso) != pid || !WIFEXITED(estado)) {
            state.SkipWithError("o redato falhou");
            break;
        }
        pico = uso.ru_maxrss;
    }
    double mb = static_cast<double>(std::filesystem::file_size(arquivo)) / 1024;
    state.counters["pico_kb"] = static_cast<double>(pico);
    state.counters["vezes_arquivo"] = static_cast<double>(pico) / mb;
}
BENCHMARK(MemoriaArquivo60Mb)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
