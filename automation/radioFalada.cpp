// radioFalada: as teclas da rádio em toda espera, os avisos ditos uma vez e o
// nome da estação no título.
#include "automation/radioFalada.h"

#include "automation/estacoesSalvas.h"
#include "console/OvCrt.h"
#include "platform/config/config.h"
#include "platform/saida/saida.h"
#include "platform/teclas/codigos.h"
#include "platform/teclas/teclas.h"
#include "platform/texto/texto.h"
#include "speech/ovfala.h"

namespace {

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

// Ctrl+P com a rádio tocando: para (as outras teclas seguem para quem lê).
bool teclaDaRadio(uint8_t codigo, bool estendida, uint8_t) {
    if (estendida || codigo != teclaControle::ctrl('P') || !radioAtiva()) return false;
    paraFala();
    paraRadioFalada();
    return true;
}

void instala() {
    if (instalada) return;
    instalada = true;
    falaTitulos = leConfigSim(Config::falaTitulos);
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
    bool ok = tocaEstacao(e, erro);
    mudou();
    if (!ok) {
        fala(e.nome + ": " + erro);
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

std::string nomeTocando() { return radioAtiva() ? estacaoTocando().nome : std::string(); }

void defineAoMudarRadio(void (*aviso)()) { aoMudar = aviso; }
void defineFalaTitulos(bool ligado) { falaTitulos = ligado; }
