// A imagem WAV em memória: o cabeçalho RIFF WAVE PCM canônico de 44 bytes,
// escrito num só lugar para todo som que o programa monta ou grava.
#pragma once
#include <cstdint>
#include <vector>

// Escreve o cabeçalho nos 44 bytes de p (tamanho RIFF = dados + 36).
void escreveCabecalhoWav(uint8_t* p, int taxa, int bits, int canais, uint32_t bytesDados);
// O mesmo cabeçalho num vetor de 44 bytes.
std::vector<uint8_t> cabecalhoWav(int taxa, int bits, int canais, uint32_t bytesDados);
// Imagem completa: cabeçalho e amostras.
std::vector<uint8_t> imagemWav(int taxa, int bits, int canais, const std::vector<uint8_t>& amostras);
