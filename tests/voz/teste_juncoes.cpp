// Junções da voz gravada, no som de verdade: palavras ditas pelo kit gerado
// (camada falante, sintetizador e banco reais) e analisadas amostra a amostra,
// ao lado das mesmas palavras ditas pelo espeak-ng.
#include <espeak-ng/speak_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <filesystem>

#include "platform/caminhos/caminhos.h"
#include "platform/texto/texto.h"
#include "speech/ovfala.h"
#include "tests/voz/apoio.h"
#include "tts/kitVoz.h"
#include "tts/ovRegras.h"
#include "tts/ovTradut.h"

namespace fs = std::filesystem;

namespace {

constexpr int taxa = 11025;
constexpr size_t quadro = taxa / 200;  // 5 ms

using Som = std::vector<double>;

// O espeak-ng dizendo um texto (UTF-8), a 11025 Hz.
Som espeak(const std::string& utf8) {
    static std::vector<short>* destino = nullptr;
    static int taxaEspeak = [] {
        int t = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
        espeak_SetVoiceByName("pt-br");
        espeak_SetSynthCallback([](short* w, int n, espeak_EVENT*) {
            if (w && n > 0 && destino) destino->insert(destino->end(), w, w + n);
            return 0;
        });
        return t;
    }();
    std::vector<short> pcm;
    destino = &pcm;
    espeak_Synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    espeak_Synchronize();
    destino = nullptr;
    Som s;
    if (taxaEspeak == 2 * taxa) {
        for (size_t i = 0; i + 1 < pcm.size(); i += 2)
            s.push_back(0.25 * (i ? pcm[i - 1] : 0) + 0.5 * pcm[i] + 0.25 * pcm[i + 1]);
    } else {
        s.assign(pcm.begin(), pcm.end());
    }
    return s;
}

// Energia de quadros de 5 ms em dB abaixo do quadro mais forte.
std::vector<double> energias(const Som& s) {
    std::vector<double> e;
    for (size_t i = 0; i + quadro <= s.size(); i += quadro) {
        double a = 0;
        for (size_t k = 0; k < quadro; ++k) a += s[i + k] * s[i + k];
        e.push_back(10 * std::log10(a / quadro + 1e-9));
    }
    double m = e.empty() ? 0 : *std::max_element(e.begin(), e.end());
    for (auto& x : e) x -= m;
    return e;
}

// Trechos calados (quadros abaixo de -40 dB) entre o primeiro e o último som,
// em milissegundos.
std::vector<int> silencios(const Som& s) {
    auto e = energias(s);
    size_t a = 0, b = e.size();
    while (a < b && e[a] < -40) ++a;
    while (b > a && e[b - 1] < -40) --b;
    std::vector<int> r;
    for (size_t i = a; i < b;) {
        if (e[i] >= -40) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < b && e[j] < -40) ++j;
        r.push_back(static_cast<int>((j - i) * 5));
        i = j;
    }
    return r;
}

