// Os lugares do SAPI 5 e 5.4 sobre um Speech Dispatcher de verdade (o do
// teste, sem placa de som) e sobre servidores que não respondem: falar até o
// fim, a tecla que cancela, a escolha da voz, a velocidade e o tom, e a volta
// à voz gravada quando não há servidor ou ele some.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "console/OvCrt.h"
#include "platform/ambiente/ambiente.h"
#include "platform/laco/laco.h"
#include "platform/teclas/teclas.h"
#include "speech/OVSAPI54.h"
#include "speech/ovSapi5.h"
#include "speech/ovfala.h"
#include "speech/ovsapi.h"
#include "speech/ovwav.h"
#include "tests/vozes/apoio_vozes.h"

namespace {

std::string textoLongo() {
    std::string t;
    for (int i = 0; i < 40; ++i) t += "Esta \xE9 uma frase longa para testar o cancelamento da fala no meio. ";
    return t;
}

class Dispatcher : public ::testing::Test {
protected:
    void SetUp() override {
        pastaTeste();
        opcoes().audio = "nulo";
        reiniciaWav();
        reiniciaFala();
        reiniciaServidorFala();
        descartaTeclas();
        prazosVoz() = PrazosVoz{};
    }
    void TearDown() override {
        descartaTeclas();
        terminaFala();
        prazosVoz() = PrazosVoz{};
    }
    static void inicia(const std::string& servfala) {
        escreveOuvira("[TRADUTOR]\nSAPI=S\n[SERVFALA]\n" + servfala);
        iniciaFala(3, "");
    }
    static bool esperaFim() {
        for (int i = 0; i < 1000 && falando(); ++i) esperaMensagem(10);
        return !falando();
    }
    template <class F>
    static bool espera(F condicao) {
        for (int i = 0; i < 500 && !condicao(); ++i) esperaMs(10);
        return condicao();
    }
};

TEST_F(Dispatcher, FalaAteOFimNoClienteDoTipo) {
    ServidorDeFala servidor;
    ASSERT_TRUE(servidor.ok());
    struct Caso {
        const char* tipo;
        ClienteFala* cliente;
        const char* conexao;
    } casos[] = {
        {"", &ovSapi5::cliente(), ":sintoniza:sapi5\""},
        {"5", &ovSapi5::cliente(), ":sintoniza:sapi5\""},
        {"54", &OVSAPI54::cliente(), ":sintoniza:sapi54\""},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipo);
        inicia(std::string("TIPOSAPI=") + c.tipo + "\n");
        ASSERT_FALSE(vozGravadaAtiva());
        EXPECT_TRUE(servidor.esperaNoRegistro(c.conexao));
        std::string caso = std::to_string(++n);
        fala("Primeira fala n\xFAmero " + caso);
        fala("e a segunda " + caso);  // espera o fim da primeira
        ASSERT_TRUE(esperaFim());
        EventosVoz& e = c.cliente->eventos();
        EXPECT_EQ(e.inicios, 2);
        EXPECT_EQ(e.fins, 2);
        EXPECT_EQ(e.cancelamentos, 0);
        ASSERT_TRUE(servidor.esperaNoRegistro("DATA:|e a segunda " + caso));
        std::string reg = servidor.registro();
        size_t a = reg.find("DATA:|Primeira fala n\xC3\xBAmero " + caso);  // UTF-8 no servidor
        EXPECT_LT(a, reg.find("DATA:|e a segunda " + caso));
        terminaFala();
    }
    EXPECT_TRUE(registroTem("voz", "tipo 54 (Speech Dispatcher) em " + servidor.endereco().substr(12)));
}

