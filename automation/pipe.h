// pipe: um programa de console com a entrada, a saída e a saída de erros
// ligadas a canos; o script lê o que ele escreveu sem esperar (LE CONSOLE).
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

// Inicia a linha de comando (programa e parâmetros como no Windows); troca o
// programa anterior. Verdadeiro quando o processo foi criado.
bool iniciaComPipe(const std::string& linhaComando);
// O que o programa escreveu desde a última leitura, sem esperar: a saída,
// CR LF e os erros; CR LF no fim quando há algo. Vazio quando nada.
void lePipe(std::string& texto);
// Pid do programa ligado aos canos (0 quando nenhum).
int programaDoPipe();
// Fecha os canos e esquece o programa (testes).
void terminaPipe();

// Os três canos de um processo iniciado: a sua entrada (para escrever), a sua
// saída e a sua saída de erros (para ler, sem esperar).
struct CanosProcesso {
    int entrada = -1;
    int saida = -1;
    int erros = -1;
};
// Inicia o executável (caminho do hospedeiro) numa sessão própria, com os
// três canos e nenhum outro arquivo nosso; pid, ou 0 quando não partiu.
pid_t iniciaProcessoComCanos(const std::string& exeHost, const std::vector<std::string>& argumentos,
                             CanosProcesso& canos);
