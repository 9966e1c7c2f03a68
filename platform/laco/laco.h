// O laço da linha única: toda espera do programa (uma pausa, o fim de um som,
// um bloco baixado, uma tecla) drena aqui as mensagens da frente de tela e as
// postadas por outras linhas de execução. A frente ativa é a que o console
// abriu; antes de abrir, as esperas só dormem.
#pragma once

class FrenteTela;

// A frente que as esperas bombeiam (nullptr: nenhuma).
void defineFrenteAtiva(FrenteTela* frente);
FrenteTela* frenteAtiva();
// Quem abre a frente sob demanda (o console): chamada antes de esperar por
// mensagem ou de perguntar por tecla. nullptr: ninguém.
void defineIniciaFrente(void (*inicia)());
void iniciaFrente();
// O que o fechar (msgSair, a caixa de fechar, um sinal) faz antes das rotinas
// de saída: o console destrói a janela.
void defineFechamento(void (*fecha)());

// Dorme ms milissegundos e drena as mensagens.
void esperaMs(int ms);
// Trata todas as mensagens pendentes (eventos de entrada e mensagens postadas).
void processaMensagens();
// A "espera por mensagem" do sistema: dorme até chegar um evento ou uma
// mensagem postada (ou ms, -1 sem limite). Não trata nada.
void esperaMensagem(int ms = -1);

// Fim do programa pelo fechar: o fechamento, as rotinas de saída e o fim do
// processo (128 + o sinal, quando foi um sinal de fora, como no shell).
[[noreturn]] void fechaPrograma();
