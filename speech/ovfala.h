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

void soletra(std::string_view texto);
void falaLetra(uint8_t caractere);
void tocaSom(std::string_view nome);
bool existeSom(std::string_view nome);
void bip();
void clique();
void pausaFala(int ms);
uint8_t leTeclaFala();
// Toca uma imagem WAV em memória e espera o fim (ou uma tecla).
void tocaWavMemoriaEspera(const uint8_t* imagem);
void falaDtmf(std::string_view texto);
void falaBateria();
void abreEndereco(std::string_view texto);

// Eco das teclas digitadas no editor de linha (F4 alterna).
bool ecoDigitacao();
void defineEcoDigitacao(bool ligado);
// O caminho de voz gravada está em uso (não um servidor de fala).
bool vozGravadaAtiva();
// Pasta de sons do programa chamador, com a barra final.
const std::string& pastaSons();
