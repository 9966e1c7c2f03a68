/*
 * Feeds scripted keys to the line editor and checks what it leaves behind: the text, the exit key,
 * the screen, the clipboard and the spoken or played events. Two tables drive parameterised tests,
 * while behaviour that needs its own preparation has a separate test. In the usual path a
 * Digitador receives the script, the editor runs to its exit key inside the same block, and the
 * checks follow once that block has closed. The final tests queue raw key codes with poeTecla
 * instead, because they need exact code sequences.
 */
#include "console/ovEditor.h"

#include <sys/stat.h>

#include <cstdlib>

#include "dialogo_teste.h"
#include "platform/teclas/codigos.h"

using namespace tecla;

namespace {

// One editing session. The text passes in and out through the same string, so inicial and esperado
// are its values before and after the call.
struct CasoEditor {
    const char* nome;
    // A prefilled text is replaced when the first key is a character, but kept once an arrow has
    // moved the cursor: "antigo" becomes "no" after typing "no", and "axntigo" after Right and
    // "x".
    std::string inicial;
    // When false, typing, Backspace and Delete change nothing and make no sound: Right, "x",
    // Backspace and Delete on "abc" log just "letra: a".
    bool editavel;
    // Greatest length of the text. With 3 and "abc" already there, an "x" typed at the end is
    // refused with a beep.
    int max;
    std::vector<std::string> roteiro;
    // Trailing blanks are gone from the result, leading ones stay: "a", "b" and two spaces give
    // "ab", while two spaces and "x" give "  x".
    std::string esperado;
    // Compared with the editor's uint8_t result, so a value outside 0 to 255 could not match.
    int codigo;
    // Exact events in order; an empty list demands silence. Positions count from 1 and End stands
    // one past the last character, so Ctrl+K on "abc" speaks 4 after End and 1 after Home.
    std::vector<std::string> falas;
};

// GoogleTest finds this by argument-dependent lookup and shows the case name in its messages;
// without a printer the structure would appear as raw bytes.
[[maybe_unused]] void PrintTo(const CasoEditor& c, std::ostream* os) { *os << c.nome; }

// Turns a braced list of single keys into a script; cases that type whole words build theirs with
// teclas and texto.
std::vector<std::string> ks(std::initializer_list<std::string> l) { return std::vector<std::string>(l); }

// Cada caso: texto inicial, teclas, texto final, tecla de saída e o que se ouviu.
const CasoEditor casos[] = {
    {"DigitaNoCampoVazio", "", true, 255, teclas({texto("abc"), {enter}}), "abc", teclaControle::enter,
     {"letra: a", "letra: b", "letra: c"}},
    {"PrimeiraTeclaTrocaTextoPreenchido", "antigo", true, 255, teclas({texto("no"), {enter}}), "no",
     teclaControle::enter, {"som: clique", "som: clique", "letra: n", "letra: o"}},
    {"SetaAntesDeDigitarInsere", "antigo", true, 255, ks({direita, "x", enter}), "axntigo", teclaControle::enter,
     {"letra: a", "letra: x"}},
    {"RetrocessoNaPosicaoUmBipa", "abc", true, 255, ks({retrocesso, enter}), "abc", teclaControle::enter, {"som: bip"}},
    {"RetrocessoApagaAntesDoCursor", "abc", true, 255, ks({fim, retrocesso, enter}), "ab", teclaControle::enter,
     {"som: _DEL", "letra: c"}},
    {"CtrlKFalaPosicao", "abc", true, 255, ks({fim, ctrlLetra('k'), inicio, ctrlLetra('k'), enter}), "abc",
     teclaControle::enter, {"fala: 4", "fala: 1"}},
    {"EsquerdaNoComecoEDireitaNoFimBipam", "ab", true, 255, ks({esquerda, direita, direita, direita, enter}), "ab",
     teclaControle::enter, {"som: bip", "letra: a", "letra: b", "som: bip"}},
    {"PalavrasParaDireitaEEsquerda", "um dois 123 tres", true, 255,
     ks({ctrl(direita), ctrl(direita), ctrl(direita), ctrl(direita), ctrlLetra('k'), ctrl(esquerda), ctrl(esquerda),
         ctrl(esquerda), ctrl(esquerda), ctrlLetra('k'), enter}),
     "um dois 123 tres", teclaControle::enter,
     {"som: clique", "som: clique", "som: clique", "som: bip", "fala: 17", "som: clique", "som: clique",
      "som: clique", "som: bip", "fala: 1"}},
    {"CtrlRetrocessoApagaUltimaPalavra", "um dois tres", true, 255, ks({fim, ctrlRetrocesso, enter}), "um dois",
     teclaControle::enter, {"som: _DEL", "letra: t", "letra: r", "letra: e", "letra: s"}},
    {"CtrlRetrocessoNoMeioDaPalavra", "um dois tres", true, 255,
     ks({direita, direita, direita, direita, ctrlRetrocesso, enter}), "um tres", teclaControle::enter,
     {"letra: u", "letra: m", "letra:  ", "letra: d", "som: _DEL", "letra: d", "letra: o", "letra: i", "letra: s",
      "letra:  "}},
    // depois de um branco no fim do texto não há palavra no cursor: vale a de antes
    {"CtrlRetrocessoDepoisDeBrancoNoFim", "um dois", true, 255, ks({fim, " ", ctrlRetrocesso, enter}), "um",
     teclaControle::enter, {"letra:  ", "som: _DEL", "letra: d", "letra: o", "letra: i", "letra: s"}},
    {"CtrlRetrocessoSoComBrancosNaoApaga", "", true, 255, ks({" ", " ", ctrlRetrocesso, "x", enter}), "  x",
     teclaControle::enter, {"letra:  ", "letra:  ", "letra: x"}},
    {"F1FalaNumeroSoletraSiglaFalaPalavra", "-12  CBS casa !", true, 255, ks({f1, f1, f1, f1, f1, enter}),
     "-12  CBS casa !", teclaControle::enter,
     {"fala: -12", "som: _MENOS", "letra: C", "letra: B", "letra: S", "fala: casa", "letra: !", "som: bip"}},
    {"CtrlDApagaAteOFim", "abcdef", true, 255, ks({direita, direita, ctrlLetra('d'), enter}), "ab",
     teclaControle::enter, {"letra: a", "letra: b", "som: _APFCPO"}},
    {"CtrlSApagaAteOCursor", "abcdef", true, 255, ks({direita, direita, ctrlLetra('s'), ctrlLetra('k'), enter}),
     "cdef", teclaControle::enter, {"letra: a", "letra: b", "som: _APICPO", "fala: 1"}},
    {"CtrlYApagaTudo", "abcdef", true, 255, ks({fim, ctrlLetra('y'), ctrlLetra('k'), enter}), "", teclaControle::enter,
     {"som: _CPOAPA", "fala: 1"}},
    {"CtrlUVoltaAoTextoInicial", "abc", true, 255, ks({fim, "x", ctrlLetra('u'), ctrlLetra('k'), enter}), "abc",
     teclaControle::enter, {"letra: x", "som: bip", "som: bip", "som: bip", "fala: 1"}},
    {"DeleteSemSelecao", "abc", true, 255, ks({apaga, enter}), "bc", teclaControle::enter, {"som: _DEL", "letra: a"}},
    {"DeleteApagaSelecao", "abcdef", true, 255, ks({direita, shift(direita), shift(direita), apaga, enter}), "adef",
     teclaControle::enter, {"letra: a", "letra: b", "letra: c", "som: _DEL", "letra: b", "letra: c"}},
    {"F4DesligaELigaOEco", "", true, 255, ks({f4, "x", f4, "y", enter}), "xy", teclaControle::enter,
     {"som: _FALDLG", "som: _FALACI", "letra: y"}},
    {"AltDireitaFalaNomeFonetico", "Ab1", true, 255, ks({alt(direita), alt(direita), alt(direita), enter}), "Ab1",
     teclaControle::enter, {"som: _FON65", "som: _FON98", "letra: 1"}},
    {"CtrlBarraInvertidaTocaDtmf", "12#", true, 255, ks({"\x1c", enter}), "12#", teclaControle::enter, {"dtmf: 12#"}},
    {"CtrlF1FalaOCampo", "abc def", true, 255, ks({ctrl(f1), enter}), "abc def", teclaControle::enter,
     {"fala: abc def"}},
    {"CtrlF4MudaVelocidadeEContinua", "", true, 255, ks({ctrl(f4), "4", "z", enter}), "z", teclaControle::enter,
     {"som: _VELOC", "letra: 4", "letra: z"}},
    {"F12SemEnderecoBipa", "((( ", true, 255, ks({f12, enter}), "(((", teclaControle::enter, {"som: bip"}},
    {"F12ComEnderecoNaoBipa", "(www.exemplo.com.br)", true, 255, ks({f12, enter}), "(www.exemplo.com.br)",
     teclaControle::enter, {}},
    {"DigitarAlemDoMaximoBipa", "abc", true, 3, ks({fim, "x", enter}), "abc", teclaControle::enter, {"som: bip"}},
    {"SomenteLeituraIgnoraDigitarEApagar", "abc", false, 255, ks({direita, "x", retrocesso, apaga, enter}), "abc",
     teclaControle::enter, {"letra: a"}},
    {"SetaAcimaTerminaEGuardaOTexto", "", true, 255, ks({"a", "b", " ", " ", acima}), "ab", teclaEstendida::acima,
     {"letra: a", "letra: b", "letra:  ", "letra:  "}},
    {"TabTermina", "x", true, 255, ks({tab}), "x", teclaControle::tab, {}},
    {"EscTermina", "x", true, 255, ks({esc}), "x", teclaControle::esc, {}},
    {"CtrlBTermina", "", true, 255, ks({ctrlLetra('b')}), "", teclaControle::ctrl('B'), {}},
    {"CtrlF9Termina", "", true, 255, ks({ctrl(f9)}), "", teclaEstendida::ctrlF9, {}},
    {"F2Termina", "", true, 255, ks({"\x1bOQ"}), "", teclaEstendida::f2, {}},
    {"InsertTermina", "", true, 255, ks({insere}), "", teclaEstendida::insere, {}},
    // a pasta de energia do teste não tem bateria nenhuma
    {"CtrlF11FalaBateriaSemTerminar", "", true, 255, ks({ctrl(f11), enter}), "",
     teclaControle::enter, {"som: _SEMBAT"}},
};

// O F12 abre pelo xdg-open: o do teste (na frente do PATH) só diz que abriu,
// sem chamar navegador nenhum da máquina.
class EditorCasos : public Dialogo, public ::testing::WithParamInterface<CasoEditor> {
protected:
    // Runs once, before the first case of the suite, so the replaced PATH is already in force when
    // an F12 case starts. The process id keeps simultaneous runs in separate folders.
    static void SetUpTestSuite() {
        std::string pasta = ::testing::TempDir() + "xdg-open-editor-" + std::to_string(getpid());
        mkdir(pasta.c_str(), 0755);
        {
            // The inner block closes the stream, so the script is complete on disk and no longer
            // open for writing when something executes it.
            std::ofstream f(pasta + "/xdg-open");
            f << "#!/bin/sh\nexit 0\n";
        }
        // A file created by ofstream has no execute permission, and the PATH search would pass
        // over it.
        chmod((pasta + "/xdg-open").c_str(), 0755);
        const char* p = std::getenv("PATH");
        // Copied at once: getenv may return null, which a std::string cannot be built from, and
        // the setenv below may invalidate the pointer.
        caminhoAntes_ = p ? p : "";
        // The old folders stay after the new one, so other commands are still found.
        setenv("PATH", (pasta + ":" + caminhoAntes_).c_str(), 1);
        pastaXdg_ = pasta;
    }
    // Runs once after the last case. The script goes before the folder because rmdir refuses a
    // folder that is not empty.
    static void TearDownTestSuite() {
        setenv("PATH", caminhoAntes_.c_str(), 1);
        std::remove((pastaXdg_ + "/xdg-open").c_str());
        rmdir(pastaXdg_.c_str());
    }
    // Static because the suite-wide routines run without a fixture object.
    static inline std::string caminhoAntes_, pastaXdg_;
};

}  // namespace

