// A tabela de comandos: cada família registra as suas palavras-chave.
#include "interpreter/canais.h"
#include "interpreter/interno.h"

// Fills the command table by calling the registration function of each command family in turn,
// then registers the reset of the channels; a new family takes effect once its call is added here.
void registraComandos() {
    rx::registraComandosControle();
    rx::registraComandosDespacho();
    rx::registraComandosTexto();
    rx::registraComandosLista();
    rx::registraComandosConsole();
    rx::registraComandosArquivos();
    rx::registraComandosDialogo();
    rx::registraComandosMidia();
    rx::registraComandosDispositivos();
    rx::registraComandosProgramas();
    rx::registraComandosAplicativo();
    rx::registraComandosRede();
    rx::registraComandosAutomacao();
    registraReinicio(reiniciaCanais);
}
