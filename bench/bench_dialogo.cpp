// Medidas do editor de linha falante.
//
// TeclaAteEcoFalado: do instante em que a tecla chega à entrada do programa
// até o eco falado dela chegar à camada de fala. O editor roda num fio próprio
// com a frente texto; a entrada padrão é um cano onde a medida escreve a
// tecla, e o registro de eventos é um FIFO lido aqui: o tempo vai até a linha
// "letra: a" aparecer nele.
//
// EdicaoPorTecla: o custo de tratar uma tecla (leitura, inserção, eco na
// tela e na fala, redesenho), com as teclas já no buffer.
//
// BuscaPasta10000: BUSCA com um padrão numa pasta de 10 000 arquivos e depois
// BUSCA PROXIMO até o fim (o que a busca de rádios faz numa pasta cheia).
// BuscaPrimeiro10000: só a primeira BUSCA (ler e ordenar a pasta).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <string>
#include <thread>

#include "bench/apoio_bench.h"
#include "console/OvCrt.h"
#include "interpreter/rxplus.h"
#include "platform/caminhos/caminhos.h"
#include "console/ovEditor.h"
#include "platform/registro/registro.h"
#include "speech/ovfala.h"

namespace {

void TeclaAteEcoFalado(benchmark::State& state) {
    SaidaCalada calada;
    EntradaPorCano entrada;
    if (!entrada.ok) {
        state.SkipWithError("sem cano");
        return;
    }
    std::string fifo = "/tmp/bench_dialogo_" + std::to_string(getpid()) + ".fifo";
    unlink(fifo.c_str());
    mkfifo(fifo.c_str(), 0600);

    std::atomic<bool> parar{false};
    std::thread editor([&] {
        reiniciaConsole();
        escolheFrente(TipoConsole::texto);
        iniciaJanela();
        abreRegistro(fifo);  // espera o leitor abrir o FIFO
        while (!parar) {
            std::string texto;
            editaLinha(texto, 1, 1, true, maximoCampo);
        }
        fechaRegistro();
    });
    int leitor = open(fifo.c_str(), O_RDONLY);
    std::string sobra;
    int naLinha = 0;
    for (auto _ : state) {
        if (++naLinha == 1000) {  // campo quase cheio: Enter e um campo novo
            if (!entrada.escreve("\r", 1)) break;
            naLinha = 0;
        }
        auto t0 = std::chrono::steady_clock::now();
        if (!entrada.escreve("a", 1) || !esperaLinha(leitor, sobra, "letra: ")) {
            state.SkipWithError("o eco não chegou");
            break;
        }
        auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    parar = true;
    if (!entrada.escreve("\r", 1)) std::perror("bench");
    editor.join();
    close(leitor);
    unlink(fifo.c_str());
    entrada.restaura();
    reiniciaConsole();
}
BENCHMARK(TeclaAteEcoFalado)->UseManualTime()->Unit(benchmark::kMicrosecond);

void EdicaoPorTecla(benchmark::State& state) {
    SaidaCalada calada;
    reiniciaConsole();
    escolheFrente(TipoConsole::texto);
    iniciaJanela();
    const int teclas = 60;
    for (auto _ : state) {
        for (int i = 0; i < teclas; ++i) poeTecla(static_cast<uint8_t>('a' + i % 26));
        poeTecla(13);
        std::string texto;
        editaLinha(texto, 1, 1, true, 255);
        benchmark::DoNotOptimize(texto);
    }
    state.SetItemsProcessed(state.iterations() * (teclas + 1));
    reiniciaConsole();
}
BENCHMARK(EdicaoPorTecla)->Unit(benchmark::kMicrosecond);

// Drive C: temporário com 10 000 arquivos e 10 pastas (criado uma vez).
const std::string& raizBusca() {
    static std::string raiz;
    if (raiz.empty()) {
        char modelo[] = "/tmp/bench-buscaXXXXXX";
        raiz = mkdtemp(modelo);
        std::string pasta = raiz + "/radios";
        mkdir(pasta.c_str(), 0777);
        for (int i = 0; i < 10000; ++i) {
            std::string nome = pasta + "/Radio" + std::to_string(i) + (i % 2 ? ".m3u" : ".TXT");
            close(open(nome.c_str(), O_CREAT | O_WRONLY, 0644));
        }
        for (int i = 0; i < 10; ++i) mkdir((pasta + "/pasta" + std::to_string(i)).c_str(), 0777);
        defineRaiz(raiz);
        std::atexit([] { std::filesystem::remove_all(raizBusca()); });
    }
    return raiz;
}

void BuscaPasta10000(benchmark::State& state) {
    raizBusca();
    Variavel x{'X' - 'A'};
    int64_t nomes = 0;
    for (auto _ : state) {
        despachaComando("BUSCA", "x \"c:\\radios\\*.m3u\"");
        while (!valorVariavel(x).empty()) {
            ++nomes;
            despachaComando("BUSCA", "x proximo");
        }
    }
    state.SetItemsProcessed(nomes);
    state.counters["nomes"] = static_cast<double>(nomes) / static_cast<double>(state.iterations());
}
BENCHMARK(BuscaPasta10000)->Unit(benchmark::kMillisecond);

void BuscaPrimeiro10000(benchmark::State& state) {
    raizBusca();
    for (auto _ : state) {
        despachaComando("BUSCA", "x \"c:\\radios\\*\"");
        despachaComando("BUSCA", "x fim");
    }
}
BENCHMARK(BuscaPrimeiro10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
