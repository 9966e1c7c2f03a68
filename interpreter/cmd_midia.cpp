// TOCA (toca um arquivo de som ou uma rádio, esperando o fim ou não) e MCI
// (uma cadeia de comando para o tocador de mídia, com a resposta numa variável).
#include <string>

#include "automation/mci.h"
#include "automation/midia.h"
#include "interpreter/interno.h"
#include "net/diretorioAberto.h"
#include "platform/texto/texto.h"

namespace rx {

namespace {

bool cmdToca(std::string& args) {
    bool espera = !tiraEComercial(args);
    std::string arquivo;
    if (!leOperando(args, arquivo) || !args.empty()) return false;
    // uma rádio do diretório aberto tocada por TOCA conta o clique dela
    contaCliqueAberto(arquivo);
    return tocaArquivo(arquivo, espera);
}

bool cmdMci(std::string& args) {
    Variavel v;
    std::string comando;
    if (!leDestino(args, v) || !leOperando(args, comando) || !args.empty()) return false;
    atribui(v, enviaMci(comando));
    return true;
}

}  // namespace

void registraComandosMidia() {
    registraComando("TOCA", cmdToca);
    registraComando("MCI", cmdMci);
    registraReinicio(reiniciaMidia);
}

}  // namespace rx
