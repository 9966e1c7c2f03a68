// sintoniza: o programa com o script embutido na construção.
#include "app/instalacao.h"
#include "app/partida.h"
#include "app/script_embutido.h"
#include "platform/ambiente/ambiente.h"

namespace {
const char* const uso =
    "Uso: sintoniza [opções] [parâmetros...]\n"
    "Procura rádios da Internet pelo nome, com tudo falado.\n";
}

int main(int argc, char** argv) {
    leOpcoesOuSai(argc, argv, "sintoniza", uso);
    std::vector<std::string> linhas;
    for (int i = 0; i < totalLinhasEmbutidas(); ++i) linhas.emplace_back(linhasEmbutidas()[i]);
    rodaScript("sintoniza", "sintoniza", linhas, opcoes().parametros, [] {
        preparaDriveC();
        entregaConfiguracoes();
    });
}
