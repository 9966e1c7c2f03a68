// saidaVoz: por onde os sintetizadores de tts/ entregam o que calculam. A
// camada de fala, acima, dá a saída: toca o som, decide quando a fala para e
// leva os avisos ao usuário. tts/ nunca toca, escreve na tela nem lê teclas.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

// As imagens são WAV em memória (cabeçalho de 44 bytes e PCM); as amostras
// são copiadas, e a imagem pode ser reusada na volta.
struct SaidaVoz {
    // A voz gravada (os difones): toca com os modos de velocidade da voz e
    // volta quando o som acabou ou foi cortado.
    void (*tocaEEspera)(const uint8_t* imagem, size_t tamanho);
    // O motor português: entrega ao tocador na taxa e nos bits da própria
    // imagem e volta sem esperar.
    void (*entrega)(const uint8_t* imagem, size_t tamanho);
    // O som entregue ainda toca?
    bool (*tocando)();
    // Cala o som entregue.
    void (*para)();
    // O usuário cortou a fala: o resto não precisa ser sintetizado.
    bool (*deveParar)();
    // Um problema que o usuário precisa saber (um arquivo de dados errado).
    void (*avisa)(std::string_view textoAnsi);
};

// nullptr: a saída calada (o som some, os avisos vão para a saída de erros).
void defineSaidaVoz(const SaidaVoz* saida);
const SaidaVoz& saidaVoz();
