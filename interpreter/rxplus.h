// rxplus: o interpretador da linguagem de script. Guarda as linhas, executa
// do começo ao fim, mantém variáveis, pilha de chamadas e estado de status, e
// oferece aos tratadores de comando os leitores de argumentos.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// --- ciclo de vida --------------------------------------------------------------
void iniciaInterpretador(const std::string& nomePrograma);
void adicionaLinha(const std::string& texto, int numero);
// Executa o script guardado; devolve verdadeiro no fim normal, falso depois de
// um erro de execução (o relatório e a espera por Enter já aconteceram).
bool executaScript();
void reiniciaInterpretador();
int totalLinhas();
// Linhas que cabem no script.
constexpr int maxLinhasScript = 500000;
// Maior valor de variável que os comandos montam (CONCATENA, SUBSTITUI,
// operandos juntados, uma linha lida de arquivo): 16 MB.
constexpr size_t maxValor = size_t{16} << 20;
// Verdadeiro quando um valor deste tamanho cabe; senão escreve e fala
// "Valor grande demais" e devolve falso (o comando então falha).
bool valorCabe(size_t tamanho);
// Os parâmetros do programa que PARAMS mostra (ANSI).
void defineParametros(const std::vector<std::string>& parametros);
// Liga ou desliga as linhas prontas (o sentido é o mesmo; desligado serve aos testes).
void defineCacheLinhas(bool ligado);
// Rotinas que outros módulos registram para voltar ao estado do começo da
// execução (canais, conexões...); reiniciaInterpretador as chama.
void registraReinicio(void (*rotina)());

// --- o editor da família ---------------------------------------------------------
// EXECUTA (mostrado e esperado) de c:\ovbase\redato.exe, ou do programa para
// onde ele aponta, chama esta rotina com os parâmetros da linha (ANSI) em vez
// de iniciar um programa: o programa a dá para mostrar o texto no mesmo
// console. Ela devolve falso quando não o mostra (e o programa é iniciado).
using MostraEditorDaFamilia = bool (*)(const std::string& parametrosAnsi);
void defineEditorDaFamilia(MostraEditorDaFamilia mostra);

// --- a razão de um erro de execução ------------------------------------------------
// O tratador que falha diz por quê ("return falhaCom(...)": devolve falso). A
// razão vale para a linha em que foi dada; o relatório na tela não muda.
bool falhaCom(std::string motivoAnsi);
// Quem quer a razão de cada erro de execução (o rotix) instala o relator: ele
// recebe o número e o texto da linha e a razão (ANSI), antes do relatório.
using RelatorErroExecucao = void (*)(int linha, const std::string& textoLinha, const std::string& motivoAnsi);
void instalaRelatorErro(RelatorErroExecucao relator);

// --- mensagens do catálogo --------------------------------------------------------
void mostraMensagem(const std::string& chave, int finsDeLinha);
using AnunciadorMensagem = void (*)(const std::string& chave, const std::string& texto);
void instalaAnunciador(AnunciadorMensagem anunciador);
std::string textoMensagem(const std::string& chave);  // vazio quando não existe

// --- estado -----------------------------------------------------------------------
int32_t& codigoStatus();
int linhaAtual();
void defineLinhaAtual(int linha);
bool fimPedido();
// Estado de saída pedido por TERMINA n; -1 quando nenhum foi pedido.
int codigoTermino();

// --- variáveis ----------------------------------------------------------------------
// Variável: 0..25 letras A..Z; 26 em diante, variáveis nomeadas ($NOME).
struct Variavel {
    int indice = -1;
};
const std::string& valorVariavel(Variavel v);
void atribui(Variavel v, std::string valor);
Variavel variavelNomeada(std::string_view nomeMaiusculo);  // cria a vaga se faltar

// --- leitores de argumentos ----------------------------------------------------------
// Consomem do começo de args o que leem e deixam o resto aparado.
bool leOperando(std::string& args, std::string& valor);
bool leDestino(std::string& args, Variavel& destino);
bool leCanal(std::string& args, int& canal);
bool leNomeLista(std::string& args, std::string& nome);
// Tira um "&" final (testado no texto bruto), apara; verdadeiro quando havia.
bool tiraEComercial(std::string& args);
// Avaliação de condição (SE, ENQUANTO).
bool avaliaCondicao(std::string& texto, bool& verdade);
// Procura o rótulo (linha que começa com "@" na primeira coluna) e leva
// linhaAtual a ele; falso quando não existe.
bool achaRotulo(std::string_view nome);
// Aritmética inteira de um operando entre parênteses (depois do "(").
bool avaliaExpressao(std::string_view texto, int32_t& valor, size_t& consumido);

// --- comandos -------------------------------------------------------------------------
// Contrato: recebe o texto dos argumentos já aparado; devolve sucesso ou falha.
using TratadorComando = bool (*)(std::string& args);
// Registra uma palavra-chave (em maiúsculas, ANSI) e seu tratador.
void registraComando(std::string_view palavra, TratadorComando tratador);
bool executaLinha(const std::string& linha, bool interna);
bool despachaComando(const std::string& palavra, std::string args);

// Forma de canal de um comando do console ("ESCREVE #1 ...", "LE #1 x"):
// quem cuida dos canais a registra; o tratador recebe o texto inteiro dos
// argumentos (com o "&" final, se houver). Sem registro, a forma falha com
// "Erro no processamento de arquivo".
void registraFormaCanal(std::string_view palavra, TratadorComando tratador);
TratadorComando formaCanal(std::string_view palavra);

// Nomes das variáveis nomeadas, na ordem em que apareceram (maiúsculos).
const std::vector<std::string>& nomesVariaveis();
bool modoDebug();

// Cada família de comandos tem sua função de registro; registraComandos
// chama todas as que existem.
void registraComandos();