TEST_P(EditorCasos, Roteiro) {
    const CasoEditor& c = GetParam();
    std::string texto = c.inicial;
    uint8_t codigo;
    {
        Digitador d(c.roteiro);
        // Starts at column 1 of row 3, the position the screen and cursor checks below rely on.
        codigo = editaLinha(texto, 1, 3, c.editavel, c.max);
    }
    EXPECT_EQ(texto, c.esperado);
    EXPECT_EQ(codigo, c.codigo);
    // Compares the whole log since SetUp opened it, so an extra sound fails the case as surely as
    // a missing one.
    EXPECT_EQ(falado(), c.falas);
    // o campo fica escrito na tela e o cursor volta ao começo dele
    EXPECT_EQ(linhaDaTela(3).substr(0, c.esperado.size()), c.esperado);
    EXPECT_EQ(colunaCursor(), 1);
    EXPECT_EQ(linhaCursor(), 3);
}

// The name becomes part of the test name: it must be unique in the table and contain just letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Teclas, EditorCasos, ::testing::ValuesIn(casos),
                         [](const ::testing::TestParamInfo<CasoEditor>& i) { return std::string(i.param.nome); });

// --- área de transferência -------------------------------------------------------------

struct CasoCola {
    const char* nome;
    // The second string goes to the clipboard before editing. Pasting stops at its first line
    // break: "um\r\ndois" inserts "um".
    std::string inicial, area;
    std::vector<std::string> roteiro;
    std::string esperado;
};

