// A camada falante: como o texto vira som. Escrever no console é silencioso;
// quem quer escrever e falar usa as operações do console (console/escritaFalada).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

void iniciaFala(int velocidade, const std::string& pastaSons);
void terminaFala();

void fala(std::string_view texto);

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
// Toca uma imagem WAV em memória e espera o fim (ou uma tecla).
void tocaWavMemoriaEspera(const uint8_t* imagem);
void tocaWavMemoriaEspera(const uint8_t* imagem, size_t tamanho);
void falaDtmf(std::string_view texto);
void falaBateria();
// Abre um endereço da web, um documento ou um programa (F12 do editor de
// linha). Quando nada abre (uma palavra que não é endereço nem arquivo, o
// programa que termina com erro), diz "Não foi possível abrir o endereço." e
// devolve falso.
bool abreEndereco(std::string_view texto);

// Eco das teclas digitadas no editor de linha (F4 alterna).
bool ecoDigitacao();
void defineEcoDigitacao(bool ligado);
// O caminho de voz gravada está em uso (não um servidor de fala).
bool vozGravadaAtiva();
// Pasta de sons do programa chamador, com a barra final.
const std::string& pastaSons();
// Pasta das letras (DIRLETRAS), com a barra final.
const std::string& pastaLetras();
// Velocidade em uso (1..5).
int velocidadeFala();

// Configuração de baixa visão lida por iniciaFala (para a lupa).
struct ConfigBaixaVisao {
    int ampliacao = 0;  // 0: lupa desligada
    int corLetra = 14;
    int corFundo = 6;
    int corCursor = 3;
};
const ConfigBaixaVisao& configBaixaVisao();

// Cabeçalho RIFF WAVE de 44 bytes para n bytes de PCM 8 bits mono a 11025 Hz.
void cabecalhoWav8Mono(uint8_t* imagem, uint32_t bytesDados);

// --- testes ------------------------------------------------------------------
// O tocador que a camada usa: o de ovwav, ou um observador de teste.
struct TocadorFala {
    int (*tocaArquivo)(const std::string& arquivoAnsi);
    int (*tocaMemoria)(const uint8_t* imagem, size_t tamanho);
    bool (*tocando)();
    void (*para)();
};
void defineTocadorFala(const TocadorFala* tocador);  // nullptr: volta ao ovwav
// Pasta de /sys/class/power_supply (falaBateria).
void definePastaEnergia(const std::string& pastaHost);
// Volta ao estado do início do módulo.
void reiniciaFala();
