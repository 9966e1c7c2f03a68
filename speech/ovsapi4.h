// ovsapi4: a voz do lugar do SAPI 4, o espeak-ng dentro do processo (modo
// síncrono). O áudio sai pelo tocador de WAV, em blocos, enquanto o resto do
// texto espera: uma tecla o cala como cala a voz gravada, e --audio vale para
// ele. Com um nome de arquivo no início, a fala vai para esse WAV.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace ovsapi4 {

// Voz (número, 0 vale 1; além da última fica a última), velocidade em palavras
// por minuto e tom em hertz (0: os normais do espeak-ng), arquivo de saída.
bool iniciaVoz(int voz, int velocidade, int tom, const std::string& arquivo);
void falaVoz(std::string_view texto);
// Modo 1: ainda há texto ou áudio que não chegou ao tocador; outro modo:
// isso ou o nosso áudio ainda tocando.
bool falandoVoz(int modo);
void paraVoz();
void terminaVoz();

// As vozes na ordem dos números (a primeira é a 1): português do Brasil,
// os outros portugueses, depois as demais como o espeak-ng as lista.
std::vector<std::string> nomesVozes();
// A voz escolhida pelo último início.
const std::string& vozEscolhida();
// VELOCIDADE (palavras por minuto) e TOM (hertz) do SERVFALA nos valores do espeak-ng.
int taxaEspeak(int palavrasPorMinuto);
int tomEspeak(int hertz);

}  // namespace ovsapi4