TEST_F(Dispatcher, VozVelocidadeETomNasFaixasDoServidor) {
    ServidorDeFala servidor;
    ASSERT_TRUE(servidor.ok());
    struct Caso {
        const char* servfala;
        const char* voz;    // a voz escolhida
        const char* comandos[3];  // o que o servidor recebeu
        const char* ausentes[2];  // o que não recebeu
    } casos[] = {
        {"VOZ=2\nVELOCIDADE=3\nTOM=-2\n", "Portuguese (Portugal)",
         {"SET SELF SYNTHESIS_VOICE Portuguese (Portugal)", "SET SELF RATE 30", "SET SELF PITCH -20"}, {}},
        // voz além das de português: a primeira, na velocidade do servidor
        {"VOZ=3\nVELOCIDADE=5\n", "Portuguese (Brazil)", {"SET SELF SYNTHESIS_VOICE Portuguese (Brazil)"},
         {"SET SELF RATE"}},
        // sem voz: a do servidor para pt-BR, sem lista e na velocidade do servidor
        {"VELOCIDADE=5\nTOM=4\n", "a do servidor para pt-BR", {"SET SELF LANGUAGE pt-BR", "SET SELF PITCH 40"},
         {"SET SELF RATE", "LIST SYNTHESIS_VOICES"}},
        {"VOZ=1\nVELOCIDADE=-4\n", "a do servidor para pt-BR", {"SET SELF RATE -40"}, {"SET SELF PITCH"}},
        // acima de 10 a camada zera; o tom fora de -10..10 fica o do servidor
        {"VOZ=1\nVELOCIDADE=12\nTOM=120\n", "a do servidor para pt-BR", {}, {"SET SELF RATE", "SET SELF PITCH"}},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.servfala);
        size_t antes = servidor.registro().size();
        inicia(std::string("TIPOSAPI=5\n") + c.servfala);
        ASSERT_FALSE(vozGravadaAtiva());
        EXPECT_EQ(ovSapi5::cliente().vozEscolhida(), c.voz);
        std::string marca = "fala do caso " + std::to_string(++n);
        fala(marca);
        ASSERT_TRUE(esperaFim());
        // o servidor escreve o registro aos poucos: o que veio antes da fala já está lá
        ASSERT_TRUE(servidor.esperaNoRegistro("DATA:|" + marca));
        std::string reg = servidor.registro().substr(antes);
        for (const char* cmd : c.comandos) {
            if (cmd) {
                EXPECT_NE(reg.find(std::string("DATA:|") + cmd), std::string::npos) << cmd;
            }
        }
        for (const char* cmd : c.ausentes) {
            if (cmd) {
                EXPECT_EQ(reg.find(cmd), std::string::npos) << cmd;
            }
        }
        terminaFala();
    }
    std::vector<std::string> pt = {"Portuguese (Brazil)", "Portuguese (Portugal)"};
    inicia("TIPOSAPI=5\nVOZ=2\n");
    EXPECT_EQ(ovSapi5::cliente().vozesPortugues(), pt);
}

TEST_F(Dispatcher, TeclaCancelaNoMeioDaFrase) {
    ServidorDeFala servidor;
    ASSERT_TRUE(servidor.ok());
    inicia("TIPOSAPI=5\n");
    ASSERT_FALSE(vozGravadaAtiva());
    EventosVoz& e = ovSapi5::cliente().eventos();
    fala(textoLongo());
    ASSERT_TRUE(espera([&] { return e.inicios > 0; }));
    ASSERT_TRUE(falando());
    poeTecla('x');
    EXPECT_FALSE(falando());  // vê a tecla e para
    ASSERT_TRUE(espera([&] { return e.cancelamentos > 0; }));
    EXPECT_EQ(e.fins, 0);
    EXPECT_TRUE(servidor.esperaNoRegistro("DATA:|CANCEL SELF"));
    // com a tecla esperando, a próxima fala não vai ao servidor
    fala("depois da tecla");
    leTecla();
    fala("depois de ler a tecla");
    ASSERT_TRUE(esperaFim());
    ASSERT_TRUE(servidor.esperaNoRegistro("DATA:|depois de ler a tecla"));
    EXPECT_EQ(servidor.registro().find("depois da tecla"), std::string::npos);
    EXPECT_EQ(e.fins, 1);
}

TEST_F(Dispatcher, SemServidorFicaAVozGravada) {
    setenv("SPEECHD_ADDRESS", ("unix_socket:" + pastaTeste() + "/nada.sock").c_str(), 1);
    inicia("TIPOSAPI=54\n");
    EXPECT_TRUE(vozGravadaAtiva());
    EXPECT_TRUE(registroTem("voz", "tipo 54 (Speech Dispatcher) n\xE3o partiu: nenhum servidor de fala em "));
    unsetenv("SPEECHD_ADDRESS");
}

