// Ligações internas do interpretador: o estado do módulo e as operações que
// os arquivos do interpretador (leitores, controle, despacho, linhas prontas)
// dividem entre si. Nada daqui é para os tratadores de outros módulos.
#pragma once
#include <charconv>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "interpreter/rxplus.h"
#include "platform/texto/texto.h"

namespace rx {

constexpr int maxLinhas = 500000;     // linhas do script
constexpr int maxChamadas = 20;       // CHAMA sem RETORNA
constexpr int maxAninhamento = 64;    // linhas internas dentro de linhas internas
constexpr int maxParenteses = 200;    // aninhamento numa expressão entre parênteses
constexpr size_t maxPalavraMostrada = 40;  // da palavra-chave desconhecida, o que se mostra e fala
constexpr size_t maxNomeMostrado = 260;    // de um nome de arquivo numa mensagem

struct Estado {
    std::vector<std::string> linhas;  // linhasScript: a linha n está em linhas[n - 1]
    int total = 0;                    // número de linhas
    int linhaAtual = 1;
    bool fimPedido = true;
    bool fimMudo = false;
    int codigoTermino = -1;           // TERMINA n: o estado de saída do processo
    bool erroExecucao = false;
    bool modoDebug = false;
    int32_t codigoStatus = 0;
    int profundidade = 0;             // pilhaChamadas
    int pilha[maxChamadas] = {};
    int diaInicio = 0;                // dia da semana do começo (0 = domingo)
    int32_t inicio = 0;               // centésimos desde a meia-noite
    bool midiAberto = false;
    int aninhamento = 0;              // linhas internas em execução agora
    bool usaCache = true;             // linhas prontas e alvos de salto guardados
    std::vector<std::string> parametros;
};
extern Estado E;

// Um valor do script: sempre um texto; quando o texto é um número, o inteiro
// dele fica ao lado, feito na primeira vez que alguém o pede. Uma conta guarda
// só o inteiro, e o texto decimal é refeito quando alguém o lê.
class Valor {
public:
    enum class Forma : uint8_t {
        desconhecida,  // ainda não vista
        canonica,      // o texto é o decimal do inteiro ("0", "17", "-3")
        digitos,       // só dígitos com zeros à esquerda ("007")
        outra,         // outra forma que a conversão aceita (" 5", "+5", "$1F", "0x1A", "-0")
        nenhuma,       // não é número
    };

    const std::string& texto() const {
        if (textoVelho_) refazTexto();
        return t_;
    }
    // O texto para quem vai mudá-lo no lugar: o inteiro deixa de valer.
    std::string& mudaTexto() {
        if (textoVelho_) refazTexto();
        f_ = Forma::desconhecida;
        return t_;
    }
    void poeTexto(std::string_view s) {
        t_.assign(s.data(), s.size());
        f_ = Forma::desconhecida;
        textoVelho_ = false;
    }
    void poeTexto(std::string&& s) {
        t_ = std::move(s);
        f_ = Forma::desconhecida;
        textoVelho_ = false;
    }
    void poeInteiro(int32_t v) {
        i_ = v;
        f_ = Forma::canonica;
        porValor_ = v >= 0;
        textoVelho_ = true;
    }
    // Volta ao texto vazio, devolvendo a memória.
    void limpa() {
        std::string().swap(t_);
        f_ = Forma::desconhecida;
        textoVelho_ = false;
    }
    Forma forma() const {
        if (f_ == Forma::desconhecida) classifica();
        return f_;
    }
    // A conversão inteira de 32 bits do texto (textoParaInteiro).
    bool inteiro(int32_t& v) const {
        if (forma() == Forma::nenhuma) return false;
        v = i_;
        return true;
    }
    // Só dígitos e cabe em 32 bits: compara pelo valor, como a forma comparável.
    bool comparaPorValor() const {
        if (f_ == Forma::desconhecida) classifica();
        return porValor_;
    }
    int32_t inteiroJaVisto() const { return i_; }

private:
    void refazTexto() const;
    void classifica() const;

