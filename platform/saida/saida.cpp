// Fim do processo: rotinas de saída, código de saída e sinais de término.
#include "platform/saida/saida.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/eventos/eventos.h"
#include "platform/registro/registro.h"

namespace {

int codigo = 0;
std::vector<void (*)()> rotinasSaida;

// O tratador só escreve num tubo; uma linha de execução vigia o tubo e posta
// a mensagem de saída, que a linha principal trata na próxima drenagem.
int tuboSinais[2] = {-1, -1};
std::atomic<bool> sinaisInstalados{false};
volatile sig_atomic_t sinalRecebido = 0;

void aoSinalTermino(int sinal) {
    int e = errno;
    if (sinalRecebido == 0) sinalRecebido = sinal;
    char c = 1;
    ssize_t r = write(tuboSinais[1], &c, 1);
    (void)r;
    errno = e;
}

// A linha principal que não começou a sair nesse tempo (presa numa leitura,
// numa conta sem fim) não segura o processo: ele termina assim mesmo, com o
// código do sinal. As rotinas de saída já começadas têm um pouco mais, e o
// processo termina em menos de um segundo do sinal em todo caso.
constexpr auto prazoParaSair = std::chrono::milliseconds(500);
constexpr auto prazoDasRotinas = std::chrono::milliseconds(350);
std::atomic<bool> saindo{false};
std::atomic<void (*)()> rotinaForcada{nullptr};

void vigiaSinais() {
    char c;
    bool prazoCorrendo = false;
    for (;;) {
        ssize_t r = read(tuboSinais[0], &c, 1);
        if (r == 1) {
            postaMensagem(msgSair);
            if (!prazoCorrendo) {
                prazoCorrendo = true;
                std::thread([] {
                    std::this_thread::sleep_for(prazoParaSair);
                    if (saindo) std::this_thread::sleep_for(prazoDasRotinas);
                    if (auto r = rotinaForcada.load()) r();
                    std::_Exit(128 + sinalRecebido);
                }).detach();
            }
        } else if (r < 0 && errno == EINTR) {
            continue;
        } else {
            return;
        }
    }
}

}  // namespace

void aoTerminar(void (*rotina)()) { rotinasSaida.push_back(rotina); }
void defineCodigoSaida(int c) { codigo = c; }
int codigoSaida() { return codigo; }

void saidaComecou() { saindo = true; }
void aoSairForcado(void (*rotina)()) { rotinaForcada = rotina; }

void encerraProcesso() {
    saindo = true;
    auto rotinas = std::move(rotinasSaida);
    rotinasSaida.clear();
    for (auto it = rotinas.rbegin(); it != rotinas.rend(); ++it) (*it)();
    fechaRegistro();
    std::fflush(stdout);
    std::_Exit(codigo);
}

void instalaSinaisTermino() {
    if (sinaisInstalados.exchange(true)) return;
    if (pipe2(tuboSinais, O_CLOEXEC) != 0) {
        sinaisInstalados = false;
        return;
    }
    std::thread(vigiaSinais).detach();
    struct sigaction a {};
    a.sa_handler = aoSinalTermino;
    sigemptyset(&a.sa_mask);
    a.sa_flags = SA_RESTART;
    for (int s : {SIGHUP, SIGTERM, SIGINT}) sigaction(s, &a, nullptr);
}

int sinalDeTermino() { return sinalRecebido; }
