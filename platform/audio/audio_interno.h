// Interface das saídas de áudio (uma por arquivo: sdl, nulo, arquivo).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.h"

// Um fluxo contínuo aberto numa saída (ver os fluxos em audio.h).
class FluxoSaida {
public:
    virtual ~FluxoSaida() = default;
    // Qualquer linha. Devolve os bytes aceitos.
    virtual size_t escreve(const uint8_t* dados, size_t n) = 0;
    virtual void esvazia() = 0;
    virtual void pausa(bool pausado) = 0;
    virtual void volume(double v) = 0;
    // Depois de fecha, escreve descarta na hora.
    virtual void fecha() = 0;
    virtual bool ritmado() const = 0;
};

// Ganho de um fluxo enquanto há fala: desce depressa, segura um pouco depois
// da fala (as pausas entre palavras não fazem o som subir e descer) e sobe
// devagar. Um passo por quadro.
class Abaixador {
public:
    static constexpr int descidaMs = 40, seguraMs = 300, subidaMs = 250;
    explicit Abaixador(int taxa)
        : descida_(static_cast<float>((1.0 - volumeFalando) * 1000.0 / (descidaMs * taxa))),
          subida_(static_cast<float>((1.0 - volumeFalando) * 1000.0 / (subidaMs * taxa))),
          segura_(static_cast<int64_t>(taxa) * seguraMs / 1000) {}
    float passo(bool fala) {
        if (fala) restante_ = segura_;
        else if (restante_ > 0) --restante_;
        float alvo = (fala || restante_ > 0) ? static_cast<float>(volumeFalando) : 1.0f;
        if (ganho_ > alvo) ganho_ = ganho_ - descida_ < alvo ? alvo : ganho_ - descida_;
        else if (ganho_ < alvo) ganho_ = ganho_ + subida_ > alvo ? alvo : ganho_ + subida_;
        return ganho_;
    }
    float ganho() const { return ganho_; }

private:
    float descida_, subida_;
    int64_t segura_;
    int64_t restante_ = 0;
    float ganho_ = 1.0f;
};

// Os avisos do ALSA vão para o registro (uma vez por processo, antes de o SDL abrir o som).
void desviaAvisosAlsa();

class SaidaAudio {
public:
    virtual ~SaidaAudio() = default;
    // Abre no formato (já validado). 0 ou erroAudioSemDriver com o motivo em erro.
    virtual int abre(int dispositivo, const FormatoAudio& formato, std::string& erro) = 0;
    // Toma o bloco (quadros inteiros); quando termina, posta msgBlocoAudio (indice, 0).
    virtual void escreve(std::vector<uint8_t>&& dados, int indice) = 0;
    // Posta a volta de todos os blocos em voo e cala na hora.
    virtual void reinicia() = 0;
    virtual void fecha() = 0;
    virtual std::vector<std::string> dispositivos() = 0;
    virtual void tocaLaco(const FormatoAudio& formato, std::vector<uint8_t>&& amostras) = 0;
    virtual void paraLaco() = 0;
    virtual size_t pendentes() = 0;
    virtual const char* nome() const = 0;
    // Fluxos contínuos (linha principal).
    virtual FormatoAudio formatoFluxo() const = 0;
    // nullptr com o motivo em erro quando o dispositivo não abre.
    virtual std::shared_ptr<FluxoSaida> abreFluxo(std::string& erro) = 0;
};

std::unique_ptr<SaidaAudio> criaSaidaNula();
std::unique_ptr<SaidaAudio> criaSaidaArquivo(const std::string& caminhoHost);
std::unique_ptr<SaidaAudio> criaSaidaSdl();

// Avisa o observador das medidas (chamado pela linha do áudio).
void notificaObservadorAudio(size_t bytesDeSom);
void notificaObservadorFluxo(size_t bytes);
