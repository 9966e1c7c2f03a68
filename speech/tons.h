// Sons feitos na memória: imagens WAV (cabeçalho de platform/audio/wav.h e
// PCM) do bip, do clique, das ondas quadradas do modo braille e do tom do ALARME.
#pragma once
#include <cstdint>
#include <vector>

// Bip: 512 amostras de 8 bits a 11025 Hz, o padrão triangular 128, 112, 96,
// 80, 64, 80, 96, 112 repetido (~1378 Hz, ~46 ms), a última amostra 128.
std::vector<uint8_t> imagemBip();
// Clique: 256 amostras, 65 de ruído (128 a 187) e depois silêncio.
std::vector<uint8_t> imagemClique();
// Onda quadrada de 8 bits a 11025 Hz de cerca de um segundo: cada período tem
// 11025 / f amostras, a primeira metade em 96 e o resto em 160; a última 128.
std::vector<uint8_t> imagemOndaQuadrada(int frequencia);
// Tom do ALARME: senoide de 16 bits mono a 44100 Hz com a duração pedida
// (frequência 0: silêncio), com bordas suaves para não estalar.
std::vector<uint8_t> imagemTom(int frequencia, int duracaoMs);

// Toca a onda quadrada em laço por ms milissegundos e para (tons do modo braille).
void tocaTomBraille(int frequencia, int ms);
// Os tons da troca de modo braille: para 0 (vindo de outro) 100 Hz; para 1
// 800 e 1600 Hz; para 2 800 e 400 Hz; 200 ms cada.
void tocaTonsModoBraille(int modoAnterior, int modoNovo);
