// Opções de linha de comando comuns aos programas do ambiente de execução.
#pragma once
#include <string>
#include <vector>

enum class TipoConsole { janela, terminal, texto };

struct OpcoesExecucao {
    TipoConsole console = TipoConsole::texto;
    bool consoleExplicito = false;
    std::string audio = "sdl";        // "sdl", "nulo" ou "arquivo:CAMINHO"
    std::string raiz;                 // pasta do hospedeiro que faz de drive C:
    std::string registro;             // arquivo de registro de eventos (vazio: desligado)
    std::string caminhoPrograma;      // caminho completo do executável
    std::vector<std::string> parametros;  // parâmetros do script (ANSI), sem as opções
};

// Lê as opções "--nome=valor" do começo de argv (até o primeiro argumento que
// não é opção, ou "--"); o resto vai para parametros. Falso com a mensagem em
// erro quando uma opção é desconhecida ou mal formada.
bool leOpcoes(int argc, char** argv, OpcoesExecucao& saida, std::string& erro);

// Console padrão: janela com tela gráfica, terminal quando a saída é um
// terminal, texto nos demais casos.
TipoConsole consolePadrao();

// As opções do processo (preenchidas pelo ponto de entrada).
OpcoesExecucao& opcoes();

// O nome do programa (o do executável, sem a pasta) que começa as mensagens
// dele na saída de erro; "sintoniza" antes de as opções serem lidas.
std::string nomeExecutavel();

// Texto de ajuda das opções comuns.
const char* ajudaOpcoes();
