// listaRadios: a lista falada dos favoritos, dos recentes e das configurações.
#include "app/listaRadios.h"

#include <string>
#include <vector>

#include "app/configuracoesFaladas.h"
#include "app/escolhaNaTela.h"
#include "automation/desligamento.h"
#include "automation/estacoesSalvas.h"
#include "automation/radio.h"
#include "automation/radioFalada.h"
#include "console/escritaFalada.h"
#include "net/diretorioAberto.h"
#include "platform/teclas/codigos.h"
#include "platform/texto/texto.h"
#include "speech/ovfala.h"

namespace {

enum class Tipo { cabecalho, favorito, recente, vota, desliga, cancelaDesliga, configuracoes };
struct Item {
    Tipo tipo;
    // This is the position within the favourites or the recents, not within the screen list;
    // tiraFavorito needs it to remove the right entry.
    size_t indice = 0;  // na lista dele
    EstacaoSalva estacao = {};
};

// Fills textos in step with the returned items, so the number chosen on screen minus 1 finds the
// matching item. Both must grow through poe to stay aligned.
std::vector<Item> montaItens(std::vector<std::string>& textos) {
    std::vector<Item> itens;
    textos.clear();
    const std::vector<EstacaoSalva> favs = favoritos();
    const std::vector<EstacaoSalva> recs = recentes();
    auto poe = [&](Item i, std::string texto) {
        itens.push_back(std::move(i));
        textos.push_back(std::move(texto));
    };
    // The first heading is present even without favourites, and changes its wording to say so.
    poe({Tipo::cabecalho, 0, {}}, ansi(favs.empty() ? "Nenhuma rádio nos favoritos." : "Favoritos"));
    for (size_t i = 0; i < favs.size(); ++i) poe({Tipo::favorito, i, favs[i]}, favs[i].nome);
    if (!recs.empty()) {
        poe({Tipo::cabecalho, 0, {}}, ansi("Rádios recentes"));
        for (size_t i = 0; i < recs.size(); ++i) poe({Tipo::recente, i, recs[i]}, recs[i].nome);
    }
    // a rádio que toca, quando veio do diretório aberto
    const EstacaoRadio& tocando = estacaoTocando();
    // A station without an identifier of its own gets one looked up from its address; if that is
    // empty too, no vote is offered.
    std::string uuid = tocando.uuid.empty() ? uuidAberto(tocando.endereco) : tocando.uuid;
    if (radioAtiva() && !uuid.empty())
        poe({Tipo::vota, 0, {tocando.nome, tocando.endereco, uuid}}, ansi("Votar nesta rádio: ") + tocando.nome);
    poe({Tipo::desliga, 0, {}}, ansi("Desligar em 15, 30, 60 ou 90 minutos"));
    // A negative remaining time means no switch-off is scheduled, so there is nothing to cancel.
    if (restanteDesligamentoMs() >= 0) poe({Tipo::cancelaDesliga, 0, {}}, ansi("Cancelar o desligamento"));
    poe({Tipo::configuracoes, 0, {}}, ansi("Configurações"));
    return itens;
}

// True while the list is on screen, so that F2 pressed inside it closes the list instead of
// opening a second one over it.
bool aberta = false;

// As escolhas do desligamento; verdadeiro quando uma foi programada.
bool escolheDesligamento() {
    if (!radioAtiva()) {
        fala(ansi("Nenhuma rádio tocando."));
        return false;
    }
    const int minutos[] = {15, 30, 60, 90};
    std::vector<std::string> textos;
    for (int m : minutos) textos.push_back(std::to_string(m) + " minutos");
    EscolhaLista e = escolheNaTela(textos, 1);
    // Leaving without a choice returns false, which sends the user back to the main list.
    if (e.tecla != teclaControle::enter || !e.valido) return false;
    int m = minutos[e.item - 1];
    programaDesligamento(m);
    fala(ansi("A rádio desliga em ") + std::to_string(m) + " minutos.");
    return true;
}

}  // namespace

void abreListaRadios() {
    if (aberta) return;
    aberta = true;
    paraFala();
    int posicao = 1;
    for (;;) {
        if (std::string aviso = avisoPendente(); !aviso.empty()) escreveLinhaFala(aviso);
        std::vector<std::string> textos;
        // Items are built anew on each pass because removing a favourite, changing settings or
        // setting the timer alters what must be shown.
        std::vector<Item> itens = montaItens(textos);
        EscolhaLista e = escolheNaTela(textos, posicao, {teclaEstendida::apaga});
        // The position is kept across passes, so after a removal the cursor rests on the item that
        // moved up into that place.
        posicao = e.valido ? e.item : posicao;
        // Esc and F2 both close the list, and are tested before validity so that they work
        // whatever is selected.
        if (e.tecla == teclaControle::esc || e.estendida == teclaEstendida::f2) break;
        if (!e.valido) continue;
        const Item& item = itens[static_cast<size_t>(e.item - 1)];
        if (e.estendida == teclaEstendida::apaga) {
            // Delete acts on favourites alone; on anything else it beeps and the list stays open.
            if (item.tipo != Tipo::favorito) {
                bip();
                continue;
            }
            std::string erro;
            if (tiraFavorito(item.indice, erro)) fala(item.estacao.nome + ansi(" retirada dos favoritos."));
            else fala(erro);
            continue;
        }
        if (e.tecla != teclaControle::enter) continue;
        if (item.tipo == Tipo::favorito || item.tipo == Tipo::recente) {
            tocaEstacaoFalada({item.estacao.nome, item.estacao.endereco, item.estacao.uuid});
            break;
        }
        if (item.tipo == Tipo::configuracoes) {
            // Settings return to this list, whereas playing, voting and cancelling the timer close
            // it.
            configuracoesFaladas();
        } else if (item.tipo == Tipo::desliga) {
            // The list closes only if a time was actually scheduled; with no radio playing or no
            // choice made it comes back.
            if (escolheDesligamento()) break;
        } else if (item.tipo == Tipo::vota) {
            std::string resposta;
            votaNaEstacao(item.estacao.uuid, resposta);
            fala(resposta);
            break;
        } else if (item.tipo == Tipo::cancelaDesliga) {
            cancelaDesligamento();
            fala(ansi("Desligamento cancelado."));
            break;
        } else {
            // Only headings reach this point, and they have no action.
            bip();
        }
    }
    // Each way out of the loop is a break that ends here; leaving without this reset would make F2
    // do nothing from then on.
    aberta = false;
}

bool teclaListaRadios(uint8_t codigo, bool estendida, uint8_t) {
    // False means the key was not used here. While the list is open F2 is declined, leaving it to
    // the list's own loop.
    if (!estendida || codigo != teclaEstendida::f2 || aberta) return false;
    abreListaRadios();
    return true;
}
