// A tabela de comandos: cada família registra as suas palavras-chave.
#include "interpreter/canais.h"
#include "interpreter/interno.h"
#include "net/cmd_rede.h"

void registraComandos() {
    rx::registraComandosControle();
    rx::registraComandosDespacho();
    rx::registraComandosTexto();
    rx::registraComandosLista();
    rx::registraComandosConsole();
    rx::registraComandosArquivos();
    rx::registraComandosDialogo();
    rx::registraComandosMidia();
    rx::registraComandosProgramas();
    registraComandosRede();
    registraReinicio(reiniciaCanais);
}
