// Construção anterior: Ctrl+F11 termina a edição (sem bateria), Ctrl+B não
// termina, e na lista Ctrl+Alt+F9 também termina a escolha.
#include "console/ovEditor.h"
#include "console/ovform.h"
#include "dialogo_teste.h"
#include "platform/teclas/codigos.h"

using namespace tecla;

TEST_F(Dialogo, AnteriorCtrlF11TerminaECtrlBNao) {
    std::string texto;
    uint8_t codigo;
    {
        Digitador d({"a", ctrlLetra('b'), "c", ctrl(f11)});
        codigo = editaLinha(texto, 1, 1, true, 255);
    }
    EXPECT_EQ(codigo, teclaEstendida::ctrlF11);
    EXPECT_EQ(texto, "ac");
}

TEST_F(Dialogo, AnteriorListaSemRevisao) {
    listaCria(1, 1, 20, 3);
    listaAdiciona("um");
    EscolhaLista r;
    {
        Digitador d({ctrlAlt(f9)});
        r = listaEscolhe(1, true);
    }
    EXPECT_EQ(r.estendida, teclaEstendida::ctrlF9);
    EXPECT_EQ(falado(), std::vector<std::string>{"fala: um"});
    listaTermina();
}
