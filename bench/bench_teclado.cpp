// Latência do teclado: do evento de tecla até leTecla devolver o código.
//  - janela: um SDL_KEYDOWN / SDL_TEXTINPUT empurrado por outra linha de
//    execução enquanto leTecla dorme; com DISPLAY, numa janela X de verdade
//    (rode sob Xvfb), senão numa janela SDL sem tela (driver "offscreen",
//    que espera eventos em passos de 1 ms e por isso mede a mais);
//  - terminal: bytes escritos no lado mestre de um pseudoterminal cujo lado
//    escravo é a entrada da frente terminal, enquanto leTecla dorme.
// O tempo de cada iteração vai do envio até a volta de leTecla.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include "console/OvCrt.h"

namespace {

using Relogio = std::chrono::steady_clock;

int64_t agoraNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Relogio::now().time_since_epoch()).count();
}

// Uma linha de execução que, a cada pedido, espera o leitor dormir, anota a
// hora e envia a tecla.
class Enviador {
public:
    explicit Enviador(std::function<void()> envia) : envia_(std::move(envia)), t_([this] { laco(); }) {}
    ~Enviador() {
        {
            std::lock_guard<std::mutex> g(m_);
            fim_ = true;
        }
        cv_.notify_one();
        t_.join();
    }
    void pede() {
        {
            std::lock_guard<std::mutex> g(m_);
            ++pedidos_;
        }
        cv_.notify_one();
    }
    int64_t enviadoEm() const { return enviadoEm_.load(); }

private:
    void laco() {
        int atendidos = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> g(m_);
                cv_.wait(g, [&] { return fim_ || pedidos_ > atendidos; });
                if (fim_) return;
                ++atendidos;
            }
            // dá tempo de o leitor terminar o que faz e entrar na espera
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            enviadoEm_ = agoraNs();
            envia_();
        }
    }
    std::function<void()> envia_;
    std::mutex m_;
    std::condition_variable cv_;
    int pedidos_ = 0;
    bool fim_ = false;
    std::atomic<int64_t> enviadoEm_{0};
    std::thread t_;
};

void mede(benchmark::State& estado, Enviador& e, int codigosPorTecla) {
    for (auto _ : estado) {
        e.pede();
        uint8_t c = leTecla();
        for (int i = 1; i < codigosPorTecla; ++i) c = leTecla();
        int64_t fim = agoraNs();
        benchmark::DoNotOptimize(c);
        estado.SetIterationTime(static_cast<double>(fim - e.enviadoEm()) / 1e9);
    }
}

// --- janela ------------------------------------------------------------------------------

void consoleJanela() {
    const char* d = std::getenv("DISPLAY");
    if (!d || !*d) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    reiniciaConsole();
    escolheFrente(TipoConsole::janela);
    iniciaJanela();
}

void BM_JanelaTeclaEstendida(benchmark::State& estado) {
    consoleJanela();
    Enviador e([] {
        SDL_Event ev{};
        ev.type = SDL_KEYDOWN;
        ev.key.state = SDL_PRESSED;
        ev.key.keysym.sym = SDLK_UP;
        ev.key.keysym.scancode = SDL_SCANCODE_UP;
        SDL_PushEvent(&ev);
    });
    mede(estado, e, 2);
    reiniciaConsole();
}
BENCHMARK(BM_JanelaTeclaEstendida)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_JanelaTexto(benchmark::State& estado) {
    consoleJanela();
    Enviador e([] {
        SDL_Event ev{};
        ev.type = SDL_TEXTINPUT;
        std::strcpy(ev.text.text, "\xC3\xA7");
        SDL_PushEvent(&ev);
    });
    mede(estado, e, 1);
    reiniciaConsole();
}
BENCHMARK(BM_JanelaTexto)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

// --- terminal --------------------------------------------------------------------------------

// A frente terminal sobre um pseudoterminal: o escravo faz de entrada e saída
// padrão durante a medida; uma linha de execução esvazia o mestre.
class Pty {
public:
    Pty() {
        if (openpty(&mestre_, &escravo_, nullptr, nullptr, nullptr) != 0) return;
        std::fflush(stdout);
        entrada_ = dup(0);
        saida_ = dup(1);
        dup2(escravo_, 0);
        dup2(escravo_, 1);
        leitor_ = std::thread([this] {
            char b[4096];
            while (!fim_) {
                pollfd f{mestre_, POLLIN, 0};
                if (poll(&f, 1, 50) > 0 && read(mestre_, b, sizeof b) <= 0) break;
            }
        });
        ok_ = true;
    }
    ~Pty() {
        if (!ok_) return;
        std::fflush(stdout);
        dup2(entrada_, 0);
        dup2(saida_, 1);
        close(entrada_);
        close(saida_);
        fim_ = true;
        leitor_.join();
        close(escravo_);
        close(mestre_);
    }
    bool ok() const { return ok_; }
    void escreve(const char* s) {
        ssize_t r = write(mestre_, s, std::strlen(s));
        (void)r;
    }

private:
    int mestre_ = -1, escravo_ = -1, entrada_ = -1, saida_ = -1;
    bool ok_ = false;
    std::atomic<bool> fim_{false};
    std::thread leitor_;
};

void medeTerminal(benchmark::State& estado, const char* bytes, int codigos) {
    Pty pty;
    if (!pty.ok()) {
        estado.SkipWithError("sem pseudoterminal");
        return;
    }
    reiniciaConsole();
    escolheFrente(TipoConsole::terminal);
    iniciaJanela();
    {
        Enviador e([&] { pty.escreve(bytes); });
        mede(estado, e, codigos);
    }
    reiniciaConsole();
}

void BM_TerminalCaractere(benchmark::State& estado) { medeTerminal(estado, "a", 1); }
BENCHMARK(BM_TerminalCaractere)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_TerminalSequencia(benchmark::State& estado) { medeTerminal(estado, "\x1b[1;5A", 2); }
BENCHMARK(BM_TerminalSequencia)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