[[maybe_unused]] void PrintTo(const CasoCola& c, std::ostream* os) { *os << c.nome; }

// In the selection case four Rights leave the cursor after "abcd", two Shift+Lefts select "cd",
// and the paste puts "XY" in its place: "abXYef". A paste as the first key counts as typing, so
// "novo" replaces "antigo" entirely.
const CasoCola casosCola[] = {
    {"ShiftInsertSemSelecaoInsereNoCursor", "abcdef", "XY", {direita, direita, shift(insere), enter}, "abXYcdef"},
    {"CtrlVSemSelecaoInsereNoCursor", "abcdef", "XY", {direita, direita, "\x16", enter}, "abXYcdef"},
    {"VariasLinhasColaSoAPrimeira", "", "um\r\ndois", {shift(insere), enter}, "um"},
    {"SelecaoParaEsquerdaETrocada", "abcdef", "XY",
     {direita, direita, direita, direita, shift(esquerda), shift(esquerda), shift(insere), enter}, "abXYef"},
    {"PrimeiraTeclaColarTrocaTudo", "antigo", "novo", {shift(insere), enter}, "novo"},
};

class ColaCasos : public Dialogo, public ::testing::WithParamInterface<CasoCola> {};

TEST_P(ColaCasos, Roteiro) {
    const CasoCola& c = GetParam();
    copiaTexto(c.area);
    std::string texto = c.inicial;
    {
        Digitador d(c.roteiro);
        editaLinha(texto, 1, 1, true, 255);
    }
    EXPECT_EQ(texto, c.esperado);
}

