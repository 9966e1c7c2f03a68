// ovAmplia: a lupa de linha para baixa visão (o texto editado ou revisto,
// alguns caracteres por vez, em letras muito maiores no alto da janela) e a
// lente de aumento do botão direito da construção anterior.
#pragma once
#include <string>

// Fator 0 desliga; senão lembra a linha (base 1) e o fator, início := 1.
void ampliacaoLiga(int linha, int fator);
// Índices de cor da paleta: texto, fundo e o caractere do cursor.
void ampliacaoCores(int texto, int fundo, int cursor);
// Desenha a janela do texto em volta da posição p (base 1); nada quando desligada.
void ampliacaoMostra(const std::string& textoAnsi, int p);
// Redesenha a janela inteira: a grade volta por cima da linha ampliada.
void ampliacaoApaga();
int fatorAmpliacao();
int inicioAmpliacao();

// Lente (construção anterior): AMPLIF de VIDEO, lido na criação da janela.
void leConfigLente();
int fatorLente();
bool lenteAtiva();
void lenteBotaoDesce(int x, int y);
void lenteMovimento(int x, int y);
void lenteBotaoSobe();

void reiniciaAmpliacao();
