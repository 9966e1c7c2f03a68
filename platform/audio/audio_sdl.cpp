// Saída SDL2: o dispositivo de som real. A linha de áudio do SDL chama
// preenche() a cada ~20 ms; ela tira bytes da fila de blocos e, na chamada
// seguinte à que tomou o último byte de um bloco (o bloco já passou pelo
// buffer do dispositivo), posta a volta do bloco. O buffer do dispositivo é
// pequeno para que reinicia() cale o som quase na hora.
//
// Os fluxos contínuos tocam num segundo fluxo do dispositivo (o misturador),
// cada um com o seu anel limitado; quem escreve espera pelo espaço do anel.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>

#include "platform/audio/audio_interno.h"
#include "platform/eventos/eventos.h"
#include "platform/texto/texto.h"

namespace {

// Maior potência de 2 de amostras que cabe em 24 ms.
Uint16 amostrasBuffer(int taxa) {
    // The result stays between 64 and 8192 whatever the rate. At 22050 Hz the limit is 529, so n
    // doubles to 512, about 23 ms; at 8000 Hz the limit is 192 and n stops at 128.
    int limite = std::max(64, taxa * 24 / 1000);
    int n = 64;
    while (n * 2 <= limite && n < 8192) n *= 2;
    return static_cast<Uint16>(n);
}

SDL_AudioFormat formatoSdl(int bits) {
    switch (bits) {
        case 8: return AUDIO_U8;
        case 16: return AUDIO_S16LSB;
        default: return AUDIO_S32LSB;  // 24 bits vão como 32
    }
}

// 24 bits empacotados -> 32 bits.
std::vector<uint8_t> de24para32(const std::vector<uint8_t>& d) {
    // Three bytes become four, so 6 bytes give 8. An incomplete group at the end is dropped by
    // both the division and the loop condition.
    std::vector<uint8_t> s(d.size() / 3 * 4);
    for (size_t i = 0, j = 0; i + 2 < d.size(); i += 3, j += 4) {
        // The samples are little-endian, so the zero goes in the lowest byte. This multiplies the
        // value by 256 and puts the 24-bit sign in the sign bit of the 32-bit sample.
        s[j] = 0;
        s[j + 1] = d[i];
        s[j + 2] = d[i + 1];
        s[j + 3] = d[i + 2];
    }
    return s;
}

constexpr FormatoAudio formatoMisturador{44100, 16, 2};
// Dividing first gives 11025 whole frames of 4 bytes. Since the size is a multiple of 4, a full
// ring ends on a frame boundary.
constexpr size_t capacidadeAnel = 44100 / 4 * 4;  // 250 ms no formato do misturador

class Misturador;

// Um fluxo: o anel de bytes que a linha do GStreamer enche e o misturador esvazia.
class FluxoSdl : public FluxoSaida {
public:
    explicit FluxoSdl(std::shared_ptr<Misturador> m) : misturador_(std::move(m)), anel_(capacidadeAnel) {}

    size_t escreve(const uint8_t* d, size_t n) override {
        // Only whole stereo frames go in; 10 bytes become 8. Together with a capacity divisible by
        // 4, this keeps left and right from swapping in the ring.
        n -= n % 4;
        std::unique_lock<std::mutex> g(trava_);
        // Remembers the flush count on entry. If esvazia() runs while this call waits, the numbers
        // differ and the loop ends, so the rest of the old sound does not enter the emptied ring.
        uint64_t geracao = geracao_;
        // One deadline serves the whole call, not each wait. When it expires with the ring still
        // full, the caller gets the number of bytes copied so far, possibly fewer than n.
        auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(esperaMaximaFluxoMs);
        size_t feito = 0;
        while (feito < n && !fechado_ && geracao == geracao_) {
            size_t livre = anel_.size() - usado_;
            if (livre == 0) {
                if (cheio_.wait_until(g, limite) == std::cv_status::timeout) break;
                continue;
            }
            size_t k = std::min(livre, n - feito);
            // The write position is derived from inicio_ + usado_ and wraps at the end of the
            // ring, so no separate write index has to be kept in step.
            for (size_t i = 0; i < k; ++i) anel_[(inicio_ + usado_ + i) % anel_.size()] = d[feito + i];
            usado_ += k;
            feito += k;
        }
        return feito;
    }