INSTANTIATE_TEST_SUITE_P(Area, ColaCasos, ::testing::ValuesIn(casosCola),
                         [](const ::testing::TestParamInfo<CasoCola>& i) { return std::string(i.param.nome); });

TEST_F(Dialogo, CopiaSelecaoSemFimDeLinhaECampoInteiroComFim) {
    std::string texto = "abcdef  ";
    {
        // Three Shift+Rights from the first position select "abc", which is copied without a line
        // end.
        Digitador d({shift(direita), shift(direita), shift(direita), ctrl(insere), enter});
        editaLinha(texto, 1, 1, true, 255);
    }
    EXPECT_EQ(colaTexto(100), "abc");
    // Restores the two trailing blanks for the second session, since the editor writes its result
    // back into this string.
    texto = "abcdef  ";
    {
        // The plain Right selects nothing, so Ctrl+C takes the whole field, drops its trailing
        // blanks and adds a line end.
        Digitador d({direita, ctrlLetra('c'), enter});
        editaLinha(texto, 1, 1, true, 255);
    }
    EXPECT_EQ(colaTexto(100), "abcdef\r\n");
}

TEST_F(Dialogo, CampoSomenteLeituraAceitaColar) {
    copiaTexto("XY");
    std::string texto = "abc";
    {
        // The field is not editable, yet the paste at the end goes in; the read-only case in the
        // table covers typing and deleting alone.
        Digitador d({fim, shift(insere), enter});
        editaLinha(texto, 1, 1, false, 255);
    }
    EXPECT_EQ(texto, "abcXY");
}

// --- tela ---------------------------------------------------------------------------------

TEST_F(Dialogo, CampoLongoRolaParaOCursorFicarVisivel) {
    std::string longo;
    // The repeating alphabet makes neighbouring characters differ, so a window off by one column
    // would fail the comparison.
    for (int i = 0; i < 100; ++i) longo += static_cast<char>('a' + i % 26);
    std::string texto = longo;
    // Fills the row beforehand, so cells the editor fails to clear would still show "#".
    escreveEm(1, 1, std::string(80, '#'));
    {
        // no fim do campo a revisão lê a linha como ela aparece
        Digitador d({fim, ctrlAlt(f9), "t", "l", esc, enter});
        editaLinha(texto, 1, 1, true, 255);
    }
    auto f = falado();
    // Stops here if the log is too short, because f[1] below would read past the end.
    ASSERT_GE(f.size(), 2u);
    // 78 colunas: do caractere 23 ao 100; a coluna 79 e a 80 limpas
    EXPECT_EQ(f[1], "fala: " + longo.substr(22));
    // The "t" and "l" were taken as review commands; had they reached the field, the text would
    // have changed.
    EXPECT_EQ(texto, longo);
    // no fim da edição aparece o começo do campo
    EXPECT_EQ(linhaDaTela(1), longo.substr(0, 78) + "  ");
}

