// ovsapi4: a voz do lugar do SAPI 4, o espeak-ng dentro do processo.
#include "speech/ovsapi4.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/audio/wav.h"
#include "platform/caminhos/caminhos.h"
#include "platform/eventos/eventos.h"
#include "platform/laco/laco.h"
#include "platform/registro/registro.h"
#include "platform/teclas/teclas.h"
#include "platform/texto/texto.h"
#include "speech/ovwav.h"

// O texto inteiro vai ao espeak-ng numa só chamada (a entonação e as pausas
// entre as frases ficam as dele), numa linha de síntese: a chamada do modo
// síncrono só volta no fim do texto. As amostras param num buffer limitado; a
// linha de síntese espera quando ele enche e posta msgVozEspeak para a linha
// principal, que passa o que cabe ao tocador de WAV.

namespace ovsapi4 {
namespace {

constexpr size_t bytesBloco = 8192;     // um bloco do tocador
constexpr int blocosNaFrente = 8;       // blocos nossos na fila do tocador, no máximo
constexpr double reservaSegundos = 2;   // a síntese espera com isto de áudio no buffer
constexpr int periodoAvisoMs = 30;      // de quanto em quanto a síntese lembra a linha principal
constexpr int esperaPrimeiroMs = 50;    // falaVoz espera o primeiro pedaço de áudio até isto
constexpr int buffersEspeakMs = 100;    // áudio por chamada de volta do espeak-ng

int taxaAmostras = 0;  // 0: espeak-ng ainda não iniciado; -1: não partiu
bool ativo = false;

struct Voz {
    std::string nome, identificador;
};
std::string escolhida;

// saída para um arquivo WAV (em vez do tocador): síntese na linha principal
std::FILE* arquivo = nullptr;
uint32_t bytesNoArquivo = 0;

// --- a síntese, numa linha própria ---------------------------------------------------------

class Sintese {
public:
    ~Sintese() { encerra(); }

