// ovform: a lista de escolha falada.
#include "console/ovform.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "console/OvCrt.h"
#include "console/braille.h"
#include "console/ovAmplia.h"
#include "console/ovEditor.h"
#include "console/ovRevisao.h"
#include "platform/perfil/perfil.h"
#include "platform/teclas/codigos.h"
#include "speech/ovfala.h"

namespace {

// Shows a vertical list in a console window, speaks the current item and returns how the choice
// ended. The caller creates the list, adds the items, runs listaEscolhe as often as needed and
// then ends it; the functions share the single list held here and do nothing useful without one.
// listaEscolhe scrolls, redraws, speaks and reads a key on every turn, and keeps marks and the
// current item in the list itself. Positions are 1-based for callers and 0-based inside, where
// itens, falados and marcas must stay the same length because one index serves all three.
struct Lista {
    int esquerda = 1, topo = 1, direita = 1, base = 1;
    std::vector<std::string> itens;    // o que aparece
    std::vector<std::string> falados;  // o que se fala de cada item
    std::vector<uint8_t> marcas;
    int atual = 0;
    int primeiroVisivel = 0;
    std::vector<uint8_t> fimTambem;  // estendidas a mais que terminam a escolha
    int linhas() const { return base - topo + 1; }
    int largura() const { return direita - esquerda + 1; }
    int total() const { return static_cast<int>(itens.size()); }
};

std::unique_ptr<Lista> lista;

void desenha(Lista& l, uint8_t entrada) {
    for (int i = 0; i < l.linhas(); ++i) {
        int indice = l.primeiroVisivel + i;
        std::string texto = indice < l.total() ? l.itens[static_cast<size_t>(indice)] : std::string();
        // Pads or cuts the text to the window width, so what an earlier, longer item left in the
        // row is overwritten. Rows past the last item become blank.
        texto.resize(static_cast<size_t>(l.largura()), ' ');
        int cor = entrada & 0x0F;
        // The current item wins over a mark, so a marked item shows its mark colour only after the
        // cursor leaves it.
        if (indice == l.atual) cor = 14;
        else if (indice < l.total() && l.marcas[static_cast<size_t>(indice)]) cor = 2;
        // corLetra changes the console's text attribute, so the combined value is read out for the
        // cells and the saved one is put back at once.
        uint8_t salvo = atributoTexto();
        corLetra(cor);
        std::vector<uint8_t> atributos(texto.size(), atributoTexto());
        defineAtributoTexto(salvo);
        escreveCelulas(l.esquerda, l.topo + i, texto, atributos.data());
    }
}

bool terminaEscolha(const Lista& l, uint8_t k) {
    return (k >= teclaEstendida::f1 && k <= teclaEstendida::f12) || k == teclaEstendida::esquerda ||
           k == teclaEstendida::direita || (k >= teclaEstendida::ctrlF1 && k <= teclaEstendida::ctrlF12) ||
           std::find(l.fimTambem.begin(), l.fimTambem.end(), k) != l.fimTambem.end();
}

}  // namespace

void listaCria(int esquerda, int topo, int direita, int base) {
    lista = std::make_unique<Lista>();
    // The right and bottom edges are clamped against the left and top already corrected, so width
    // and height are at least 1: left 70 with right 60 gives right 70.
    lista->esquerda = std::clamp(esquerda, 1, colunasTela);
    lista->topo = std::clamp(topo, 1, linhasTela);
    lista->direita = std::clamp(direita, lista->esquerda, colunasTela);
    lista->base = std::clamp(base, lista->topo, linhasTela);
}

bool listaAdiciona(const std::string& texto) {
    if (!lista || lista->total() >= maximoItensLista) return false;
    lista->itens.push_back(texto);
    lista->falados.push_back(texto);
    lista->marcas.push_back(0);
    return true;
}

// An invalid position, or no list, gives an empty text and mark 0.
std::string listaItem(int posicao, uint8_t& marca) {
    marca = 0;
    if (!lista || posicao < 1 || posicao > lista->total()) return {};
    marca = lista->marcas[static_cast<size_t>(posicao - 1)];
    return lista->itens[static_cast<size_t>(posicao - 1)];
}

int listaTotal() { return lista ? lista->total() : 0; }

// Has to come after listaCria, because a new list starts without extra keys. Each call replaces
// the earlier set.
void listaTerminaTambemCom(std::vector<uint8_t> estendidas) {
    if (lista) lista->fimTambem = std::move(estendidas);
}

