// Medidas da linha braille, com o sintoniza de verdade (frente texto, som
// nulo) e um brltty particular cuja linha virtual é esta medida.
//
// TeclaAteCela: do instante em que uma letra chega à entrada do programa, na
// pergunta da pesquisa, até a linha braille receber o campo com o cursor
// depois dela (o tempo medido), ao lado do começo da fala da mesma tecla (a
// linha "letra: " no registro, um FIFO lido aqui; contador fala_ms).
//
// CpuDaSessao/0 e /1: o tempo de CPU do processo numa sessão igual (partida,
// 100 letras digitadas a 10 ms uma da outra, cada uma esperada na fala, Esc e
// o fim; o tempo de toda a vida do processo, de wait4), sem
// a linha braille (BRAILLE/LINHA=N) e com ela conectada; contadores cpu_ms
// (a sessão inteira: inclui conectar ao brltty) e cpu_digitacao_ms (só as 100
// letras, com a linha já conectada).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "bench/apoio_bench.h"
#include "linhaVirtual.h"

namespace {

using Relogio = std::chrono::steady_clock;
using namespace std::chrono_literals;

const std::string pasta = "/tmp/bench_braille_" + std::to_string(getpid());

struct Limpa {
    ~Limpa() {
        std::error_code ec;
        std::filesystem::remove_all(pasta, ec);
    }
} limpa;

// A pasta da medida: Ouvira.ini (a linha ligada ou não, sem mensagens por cima do campo) e o FIFO do registro.
std::string preparaPasta(bool ligada) {
    std::filesystem::create_directories(pasta + "/config/Ouvira");
    std::filesystem::create_directories(pasta + "/c");
    std::ofstream(pasta + "/config/Ouvira/Ouvira.ini")
        << "[BRAILLE]\r\nLINHA=" << (ligada ? "S" : "N") << "\r\nTEMPOMENSAGEM=0\r\n";
    std::string fifo = pasta + "/registro.fifo";
    unlink(fifo.c_str());
    mkfifo(fifo.c_str(), 0600);
    return fifo;
}

std::vector<std::string> ambiente(const LinhaVirtual* linha) {
    return {"HOME=" + pasta, "XDG_CONFIG_HOME=" + pasta + "/config", "XDG_DATA_HOME=" + pasta + "/dados",
            "XDG_CACHE_HOME=" + pasta + "/cache", "DISPLAY=", "TERM=xterm",
            "BRLAPI_HOST=" + (linha ? linha->host() : std::string()),
            "BRLAPI_AUTH=" + (linha ? linha->auth() : std::string("none"))};
}

std::vector<std::string> opcoes(const std::string& fifo) {
    return {"--console=texto", "--audio=nulo", "--raiz=" + pasta + "/c", "--registro=" + fifo};
}

// Lê o FIFO até o fim (o programa fechou o registro).
void esvazia(int fd) {
    char lixo[4096];
    while (read(fd, lixo, sizeof lixo) > 0) {
    }
}

void TeclaAteCela(benchmark::State& state) {
    LinhaVirtual linha(40);
    if (!linha.pronta()) {
        state.SkipWithError(("linha virtual: " + linha.erro()).c_str());
        return;
    }
    std::string fifo = preparaPasta(true);
    Programa p(SINTONIZA, opcoes(fifo), ambiente(&linha));
    int registro = open(fifo.c_str(), O_RDONLY);
    std::string sobra;
    if (!esperaLinha(registro, sobra, "som: C:\\SINTONIZA\\SOM\\ENTRE") ||
        !linha.espera([](const Quadro& q) { return q.texto.empty() && q.cursor == 1; }, 20s)) {
        state.SkipWithError("a pergunta não chegou à linha");
        return;
    }
    int digitadas = 0;
    double fala = 0, cela = 0;
    for (auto _ : state) {
        char c = static_cast<char>('a' + digitadas % 26);
        size_t antes = linha.quadrosVistos();
        auto t0 = Relogio::now();
        p.digita(std::string(1, c));
        if (!esperaLinha(registro, sobra, "letra: ")) {
            state.SkipWithError("a letra não foi falada");
            break;
        }
        auto tFala = Relogio::now();
        ++digitadas;
        int celaCursor = digitadas % 40 + 1;
        Quadro q;
        if (!linha.espera([&](const Quadro& x) { return x.cursor == celaCursor; }, 5s, &q, antes)) {
            state.SkipWithError("o campo não chegou à linha");
            break;
        }
        double s = std::chrono::duration<double>(q.quando - t0).count();
        state.SetIterationTime(s);
        cela += s;
        fala += std::chrono::duration<double>(tFala - t0).count();
    }
    if (digitadas > 0) {
        state.counters["fala_ms"] = fala * 1000 / digitadas;
        state.counters["cela_ms"] = cela * 1000 / digitadas;
    }
    p.digita("\x1b[27u");
    p.fechaEntrada();
    esvazia(registro);
    close(registro);
    p.espera(20s);
}
BENCHMARK(TeclaAteCela)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

struct Cpu {
    double sessao = -1;     // toda a vida do processo
    double digitacao = -1;  // só as 100 letras
};

// Uma sessão; os tempos de CPU do processo (negativos quando falhou).
Cpu sessao(const LinhaVirtual* linha) {
    std::string fifo = preparaPasta(linha != nullptr);
    Programa p(SINTONIZA, opcoes(fifo), ambiente(linha));
    int registro = open(fifo.c_str(), O_RDONLY);
    std::string sobra;
    bool ok = esperaLinha(registro, sobra, "som: C:\\SINTONIZA\\SOM\\ENTRE");
    // a linha já conectada (ou desligada) antes de medir a digitação
    std::this_thread::sleep_for(linha ? 1500ms : 0ms);
    double antes = p.cpuMs();
    for (int i = 0; ok && i < 100; ++i) {
        std::this_thread::sleep_for(10ms);
        p.digita(std::string(1, static_cast<char>('a' + i % 26)));
        ok = esperaLinha(registro, sobra, "letra: ");
    }
    Cpu c;
    c.digitacao = p.cpuMs() - antes;
    p.digita("\x1b[27u");
    p.fechaEntrada();
    esvazia(registro);
    close(registro);
    ok = p.espera(20s) == 0 && ok;
    c.sessao = p.cpuMs();
    return ok ? c : Cpu{};
}

void CpuDaSessao(benchmark::State& state) {
    bool comLinha = state.range(0) != 0;
    std::unique_ptr<LinhaVirtual> linha;
    if (comLinha) {
        linha = std::make_unique<LinhaVirtual>(40);
        if (!linha->pronta()) {
            state.SkipWithError(("linha virtual: " + linha->erro()).c_str());
            return;
        }
    }
    sessao(linha.get());  // a primeira vez põe o kit da voz no drive C:
    double total = 0, digitacao = 0;
    int n = 0;
    for (auto _ : state) {
        Cpu c = sessao(linha.get());
        if (c.sessao < 0) {
            state.SkipWithError("a sessão não terminou");
            break;
        }
        total += c.sessao;
        digitacao += c.digitacao;
        ++n;
    }
    if (n) {
        state.counters["cpu_ms"] = total / n;
        state.counters["cpu_digitacao_ms"] = digitacao / n;
    }
}
BENCHMARK(CpuDaSessao)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
