// ovMouse: cliques e roda do mouse viram teclas.
#include "console/ovMouse.h"

#include "console/OvCrt.h"
#include "platform/teclas/codigos.h"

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
        case BotaoMouse::esquerdo: poeTecla(teclaControle::enter); break;
        case BotaoMouse::direito: poeTecla(teclaControle::esc); break;
        case BotaoMouse::meio:
            poeTecla(teclaEstendida::prefixo);
            poeTecla(teclaEstendida::f9);
            break;
    }
}

void mouseRoda(int delta) {
    if (!habilitado || ignora()) return;
    if (delta == 0) return;
    poeTecla(teclaEstendida::prefixo);
    poeTecla(delta > 0 ? teclaEstendida::acima : teclaEstendida::abaixo);
}

void mouseFoco(bool ganhou, bool botaoAbaixo) { ignoraProximoClique = ganhou && botaoAbaixo; }

void reiniciaMouse() {
    habilitado = true;
    ignoraProximoClique = false;
}
