// Um servidor de teste num processo filho (python3 ...), que morre com o teste
// mesmo quando ele cai; as portas vêm das linhas que ele escreve ao partir.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// Inicia args (o programa procurado no PATH) com a saída padrão num cano e,
// com calaErros, a de erros em /dev/null; lê uma linha por par (formato de
// sscanf com um %d, onde pôr o número; 0 quando a linha falta) e fecha o cano.
// Devolve o pid, ou -1 quando não partiu.
inline pid_t iniciaServidorFilho(const std::vector<std::string>& args,
                                 std::initializer_list<std::pair<const char*, int*>> linhas, bool calaErros = false) {
    for (auto& l : linhas) *l.second = 0;
    int tubo[2];
    if (pipe(tubo) != 0) return -1;
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (calaErros) {
            int nada = open("/dev/null", O_WRONLY);
            dup2(nada, 2);
        }
        dup2(tubo[1], 1);
        close(tubo[0]);
        close(tubo[1]);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(tubo[1]);
    if (pid < 0) {
        close(tubo[0]);
        return -1;
    }
    FILE* f = fdopen(tubo[0], "r");
    char linha[256];
    for (auto& l : linhas)
        if (f && std::fgets(linha, sizeof linha, f)) std::sscanf(linha, l.first, l.second);
    if (f) std::fclose(f);
    else close(tubo[0]);
    return pid;
}

// Mata o servidor e espera por ele.
inline void mataServidorFilho(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}
