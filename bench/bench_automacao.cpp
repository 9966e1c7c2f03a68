// Medidas da automação, numa tela X própria (Xvfb, jwm, sessão D-Bus com o
// barramento de acessibilidade) com a janela GTK dos testes.
//
// CaractereAteOCampo: de digitaCaractere ao aviso de texto inserido
// (object:text-changed:insert) que o campo GTK manda pela acessibilidade.
// XdotoolCaractereAteOCampo: o mesmo com "xdotool key" (um processo por
// tecla, como um script que chamasse o xdotool).
//
// ObjetoNoPonto: MSAA CAPTURA num ponto (o objeto mais interno sob ele e as
// suas propriedades); a meta é ficar abaixo de 5 ms.
// ObjetoNoPontoSoAchar: só achar o objeto, sem ler as propriedades.
// XdotoolJanelaNoPonto: o que o xdotool sabe de um ponto (a janela X sob o
// ponteiro, com "xdotool mousemove X Y getmouselocation").
#include <atspi/atspi.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "automation/ovmacro.h"
#include "automation/ovmsaa.h"
#include "platform/automacao/acessivel.h"
#include "tests/automacao/ambiente.h"

namespace {

using Relogio = std::chrono::steady_clock;

AmbienteGrafico* ambiente = nullptr;
Processo app;
int pontoX = 0, pontoY = 0;
int inseridos = 0;

void aoInserir(AtspiEvent* ev, void*) {
    ++inseridos;
    g_boxed_free(ATSPI_TYPE_EVENT, ev);
}

// Espera o próximo aviso de texto inserido (até 2 s).
bool esperaInsercao(int antes) {
    auto fim = Relogio::now() + std::chrono::seconds(2);
    while (inseridos == antes) {
        if (Relogio::now() > fim) return false;
        processaEventosAcessiveis();
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return true;
}

// O campo começa vazio a cada rodada de medidas (fora do tempo medido).
void limpaCampo() {
    acionaTecla('A', true, false, false, 0);
    acionaTecla(46, false, false, false, 50);
    processaEventosAcessiveis();
}

void BM_CaractereAteOCampo(benchmark::State& state) {
    limpaCampo();
    for (auto _ : state) {
        int antes = inseridos;
        auto t0 = Relogio::now();
        digitaCaractere('a', 0);
        if (!esperaInsercao(antes)) {
            state.SkipWithError("o campo não avisou");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Relogio::now() - t0).count());
    }
}
BENCHMARK(BM_CaractereAteOCampo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_XdotoolCaractereAteOCampo(benchmark::State& state) {
    limpaCampo();
    for (auto _ : state) {
        int antes = inseridos;
        auto t0 = Relogio::now();
        executa({"xdotool", "key", "a"});
        if (!esperaInsercao(antes)) {
            state.SkipWithError("o campo não avisou");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Relogio::now() - t0).count());
    }
}
BENCHMARK(BM_XdotoolCaractereAteOCampo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_ObjetoNoPonto(benchmark::State& state) {
    for (auto _ : state) {
        if (!objetoNoPonto(pontoX, pontoY) || camposMsaa().nome != "Op\xE7\xE3o B") {
            state.SkipWithError("não achou a Opção B");
            break;
        }
    }
}
BENCHMARK(BM_ObjetoNoPonto)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_ObjetoNoPontoSoAchar(benchmark::State& state) {
    for (auto _ : state) {
        ObjetoAcessivel o = objetoAcessivelNoPonto(pontoX, pontoY);
        if (!o) {
            state.SkipWithError("não achou objeto");
            break;
        }
        benchmark::DoNotOptimize(o);
    }
}
BENCHMARK(BM_ObjetoNoPontoSoAchar)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_XdotoolJanelaNoPonto(benchmark::State& state) {
    std::string x = std::to_string(pontoX), y = std::to_string(pontoY);
    for (auto _ : state) {
        std::string s = executa({"xdotool", "mousemove", x, y, "getmouselocation"});
        if (s.find("window:") == std::string::npos) {
            state.SkipWithError("xdotool não respondeu");
            break;
        }
    }
}
BENCHMARK(BM_XdotoolJanelaNoPonto)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ambiente = new AmbienteGrafico;
    if (!ambiente->inicia(true, true)) {
        std::fprintf(stderr, "não foi possível iniciar a tela de medida\n");
        return 1;
    }
    unsigned long janela = 0;
    app = ambiente->abreApp("Medida", janela);
    int l = 0, a = 0;
    if (!janela || !areaAcessivel("Medida", "Op\xC3\xA7\xC3\xA3o B", pontoX, pontoY, l, a)) {
        std::fprintf(stderr, "a janela de medida não apareceu\n");
        return 1;
    }
    pontoX += l / 2;
    pontoY += a / 2;
    AtspiEventListener* ouvinte = atspi_event_listener_new(aoInserir, nullptr, nullptr);
    atspi_event_listener_register(ouvinte, "object:text-changed:insert", nullptr);
    // o registro da escuta chega ao app pelo barramento: espera o primeiro aviso
    for (int i = 0; i < 50; ++i) {
        int antes = inseridos;
        digitaCaractere('a', 0);
        if (esperaInsercao(antes)) break;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    atspi_event_listener_deregister(ouvinte, "object:text-changed:insert", nullptr);
    g_object_unref(ouvinte);
    mata(app);
    delete ambiente;
    return 0;
}
