// A rádio de teste das medidas: um MP3 de 64 kbit/s feito agora (um tom de
// 1000 Hz), servido sem fim em 127.0.0.1 por tests/midia/servidor_midia.py.
#pragma once
#include <gst/gst.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/laco/laco.h"
#include "tests/comum/servidor_filho.h"

// Vive até o fim do processo; a pasta do MP3 é apagada no fim.
struct RadioDeTeste {
    std::string url;
    pid_t pid = 0;
    std::string pasta;
    RadioDeTeste() {
        char modelo[] = "/tmp/bench_radio_XXXXXX";
        pasta = mkdtemp(modelo);
        gst_init(nullptr, nullptr);
        std::string mp3 = pasta + "/radio.mp3";
        GstElement* p = gst_parse_launch(("audiotestsrc freq=1000 num-buffers=130 ! audioconvert ! "
                                          "lamemp3enc target=bitrate bitrate=64 cbr=true ! filesink location=" +
                                          mp3).c_str(),
                                         nullptr);
        gst_element_set_state(p, GST_STATE_PLAYING);
        GstBus* bus = gst_element_get_bus(p);
        GstMessage* m = gst_bus_timed_pop_filtered(bus, 30 * GST_SECOND,
                                                   GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        if (m) gst_message_unref(m);
        gst_object_unref(bus);
        gst_element_set_state(p, GST_STATE_NULL);
        gst_object_unref(p);
        int porta;
        pid = iniciaServidorFilho({"python3", REPO "/tests/midia/servidor_midia.py", mp3, mp3, "3600"},
                                  {{"porta %d", &porta}});
        url = "http://127.0.0.1:" + std::to_string(porta) + "/radio.mp3";
    }
    ~RadioDeTeste() {
        mataServidorFilho(pid);
        std::string cmd = "rm -rf '" + pasta + "'";
        if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "não apagou %s\n", pasta.c_str());
    }
};

inline RadioDeTeste& radio() {
    static RadioDeTeste r;
    return r;
}

// A primeira amostra de um fluxo depois de armado: o observador do áudio
// (defineObservadorFluxoAudio(observaPrimeiraAmostra)) anota o instante.
inline int64_t agoraNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
inline std::atomic<int64_t> instante{0};
inline std::atomic<bool> armado{false};
inline void observaPrimeiraAmostra(size_t bytes) {
    if (bytes > 0 && armado.exchange(false)) instante = agoraNs();
}
// Espera o instante (até segundos, drenando as mensagens quando pedido); 0 quando não veio.
inline int64_t esperaInstante(bool bombeiaMensagens, int segundos = 10) {
    auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(segundos);
    while (instante.load() == 0 && std::chrono::steady_clock::now() < limite) {
        if (bombeiaMensagens) processaMensagens();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return instante.load();
}
