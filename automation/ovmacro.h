// ovmacro: teclas e cliques sintéticos para dirigir outros programas. As
// teclas são as virtuais do Windows (8 bits) e os caracteres são ANSI; a
// plataforma diz que tecla do teclado atual dá cada um.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Bits de modificadores num código de tecla de 16 bits (como o VkKeyScan).
constexpr int bitShift = 0x100, bitCtrl = 0x200, bitAlt = 0x400;

// Há tela gráfica para injetar; sem ela, o motivo (ANSI) para a mensagem.
bool podeInjetar();
std::string motivoSemInjecao();

// Um evento de tecla virtual e, depois, as mensagens do próprio programa.
void injetaEvento(int vk, bool solta);
// Pressiona vk vezes vezes, cada uma seguida da soltura quando solta. Num Lock
// (144) só inverte o estado, sem evento.
void teclaAbaixa(int vk, int vezes, bool solta);
void teclaSolta(int vk);
// Modificadores do código (Shift, Ctrl, Alt nessa ordem), a tecla, e os
// modificadores soltos na mesma ordem.
void enviaTecla(int codigo, int vezes, bool solta);
// Uma tecla com modificadores, e a pausa (sono simples).
void acionaTecla(int vk, bool ctrl, bool shift, bool alt, int pausaMs);
void digitaCaractere(uint8_t c, int pausaMs);
void digitaTexto(std::string_view texto, int pausaMs);
// ACIONA de um caractere só: a tecla dele sem modificadores.
void acionaCaractere(uint8_t c);

void cliqueMouse(int x, int y);
void cliqueDuplo(int x, int y);
void posicionaMouse(int x, int y);
// Gira a roda: passos > 0 afastando do usuário (para cima), < 0 para baixo.
void rodaMouse(int passos);

// Tabela de acentos: a tecla morta (ou '_') e a letra de base de um byte 128..255.
struct ParAcento {
    uint8_t morta;
    uint8_t base;
};
ParAcento parAcento(uint8_t c);
// Tecla virtual do nome (já em maiúsculas) da tabela de ACIONA; -1 quando não é nome.
int teclaDoNome(std::string_view nome);

// Os comandos que injetam várias teclas as envolvem com estas duas: os
// modificadores que o usuário segurava voltam no fim.
void comecaMacro();
void terminaMacro();
