// Teclas e mouse sintéticos na tela X (XTest): o que keybd_event,
// mouse_event e SetCursorPos fazem no Windows. As teclas são códigos físicos
// do servidor X; quem chama pensa em teclas virtuais do Windows e em
// caracteres, e esta interface diz que tecla física dá cada um no arranjo de
// teclado atual.
#pragma once
#include <cstdint>
#include <string>

// Há tela X com XTEST; sem ela, motivoSemTela diz por quê (UTF-8).
bool temTelaGrafica();
std::string motivoSemTela();

// Tecla física de uma tecla virtual do Windows (0 quando o teclado não a tem).
int teclaDaVirtual(int vk);

// Como produzir um caractere: a tecla e os modificadores do nível.
struct ComoDigitar {
    int tecla = 0;
    bool shift = false;
    bool altGr = false;
};
// Tecla do arranjo atual que dá o caractere (Unicode); falso quando não há.
bool teclaDoCaractere(uint32_t caractere, ComoDigitar& como);
// Tecla morta do acento (` ´ ^ ~ ¨, em Unicode); falso quando o arranjo não a tem.
bool teclaMorta(uint32_t acento, ComoDigitar& como);
// Uma tecla sem símbolo passa a dar o caractere até terminaInjecao.
bool teclaTemporaria(uint32_t caractere, ComoDigitar& como);

int teclaShift();
int teclaCtrl();
int teclaAlt();
int teclaAltGr();

void eventoTecla(int tecla, bool abaixo);
// Inverte o estado do Num Lock sem evento de tecla.
void alternaNumLock();
bool numLockLigado();

// Começo e fim de um comando que injeta teclas: os modificadores que estavam
// abaixo e o Caps Lock saem antes e voltam depois; as teclas temporárias
// voltam a não ter símbolo.
void comecaInjecao();
void terminaInjecao();

void movePonteiro(int x, int y);
// Botões do X: 1 esquerdo, 2 meio, 3 direito, 4 e 5 a roda.
void eventoBotao(int botao, bool abaixo);
// Manda os eventos pendentes ao servidor e espera que ele os tenha tratado.
void sincronizaEntrada();
