// A janela: da partida de rotix --console=janela à primeira linha desenhada
// nela, num Xvfb próprio. O relógio para quando o canto da primeira linha,
// lido do servidor X, deixa de ser todo da cor do fundo: é o primeiro quadro
// que o usuário vê com o texto. Também conta o tempo até a janela ser mapeada.
// ROTIX_MEDIDO=caminho mede outro rotix (uma construção anterior, lado a lado).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/frentes/apoio.h"

namespace {

using Relogio = std::chrono::steady_clock;

// Espera o MapNotify de uma janela de topo nova; 0 quando o tempo acaba.
Window esperaMapeada(Display* d, Relogio::time_point limite) {
    while (Relogio::now() < limite) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == MapNotify) return e.xmap.window;
        }
        usleep(100);
    }
    return 0;
}

// Verdadeiro quando a faixa da primeira linha (as 6 primeiras células) tem
// algum pixel diferente do primeiro: o texto já está na janela.
bool temTexto(Display* d, Window j) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, j, &a) || a.width < 80 || a.height < 25) return false;
    int w = a.width / 80 * 6, h = a.height / 25;
    XImage* img = XGetImage(d, j, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!img) return false;
    unsigned long fundo = XGetPixel(img, 0, 0);
    bool achou = false;
    for (int y = 0; y < h && !achou; ++y)
        for (int x = 0; x < w && !achou; ++x) achou = XGetPixel(img, x, y) != fundo;
    XDestroyImage(img);
    return achou;
}

void BM_JanelaAtePrimeiroQuadro(benchmark::State& state) {
    ServidorX servidor;
    if (!servidor.inicia(1280, 1024)) {
        state.SkipWithError("Xvfb não partiu");
        return;
    }
    Display* d = XOpenDisplay(servidor.display().c_str());
    if (!d) {
        state.SkipWithError("sem conexão com o Xvfb");
        return;
    }
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    std::string pasta = pastaTemporaria();
    std::filesystem::create_directories(pasta + "/c");
    std::filesystem::create_directories(pasta + "/config");
    std::ofstream(pasta + "/s.cmd") << "escreve \"pronto\"\r\nle x\r\n";
    const char* outro = std::getenv("ROTIX_MEDIDO");
    const std::vector<std::string> args = {outro && *outro ? outro : ROTIX, "--console=janela", "--audio=nulo", "--raiz=" + pasta + "/c",
                                           pasta + "/s.cmd"};
    const std::vector<std::string> ambiente = {"DISPLAY=" + servidor.display(), "HOME=" + pasta,
                                               "XDG_CONFIG_HOME=" + pasta + "/config",
                                               "XDG_DATA_HOME=" + pasta + "/dados"};
    {  // uma partida antes, que põe o kit na pasta e aquece o cache de arquivos
        Processo p = inicia(args, ambiente);
        esperaMapeada(d, Relogio::now() + std::chrono::seconds(10));
        mata(p);
    }
    double mapeada = 0;
    for (auto _ : state) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
        }
        auto t0 = Relogio::now();
        Processo p = inicia(args, ambiente);
        auto limite = t0 + std::chrono::seconds(10);
        Window j = esperaMapeada(d, limite);
        auto tm = Relogio::now();
        bool viu = false;
        while (j && !(viu = temTexto(d, j)) && Relogio::now() < limite) usleep(100);
        auto t1 = Relogio::now();
        mata(p);
        if (!viu) {
            state.SkipWithError("a janela não mostrou o texto");
            break;
        }
        mapeada += std::chrono::duration<double, std::milli>(tm - t0).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["mapeada_ms"] = benchmark::Counter(mapeada / static_cast<double>(state.iterations()));
    XCloseDisplay(d);
}
BENCHMARK(BM_JanelaAtePrimeiroQuadro)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