    void esvazia() override {
        std::lock_guard<std::mutex> g(trava_);
        // Zeroing usado_ is enough: the next write starts at inicio_, wherever it is. The
        // notification wakes a waiting writer, which then sees the new generation and leaves.
        usado_ = 0;
        ++geracao_;
        cheio_.notify_all();
    }
    void pausa(bool p) override { pausado_ = p; }
    void volume(double v) override { volume_ = static_cast<float>(v); }
    void fecha() override;
    bool ritmado() const override { return true; }

    // Linha do áudio: soma até quadros quadros do anel em soma (com o volume).
    size_t tira(float* soma, size_t quadros) {
        // A paused stream keeps its ring contents. Nothing is drained, so writers fill the ring
        // and then wait until their deadline.
        if (pausado_) return 0;
        std::lock_guard<std::mutex> g(trava_);
        // k counts 16-bit samples, not frames or bytes. For 1024 frames with 3000 bytes stored, it
        // is min(2048, 1500) = 1500; the rest of soma is left as the other streams made it.
        size_t k = std::min(quadros * 2, usado_ / 2);
        float v = volume_;
        for (size_t i = 0; i < k; ++i) {
            size_t p = (inicio_ + 2 * i) % anel_.size();
            // Adds instead of assigning, because the streams share the same sum. Values stay on
            // the 16-bit scale and are clamped only in mistura().
            soma[i] += static_cast<int16_t>(anel_[p] | (anel_[(p + 1) % anel_.size()] << 8)) * v;
        }
        inicio_ = (inicio_ + 2 * k) % anel_.size();
        usado_ -= 2 * k;
        if (k > 0) cheio_.notify_all();
        return k * 2;
    }

    // O misturador foi embora: solta quem espera e descarta o resto.
    void desliga() {
        std::lock_guard<std::mutex> g(trava_);
        fechado_ = true;
        usado_ = 0;
        cheio_.notify_all();
    }

private:
    // The stream owns the mixer and the mixer's list owns the stream. This cycle lasts until
    // fecha() or fechaTudo() takes the stream off the list.
    std::shared_ptr<Misturador> misturador_;
    std::mutex trava_;
    std::condition_variable cheio_;
    std::vector<uint8_t> anel_;
    size_t inicio_ = 0, usado_ = 0;
    // Counts flushes, under trava_, so that a waiting escreve() can tell that one happened.
    uint64_t geracao_ = 0;
    bool fechado_ = false;
    // pausa() and volume() change these two without taking trava_, hence the atomics.
    std::atomic<bool> pausado_{false};
    std::atomic<float> volume_{1.0f};
};

// O segundo fluxo do dispositivo: aberto com o primeiro fluxo, fechado com o
// último. Abaixa enquanto a fala tem blocos na fila.
class Misturador : public std::enable_shared_from_this<Misturador> {
public:
    ~Misturador() { fechaDispositivo(); }

    // shared_from_this() requires the mixer to be held by a shared_ptr, as SaidaSdl does.
    std::shared_ptr<FluxoSaida> abre(std::string& erro) {
        if (!dispositivo_) {
            SDL_AudioSpec quero{}, obtido{};
            quero.freq = formatoMisturador.taxa;
            quero.format = AUDIO_S16LSB;
            quero.channels = static_cast<Uint8>(formatoMisturador.canais);
            quero.samples = amostrasBuffer(formatoMisturador.taxa);
            quero.callback = &Misturador::chamada;
            quero.userdata = this;
            // SDL takes the stream name from this process-wide hint when it opens the device. The
            // speech name is put back right after, before the error check, so a failure also
            // restores it.
            SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Rádio");
            // With no format changes allowed, SDL converts for the hardware itself, and mistura()
            // can count on 44100 Hz, 16-bit stereo.
            dispositivo_ = SDL_OpenAudioDevice(nullptr, 0, &quero, &obtido, 0);
            SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Fala");
            if (!dispositivo_) {
                erro = SDL_GetError();
                return nullptr;
            }
            SDL_PauseAudioDevice(dispositivo_, 0);
        }
        auto f = std::make_shared<FluxoSdl>(shared_from_this());
        std::lock_guard<std::mutex> g(trava_);
        fluxos_.push_back(f);
        return f;
    }

