// A camada falante: como o texto vira som. Escrever no console é silencioso;
// quem quer falar usa as operações de escrever-e-falar daqui.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

void iniciaFala(int velocidade, const std::string& pastaSons);
void terminaFala();

void fala(std::string_view texto);
void escreveFala(std::string_view texto);
void escreveLinhaFala(std::string_view texto);
void escreveNumeroFala(int64_t numero);

bool falando();
void esperaFala();
void paraFala();
