// Saída nula: descarta o som; cada bloco volta na hora (sem esperar o tempo real).
#include "platform/audio/audio_interno.h"
#include "platform/eventos/eventos.h"

namespace {

class SaidaNula : public SaidaAudio {
public:
    int abre(int, const FormatoAudio&, std::string&) override { return 0; }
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
};

}  // namespace

std::unique_ptr<SaidaAudio> criaSaidaNula() { return std::make_unique<SaidaNula>(); }
