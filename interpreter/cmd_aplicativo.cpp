// Comandos que o aplicativo de rádios usa para tratar o que vem da Internet:
// LIMPA tira de um valor os caracteres de controle antes que ele chegue a um
// relatório ou a um nome de arquivo.
#include "interpreter/interno.h"
#include "platform/texto/texto.h"

namespace rx {

namespace {

// LIMPA var: cada caractere de código 0 a 31 ou 127 vira um branco, e os
// brancos das pontas caem.
bool cmdLimpa(std::string& args) {
    Variavel v;
    if (!leDestino(args, v) || !args.empty()) return false;
    std::string s = valorVariavel(v);
    for (char& c : s) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127) c = ' ';
    }
    atribui(v, apara(s));
    return true;
}

}  // namespace

void registraComandosAplicativo() { registraComando("LIMPA", cmdLimpa); }

}  // namespace rx
