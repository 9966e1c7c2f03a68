// Partida comum de sintoniza e rotix: opções, drive C:, registro, console,
// interpretador; depois as linhas, a execução e o fim do processo.
#pragma once
#include <string>
#include <vector>

// Lê as opções comuns (--help mostra o uso e --version a versão, e saem com 0; uma opção errada
// sai com 2 depois de mostrar o erro e o uso em stderr).
void leOpcoesOuSai(int argc, char** argv, const char* programa, const char* uso);

// Prepara o ambiente, executa o script e termina o processo (0 no fim normal,
// 1 depois de um erro de execução).
// antes: chamada com o interpretador pronto, logo antes da execução.
[[noreturn]] void rodaScript(const char* programa, const std::string& nome, const std::vector<std::string>& linhas,
                             const std::vector<std::string>& parametros, void (*antes)() = nullptr);