// Envoltória espectral (LPC de ordem 12, em dB, 32 frequências de 200 Hz a
// 4,5 kHz) dos 20 ms a partir de a: a forma do espectro, sem os harmônicos da
// altura nem a fase do período dentro da janela.
std::vector<double> envoltoria(const Som& s, long a) {
    const int n = taxa / 50, ordem = 12;
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i) {
        auto em = [&](long j) { return (j >= 0 && j < static_cast<long>(s.size())) ? s[static_cast<size_t>(j)] : 0.0; };
        x[static_cast<size_t>(i)] = (em(a + i) - 0.95 * em(a + i - 1)) * (0.54 - 0.46 * std::cos(2 * M_PI * i / (n - 1)));
    }
    std::vector<double> r(ordem + 1, 0.0);
    for (int k = 0; k <= ordem; ++k)
        for (int i = k; i < n; ++i) r[static_cast<size_t>(k)] += x[static_cast<size_t>(i)] * x[static_cast<size_t>(i - k)];
    r[0] = r[0] * 1.0001 + 1e-3;
    std::vector<double> c(ordem + 1, 0.0), t(ordem + 1);
    c[0] = 1;
    double erro = r[0];
    for (int m = 1; m <= ordem; ++m) {
        double k = r[static_cast<size_t>(m)];
        for (int j = 1; j < m; ++j) k += c[static_cast<size_t>(j)] * r[static_cast<size_t>(m - j)];
        k = -k / erro;
        t = c;
        for (int j = 1; j < m; ++j) c[static_cast<size_t>(j)] = t[static_cast<size_t>(j)] + k * t[static_cast<size_t>(m - j)];
        c[static_cast<size_t>(m)] = k;
        erro *= 1 - k * k;
    }
    std::vector<double> env(32);
    for (int f = 0; f < 32; ++f) {
        double hz = 200 + (4500 - 200) * f / 31.0;
        std::complex<double> soma = 0;
        for (int j = 0; j <= ordem; ++j) soma += c[static_cast<size_t>(j)] * std::polar(1.0, -2 * M_PI * hz / taxa * j);
        env[static_cast<size_t>(f)] = -20 * std::log10(std::abs(soma));
    }
    double media = 0;
    for (double v : env) media += v;
    for (auto& v : env) v -= media / 32;
    return env;
}

// Salto espectral em t: distância (dB) entre as envoltórias dos 20 ms antes e
// dos 20 ms depois.
double salto(const Som& s, long t) {
    auto a = envoltoria(s, t - taxa / 50), b = envoltoria(s, t);
    double d = 0;
    for (size_t i = 0; i < a.size(); ++i) d += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(d / static_cast<double>(a.size()));
}

class JuncoesDoKit : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        pastaTemporaria();
        escreveOuvira("");
        raiz = pastaTemporaria() + "/kit_juncoes";
        defineRaiz(raiz);
        setenv("SINTONIZA_KIT", SINTONIZA_KIT_C, 1);
        ASSERT_TRUE(instalaKitVoz());
        iniciaFala(3, "");
    }
    static void TearDownTestSuite() {
        reiniciaFala();
        defineTocadorFala(nullptr);
        std::error_code e;
        fs::remove_all(raiz, e);
        defineRaiz(pastaTemporaria() + "/c");
    }
    // A palavra dita pela voz gravada: as amostras e onde começou cada unidade.
    static Som diz(const std::string& utf8, std::vector<PedacoFalado>* pedacos = nullptr) {
        usaTocadorObservador();
        std::string ansi;
        EXPECT_TRUE(utf8ParaAnsi(utf8, ansi));
        fala(ansi);
        Som s;
        for (const auto& t : tocados())
            for (uint8_t b : t.dados) s.push_back((b - 128.0) * 256.0);
        if (pedacos) *pedacos = pedacosDaUltimaFala();
        return s;
    }
    static inline std::string raiz;
};

TEST_F(JuncoesDoKit, PalavrasSoDeSonsContinuosNaoTemSilencio) {
    // vogais, nasais, laterais, fricativas e o r forte: nenhum trecho calado de 5 ms
    for (const char* p : {"janela", "manhã", "semana", "arroz", "viola", "família", "ninho", "rua", "azul", "vazio",
                          "leão", "milho", "novela", "mês", "lua", "selva", "névoa", "chuva", "ilha", "raiz", "sal",
                          "assim", "olho", "lençol", "vizinha"}) {
        auto s = diz(p);
        ASSERT_FALSE(s.empty()) << p;
        EXPECT_TRUE(silencios(s).empty()) << p;
    }
}

TEST_F(JuncoesDoKit, OTepeCalaNoMaximoComoNoEspeak) {
    // o tepe é um toque: pode calar um instante, como no espeak-ng, não mais
    for (const char* p : {"mulher", "olhar", "valor", "maior", "janeiro", "sereia", "senhora", "verão", "inverno",
                          "amarelo", "flor", "cheiro"}) {
        auto nossos = silencios(diz(p)), deles = silencios(espeak(p));
        int nosso = 0, dele = 0;
        for (int ms : nossos) nosso += ms;
        for (int ms : deles) dele += ms;
        EXPECT_LE(nosso, dele + 10) << p;
    }
}

