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

// A entrada padrão trocada por um cano: as teclas chegam por escreve().
struct EntradaPorCano {
    EntradaPorCano() {
        if (pipe(cano) != 0) return;
        salva = dup(0);
        dup2(cano[0], 0);
        close(cano[0]);
        ok = true;
    }
    ~EntradaPorCano() { restaura(); }
    bool escreve(const char* s, size_t n) { return write(cano[1], s, n) == static_cast<ssize_t>(n); }
    // fecha o cano e devolve a entrada de antes
    void restaura() {
        if (!ok) return;
        ok = false;
        close(cano[1]);
        dup2(salva, 0);
        close(salva);
    }
    EntradaPorCano(const EntradaPorCano&) = delete;
    EntradaPorCano& operator=(const EntradaPorCano&) = delete;
    bool ok = false;
    int cano[2] = {-1, -1};
    int salva = -1;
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
