// A casa temporária de um executável de teste (ambiente_teste.cpp): a pasta
// em SINTONIZA_TESTE_CASA, do processo em SINTONIZA_TESTE_DONO.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Antes de um exec que troca este processo por outro programa de teste (que
// faz a sua casa): apaga a casa deste, porque as rotinas de saída do processo
// trocado não rodam. Não faz nada num processo que não é o dono.
inline void soltaCasaDoTeste() {
    const char* casa = std::getenv("SINTONIZA_TESTE_CASA");
    const char* dono = std::getenv("SINTONIZA_TESTE_DONO");
    if (!casa || !dono || std::to_string(getpid()) != dono) return;
    std::error_code e;
    std::filesystem::remove_all(casa, e);
    unsetenv("SINTONIZA_TESTE_CASA");
    unsetenv("SINTONIZA_TESTE_DONO");
}
