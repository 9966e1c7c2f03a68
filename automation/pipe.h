// pipe: um programa de console com a entrada, a saída e a saída de erros
// ligadas a canos; o script lê o que ele escreveu sem esperar (LE CONSOLE).
#pragma once
#include <string>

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
