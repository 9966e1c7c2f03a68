// Frente de tela: onde a grade de 80 x 25 do console aparece e de onde vêm as
// teclas. Três frentes: janela (SDL2), terminal (sequências ANSI) e texto
// (saída padrão simples). O console (console/OvCrt) é dono da grade e chama a
// frente para desenhar; a frente devolve os eventos pelo ProcedimentoJanela.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ambiente/ambiente.h"

constexpr int colunasTela = 80;
constexpr int linhasTela = 25;
// Capacidade do buffer de teclas do console (bytes).
constexpr int capacidadeTeclas = 64;

// Códigos neutros de tecla: os mesmos números das teclas virtuais do Windows,
// para que a tradução do teclado seja uma só para todas as frentes.
namespace tv {
constexpr int cancela = 0x03;  // Ctrl+Break
constexpr int retrocesso = 0x08, tab = 0x09, enter = 0x0D, shift = 0x10, ctrl = 0x11, alt = 0x12;
constexpr int esc = 0x1B, espaco = 0x20;
constexpr int paginaAcima = 0x21, paginaAbaixo = 0x22, fim = 0x23, inicio = 0x24;
constexpr int esquerda = 0x25, acima = 0x26, direita = 0x27, abaixo = 0x28;
constexpr int insere = 0x2D, apaga = 0x2E;
// '0'..'9' = 0x30..0x39, 'A'..'Z' = 0x41..0x5A
constexpr int f1 = 0x70;  // f1 + n - 1 até F12 = 0x7B
}  // namespace tv

// Estado dos modificadores.
enum : uint8_t { modShift = 1, modCtrl = 2, modAlt = 4 };

enum class BotaoMouse { esquerdo, direito, meio };

// O "procedimento de janela": o console instala estas funções e a frente as
// chama, na linha principal, durante bombeia().
struct ProcedimentoJanela {
    void (*teclaDesce)(int tecla, uint8_t mods) = nullptr;       // tecla física (tv::...)
    void (*caractere)(uint8_t codigo, uint8_t mods) = nullptr;   // caractere ANSI produzido
    void (*teclaSobe)(int tecla, uint8_t mods) = nullptr;
    void (*botaoDesce)(BotaoMouse botao, int x, int y) = nullptr;  // x, y em pixels da janela
    void (*botaoSobe)(BotaoMouse botao, int x, int y) = nullptr;
    void (*movimentoMouse)(int x, int y) = nullptr;
    void (*roda)(int delta) = nullptr;                           // > 0 afastando do usuário
    void (*foco)(bool ganhou) = nullptr;
    void (*fechar)() = nullptr;                                  // caixa de fechar, fim da entrada
    // Quantos bytes o buffer de teclas ainda aceita (nullptr: sem limite). A
    // frente só entrega uma tecla quando cabem dois: o resto espera na
    // entrada do terminal ou na fila da frente.
    int (*espacoTeclas)() = nullptr;
    // O terminal ficou menor que 80 x 25 (colunas e linhas que ele tem).
    void (*telaPequena)(int colunas, int linhas) = nullptr;
};

// Configuração lida na criação da janela.
struct ConfigJanela {
    std::string fonte = "Lucida Console";
    int larguraLetra = 0;        // 0: calculada da área de trabalho
    int alturaLetra = 0;
    bool maximizada = false;
    std::string titulo;          // ANSI
    const uint8_t* caracteres = nullptr;  // grade de 2000 bytes (linha a linha)
    const uint8_t* atributos = nullptr;   // atributos de 2000 bytes
    const uint8_t* tabelaCores = nullptr; // 16 bytes (TABCORES)
};

struct CorRgb {
    uint8_t r, g, b;
};

// Cor do índice i depois de remapeado por tabelaCores (acima de 15: preto).
CorRgb corDaPaleta(int indice, const uint8_t* tabelaCores);

// Imagem sobreposta (carregaBmp): pixels RGBA de cima para baixo.
struct ImagemRgba {
    int largura = 0, altura = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB
};

class FrenteTela {
public:
    virtual ~FrenteTela() = default;

    // Cria a janela (ou entra na tela alternativa). Falso quando não dá.
    virtual bool cria(const ConfigJanela& cfg, const ProcedimentoJanela& proc) = 0;
    virtual void destroi() = 0;
    // Destrói porque o processo vai terminar em seguida: a frente pode deixar
    // ao sistema o que ele mesmo desfaz (a janela some com a conexão).
    virtual void destroiParaSair() { destroi(); }
    virtual bool criada() const = 0;

