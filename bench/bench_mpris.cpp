// Medidas do MPRIS: de um PlayPause mandado por outro cliente D-Bus (uma
// conexão própria, como a do playerctl ou do painel) até o som da rádio parar,
// numa rádio MP3 sem fim em 127.0.0.1, na saída sdl com o driver "dummy" (a
// linha do dispositivo toma um período do anel da rádio por vez), numa sessão
// D-Bus própria (o programa se relança dentro de dbus-run-session).
// O som para no primeiro período em que o dispositivo não toma nada da rádio:
// a última tomada (o observador dos fluxos) mais um período (medido antes do
// pedido, pelo ritmo das tomadas).
// - BM_PlayPauseAteOSomParar: o pedido até o som parar. Contadores:
//   ate_pausar_ms (o pedido até pausaRadio ter voltado na linha principal:
//   inclui desmontar e remontar a transmissão), ate_o_aviso_ms (o pedido até o
//   PropertiesChanged com "Paused" chegar ao cliente) e periodo_ms;
// - BM_PausaDireta: o mesmo com pausaRadio chamado direto, ao lado.
#include <benchmark/benchmark.h>
#include <gio/gio.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "automation/midia.h"
#include "automation/mpris.h"
#include "automation/radio.h"
#include "bench/radio_teste.h"
#include "console/OvCrt.h"
#include "platform/ambiente/ambiente.h"
#include "platform/audio/audio.h"
#include "platform/laco/laco.h"
#include "speech/ovwav.h"
#include "tests/mpris/sessao.h"

namespace {

using Relogio = std::chrono::steady_clock;

int64_t agoraNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Relogio::now().time_since_epoch()).count(); }

std::atomic<int64_t> ultimoSom{0}, primeiroSom{0};
std::atomic<int> tomadas{0};

void observa(size_t bytes) {
    if (bytes == 0) return;
    int64_t t = agoraNs();
    if (tomadas.fetch_add(1) == 0) primeiroSom = t;
    ultimoSom = t;
}

// O intervalo médio entre as tomadas contadas desde a última chamada (ns).
int64_t periodo() {
    int n = tomadas.exchange(0);
    return n > 1 ? (ultimoSom.load() - primeiroSom.load()) / (n - 1) : 0;
}

