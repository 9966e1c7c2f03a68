// O que a camada de fala precisa da tela, dado por quem está acima dela (o
// console): escrever uma mensagem de falha e esperar o Enter, escrever e
// falar um aviso, e aplicar a lupa de baixa visão lida por iniciaFala. Sem
// tela dada, as mensagens vão para a saída de erros e ninguém espera.
#pragma once
#include <string>
#include <string_view>

struct ConfigBaixaVisao;

struct TelaDaFala {
    void (*escreve)(std::string_view texto);
    void (*escreveLinha)(std::string_view texto);
    std::string (*leLinha)();  // espera o Enter
    // Escreve a linha e a fala (um aviso de um sintetizador, ver saidaFala).
    void (*escreveLinhaFala)(std::string_view texto);
    // iniciaFala leu a configuração de baixa visão (construção com lupa).
    void (*aplicaBaixaVisao)(const ConfigBaixaVisao& config);
};

void defineTelaDaFala(const TelaDaFala* tela);  // nullptr: a saída de erros
const TelaDaFala& telaDaFala();
