// Interface das saídas de áudio (uma por arquivo: sdl, nulo, arquivo).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.h"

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
};

std::unique_ptr<SaidaAudio> criaSaidaNula();
std::unique_ptr<SaidaAudio> criaSaidaArquivo(const std::string& caminhoHost);
std::unique_ptr<SaidaAudio> criaSaidaSdl();

// Avisa o observador das medidas (chamado pela linha do áudio).
void notificaObservadorAudio(size_t bytesDeSom);
