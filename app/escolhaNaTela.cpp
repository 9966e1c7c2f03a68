// escolhaNaTela: a lista de escolha falada sobre a tela guardada.
#include "app/escolhaNaTela.h"

#include "console/OvCrt.h"

// The screen must be copied before it is cleared, and restored only once the list has ended. The
// extra ending keys are set before listaEscolhe starts waiting.
EscolhaLista escolheNaTela(const std::vector<std::string>& itens, int inicial, std::vector<uint8_t> fimTambem,
                           bool anuncia) {
    CopiaTela antes = copiaTela();
    limpaTela();
    listaCria(1, 1, colunasTela, linhasTela);
    for (const std::string& i : itens) listaAdiciona(i);
    listaTerminaTambemCom(std::move(fimTambem));
    EscolhaLista r = listaEscolhe(inicial, anuncia);
    listaTermina();
    restauraTela(antes);
    return r;
}
