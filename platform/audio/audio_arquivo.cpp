// Saída em arquivo: tudo o que se toca vai para um só WAV de 16 bits mono a
// 22050 Hz (qualquer formato é convertido). Os tamanhos do cabeçalho são
// acertados a cada escrita, de modo que o arquivo vale mesmo se o programa
// terminar de repente. Cada bloco volta na hora. Os fluxos contínuos são
// misturados ao que já está gravado, no tempo em que tocaram.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>

#include "platform/audio/audio_interno.h"
#include "platform/audio/wav.h"
#include "platform/eventos/eventos.h"
#include "platform/relogio/relogio.h"

namespace {

constexpr int taxaArquivo = 22050;

void poe32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// Amostra do quadro q, canal c, em -1..1.
float amostra(const FormatoAudio& f, const uint8_t* d, size_t q, int c) {
    int largura = (f.bits + 7) / 8;
    const uint8_t* p = d + q * static_cast<size_t>(f.bytesPorQuadro()) + static_cast<size_t>(c) * largura;
    switch (f.bits) {
        case 8: return (p[0] - 128) / 128.0f;
        case 16: return static_cast<int16_t>(p[0] | (p[1] << 8)) / 32768.0f;
        case 24: {
            int32_t v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                                             static_cast<uint32_t>(p[2]) << 24);
            return static_cast<float>(v / 2147483648.0);
        }
        default: {
            int32_t v = static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
            return static_cast<float>(v / 2147483648.0);
        }
    }
}

// Converte para mono e reamostra (interpolação linear) para 22050 Hz, com o
// estado guardado entre blocos.
struct Conversor {
    FormatoAudio formato;
    double posicao = 0;     // posição da próxima saída; -1 = a última amostra do bloco anterior
    float anterior = 0;
    bool temAnterior = false;

    void reinicia(const FormatoAudio& f) {
        formato = f;
        posicao = 0;
        anterior = 0;
        temAnterior = false;
    }

    void converte(const uint8_t* d, size_t n, std::vector<int16_t>& saida) {
        size_t quadros = n / static_cast<size_t>(formato.bytesPorQuadro());
        if (quadros == 0) return;
        std::vector<float> mono(quadros);
        for (size_t q = 0; q < quadros; ++q) {
            float s = 0;
            for (int c = 0; c < formato.canais; ++c) s += amostra(formato, d, q, c);
            mono[q] = s / static_cast<float>(formato.canais);
        }
        if (!temAnterior) anterior = mono[0];
        double passo = static_cast<double>(formato.taxa) / taxaArquivo;
        double ultimo = static_cast<double>(quadros - 1);
        while (posicao <= ultimo) {
            double base = std::floor(posicao);
            double frac = posicao - base;
            long i = static_cast<long>(base);
            float a = i < 0 ? anterior : mono[static_cast<size_t>(i)];
            float b = (i + 1 <= static_cast<long>(ultimo)) ? mono[static_cast<size_t>(i + 1)] : a;
            double v = (a + (b - a) * frac) * 32767.0;
            v = std::fmax(-32768.0, std::fmin(32767.0, std::round(v)));
            saida.push_back(static_cast<int16_t>(v));
            posicao += passo;
        }
        posicao -= static_cast<double>(quadros);
        anterior = mono.back();
        temAnterior = true;
    }
};

// O WAV no disco, dividido entre a fala (linha principal), os fluxos (outras
// linhas) e outros programas nossos com o mesmo --audio: cada escrita trava o
// arquivo (flock) e toma o tamanho dos dados do comprimento do arquivo.
class ArquivoWav {
public:
    explicit ArquivoWav(std::string caminho) : caminho_(std::move(caminho)) {}
    ~ArquivoWav() {
        if (fd_ >= 0) close(fd_);
    }

    // Continua um WAV do nosso formato; qualquer outra coisa é recriada.
    bool abre() {
        std::lock_guard<std::mutex> g(trava_);
        if (fd_ >= 0) return true;
        fd_ = open(caminho_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) return false;
        Trava t(fd_);
        uint8_t c[44] = {};
        if (pread(fd_, c, 44, 0) == 44 && cabecalhoNosso(c)) return true;
        cabecalho(c);
        if (ftruncate(fd_, 0) != 0 || pwrite(fd_, c, 44, 0) != 44) {
            close(fd_);
            fd_ = -1;
            return false;
        }
        return true;
    }

    // Som dos blocos (fala, tons, laços): vai para o fim e marca o trecho como fala.
    void anexaFala(const std::vector<int16_t>& s) {
        if (s.empty()) return;
        std::lock_guard<std::mutex> g(trava_);
        if (fd_ < 0) return;
        Trava t(fd_);
        int64_t fim = amostrasNoArquivo();
        if (!grava(fim, s.data(), s.size())) return;
        falas_.push_back({fim, fim + static_cast<int64_t>(s.size())});
        if (falas_.size() > 256) falas_.pop_front();
        int64_t agora = relogioMs();
        fimFalaMs_ = std::max(fimFalaMs_, agora) + static_cast<int64_t>(s.size()) * 1000 / taxaArquivo;
    }

