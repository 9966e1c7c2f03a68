// A construção anterior: sempre o dispositivo padrão e nada de pasta "rapido".
#include "platform/audio/wav.h"
#include "speech/ovwav.h"
#include "tests/som/apoio.h"

namespace {

class Anterior : public TesteSom {};

TEST_F(Anterior, IgnoraSaidaDeAudio) {
    std::vector<std::string> nomes;
    listaDispositivos(nomes);
    ASSERT_FALSE(nomes.empty());
    defineSaidaDeAudio(nomes[0]);
    reiniciaWav();
    EXPECT_EQ(dispositivoSaida(), -1);
}

TEST_F(Anterior, ModoCorteNaoProcuraAPastaRapido) {
    std::vector<uint8_t> lento = pulsos8(6000, 40);
    escreveArquivoWin("C:\\sons\\ola.wav", imagemWav(11025, 8, 1, lento));
    escreveArquivoWin("C:\\sons\\rapido\\ola.wav", imagemWav(11025, 8, 1, padrao8(3000)));
    defineModoCorte(true);
    ASSERT_EQ(tocaWav("C:\\sons\\ola.wav"), 0);
    auto blocos = blocosRastreados();
    ASSERT_EQ(blocos.size(), 1u);
    // o arquivo original, encurtado: o pico da onda original (230) está lá
    EXPECT_LT(blocos[0].dados.size(), 3600u);
    EXPECT_EQ(blocos[0].dados[200], 230);
}

}  // namespace
