// O kit gerado pelo gera-voz: arquivos que a camada toca, formato, níveis,
// o banco de difones diante das regras, e a cópia para o drive C:.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/caminhos/caminhos.h"
#include "speech/ovHora.h"
#include "speech/ovfala.h"
#include "speech/ovlenum.h"
#include "tests/voz/apoio.h"
#include "tools/inventario.h"
#include "tts/kitVoz.h"
#include "tts/ovRegras.h"
#include "tts/ovTradut.h"

namespace fs = std::filesystem;

namespace {

const std::string kit = SINTONIZA_KIT_C;
const std::string letras = kit + "/ovbase/som/letras/";

std::vector<uint8_t> leHost(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

uint32_t u32(const std::vector<uint8_t>& d, size_t i) {
    return d[i] | (d[i + 1] << 8) | (d[i + 2] << 16) | (uint32_t(d[i + 3]) << 24);
}

// Nível da fala ativa em passos de 8 bits (quadros de 10 ms a menos de 30 dB do maior).
double nivel(const std::vector<uint8_t>& a) {
    std::vector<double> q;
    for (size_t i = 0; i + 110 <= a.size(); i += 110) {
        double s = 0;
        for (size_t k = 0; k < 110; ++k) s += (a[i + k] - 128.0) * (a[i + k] - 128.0);
        q.push_back(s / 110);
    }
    if (q.empty()) return 0;
    double m = *std::max_element(q.begin(), q.end()), soma = 0;
    int n = 0;
    for (double e : q)
        if (e > m * 0.001) soma += e, ++n;
    return std::sqrt(soma / n);
}

// Confere o WAV canônico de 8 bits mono a 11025 Hz e devolve as amostras.
std::vector<uint8_t> amostrasWav(const std::string& arq) {
    auto d = leHost(arq);
    EXPECT_GE(d.size(), 45u) << arq;
    if (d.size() < 45) return {};
    EXPECT_EQ(std::string(d.begin(), d.begin() + 4), "RIFF") << arq;
    EXPECT_EQ(std::string(d.begin() + 12, d.begin() + 16), "fmt ") << arq;
    EXPECT_EQ(d[22], 1) << arq;             // mono
    EXPECT_EQ(u32(d, 24), 11025u) << arq;  // taxa
    EXPECT_EQ(d[34], 8) << arq;             // bits
    EXPECT_EQ(std::string(d.begin() + 36, d.begin() + 40), "data") << arq;
    EXPECT_EQ(u32(d, 40), d.size() - 44) << arq;
    EXPECT_EQ(u32(d, 4), d.size() - 8) << arq;
    return std::vector<uint8_t>(d.begin() + 44, d.end());
}

TEST(KitDeVoz, SonsQueACamadaTocaExistemNoFormatoENoNivel) {
    std::vector<std::string> nomes;
    for (int c = 32; c <= 126; ++c) nomes.push_back("_" + std::to_string(c));
    for (int c = 192; c <= 255; ++c) nomes.push_back("_" + std::to_string(c));
    for (int c : {0, 128, 133, 147, 148, 150, 151, 160, 167, 170, 176, 186}) nomes.push_back("_" + std::to_string(c));
    for (const char* n : {"_unknown", "_zero", "_MENOS", "_DEL", "_APFCPO", "_APICPO", "_CPOAPA", "_FALACI", "_FALDLG",
                          "_VELOC", "_SEMBAT", "_SEMENER", "_TRACO", "_hora", "_horas", "_minuto", "_minutos",
                          "_primeir", "_de", "_e", "_uma", "_duas"})
        nomes.push_back(n);
    for (int c = 'A'; c <= 'Z'; ++c) {
        nomes.push_back("_FON" + std::to_string(c));
        nomes.push_back("_FON" + std::to_string(c + 32));
    }
    // as palavras de números que numeroPorExtenso escreve
    for (int64_t n : {1LL, 2LL, 3LL, 4LL, 5LL, 6LL, 7LL, 8LL, 9LL, 10LL, 11LL, 12LL, 13LL, 14LL, 15LL, 16LL, 17LL,
                      18LL, 19LL, 20LL, 30LL, 40LL, 50LL, 60LL, 70LL, 80LL, 90LL, 100LL, 101LL, 200LL, 300LL,
                      400LL, 500LL, 600LL, 700LL, 800LL, 900LL, 1000LL, 2000LL, 1000000LL, 2000000LL,
                      1000000000LL, 2000000000LL, 1000000000000LL, 2000000000000LL}) {
        std::string w = numeroPorExtenso(n);
        size_t i = 0;
        while (i < w.size()) {
            size_t j = w.find(' ', i);
            if (j == std::string::npos) j = w.size();
            if (j > i) nomes.push_back(arquivoPalavra(w.substr(i, j - i)));
            i = j + 1;
        }
    }
    for (const char* d : {"Domingo", "Segunda", "Terca", "Quarta", "Quinta", "Sexta", "Sabado", "Janeiro",
                          "Feverei", "Marco", "Abril", "Maio", "Junho", "Julho", "Agosto", "Setembr", "Outubro",
                          "Novembr", "Dezembr"})
        nomes.push_back(std::string("_") + d);
    std::vector<double> niveis;
    for (const auto& n : nomes) {
        auto a = amostrasWav(letras + n + ".wav");
        if (a.empty()) continue;
        // sem silêncio nas pontas: há som nos primeiros e nos últimos 20 ms
        auto forte = [&](size_t ini, size_t fim) {
            for (size_t i = ini; i < fim && i < a.size(); ++i)
                if (std::abs(a[i] - 128) > 2) return true;
            return false;
        };
        EXPECT_TRUE(forte(0, 220)) << n;
        EXPECT_TRUE(forte(a.size() > 220 ? a.size() - 220 : 0, a.size())) << n;
        niveis.push_back(nivel(a));
        // a versão ligeira existe e é mais curta
        auto r = amostrasWav(letras + "rapido/" + n + ".wav");
        EXPECT_LT(r.size(), a.size()) << n;
    }
    // mesmo nível: todos a menos de 3 dB da mediana
    std::sort(niveis.begin(), niveis.end());
    double mediana = niveis[niveis.size() / 2];
    for (double v : niveis) EXPECT_LT(std::fabs(20 * std::log10(v / mediana)), 3.0);
    // tons DTMF calculados
    for (char t : std::string("0123456789X#")) {
        auto a = amostrasWav(letras + "dtmf_" + t + ".wav");
        EXPECT_NEAR(static_cast<double>(a.size()), 1653, 2) << t;
    }
}

class KitNoDrive : public ::testing::Test {
protected:
    void SetUp() override {
        pastaTemporaria();
        escreveOuvira("");
        raiz = pastaTemporaria() + "/kit" + std::to_string(++contador);
        defineRaiz(raiz);
        setenv("SINTONIZA_KIT", kit.c_str(), 1);
    }
    void TearDown() override {
        reiniciaFala();
        std::error_code e;
        fs::remove_all(raiz, e);
        defineRaiz(pastaTemporaria() + "/c");
    }
    std::string raiz;
    static inline int contador = 0;
};

TEST_F(KitNoDrive, CopiaNaPrimeiraVezEGuardaOQueOUsuarioTrocou) {
    ASSERT_TRUE(instalaKitVoz());
    EXPECT_TRUE(fs::exists(raiz + "/ovbase/som/difones/DIFONES2.IND"));
    EXPECT_TRUE(fs::exists(raiz + "/ovbase/som/letras/rapido/_65.wav"));
    EXPECT_TRUE(fs::exists(raiz + "/sintoniza/som/aguarde.wav"));
    // uma gravação trocada pelo usuário e um banco estragado
    { std::ofstream(raiz + "/ovbase/som/letras/_65.wav") << "minha"; }
    { std::ofstream(raiz + "/ovbase/som/difones/DIFONES2.IND") << "x"; }
    // mesma versão: nada muda
    ASSERT_TRUE(instalaKitVoz());
    EXPECT_EQ(fs::file_size(raiz + "/ovbase/som/difones/DIFONES2.IND"), 1u);
    // outra versão: o banco volta, a gravação do usuário fica
    { std::ofstream(raiz + "/ovbase/som/kit.versao") << "antiga\n"; }
    ASSERT_TRUE(instalaKitVoz());
    EXPECT_EQ(fs::file_size(raiz + "/ovbase/som/difones/DIFONES2.IND"),
              fs::file_size(kit + "/ovbase/som/difones/DIFONES2.IND"));
    EXPECT_EQ(fs::file_size(raiz + "/ovbase/som/letras/_65.wav"), 5u);
}

TEST_F(KitNoDrive, SemOuviraIniAInstalacaoNovaFala) {
    ASSERT_TRUE(instalaKitVoz());
    usaTocadorObservador();
    iniciaFala(0, "");
    EXPECT_EQ(velocidadeFala(), 3);
    fala("Sintoniza 2020");
    ASSERT_EQ(tocados().size(), 2u);
    // a palavra pelo banco de difones (um bom pedaço de som), o número pelas palavras
    EXPECT_GT(tocados()[0].dados.size(), 3000u);
    EXPECT_GT(tocados()[1].dados.size(), 3000u);
    // uma palavra sintetizada soa tão forte quanto as gravações de letras
    double palavra = nivel(tocados()[0].dados);
    auto letra = amostrasWav(letras + "_65.wav");
    EXPECT_LT(std::fabs(20 * std::log10(palavra / nivel(letra))), 3.0);
}

TEST(BancoDoKit, CobreTudoQueAsRegrasPedem) {
    pastaTemporaria();
    ASSERT_TRUE(carregaRegras("Z:" + std::string(PASTA_DADOS) + "/regras.rgr"));
    auto inventario = inventarioDeUnidades();
    // índice em ordem e com todas as unidades do inventário
    auto ind = leHost(kit + "/ovbase/som/difones/DIFONES2.IND");
    auto dif = leHost(kit + "/ovbase/som/difones/DIFONES2.DIF");
    ASSERT_EQ(ind.size() % 15, 0u);
    std::vector<std::string> nomes;
    for (size_t p = 0; p < ind.size(); p += 15) {
        nomes.emplace_back(reinterpret_cast<const char*>(&ind[p + 1]), ind[p]);
        uint32_t n = ind[p + 9] | (ind[p + 10] << 8), off = u32(ind, p + 11);
        EXPECT_GT(n, 0u) << nomes.back();
        EXPECT_LE(off + n, dif.size()) << nomes.back();
    }
    EXPECT_TRUE(std::is_sorted(nomes.begin(), nomes.end()));
    for (const auto& n : inventario) EXPECT_TRUE(std::binary_search(nomes.begin(), nomes.end(), n)) << n;
}

TEST(RegrasDoKit, PalavrasComuns) {
    pastaTemporaria();
    ASSERT_TRUE(carregaRegras("Z:" + std::string(PASTA_DADOS) + "/regras.rgr"));
    ASSERT_TRUE(carregaExcecoes("Z:" + std::string(PASTA_DADOS) + "/portug.exc"));
    struct Caso {
        const char *palavra, *transcricao;
    };
    // cada fonema fecha uma unidade e abre a seguinte ("K K-"): as unidades
    // são os difones entre os brancos
    const Caso casos[] = {
        {"casa", "[K K-/A a-/Z Z-/a. a.-]"},
        {"canto", "[K K-/A* a*-/T T-/u. u.-]"},
        {"p\xE3o", "[P P-/A* a*-W W-]"},
        {"m\xE3" "e", "[M M-/A* a*-Y Y-]"},
        {"caf\xE9", "[K K-/a a-/F F-/E' e'-]"},
        {"ninho", "[N N-/I i-/NH NH-/u. u.-]"},
        {"filho", "[F F-/I i-/LH LH-/u. u.-]"},
        {"chave", "[X X-/A a-/V V-/i. i.-]"},
        {"mar", "[M M-/a a-/R R-]"},
        {"pasta", "[P P-/A a-/S S-/T T-/a. a.-]"},
        {"mesmo", "[M M-/E e-/Z Z-/M M-/u. u.-]"},
        {"cidade", "[S S-/i i-/D D-/A a-/Q Q-/i. i.-]"},
        {"gente", "[J J-/E* e*-/C C-/i i-]"},
        {"quero", "[K K-/E' e'-/R R-/u. u.-]"},
        {"quando", "[K K-W W-/A* a*-/D D-/u. u.-]"},
        {"\xE1gua", "[A a-/G G-W W-/a. a.-]"},
        {"ainda", "[a a-/I* i*-/D D-/a. a.-]"},
        {"sa\xED" "da", "[S S-/a a-/I i-/D D-/a. a.-]"},
        {"a\xE7\xE3o", "[a a-/S S-/A* a*-W W-]"},
        {"exame", "[e e-/Z Z-/A* a*-/M M-/i. i.-]"},
        {"t\xE1xi", "[T T-/A a-/K K-/S S-/i i-]"},
        {"muito", "[M M-/U* u*-Y Y-/T T-/u. u.-]"},
        {"sol", "[S S-/O' o'-W W-]"},
        {"ela", "[E' e'-/L L-/a. a.-]"},
        {"papel", "[P P-/a a-/P P-/E' e'-W W-]"},
        // sem vogal de apoio entre consoantes; a átona depois da acentuada é ɐ
        {"ritmo", "[RR RR-/I i-/T T-/M M-/u. u.-]"},
        {"p\xE1ssaro", "[P P-/A a-/S S-/a. a.-/R R-/u. u.-]"},
    };
    for (const auto& c : casos) EXPECT_EQ(transcreve(c.palavra), c.transcricao) << c.palavra;
    liberaRegras();
}

TEST(RegrasDoKit, ExcecoesConferidasComOEspeakVencemAsRegras) {
    pastaTemporaria();
    ASSERT_TRUE(carregaRegras("Z:" + std::string(PASTA_DADOS) + "/regras.rgr"));
    ASSERT_TRUE(carregaExcecoes("Z:" + std::string(PASTA_DADOS) + "/portug.exc"));
    struct Caso {
        const char *palavra, *comExcecao, *soRegras;
    };
    const Caso casos[] = {
        // e e o fechados onde a terminação pede aberto
        {"governo", "[G G-/o o-/V V-/E e-/R R-/N N-/u. u.-]", "[G G-/o o-/V V-/E' e'-/R R-/N N-/u. u.-]"},
        {"boca", "[B B-/O o-/K K-/a. a.-]", "[B B-/O' o'-/K K-/a. a.-]"},
        // o plural acha o singular; o x de fixo e de aproximar
        {"portas", "[P P-/O' o'-/R R-/T T-/a. a.-/S S-]", "[P P-/O o-/R R-/T T-/a. a.-/S S-]"},
        {"fixo", "[F F-/I i-/K K-/S S-/u. u.-]", "[F F-/I i-/X X-/u. u.-]"},
        {"aproximar", "[a a-/P P-/R2 R2-/o o-/S S-/i i-/M M-/A a-/R R-]",
         "[a a-/P P-/R2 R2-/o o-/X X-/i i-/M M-/A a-/R R-]"},
        // a pronúncia da exceção mantém o u de "gue" (sem ele o g viraria j)
        {"guerra", "[G G-/E' e'-/RR RR-/a. a.-]", "[G G-/E' e'-/RR RR-/a. a.-]"},
    };
    for (const auto& c : casos) EXPECT_EQ(transcreve(c.palavra), c.comExcecao) << c.palavra;
    carregaExcecoesTexto("");
    for (const auto& c : casos) EXPECT_EQ(transcreve(c.palavra), c.soRegras) << c.palavra;
    liberaRegras();
}

}  // namespace
