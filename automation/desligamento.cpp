// desligamento: o prazo, o esmaecimento em passos e a parada da rádio.
#include "automation/desligamento.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "automation/radio.h"
#include "automation/radioFalada.h"
#include "platform/eventos/eventos.h"
#include "platform/relogio/relogio.h"
#include "platform/texto/texto.h"

namespace {

constexpr int msgDesligamento = 0x7E2;  // o prazo ou um passo do esmaecimento chegou (a = geração)
constexpr int passosEsmaecimento = 40;

std::atomic<int> geracao{0};
int64_t prazoMs = -1;   // relógio do fim do prazo; -1 sem desligamento
int passo = 0;          // 0: esperando o prazo; 1..passos: esmaecendo
bool tratadorInstalado = false;

// Posta a mensagem depois de ms, se ninguém programou outra coisa nesse meio tempo.
void postaDepois(int64_t ms) {
    int g = geracao.load();
    std::thread([g, ms] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms > 0 ? ms : 0));
        if (geracao.load() == g) postaMensagem(msgDesligamento, g);
    }).detach();
}

int64_t duracaoPasso() { return minutoDesligamentoMs() * 10 / 60 / passosEsmaecimento; }

void aoMensagem(intptr_t g, intptr_t) {
    if (g != geracao.load() || prazoMs < 0) return;
    if (passo == 0 && relogioMs() < prazoMs) return postaDepois(prazoMs - relogioMs());
    if (estadoRadio() == EstadoRadio::parada) {
        prazoMs = -1;
        passo = 0;
        return;
    }
    ++passo;
    if (passo <= passosEsmaecimento) {
        abaixaRadio(1.0 - static_cast<double>(passo) / passosEsmaecimento);
        return postaDepois(duracaoPasso());
    }
    prazoMs = -1;
    passo = 0;
    paraRadio();
    abaixaRadio(1.0);
    anunciaNaRadio(ansi("Rádio desligada."));
}

}  // namespace

int64_t minutoDesligamentoMs() {
    static const int64_t minuto = [] {
        const char* v = std::getenv("SINTONIZA_MINUTO_MS");
        int64_t n = v ? std::atoll(v) : 0;
        return n > 0 ? n : int64_t{60000};
    }();
    return minuto;
}

void programaDesligamento(int minutos) {
    if (!tratadorInstalado) {
        instalaTratador(msgDesligamento, aoMensagem);
        tratadorInstalado = true;
    }
    ++geracao;
    if (passo > 0) abaixaRadio(1.0);
    passo = 0;
    prazoMs = relogioMs() + minutos * minutoDesligamentoMs();
    postaDepois(prazoMs - relogioMs());
}

bool cancelaDesligamento() {
    if (prazoMs < 0) return false;
    ++geracao;
    if (passo > 0) abaixaRadio(1.0);
    prazoMs = -1;
    passo = 0;
    return true;
}

int64_t restanteDesligamentoMs() {
    if (prazoMs < 0) return -1;
    int64_t r = prazoMs - relogioMs();
    return r > 0 ? r : 0;
}
