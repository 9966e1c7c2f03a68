// ovjanelas: os comandos de janela sobre a plataforma de janelas do X.
#include "automation/ovjanelas.h"

#include <unistd.h>

#include <cstdlib>

#include "automation/ovmacro.h"
#include "console/OvCrt.h"
#include "platform/automacao/entrada.h"
#include "platform/automacao/janelas.h"
#include "platform/automacao/transferencia.h"
#include "platform/texto/texto.h"

namespace {

// Fora da janela do console, com tela gráfica, a área de transferência é a do X.
bool areaDoX() { return tipoFrenteAtual() != TipoConsole::janela && temTelaGrafica(); }

}  // namespace

bool podeUsarJanelas() { return temTelaGrafica(); }

std::string motivoSemJanelas() { return motivoSemInjecao(); }

// Strips at most one star from each end and remembers where it was; both sides are then
// upper-cased, so case does not count. With a star at both ends the pattern has to fill the whole
// title.
bool tituloCasa(std::string_view titulo, std::string_view padrao) {
    bool noComeco = false, noFim = false;
    if (!padrao.empty() && padrao.front() == '*') {
        noComeco = true;
        padrao.remove_prefix(1);
    }
    if (!padrao.empty() && padrao.back() == '*') {
        noFim = true;
        padrao.remove_suffix(1);
    }
    // A lone star is empty by now. Without this test find would locate the empty text at position
    // 0 and the star would match any title.
    if (padrao.empty()) return false;
    std::string t = maiusculas(titulo), p = maiusculas(padrao);
    size_t onde = t.find(p);
    if (onde == std::string::npos) return false;
    if (noComeco && onde != 0) return false;
    if (noFim && onde + p.size() != t.size()) return false;
    return true;
}

unsigned long janelaPorTitulo(std::string_view padrao) {
    for (const JanelaTopo& j : janelasDeTopo()) {
        if (!j.visivel && !j.minimizada) continue;
        // The cut comes before the match, so a trailing star is checked against the end of the
        // first 143 bytes, not of the full title.
        std::string t = j.titulo.substr(0, maxTituloProcura);
        if (t.empty()) continue;
        if (tituloCasa(t, padrao)) return j.id;
    }
    return 0;
}

void ageNaJanela(unsigned long janela, AcaoJanela acao) {
    switch (acao) {
        case AcaoJanela::fecha: fechaJanelaX(janela); break;
        case AcaoJanela::normal: restauraJanelaX(janela); break;
        case AcaoJanela::maximiza: maximizaJanelaX(janela); break;
        case AcaoJanela::minimiza: minimizaJanelaX(janela); break;
    }
}

std::string tituloPrimeiroPlano() { return tituloDaJanela(janelaAtivaX()).substr(0, maxTituloCaptura); }

void origemJanelaFrente(int& x, int& y) { origemDaJanela(janelaAtivaX(), x, y); }

std::string textoDoFoco() {
    FrenteTela* f = frenteAtual();
    if (tipoFrenteAtual() != TipoConsole::janela || !f || !f->temFoco()) return "";
    return tituloMostrado().substr(0, maxTituloCaptura);
}

// Works through the keyboard and the clipboard, so it replaces what the clipboard held. The 100 ms
// after each key give the other program time to act before the next key and before the read.
std::string capturaCampo() {
    acionaTecla(36, false, false, false, 100);  // Home
    acionaTecla(35, false, true, false, 100);   // Shift+End
    acionaTecla(45, true, false, false, 100);   // Ctrl+Insert
    return textoDaArea(maxTituloCaptura);
}

// Cuts the text to 1024 ANSI bytes before converting, so no UTF-8 sequence is split.
void poeNaArea(std::string_view textoAnsi) {
    std::string t(textoAnsi.substr(0, maxParaArea));
    if (areaDoX()) copiaTextoX(ansiParaUtf8(t));
    copiaTexto(t);  // a do console também: o editor de linha cola o mesmo texto
}

std::string textoDaArea(size_t maximo) {
    if (!areaDoX()) return colaTexto(maximo + 1);
    std::string u, a;
    // The limit allows for UTF-8, where a character takes up to four bytes: 254 characters ask for
    // 1020.
    if (!colaTextoX(u, 4 * maximo + 4)) return "";
    if (!utf8ParaAnsi(u, a)) a = utf8ParaAnsiAproximado(u);
    // Cut only after the conversion, when one byte is one character again.
    if (a.size() > maximo) a.resize(maximo);
    return a;
}

unsigned long identificadorConsole() {
    if (tipoFrenteAtual() == TipoConsole::janela) return janelaDoProcesso(getpid());
    // no terminal, a janela do emulador de terminal
    const char* w = std::getenv("WINDOWID");
    if (!w || !*w) return 0;
    char* fim = nullptr;
    unsigned long v = std::strtoul(w, &fim, 10);
    // The whole value must be decimal digits: 123 is accepted, while 123x leaves fim on the x and
    // gives 0.
    return (fim && *fim == 0) ? v : 0;
}
