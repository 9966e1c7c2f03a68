// O despertar do SAPI 5: enquanto fala, a construção atual posta uma
// mensagem à janela a cada consulta (o laço de mensagens roda); a construção
// anterior não posta nada. Compilado nas duas, com ACORDA 1 ou 0.
#include <gtest/gtest.h>

#include "console/OvCrt.h"
#include "platform/ambiente/ambiente.h"
#include "platform/eventos/eventos.h"
#include "platform/laco/laco.h"
#include "speech/ovSapi5.h"
#include "speech/ovfala.h"
#include "speech/ovsapi.h"
#include "speech/ovwav.h"
#include "tests/vozes/apoio_vozes.h"

namespace {

int postadas = 0;

TEST(Despertar, SapiCincoAcordaAJanelaSoNaConstrucaoQueOFaz) {
    pastaTeste();
    opcoes().audio = "nulo";
    reiniciaWav();
    ServidorDeFala servidor;
    ASSERT_TRUE(servidor.ok());
    escreveOuvira("[TRADUTOR]\nSAPI=S\n[SERVFALA]\nTIPOSAPI=5\n");
    iniciaFala(3, "");
    ASSERT_FALSE(vozGravadaAtiva());
    std::string longo;
    for (int i = 0; i < 40; ++i) longo += "Uma frase comprida para a fala durar. ";
    fala(longo);
    EventosVoz& e = ovSapi5::cliente().eventos();
    for (int i = 0; i < 500 && e.inicios == 0; ++i) esperaMs(10);
    ASSERT_GT(e.inicios, 0);
    instalaTratador(msgSapi5, [](intptr_t, intptr_t) { ++postadas; });
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(servidorOcupado(false));
        processaMensagens();
    }
    EXPECT_EQ(postadas, ACORDA ? 5 : 0);
    instalaTratador(msgSapi5, nullptr);
    paraFala();
    terminaFala();
}

}  // namespace
