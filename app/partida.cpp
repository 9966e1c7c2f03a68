// A partida comum de sintoniza e rotix.
#include "app/partida.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/editorDaFamilia.h"
#include "automation/mpris.h"
#include "console/OvCrt.h"
#include "console/braille.h"
#include "interpreter/rxplus.h"
#include "platform/ambiente/ambiente.h"
#include "platform/caminhos/caminhos.h"
#include "platform/registro/registro.h"

// a versão vem do script do aplicativo, pela construção
#ifndef SINTONIZA_VERSAO
#define SINTONIZA_VERSAO "?"
#endif

namespace {
const char* const ajudaVersao = "  --version                         mostra a versão e sai\n";

[[noreturn]] void falhaPartida(const char* programa, const std::string& erro) {
    std::fprintf(stderr, "%s: %s\n", programa, erro.c_str());
    std::exit(2);
}
}  // namespace

void leOpcoesOuSai(int argc, char** argv, const char* programa, const char* uso) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h" || a == "--ajuda") {
            std::fputs(uso, stdout);
            std::fputs("\nOpções:\n", stdout);
            std::fputs(ajudaOpcoes(), stdout);
            std::fputs(ajudaVersao, stdout);
            std::exit(0);
        }
        if (a == "--version" || a == "--versao") {
            std::printf("%s (Sintoniza) %s\n", programa, SINTONIZA_VERSAO);
            std::exit(0);
        }
        if (a == "--" || a.rfind("--", 0) != 0) break;
    }
    std::string erro;
    if (!leOpcoes(argc, argv, opcoes(), erro)) {
        std::fprintf(stderr, "%s: %s\n\n%s\nOpções:\n%s%s", programa, erro.c_str(), uso, ajudaOpcoes(), ajudaVersao);
        std::exit(2);
    }
}

void rodaScript(const char* programa, const std::string& nome, const std::vector<std::string>& linhas,
                const std::vector<std::string>& parametros, void (*antes)()) {
    if (linhas.size() > static_cast<size_t>(maxLinhasScript))
        falhaPartida(programa, "o script tem mais de " + std::to_string(maxLinhasScript) + " linhas");
    if (!defineRaiz(opcoes().raiz)) falhaPartida(programa, "não foi possível usar a pasta do drive C: " + opcoes().raiz);
    if (!opcoes().registro.empty() && !abreRegistro(opcoes().registro))
        falhaPartida(programa, "não foi possível abrir o registro " + opcoes().registro);
    escolheFrente(opcoes().console);
    iniciaInterpretador(nome);
    // diagnóstico: roda sem as linhas prontas (o sentido deve ser o mesmo)
    const char* semCache = std::getenv("ROTIX_SEM_CACHE");
    if (semCache && *semCache && std::strcmp(semCache, "0") != 0) defineCacheLinhas(false);
    defineParametros(parametros);
    for (size_t i = 0; i < linhas.size(); ++i) adicionaLinha(linhas[i], static_cast<int>(i + 1));
    instalaEditorDaFamilia();
    // a rádio dos scripts também nas teclas de mídia e nos controles do ambiente
    iniciaMpris();
    // o que se lê também na linha braille, quando há um brltty
    iniciaLinhaBraille();
    if (antes) antes();
    bool ok = executaScript();
    terminaPrograma(ok ? 0 : 1);
}
