// midi: a saída MIDI (o mapeador MIDI do Windows) sobre o sintetizador do
// FluidSynth com uma fonte de sons General MIDI. As mensagens curtas mudam o
// sintetizador na hora; uma linha de execução própria o renderiza no ritmo do
// relógio para um fluxo contínuo da nossa saída de áudio (--audio vale: sdl
// toca, nulo descarta, arquivo grava no mesmo WAV da fala). Só renderiza
// enquanto há som: o silêncio entre notas não ocupa a linha nem o arquivo.
//
// A fonte de sons: FONTEMIDI da seção [OUVIRA] de Ouvira.ini (um caminho do
// computador, "/usr/...", ou do Windows, "c:\..."); sem ela, a fonte GM
// padrão do sistema (/usr/share/sounds/sf2/default-GM.sf2 e vizinhas).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Abre o sintetizador e manda as mensagens 255 (reinício) e 63. Falso, com a
// mensagem para o usuário em erro (ANSI), quando não há fonte de sons que
// sirva; nada fica aberto então.
bool abreMidi(std::string& erro);
bool midiAberto();
// Nota ligada no canal 0-15 (velocidade 0: desligada): 0x90 + canal.
void notaMidi(int canal, int nota, int velocidade);
// Troca de programa no canal 0-15: 0xC0 + canal. Falso quando o sintetizador recusa.
bool programaMidi(int canal, int programa);
void fechaMidi();
// Mensagem curta como a do Windows: status no byte baixo, o primeiro dado no
// segundo, o segundo dado no terceiro. Falso quando a saída não está aberta
// ou o sintetizador recusa a mensagem.
bool mensagemMidi(uint32_t mensagem);

// --- testes ---------------------------------------------------------------------------
// Fecha tudo e esquece o rastro e as fontes de teste.
void reiniciaMidi();
// Rastro das mensagens curtas mandadas (ligado só nos testes).
void rastreiaMensagensMidi(bool ligado);
std::vector<uint32_t> mensagensMidiRastreadas();  // devolve e esvazia
// Troca a lista das fontes padrão procuradas (caminhos do computador); vazia
// volta à do sistema.
void defineFontesPadraoMidi(const std::vector<std::string>& caminhos);