TEST_F(JuncoesDoKit, SilenciosSoNasOclusoesEComoOsDoEspeak) {
    // cada oclusiva cala a sua oclusão (a do k do espeak-ng pode calar de novo
    // antes da vogal), e nenhum silêncio passa muito do maior do espeak-ng
    struct Caso {
        const char* palavra;
        int oclusivas;
    };
    for (const Caso& c : {Caso{"pesquisa", 2}, {"rádios", 1}, {"Brasil", 1}, {"entre", 1}, {"trabalho", 2},
                          {"computador", 4}, {"cidade", 2}, {"programa", 2}, {"pasta", 2}, {"escola", 1},
                          {"tempo", 2}, {"quando", 2}, {"capital", 3}, {"agora", 1}, {"obrigado", 3}}) {
        auto nossos = silencios(diz(c.palavra));
        auto deles = silencios(espeak(c.palavra));
        EXPECT_LE(nossos.size(), std::max(static_cast<size_t>(c.oclusivas), deles.size())) << c.palavra;
        int maiorDeles = deles.empty() ? 0 : *std::max_element(deles.begin(), deles.end());
        for (int ms : nossos) EXPECT_LE(ms, std::max(maiorDeles + 15, 45)) << c.palavra;
    }
}

// O símbolo onde cai a junção antes do pedaço ("$K-O'" começa no meio do K).
std::string simboloDaJuncao(const std::string& nome) {
    std::string n = nome.substr(1);
    return n.substr(0, n.find('-'));
}

// Junção numa parte estável que soa: vogal, semivogal, nasal, lateral,
// fricativa (as oclusivas e o tepe se juntam no meio da oclusão, que é silêncio).
bool juncaoContinua(const std::string& simb) {
    static const std::vector<std::string> fechadas = {"P", "B", "T", "D", "K", "G", "C", "Q", "R"};
    return std::find(fechadas.begin(), fechadas.end(), simb) == fechadas.end();
}

TEST_F(JuncoesDoKit, JuncoesSemSaltoEspectralDiantedoEspeak) {
    // nas junções entre unidades o espectro segue sem salto: cada uma muda
    // menos que três quartos das mudanças de 20 ms aos 20 ms seguintes na mesma
    // palavra dita pelo espeak-ng, e a mediana delas menos que a mediana dele
    for (const char* p : {"janela", "pesquisa", "Brasil", "entre", "trabalho", "caminho", "palavra", "música",
                          "família", "computador", "programa", "agora", "cidade", "escola", "mulher",
                          "rádios", "senhora", "quando", "inverno", "coração"}) {
        std::vector<PedacoFalado> pedacos;
        auto s = diz(p, &pedacos);
        auto e = espeak(p);
        ASSERT_GT(pedacos.size(), 2u) << p;
        auto en = energias(e);
        std::vector<double> deles;
        for (long t = taxa / 50; t + taxa / 50 < static_cast<long>(e.size()); t += taxa / 400) {
            size_t q = static_cast<size_t>(t) / quadro;
            if (q < en.size() && en[q] > -40) deles.push_back(salto(e, t));
        }
        std::sort(deles.begin(), deles.end());
        const double mediana = deles[deles.size() / 2], quartil = deles[deles.size() * 3 / 4];
        std::vector<double> nossos;
        for (size_t i = 1; i < pedacos.size(); ++i) {
            if (!juncaoContinua(simboloDaJuncao(pedacos[i].nome))) continue;
            double x = salto(s, static_cast<long>(pedacos[i].amostra));
            EXPECT_LT(x, quartil) << p << " em " << pedacos[i - 1].nome << "|" << pedacos[i].nome;
            nossos.push_back(x);
        }
        ASSERT_FALSE(nossos.empty()) << p;
        std::sort(nossos.begin(), nossos.end());
        EXPECT_LT(nossos[nossos.size() / 2], mediana) << p;
    }
}

}  // namespace
