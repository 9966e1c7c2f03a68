// Sintetizador de difones: leitura dos grupos, divisão em unidades, pedidos
// ao banco, cortes, ruído, decomposição, pausas e o buffer de 64 000 bytes.
#include <gtest/gtest.h>

#include "speech/ovfala.h"
#include "tests/voz/apoio.h"
#include "tts/ovTradut.h"

namespace {

// Pedidos como texto: "nome" (modo e fator quando diferem de 0 e 1) ou "~n" (silêncio).
std::vector<std::string> pedidos(const std::string& t, bool semPausas = false) {
    std::vector<std::string> r;
    for (const auto& p : unidadesPedidas(t, semPausas)) {
        if (p.nome.empty()) {
            r.push_back("~" + std::to_string(p.silencio));
            continue;
        }
        std::string s = p.nome;
        if (p.modo != 0) s += "/m" + std::to_string(p.modo);
        if (p.fator != 1.0) {
            char f[16];
            std::snprintf(f, sizeof f, "*%.2f", p.fator);
            s += f;
        }
        r.push_back(s);
    }
    return r;
}

using V = std::vector<std::string>;

TEST(GruposDeDifones, LeituraEDivisao) {
    ajustaDifones(400, 0, 100);
    struct Caso {
        std::string transcricao;
        V esperado;
    };
    const Caso casos[] = {
        // sílabas, tônica (modo 2) e o "^"/"~" como CIRC/TIL
        {"[k/A /z/a^ ]", {"$kA/m2", "$zaCIRC"}},
        {"[ka ][ka ]", {"$ka/m1", "~100", "$ka/m1"}},
        {"[ka~ ]", {"$kaTIL/m1"}},
        // encontros: a primeira consoante sai sozinha; dígrafos ficam juntos
        {"[p/r/a ]", {"$p/m1", "$ra"}},
        {"[s/t/r/a ]", {"$s/m1", "$t", "$ra"}},
        {"[nh/a ]", {"$nha/m1"}},
        {"[tch/i ]", {"$tchi/m1"}},
        {"[dj/a ][rr/a ][ks/a ]", {"$dja/m1", "~100", "$rra/m1", "~100", "$ksa/m1"}},
        // consoante final e "rr" final
        {"[m/a /r]", {"$ma/m1", "$r"}},
        {"[m/a/rr]", {"$ma/m1", "$rr"}},
        // ditongos: o resto a 0,6 e a vogal com a semivogal; "~" vira "^" no resto
        {"[p/ay ]", {"$pa/m1*0.60", "$ay"}},
        {"[k/a~w ]", {"$kaCIRC/m1*0.60", "$awTIL"}},
        {"[m/e^w ]", {"$meCIRC/m1*0.60", "$ewCIRC"}},
        {"[e^y ]", {"$eCIRC/m1", "$y/m1"}},
        // "s" final num grupo de dois: o resto a 0,7
        {"[as]", {"$a/m1*0.70", "$s"}},
        // sons de letras, sempre sozinhos, e o traço
        {"[ /_n]", {"_110/m1"}},
        {"[ /_s]", {"_115/m1"}},
        {"[ka / /_~/za ]", {"$ka/m1", "_126", "$za"}},
        {"[a/|/b ]", {"$a/m1", "_TRACO", "$b"}},
        {std::string("[ /_\0]", 6), {"_0/m1"}},
        {"[ /_\xE7]", {"_231/m1"}},
        // nove caracteres fecham o grupo na barra seguinte (e há intervalo)
        {"[aeiouaeio/ua ]", {"$aeiouaeio/m1", "~100", "$ua"}},
        // pausas de pontuação
        {"[ /_,]", {"~4000"}},
        {"[ /_.]", {"~8000"}},
        {"[ /_:]", {"~8000"}},
        {"[ /_;]", {"~6000"}},
        {"[ /_,][ka ]", {"~4000", "~100", "$ka/m1"}},
    };
    for (const auto& c : casos) EXPECT_EQ(pedidos(c.transcricao), c.esperado) << c.transcricao;
    // sem pausas: a vírgula é o som da letra
    EXPECT_EQ(pedidos("[ /_,]", true), V{"_44/m1"});
    // grupos longos são cortados em 40
    auto longo = pedidos("[" + std::string(50, 'a') + " ]");
    ASSERT_EQ(longo.size(), 1u);
    EXPECT_EQ(longo[0], "$" + std::string(11, 'a') + "/m1");  // nome: 12 caracteres
}

class Difones : public ::testing::Test {
protected:
    void SetUp() override {
        pastaTemporaria();
        escreveOuvira("");
        usaTocadorObservador();
        escreveBanco(
            {
                {"$KA", amostras(1000, 10)},
                {"$ZA", amostras(600, 20)},
                {"$ZACIRC", amostras(800, 30)},
                {"$A", amostras(300, 40)},
                {"$NN", amostras(1000, 50)},
                {"$K", amostras(500, 60)},
                {"$KACIRC", amostras(200, 80)},
            },
            "(A)=a |\n", "");
        escreveSomLetra("_110", amostras(50, 70));
        ASSERT_EQ(iniciaDifones(), 0);
        ajustaDifones(400, 0, 100);
    }
    void TearDown() override {
        terminaDifones();
        defineTocadorFala(nullptr);
    }
    // Todas as amostras tocadas, em ordem.
    static std::vector<uint8_t> tudo() {
        std::vector<uint8_t> r;
        for (const auto& t : tocados()) r.insert(r.end(), t.dados.begin(), t.dados.end());
        return r;
    }
    // Trechos de valores iguais: (valor, quantidade).
    static std::vector<std::pair<int, size_t>> trechos(const std::vector<uint8_t>& d) {
        std::vector<std::pair<int, size_t>> r;
        for (uint8_t b : d) {
            if (!r.empty() && r.back().first == b) ++r.back().second;
            else r.push_back({b, 1});
        }
        return r;
    }
    using T = std::vector<std::pair<int, size_t>>;
};

TEST_F(Difones, CorteSobraEFator) {
    // tônica inteira; átona com o corte
    falaTranscricao("[kA /za^ ]", false);
    ASSERT_EQ(tocados().size(), 1u);
    EXPECT_EQ(trechos(tudo()), (T{{10, 1000}, {30, 400}}));
    // o corte não desce abaixo da sobra mínima...
    usaTocadorObservador();
    ajustaDifones(700, 500, 100);
    falaTranscricao("[za^ ]", false);
    EXPECT_EQ(trechos(tudo()), (T{{30, 500}}));
    // ...nem a sobra passa do tamanho da unidade
    usaTocadorObservador();
    ajustaDifones(700, 5000, 100);
    falaTranscricao("[za^ ]", false);
    EXPECT_EQ(trechos(tudo()), (T{{30, 800}}));
    // nomes de até dois caracteres não são cortados; o fator encurta
    usaTocadorObservador();
    ajustaDifones(400, 0, 100);
    falaTranscricao("[as]", false);
    auto t = trechos(tudo());
    ASSERT_GE(t.size(), 1u);
    EXPECT_EQ(t[0], (std::pair<int, size_t>{40, 210}));
}

TEST_F(Difones, RuidoParaUnidadeCurtaQueFalta) {
    falaTranscricao("[s]", false);  // "$s" não existe e tem dois caracteres
    auto d = tudo();
    ASSERT_EQ(d.size(), 300u);
    for (uint8_t b : d) {
        EXPECT_GE(b, 88);
        EXPECT_LE(b, 167);
    }
}

TEST_F(Difones, DecomposicaoDeUnidadesQueFaltam) {
    // "$KO" falta: "$K" a 0,9 e "$O" (curta, falta) vira ruído
    falaTranscricao("[ko ]", false);
    auto d = tudo();
    ASSERT_EQ(d.size(), 450u + 300u);
    EXPECT_EQ(trechos(std::vector<uint8_t>(d.begin(), d.begin() + 450)), (T{{60, 450}}));
    // "$KATIL" falta: "$KACIRC" no modo 2 a 0,9 e "$NN" no modo 1 a 0,9 (com o corte)
    usaTocadorObservador();
    falaTranscricao("[ka~ ]", false);
    EXPECT_EQ(trechos(tudo()), (T{{80, 180}, {50, 540}}));
    // nome de três caracteres terminado em consoante, que falta: calado
    usaTocadorObservador();
    falaTranscricao("[bz]", false);
    EXPECT_TRUE(tocados().empty());
}

TEST_F(Difones, SomDeLetraPausasEIntervalo) {
    falaTranscricao("[ /_n]", false);
    EXPECT_EQ(trechos(tudo()), (T{{70, 50}}));
    usaTocadorObservador();
    falaTranscricao("[ /_.]", false);
    EXPECT_EQ(trechos(tudo()), (T{{128, 8000}}));
    usaTocadorObservador();
    falaTranscricao("[a ][a ]", false);
    EXPECT_EQ(trechos(tudo()), (T{{40, 300}, {128, 100}, {40, 300}}));
    // som de letra que falta: nome de três caracteres terminado em dígito, calado
    usaTocadorObservador();
    falaTranscricao("[ /_q]", false);
    EXPECT_TRUE(tocados().empty());
}

TEST_F(Difones, BufferCheioEDescarregado) {
    std::string t = "[";
    for (int i = 0; i < 70; ++i) t += "kA ";
    t += "]";
    falaTranscricao(t, false);
    ASSERT_EQ(tocados().size(), 2u);
    EXPECT_EQ(tocados()[0].dados.size(), 63000u);
    EXPECT_EQ(tocados()[1].dados.size(), 7000u);
}

TEST(IniciaDifones, CodigosDeErro) {
    pastaTemporaria();
    escreveOuvira("");
    escreveBanco({{"$A", amostras(10, 1)}}, "(A)=a |\n", "");
    EXPECT_EQ(iniciaDifones(), 0);
    EXPECT_EQ(nomeBancoDifones(), "DIFONES2");
    EXPECT_EQ(pastaLetrasDifones(), "c:\\ovbase\\som\\letras\\");
    terminaDifones();
    // pasta do banco que não existe
    escreveOuvira("[TRADUTOR]\nDIRDIFONES=c:\\nada\n");
    EXPECT_EQ(iniciaDifones(), 1);
    escreveOuvira("[TRADUTOR]\ndirLetras=c:\\nada\n");
    EXPECT_EQ(iniciaDifones(), 1);
    escreveOuvira("");
    // falta o .DIF
    apagaArquivoWin("c:\\ovbase\\som\\difones\\DIFONES2.DIF");
    EXPECT_EQ(iniciaDifones(), 1);
    escreveBanco({{"$A", amostras(10, 1)}}, "(A)=a |\n", "");
    apagaArquivoWin("c:\\ovbase\\som\\difones\\portug.exc");
    EXPECT_EQ(iniciaDifones(), 2);
    escreveBanco({{"$A", amostras(10, 1)}}, "(A)=a |\n", "");
    apagaArquivoWin("c:\\ovbase\\som\\difones\\regras.rgr");
    EXPECT_EQ(iniciaDifones(), 2);
    EXPECT_FALSE(difonesIniciados());
    escreveBanco({{"$A", amostras(10, 1)}}, "(A)=a |\n", "");
}

}  // namespace