TEST_F(Dialogo, NaUltimaLinhaOCampoNaoChegaAUltimaColuna) {
    escreveEm(1, 25, std::string(80, '#'));
    std::string texto(100, 'x');
    {
        Digitador d({enter});
        // Asks for width 80 with 100 characters of text, yet on row 25 the field must stop at
        // column 79 and blank the last cell.
        editaCampo(texto, 1, 25, true, 80, 255);
    }
    EXPECT_EQ(linhaDaTela(25), std::string(79, 'x') + " ");
}

TEST_F(Dialogo, TextoCortadoNoMaximo) {
    std::string texto = "abcdefgh";
    {
        Digitador d({enter});
        // Enter is the sole key, so the cut from eight characters to five comes from the limit and
        // not from typing.
        editaLinha(texto, 1, 1, true, 5);
    }
    EXPECT_EQ(texto, "abcde");
}

TEST_F(Dialogo, LeLinhaFalaComEscApagaOTextoDaTela) {
    // Leaves the cursor at column 8, right after the prompt; leLinhaFala receives no position and
    // edits from there.
    escreveEm(1, 2, "Busca: ");
    std::string texto = "nao muda";
    {
        // Qualified because the local string texto hides the function of the same name.
        Digitador d(teclas({tecla::texto("rock"), {esc}}));
        leLinhaFala(texto);
    }
    // Esc yields an empty string; neither the typed "rock" nor the earlier contents survive.
    EXPECT_EQ(texto, "");
    EXPECT_EQ(linhaDaTela(2), "Busca:" + std::string(74, ' '));
    EXPECT_EQ(linhaCursor(), 3);
    EXPECT_EQ(colunaCursor(), 1);
}

TEST_F(Dialogo, LeLinhaFalaComEnterDeixaOTextoETerminaALinha) {
    escreveEm(1, 2, "Busca: ");
    std::string texto;
    {
        Digitador d(teclas({tecla::texto("jazz"), {enter}}));
        leLinhaFala(texto);
    }
    EXPECT_EQ(texto, "jazz");
    // Seven prompt characters, four typed ones and a blank make the twelve compared.
    EXPECT_EQ(linhaDaTela(2).substr(0, 12), "Busca: jazz ");
    EXPECT_EQ(linhaCursor(), 3);
}

TEST_F(Dialogo, AltGrDescartaOCodigoEFicaComOCaractere) {
    // AltGr+Q: a tecla estendida de Alt+Q e depois o caractere produzido
    poeTecla(teclaEstendida::prefixo);
    // The prefix must come immediately before this code to mark it as an extended key.
    poeTecla(teclaEstendida::alt('Q'));
    poeTecla('/');
    poeTecla(teclaControle::enter);
    std::string texto;
    EXPECT_EQ(editaLinha(texto, 1, 1, true, 255), teclaControle::enter);
    // Just the slash remains: the Alt+Q code neither ended the edit nor left a character.
    EXPECT_EQ(texto, "/");
}

TEST_F(Dialogo, AltComAlgarismoNaoFazNada) {
    poeTecla(teclaEstendida::prefixo);
    poeTecla(teclaEstendida::alt('1'));
    poeTecla('a');
    poeTecla(teclaControle::enter);
    std::string texto;
    EXPECT_EQ(editaLinha(texto, 1, 1, true, 255), teclaControle::enter);
    EXPECT_EQ(texto, "a");
}

TEST_F(Dialogo, CtrlEnterTermina) {
    poeTecla('a');
    // Queued without the prefix, since it is a control code; the editor returns it unchanged, so a
    // caller can tell it from plain Enter.
    poeTecla(teclaControle::ctrlEnter);
    std::string texto;
    EXPECT_EQ(editaLinha(texto, 1, 1, true, 255), teclaControle::ctrlEnter);
    EXPECT_EQ(texto, "a");
}
