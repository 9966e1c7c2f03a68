// rotix: executa um script de um arquivo.
#include <cstdio>

#include "app/instalacao.h"
#include "app/partida.h"
#include "interpreter/carrega.h"
#include "platform/ambiente/ambiente.h"
#include "platform/texto/texto.h"

namespace {
const char* const uso =
    "Uso: rotix [opções] ARQUIVO.cmd [parâmetros...]\n"
    "Executa o script ARQUIVO.cmd; os parâmetros depois dele ficam para PARAMS.\n";
}

int main(int argc, char** argv) {
    leOpcoesOuSai(argc, argv, "rotix", uso);
    OpcoesExecucao& o = opcoes();
    if (o.parametros.empty()) {
        std::fprintf(stderr, "rotix: falta o nome do arquivo .cmd a executar\n\n%s", uso);
        return 2;
    }
    // o caminho do arquivo como veio (UTF-8 do hospedeiro), não a forma ANSI
    std::string arquivo = argv[argc - static_cast<int>(o.parametros.size())];
    std::vector<std::string> linhas;
    std::string erro;
    if (!carregaScript(arquivo, linhas, erro)) {
        std::fprintf(stderr, "rotix: %s\n", erro.c_str());
        return 2;
    }
    std::vector<std::string> parametros(o.parametros.begin() + 1, o.parametros.end());
    std::string base = o.parametros[0];
    size_t barra = base.find_last_of('/');
    if (barra != std::string::npos) base.erase(0, barra + 1);
    // as configurações do aplicativo chegam também aqui: o script dele roda igual
    rodaScript("rotix", "rotix - " + base, linhas, parametros, entregaConfiguracoes);
}