TEST_F(Dispatcher, ServidorQueNaoRespondeNaoPrendeOPrograma) {
    prazosVoz().conexao = 300;
    prazosVoz().resposta = 300;
    ServidorFalso mudo(ServidorFalso::mudo);
    setenv("SPEECHD_ADDRESS", mudo.endereco().c_str(), 1);
    inicia("TIPOSAPI=5\n");
    EXPECT_TRUE(vozGravadaAtiva());
    EXPECT_TRUE(registroTem("voz", "n\xE3o respondeu"));
    unsetenv("SPEECHD_ADDRESS");
}

// Responde ao início e emudece na primeira fala: o cliente desiste e a voz gravada volta.
TEST_F(Dispatcher, ServidorQueEmudeceNaFalaDevolveAVozGravada) {
    prazosVoz().resposta = 300;
    ServidorFalso falso(ServidorFalso::calaNaFala);
    setenv("SPEECHD_ADDRESS", falso.endereco().c_str(), 1);
    inicia("TIPOSAPI=5\n");
    ASSERT_FALSE(vozGravadaAtiva());
    fala("uma fala que nunca volta");
    ASSERT_TRUE(esperaFim());
    EXPECT_TRUE(servidorPerdido());
    fala("a voz gravada");
    EXPECT_TRUE(vozGravadaAtiva());
    EXPECT_TRUE(registroTem("voz", "perdido: o servidor de fala parou de responder"));
    EXPECT_TRUE(registroTem("voz", "de volta \xE0 voz gravada"));
    unsetenv("SPEECHD_ADDRESS");
}

// Aceita as falas e nunca começa (como um servidor sem saída de som): a voz gravada volta.
TEST_F(Dispatcher, ServidorQueNaoComecaAFalarDevolveAVozGravada) {
    prazosVoz().inicio = 200;
    ServidorFalso falso(ServidorFalso::semInicio);
    setenv("SPEECHD_ADDRESS", falso.endereco().c_str(), 1);
    inicia("TIPOSAPI=5\n");
    ASSERT_FALSE(vozGravadaAtiva());
    fala("primeira");
    ASSERT_TRUE(esperaFim());
    fala("pela voz gravada");
    EXPECT_TRUE(vozGravadaAtiva());
    EXPECT_EQ(falso.falasRecebidas(), 1);
    EXPECT_TRUE(registroTem("voz", "perdido: o servidor de fala n\xE3o come\xE7ou a falar"));
    unsetenv("SPEECHD_ADDRESS");
}

// Começa e nunca avisa o fim: a fala tem prazo, e o servidor segue em uso.
TEST_F(Dispatcher, FimQueNaoVemTemPrazo) {
    prazosVoz().fimBase = 200;
    prazosVoz().fimPorLetra = 0;
    ServidorFalso falso(ServidorFalso::semFim);
    setenv("SPEECHD_ADDRESS", falso.endereco().c_str(), 1);
    inicia("TIPOSAPI=5\n");
    ASSERT_FALSE(vozGravadaAtiva());
    fala("primeira");
    fala("segunda");  // não espera para sempre pela primeira
    ASSERT_TRUE(esperaFim());
    EXPECT_EQ(falso.falasRecebidas(), 2);
    EXPECT_GE(falso.cancelamentos(), 1);  // a fala dada por terminada é cancelada lá
    EXPECT_TRUE(registroTem("voz", "o fim da fala n\xE3o veio"));
    EXPECT_FALSE(vozGravadaAtiva());
    unsetenv("SPEECHD_ADDRESS");
}

TEST_F(Dispatcher, ServidorQueCaiDevolveAVozGravada) {
    ServidorDeFala servidor;
    ASSERT_TRUE(servidor.ok());
    inicia("TIPOSAPI=5\n");
    ASSERT_FALSE(vozGravadaAtiva());
    fala("antes da queda");
    ASSERT_TRUE(esperaFim());
    servidor.derruba();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    fala("na queda");
    esperaFim();
    fala("depois da queda");
    EXPECT_TRUE(vozGravadaAtiva());
    EXPECT_TRUE(registroTem("voz", "a conex\xE3o com o servidor de fala caiu"));
}

TEST_F(Dispatcher, ArquivoNaoESuportado) {
    ServidorDeFala servidor;
    ASSERT_TRUE(servidor.ok());
    EXPECT_FALSE(servidorInicia(1, 0, 0, "c:\\fala5.wav", 5));
    EXPECT_TRUE(registroTem("voz", "n\xE3o grava em arquivo"));
}

}  // namespace
