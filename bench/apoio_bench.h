// Peças comuns das medidas que leem o registro por um FIFO e calam a saída
// padrão (a frente texto a espelha).
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

// Saída padrão para /dev/null enquanto vive.
struct SaidaCalada {
    SaidaCalada() {
        std::fflush(stdout);
        salva = dup(1);
        int nulo = open("/dev/null", O_WRONLY);
        dup2(nulo, 1);
        close(nulo);
    }
    ~SaidaCalada() {
        std::fflush(stdout);
        dup2(salva, 1);
        close(salva);
    }
    SaidaCalada(const SaidaCalada&) = delete;
    SaidaCalada& operator=(const SaidaCalada&) = delete;
    int salva;
};

// Lê do FIFO até uma linha que comece com o prefixo; sobra guarda o resto.
inline bool esperaLinha(int fd, std::string& sobra, const std::string& prefixo) {
    char buf[4096];
    for (;;) {
        size_t fim;
        while ((fim = sobra.find('\n')) != std::string::npos) {
            std::string linha = sobra.substr(0, fim);
            sobra.erase(0, fim + 1);
            if (linha.rfind(prefixo, 0) == 0) return true;
        }
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        sobra.append(buf, static_cast<size_t>(n));
    }
}