    void liga() {
        std::lock_guard<std::mutex> g(m_);
        if (!linha_.joinable()) {
            fim_ = false;
            linha_ = std::thread([this] { roda(); });
        }
    }
    void encerra() {
        aborta_ = true;
        {
            std::lock_guard<std::mutex> g(m_);
            fim_ = true;
        }
        cv_.notify_all();
        if (linha_.joinable()) linha_.join();
        std::lock_guard<std::mutex> g(m_);
        limpa();
        aborta_ = false;
    }
    // Põe um texto na fila e espera (pouco) o primeiro bloco de áudio dele.
    void pede(std::string utf8) {
        std::unique_lock<std::mutex> l(m_);
        textos_.push_back(std::move(utf8));
        cv_.notify_all();
        cv_.wait_for(l, std::chrono::milliseconds(esperaPrimeiroMs),
                     [&] { return disponiveis() >= bytesBloco / 2 || ocioso(); });
    }
    // Para a síntese e joga fora o que ela fez.
    void para() {
        aborta_ = true;
        std::unique_lock<std::mutex> l(m_);
        textos_.clear();
        cv_.notify_all();
        cv_.wait_for(l, std::chrono::milliseconds(500), [&] { return !sintetizando_; });
        limpa();
        aborta_ = false;
    }
    // Copia até n amostras prontas para destino (em blocos inteiros, a não
    // ser que o texto já acabou). Devolve quantas.
    size_t tira(std::vector<int16_t>& destino, size_t n) {
        std::lock_guard<std::mutex> g(m_);
        n = std::min(n, disponiveis());
        if (!ocioso()) n -= n % (bytesBloco / 2);
        destino.assign(amostras_.begin() + static_cast<std::ptrdiff_t>(lidas_),
                       amostras_.begin() + static_cast<std::ptrdiff_t>(lidas_ + n));
        lidas_ += n;
        if (lidas_ == amostras_.size()) {
            amostras_.clear();
            lidas_ = 0;
        }
        cv_.notify_all();
        return n;
    }
    bool pendente() {
        std::lock_guard<std::mutex> g(m_);
        return !ocioso() || disponiveis() > 0;
    }
    // Chamada de volta do espeak-ng (na linha de síntese).
    int recebe(const short* s, int n) {
        if (aborta_) return 1;
        std::unique_lock<std::mutex> l(m_);
        if (s && n > 0) amostras_.insert(amostras_.end(), s, s + n);
        cv_.notify_all();
        postaMensagem(msgVozEspeak);
        size_t reserva = static_cast<size_t>(reservaSegundos * taxaAmostras);
        while (!aborta_ && !fim_ && disponiveis() > reserva) {
            if (!cv_.wait_for(l, std::chrono::milliseconds(periodoAvisoMs), [&] {
                    return aborta_ || fim_ || disponiveis() <= reserva;
                }))
                postaMensagem(msgVozEspeak);
        }
        return aborta_ ? 1 : 0;
    }

private:
    size_t disponiveis() const { return amostras_.size() - lidas_; }
    bool ocioso() const { return textos_.empty() && !sintetizando_; }
    void limpa() {
        textos_.clear();
        amostras_.clear();
        lidas_ = 0;
    }
    void roda() {
        std::unique_lock<std::mutex> l(m_);
        while (!fim_) {
            if (textos_.empty()) {
                // o que sobrou no buffer ainda precisa da linha principal
                if (disponiveis() > 0 && !aborta_) {
                    if (!cv_.wait_for(l, std::chrono::milliseconds(periodoAvisoMs), [&] {
                            return fim_ || !textos_.empty() || disponiveis() == 0;
                        }))
                        postaMensagem(msgVozEspeak);
                } else {
                    cv_.wait(l);
                }
                continue;
            }
            std::string t = std::move(textos_.front());
            textos_.pop_front();
            sintetizando_ = true;
            l.unlock();
            espeak_Synth(t.c_str(), t.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
            l.lock();
            sintetizando_ = false;
            cv_.notify_all();
            postaMensagem(msgVozEspeak);
        }
    }

    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::string> textos_;
    std::vector<int16_t> amostras_;
    size_t lidas_ = 0;
    bool sintetizando_ = false, fim_ = false;
    std::atomic<bool> aborta_{false};
    std::thread linha_;
} sintese;

// --- WAV -------------------------------------------------------------------------------

void cabecalho(uint8_t* p, uint32_t bytesDados) { escreveCabecalhoWav(p, taxaAmostras, 16, 1, bytesDados); }

// O cabeçalho do arquivo acompanha o que já foi escrito: o WAV vale a qualquer momento.
void acertaArquivo() {
    if (!arquivo) return;
    uint8_t h[44];
    cabecalho(h, bytesNoArquivo);
    std::fseek(arquivo, 0, SEEK_SET);
    std::fwrite(h, 1, sizeof h, arquivo);
    std::fseek(arquivo, 0, SEEK_END);
    std::fflush(arquivo);
}

int recebeAmostras(short* amostras, int n, espeak_EVENT*) {
    if (!arquivo) return sintese.recebe(amostras, n);
    if (amostras && n > 0) {
        std::fwrite(amostras, 2, static_cast<size_t>(n), arquivo);
        bytesNoArquivo += static_cast<uint32_t>(n) * 2;
    }
    return 0;
}

// --- do buffer ao tocador (linha principal) -------------------------------------------------

std::vector<int16_t> pedaco;
std::vector<uint8_t> imagem;
bool noTocador = false;  // o nosso áudio pode estar tocando
bool entregando = false;

bool teclaCala() { return teclaInterrompe() && teclaPronta(); }

// Passa ao tocador o que cabe nos blocos livres da nossa parte da fila.
void entrega() {
    if (!ativo || arquivo || entregando) return;
    entregando = true;
    if (!teclaCala()) {
        int livres = blocosNaFrente - blocosEmVoo();
        size_t n = livres > 0 ? sintese.tira(pedaco, static_cast<size_t>(livres) * (bytesBloco / 2)) : 0;
        if (n > 0) {
            imagem.resize(44 + n * 2);
            cabecalho(imagem.data(), static_cast<uint32_t>(n * 2));
            std::memcpy(imagem.data() + 44, pedaco.data(), n * 2);
            noTocador = true;
            // a velocidade da voz gravada (corte, 1,5 x) não vale para esta voz
            bool corte = modoCorte(), rapido = modoRapido();
            defineModoCorte(false);
            defineModoRapido(false);
            {
                RegistroCalado calado;
                tocaWavMemoria(imagem.data(), imagem.size());
            }
            defineModoCorte(corte);
            defineModoRapido(rapido);
        }
    }
    entregando = false;
}

void aoAviso(intptr_t, intptr_t) { entrega(); }

// Português do Brasil, os outros portugueses, depois as demais.
std::vector<Voz> listaVozes() {
    std::vector<std::pair<int, Voz>> todas;
    const espeak_VOICE** v = espeak_ListVoices(nullptr);
    for (int i = 0; v && v[i]; ++i) {
        std::string lingua = v[i]->languages ? v[i]->languages + 1 : "";  // o 1º byte é a prioridade
        for (char& c : lingua) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        int ordem = 2;
        if (lingua == "pt-br") ordem = 0;
        else if (lingua == "pt" || lingua.rfind("pt-", 0) == 0) ordem = 1;
        todas.push_back({ordem, {v[i]->name ? v[i]->name : "", v[i]->identifier ? v[i]->identifier : ""}});
    }
    std::stable_sort(todas.begin(), todas.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Voz> r;
    for (auto& [ordem, voz] : todas) r.push_back(std::move(voz));
    return r;
}

void falha(const std::string& motivo) { registra("voz", "tipo 4 (espeak-ng) n\xE3o partiu: " + motivo); }

}  // namespace

int taxaEspeak(int ppm) {
    if (ppm == 0) return espeakRATE_NORMAL;
    return std::clamp(ppm, static_cast<int>(espeakRATE_MINIMUM), static_cast<int>(espeakRATE_MAXIMUM));
}

int tomEspeak(int hertz) {
    if (hertz == 0) return 50;
    if (hertz < 0) return 0;
    // o tom 50 do espeak-ng fala a 97 Hz; cada 10 a mais sobe cerca de 11 %
    long t = std::lround(50 + 95.6 * std::log(hertz / 97.0));
    return static_cast<int>(std::clamp(t, 0L, 100L));
}

bool iniciaVoz(int voz, int velocidade, int tom, const std::string& nomeArquivo) {
    if (ativo) terminaVoz();
    if (taxaAmostras == 0) {
        // uma vez por processo: o espeak-ng fica carregado até o fim
        taxaAmostras = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, buffersEspeakMs, nullptr,
                                         espeakINITIALIZE_DONT_EXIT);
        if (taxaAmostras <= 0) taxaAmostras = -1;
        else espeak_SetSynthCallback(recebeAmostras);
    }
    if (taxaAmostras < 0) {
        falha("sem os dados do espeak-ng");
        return false;
    }
    std::vector<Voz> vozes = listaVozes();
    if (vozes.empty()) {
        falha("nenhuma voz instalada");
        return false;
    }
    // a voz 0 vale 1; um número além da última fica com a última
    size_t n = static_cast<size_t>(std::max(voz, 1));
    const Voz& v = vozes[std::min(n, vozes.size()) - 1];
    if (espeak_SetVoiceByName(v.identificador.c_str()) != EE_OK) {
        falha("a voz " + v.nome + " n\xE3o carregou");
        return false;
    }
    escolhida = v.nome;
    espeak_SetParameter(espeakRATE, taxaEspeak(velocidade), 0);
    espeak_SetParameter(espeakPITCH, tomEspeak(tom), 0);
    if (!nomeArquivo.empty()) {
        std::string host = caminhoHost(nomeArquivo);
        arquivo = host.empty() ? nullptr : std::fopen(host.c_str(), "wb");
        if (!arquivo) {
            falha("o arquivo " + nomeArquivo + " n\xE3o abriu");
            return false;
        }
        bytesNoArquivo = 0;
        acertaArquivo();
    } else {
        instalaTratador(msgVozEspeak, aoAviso);
        sintese.liga();
    }
    ativo = true;
    registra("voz", "tipo 4: espeak-ng, voz " + escolhida + ", velocidade " + std::to_string(taxaEspeak(velocidade)) +
                        ", tom " + std::to_string(tomEspeak(tom)) + (arquivo ? ", para o arquivo " + nomeArquivo : ""));
    return true;
}

void falaVoz(std::string_view texto) {
    std::string t = apara(texto);
    if (t.empty() || !ativo) return;
    if (t.size() == 1 && t[0] >= '0' && t[0] <= '9') t += '.';
    if (teclaCala()) return;
    std::string utf8 = ansiParaUtf8(t);
    if (arquivo) {
        espeak_Synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
        acertaArquivo();
        return;
    }
    if (sintese.pendente()) esperaMs(20);  // o texto anterior ainda não saiu todo
    sintese.pede(std::move(utf8));
    entrega();  // o primeiro bloco sai já
}

bool falandoVoz(int modo) {
    if (!ativo || arquivo) return false;
    entrega();
    bool pendente = sintese.pendente();
    if (modo == 1) return pendente;
    if (noTocador && !tocandoWav()) noTocador = false;
    return pendente || noTocador;
}

void paraVoz() {
    if (!ativo) return;
    sintese.para();
    if (noTocador) paraWav();
    noTocador = false;
}

void terminaVoz() {
    if (!ativo) return;
    paraVoz();
    sintese.encerra();
    instalaTratador(msgVozEspeak, nullptr);
    if (arquivo) {
        acertaArquivo();
        std::fclose(arquivo);
        arquivo = nullptr;
    }
    ativo = false;
}

std::vector<std::string> nomesVozes() {
    if (taxaAmostras <= 0) return {};
    std::vector<std::string> r;
    for (const Voz& v : listaVozes()) r.push_back(v.nome);
    return r;
}

const std::string& vozEscolhida() { return escolhida; }

}  // namespace ovsapi4
