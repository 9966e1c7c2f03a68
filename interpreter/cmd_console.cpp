// Comandos do console: por ora a forma de console de ESCREVE (a forma de
// canal, "#n", pertence a quem cuida dos arquivos e conexões).
#include "console/OvCrt.h"
#include "console/escritaFalada.h"
#include "interpreter/interno.h"
#include "platform/laco/laco.h"
#include "platform/texto/texto.h"
#include "speech/ovfala.h"

namespace rx {

namespace {

bool cmdEscreve(std::string& args) {
    E.codigoStatus = 0;
    if (!args.empty() && args[0] == '#') {
        if (TratadorComando canal = formaCanal("ESCREVE")) return canal(args);
        escreveLinhaFala("Erro no processamento de arquivo");
        return false;
    }
    bool semFimLinha = tiraEComercial(args);
    bool mudo = args.size() >= 4 && maiusculas(std::string_view(args).substr(0, 4)) == "MUDO";
    if (mudo) args = apara(std::string_view(args).substr(4));
    if (args.empty()) {
        escreveLinhaSaida("");
    } else {
        std::string texto;
        if (!juntaOperandos(args, texto)) return false;
        if (semFimLinha) escreveSaida(texto);
        else escreveLinhaSaida(texto);
        if (!mudo) fala(texto);
        if (!args.empty()) return false;
    }
    while (falando()) esperaMensagem();
    return true;
}

}  // namespace

void registraComandosConsole() { registraComando("ESCREVE", cmdEscreve); }

}  // namespace rx