    void tira(FluxoSdl* f) {
        bool vazio;
        {
            std::lock_guard<std::mutex> g(trava_);
            std::erase_if(fluxos_, [f](const std::shared_ptr<FluxoSdl>& p) { return p.get() == f; });
            vazio = fluxos_.empty();
        }
        // Closing waits for a running callback, and mistura() takes trava_. Closing with the lock
        // held could leave the two waiting for each other.
        if (vazio) fechaDispositivo();
    }

    void fechaTudo() {
        std::vector<std::shared_ptr<FluxoSdl>> velhos;
        {
            std::lock_guard<std::mutex> g(trava_);
            velhos.swap(fluxos_);
        }
        // The swapped list keeps the streams alive while they are switched off. Writers blocked on
        // a full ring wake here and return what they had copied.
        for (auto& f : velhos) f->desliga();
        fechaDispositivo();
    }

    // SaidaSdl writes this under its own lock; the mixer's audio thread reads it without needing
    // that lock.
    std::atomic<bool> falaNaFila{false};

private:
    void fechaDispositivo() {
        if (dispositivo_) SDL_CloseAudioDevice(dispositivo_);
        dispositivo_ = 0;
    }

    static void chamada(void* u, Uint8* saida, int tamanho) { static_cast<Misturador*>(u)->mistura(saida, tamanho); }

    void mistura(Uint8* saida, int tamanho) {
        size_t quadros = static_cast<size_t>(tamanho) / 4;
        // tira() adds to the buffer, so it has to start from zero at each callback.
        soma_.assign(quadros * 2, 0.0f);
        size_t tomados = 0;
        {
            // The lock order is mixer, then stream. FluxoSdl::fecha() respects it by releasing the
            // stream's lock before calling the mixer.
            std::lock_guard<std::mutex> g(trava_);
            for (auto& f : fluxos_) tomados += f->tira(soma_.data(), quadros);
        }
        bool fala = falaNaFila.load();
        auto* s = reinterpret_cast<int16_t*>(saida);
        for (size_t q = 0; q < quadros; ++q) {
            // The gain advances once per frame even when no stream supplied sound, since Abaixador
            // measures its times in frames. Both channels of the frame get the same gain.
            float ganho = abaixador_.passo(fala);
            for (int c = 0; c < 2; ++c) {
                float v = soma_[2 * q + static_cast<size_t>(c)] * ganho;
                // Clamping comes after sum and gain: two streams at 20000 add up to 40000, which
                // becomes 32767 at full gain instead of wrapping to a negative value.
                s[2 * q + static_cast<size_t>(c)] = static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f));
            }
        }
        if (tomados > 0) notificaObservadorFluxo(tomados);
    }

    SDL_AudioDeviceID dispositivo_ = 0;
    std::mutex trava_;
    std::vector<std::shared_ptr<FluxoSdl>> fluxos_;
    std::vector<float> soma_;
    Abaixador abaixador_{formatoMisturador.taxa};
};

void FluxoSdl::fecha() {
    // Switches off first, so that waiting writers leave, and then drops the mixer's reference. The
    // caller must still hold its own reference during the call.
    desliga();
    misturador_->tira(this);
}

