// ovwav: o tocador de WAV. Toca arquivos e imagens WAV em memória por um anel
// de 16 blocos de 8192 bytes; uma tecla esperando corta o som.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Toca o arquivo até o fim (ou até uma tecla). 0: tocado ou interrompido;
// -1: arquivo ausente, não WAV ou erro de leitura; outro: erro do dispositivo.
int tocaWav(const std::string& arquivoAnsi);
// Enfileira as amostras de uma imagem WAV em memória e volta sem esperar.
// A imagem deve continuar viva até o fim do som.
int tocaWavMemoria(const uint8_t* imagem);
bool tocandoWav();
void paraWav();
void listaDispositivos(std::vector<std::string>& nomes);
int dispositivoSaida();
// Uma tecla esperando interrompe o som (ligado no início).
bool teclaInterrompe();
void defineTeclaInterrompe(bool ligado);
// Modos de velocidade da voz gravada.
void defineModoRapido(bool ligado);      // 1,5 x a taxa
void defineModoCorte(bool ligado);       // encurtamento e pasta "rapido"
bool modoRapido();
bool modoCorte();

// Som simples em laço (os tons do modo braille): toca a imagem repetidamente
// sem bloquear até pararSomLaco; uma nova chamada para a anterior.
void tocaSomLaco(const uint8_t* imagem, size_t tamanho);
void paraSomLaco();

// Gerador de tom (ALARME): frequência em Hz, duração em ms; volta no fim.
void tocaTom(int frequencia, int duracaoMs);
