// ovjpeg: JPEG -> bitmap do Windows (BMP), para a imagem sobreposta do
// console (IMAGEM). JPEG cinza vira BMP de 8 bits com paleta cinza; os outros
// (YCbCr, RGB, CMYK), 24 bits. O BMP é gravado de baixo para cima, com o
// cabeçalho de informação simples de 40 bytes.
//
// Um JPEG corrompido, truncado ou grande demais é uma falha limpa (nada de
// fim do processo). Limites: lado de até limiteLadoJpeg pixels, no máximo
// limitePixelsJpeg pixels e limiteVarredurasJpeg varreduras progressivas.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int limiteLadoJpeg = 16384;
constexpr uint64_t limitePixelsJpeg = uint64_t{16} << 20;
constexpr int limiteVarredurasJpeg = 500;

// Apaga o destino se existe e grava nele o BMP do JPEG (caminhos Windows ANSI).
bool jpegParaBmp(const std::string& origemAnsi, const std::string& destinoAnsi);
// O mesmo de um arquivo do computador para um descritor aberto para escrita
// (um arquivo vazio, criado por quem chama).
bool jpegParaBmpDescritor(const std::string& origemHost, int destino);
// O mesmo na memória: o BMP inteiro em bmp.
bool jpegParaBmpMemoria(const uint8_t* dados, size_t n, std::vector<uint8_t>& bmp);
