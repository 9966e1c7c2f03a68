// A fila de mensagens postadas à linha principal e os seus tratadores.
#include "platform/eventos/eventos.h"

#include "platform/registro/registro.h"

#include <atomic>
#include <deque>
#include <mutex>

namespace {
struct Mensagem {
    int id;
    intptr_t a, b;
};
std::mutex trava;
std::deque<Mensagem> fila;
std::atomic<bool> temMensagem{false};
TratadorMensagem tratadores[4096] = {};
// Quem acorda a espera: chamado sob a sua trava, de modo que, quando
// defineAcordador volta, ninguém mais está dentro do anterior (a frente que o
// deu pode ser destruída).
std::mutex travaAcordador;
void (*acordador)() = nullptr;
}  // namespace

void postaMensagem(int id, intptr_t a, intptr_t b) {
    {
        std::lock_guard<std::mutex> g(trava);
        fila.push_back({id, a, b});
        temMensagem = true;
    }
    std::lock_guard<std::mutex> g(travaAcordador);
    if (acordador) acordador();
}

void instalaTratador(int id, TratadorMensagem tratador) {
    if (id >= 0 && id < 4096) tratadores[id] = tratador;
}

bool haMensagensPostadas() { return temMensagem.load(); }

bool despachaMensagensPostadas() {
    bool continua = true;
    while (temMensagem.load()) {
        Mensagem m;
        {
            std::lock_guard<std::mutex> g(trava);
            if (fila.empty()) { temMensagem = false; break; }
            m = fila.front();
            fila.pop_front();
            temMensagem = !fila.empty();
        }
        if (m.id == msgSair) continua = false;
        if (m.id >= 0 && m.id < 4096 && tratadores[m.id]) {
            RegistroLiberado livre;
            tratadores[m.id](m.a, m.b);
        }
    }
    return continua;
}

void defineAcordador(void (*acorda)()) {
    std::lock_guard<std::mutex> g(travaAcordador);
    acordador = acorda;
}

void reiniciaMensagens() {
    std::lock_guard<std::mutex> g(trava);
    fila.clear();
    temMensagem = false;
}
