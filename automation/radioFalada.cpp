// radioFalada: as teclas da rádio em toda espera, os avisos ditos uma vez e o
// nome da estação no título.
#include "automation/radioFalada.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "automation/desligamento.h"
#include "automation/estacoesSalvas.h"
#include "automation/gravacao.h"
#include "console/OvCrt.h"
#include "net/ovhttp.h"
#include "platform/config/config.h"
#include "platform/saida/saida.h"
#include "platform/teclas/codigos.h"
#include "platform/teclas/teclas.h"
#include "platform/texto/texto.h"
#include "speech/ovfala.h"

namespace {

std::vector<std::string> anuncios;  // ditos na próxima espera de tecla
bool mudouPorFora = false;          // a rádio mudou por outro caminho (o MPRIS): o título e quem a mostra
bool instalada = false;
bool falaTitulos = true;  // FALATITULOS, lida na primeira rádio
std::string emissoraDita, tituloDito;
void (*aoMudar)() = nullptr;

void mudou() {
    defineTituloExtra(nomeTocando());
    if (aoMudar) aoMudar();
}

bool mesmoNome(const std::string& a, const std::string& b) { return chaveBusca(apara(a)) == chaveBusca(apara(b)); }

// Os avisos da rádio, ditos enquanto o programa espera uma tecla.
void falaAvisos() {
    static bool falandoAviso = false;
    if (falandoAviso) return;
    falandoAviso = true;
    if (mudouPorFora) {
        mudouPorFora = false;
        mudou();
    }
    while (!teclaPronta() && !anuncios.empty()) {
        std::string t = std::move(anuncios.front());
        anuncios.erase(anuncios.begin());
        fala(t);
        mudou();
    }
    RetornoGravacao g;
    while (!teclaPronta() && proximoAvisoGravacao(g)) fala(g.frase);
    AvisoMidia a;
    while (!teclaPronta() && proximoAvisoMidia(a)) {
        const std::string& nome = estacaoTocando().nome;
        switch (a.tipo) {
            case TipoAvisoMidia::emissora:
                if (!a.texto.empty() && !mesmoNome(a.texto, nome) && !mesmoNome(a.texto, emissoraDita)) fala(a.texto);
                emissoraDita = a.texto;
                break;
            case TipoAvisoMidia::titulo:
                if (!a.texto.empty() && falaTitulos && !mesmoNome(a.texto, tituloDito) && !mesmoNome(a.texto, nome) &&
                    !mesmoNome(a.texto, emissoraDita))
                    fala(a.texto);
                tituloDito = a.texto;
                break;
            case TipoAvisoMidia::erro:
                if (!a.texto.empty()) fala(a.texto);
                mudou();
                break;
            case TipoAvisoMidia::fim:
                fala(ansi("A transmissão terminou."));
                mudou();
                break;
            case TipoAvisoMidia::tocando:
                break;
        }
    }
    falandoAviso = false;
}

void mudaVolume(int passo) {
    int atual = static_cast<int>(std::lround(volumeRadio() * 100));
    int novo = std::clamp(atual + passo, 0, 100);
    defineVolumeRadio(novo / 100.0);
    fala("Volume " + std::to_string(novo) + " por cento");
}

// As teclas da rádio que toca (as outras seguem para quem lê): Ctrl+P para,
// F9 e F10 baixam e sobem o volume em 10 %, Ctrl+O diz o que toca.
bool teclaDaRadio(uint8_t codigo, bool estendida, uint8_t) {
    if (!radioAtiva()) return false;
    if (!estendida && codigo == teclaControle::ctrl('P')) {
        paraFala();
        paraRadioFalada();
        return true;
    }
    if (!estendida && codigo == teclaControle::ctrl('O')) {
        paraFala();
        dizOQueToca();
        return true;
    }
    if (!estendida && codigo == teclaControle::ctrl('R')) {
        paraFala();
        fala(alternaGravacao().frase);
        return true;
    }
    if (estendida && (codigo == teclaEstendida::f9 || codigo == teclaEstendida::f10)) {
        paraFala();
        mudaVolume(codigo == teclaEstendida::f9 ? -10 : 10);
        return true;
    }
    return false;
}



// Enquanto a lista de uma rádio chega: Esc, quando é a tecla que espera,
// desiste; as outras ficam para quem lê depois.
bool escDesiste() {
    uint8_t modificadores = 0;
    if (teclasNoBuffer() == 0 || espiaTecla(0, modificadores) != teclaControle::esc) return false;
    tiraTecla(modificadores);
    return true;
}

void instala() {
    if (instalada) return;
    instalada = true;
    falaTitulos = leConfigSim(Config::falaTitulos);
    acompanhaRadio([] { mudouPorFora = true; });
    defineFiltroTeclas(teclaDaRadio);
    defineAoEsperarTecla(falaAvisos);
    // Alt+F4 e a caixa de fechar também calam a rádio, antes de a saída de som fechar
    aoTerminar([] { paraRadio(); });
}

}  // namespace

bool tocaEstacaoFalada(const EstacaoRadio& e) {
    instala();
    std::string erro;
    emissoraDita.clear();
    tituloDito.clear();
    DesisteDownload antes = defineDesisteDownload(escDesiste);
    bool ok = tocaEstacao(e, erro);
    defineDesisteDownload(antes);
    mudou();
    if (!ok) {
        if (!erro.empty()) fala(e.nome + ": " + erro);
        return false;
    }
    fala(e.nome);
    tocouEstacao({e.nome, e.endereco, e.uuid});
    if (std::string aviso = avisoPendente(); !aviso.empty()) fala(aviso);
    return true;
}

bool paraRadioFalada() {
    if (!radioAtiva()) return false;
    paraRadio();
    mudou();
    fala(ansi("Rádio parada."));
    return true;
}

void dizOQueToca() {
    if (!radioAtiva()) return fala(ansi("Nenhuma rádio tocando."));
    fala(estacaoTocando().nome);
    if (!tituloRadio().empty() && !mesmoNome(tituloRadio(), estacaoTocando().nome)) fala(tituloRadio());
    fala(ansi("tocando há ") + duracaoFalada(tempoTocandoMs()));
    if (gravando()) fala(ansi("gravando"));
    int64_t resta = restanteDesligamentoMs();
    if (resta >= 0) {
        int64_t minutos = (resta + minutoDesligamentoMs() - 1) / minutoDesligamentoMs();
        fala(ansi("desliga em ") + std::to_string(minutos) + (minutos == 1 ? " minuto" : " minutos"));
    }
}

void anunciaNaRadio(const std::string& texto) { anuncios.push_back(texto); }

std::string nomeTocando() { return radioAtiva() ? estacaoTocando().nome : std::string(); }

void defineAoMudarRadio(void (*aviso)()) { aoMudar = aviso; }
void defineFalaTitulos(bool ligado) { falaTitulos = ligado; }
