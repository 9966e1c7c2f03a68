// Saída em arquivo: tudo o que se toca vai para um só WAV de 16 bits mono a
// 22050 Hz (qualquer formato é convertido). Os tamanhos do cabeçalho são
// acertados a cada bloco, de modo que o arquivo vale mesmo se o programa
// terminar de repente. Cada bloco volta na hora.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/audio/audio_interno.h"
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

class SaidaArquivo : public SaidaAudio {
public:
    explicit SaidaArquivo(std::string caminho) : caminho_(std::move(caminho)) {}
    ~SaidaArquivo() override {
        if (arquivo_) std::fclose(arquivo_);
    }

    int abre(int, const FormatoAudio& f, std::string& erro) override {
        if (!arquivo_ && !criaArquivo()) {
            erro = "não foi possível criar " + caminho_;
            return erroAudioSemDriver;
        }
        conversor_.reinicia(f);
        return 0;
    }

    void escreve(std::vector<uint8_t>&& dados, int indice) override {
        notificaObservadorAudio(dados.size());
        std::vector<int16_t> s;
        conversor_.converte(dados.data(), dados.size(), s);
        grava(s);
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
        if (!arquivo_ && !criaArquivo()) return;
        Conversor c;
        c.reinicia(formatoLaco_);
        std::vector<int16_t> s;
        c.converte(tocado.data(), tocado.size(), s);
        grava(s);
    }

    size_t pendentes() override { return 0; }
    const char* nome() const override { return "arquivo"; }

private:
    bool criaArquivo() {
        arquivo_ = std::fopen(caminho_.c_str(), "w+b");
        if (!arquivo_) return false;
        bytesDados_ = 0;
        uint8_t c[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                         1,   0,   1,   0,   0, 0, 0, 0, 0,   0,   0,   0,   2,   0,   16,  0,   'd', 'a', 't', 'a'};
        poe32(c + 4, 36);
        poe32(c + 24, taxaArquivo);
        poe32(c + 28, taxaArquivo * 2);
        std::fwrite(c, 1, 40, arquivo_);
        uint8_t zero[4] = {};
        std::fwrite(zero, 1, 4, arquivo_);
        std::fflush(arquivo_);
        return true;
    }

    void grava(const std::vector<int16_t>& s) {
        if (!arquivo_ || s.empty()) return;
        // o WAV não passa de 4 GB: o que passar disso é descartado
        if (bytesDados_ + s.size() * 2 > 0xFFFFFF00u) return;
        std::vector<uint8_t> b(s.size() * 2);
        for (size_t i = 0; i < s.size(); ++i) {
            uint16_t v = static_cast<uint16_t>(s[i]);
            b[2 * i] = static_cast<uint8_t>(v);
            b[2 * i + 1] = static_cast<uint8_t>(v >> 8);
        }
        std::fseek(arquivo_, 0, SEEK_END);
        std::fwrite(b.data(), 1, b.size(), arquivo_);
        bytesDados_ += static_cast<uint32_t>(b.size());
        uint8_t t[4];
        poe32(t, 36 + bytesDados_);
        std::fseek(arquivo_, 4, SEEK_SET);
        std::fwrite(t, 1, 4, arquivo_);
        poe32(t, bytesDados_);
        std::fseek(arquivo_, 40, SEEK_SET);
        std::fwrite(t, 1, 4, arquivo_);
        std::fseek(arquivo_, 0, SEEK_END);
        std::fflush(arquivo_);
    }

    std::string caminho_;
    std::FILE* arquivo_ = nullptr;
    uint32_t bytesDados_ = 0;
    Conversor conversor_;
    FormatoAudio formatoLaco_;
    std::vector<uint8_t> laco_;
    int64_t inicioLaco_ = 0;
};

}  // namespace

std::unique_ptr<SaidaAudio> criaSaidaArquivo(const std::string& caminho) {
    return std::make_unique<SaidaArquivo>(caminho);
}