class SaidaSdl : public SaidaAudio {
public:
    ~SaidaSdl() override {
        paraLaco();
        fecha();
        // Streams still held elsewhere keep the mixer alive after this object. fechaTudo() turns
        // them off and closes their device before the audio subsystem goes away.
        misturador_->fechaTudo();
        if (iniciado_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    int abre(int dispositivo, const FormatoAudio& f, std::string& erro) override {
        // Reopening closes the previous device and posts the return of its queued blocks.
        fecha();
        if (!inicia(erro)) return erroAudioSemDriver;
        SDL_AudioSpec quero{}, obtido{};
        quero.freq = f.taxa;
        quero.format = formatoSdl(f.bits);
        quero.channels = static_cast<Uint8>(f.canais);
        quero.samples = amostrasBuffer(f.taxa);
        quero.callback = &SaidaSdl::chamada;
        quero.userdata = this;
        std::string nome;
        // An index outside the list, such as -1, leaves the name empty, which selects the default
        // device.
        if (dispositivo >= 0 && dispositivo < SDL_GetNumAudioDevices(0)) {
            if (const char* n = SDL_GetAudioDeviceName(dispositivo, 0)) nome = n;
        }
        dispositivo_ = SDL_OpenAudioDevice(nome.empty() ? nullptr : nome.c_str(), 0, &quero, &obtido, 0);
        if (!dispositivo_ && !nome.empty())  // o escolhido sumiu: o padrão
            dispositivo_ = SDL_OpenAudioDevice(nullptr, 0, &quero, &obtido, 0);
        if (!dispositivo_) {
            erro = SDL_GetError();
            return erroAudioSemDriver;
        }
        formato_ = f;
        // The silence byte depends on the format: 0x80 for unsigned 8 bits, 0 for the signed ones.
        // It is stored before playback starts because preenche() uses it.
        silencio_ = obtido.silence;
        SDL_PauseAudioDevice(dispositivo_, 0);
        return 0;
    }

    void escreve(std::vector<uint8_t>&& dados, int indice) override {
        if (formato_.bits == 24) dados = de24para32(dados);
        std::lock_guard<std::mutex> g(trava_);
        // A block with no bytes skips the queue; its return is posted at the next callback, or by
        // devolveTudo() if that comes first.
        if (dados.empty()) concluidos_.push_back(indice);
        else fila_.push_back({std::move(dados), 0, indice});
        misturador_->falaNaFila = !fila_.empty();
    }

    void reinicia() override {
        std::lock_guard<std::mutex> g(trava_);
        devolveTudo();
    }

    void fecha() override {
        // Closed before taking trava_, because SDL waits for the running callback and preenche()
        // needs that lock. Afterwards no callback can touch the queue.
        if (dispositivo_) SDL_CloseAudioDevice(dispositivo_);
        dispositivo_ = 0;
        std::lock_guard<std::mutex> g(trava_);
        devolveTudo();
    }

    std::vector<std::string> dispositivos() override {
        std::vector<std::string> nomes;
        std::string erro;
        if (!inicia(erro)) return nomes;
        int n = SDL_GetNumAudioDevices(0);
        for (int i = 0; i < n; ++i) {
            const char* s = SDL_GetAudioDeviceName(i, 0);
            // A missing name still takes a place, so that positions in the list match the device
            // numbers abre() accepts.
            nomes.push_back(s ? s : "");
        }
        return nomes;
    }

    void tocaLaco(const FormatoAudio& f, std::vector<uint8_t>&& amostras) override {
        // The loop callback reads laco_ without a lock, so its device must be closed before the
        // samples are replaced.
        paraLaco();
        std::string erro;
        if (!inicia(erro)) return;
        if (f.bits == 24) amostras = de24para32(amostras);
        // An empty loop must not reach chamadaLaco(): it would copy nothing, and the position is
        // taken modulo the loop size.
        if (amostras.empty()) return;
        laco_ = std::move(amostras);
        posicaoLaco_ = 0;
        SDL_AudioSpec quero{}, obtido{};
        quero.freq = f.taxa;
        quero.format = formatoSdl(f.bits);
        quero.channels = static_cast<Uint8>(f.canais);
        quero.samples = amostrasBuffer(f.taxa);
        quero.callback = &SaidaSdl::chamadaLaco;
        quero.userdata = this;
        // um segundo fluxo no mesmo dispositivo; sem ele o laço fica calado
        dispositivoLaco_ = SDL_OpenAudioDevice(nullptr, 0, &quero, &obtido, 0);
        if (dispositivoLaco_) SDL_PauseAudioDevice(dispositivoLaco_, 0);
        else laco_.clear();
    }

    void paraLaco() override {
        if (dispositivoLaco_) SDL_CloseAudioDevice(dispositivoLaco_);
        dispositivoLaco_ = 0;
        laco_.clear();
    }

    size_t pendentes() override {
        std::lock_guard<std::mutex> g(trava_);
        size_t n = 0;
        // Bytes already handed to SDL do not count, even if the block's return has not been posted
        // yet.
        for (const auto& b : fila_) n += b.dados.size() - b.posicao;
        return n;
    }

    const char* nome() const override { return "sdl"; }

    FormatoAudio formatoFluxo() const override { return formatoMisturador; }
    std::shared_ptr<FluxoSaida> abreFluxo(std::string& erro) override {
        if (!inicia(erro)) return nullptr;
        return misturador_->abre(erro);
    }

private:
    struct Bloco {
        std::vector<uint8_t> dados;
        // Bytes already delivered. It stays below dados.size() between callbacks, since finished
        // blocks leave the queue and empty ones do not enter.
        size_t posicao;
        int indice;
    };

    bool inicia(std::string& erro) {
        // Each entry point that needs SDL calls this, and only the first success does the work.
        // After a failure iniciado_ stays false, so the next call tries again.
        if (iniciado_) return true;
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Sintoniza");
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Fala");
        desviaAvisosAlsa();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            erro = SDL_GetError();
            return false;
        }
        iniciado_ = true;
        return true;
    }

    // Com a trava: posta a volta de tudo o que está na fila.
    void devolveTudo() {
        // Finished blocks go first because they were played before those still queued. Clearing
        // both lists keeps an index from being posted twice.
        for (int i : concluidos_) postaMensagem(msgBlocoAudio, i, 0);
        for (const auto& b : fila_) postaMensagem(msgBlocoAudio, b.indice, 0);
        concluidos_.clear();
        fila_.clear();
        misturador_->falaNaFila = false;
    }

    static void chamada(void* u, Uint8* saida, int tamanho) { static_cast<SaidaSdl*>(u)->preenche(saida, tamanho); }

    void preenche(Uint8* saida, int tamanho) {
        size_t feito = 0, total = static_cast<size_t>(tamanho);
        {
            std::lock_guard<std::mutex> g(trava_);
            for (int i : concluidos_) postaMensagem(msgBlocoAudio, i, 0);
            concluidos_.clear();
            while (feito < total && !fila_.empty()) {
                Bloco& b = fila_.front();
                // One callback may span blocks. With 4096 bytes wanted, 1000 left in the first
                // block and 5000 in the next, it takes 1000 and then 3096, leaving the second at
                // position 3096.
                size_t k = std::min(total - feito, b.dados.size() - b.posicao);
                std::memcpy(saida + feito, b.dados.data() + b.posicao, k);
                feito += k;
                b.posicao += k;
                if (b.posicao == b.dados.size()) {
                    concluidos_.push_back(b.indice);
                    fila_.pop_front();
                }
            }
            // Still true in the callback that takes the last bytes, as they have yet to sound. The
            // next callback, finding nothing, clears it and lets the streams rise again.
            misturador_->falaNaFila = feito > 0 || !fila_.empty();
        }
        std::memset(saida + feito, silencio_, total - feito);
        notificaObservadorAudio(feito);
    }

    static void chamadaLaco(void* u, Uint8* saida, int tamanho) {
        auto* s = static_cast<SaidaSdl*>(u);
        size_t total = static_cast<size_t>(tamanho), feito = 0;
        while (feito < total) {
            // Wraps as often as needed: with a 3000-byte loop and 4096 bytes wanted, it copies
            // 3000, returns to 0, copies 1096 and stops at position 1096.
            size_t k = std::min(total - feito, s->laco_.size() - s->posicaoLaco_);
            std::memcpy(saida + feito, s->laco_.data() + s->posicaoLaco_, k);
            feito += k;
            s->posicaoLaco_ = (s->posicaoLaco_ + k) % s->laco_.size();
        }
    }

    bool iniciado_ = false;
    SDL_AudioDeviceID dispositivo_ = 0;
    FormatoAudio formato_;
    Uint8 silencio_ = 0;
    std::mutex trava_;
    std::deque<Bloco> fila_;
    // Indices whose bytes are all delivered but whose return is not yet posted. Guarded by trava_,
    // like fila_.
    std::vector<int> concluidos_;
    SDL_AudioDeviceID dispositivoLaco_ = 0;
    std::vector<uint8_t> laco_;
    size_t posicaoLaco_ = 0;
    std::shared_ptr<Misturador> misturador_ = std::make_shared<Misturador>();
};

}  // namespace

std::unique_ptr<SaidaAudio> criaSaidaSdl() { return std::make_unique<SaidaSdl>(); }