    mutable std::string t_;
    mutable int32_t i_ = 0;
    mutable Forma f_ = Forma::desconhecida;
    mutable bool porValor_ = false;  // digitos, ou canonica e não negativo
    mutable bool textoVelho_ = false;
};

// Valores das variáveis: 0..25 letras, 26 em diante nomeadas, em blocos que
// nunca se movem nem se soltam: um lugar vale enquanto o processo vive (as
// linhas prontas guardam o endereço do valor).
class Valores {
public:
    static constexpr size_t porBloco = 64;
    Valor& operator[](size_t i) { return blocos_[i / porBloco][i % porBloco]; }
    size_t size() const { return usados_; }
    // Um lugar novo no fim, vazio.
    void acrescenta() {
        if (usados_ == blocos_.size() * porBloco) blocos_.push_back(std::make_unique<Valor[]>(porBloco));
        (*this)[usados_++].limpa();
    }
    // Só as 26 letras, vazias (os valores de antes soltam a memória).
    void reinicia() {
        for (size_t i = 0; i < usados_; ++i) (*this)[i].limpa();
        usados_ = 0;
        for (int i = 0; i < 26; ++i) acrescenta();
    }

private:
    std::vector<std::unique_ptr<Valor[]>> blocos_;
    size_t usados_ = 0;
};
extern Valores valores;

inline Valor& valorDe(int indice) { return valores[static_cast<size_t>(indice)]; }

// O ansi da plataforma (texto do sistema em UTF-8 no fonte -> ANSI), também como rx::ansi.
using ::ansi;

// --- leitores (leitores.cpp) --------------------------------------------------
// Lê um nome depois do "$" (já tirado): letras, dígitos e "_"; vazio falha.
bool leNome(std::string_view& t, std::string& nomeMaiusculo);
std::string_view aparaEsquerda(std::string_view t);
bool leOperandoVista(std::string_view& t, std::string& valor);
void reiniciaVariaveis();

// Lexema da aritmética entre parênteses.
enum class Lexema : uint8_t { fim, abre, fecha, vezes, mais, menos, divide, numero, variavel, invalido };
struct Token {
    Lexema tipo = Lexema::fim;
    int32_t numero = 0;
    int slot = -1;       // variável
    size_t inicio = 0;   // onde o lexema começa no texto
    size_t fim = 0;      // primeiro caractere depois dele
};
Token proximoToken(std::string_view texto, size_t pos);

// Programa em notação pós-fixa de uma expressão (linhas prontas).
struct Instrucao {
    enum Op : uint8_t { constante, variavel, nega, soma, subtrai, multiplica, divide } op;
    int32_t valor;  // constante, ou slot da variável
};
struct ProgramaExpressao {
    std::vector<Instrucao> codigo;
    int pilhaMax = 0;
    bool temVariavel = false;
};
// Compila supondo que toda variável vale um número; falso quando a análise
// falha assim (e então falha com quaisquer valores). consumido: como avaliaExpressao.
bool compilaExpressao(std::string_view texto, ProgramaExpressao& prog, size_t& consumido);
// Executa o programa; falso quando uma variável não é número ou numa divisão inválida.
bool rodaExpressao(const ProgramaExpressao& prog, int32_t& valor);

// Escreve o decimal de v em s (sem alocar quando cabe).
inline void poeDecimal(std::string& s, int64_t v) {
    char b[24];
    auto r = std::to_chars(b, b + sizeof b, v);
    s.assign(b, r.ptr);
}

// Operações de 32 bits com volta (sem comportamento indefinido).
inline int32_t somaVolta(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t subtraiVolta(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t multiplicaVolta(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
// Divisão truncada; falso para divisor 0 e para o menor inteiro dividido por -1.
inline bool divideSeguro(int32_t a, int32_t b, int32_t& r) {
    if (b == 0 || (a == INT32_MIN && b == -1)) return false;
    r = a / b;
    return true;
}

// --- condições e saltos (controle.cpp) ------------------------------------------
enum class Operador : uint8_t { igual, menor, maior, menorIgual, maiorIgual, diferente, identico, contem, comeca, termina, em };
// Lê o operador do começo do texto; falso quando não há um.
bool leOperador(std::string_view& t, Operador& op);
// Decide uma comparação (todos os operadores menos EM).
bool comparaValores(Operador op, std::string_view l, std::string_view r);
// O mesmo com os valores: dois números comparam pelos inteiros.
bool comparaValorTexto(Operador op, const Valor& l, const Valor& r);
inline bool comparaValor(Operador op, const Valor& l, const Valor& r) {
    if (op < Operador::identico && l.comparaPorValor() && r.comparaPorValor()) {
        int32_t a = l.inteiroJaVisto(), b = r.inteiroJaVisto();
        switch (op) {
            case Operador::igual: return a == b;
            case Operador::menor: return a < b;
            case Operador::maior: return a > b;
            case Operador::menorIgual: return a <= b;
            case Operador::maiorIgual: return a >= b;
            default: return a != b;
        }
    }
    return comparaValorTexto(op, l, r);
}
// EM: procura l nos itens da lista (negada: algum item diferente).
bool decideEm(std::string_view l, const std::string& nomeLista, bool negada, bool& verdade);

std::string formaComparavel(std::string_view valor);
// Compara as formas comparáveis de dois valores sem montá-las: <0, 0, >0.
int comparaFormas(std::string_view a, std::string_view b);

// Linha normalizada das varreduras: aparada, maiúscula, brancos duplos reduzidos.
std::string normaliza(std::string_view linha);
const std::string& linhaNormalizada(int n);  // guardada quando o cache está ligado
// Primeira palavra (aparada, maiúscula, até o primeiro branco; vazia sem branco).
std::string primeiraPalavra(std::string_view linha);

// Varreduras: devolvem o número da linha achada (total + 1 quando acabam).
int varreAteFim(int desde, std::string_view palavra);
int varreBloco(int desde);
// Volta a partir de desde - 1 até a linha cuja primeira palavra é a dada; 0 sem ela.
int varreParaTras(int desde, std::string_view palavra);
// Procura o rótulo; 0 quando não existe.
int linhaDoRotulo(std::string_view nomeMaiusculo);

void esqueceVarreduras();
// Um "SE ..." normalizado abre bloco: a condição avalia e nada a segue.
bool seAbreBloco(const std::string& normal);
void pulaBloco();
void pulaAteFim(std::string_view palavra);
bool processaRepete(std::string args, bool continuacao);

// --- despacho (despacho.cpp) -------------------------------------------------------
TratadorComando achaTratador(const std::string& palavraMaiuscula);
bool recusadaInterna(std::string_view palavra);
// A palavra-chave como vem da linha: até o primeiro branco, a-z em A-Z.
std::string palavraDaLinha(std::string_view linhaAparada, std::string_view& args);
bool comandoInvalido(const std::string& palavraMaiuscula);
// O começo do texto, com "..." quando foi cortado: o que uma mensagem mostra e
// fala de um valor que pode ser enorme.
std::string trecho(std::string_view texto, size_t maximo);
// Lê operandos até um falhar e junta os valores; falso quando a junção passa
// de maxValor (a mensagem já foi dada).
bool juntaOperandos(std::string& args, std::string& texto);
// Entra numa linha interna (SE de uma linha, CMD); falso quando fundo demais.
bool entraInterna();
inline void saiInterna() { --E.aninhamento; }

// --- linhas prontas (cache.cpp) ---------------------------------------------------
void esqueceLinhasProntas();
// Executa a linha n do script (nível de topo), pelo cache quando ligado.
bool executaLinhaNumero(int n);
// O laço de execução: as linhas desde linhaAtual até o fim, TERMINA ou um erro.
void rodaLinhas();

// --- famílias de comandos --------------------------------------------------------
void registraComandosControle();
void registraComandosDespacho();
void registraComandosTexto();
void registraComandosLista();
void registraComandosConsole();
void registraComandosArquivos();
void registraComandosDialogo();
void registraComandosMidia();
void registraComandosDispositivos();
void registraComandosProgramas();
void registraComandosAplicativo();
void registraComandosRede();
void registraComandosAutomacao();

// SEJA e as funções de valor: a palavra de função no começo do texto.
bool ehFuncaoDeValor(std::string_view textoMaiusculo);

// SUBTRAI, MULTIPLICA e DIVIDE (com a mensagem da divisão por zero).
enum class Conta { subtrai, multiplica, divide };
bool fazConta(Conta conta, int32_t atual, int32_t n, int32_t& resultado);
// SOMA: soma n ao número do fim do texto; falso quando ele não cabe em 32 bits.
bool somaNoFim(std::string& valor, int32_t n);
// SOMA num valor: pelo inteiro quando o texto todo é o número.
bool somaNoValor(Valor& v, int32_t n);
// SUBSTITUI: troca da direita para a esquerda; falso quando o resultado
// passaria de maxValor.
bool substituiDaDireita(const std::string& valor, const std::string& velho, const std::string& novo,
                        std::string& resultado);

// Gerador pseudoaleatório (RAND, RANDOMIZA).
void reiniciaAleatorio();
void semeiaAleatorio(uint32_t semente);
uint32_t proximoAleatorio(uint32_t limite);

}  // namespace rx
