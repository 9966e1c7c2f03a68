// midiaLinhas: o lado das linhas do GStreamer num playbin do tocador. Os
// retornos do GStreamer (amostras, pré-rolagem, barramento, títulos dos
// demultiplexadores, a fonte HTTP com o TLS verificado, as sondas da cópia
// dos bytes codificados) só marcam átomos do Compartilhado e postam
// msgMidia; quem decide é a linha principal.
#pragma once
#include <gst/gst.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "automation/midiaCopia.h"

// O que as linhas do GStreamer dividem com a linha principal, por playbin.
struct Compartilhado {
    int id = 0;
    std::atomic<int> fluxo{0};
    std::atomic<bool> avisoPendente{false};
    std::atomic<bool> primeira{false};      // a primeira amostra chegou à saída
    std::atomic<bool> tocar{false};         // pediram para tocar (a pré-rolagem já vai para a saída)
    std::atomic<uintptr_t> preRolado{0};    // buffer da pré-rolagem já entregue (só comparado)
    std::atomic<int64_t> ultimoDadoMs{0};
    std::mutex trava;
    std::string tituloDemux;                // título visto num demultiplexador (UTF-8)
    bool tituloNovo = false;
    // a cópia dos bytes codificados (midiaCopia)
    std::shared_ptr<DestinoCopia> copia;    // o da mídia, posto ao montar
    std::atomic<int> formatoCodificado{0};  // FormatoCodificado da fonte da cópia (0: nenhuma ainda)
    std::atomic<uintptr_t> fonteCopia{0};   // a sonda que é a fonte (só comparada)
};
using RefCompartilhado = std::shared_ptr<Compartilhado>;

// Um pedido de atenção à linha principal (um só pendente por mídia).
void acordaLinhaPrincipal(Compartilhado& c);

// Liga os retornos ao playbin e ao appsink dele (que já é o audio-sink): cada
// um guarda uma referência ao Compartilhado, solta quando o GStreamer o larga.
void ligaLinhas(GstElement* playbin, GstElement* sink, const RefCompartilhado& c);
