// Fila de mensagens do programa: o que no Windows eram mensagens postadas à
// janela do console (conclusão de bloco de áudio, despertar da fala, ...).
// Outras linhas de execução só postam aqui; o tratamento acontece na linha
// principal quando ela drena as mensagens (processaMensagens, esperaMs).
#pragma once
#include <cstdint>

enum IdMensagem : int {
    msgNotificaTecla = 78,      // poeTecla acorda um leTecla adormecido
    msgAcordaFala = 1123,       // paraFala acorda uma espera
    msgSapi5 = 2980,            // o SAPI 5 mantém o laço de mensagens vivo
    msgVozEspeak = 1124,        // a voz do espeak-ng pede mais áudio para o tocador
    msgBlocoAudio = 0x3BD,      // MM_WOM_DONE: um bloco de áudio voltou (a = índice, b = erro)
    msgMidia = 0x3B9,           // MM_MCINOTIFY: uma mídia tem novidades (a = identificador, 0 = relógio)
    msgMpris = 0x3C4,           // um pedido do MPRIS para a rádio (a = ação, b = volume em décimos de milésimo)
    msgLinhaBraille = 0xC0B,    // "ovLinBrl": uma tecla da linha braille (a = ação, b = argumento)
    msgSair = 0x12,             // WM_QUIT
};

using TratadorMensagem = void (*)(intptr_t a, intptr_t b);

// Seguro entre linhas de execução; acorda a espera da linha principal.
void postaMensagem(int id, intptr_t a = 0, intptr_t b = 0);

// Instala (ou troca) o tratador de uma mensagem; nullptr remove.
void instalaTratador(int id, TratadorMensagem tratador);

// Trata todas as mensagens postadas (linha principal). Falso quando viu msgSair.
bool despachaMensagensPostadas();

// Há mensagens postadas esperando?
bool haMensagensPostadas();

// Quem espera eventos (a frente de tela) instala como ser acordado; quando
// volta, o acordador anterior não está sendo chamado por ninguém (nullptr antes
// de destruir a frente).
void defineAcordador(void (*acorda)());

// Esvazia a fila (testes).
void reiniciaMensagens();
