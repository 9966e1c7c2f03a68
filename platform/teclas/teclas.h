// O buffer de teclas: 64 bytes, cada um com os modificadores (Shift, Ctrl,
// Alt) de quando chegou. A tradução do teclado (o console) guarda; qualquer
// espera pergunta se há tecla; quem lê tira.
#pragma once
#include <cstdint>

// Guarda um código (nada quando o buffer está cheio).
void guardaTecla(uint8_t codigo, uint8_t modificadores);
int teclasNoBuffer();
// Quantos bytes o buffer ainda aceita.
int espacoTeclas();
// Há tecla esperando? Abre a frente sob demanda e drena as mensagens antes.
bool teclaPronta();
// Tira a primeira tecla (o buffer não pode estar vazio); mods recebe os dela.
uint8_t tiraTecla(uint8_t& modificadores);
// O código na posição i do buffer sem tirá-lo (i < teclasNoBuffer()), e os seus modificadores.
uint8_t espiaTecla(int i, uint8_t& modificadores);
void descartaTeclas();
// Quantas teclas tiraTecla já tirou desde o início (só cresce).
unsigned long teclasTiradas();
// Põe n códigos (com os seus modificadores) de volta na frente do buffer, antes
// dos que chegaram depois; o que passar da capacidade sai do fim.
void devolveTeclas(const uint8_t* codigos, const uint8_t* modificadores, int n);
