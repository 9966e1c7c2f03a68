// rotix: executa um script de um arquivo.
#include <cstdio>
#include <string>

#include "app/instalacao.h"
#include "app/partida.h"
#include "interpreter/carrega.h"
#include "interpreter/rxplus.h"
#include "platform/ambiente/ambiente.h"
#include "platform/registro/registro.h"
#include "platform/texto/texto.h"

namespace {
const char* const uso =
    "Uso: rotix [opções] ARQUIVO.cmd [parâmetros...]\n"
    "Executa o script ARQUIVO.cmd; os parâmetros depois dele ficam para PARAMS.\n";

// Quem escreve scripts quer saber por que a linha falhou: a razão vai para a
// saída de erro e para o registro (a tela mostra o relatório de sempre).
void relataErro(int linha, const std::string& textoLinha, const std::string& motivoAnsi) {
    std::string texto = textoLinha.size() > 80 ? textoLinha.substr(0, 80) + "..." : textoLinha;
    std::string relato = "linha " + std::to_string(linha) + ": " + texto + ": " + motivoAnsi;
    registra("motivo", relato);
    std::fprintf(stderr, "rotix: %s\n", ansiParaUtf8(relato).c_str());
    std::fflush(stderr);
}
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
    instalaRelatorErro(relataErro);
    rodaScript("rotix", "rotix - " + base, linhas, parametros, entregaConfiguracoes);
}
