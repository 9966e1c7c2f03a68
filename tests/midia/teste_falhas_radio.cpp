// As falhas de uma rádio ditas pela causa, contra a rádio de teste em
// 127.0.0.1: a que nunca responde, a que fecha na hora, a que redireciona sem
// fim; a lista que chega pingando tem prazo e o Esc desiste dela; o "play" de
// um apelido que não existe diz o apelido; os títulos chegam sem controles.
#include <chrono>

#include "automation/radioFalada.h"
#include "platform/teclas/teclas.h"
#include "platform/texto/texto.h"
#include "tests/midia/apoio.h"

namespace {

using Relogio = std::chrono::steady_clock;

class FalhasDaRadio : public TesteMidia {};

int64_t segundosDesde(Relogio::time_point t) {
    return std::chrono::duration_cast<std::chrono::seconds>(Relogio::now() - t).count();
}

struct CasoCausa {
    const char* caminho;
    const char* mensagem;
};

}  // namespace

TEST_F(FalhasDaRadio, CadaFalhaDizACausaComOsLimitesDeSempre) {
    const CasoCausa casos[] = {
        {"/calado", "A rádio não respondeu."},
        {"/fecha", "A rádio fechou a conexão sem responder."},
        {"/laco", "A rádio redireciona sem fim."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caminho);
        std::string url = enderecoRadio(c.caminho);
        // pelo MCI (o open espera a pré-rolagem) e pela rádio (o aviso de erro)
        EXPECT_EQ(enviaMci("open " + url + " alias x"), ansi(std::string("erro: ") + c.mensagem));
        enviaMci("close x");
        std::string erro, texto;
        ASSERT_TRUE(tocaRadio(url, erro)) << erro;
        ASSERT_TRUE(esperaAviso(TipoAvisoMidia::erro, 25000, &texto));
        EXPECT_EQ(texto, ansi(c.mensagem));
        paraRadio();
    }
}

TEST_F(FalhasDaRadio, PlayDeApelidoQueNaoAbriuDizOApelido) {
    std::string url = enderecoRadio("/nao.mp3");
    EXPECT_EQ(enviaMci("open " + url + " alias a"), ansi("erro: Endereço da rádio não encontrado."));
    EXPECT_EQ(enviaMci("play a"), ansi("erro: apelido desconhecido: a"));
    EXPECT_EQ(enviaMci("status a mode"), ansi("erro: apelido desconhecido: a"));
    // um arquivo que falta continua sendo um arquivo que falta
    EXPECT_EQ(enviaMci("play c:\\nao\\existe.wav"), ansi("erro: Arquivo de som não encontrado."));
    EXPECT_EQ(enviaMci("play falta.wav"), ansi("erro: Arquivo de som não encontrado."));
}

TEST_F(FalhasDaRadio, TitulosIcySemCaracteresDeControle) {
    ASSERT_EQ(enviaMci("open " + enderecoRadio("/titulo-sujo.mp3") + " alias t").rfind("erro", 0), std::string::npos);
    ASSERT_EQ(enviaMci("play t"), "");
    std::string titulo;
    for (int i = 0; i < 40 && titulo.find("Faixa") == std::string::npos; ++i) {
        bombeia(250);
        titulo = enviaMci("status t title");
    }
    // "\x01Faixa\tN\x1b[2J\x7f fim": cada controle vira um branco e os das pontas caem
    ASSERT_GE(titulo.size(), 8u);
    EXPECT_EQ(titulo.substr(0, 6), "Faixa ");
    EXPECT_EQ(titulo.substr(7), " [2J  fim");
    for (unsigned char ch : titulo) EXPECT_FALSE(ch < 32 || ch == 127) << static_cast<int>(ch);
    enviaMci("close t");
}

TEST_F(FalhasDaRadio, ListaPingadaTemDezSegundosParaChegarInteira) {
    // a lista tem uns 40 bytes, um por segundo
    auto antes = Relogio::now();
    std::string erro;
    int id = abreMidia(enderecoRadio("/lista-pingada.m3u"), erro);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(erro, ansi("Não foi possível baixar a lista da rádio."));
    // o prazo é de 10 s; a folga é para uma máquina carregada
    EXPECT_LE(segundosDesde(antes), 16);
}

TEST_F(FalhasDaRadio, EscDesisteDaListaQueChega) {
    descartaTeclas();
    guardaTecla(27, 0);
    auto antes = Relogio::now();
    EXPECT_FALSE(tocaEstacaoFalada({"Pingada", enderecoRadio("/lista-pingada.m3u"), ""}));
    EXPECT_LE(segundosDesde(antes), 4);
    EXPECT_EQ(teclasNoBuffer(), 0);  // o Esc foi usado para desistir
    EXPECT_FALSE(radioAtiva());
    AvisoMidia a;
    EXPECT_FALSE(proximoAvisoMidia(a));  // nada a dizer: quem desistiu sabe
    // uma outra tecla esperando não desiste: fica para quem lê depois
    guardaTecla('k', 0);
    EXPECT_TRUE(tocaEstacaoFalada({"Lista", enderecoRadio("/lista.m3u"), ""}));
    EXPECT_EQ(teclasNoBuffer(), 1);
    descartaTeclas();
    paraRadio();
}