    // Amostras de um fluxo, a partir de cursor: somadas ao que já está no
    // arquivo e acrescentadas depois do fim. Um fluxo novo (cursor negativo)
    // começa no fim: a fala já gravada foi dita antes dele (a saída não espera
    // a fala, e quem pediu o fluxo já a tinha passado), e o som dele não fica
    // escondido sob ela. Depois o cursor anda com o tempo: não fica atrás da
    // fala que ainda estaria tocando, nem passa do fim.
    void misturaFluxo(int64_t& cursor, std::vector<float>& s, Abaixador& abaixador, float volume) {
        std::lock_guard<std::mutex> g(trava_);
        if (fd_ < 0 || s.empty()) return;
        Trava t(fd_);
        int64_t fim = amostrasNoArquivo();
        int64_t pendente = std::max<int64_t>(0, fimFalaMs_ - relogioMs()) * taxaArquivo / 1000;
        int64_t minimo = std::max<int64_t>(0, fim - pendente);
        if (cursor < 0) cursor = fim;
        if (cursor < minimo) cursor = minimo;
        if (cursor > fim) cursor = fim;
        int64_t n = static_cast<int64_t>(s.size());
        std::vector<int16_t> existente(static_cast<size_t>(std::clamp<int64_t>(fim - cursor, 0, n)));
        if (!existente.empty()) {
            ssize_t lidos = pread(fd_, existente.data(), existente.size() * 2, 44 + cursor * 2);
            if (lidos < 0) lidos = 0;
            std::fill(existente.begin() + lidos / 2, existente.end(), 0);
        }
        std::vector<int16_t> saida(s.size());
        for (int64_t i = 0; i < n; ++i) {
            float ganho = abaixador.passo(emFala(cursor + i)) * volume;
            double v = s[static_cast<size_t>(i)] * ganho * 32767.0;
            if (i < static_cast<int64_t>(existente.size())) v += existente[static_cast<size_t>(i)];
            saida[static_cast<size_t>(i)] = static_cast<int16_t>(std::clamp(std::lround(v), -32768L, 32767L));
        }
        if (grava(cursor, saida.data(), saida.size())) cursor += n;
    }

private:
    // flock do arquivo inteiro enquanto vive.
    struct Trava {
        explicit Trava(int fd) : fd(fd) { flock(fd, LOCK_EX); }
        ~Trava() { flock(fd, LOCK_UN); }
        int fd;
    };

    static void cabecalho(uint8_t* c) { escreveCabecalhoWav(c, taxaArquivo, 16, 1, 0); }

    static bool cabecalhoNosso(const uint8_t* c) {
        uint8_t m[44];
        cabecalho(m);
        // tudo igual menos os dois tamanhos
        return std::memcmp(c, m, 4) == 0 && std::memcmp(c + 8, m + 8, 32) == 0;
    }

    // Amostras de dados, pelo comprimento do arquivo (outro programa pode ter escrito).
    int64_t amostrasNoArquivo() const {
        struct stat st {};
        if (fstat(fd_, &st) != 0 || st.st_size < 44) return 0;
        return (static_cast<int64_t>(st.st_size) - 44) / 2;
    }

    bool emFala(int64_t posicao) const {
        for (auto it = falas_.rbegin(); it != falas_.rend(); ++it) {
            if (posicao >= it->second) return false;  // depois da fala mais recente que ainda cabe
            if (posicao >= it->first) return true;
        }
        return false;
    }

    // Grava amostras na posição (em amostras) e acerta os tamanhos do cabeçalho.
    bool grava(int64_t posicao, const int16_t* s, size_t n) {
        int64_t fim = 44 + (posicao + static_cast<int64_t>(n)) * 2;
        // o WAV não passa de 4 GB: o que passar disso é descartado
        if (fim > 0xFFFFFF00LL) return false;
        std::vector<uint8_t> b(n * 2);
        for (size_t i = 0; i < n; ++i) {
            uint16_t v = static_cast<uint16_t>(s[i]);
            b[2 * i] = static_cast<uint8_t>(v);
            b[2 * i + 1] = static_cast<uint8_t>(v >> 8);
        }
        if (pwrite(fd_, b.data(), b.size(), 44 + posicao * 2) != static_cast<ssize_t>(b.size())) return false;
        struct stat st {};
        if (fstat(fd_, &st) != 0) return false;
        uint32_t total = static_cast<uint32_t>(std::max<int64_t>(st.st_size, fim));
        uint8_t t[4];
        poe32(t, total - 8);
        if (pwrite(fd_, t, 4, 4) != 4) return false;
        poe32(t, total - 44);
        return pwrite(fd_, t, 4, 40) == 4;
    }

