// Ajudas comuns dos testes de rede: console em modo texto, registro de
// eventos num arquivo temporário, pares de sockets TCP reais em 127.0.0.1.
#pragma once
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console/OvCrt.h"
#include "net/ovinet.h"
#include "net/ovssl.h"
#include "platform/registro/registro.h"

inline void preparaConsoleTexto() {
    reiniciaConsole();
    escolheFrente(TipoConsole::texto);
    iniciaJanela();
}

// Pasta temporária apagada no fim.
struct PastaTemporaria {
    std::string caminho;
    PastaTemporaria() {
        char modelo[] = "/tmp/sintoniza-rede-XXXXXX";
        if (!mkdtemp(modelo)) ADD_FAILURE() << "mkdtemp";
        caminho = modelo;
    }
    ~PastaTemporaria() {
        std::string cmd = "rm -rf '" + caminho + "'";
        if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
    }
    std::string operator/(const std::string& nome) const { return caminho + "/" + nome; }
};

// O registro de eventos (--registro) num arquivo, para ver o que foi dito.
struct RegistroTeste {
    std::string arquivo;
    explicit RegistroTeste(const PastaTemporaria& pasta) : arquivo(pasta / "registro.txt") {
        abreRegistro(arquivo);
    }
    ~RegistroTeste() { fechaRegistro(); }
    // Textos das linhas "tipo: texto", na ordem.
    std::vector<std::string> linhas(const std::string& tipo) const {
        std::ifstream f(arquivo);
        std::vector<std::string> r;
        std::string l;
        std::string prefixo = tipo + ": ";
        while (std::getline(f, l))
            if (l.rfind(prefixo, 0) == 0) r.push_back(l.substr(prefixo.size()));
        return r;
    }
};

inline std::string leArquivo(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

inline void gravaArquivo(const std::string& caminho, const std::string& conteudo) {
    std::ofstream(caminho, std::ios::binary) << conteudo;
}

inline uint16_t portaLocal(int s) {
    sockaddr_in e{};
    socklen_t t = sizeof e;
    getsockname(s, reinterpret_cast<sockaddr*>(&e), &t);
    return ntohs(e.sin_port);
}

// Um par TCP real: (cliente, servidor), pelas próprias operações de ovinet.
inline std::pair<int32_t, int32_t> parTcp() {
    int32_t escuta = escutaPorta(0);
    EXPECT_GE(escuta, 0);
    int32_t cliente = conectaTcp("127.0.0.1", portaLocal(escuta));
    int32_t servidor = aceitaConexao(escuta);
    fechaSocket(escuta);
    EXPECT_GE(cliente, 0);
    EXPECT_GE(servidor, 0);
    return {cliente, servidor};
}

// Sockets deste processo ligados a uma porta remota (os do cliente).
inline int socketsPara(uint16_t porta) {
    int n = 0;
    DIR* d = opendir("/proc/self/fd");
    if (!d) return -1;
    while (dirent* e = readdir(d)) {
        int fd = std::atoi(e->d_name);
        if (e->d_name[0] == '.' || fd == dirfd(d)) continue;
        sockaddr_in p{};
        socklen_t t = sizeof p;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&p), &t) == 0 && p.sin_family == AF_INET &&
            ntohs(p.sin_port) == porta)
            ++n;
    }
    closedir(d);
    return n;
}

// Descritores deste processo abertos sobre o arquivo dado.
inline int descritoresDe(const std::string& caminho) {
    int n = 0;
    char real[4096];
    std::string alvo = realpath(caminho.c_str(), real) ? real : caminho;
    DIR* d = opendir("/proc/self/fd");
    if (!d) return -1;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::string link = std::string("/proc/self/fd/") + e->d_name;
        ssize_t k = readlink(link.c_str(), real, sizeof real - 1);
        if (k > 0 && std::string(real, static_cast<size_t>(k)) == alvo) ++n;
    }
    closedir(d);
    return n;
}

inline long long msDesde(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t).count();
}
