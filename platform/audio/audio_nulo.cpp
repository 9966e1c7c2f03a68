// Saída nula: descarta o som; cada bloco volta na hora (sem esperar o tempo real).
#include <atomic>

#include "platform/audio/audio_interno.h"
#include "platform/eventos/eventos.h"

namespace {

// Fluxo descartado: cada escrita é tomada na hora.
class FluxoNulo : public FluxoSaida {
public:
    size_t escreve(const uint8_t*, size_t n) override {
        // A closed stream accepts nothing, and the observer is not told of the attempt.
        if (fechado_) return 0;
        notificaObservadorFluxo(n);
        return n;
    }
    void esvazia() override {}
    void pausa(bool) override {}
    void volume(double) override {}
    void fecha() override { fechado_ = true; }
    bool ritmado() const override { return false; }

private:
    // Atomic so that a fecha on one thread is seen by an escreve on another without a lock.
    std::atomic<bool> fechado_{false};
};

class SaidaNula : public SaidaAudio {
public:
    int abre(int, const FormatoAudio&, std::string&) override { return 0; }
    // The block is never queued: the observer gets its size first, then the message that returns
    // it is posted before this call ends, so pendentes can answer 0 and reinicia has nothing to
    // give back.
    void escreve(std::vector<uint8_t>&& dados, int indice) override {
        notificaObservadorAudio(dados.size());
        postaMensagem(msgBlocoAudio, indice, 0);
    }
    void reinicia() override {}
    void fecha() override {}
    std::vector<std::string> dispositivos() override { return {"Saída nula"}; }
    void tocaLaco(const FormatoAudio&, std::vector<uint8_t>&&) override {}
    void paraLaco() override {}
    size_t pendentes() override { return 0; }
    const char* nome() const override { return "nulo"; }
    // Mono with two bytes per sample, so one second takes 22050 * 2 = 44100 bytes.
    FormatoAudio formatoFluxo() const override { return {22050, 16, 1}; }
    std::shared_ptr<FluxoSaida> abreFluxo(std::string&) override { return std::make_shared<FluxoNulo>(); }
};

}  // namespace

std::unique_ptr<SaidaAudio> criaSaidaNula() { return std::make_unique<SaidaNula>(); }
