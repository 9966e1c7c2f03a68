// O motor inteiro: partida com os arquivos e os seus erros, a fala num WAV,
// o adaptador do despachante (tipo 3) com as configurações de MARELATTS, o
// som pelo tocador (--audio=arquivo:) e a tecla que cala.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <string>
#include <vector>

#include "console/OvCrt.h"
#include "platform/ambiente/ambiente.h"
#include "platform/audio/audio.h"
#include "platform/caminhos/caminhos.h"
#include "platform/laco/laco.h"
#include "platform/registro/registro.h"
#include "platform/teclas/teclas.h"
#include "speech/ovsapi.h"
#include "speech/ovwav.h"
#include "speech/saidaFala.h"
#include "tests/motor/apoio.h"
#include "tts/kitVoz.h"
#include "tts/mbrola.h"
#include "tts/saidaVoz.h"
#include "tts/uttsMarela.h"
#include "tts/uttsProsodia.h"

namespace {

const char* const frase = "Bom dia. Esta \xE9 a voz do motor portugu\xEAs, com 25 palavras.";

class Motor : public ::testing::Test {
protected:
    void SetUp() override {
        pastaTemporaria();
        reiniciaMarela();
        escreveOuvira("");
        definePastasMbrola({"/nao/existe"});  // o substituto, mesmo com o MBROLA instalado
        defineProgramaMbrola("");
        registro = pastaTemporaria() + "/registro.txt";
        std::remove(registro.c_str());
        abreRegistro(registro);
        opcoes().audio = "nulo";
        reiniciaWav();
        descartaTeclas();
    }
    void TearDown() override {
        defineSaidaVoz(&saidaDaFala);
        rastreiaBlocosAudio(false);
        reiniciaMarela();
        definePastasMbrola({});
        fechaRegistro();
        descartaTeclas();
        opcoes().audio = "nulo";
        reiniciaWav();
    }
    // Os arquivos do kit como caminhos Windows, menos os trocados.
    bool inicia(const std::string& regras = arquivoKitWin("portug.nrl"),
                const std::string& excecoes = arquivoKitWin("portug.exc"),
                const std::string& difones = arquivoKitWin("portug.dfn"),
                const std::string& prosodia = arquivoKitWin("portug.pro"),
                const std::string& abreviaturas = arquivoKitWin("portug.abr")) {
        instalaKitVoz();  // o banco em c:\\ovbase\\marelatts
        return ttsInicia("br4", regras, excecoes, difones, prosodia, abreviaturas);
    }
    std::string registro;
};

TEST_F(Motor, ErrosDePartida) {
    const std::string falta = "c:\\nao\\existe";
    struct Caso {
        int arquivo;  // qual dos cinco falta
        const char* erro;
    };
    const Caso casos[] = {
        {0, "Erro na base de dados de portugu\xEAs"}, {1, "Erro na base de dados de portugu\xEAs"},
        {2, "Erro no arquivo de pros\xF3""dia"},      {3, "Erro no arquivo de pros\xF3""dia"},
        {4, "Erro no arquivo de abreviaturas"},
    };
    for (const auto& c : casos) {
        std::vector<std::string> a = {arquivoKitWin("portug.nrl"), arquivoKitWin("portug.exc"),
                                      arquivoKitWin("portug.dfn"), arquivoKitWin("portug.pro"),
                                      arquivoKitWin("portug.abr")};
        a[c.arquivo] = falta;
        EXPECT_FALSE(inicia(a[0], a[1], a[2], a[3], a[4])) << c.arquivo;
        EXPECT_STREQ(ttsErro, c.erro) << c.arquivo;
        EXPECT_FALSE(mbrolaCarregada()) << "a falha solta o MBROLA";
        EXPECT_FALSE(ttsFala("nada"));
    }
    // o erro chega ao registro; o aviso do carregador da prosódia chega ao usuário
    const std::string r = leArquivoHost(registro);
    EXPECT_NE(r.find("motor: Erro no arquivo de abreviaturas"), std::string::npos) << r;
    EXPECT_NE(r.find("Configura\xC3\xA7\xC3\xA3o da pros\xC3\xB3" "dia n\xC3\xA3o foi achada"), std::string::npos) << r;
    // sem o banco: falha sem texto
    ASSERT_TRUE(inicia());
    EXPECT_STREQ(ttsErro, "");
    ttsTermina();
    const std::string banco = raizC() + "/ovbase/marelatts/br4";
    ASSERT_EQ(std::rename(banco.c_str(), (banco + ".fora").c_str()), 0);
    EXPECT_FALSE(ttsInicia("br4", arquivoKitWin("portug.nrl"), arquivoKitWin("portug.exc"),
                           arquivoKitWin("portug.dfn"), arquivoKitWin("portug.pro"), arquivoKitWin("portug.abr")));
    EXPECT_STREQ(ttsErro, "");
    std::rename((banco + ".fora").c_str(), banco.c_str());
}

TEST_F(Motor, FalaNumArquivo) {
    const std::string wav = pastaTemporaria() + "/saida.wav";
    ttsDefineSaida(caminhoWindows(wav));
    ASSERT_TRUE(inicia());
    EXPECT_EQ(leArquivoHost(wav).size(), 44u);  // o cabeçalho já na partida
    EXPECT_TRUE(ttsFala(frase));
    EXPECT_FALSE(ttsFalando());  // gravando: nunca "falando"
    EXPECT_TRUE(ttsFala("   "));
    ttsTermina();
    Som s = leWav(wav);
    EXPECT_EQ(s.taxa, 16000u);
    EXPECT_EQ(s.tamanhoDeclarado, leArquivoHost(wav).size() - 44);
    // a frase tem uns quatro segundos, com som e com o tom da prosódia
    EXPECT_GT(s.amostras.size(), 16000u * 3);
    EXPECT_LT(s.amostras.size(), 16000u * 8);
    EXPECT_GT(duracaoComSom(s.amostras, 16000), 2500);
    // arquivo que não pode ser criado
    ttsDefineSaida("c:\\nao\\existe\\pasta\\x.wav");
    EXPECT_FALSE(inicia());
    EXPECT_STREQ(ttsErro, "Arquivo de sa\xED""da n\xE3o pode ser criado");
}

// A primeira linha de um fonema: duração e frequência do alvo.
void linhaDoFonema(const std::vector<std::string>& linhas, const std::string& nome, int& ms, int& hz) {
    ms = hz = -1;
    for (const auto& l : linhas)
        if (l.rfind(nome + " ", 0) == 0) {
            int pos;
            if (std::sscanf(l.c_str() + nome.size(), "%d %d %d", &ms, &pos, &hz) < 3) hz = 0;
            return;
        }
}

TEST_F(Motor, FatoresDoAdaptador) {
    // tom 11 dobra as frequências; velocidade 3 dá 0,8 - 3/15 das durações
    ASSERT_TRUE(marelaInicia(0, 3, 11, ""));
    int ms, hz;
    linhaDoFonema(linhasFonemas("casa"), "k", ms, hz);
    const int k = duracaoFonema("k");
    ASSERT_GT(k, 0);
    EXPECT_EQ(ms, static_cast<int>(k * 100 * (0.8 - 3 / 15.0)) / 100);
    const int hzDobro = hz;
    ttsTermina();
    ASSERT_TRUE(marelaInicia(0, 0, 0, ""));
    linhaDoFonema(linhasFonemas("casa"), "k", ms, hz);
    EXPECT_EQ(ms, static_cast<int>(k * 100 * 0.8) / 100);
    ASSERT_GT(hz, 0);
    EXPECT_NEAR(hzDobro, 2 * hz, 1);
}

TEST_F(Motor, DespachanteEConfiguracoes) {
    // MARELATTS: pasta e nome base próprios; "@@\" é a pasta de configurações
    const std::string pasta = pastaTemporaria() + "/config/Ouvira/dados";
    for (const char* ext : {".nrl", ".exc", ".abr", ".pro", ".dfn"})
        escreveArquivoHost(pasta + "/outro" + ext, leArquivoHost(pastaKitMotor() + "/portug" + ext));
    escreveOuvira("[MARELATTS]\nDIR=@@\\dados\nBASE=outro\n");
    ASSERT_TRUE(servidorInicia(0, 0, 0, "", 3));
    EXPECT_EQ(tipoServidor(), 3);
    EXPECT_EQ(configMarela().base, "outro");
    EXPECT_EQ(caminhoHost(configMarela().pasta + "outro.nrl"), pasta + "/outro.nrl");
    EXPECT_FALSE(servidorOcupado(false));  // voltou só depois de livre
    servidorTermina();
    // as configurações são lidas uma vez por processo
    escreveOuvira("[MARELATTS]\nBASE=nenhum\n");
    ASSERT_TRUE(servidorInicia(0, 0, 0, "", 3));
    servidorTermina();
    // lidas de novo: o nome base que não existe faz a partida falhar
    reiniciaMarela();
    EXPECT_FALSE(servidorInicia(0, 0, 0, "", 3));
    EXPECT_NE(leArquivoHost(registro).find("motor: n\xC3\xA3o partiu: Erro na base de dados de portugu\xC3\xAAs"),
              std::string::npos);
}

size_t entregas = 0;
void teclaNaPrimeiraEntrega(size_t) {
    if (++entregas == 1) poeTecla('x');
}

TEST_F(Motor, FalaPeloTocadorEATeclaCala) {
    const std::string wav = pastaTemporaria() + "/tocado.wav";
    std::remove(wav.c_str());
    opcoes().audio = "arquivo:" + wav;
    reiniciaWav();
    ASSERT_TRUE(servidorInicia(0, 0, 0, "", 3));
    std::string longo;
    for (int i = 0; i < 6; ++i) longo += std::string(frase) + " ";
    servidorFala(longo);
    while (servidorOcupado(false)) esperaMs(10);
    const size_t inteiro = leWav(wav).amostras.size();
    // o arquivo de áudio é a 22050 Hz: a fala inteira tem mais de 15 s
    EXPECT_GT(inteiro, 22050u * 15);
    EXPECT_NE(leArquivoHost(registro).find("motor: partiu com substituto"), std::string::npos);

    // uma tecla depois do primeiro pedaço: o resto não toca, a tecla fica
    entregas = 0;
    defineAoEntregarMotor(teclaNaPrimeiraEntrega);
    servidorFala(longo);
    EXPECT_FALSE(servidorOcupado(false));
    EXPECT_TRUE(teclaPronta());
    EXPECT_EQ(entregas, 1u);
    const size_t comTecla = leWav(wav).amostras.size() - inteiro;
    EXPECT_GT(comTecla, 22050u);
    EXPECT_LT(comTecla, 22050u * 3);  // um pedaço: uns dois segundos
    EXPECT_EQ(leTecla(), 'x');
    servidorTermina();
}

// O som do motor toca na taxa e nos bits dele mesmo com os modos da voz
// gravada ligados (1,5 x a taxa, o encurtamento), e os modos ficam como estavam.
TEST_F(Motor, SomDoMotorSemOsModosDaVozGravada) {
    ASSERT_TRUE(inicia());
    rastreiaBlocosAudio(true);
    for (bool ligados : {true, false}) {
        defineModoRapido(ligados);
        defineModoCorte(ligados);
        EXPECT_TRUE(ttsFala(frase));
        while (ttsFalando()) esperaMs(10);
        const std::vector<BlocoEntregue> blocos = blocosRastreados();
        ASSERT_FALSE(blocos.empty()) << ligados;
        for (const auto& b : blocos) EXPECT_EQ(b.formato, (FormatoAudio{16000, 16, 1})) << ligados;
        EXPECT_EQ(modoRapido(), ligados);
        EXPECT_EQ(modoCorte(), ligados);
    }
}

// Um aviso do carregador da prosódia chega ao usuário escrito e falado.
TEST_F(Motor, AvisoDaProsodiaEscritoEFalado) {
    EXPECT_FALSE(carregaProsodia("c:\\nao\\existe.pro"));
    const std::string r = leArquivoHost(registro);
    const std::string aviso = "Configura\xC3\xA7\xC3\xA3o da pros\xC3\xB3" "dia n\xC3\xA3o foi achada";
    for (const std::string tipo : {"motor: ", "escreve: ", "fala: "})
        EXPECT_NE(r.find(tipo + aviso), std::string::npos) << tipo << r;
}

// Uma saída que só anota: o motor entrega a ela cada pedaço e pergunta a ela
// se a fala deve parar.
std::vector<std::vector<uint8_t>> imagensEntregues;
bool pararDepoisDaPrimeira = false;
const SaidaVoz saidaAnotadora = {
    [](const uint8_t*, size_t) { ADD_FAILURE() << "o motor n\xE3o espera o som"; },
    [](const uint8_t* imagem, size_t n) { imagensEntregues.emplace_back(imagem, imagem + n); },
    [] { return false; },
    [] {},
    [] { return pararDepoisDaPrimeira && !imagensEntregues.empty(); },
    [](std::string_view) {},
};

TEST_F(Motor, SomVaiPelaSaidaDaCamadaDeFala) {
    ASSERT_TRUE(inicia());
    rastreiaBlocosAudio(true);
    defineSaidaVoz(&saidaAnotadora);
    const std::string longo = std::string(frase) + " " + frase + " " + frase;
    imagensEntregues.clear();
    pararDepoisDaPrimeira = false;
    EXPECT_TRUE(ttsFala(longo));
    ASSERT_GT(imagensEntregues.size(), 1u);
    for (const auto& img : imagensEntregues) {
        FormatoWav f;
        size_t inicio = 0, bytes = 0;
        ASSERT_TRUE(leImagemWav(img.data(), img.size(), f, inicio, bytes));
        EXPECT_EQ(f.taxa, 16000u);
        EXPECT_EQ(f.bits, 16);
        EXPECT_EQ(f.canais, 1);
        EXPECT_EQ(inicio, 44u);
        EXPECT_EQ(bytes, img.size() - 44);
    }
    EXPECT_TRUE(blocosRastreados().empty()) << "nada vai direto ao tocador";
    // a saída diz que o usuário cortou a fala: o resto não é sintetizado
    imagensEntregues.clear();
    pararDepoisDaPrimeira = true;
    ttsFala(longo);
    EXPECT_EQ(imagensEntregues.size(), 1u);
}

// O laço de síntese com uma "biblioteca" de mentira nos pontos de entrada:
// quanto ela devolve, em que pedaços o tocador recebe.
std::vector<int> leituras;  // amostras de cada leitura depois da descarga
size_t proximaLeitura = 0;
bool descarregou = false;
int erroDaEscrita = 0;
std::vector<size_t> entregues;
void anotaEntrega(size_t bytes) { entregues.push_back(bytes); }

int escreveFalso(const char* linha) {
    if (std::string(linha).find("erro") != std::string::npos) erroDaEscrita = 1;
    return 0;
}
int descarregaFalso() {
    descarregou = true;
    return 0;
}
int leFalso(short* destino, int n) {
    if (!descarregou || proximaLeitura >= leituras.size()) return 0;
    int k = std::min(n, leituras[proximaLeitura++]);
    for (int i = 0; i < k; ++i) destino[i] = 1000;
    return k;
}
int ultimoErroFalso() { return std::exchange(erroDaEscrita, 0); }
int reiniciaFalso() { return 0; }

TEST_F(Motor, PedacosEntreguesAoTocador) {
    ASSERT_TRUE(inicia());
    write_MBR = escreveFalso;
    flush_MBR = descarregaFalso;
    read_MBR = leFalso;
    lastError_MBR = ultimoErroFalso;
    reset_MBR = reiniciaFalso;
    defineAoEntregarMotor(anotaEntrega);
    struct Caso {
        std::vector<int> leituras;
        std::vector<size_t> entregues;
    };
    const Caso casos[] = {
        {{}, {}},                                   // nenhuma amostra: nada toca
        {{50}, {256}},                              // 100 bytes: um bloco de 256, completado com zeros
        {{20000, 20000, 20000}, {40000, 40000, 40000}},  // o pedaço vai antes de passar de 64 000 bytes
        {{10000, 10000, 10000, 10000}, {60000, 20000}},
        {{64000}, {128000}},                         // uma leitura cheia cabe inteira
    };
    for (const auto& c : casos) {
        leituras = c.leituras;
        proximaLeitura = 0;
        descarregou = false;
        entregues.clear();
        EXPECT_TRUE(ttsFala("casa"));
        EXPECT_EQ(entregues, c.entregues) << c.leituras.size();
    }
    // erro do sintetizador: a fala dá falso, mas o que saiu ainda toca
    leituras = {50};
    proximaLeitura = 0;
    descarregou = false;
    entregues.clear();
    EXPECT_FALSE(ttsFala("erro"));
    EXPECT_EQ(entregues, (std::vector<size_t>{256}));
    liberaMbrola();  // os pontos de entrada falsos saem; ttsTermina não usa nenhum
}

// O MBROLA de verdade pelo motor inteiro.
TEST_F(Motor, ComOMbrolaDeVerdade) {
    definePastasMbrola({});
    ASSERT_FALSE(bancoMbrolaRegistrado("br4").empty()) << "instale mbrola e mbrola-br4: ./instala.sh testes";
    const std::string wav = pastaTemporaria() + "/mbrola.wav";
    ttsDefineSaida(caminhoWindows(wav));
    ASSERT_TRUE(inicia()) << ttsErro << leArquivoHost(registro);
    EXPECT_EQ(sintetizadorMbrola(), "mbrola");
    EXPECT_TRUE(ttsFala(frase));
    EXPECT_TRUE(ttsFala("Outra frase, logo depois."));
    ttsTermina();
    Som s = leWav(wav);
    EXPECT_EQ(s.tamanhoDeclarado, leArquivoHost(wav).size() - 44);
    EXPECT_GT(s.amostras.size(), 16000u * 4);
    EXPECT_GT(duracaoComSom(s.amostras, 16000), 3500);
}

}  // namespace
