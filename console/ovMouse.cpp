#include "console/ovMouse.h"

#include "console/OvCrt.h"

namespace {
bool habilitado = true;
bool ignoraProximoClique = false;

// Consome a mensagem quando ela é o clique que ativou a janela.
bool ignora() {
    if (!ignoraProximoClique) return false;
    ignoraProximoClique = false;
    return true;
}
}  // namespace

void mouseBotao(BotaoMouse botao) {
    if (!habilitado || ignora()) return;
    switch (botao) {
        case BotaoMouse::esquerdo: poeTecla(13); break;
        case BotaoMouse::direito: poeTecla(27); break;
        case BotaoMouse::meio:
            poeTecla(0);
            poeTecla(67);  // F9
            break;
    }
}

void mouseRoda(int delta) {
    if (!habilitado || ignora()) return;
    if (delta == 0) return;
    poeTecla(0);
    poeTecla(delta > 0 ? 72 : 80);  // para cima, para baixo
}

void mouseFoco(bool ganhou, bool botaoAbaixo) { ignoraProximoClique = ganhou && botaoAbaixo; }

void reiniciaMouse() {
    habilitado = true;
    ignoraProximoClique = false;
}