    // Fluxo bruto escrito (só a frente texto o usa: ela espelha a saída).
    virtual void fluxo(const char* bytes, size_t n) { (void)bytes; (void)n; }

    // Redesenha o trecho [col0, col1] da linha (base 0) a partir da grade.
    virtual void pintaTrecho(int linha, int col0, int col1) = 0;
    virtual void pintaTudo() = 0;
    // A grade rolou uma linha para cima (rápido: cópia de bloco permitida).
    virtual void rolou(bool rapido) = 0;
    // Posição do cursor do console (base 0) e cursor visível (caret) ou não.
    virtual void cursor(int coluna, int linha, bool visivel) = 0;
    // O caractere 7: o sinal sonoro do sistema.
    virtual void campainha();

    virtual void defineTitulo(const std::string& tituloAnsi) = 0;
    virtual std::string tituloAtual() const = 0;

    virtual void minimiza() {}
    virtual void restaura() {}
    virtual bool temFoco() const { return true; }

    // Área de transferência (texto ANSI).
    virtual void copiaTexto(const std::string& ansi) = 0;
    virtual bool colaTexto(std::string& ansi) = 0;

    // Imagem sobreposta; nullptr remove.
    virtual void imagem(const ImagemRgba* img, int x, int y) { (void)img; (void)x; (void)y; }

    // Espera um evento de entrada ou um despertar, até ms (-1: sem limite).
    virtual void espera(int ms) = 0;
    // Trata os eventos de entrada pendentes, chamando o procedimento.
    virtual void bombeia() = 0;
    // Acorda uma espera (seguro entre linhas de execução).
    virtual void acorda() = 0;
    // O console está esperando uma tecla (a frente texto só lê a entrada então).
    virtual void esperandoTecla(bool sim) { (void)sim; }
    // Um programa mostrado vai usar o terminal: sai do modo cru e da tela
    // alternativa; retomaTerminal volta e redesenha tudo.
    virtual void cedeTerminal() {}
    virtual void retomaTerminal() {}

    // Tamanho da célula e da janela em pixels (0 sem janela gráfica).
    virtual int larguraCelula() const { return 0; }
    virtual int alturaCelula() const { return 0; }

    // Mostra já o que foi pintado (a janela junta as pinturas e mostra na
    // drenagem de mensagens; antes de dormir o console pede a atualização).
    virtual void atualiza() {}
    // A frente entrega a soltura das teclas (acordes braille dependem dela).
    virtual bool teclasSoltas() const { return false; }
    // Durante foco(true): um botão do mouse estava abaixo (o clique que ativa
    // a janela não digita nada).
    virtual bool botaoMouseAbaixo() const { return false; }

    // Lupa de linha: desenha o texto com letras fator vezes maiores, por cima
    // dos pixels a partir da linha (base 0), sem mexer na grade. O caractere
    // de índice indiceCursor (-1: nenhum) sai na cor do cursor. Cores são
    // índices da paleta (remapeados por TABCORES).
    virtual void desenhaLupa(int linha, int fator, const std::string& textoAnsi, int indiceCursor, int corTexto,
                             int corFundo, int corCursor) {
        (void)linha; (void)fator; (void)textoAnsi; (void)indiceCursor;
        (void)corTexto; (void)corFundo; (void)corCursor;
    }
    // Tira a lupa de linha: a grade aparece inteira de novo.
    virtual void apagaLupa() { pintaTudo(); }
    // Lente de aumento (construção anterior): ligada, mostra a cópia da
    // janela tirada ao ligar, esticada fator vezes em volta do ponto x, y.
    virtual void lenteZoom(bool ligada, int x, int y, int fator) { (void)ligada; (void)x; (void)y; (void)fator; }
};

std::unique_ptr<FrenteTela> criaFrenteJanela();
// Adianta a janela: abre o SDL e o SDL_ttf e procura a face de letra (nome em
// UTF-8) numa linha à parte, enquanto o programa lê a voz e o script; a janela,
// quando abre, usa o que ficou pronto. Sem tela gráfica não faz nada.
void adiantaJanela(const std::string& fonte);
std::unique_ptr<FrenteTela> criaFrenteTerminal();
std::unique_ptr<FrenteTela> criaFrenteTexto();
