// Janelas de topo dos outros programas na tela X: a lista em ordem de
// empilhamento com os títulos, a janela ativa e as ações sobre uma janela.
// Pelos avisos do EWMH quando um gerenciador de janelas responde; sem ele,
// direto pelo X11 (a árvore de janelas, WM_STATE, WM_DELETE_WINDOW).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct JanelaTopo {
    unsigned long id = 0;
    std::string titulo;  // ANSI
    bool visivel = false;
    bool minimizada = false;
};

// Do topo para baixo (a primeira é a da frente). Vazia sem tela.
std::vector<JanelaTopo> janelasDeTopo();
// A janela ativa (0 quando nenhuma) e o seu título (ANSI).
unsigned long janelaAtivaX();
std::string tituloDaJanela(unsigned long janela);
// Canto de cima à esquerda da área da janela na tela; falso quando ela não existe.
bool origemDaJanela(unsigned long janela, int& x, int& y);
// A janela de topo de um processo (_NET_WM_PID); 0 quando não há.
unsigned long janelaDoProcesso(long pid);
// O processo dono da janela (_NET_WM_PID); 0 quando não se sabe.
long processoDaJanela(unsigned long janela);
// A janela de topo visível mais à frente que cobre o ponto da tela; 0 sem ela.
unsigned long janelaNoPonto(int x, int y);
// Há um gerenciador de janelas que segue o EWMH.
bool temGerenciadorEwmh();

void fechaJanelaX(unsigned long janela);
void restauraJanelaX(unsigned long janela);  // tira de minimizada e maximizada e ativa
void maximizaJanelaX(unsigned long janela);  // e ativa
void minimizaJanelaX(unsigned long janela);
void ativaJanelaX(unsigned long janela);
