/*
 * Drives the console list with scripted keys and checks the chosen item, the key that ended the
 * choice, the marks, the speech log and the painted screen. A `Digitador` supplies the keys while
 * `listaEscolhe` runs, and `falado` returns what was spoken or beeped. The list is state shared by
 * the free functions: `listaCria` opens it, `listaAdiciona` fills it and `listaTermina` closes it,
 * so each test closes the list it opened.
 */
#include "console/ovform.h"

#include "dialogo_teste.h"
#include "platform/teclas/codigos.h"

using namespace tecla;

namespace {

const std::string bipS = "som: bip";

struct CasoLista {
    const char* nome;
    int primeiro;
    bool anuncia;
    std::vector<std::string> roteiro;
    // Counted from 1. With five items, 0 means the user went above the first and 6 below the last;
    // `valido` is then false.
    int item;
    // An ordinary key arrives in `tecla` with `estendida` at 0. A function or arrow key puts the
    // prefix in `tecla` and its own code in `estendida`.
    int tecla, estendida;
    bool valido;
    std::string marcas;  // "1" marcado, "0" não, item a item
    std::vector<std::string> falas;
};

[[maybe_unused]] void PrintTo(const CasoLista& c, std::ostream* os) { *os << c.nome; }

// Marking beeps before the item is spoken, while unmarking only speaks it: "+", "-", "+", "/"
// gives beep and um, um, beep and um, um, and ends with no marks. In the second case "*" marks all
// five and the space on item 2 clears it, leaving 10111. An ignored key such as Insert still
// repeats the current item.
const CasoLista casos[] = {
    {"AcimaNoPrimeiroFicaAntesDaLista", 1, true, {acima, enter}, 0, teclaControle::enter, 0, false, "00000",
     {"fala: um", bipS}},
    {"MarcaTodosMenosOSegundo", 1, true, {"*", abaixo, " ", enter}, 2, teclaControle::enter, 0, true, "10111",
     {"fala: um", bipS, "fala: um", bipS, "fala: dois", "fala: dois"}},
    {"LetraTerminaComOItemAtual", 1, true, {abaixo, abaixo, "q"}, 3, 'q', 0, true, "00000",
     {"fala: um", "fala: dois", "fala: tres"}},
    {"TeclaDeFuncaoTermina", 1, true, {"\x1bOQ"}, 1, teclaEstendida::prefixo, teclaEstendida::f2, true, "00000",
     {"fala: um"}},
    {"PaginaAbaixoPassaDoFim", 1, true, {paginaAbaixo, enter}, 6, teclaControle::enter, 0, false, "00000",
     {"fala: um", bipS}},
    {"FimEInicio", 1, true, {fim, inicio, enter}, 1, teclaControle::enter, 0, true, "00000",
     {"fala: um", bipS, "fala: cinco", bipS, "fala: um"}},
    {"SemAnuncioNaEntrada", 2, false, {enter}, 2, teclaControle::enter, 0, true, "00000", {}},
    {"MaisMarcaMenosDesmarca", 1, true, {"+", "-", "+", "/", enter}, 1, teclaControle::enter, 0, true, "00000",
     {"fala: um", bipS, "fala: um", "fala: um", bipS, "fala: um", "fala: um"}},
    {"CtrlAltF9RevisaEContinua", 1, true, {ctrlAlt(f9), esc, enter}, 1, teclaControle::enter, 0, true, "00000",
     {"fala: um", bipS, bipS, bipS, "fala: um"}},
    {"CtrlF9SemAltTermina", 1, true, {ctrl(f9)}, 1, teclaEstendida::prefixo, teclaEstendida::ctrlF9, true, "00000",
     {"fala: um"}},
    {"SetaDireitaTermina", 4, true, {direita}, 4, teclaEstendida::prefixo, teclaEstendida::direita, true, "00000",
     {"fala: quatro"}},
    {"OutraEstendidaIgnorada", 1, true, {insere, enter}, 1, teclaControle::enter, 0, true, "00000",
     {"fala: um", "fala: um"}},
};

class ListaCasos : public Dialogo, public ::testing::WithParamInterface<CasoLista> {
protected:
    void SetUp() override {
        Dialogo::SetUp();
        listaCria(10, 5, 30, 7);
        for (const char* t : {"um", "dois", "tres", "quatro", "cinco"}) listaAdiciona(t);
    }
    void TearDown() override {
        listaTermina();
        Dialogo::TearDown();
    }
};

}  // namespace

