// ovExec: programas externos. Abre um programa ou documento (um executável é
// iniciado direto; o resto vai para o xdg-open), espera o usuário voltar ao
// console e diz se um programa está rodando.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// Modo de mostrar: 0 escondido, 1 normal.
// Devolve como o "abrir" do Windows: acima de 32 deu certo; 2 arquivo não
// encontrado, 5 acesso negado, 31 nada sabe abrir o documento.
int executaPrograma(const std::string& programa, const std::string& pasta, const std::string& parametros, int modo);
// Espera o usuário voltar do programa mostrado e faz a pausa de
// TEMPOESPERAPROGVOLTAR. Na janela a espera acaba quando o console volta a ter
// o foco ou, para um executável iniciado direto, quando ele termina (e então
// o console vem para a frente); no terminal e no texto, quando o programa
// termina. Um documento que o xdg-open não conseguiu abrir, ou um programa
// que caiu, é dito (escrito e falado). Nenhum filho fica zumbi.
void esperaVolta();
// Pausa depois da volta, em milissegundos, como Ouvira.ini a pede.
int tempoEsperaVolta();
// A pausa depois da volta, drenando as mensagens.
void pausaDaVolta();
// Algum processo roda com esse executável (nome do arquivo ou caminho completo)?
bool existePrograma(const std::string& nome);

// Parâmetros separados como uma linha de comando do Windows (as regras de
// aspas e barras invertidas depois do nome do programa).
std::vector<std::string> divideParametros(std::string_view parametros);
// Linha de comando inteira: o primeiro item é o programa (aspas só delimitam).
std::vector<std::string> divideLinhaComando(std::string_view linha);

// Caminho do executável no hospedeiro para um nome de programa (caminho
// Windows, nome no PATH); vazio quando não há executável com esse nome.
std::string localizaExecutavel(const std::string& programaAnsi);
// Argumentos para o hospedeiro: UTF-8, e os que parecem "X:\..." traduzidos.
std::vector<std::string> argumentosHost(const std::vector<std::string>& argumentosAnsi);

// Espera o fim de um processo iniciado aqui, drenando as mensagens (testes e
// frentes sem janela). Falso quando o pid não é nosso.
bool esperaProcesso(int pid);
// Pid do último programa mostrado (0 quando nenhum).
int ultimoProgramaMostrado();
