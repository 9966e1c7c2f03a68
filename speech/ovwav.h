// ovwav: o tocador de WAV. Toca arquivos e imagens WAV em memória por um anel
// de 16 blocos de 8192 bytes; uma tecla esperando corta o som.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Toca o arquivo até o fim (ou até uma tecla). 0: tocado ou interrompido;
// -1: arquivo ausente, não WAV ou erro de leitura; outro: erro do dispositivo.
int tocaWav(const std::string& arquivoAnsi);
// Enfileira as amostras de uma imagem WAV em memória e volta sem esperar.
// As amostras são copiadas para os blocos: a imagem pode ser liberada na volta.
// Sem o tamanho, valem os tamanhos dos pedaços da própria imagem.
int tocaWavMemoria(const uint8_t* imagem);
int tocaWavMemoria(const uint8_t* imagem, size_t tamanho);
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

// --- leitor de formato (o mesmo para arquivos e imagens) ---------------------------
struct FormatoWav {
    uint16_t canais = 0;
    uint32_t taxa = 0;
    uint16_t bits = 0;
};
// Lê "RIFF" e "fmt " nos seus lugares e anda pelos pedaços até o primeiro
// "data". Verdadeiro com o formato, o início das amostras e quantos bytes delas
// cabem na imagem (um "data" que promete mais que a imagem tem fica cortado;
// falso quando não há nenhuma amostra dele).
bool leImagemWav(const uint8_t* imagem, size_t tamanho, FormatoWav& formato, size_t& inicioDados,
                 size_t& bytesDados);
// Encurtamento da fala mono (modo de corte): 16 bits viram 8 e um período de
// voz em cada dois cai. Trabalha no lugar; devolve o novo tamanho em bytes.
size_t encurtaFala(uint8_t* amostras, size_t n, int bits, uint32_t taxa);

// Som simples em laço (os tons do modo braille): toca a imagem repetidamente
// sem bloquear até paraSomLaco; uma nova chamada para a anterior.
void tocaSomLaco(const uint8_t* imagem, size_t tamanho);
void paraSomLaco();

// Gerador de tom (ALARME): frequência em Hz, duração em ms (0 a 20000 cada);
// volta no fim do tom; uma tecla não o interrompe.
void tocaTom(int frequencia, int duracaoMs);

// --- testes ------------------------------------------------------------------------
// Volta ao estado inicial: para o som, fecha o dispositivo, troca a saída pela
// de opcoes().audio, esquece o dispositivo escolhido e desliga os modos.
void reiniciaWav();
int blocosEmVoo();