TEST_P(ListaCasos, Roteiro) {
    const CasoLista& c = GetParam();
    EscolhaLista r;
    {
        // The inner block ends the scripted typing before the results are examined.
        Digitador d(c.roteiro);
        r = listaEscolhe(c.primeiro, c.anuncia);
    }
    EXPECT_EQ(r.item, c.item);
    EXPECT_EQ(r.tecla, c.tecla);
    EXPECT_EQ(r.estendida, c.estendida);
    EXPECT_EQ(r.valido, c.valido);
    std::string marcas;
    for (int i = 1; i <= 5; ++i) {
        uint8_t m;
        // Marks remain readable after the choice ends, until `listaTermina`.
        listaItem(i, m);
        marcas += static_cast<char>('0' + m);
    }
    EXPECT_EQ(marcas, c.marcas);
    EXPECT_EQ(falado(), c.falas);
}

INSTANTIATE_TEST_SUITE_P(Teclas, ListaCasos, ::testing::ValuesIn(casos),
                         [](const ::testing::TestParamInfo<CasoLista>& i) { return std::string(i.param.nome); });

TEST_F(Dialogo, ListaRolaEPintaAtualEMarcados) {
    defineAtributoTexto(0x17);  // fundo 1, letra 7
    listaCria(10, 5, 30, 7);
    for (const char* t : {"um", "dois", "tres", "quatro", "cinco"}) listaAdiciona(t);
    // Taken before the list is painted, one column past its right edge, to compare afterwards.
    uint8_t fora = atributoNaTela(7, 31);
    EscolhaLista r;
    {
        // marca o 4 e desce até o 5: a janela de três linhas mostra 3, 4 e 5
        Digitador d({abaixo, abaixo, abaixo, " ", abaixo, enter});
        r = listaEscolhe(1, false);
    }
    EXPECT_EQ(r.item, 5);
    // Screen columns count from 1 and string positions from 0, so columns 10 to 30 are 21
    // characters from position 9. Each item is padded to that width: "tres" has 4 letters and 17
    // blanks.
    auto trecho = [](int linha) { return linhaDaTela(linha).substr(9, 21); };
    EXPECT_EQ(trecho(5), "tres" + std::string(17, ' '));
    EXPECT_EQ(trecho(6), "quatro" + std::string(15, ' '));
    EXPECT_EQ(trecho(7), "cinco" + std::string(16, ' '));
    EXPECT_EQ(atributoNaTela(5, 10), 0x17);
    EXPECT_EQ(atributoNaTela(6, 10), 0x12);  // marcado: letra 2
    EXPECT_EQ(atributoNaTela(7, 30), 0x1E);  // atual: letra 14 até a borda
    EXPECT_EQ(atributoNaTela(7, 31), fora);  // fora do retângulo nada muda
    EXPECT_EQ(atributoTexto(), 0x17);       // a cor de entrada volta
    // The cursor rests at the start of the current item, here the last visible line.
    EXPECT_EQ(linhaCursor(), 7);
    EXPECT_EQ(colunaCursor(), 10);

    listaLimpa();
    for (int l = 5; l <= 7; ++l) EXPECT_EQ(linhaDaTela(l).substr(9, 21), std::string(21, ' '));
    EXPECT_EQ(colunaCursor(), 10);
    EXPECT_EQ(linhaCursor(), 5);
    listaTermina();
}

TEST_F(Dialogo, ListaItemForaDaListaESemLista) {
    listaCria(1, 1, 20, 3);
    listaAdiciona("a");
    // A value that is no valid mark, to show that an index outside the list still sets it to 0.
    uint8_t m = 9;
    EXPECT_EQ(listaItem(0, m), "");
    EXPECT_EQ(m, 0);
    EXPECT_EQ(listaItem(2, m), "");
    EXPECT_EQ(listaItem(1, m), "a");
    listaTermina();
    // After closing, adding is refused and reading gives an empty text.
    EXPECT_FALSE(listaAdiciona("b"));
    EXPECT_EQ(listaItem(1, m), "");
    // sem lista a escolha volta logo, sem ler tecla
    EscolhaLista r = listaEscolhe(1, true);
    EXPECT_EQ(r.item, 0);
    EXPECT_FALSE(r.valido);
}

TEST_F(Dialogo, ListaRecusaItensAlemDoLimite) {
    listaCria(1, 1, 20, 3);
    for (int i = 0; i < maximoItensLista; ++i) ASSERT_TRUE(listaAdiciona("x"));
    // The item past the limit is refused with false, and the total below shows that the stored
    // ones are kept.
    EXPECT_FALSE(listaAdiciona("demais"));
    EXPECT_EQ(listaTotal(), maximoItensLista);
    listaTermina();
}
