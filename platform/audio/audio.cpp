// Saída de áudio: escolhe a saída pelas opções do processo, valida formatos,
// guarda o rastro dos blocos para os testes, cai para o silêncio quando não
// há dispositivo de som e guarda a tabela dos fluxos contínuos.
#include "platform/audio/audio.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/ambiente/ambiente.h"
#include "platform/audio/audio_interno.h"
#include "platform/saida/saida.h"

namespace {

std::unique_ptr<SaidaAudio> saida;
bool aberto = false;
FormatoAudio formatoAberto;
int dispositivoEscolhido = -1;
bool avisouSilencio = false;
bool rotinaSaidaInstalada = false;
bool rastreando = false;
std::vector<BlocoEntregue> rastro;
std::atomic<ObservadorAudio> observador{nullptr};
std::atomic<ObservadorAudio> observadorFluxo{nullptr};

// Fluxos abertos: a linha principal abre e fecha; as outras só pegam o fluxo
// (uma cópia do ponteiro, que o mantém vivo enquanto escrevem).
std::mutex travaFluxos;
std::map<int, std::shared_ptr<FluxoSaida>> fluxos;
int proximoFluxo = 1;

std::shared_ptr<FluxoSaida> fluxo(int id) {
    std::lock_guard<std::mutex> g(travaFluxos);
    auto it = fluxos.find(id);
    return it == fluxos.end() ? nullptr : it->second;
}

// A saída vai embora: os fluxos dela se calam (quem escreve é solto).
void fechaFluxos() {
    std::map<int, std::shared_ptr<FluxoSaida>> velhos;
    {
        std::lock_guard<std::mutex> g(travaFluxos);
        velhos.swap(fluxos);
    }
    for (auto& [id, f] : velhos) f->fecha();
}

void fechaNoFim() {
    fechaFluxos();
    if (!saida) return;
    saida->paraLaco();
    saida->fecha();
    saida.reset();
    aberto = false;
}

SaidaAudio& garanteSaida() {
    if (saida) return *saida;
    const std::string& o = opcoes().audio;
    if (o == "nulo") saida = criaSaidaNula();
    else if (o.rfind("arquivo:", 0) == 0) saida = criaSaidaArquivo(o.substr(8));
    else saida = criaSaidaSdl();
    if (!rotinaSaidaInstalada) {
        // fecha o dispositivo (e acerta o arquivo WAV) quando o programa termina
        aoTerminar(fechaNoFim);
        rotinaSaidaInstalada = true;
    }
    return *saida;
}

// Sem dispositivo de som: o programa segue calado e avisa uma vez.
void caiParaSilencio(const std::string& motivo) {
    if (!avisouSilencio) {
        std::fprintf(stderr, "%s: sem dispositivo de som (%s); o programa continua em silêncio\n",
                     nomeExecutavel().c_str(), motivo.empty() ? "motivo desconhecido" : motivo.c_str());
        avisouSilencio = true;
    }
    fechaFluxos();
    if (saida) {
        saida->paraLaco();
        saida->fecha();
    }
    saida = criaSaidaNula();
}

}  // namespace

void notificaObservadorAudio(size_t bytes) {
    if (auto f = observador.load(std::memory_order_relaxed)) f(bytes);
}

void notificaObservadorFluxo(size_t bytes) {
    if (auto f = observadorFluxo.load(std::memory_order_relaxed)) f(bytes);
}


bool formatoAudioValido(const FormatoAudio& f) {
    return (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32) && f.canais >= 1 && f.canais <= 8 &&
           f.taxa >= 100 && f.taxa <= 384000;
}

int abreAudio(const FormatoAudio& f) {
    if (aberto) fechaAudio();
    if (!formatoAudioValido(f)) return erroAudioFormato;
    std::string erro;
    int r = garanteSaida().abre(dispositivoEscolhido, f, erro);
    if (r == erroAudioSemDriver) {
        caiParaSilencio(erro);
        r = saida->abre(-1, f, erro);
    }
    if (r != 0) return r;
    aberto = true;
    formatoAberto = f;
    return 0;
}

bool audioAberto() { return aberto; }
FormatoAudio formatoAudioAberto() { return formatoAberto; }

