// ovAmplia: a lupa de linha para baixa visão (o texto editado ou revisto,
// alguns caracteres por vez, em letras muito maiores numa faixa da janela) e
// a lente de aumento do botão direito da construção anterior.
//
// A faixa nunca cobre a linha mostrada nem as de cima (onde fica a pergunta):
// com a linha na metade de cima da tela ela vai para o pé da janela, senão
// para o alto.
#pragma once
#include <string>

// Fator 0 desliga; senão lembra a linha (base 1) e o fator, início := 1.
void ampliacaoLiga(int linha, int fator);
// Índices de cor da paleta: texto, fundo e o caractere do cursor.
void ampliacaoCores(int texto, int fundo, int cursor);
// Desenha a janela do texto em volta da posição p (base 1); nada quando
// desligada. linhaTela (base 1) é a linha da tela de onde o texto vem.
void ampliacaoMostra(const std::string& textoAnsi, int p, int linhaTela);
// Linha (base 1) onde a faixa da lupa começa quando mostra a linha dada.
int linhaDaFaixa(int linhaTela);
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

// A configuração de baixa visão que iniciaFala leu: as cores e, com fator,
// a janela aberta e a lupa ligada na linha 1.
struct ConfigBaixaVisao;
void aplicaBaixaVisao(const ConfigBaixaVisao& config);