// O cliente: outra conexão com o barramento, com o seu contexto (iterado na
// espera) para receber o PropertiesChanged.
struct Cliente {
    GMainContext* contexto = g_main_context_new();
    GDBusConnection* conexao = nullptr;
    std::atomic<int64_t> avisoPausa{0};
    guint assinatura = 0;
    Cliente() {
        g_main_context_push_thread_default(contexto);
        conexao = g_dbus_connection_new_for_address_sync(
            std::getenv("DBUS_SESSION_BUS_ADDRESS"),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        if (conexao)
            assinatura = g_dbus_connection_signal_subscribe(
                conexao, nullptr, "org.freedesktop.DBus.Properties", "PropertiesChanged", "/org/mpris/MediaPlayer2",
                nullptr, G_DBUS_SIGNAL_FLAGS_NONE, aoMudar, this, nullptr);
        g_main_context_pop_thread_default(contexto);
    }
    ~Cliente() {
        if (conexao) {
            g_dbus_connection_signal_unsubscribe(conexao, assinatura);
            g_dbus_connection_close_sync(conexao, nullptr, nullptr);
            g_object_unref(conexao);
        }
        while (g_main_context_iteration(contexto, FALSE)) {
        }
        g_main_context_unref(contexto);
    }
    static void aoMudar(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* p,
                        gpointer u) {
        GVariant* mudadas = g_variant_get_child_value(p, 1);
        const gchar* estado = nullptr;
        if (g_variant_lookup(mudadas, "PlaybackStatus", "&s", &estado) && std::strcmp(estado, "Paused") == 0)
            static_cast<Cliente*>(u)->avisoPausa = agoraNs();
        g_variant_unref(mudadas);
    }
    void playPause() {
        g_dbus_connection_call(conexao, nomeObtidoMpris().c_str(), "/org/mpris/MediaPlayer2",
                               "org.mpris.MediaPlayer2.Player", "PlayPause", nullptr, nullptr,
                               G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    }
};

// Drena as mensagens da linha principal e o contexto do cliente por um instante.
void bombeia(Cliente* c) {
    processaMensagens();
    if (c) g_main_context_iteration(c->contexto, FALSE);
    std::this_thread::sleep_for(std::chrono::microseconds(100));
}

// Espera (até 10 s) a condição; falso no limite.
template <typename F>
bool espera(F condicao, Cliente* c = nullptr) {
    auto limite = Relogio::now() + std::chrono::seconds(10);
    while (!condicao()) {
        if (Relogio::now() > limite) return false;
        bombeia(c);
    }
    return true;
}

std::mt19937 sorteio(42);

// A rádio tocando, com som chegando à saída há 300 ms, e mais um pedaço
// sorteado de um período: o pedido não cai sempre no mesmo ponto do período.
bool tocandoComSom() {
    if (estadoRadio() == EstadoRadio::pausada) retomaRadio();
    if (estadoRadio() == EstadoRadio::parada) {
        std::string erro;
        if (!tocaEstacao({"R\xE1" "dio de Teste", radio().url, ""}, erro)) return false;
    }
    int64_t desde = agoraNs();
    if (!espera([&] { return ultimoSom.load() > desde; })) return false;
    int64_t inicio = agoraNs();
    tomadas = 0;
    int64_t esperaNs = 300'000'000 + std::uniform_int_distribution<int64_t>(0, 30'000'000)(sorteio);
    return espera([&] { return agoraNs() - inicio > esperaNs; });
}

// O instante em que o som parou: a última tomada de bytes da rádio mais um
// período (esperado até 300 ms sem tomadas depois de a rádio pausar).
int64_t somParou(int64_t p, Cliente* c) {
    espera([] { return estadoRadio() == EstadoRadio::pausada; }, c);
    int64_t pausou = agoraNs();
    espera([&] { return agoraNs() - std::max(ultimoSom.load(), pausou) > 300'000'000; }, c);
    return ultimoSom.load() + p;
}

void prepara() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    opcoes().audio = "sdl";
    reiniciaWav();
    escolheFrente(TipoConsole::texto);
    defineObservadorFluxoAudio(observa);
}

void termina(benchmark::State& st) {
    paraRadio();
    defineObservadorFluxoAudio(nullptr);
    st.SetLabel(saidaAudioAtual());
    reiniciaMidia();
}

void BM_PlayPauseAteOSomParar(benchmark::State& st) {
    prepara();
    iniciaMpris();
    if (!espera([] { return !nomeObtidoMpris().empty(); })) {
        st.SkipWithError("o tocador não pegou o nome no barramento");
        return;
    }
    Cliente cliente;
    if (!cliente.conexao) {
        st.SkipWithError("o cliente não conectou");
        return;
    }
    double somaPausar = 0, somaAviso = 0, somaPeriodo = 0;
    for (auto _ : st) {
        if (!tocandoComSom()) {
            st.SkipWithError("a rádio não tocou");
            break;
        }
        cliente.avisoPausa = 0;
        int64_t p = periodo();
        int64_t t0 = agoraNs();
        cliente.playPause();
        if (!espera([] { return estadoRadio() == EstadoRadio::pausada; }, &cliente)) {
            st.SkipWithError("o PlayPause não pausou em 10 s");
            break;
        }
        int64_t pausou = agoraNs();
        int64_t t1 = somParou(p, &cliente);
        espera([&] { return cliente.avisoPausa.load() != 0; }, &cliente);
        st.SetIterationTime(static_cast<double>(t1 - t0) / 1e9);
        somaPausar += static_cast<double>(pausou - t0) / 1e6;
        somaAviso += cliente.avisoPausa.load() ? static_cast<double>(cliente.avisoPausa.load() - t0) / 1e6 : 0;
        somaPeriodo += static_cast<double>(p) / 1e6;
    }
    double n = static_cast<double>(st.iterations());
    if (n > 0) {
        st.counters["ate_pausar_ms"] = somaPausar / n;
        st.counters["ate_o_aviso_ms"] = somaAviso / n;
        st.counters["periodo_ms"] = somaPeriodo / n;
    }
    fimMpris();
    termina(st);
}
BENCHMARK(BM_PlayPauseAteOSomParar)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_PausaDireta(benchmark::State& st) {
    prepara();
    double somaPausar = 0;
    for (auto _ : st) {
        if (!tocandoComSom()) {
            st.SkipWithError("a rádio não tocou");
            break;
        }
        int64_t p = periodo();
        int64_t t0 = agoraNs();
        pausaRadio();
        somaPausar += static_cast<double>(agoraNs() - t0) / 1e6;
        st.SetIterationTime(static_cast<double>(somParou(p, nullptr) - t0) / 1e9);
    }
    if (st.iterations() > 0) st.counters["ate_pausar_ms"] = somaPausar / static_cast<double>(st.iterations());
    termina(st);
}
BENCHMARK(BM_PausaDireta)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

// Numa sessão D-Bus só desta medida.
int main(int argc, char** argv) {
    if (int r = relancaNaSessaoDbus(argc, argv)) return r;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
