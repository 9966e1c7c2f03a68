// O controle da rádio do programa contra a rádio de teste em 127.0.0.1: o
// volume muda o nível no WAV e fica guardado, a pausa cala e a volta
// reconecta, e o desligamento esmaece e para.
#include <cstdlib>

#include "automation/desligamento.h"
#include "automation/radio.h"
#include "platform/config/config.h"
#include "platform/relogio/relogio.h"
#include "tests/midia/apoio.h"

namespace {

class Radio : public TesteMidia {
protected:
    // o minuto do desligamento é lido uma vez, antes de tudo
    void SetUp() override {
        setenv("SINTONIZA_MINUTO_MS", "3000", 1);
        TesteMidia::SetUp();
    }
    void TearDown() override {
        cancelaDesligamento();
        paraRadio();
        std::string erro;
        gravaConfig(Config::volumeRadio, "100", erro);
        TesteMidia::TearDown();
    }
    // Toca a rádio de teste até as primeiras amostras e mais um segundo.
    void toca() {
        std::string erro;
        ASSERT_TRUE(tocaEstacao({"Teste", enderecoRadio("/radio.mp3"), ""}, erro)) << erro;
        ASSERT_TRUE(esperaAviso(TipoAvisoMidia::tocando, 8000));
        bombeia(1000);
    }
    // O nível do último meio segundo gravado.
    double nivelAgora() {
        std::vector<int16_t> s = amostras();
        return s.size() > 11025 ? rms(s, s.size() - 11025, s.size()) : 0;
    }
};

TEST_F(Radio, VolumeMudaONivelEFicaGuardado) {
    toca();
    double cheio = nivelAgora();
    ASSERT_GT(cheio, 8000);
    defineVolumeRadio(0.5);
    bombeia(1500);
    EXPECT_NEAR(nivelAgora() / cheio, 0.5, 0.08);
    EXPECT_EQ(leConfig(Config::volumeRadio), "50");
    defineVolumeRadio(0);
    bombeia(1500);
    EXPECT_LT(nivelAgora(), 200);
    // a próxima estação começa no volume guardado
    defineVolumeRadio(0.3);
    paraRadio();
    toca();
    EXPECT_NEAR(nivelAgora() / cheio, 0.3, 0.08);
}

TEST_F(Radio, PausaCalaERetomaReconecta) {
    toca();
    ASSERT_TRUE(pausaRadio());
    EXPECT_EQ(estadoRadio(), EstadoRadio::pausada);
    bombeia(300);
    size_t pausado = amostras().size();
    bombeia(1000);
    EXPECT_LT(amostras().size(), pausado + 2205) << "a rádio pausada não manda som";
    ASSERT_TRUE(retomaRadio());
    EXPECT_EQ(estadoRadio(), EstadoRadio::tocando);
    ASSERT_TRUE(esperaAviso(TipoAvisoMidia::tocando, 8000));
    bombeia(1000);
    EXPECT_GT(nivelAgora(), 8000);
}

// Com SINTONIZA_MINUTO_MS=3000, 1 minuto são 3 s e o esmaecimento, 500 ms.
TEST_F(Radio, DesligamentoEsmaeceEPara) {
    ASSERT_EQ(minutoDesligamentoMs(), 3000);
    toca();
    double cheio = nivelAgora();
    programaDesligamento(1);
    EXPECT_GT(restanteDesligamentoMs(), 2500);
    int64_t fim = relogioMs() + 6000;
    while (estadoRadio() != EstadoRadio::parada && relogioMs() < fim) bombeia(20);
    ASSERT_EQ(estadoRadio(), EstadoRadio::parada);
    EXPECT_EQ(restanteDesligamentoMs(), -1);
    // no fim do som gravado o nível desce até quase nada antes de parar
    std::vector<int16_t> s = amostras();
    ASSERT_GT(s.size(), 22050u);
    auto [inicio, ultimo] = trechoComSom(s, s.size() - 22050, 500);
    ASSERT_LT(inicio, ultimo);
    EXPECT_NEAR(rms(s, inicio, inicio + 2205) / cheio, 1, 0.15);
    EXPECT_LT(rms(s, ultimo - 2205, ultimo), cheio * 0.3);
    EXPECT_NEAR(volumeRadio(), 1.0, 0.001) << "o volume guardado não muda";
}

TEST_F(Radio, DesligamentoCanceladoNaoPara) {
    toca();
    programaDesligamento(1);
    ASSERT_TRUE(cancelaDesligamento());
    EXPECT_FALSE(cancelaDesligamento());
    bombeia(3500);
    EXPECT_EQ(estadoRadio(), EstadoRadio::tocando);
}

}  // namespace
