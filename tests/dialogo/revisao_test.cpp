/*
 * Draws text on the screen, drives revisaTela with scripted keys and compares the full log of
 * speech, letters and sounds. The review position cannot be read directly, so the scripts press
 * Ctrl+K, which speaks it as line then column. Each table case also checks that the screen text
 * and the real cursor are the same afterwards. Two further tests cover copying the whole screen
 * and keeping the search text between reviews.
 */
#include "console/ovRevisao.h"

#include "dialogo_teste.h"

using namespace tecla;

namespace {

// Column comes before line here, the reverse of the spoken position: text at {80, 1} is announced
// as "1 80".
struct Trecho {
    int coluna, linha;
    std::string texto;
    uint8_t atributo = 0x0F;
};

struct CasoRevisao {
    const char* nome;
    std::vector<Trecho> tela;
    int coluna, linha;  // onde a revisão começa
    std::vector<std::string> roteiro;
    // Every list opens with the beep of entering the review and closes with the two beeps of
    // leaving it by Esc.
    std::vector<std::string> falas;
};

[[maybe_unused]] void PrintTo(const CasoRevisao& c, std::ostream* os) { *os << c.nome; }

const std::string ck = ctrlLetra('k');
const std::string bipS = "som: bip", cliqueS = "som: clique";

// Used for both key scripts and expected speech, since both are flat lists of strings.
std::vector<std::string> junta(std::initializer_list<std::vector<std::string>> l) { return teclas(l); }
std::vector<std::string> repete(const std::string& s, int n) { return std::vector<std::string>(static_cast<size_t>(n), s); }

const CasoRevisao casos[] = {
    {"DireitaPassaDaColuna80EVolta", {{80, 1, "x"}}, 80, 1, {direita, direita, ck, esc},
     {bipS, "letra: x", "letra:  ", bipS, "fala: 1 80", bipS, bipS}},
    {"AbaixoNaUltimaLinhaBipaEFica", {}, 1, 25, {abaixo, ck, esc}, {bipS, cliqueS, bipS, "fala: 25 1", bipS, bipS}},
    {"AcimaNaPrimeiraLinhaBipa", {}, 5, 1, {acima, ck, esc}, {bipS, bipS, "fala: 1 1", bipS, bipS}},
    {"AcimaLeALinhaDeCima", {{1, 4, "linha quatro"}}, 1, 5, {acima, ck, esc},
     {bipS, "fala: linha", "fala: quatro", cliqueS, "fala: 4 1", bipS, bipS}},
    {"SiglaSoletradaPalavraFaladaTracosEmTres", {{1, 2, "BCD casa 123 --------"}}, 1, 2,
     {f1, f1, f1, f1, f1, f1, esc},
     {bipS, "letra: B", "letra: C", "letra: D", "fala: casa", "fala: 123", "fala: ---", "letra: -", "letra: -",
      "letra: -", "fala: ---", "letra: -", "letra: -", "letra: -", "fala: --", "letra: -", "letra: -", bipS, bipS}},
    {"IrParaLinhaEColuna", {}, 1, 1, {f6, "0", "5", "1", "2", ck, esc},
     {bipS, "fala: Entre linha e coluna", "letra: 0", "letra: 5", "letra: 1", "letra: 2", "fala: 5 12", bipS, bipS}},
    {"IrParaComLetraBipaDuasVezes", {}, 3, 2, {f6, "a", ck, esc},
     {bipS, "fala: Entre linha e coluna", "letra: a", bipS, bipS, "fala: 2 3", bipS, bipS}},
    {"ProcuraSoAntesDoCursorBipa", {{1, 3, "alvo aqui"}}, 8, 3, junta({{f5}, texto("alvo"), {enter, ck, esc}}),
     {bipS, "fala: Qual texto", "letra: a", "letra: l", "letra: v", "letra: o", bipS, bipS, "fala: 3 8", bipS,
      bipS}},
    {"ProcuraAchaAbaixoERepete", {{1, 3, "alvo aqui"}, {5, 10, "outro alvo"}, {1, 12, "alvo"}}, 8, 3,
     junta({{f5}, texto("alvo"), {retrocesso, "o", enter, ck, ctrl(f5), ck, ctrl(f5), esc}}),
     {bipS, "fala: Qual texto", "letra: a", "letra: l", "letra: v", "letra: o", "som: _DEL", "letra: o", "letra: o",
      cliqueS, "fala: 10 11", cliqueS, "fala: 12 1", bipS, bipS, bipS, bipS}},
    {"ILLeAteOCursorEMantemPosicao", {{1, 4, "um dois tres"}}, 9, 4, {"i", "l", ck, esc},
     {bipS, "fala: um", "fala: dois", cliqueS, "fala: 4 9", bipS, bipS}},
    {"FTLeAteOFimEFicaOndeParou", {{1, 4, "um dois tres"}, {1, 6, "fim"}}, 9, 4, {"f", "t", ck, esc},
     junta({{bipS, "fala: tres", cliqueS, cliqueS, "fala: fim"}, repete(cliqueS, 20), {"fala: 25 1", bipS, bipS}})},
    {"LinhaToda", {{1, 1, "ola mundo"}}, 5, 1, {" ", "l", "l", ck, esc},
     {bipS, "fala: ola", "fala: mundo", cliqueS, "fala: ola", "fala: mundo", cliqueS, "fala: 1 5", bipS, bipS}},
    {"ComandosInvalidos", {}, 1, 1, {"x", "y", "i", "x", "=", esc},
     {bipS, bipS, cliqueS, bipS, bipS, cliqueS, bipS, bipS, cliqueS, bipS, bipS, bipS}},
    {"CamposPorSeparadorEAtributo",
     {{1, 7, "Nome: Joao|Idade: 30"}, {30, 7, "abc", 0x1F}, {33, 7, " def", 0x0F}}, 1, 7,
     {tab, ck, tab, ck, shiftTab, ck, f6, "0", "7", "3", "1", ctrl(f1), esc},
     {bipS, cliqueS, "fala: 7 6", cliqueS, "fala: 7 12", cliqueS, "fala: 7 10", "fala: Entre linha e coluna",
      "letra: 0", "letra: 7", "letra: 3", "letra: 1", "fala: abc", cliqueS, bipS, bipS}},
    {"PrimeiraEUltimaLetraDaTela", {{1, 1, "123"}, {10, 3, "x9"}, {70, 20, "fim!"}}, 1, 1,
     {ctrl(paginaAcima), ck, ctrl(paginaAbaixo), ck, esc},
     {bipS, "fala: x9", cliqueS, "fala: 3 10", "fala: fim", "fala: !", "letra: !", cliqueS, "fala: 20 72", bipS,
      bipS}},
    {"PalavraParaDireitaEEsquerda", {{1, 8, "um  dois"}}, 1, 8,
     {ctrl(direita), ck, ctrl(direita), ck, ctrl(esquerda), ck, ctrl(esquerda), ck, esc},
     {bipS, cliqueS, "fala: 8 5", bipS, "fala: 8 9", cliqueS, "fala: 8 5", bipS, "fala: 8 1", bipS, bipS}},
};

class RevisaoCasos : public Dialogo, public ::testing::WithParamInterface<CasoRevisao> {};

}  // namespace

