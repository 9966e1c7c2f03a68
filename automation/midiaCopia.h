// midiaCopia: a cópia dos bytes codificados de um playbin para um arquivo,
// sem segunda conexão e sem decodificar de novo. Sondas na saída dos
// analisadores de áudio (um quadro MP3 ou AAC inteiro por buffer, já sem os
// metadados ICY) e na entrada do demultiplexador Ogg (as páginas, com os
// cabeçalhos guardados para quem começa no meio); a primeira que recebe
// dados é a fonte da cópia. As sondas correm nas linhas do GStreamer.
#pragma once
#include <gst/gst.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "automation/midia.h"

// O destino da cópia de uma mídia: vive com ela e passa de um playbin ao
// seguinte (uma pausa reconecta); escrito pelas linhas do GStreamer.
struct DestinoCopia {
    std::mutex trava;
    int descritor = -1;  // -1: cópia desligada
    FormatoCodificado formato = FormatoCodificado::desconhecido;
    uint64_t geracao = 0;  // muda a cada cópia ligada
    int64_t bytes = 0;     // escritos, só unidades inteiras (quadros, páginas)
    int64_t duracaoUs = 0; // pelo tempo do próprio fluxo
    int erro = 0;          // errno da escrita que falhou
    std::atomic<bool> falhou{false};
};

struct Compartilhado;

// Põe a sonda da cópia num elemento que entrou no playbin (um analisador de
// áudio ou um demultiplexador; os outros ficam sem sonda).
void ligaCopia(GstElement* elemento, const std::shared_ptr<Compartilhado>& c);

// Linha principal: liga a cópia para o descritor (falso quando já havia uma).
bool ligaDestino(DestinoCopia& d, int descritor, FormatoCodificado formato);
// Desliga, fecha o descritor e devolve o que foi gravado.
CopiaMidia desligaDestino(DestinoCopia& d);
