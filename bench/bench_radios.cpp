// Medidas das rádios do usuário, neste processo (frente texto, som nulo):
// - BM_F2AtePrimeiraFala: do F2 até o primeiro som da lista (o anúncio dos
//   favoritos), com 500 favoritos num arquivo mudado antes de cada F2 (a lista
//   é lida de novo, desenhada e falada); o tocador da medida só anota a hora;
// - BM_EnterNoRelatorio e BM_EnterNoFavorito: de Enter numa rádio (na linha do
//   relatório, ou na lista do F2 já aberta: as teclas Abaixo e Enter esperam
//   no buffer) até a primeira amostra da transmissão entregue à saída, numa
//   rádio MP3 sem fim servida em 127.0.0.1 (tests/midia/servidor_midia.py).
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <utime.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/listaRadios.h"
#include "app/visualizador.h"
#include "automation/estacoesSalvas.h"
#include "automation/midia.h"
#include "automation/radio.h"
#include "bench/apoio_bench.h"
#include "bench/radio_teste.h"
#include "console/OvCrt.h"
#include "platform/ambiente/ambiente.h"
#include "platform/audio/audio.h"
#include "platform/caminhos/caminhos.h"
#include "platform/laco/laco.h"
#include "platform/teclas/codigos.h"
#include "speech/ovfala.h"

namespace {

const std::string pasta = "/tmp/bench_radios_" + std::to_string(getpid());

struct Limpa {
    ~Limpa() {
        std::error_code ec;
        std::filesystem::remove_all(pasta, ec);
    }
} limpa;

// O console texto, a fala com o kit da construção e as pastas da medida.
void prepara() {
    static bool pronto = false;
    if (pronto) return;
    pronto = true;
    std::filesystem::create_directories(pasta + "/c");
    std::filesystem::create_directories(pasta + "/dados/sintoniza");
    setenv("XDG_DATA_HOME", (pasta + "/dados").c_str(), 1);
    setenv("XDG_CACHE_HOME", (pasta + "/cache").c_str(), 1);
    defineRaiz(pasta + "/c");
    opcoes().audio = "nulo";
    escolheFrente(TipoConsole::texto);
    iniciaJanela();
    iniciaFala(0, "");
}

void gravaFavoritos(int quantos, const std::string& url) {
    std::ofstream f(arquivoFavoritos(), std::ios::binary);
    f << "#EXTM3U\n";
    for (int i = 0; i < quantos; ++i)
        f << "#EXTINF:-1,R\xC3\xA1" "dio de teste " << i + 1 << "\n" << url << (quantos > 1 ? "?n=" + std::to_string(i) : "") << "\n";
}

// --- F2 até a primeira fala ---------------------------------------------------------

std::atomic<int64_t> horaDoSom{0};
bool fechaNoSom = false;

int anotaArquivo(const std::string&) {
    if (!horaDoSom.load()) {
        horaDoSom = agoraNs();
        // a lista fecha logo depois de falar: Esc chega ao buffer
        if (fechaNoSom) poeTecla(teclaControle::esc);
    }
    return 0;
}
int anotaMemoria(const uint8_t*, size_t) { return anotaArquivo(""); }
bool nuncaTocando() { return false; }
void nada() {}
const TocadorFala anotador = {anotaArquivo, anotaMemoria, nuncaTocando, nada};

void BM_F2AtePrimeiraFala(benchmark::State& st) {
    SaidaCalada calada;
    prepara();
    gravaFavoritos(500, "http://127.0.0.1:9/radio.mp3");
    defineTocadorFala(&anotador);
    fechaNoSom = true;
    for (auto _ : st) {
        // o arquivo mudou por fora: a lista é lida de novo
        utime(arquivoFavoritos().c_str(), nullptr);
        reiniciaEstacoesSalvas();
        horaDoSom = 0;
        int64_t t0 = agoraNs();
        abreListaRadios();
        if (!horaDoSom.load()) {
            st.SkipWithError("a lista não falou");
            break;
        }
        st.SetIterationTime(static_cast<double>(horaDoSom.load() - t0) / 1e9);
    }
    fechaNoSom = false;
    defineTocadorFala(nullptr);
    st.SetLabel(std::to_string(favoritos().size()) + " favoritos");
}
BENCHMARK(BM_F2AtePrimeiraFala)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

// --- Enter até a primeira amostra ---------------------------------------------------------

// Uma medida: toca (a função dada), espera a primeira amostra e para.
template <typename Toca>
void mede(benchmark::State& st, Toca toca) {
    SaidaCalada calada;
    prepara();
    const std::string& url = radio().url;
    defineObservadorFluxoAudio(observaPrimeiraAmostra);
    defineTocadorFala(&anotador);
    // a primeira vez carrega o GStreamer e o decodificador: fora da medida
    std::string erro;
    tocaRadio(url, erro);
    esperaMs(300);
    paraRadio();
    for (auto _ : st) {
        instante = 0;
        armado = true;
        int64_t t0 = agoraNs();
        toca(url);
        int64_t t1 = esperaInstante(true);
        if (!t1) {
            st.SkipWithError("nenhuma amostra em 10 s");
            break;
        }
        st.SetIterationTime(static_cast<double>(t1 - t0) / 1e9);
        paraRadio();
    }
    defineTocadorFala(nullptr);
    defineObservadorFluxoAudio(nullptr);
    reiniciaMidia();
}

void BM_EnterNoRelatorio(benchmark::State& st) {
    mede(st, [](const std::string& url) {
        static bool texto = false;
        if (!texto) {
            defineTexto({"", "1. R\xE1" "dio de Teste", "Curitiba", "Rock", "+", url, ""}, "radios.info");
            texto = true;
        }
        trataTeclaVisualizador(teclaControle::enter, false);
    });
}
BENCHMARK(BM_EnterNoRelatorio)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_EnterNoFavorito(benchmark::State& st) {
    mede(st, [](const std::string& url) {
        static bool lista = false;
        if (!lista) {
            gravaFavoritos(1, url);
            reiniciaEstacoesSalvas();
            favoritos();
            lista = true;
        }
        poeTecla(teclaEstendida::prefixo);
        poeTecla(teclaEstendida::abaixo);
        poeTecla(teclaControle::enter);
        abreListaRadios();
    });
}
BENCHMARK(BM_EnterNoFavorito)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