TEST_P(RevisaoCasos, Roteiro) {
    const CasoRevisao& c = GetParam();
    uint8_t normal = atributoTexto();
    for (const auto& t : c.tela) {
        defineAtributoTexto(t.atributo);
        escreveEm(t.coluna, t.linha, t.texto);
    }
    // Drawing changed the current attribute, so the initial one is put back before the review; the
    // cursor is placed last, since its position is where the review starts.
    defineAtributoTexto(normal);
    posicionaCursor(c.coluna, c.linha);
    std::string antes;
    // Captures characters only; a change of colour alone would not be noticed by the comparison
    // below.
    for (int l = 1; l <= linhasTela; ++l) antes += linhaDaTela(l);
    {
        Digitador d(c.roteiro);
        revisaTela();
    }
    EXPECT_EQ(falado(), c.falas);
    // a revisão não escreve e devolve o cursor
    std::string depois;
    for (int l = 1; l <= linhasTela; ++l) depois += linhaDaTela(l);
    EXPECT_EQ(depois, antes);
    EXPECT_EQ(colunaCursor(), c.coluna);
    EXPECT_EQ(linhaCursor(), c.linha);
}

INSTANTIATE_TEST_SUITE_P(Teclas, RevisaoCasos, ::testing::ValuesIn(casos),
                         [](const ::testing::TestParamInfo<CasoRevisao>& i) { return std::string(i.param.nome); });

TEST_F(Dialogo, CtrlCCopiaATelaInteira) {
    escreveEm(1, 1, "primeira");
    // Six letters from column 75 end exactly at column 80, filling the last cell of the screen.
    escreveEm(75, 25, "ultima");
    posicionaCursor(1, 1);
    {
        Digitador d({ctrlLetra('c'), esc});
        revisaTela();
    }
    std::string area = colaTexto(100000);
    // Each of the 25 lines gives 80 characters plus CR LF, so 2050 in total: trailing blanks are
    // kept and the last line also has its line break.
    ASSERT_EQ(area.size(), 25u * 82u);
    EXPECT_EQ(area.substr(0, 82), "primeira" + std::string(72, ' ') + "\r\n");
    EXPECT_EQ(area.substr(24 * 82), std::string(74, ' ') + "ultima\r\n");
}

TEST_F(Dialogo, TextoProcuradoFicaParaAProximaRevisao) {
    escreveEm(1, 5, "achei");
    posicionaCursor(1, 1);
    {
        Digitador d(teclas({{f5}, texto("chei"), {enter, esc}}));
        revisaTela();
    }
    posicionaCursor(1, 1);
    {
        Digitador d({ctrl(f5), ck, esc});
        revisaTela();
    }
    auto f = falado();
    // Stops here on a short log, because the unsigned subtraction below would wrap around.
    ASSERT_GE(f.size(), 3u);
    // The last two entries are the exit beeps, so the position is third from the end; "chei"
    // begins at column 2 of "achei".
    EXPECT_EQ(f[f.size() - 3], "fala: 5 2");
}
