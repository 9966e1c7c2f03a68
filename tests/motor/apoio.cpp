/*
 * Gives the motor tests their files and their sound measures. Text is written under one temporary
 * folder shared by the whole process, and kit files are handed over as Windows paths. leWav turns
 * a recording into samples, which tomEm and duracaoComSom then measure. A missing file, one
 * without a RIFF header or a silent stretch gives an empty or zero result, not an error.
 */
#include "tests/motor/apoio.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/caminhos/caminhos.h"
#include "tests/comum/pasta_teste.h"

const std::string& pastaTemporaria() {
    static std::string pasta = criaPastaTeste("testes_motor");
    return pasta;
}

void escreveArquivoHost(const std::string& caminho, const std::string& conteudo) {
    std::filesystem::create_directories(std::filesystem::path(caminho).parent_path());
    // The temporary stream closes at the end of this statement, so a read right after it finds the
    // whole content.
    std::ofstream(caminho, std::ios::binary | std::ios::trunc) << conteudo;
}

std::string leArquivoHost(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void escreveOuvira(const std::string& conteudo) {
    escreveArquivoHost(pastaTemporaria() + "/config/Ouvira/Ouvira.ini", conteudo);
}

std::string pastaKitMotor() { return std::string(SINTONIZA_KIT_C) + "/ovbase/marelatts"; }

std::string arquivoKitWin(const std::string& nome) { return caminhoWindows(pastaKitMotor() + "/" + nome); }

Som leWav(const std::string& caminho) {
    Som s;
    std::string d = leArquivoHost(caminho);
    if (d.size() < 44 || d.compare(0, 4, "RIFF") != 0) return s;
    auto u32 = [&](size_t p) {
        return static_cast<uint32_t>(static_cast<unsigned char>(d[p]) | static_cast<unsigned char>(d[p + 1]) << 8 |
                                     static_cast<unsigned char>(d[p + 2]) << 16 |
                                     static_cast<uint32_t>(static_cast<unsigned char>(d[p + 3])) << 24);
    };
    s.taxa = u32(24);
    // Kept as read and not used to limit the samples, so a test can compare it with the real file
    // size.
    s.tamanhoDeclarado = u32(40);
    for (size_t p = 44; p + 1 < d.size(); p += 2)
        s.amostras.push_back(static_cast<int16_t>(static_cast<unsigned char>(d[p]) | static_cast<unsigned char>(d[p + 1]) << 8));
    return s;
}

double tomEm(const std::vector<int16_t>& x, uint32_t taxa, double t, double ms) {
    const long c = std::lround(t * taxa / 1000.0), meia = std::lround(ms * taxa / 2000.0);
    // Lags run from 500 Hz down to 60 Hz: 32 to 266 at 16000 Hz.
    const int menor = static_cast<int>(taxa / 500), maior = static_cast<int>(taxa / 60);
    // The correlation reads up to maior samples past the window, so that margin must exist too.
    if (c - meia < 0 || c + meia + maior >= static_cast<long>(x.size())) return 0;
    std::vector<double> r(static_cast<size_t>(maior) + 2, 0);
    double melhor = 0;
    for (int lag = menor; lag <= maior; ++lag) {
        double s = 0, e1 = 0, e2 = 0;
        for (long i = c - meia; i < c + meia; ++i) {
            s += static_cast<double>(x[i]) * x[i + lag];
            e1 += static_cast<double>(x[i]) * x[i];
            e2 += static_cast<double>(x[i + lag]) * x[i + lag];
        }
        // The small term avoids 0 / 0 in pure silence.
        r[lag] = s / std::sqrt(e1 * e2 + 1e-9);
        melhor = std::max(melhor, r[lag]);
    }
    // A weak best match counts as unvoiced. Otherwise a 200 Hz tone at 16000 Hz peaks at lags 80
    // and 160, and the first gives 200.
    if (melhor < 0.5) return 0;
    // o primeiro pico perto do melhor (evita a oitava abaixo)
    for (int lag = menor + 1; lag < maior; ++lag)
        if (r[lag] >= 0.85 * melhor && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) return static_cast<double>(taxa) / lag;
    return 0;
}

double duracaoComSom(const std::vector<int16_t>& x, uint32_t taxa) {
    const size_t q = taxa / 200;
    std::vector<double> rms;
    double maior = 0;
    for (size_t i = 0; i + q <= x.size(); i += q) {
        double s = 0;
        for (size_t k = 0; k < q; ++k) s += static_cast<double>(x[i + k]) * x[i + k];
        rms.push_back(std::sqrt(s / q));
        maior = std::max(maior, rms.back());
    }
    long primeiro = -1, ultimo = -1;
    for (size_t k = 0; k < rms.size(); ++k)
        if (maior > 0 && rms[k] > 0.05 * maior) {
            if (primeiro < 0) primeiro = static_cast<long>(k);
            ultimo = static_cast<long>(k);
        }
    // Pauses between the two ends count: frames 10 to 29 give 20 * 5 = 100 ms.
    return primeiro < 0 ? 0 : (ultimo - primeiro + 1) * 5.0;
}