EscolhaLista listaEscolhe(int primeiro, bool anuncia) {
    EscolhaLista r;
    if (!lista) return r;
    Lista& l = *lista;
    uint8_t entrada = atributoTexto();
    l.atual = primeiro - 1;
    for (;;) {
        if (l.atual < l.primeiroVisivel) l.primeiroVisivel = l.atual;
        // Scrolls just far enough to show the current item on the last row: with 10 rows and item
        // index 12 the window starts at 3.
        if (l.atual >= l.primeiroVisivel + l.linhas()) l.primeiroVisivel = l.atual - l.linhas() + 1;
        if (l.atual < 0) l.atual = -1;
        if (l.primeiroVisivel < 0) l.primeiroVisivel = 0;
        desenha(l, entrada);
        // The index may rest one step outside the items, at -1 or at total. Nothing is spoken or
        // marked there, and the cursor goes to the top row at -1 or total.
        bool valido = l.atual >= 0 && l.atual < l.total();
        int linhaAtual = valido ? l.topo + l.atual - l.primeiroVisivel : l.topo;
        if (anuncia && valido) {
            const std::string& falado = l.falados[static_cast<size_t>(l.atual)];
            if (l.marcas[static_cast<size_t>(l.atual)]) bip();
            ampliacaoMostra(falado, 1, linhaAtual);
            mostraBraille(falado, 0);
            fala(falado);
        }
        posicionaCursor(l.esquerda, linhaAtual);
        // The caller can silence only the first announcement. From here on each turn speaks, so
        // changing a mark repeats the item, with a beep before it when it is marked.
        anuncia = true;

        uint8_t k = leTecla();
        if (k != teclaEstendida::prefixo) {
            uint8_t* marca = valido ? &l.marcas[static_cast<size_t>(l.atual)] : nullptr;
            switch (k) {
                case ' ':
                    if (marca) *marca = !*marca;
                    continue;
                case '+':
                    if (marca) *marca = 1;
                    continue;
                case '-':
                    if (marca) *marca = 0;
                    continue;
                case '*':
                    std::fill(l.marcas.begin(), l.marcas.end(), 1);
                    continue;
                case '/':
                    std::fill(l.marcas.begin(), l.marcas.end(), 0);
                    continue;
                default:
                    r.tecla = k;
                    break;
            }
            break;
        }
        uint8_t k2 = leTecla();
        uint8_t mods = modificadoresAtuais();
        paraFala();
        switch (k2) {
            case teclaEstendida::abaixo: ++l.atual; break;
            case teclaEstendida::acima: --l.atual; break;
            case teclaEstendida::paginaAbaixo: l.atual += 10; break;
            case teclaEstendida::paginaAcima: l.atual -= 10; break;
            case teclaEstendida::inicio:
            case teclaEstendida::ctrlPaginaAcima:
                l.atual = 0;
                bip();
                break;
            case teclaEstendida::fim:
            case teclaEstendida::ctrlPaginaAbaixo:
                l.atual = l.total() - 1;
                bip();
                break;
            default:
                // Tested before terminaEscolha, since Ctrl+F9 is also in its range: without Alt,
                // or with the profile option off, the key ends the choice instead.
                if (k2 == teclaEstendida::ctrlF9 && (mods & modAlt) && perfil.revisaoNaLista) {
                    revisaTela();
                    continue;
                }
                if (terminaEscolha(l, k2)) {
                    r.estendida = k2;
                    break;
                }
                continue;
        }
        if (r.estendida) break;
        if (l.atual < 0) {
            // Moves past an end stop one step outside: in a list of 8, page down from index 5
            // gives 15 and is set to 8. The beep tells of the edge, and the opposite arrow returns
            // to the nearest item.
            l.atual = -1;
            bip();
        } else if (l.atual >= l.total()) {
            l.atual = l.total();
            bip();
        }
    }
    defineAtributoTexto(entrada);
    ampliacaoApaga();
    // Before the first item this gives 0 and after the last total + 1, both reported as not valid,
    // so the caller can tell which end was passed.
    r.item = l.atual + 1;
    r.valido = r.item >= 1 && r.item <= l.total();
    return r;
}

// Blanks only the window, in the text attribute in force now. The items and marks stay, so the
// list can be shown again.
void listaLimpa() {
    if (!lista) return;
    std::string brancos(static_cast<size_t>(lista->largura()), ' ');
    std::vector<uint8_t> a(brancos.size(), atributoTexto());
    for (int linha = lista->topo; linha <= lista->base; ++linha) escreveCelulas(lista->esquerda, linha, brancos, a.data());
    posicionaCursor(lista->esquerda, lista->topo);
}

void listaTermina() { lista.reset(); }
