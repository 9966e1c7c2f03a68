// ovAmplia: a lupa de linha e a lente de aumento.
#include "console/ovAmplia.h"

#include <algorithm>

#include "console/OvCrt.h"
#include "platform/config/config.h"
#include "platform/perfil/perfil.h"
#include "speech/ovfala.h"

namespace {
// Zero means the line magnifier is off; ampliacaoMostra and linhaDaFaixa both test it.
int fator = 0;
int linhaLupa = 1;
int inicio = 1;
int corTextoLupa = 15, corFundoLupa = 0, corCursorLupa = 14;

int fatorDaLente = 2;
bool lente = false;
}  // namespace

void ampliacaoLiga(int linha, int f) {
    if (!perfil.lupaLinha || f <= 0) {
        fator = 0;
        return;
    }
    // The window is opened before the clamp, which reads linhasTela.
    iniciaJanela();
    linhaLupa = std::clamp(linha, 1, linhasTela);
    fator = f;
    inicio = 1;
}

void ampliacaoCores(int texto, int fundo, int cursor) {
    corTextoLupa = texto;
    corFundoLupa = fundo;
    corCursorLupa = cursor;
}

void aplicaBaixaVisao(const ConfigBaixaVisao& c) {
    ampliacaoCores(c.corLetra, c.corFundo, c.corCursor);
    // The colours are set even with no magnification. With a factor, the window opens here even if
    // the profile then makes ampliacaoLiga leave the magnifier off.
    if (c.ampliacao != 0) {
        iniciaJanela();
        ampliacaoLiga(1, c.ampliacao);
    }
}

// On a 25-row screen with factor 4, text on row 5 puts the strip at 25 + 1 - 4 = 22, covering rows
// 22 to 25.
int linhaDaFaixa(int linhaTela) {
    if (fator == 0) return linhaLupa;
    // metade de cima: a faixa vai para baixo; senão fica no alto (a linha de ampliacaoLiga)
    if (linhaTela >= 1 && linhaTela <= linhasTela / 2) return std::max(1, linhasTela + 1 - fator);
    return linhaLupa;
}

void ampliacaoMostra(const std::string& texto, int p, int linhaTela) {
    if (fator == 0) return;
    p = std::max(p, 1);
    int n = colunasTela / fator;
    if (n <= 0) return;
    // The window keeps one character before p and scrolls only when p leaves it. With n = 10 and
    // inicio = 1, p = 12 moves inicio to 2 and k becomes 11.
    if (p - 1 < inicio) inicio = p - 1;
    if (inicio < 1) inicio = 1;
    if (p > inicio + n) inicio = p - n;
    // a janela do texto, completada com brancos: antes, o cursor e n depois
    std::string janela;
    if (static_cast<size_t>(inicio - 1) < texto.size()) janela = texto.substr(inicio - 1, n);
    int k = p - inicio + 1;
    std::string desenho = janela;
    desenho.resize(static_cast<size_t>(k - 1 + n), ' ');
    FrenteTela* f = frenteAtual();
    if (f) {
        int linha = linhaDaFaixa(linhaTela);
        // The marked index counts from 0 and is the character before p; it is -1 only when p is 1.
        f->desenhaLupa(linha - 1, fator, desenho, k > 1 ? k - 2 : -1, corTextoLupa, corFundoLupa, corCursorLupa);
    }
}

void ampliacaoApaga() {
    FrenteTela* f = frenteAtual();
    if (!f) return;
    f->apagaLupa();
    f->atualiza();
}

int fatorAmpliacao() { return fator; }
int inicioAmpliacao() { return inicio; }

void leConfigLente() {
    if (!perfil.lenteZoom) return;
    std::string v = leConfig(Config::fatorLente);
    // The low three bits turn a digit into its value: '3' gives 3, while '8' gives 0 and falls to
    // the default of 2.
    int f = v.empty() ? 0 : (static_cast<unsigned char>(v[0]) & 7);
    fatorDaLente = f == 0 ? 2 : f;  // sem fator utilizável: o padrão
}

int fatorLente() { return fatorDaLente; }
bool lenteAtiva() { return lente; }

void lenteBotaoDesce(int x, int y) {
    if (lente) return;
    lente = true;
    if (FrenteTela* f = frenteAtual()) f->lenteZoom(true, x, y, fatorDaLente);
}

void lenteMovimento(int x, int y) {
    if (!lente) return;
    if (FrenteTela* f = frenteAtual()) f->lenteZoom(true, x, y, fatorDaLente);
}

void lenteBotaoSobe() {
    if (!lente) return;
    // The state is cleared first, then the whole grid is repainted over the enlarged area.
    lente = false;
    if (FrenteTela* f = frenteAtual()) {
        f->lenteZoom(false, 0, 0, fatorDaLente);
        f->pintaTudo();
        f->atualiza();
    }
}

void reiniciaAmpliacao() {
    fator = 0;
    linhaLupa = 1;
    inicio = 1;
    corTextoLupa = 15;
    corFundoLupa = 0;
    corCursorLupa = 14;
    fatorDaLente = 2;
    lente = false;
}