    std::string caminho_;
    std::mutex trava_;
    int fd_ = -1;
    std::deque<std::pair<int64_t, int64_t>> falas_;  // trechos de fala [início, fim) em amostras
    int64_t fimFalaMs_ = 0;                          // quando a fala já gravada acabaria de tocar
};

// Um fluxo misturado no WAV: sem ritmo próprio (quem escreve segue o relógio).
class FluxoArquivo : public FluxoSaida {
public:
    explicit FluxoArquivo(std::shared_ptr<ArquivoWav> a) : arquivo_(std::move(a)) {}

    size_t escreve(const uint8_t* d, size_t n) override {
        std::lock_guard<std::mutex> g(trava_);
        if (fechado_) return 0;
        size_t quadros = n / 2;
        std::vector<float> s(quadros);
        for (size_t i = 0; i < quadros; ++i) s[i] = static_cast<int16_t>(d[2 * i] | (d[2 * i + 1] << 8)) / 32768.0f;
        arquivo_->misturaFluxo(cursor_, s, abaixador_, static_cast<float>(volume_.load()));
        notificaObservadorFluxo(quadros * 2);
        return quadros * 2;
    }
    void esvazia() override {}
    void pausa(bool) override {}
    void volume(double v) override { volume_ = v; }
    void fecha() override {
        std::lock_guard<std::mutex> g(trava_);
        fechado_ = true;
    }
    bool ritmado() const override { return false; }

private:
    std::shared_ptr<ArquivoWav> arquivo_;
    std::mutex trava_;
    bool fechado_ = false;
    int64_t cursor_ = -1;
    Abaixador abaixador_{taxaArquivo};
    std::atomic<double> volume_{1.0};
};

class SaidaArquivo : public SaidaAudio {
public:
    explicit SaidaArquivo(std::string caminho) : arquivo_(std::make_shared<ArquivoWav>(std::move(caminho))) {}

    int abre(int, const FormatoAudio& f, std::string& erro) override {
        if (!arquivo_->abre()) {
            erro = "não foi possível criar o arquivo de som";
            return erroAudioSemDriver;
        }
        conversor_.reinicia(f);
        return 0;
    }

    void escreve(std::vector<uint8_t>&& dados, int indice) override {
        notificaObservadorAudio(dados.size());
        std::vector<int16_t> s;
        conversor_.converte(dados.data(), dados.size(), s);
        arquivo_->anexaFala(s);
        postaMensagem(msgBlocoAudio, indice, 0);
    }

    void reinicia() override {}
    void fecha() override {}
    std::vector<std::string> dispositivos() override { return {"Arquivo WAV"}; }

    void tocaLaco(const FormatoAudio& f, std::vector<uint8_t>&& amostras) override {
        formatoLaco_ = f;
        laco_ = std::move(amostras);
        inicioLaco_ = relogioMs();
    }

    // O laço fica no arquivo pelo tempo real em que tocou (no máximo um minuto).
    void paraLaco() override {
        if (laco_.empty()) return;
        int64_t ms = std::min<int64_t>(relogioMs() - inicioLaco_, 60000);
        size_t quadro = static_cast<size_t>(formatoLaco_.bytesPorQuadro());
        size_t total = static_cast<size_t>(ms * formatoLaco_.taxa / 1000) * quadro;
        std::vector<uint8_t> tocado;
        tocado.reserve(total);
        while (tocado.size() < total) {
            size_t k = std::min(total - tocado.size(), laco_.size());
            tocado.insert(tocado.end(), laco_.begin(), laco_.begin() + static_cast<long>(k));
        }
        laco_.clear();
        if (!arquivo_->abre()) return;
        Conversor c;
        c.reinicia(formatoLaco_);
        std::vector<int16_t> s;
        c.converte(tocado.data(), tocado.size(), s);
        arquivo_->anexaFala(s);
    }

    size_t pendentes() override { return 0; }
    const char* nome() const override { return "arquivo"; }

    FormatoAudio formatoFluxo() const override { return {taxaArquivo, 16, 1}; }
    std::shared_ptr<FluxoSaida> abreFluxo(std::string& erro) override {
        if (!arquivo_->abre()) {
            erro = "não foi possível criar o arquivo de som";
            return nullptr;
        }
        return std::make_shared<FluxoArquivo>(arquivo_);
    }

private:
    std::shared_ptr<ArquivoWav> arquivo_;
    Conversor conversor_;
    FormatoAudio formatoLaco_;
    std::vector<uint8_t> laco_;
    int64_t inicioLaco_ = 0;
};

}  // namespace

std::unique_ptr<SaidaAudio> criaSaidaArquivo(const std::string& caminho) {
    return std::make_unique<SaidaArquivo>(caminho);
}
