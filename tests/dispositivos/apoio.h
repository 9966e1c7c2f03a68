// Apoio dos testes de MIDI, SENSOR e IMAGEM: configurações, comandos rodados
// no próprio processo com a saída capturada, o WAV da saída arquivo e JPEGs
// de teste feitos com a libjpeg.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/frentes/apoio.h"

// Ouvira.ini das configurações do processo de teste (UTF-8, linhas com CR LF).
void escreveOuvira(const std::string& conteudo);
void gravaArquivo(const std::string& caminhoHost, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> leBytes(const std::string& caminhoHost);

// Roda o comando do script (palavra e argumentos em UTF-8); saida recebe o
// que a frente texto escreveu (UTF-8), quando dada.
bool roda(const std::string& palavra, const std::string& args, std::string* saida = nullptr);
// Valor de uma variável de letra.
std::string valorLetra(char letra);

// Amostras de um WAV de 16 bits mono a 22050 Hz (vazio quando não é um).
std::vector<int16_t> amostrasWav(const std::string& caminhoHost);
// Trechos com som: janelas de 10 ms com RMS acima do limiar, separadas por
// pelo menos silencioMs de silêncio. [início, fim) em amostras.
std::vector<std::pair<size_t, size_t>> trechosComSom(const std::vector<int16_t>& s, double limiar = 100,
                                                     int silencioMs = 100);
double rmsTrecho(const std::vector<int16_t>& s, size_t de, size_t ate);
// Magnitude da frequência f (janela de Hann) e a frequência mais forte entre de e ate Hz.
double magnitude(const std::vector<int16_t>& s, size_t de, size_t ate, double f);
double frequenciaDominante(const std::vector<int16_t>& s, size_t de, size_t ate, double minimo = 80,
                           double maximo = 2000);

// JPEG de teste: comps 1 (cinza), 3 (RGB) ou 4 (CMYK, com a marca Adobe);
// pixel(x, y, saida) preenche os componentes.
using PixelTeste = std::function<void(int x, int y, uint8_t* componentes)>;
std::vector<uint8_t> codificaJpeg(int largura, int altura, int comps, const PixelTeste& pixel, int qualidade = 95,
                                  bool progressivo = false);
// BMP de 24 bits de baixo para cima com o cabeçalho de 40 bytes.
std::vector<uint8_t> codificaBmp24(int largura, int altura, const PixelTeste& pixel);
// Cor (0xRRGGBB) do pixel (x, y) de um BMP de 8 ou 24 bits de baixo para cima; false fora.
bool pixelBmp(const std::vector<uint8_t>& bmp, int x, int y, uint32_t& rgb);
