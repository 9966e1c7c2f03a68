// Clientes D-Bus de verdade (playerctl, gdbus) para os testes do
// MPRIS, e a sessão D-Bus própria em que cada programa de teste roda.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

// A resposta de um cliente: o código de saída (-1 quando não terminou em
// 10 s e foi morto) e a saída padrão sem o fim de linha final.
struct Resposta {
    int codigo = -1;
    std::string saida;
};

// Roda o cliente até ele terminar; enquanto espera, chama espera (o teste
// drena ali as mensagens da sua linha principal), ou dorme sem ela.
Resposta rodaCliente(const std::vector<std::string>& args, void (*espera)() = nullptr);

// Um cliente que fica ouvindo (playerctl --follow), com a saída num
// arquivo; morto quando o objeto morre.
class Ouvinte {
public:
    Ouvinte(const std::vector<std::string>& args, const std::string& arquivo);
    ~Ouvinte();
    std::vector<std::string> linhas() const;
    Ouvinte(const Ouvinte&) = delete;
    Ouvinte& operator=(const Ouvinte&) = delete;

private:
    pid_t pid_ = -1;
    std::string arquivo_;
};

// As linhas sem as repetições seguidas.
std::vector<std::string> semRepeticoes(const std::vector<std::string>& linhas);
