// processos: o lançador de programas do hospedeiro. Inicia um executável sem
// shell (argumentos, pasta, entrada e saídas nulas, herdadas ou por canos,
// sessão própria) e acha um executável pelo PATH.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

// A entrada e as saídas do processo iniciado.
enum class EntradasProcesso {
    herdadas,     // as nossas
    entradaNula,  // a entrada em /dev/null; as saídas, as nossas
    nulas,        // as três em /dev/null
    canos,        // três canos (CanosProcesso) e nenhum outro arquivo nosso
};

// As nossas pontas dos canos de um processo: a entrada dele (para escrever),
// a saída e a saída de erros dele (para ler, sem esperar).
struct CanosProcesso {
    int entrada = -1;
    int saida = -1;
    int erros = -1;
};

struct PedidoProcesso {
    std::string executavel;               // caminho do hospedeiro (UTF-8); também o argv[0]
    std::vector<std::string> argumentos;  // os que vêm depois do nome
    std::string pasta;                    // pasta de trabalho do hospedeiro; vazia: a nossa
    EntradasProcesso entradas = EntradasProcesso::herdadas;
    bool sessaoPropria = false;           // não recebe os sinais do nosso terminal
};

// Inicia o processo e volta sem esperar por ele: quem o iniciou recolhe o fim
// (waitpid). Devolve o pid, ou 0 quando não partiu; erro, quando dado, recebe
// o errno da partida. Com EntradasProcesso::canos, canos recebe as nossas pontas.
pid_t iniciaProcesso(const PedidoProcesso& pedido, CanosProcesso* canos = nullptr, int* erro = nullptr);

// Um arquivo comum que podemos executar?
bool ehExecutavel(const std::string& caminhoHost);
// Caminho do executável (UTF-8) achado só pelo PATH, ou por
// "/usr/local/bin:/usr/bin:/bin" quando ele está vazio; vazio quando não há.
std::string procuraNoPath(const std::string& nomeUtf8);
