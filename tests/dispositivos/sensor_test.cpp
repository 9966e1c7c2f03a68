// SENSOR: a matriz de chaves falsa ligada como a de verdade (linhas nos bits
// de dados, colunas nos de status), e a porta ppdev que não abre.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "automation/sensor.h"
#include "console/OvCrt.h"
#include "speech/ovfala.h"
#include "speech/tons.h"
#include "tests/dispositivos/apoio.h"

namespace {

// O tocador da fala trocado por um que só conta os sons em memória do tamanho do bip.
int bips = 0;
size_t tamanhoBip = 0;
int tocaArquivoFalso(const std::string&) { return 0; }
int tocaMemoriaFalso(const uint8_t*, size_t n) {
    if (n == tamanhoBip) ++bips;
    return 0;
}
bool tocandoFalso() { return false; }
void paraFalso() {}
const TocadorFala tocadorFalso{tocaArquivoFalso, tocaMemoriaFalso, tocandoFalso, paraFalso};

class Sensor : public ::testing::Test {
protected:
    void SetUp() override {
        escolheFrente(TipoConsole::texto);
        escreveOuvira("");
        tamanhoBip = imagemBip().size();
        bips = 0;
        defineTocadorFala(&tocadorFalso);
        reiniciaSensor();
        matriz = nullptr;
        defineFabricaPorta([this](const std::string& dispositivo) {
            dispositivoPedido = dispositivo;
            auto m = std::make_unique<MatrizChaves>();
            matriz = m.get();
            for (int n : fechadasNoInicio) m->defineChave(n, true);
            if (!falha.empty()) m->defineFalha(falha);
            return m;
        });
    }
    void TearDown() override {
        reiniciaSensor();
        defineFabricaPorta(nullptr);
        defineTocadorFala(nullptr);
    }
    // SENSOR v: o valor de v (vazio quando o comando falha).
    std::string sensor(std::string* saida = nullptr) { return roda("SENSOR", "v", saida) ? valorLetra('V') : ""; }

    MatrizChaves* matriz = nullptr;
    std::vector<int> fechadasNoInicio;
    std::string falha;
    std::string dispositivoPedido;
};

TEST_F(Sensor, CadaChaveDeCadaLinhaEAPrimeiraFechada) {
    ASSERT_EQ(sensor(), "0");
    ASSERT_NE(matriz, nullptr);
    EXPECT_EQ(dispositivoPedido, "/dev/parport0");
    for (int n = 1; n <= 32; ++n) {
        SCOPED_TRACE(n);
        matriz->abreTodas();
        matriz->defineChave(n, true);
        EXPECT_EQ(sensor(), std::to_string(n));
    }
    struct Caso {
        std::vector<int> fechadas;
        const char* esperado;
    };
    const Caso casos[] = {{{}, "0"}, {{7, 20}, "7"}, {{32, 4}, "4"}, {{29, 30, 31, 32}, "29"}, {{9, 12, 2}, "2"}};
    for (const Caso& c : casos) {
        matriz->abreTodas();
        for (int n : c.fechadas) matriz->defineChave(n, true);
        EXPECT_EQ(sensor(), c.esperado);
    }
    // cada SENSOR varre as oito linhas (a abertura leu o repouso uma vez)
    int antes = matriz->leituras();
    sensor();
    EXPECT_EQ(matriz->leituras() - antes, 8);
}

TEST_F(Sensor, ChaveJaFechadaNoInicioELidaCertoDepois) {
    fechadasNoInicio = {4, 13};
    EXPECT_EQ(sensor(), "4");
    matriz->defineChave(4, false);
    EXPECT_EQ(sensor(), "13");
    matriz->defineChave(13, false);
    EXPECT_EQ(sensor(), "0");
}

TEST_F(Sensor, PortaQueNaoAbreDizQueNaoEstaDisponivelACadaVez) {
    falha = "sem porta";
    escreveOuvira("[OUVIRA]\nPORTAPARALELA=/dev/parport3\n");
    std::string saida;
    EXPECT_EQ(sensor(&saida), "0");
    EXPECT_EQ(saida, "/dev/parport3 não disponível.\n");
    EXPECT_EQ(bips, 1);
    EXPECT_FALSE(sensorDisponivel());
    EXPECT_EQ(sensor(&saida), "0");
    EXPECT_EQ(saida, "/dev/parport3 não disponível.\n");
    EXPECT_EQ(bips, 2);
    // a porta aparece: a próxima SENSOR a abre e fica com ela
    falha.clear();
    fechadasNoInicio = {};
    EXPECT_EQ(sensor(&saida), "0");
    EXPECT_EQ(saida, "");
    EXPECT_TRUE(sensorDisponivel());
    matriz->defineChave(21, true);
    EXPECT_EQ(sensor(), "21");
    EXPECT_EQ(bips, 2);
}

TEST_F(Sensor, SemVariavelFalhaDepoisDeAbrir) {
    EXPECT_FALSE(roda("SENSOR", ""));
    EXPECT_TRUE(sensorDisponivel());
    EXPECT_FALSE(roda("SENSOR", "\"texto\""));
}

// O ppdev de verdade: nenhuma máquina de teste tem porta paralela; um caminho
// que não é dela (ausente, arquivo comum, cano, pasta) não abre nem trava.
TEST_F(Sensor, PpdevSemPortaTomaOCaminhoDoNaoDisponivel) {
    defineFabricaPorta(nullptr);
    std::string comum = pastaTemporaria() + "/porta-comum";
    gravaArquivo(comum, {0});
    std::string cano = pastaTemporaria() + "/porta-cano";
    ASSERT_EQ(mkfifo(cano.c_str(), 0600), 0) << std::strerror(errno);
    for (const std::string& d : {std::string("/nao/existe/parport0"), comum, cano, pastaTemporaria()}) {
        SCOPED_TRACE(d);
        reiniciaSensor();
        escreveOuvira("[OUVIRA]\nPORTAPARALELA=" + d + "\n");
        std::string saida;
        EXPECT_EQ(sensor(&saida), "0");
        EXPECT_EQ(saida, d + " não disponível.\n");
        EXPECT_FALSE(sensorDisponivel());
    }
    // sem a configuração, a primeira porta; um caminho do Windows é traduzido
    escreveOuvira("");
    EXPECT_EQ(dispositivoSensor(), "/dev/parport0");
    escreveOuvira("[OUVIRA]\nPORTAPARALELA=Z:\\dev\\parport1\n");
    EXPECT_EQ(dispositivoSensor(), "/dev/parport1");
}

}  // namespace