bool escreveBlocoAudio(const uint8_t* dados, size_t n, int indice) {
    if (!aberto || !saida) return false;
    if (rastreando) rastro.push_back({formatoAberto, indice, std::vector<uint8_t>(dados, dados + n)});
    // só quadros inteiros chegam ao dispositivo
    size_t quadro = static_cast<size_t>(formatoAberto.bytesPorQuadro());
    std::vector<uint8_t> copia(dados, dados + (n - n % quadro));
    saida->escreve(std::move(copia), indice);
    return true;
}

void reiniciaAudio() {
    if (aberto && saida) saida->reinicia();
}

void fechaAudio() {
    if (saida && aberto) saida->fecha();
    aberto = false;
}

std::vector<std::string> nomesDispositivosAudio() { return garanteSaida().dispositivos(); }

void escolheDispositivoAudio(int indice) { dispositivoEscolhido = indice < 0 ? -1 : indice; }

void tocaLacoAudio(const FormatoAudio& f, const uint8_t* amostras, size_t n) {
    paraLacoAudio();
    if (!formatoAudioValido(f) || n < static_cast<size_t>(f.bytesPorQuadro())) return;
    size_t quadro = static_cast<size_t>(f.bytesPorQuadro());
    garanteSaida().tocaLaco(f, std::vector<uint8_t>(amostras, amostras + (n - n % quadro)));
}

void paraLacoAudio() {
    if (saida) saida->paraLaco();
}

size_t bytesPendentesAudio() { return saida ? saida->pendentes() : 0; }

void reiniciaModuloAudio() {
    fechaNoFim();
    dispositivoEscolhido = -1;
    rastro.clear();
}

std::string saidaAudioAtual() { return garanteSaida().nome(); }

bool audioEmTempoReal() { return std::strcmp(garanteSaida().nome(), "sdl") == 0; }

void rastreiaBlocosAudio(bool ligado) {
    rastreando = ligado;
    if (!ligado) rastro.clear();
}

std::vector<BlocoEntregue> blocosRastreados() {
    std::vector<BlocoEntregue> r;
    r.swap(rastro);
    return r;
}

void defineObservadorAudio(ObservadorAudio o) { observador.store(o); }
void defineObservadorFluxoAudio(ObservadorAudio o) { observadorFluxo.store(o); }

// --- fluxos contínuos ---------------------------------------------------------------

FormatoAudio formatoFluxoAudio() { return garanteSaida().formatoFluxo(); }

int abreFluxoAudio() {
    std::string erro;
    std::shared_ptr<FluxoSaida> f = garanteSaida().abreFluxo(erro);
    if (!f) {
        // sem dispositivo: tudo segue calado (avisado uma vez); com a fala
        // tocando no dispositivo, só este fluxo fica calado
        if (!aberto) caiParaSilencio(erro);
        f = aberto ? criaSaidaNula()->abreFluxo(erro) : saida->abreFluxo(erro);
        if (!f) return 0;
    }
    std::lock_guard<std::mutex> g(travaFluxos);
    int id = proximoFluxo++;
    if (proximoFluxo <= 0) proximoFluxo = 1;
    fluxos[id] = std::move(f);
    return id;
}

bool fluxoAudioRitmado(int id) {
    auto f = fluxo(id);
    return f && f->ritmado();
}

size_t escreveFluxoAudio(int id, const uint8_t* dados, size_t n) {
    auto f = fluxo(id);
    if (!f || n == 0) return 0;
    return f->escreve(dados, n);
}

void esvaziaFluxoAudio(int id) {
    if (auto f = fluxo(id)) f->esvazia();
}

void pausaFluxoAudio(int id, bool pausado) {
    if (auto f = fluxo(id)) f->pausa(pausado);
}

void volumeFluxoAudio(int id, double v) {
    if (auto f = fluxo(id)) f->volume(v < 0 ? 0 : v > 1 ? 1 : v);
}

void fechaFluxoAudio(int id) {
    std::shared_ptr<FluxoSaida> f;
    {
        std::lock_guard<std::mutex> g(travaFluxos);
        auto it = fluxos.find(id);
        if (it == fluxos.end()) return;
        f = std::move(it->second);
        fluxos.erase(it);
    }
    f->fecha();
}
