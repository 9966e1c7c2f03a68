// Teclado do console: o buffer de teclas, a tradução das teclas físicas em
// códigos (um byte; teclas estendidas como 0 e um segundo código), a
// digitação braille por acordes, a verificação de interrupção e o leitor de
// linha com eco. O procedimento de janela do console (teclas, mouse, foco,
// fechar) é montado aqui.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "console/OvCrt.h"
#include "console/OvCrtInterno.h"
#include "console/escritaFalada.h"
#include "console/ovAmplia.h"
#include "console/ovMouse.h"
#include "platform/eventos/eventos.h"
#include "platform/laco/laco.h"
#include "platform/perfil/perfil.h"
#include "platform/registro/registro.h"
#include "platform/config/config.h"
#include "platform/teclas/codigos.h"
#include "platform/teclas/teclas.h"
#include "speech/ovfala.h"
#include "speech/ovwav.h"
#include "speech/tons.h"

namespace {

constexpr int capacidadeBuffer = capacidadeTeclas;
constexpr uint8_t nada = 254;  // marca da tabela braille: nada a digitar

uint8_t modificadores = 0;      // os do último evento de tecla recebido
uint8_t modificadoresLidos = 0; // os da última tecla lida
bool verificaInterrupcao = true;
bool esperandoTecla = false;
void (*aoEsperarTecla)() = nullptr;
FiltroTeclas filtroTeclas = nullptr;

// Acordes braille
int modoBrailleValor = 0;
uint8_t acorde = 0;          // pontos do acorde (bit 0 = ponto 1 ... bit 5 = ponto 6, bit 6 = espaço)
uint8_t teclasPresas = 0;    // teclas do acorde ainda abaixadas
bool maiusculaProxima = false, maiusculasTravadas = false, modoNumero = false;
constexpr uint8_t bitEspaco = 64;

// Tom dos modos braille: a imagem WAV vive até o próximo tom.

// Tabela das 22 teclas estendidas: tecla física, código simples, código com Ctrl.
struct TeclaEstendida {
    int tecla;
    uint8_t simples, comCtrl;
};
const TeclaEstendida tabelaEstendidas[] = {
    {tv::f1 + 0, teclaEstendida::f1, teclaEstendida::ctrlF1},
    {tv::f1 + 1, teclaEstendida::f2, teclaEstendida::ctrlF2},
    {tv::f1 + 2, teclaEstendida::f3, teclaEstendida::ctrlF3},
    {tv::f1 + 3, teclaEstendida::f4, teclaEstendida::ctrlF4},
    {tv::f1 + 4, teclaEstendida::f5, teclaEstendida::ctrlF5},
    {tv::f1 + 5, teclaEstendida::f6, teclaEstendida::ctrlF6},
    {tv::f1 + 6, teclaEstendida::f7, teclaEstendida::ctrlF7},
    {tv::f1 + 7, teclaEstendida::f8, teclaEstendida::ctrlF8},
    {tv::f1 + 8, teclaEstendida::f9, teclaEstendida::ctrlF9},
    {tv::f1 + 9, teclaEstendida::f10, teclaEstendida::ctrlF10},
    {tv::f1 + 10, teclaEstendida::f11, teclaEstendida::ctrlF11},
    {tv::f1 + 11, teclaEstendida::f12, teclaEstendida::ctrlF12},
    {tv::insere, teclaEstendida::insere, teclaEstendida::ctrlInsere},
    {tv::apaga, teclaEstendida::apaga, teclaEstendida::apaga},
    {tv::inicio, teclaEstendida::inicio, teclaEstendida::ctrlInicio},
    {tv::fim, teclaEstendida::fim, teclaEstendida::ctrlFim},
    {tv::paginaAcima, teclaEstendida::paginaAcima, teclaEstendida::ctrlPaginaAcima},
    {tv::paginaAbaixo, teclaEstendida::paginaAbaixo, teclaEstendida::ctrlPaginaAbaixo},
    {tv::acima, teclaEstendida::acima, teclaEstendida::ctrlAcima},
    {tv::abaixo, teclaEstendida::abaixo, teclaEstendida::ctrlAbaixo},
    {tv::esquerda, teclaEstendida::esquerda, teclaEstendida::ctrlEsquerda},
    {tv::direita, teclaEstendida::direita, teclaEstendida::ctrlDireita},
};

// Tabela braille: índice = pontos (ponto 1 = bit 0 ... ponto 6 = bit 5), em Windows-1252.
const uint8_t tabelaBraille[64] = {
    ' ',  'a',  ',',  'b',  '\'', 'k',  ';',  'l',  '^',  'c',  'i',  'f',  0xED, 'm',  's',  'p',
    '~',  'e',  ':',  'h',  '*',  'o',  '!',  'r',  0xAC, 'd',  'j',  'g',  0xE3, 'n',  't',  'q',
    0xFD, 0xE2, '?',  0xEA, '-',  'u',  '"',  'v',  '{',  0xEE, 0xF5, 0xE0, 0xF3, 'x',  0xE8, 0xE7,
    '$',  0xFB, 0xFF, 0xFC, '}',  'z',  '=',  0xE1, '_',  0xF4, 'w',  0xEF, '#',  'y',  0xFA, 0xE9,
};

bool ehLetra(int tecla) { return tecla >= 'A' && tecla <= 'Z'; }
bool ehDigito(int tecla) { return tecla >= '0' && tecla <= '9'; }

// O bit de uma tecla do acorde (F D S J K L Espaço); 0 para as outras.
uint8_t bitDoAcorde(int tecla) {
    switch (tecla) {
        case 'F': return 1;
        case 'D': return 2;
        case 'S': return 4;
        case 'J': return 8;
        case 'K': return 16;
        case 'L': return 32;
        case tv::espaco: return bitEspaco;
        default: return 0;
    }
}

void limpaSinaisModo2() { maiusculaProxima = maiusculasTravadas = modoNumero = false; }

void guarda(uint8_t c) { guardaTecla(c, modificadores); }

// Regras do modo 2 para o caractere de um acorde sem o espaço.
uint8_t regrasModo2(uint8_t c) {
    if (c == '\'') c = '.';
    else if (c == 0xFB) c = '@';  // û
    if (modoNumero) {
        if (c >= 'a' && c <= 'i') c = static_cast<uint8_t>('1' + (c - 'a'));
        else if (c == 'j') c = '0';
        else if (c == '~') modoNumero = false;
    }
    if ((maiusculaProxima || maiusculasTravadas) && c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 32);
    if (c == '#') {
        modoNumero = true;
        return nada;
    }
    if (c == '{') {
        if (maiusculaProxima) maiusculasTravadas = true;
        maiusculaProxima = true;
        return nada;
    }
    maiusculaProxima = false;
    return c;
}

// Fim do acorde: o caractere que ele digita.
void fechaAcorde() {
    uint8_t c;
    if (!(acorde & bitEspaco)) {
        c = tabelaBraille[acorde & 63];
        if (modoBrailleValor == 2) c = regrasModo2(c);
    } else {
        c = acorde == bitEspaco ? ' ' : static_cast<uint8_t>(tabelaBraille[acorde & 63] & 31);
        limpaSinaisModo2();
    }
    if (c != nada && teclasNoBuffer() < capacidadeBuffer) guarda(c);
    acorde = 0;
}

void aoTeclaDesce(int tecla, uint8_t mods) {
    modificadores = mods;
    bool ctrl = mods & modCtrl, alt = mods & modAlt;
    if (verificaInterrupcao && tecla == tv::cancela) fechaJanela();
    // Troca do modo braille: Ctrl+Alt+F11/F12 e, como o servidor gráfico
    // costuma tomar Ctrl+Alt+F1..F12 para trocar de console, Alt+Shift+F11/F12.
    if (alt && (ctrl || (mods & modShift)) && (tecla == tv::f1 + 10 || tecla == tv::f1 + 11)) {
        modoBraille(tecla == tv::f1 + 11 ? 0 : modoBrailleValor + 1);
        return;
    }
    // Pelo mesmo motivo Alt+Shift+F9 vale Ctrl+Alt+F9 (a revisão de tela).
    if (alt && !ctrl && (mods & modShift) && tecla == tv::f1 + 8) {
        modificadores = static_cast<uint8_t>(modCtrl | modAlt);
        if (teclasNoBuffer() <= capacidadeBuffer - 2) {
            guarda(teclaEstendida::prefixo);
            guarda(teclaEstendida::ctrlF9);
        }
        return;
    }
    // Alt sem Ctrl é tecla de sistema: com a verificação ligada só Alt+setas
    // laterais chegam aqui; as outras ficam com o tratamento do sistema.
    if (alt && !ctrl && verificaInterrupcao && tecla != tv::esquerda && tecla != tv::direita) {
        if (tecla == tv::f1 + 3) fechaJanela();  // Alt+F4
        return;
    }
    if (alt) {
        if (ehLetra(tecla) || ehDigito(tecla)) {
            if (teclasNoBuffer() <= capacidadeBuffer - 2) {
                guarda(teclaEstendida::prefixo);
                guarda(teclaEstendida::alt(static_cast<char>(tecla)));
            }
            return;
        }
    }
    if (!ctrl && modoBrailleValor != 0) {
        if (uint8_t b = bitDoAcorde(tecla)) {
            acorde |= b;
            teclasPresas |= b;
            return;
        }
    }
    if (teclasNoBuffer() > capacidadeBuffer - 2) return;  // mais de 62: descarta
    for (const auto& t : tabelaEstendidas) {
        if (t.tecla != tecla) continue;
        uint8_t codigo = ctrl ? t.comCtrl : t.simples;
        if (!ctrl && tecla == tv::insere && (mods & modShift)) codigo = teclaEstendida::shiftInsere;
        guarda(teclaEstendida::prefixo);
        guarda(codigo);
        return;
    }
}

void aoCaractere(uint8_t c, uint8_t mods) {
    modificadores = mods;
    if (modoBrailleValor != 0 && (c == ' ' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return;
    if (teclasNoBuffer() >= capacidadeBuffer) return;
    if (c == teclaControle::retrocesso && (mods & modCtrl)) c = teclaControle::ctrlRetrocesso;
    else if (c == teclaControle::enter && (mods & modCtrl)) c = teclaControle::ctrlEnter;
    guarda(c);
}

void aoTeclaSobe(int tecla, uint8_t mods) {
    modificadores = mods;
    if (modoBrailleValor == 0) return;
    if ((mods & modCtrl) || !(ehLetra(tecla) || tecla == tv::espaco)) {
        limpaSinaisModo2();
        return;
    }
    teclasPresas &= static_cast<uint8_t>(~bitDoAcorde(tecla));
    if (teclasPresas != 0) return;
    fechaAcorde();
}

void aoBotaoDesce(BotaoMouse b, int x, int y) {
    if (perfil.lenteZoom && b == BotaoMouse::direito) lenteBotaoDesce(x, y);
    if (perfil.teclasMouse) mouseBotao(b);
}

void aoBotaoSobe(BotaoMouse b, int, int) {
    if (perfil.lenteZoom && b == BotaoMouse::direito) lenteBotaoSobe();
}

void aoMovimento(int x, int y) {
    if (perfil.lenteZoom) lenteMovimento(x, y);
}

void aoRoda(int delta) {
    if (perfil.teclasMouse) mouseRoda(delta);
}

void aoFoco(bool ganhou) {
    FrenteTela* f = frenteAtual();
    mouseFoco(ganhou, ganhou && f && f->botaoMouseAbaixo());
}

void aoFechar() { fechaJanela(); }

// O terminal ficou menor que a tela: a frente escreve o aviso; aqui ele é falado.
void aoTelaPequena(int colunas, int linhas) {
    static bool falandoAviso = false;
    if (falandoAviso) return;
    falandoAviso = true;
    fala("Terminal de " + std::to_string(colunas) + " por " + std::to_string(linhas) +
         ", menor que 80 por 25. Aumente a janela do terminal.");
    falandoAviso = false;
}

}  // namespace

ProcedimentoJanela procedimentoConsole() {
    ProcedimentoJanela p;
    p.teclaDesce = aoTeclaDesce;
    p.caractere = aoCaractere;
    p.teclaSobe = aoTeclaSobe;
    p.botaoDesce = aoBotaoDesce;
    p.botaoSobe = aoBotaoSobe;
    p.movimentoMouse = aoMovimento;
    p.roda = aoRoda;
    p.foco = aoFoco;
    p.fechar = aoFechar;
    p.espacoTeclas = espacoTeclas;
    p.telaPequena = aoTelaPequena;
    return p;
}


void aplicaModoBrailleInicial() {
    leConfigLente();
    std::string modo = leConfig(Config::modoBraille);
    int m = modo.empty() ? 0 : (static_cast<unsigned char>(modo[0]) & 3);
    if (m != 0) modoBraille(m);
}

void reiniciaTeclado() {
    descartaTeclas();
    modificadores = modificadoresLidos = 0;
    verificaInterrupcao = true;
    modoBrailleValor = 0;
    acorde = teclasPresas = 0;
    limpaSinaisModo2();
    esperandoTecla = false;
    aoEsperarTecla = nullptr;
    filtroTeclas = nullptr;
    reiniciaMouse();
    reiniciaAmpliacao();
}

void defineVerificaInterrupcao(bool ligada) { verificaInterrupcao = ligada; }

void defineAoEsperarTecla(void (*rotina)()) { aoEsperarTecla = rotina; }

namespace {

// A primeira tecla do buffer, quando o filtro a quer: tirada (os dois bytes de
// uma estendida) e atendida por ele.
bool filtraPrimeira() {
    if (!filtroTeclas || teclasNoBuffer() == 0) return false;
    uint8_t mods;
    uint8_t c = espiaTecla(0, mods);
    bool estendida = c == teclaEstendida::prefixo;
    if (estendida) {
        if (teclasNoBuffer() < 2) return false;
        c = espiaTecla(1, mods);
    }
    if (!filtroTeclas(c, estendida, mods)) return false;
    uint8_t m;
    if (estendida) tiraTecla(m);
    tiraTecla(m);
    if (registroAtivo()) registra("tecla", estendida ? "0 " + std::to_string(c) : std::to_string(c));
    return true;
}

}  // namespace

void defineFiltroTeclas(FiltroTeclas filtro) { filtroTeclas = filtro; }

uint8_t leTecla() {
    while (teclaPronta() && filtraPrimeira()) {
    }
    if (!teclaPronta()) {
        esperandoTecla = true;
        FrenteTela* f = frenteAtual();
        if (f) {
            f->esperandoTecla(true);
            f->cursor(colunaCursor() > colunasTela ? colunasTela - 1 : colunaCursor() - 1, linhaCursor() - 1, true);
        }
        for (;;) {
            while (teclaPronta() && filtraPrimeira()) {
            }
            if (teclaPronta()) break;
            if (aoEsperarTecla) {
                aoEsperarTecla();
                if (teclaPronta()) continue;
            }
            esperaMensagem(-1);
        }
        f = frenteAtual();
        if (f) {
            f->esperandoTecla(false);
            f->cursor(colunaCursor() > colunasTela ? colunasTela - 1 : colunaCursor() - 1, linhaCursor() - 1, false);
        }
        esperandoTecla = false;
    }
    uint8_t c = tiraTecla(modificadoresLidos);
    if (registroAtivo()) registra("tecla", std::to_string(c));
    return c;
}

void poeTecla(uint8_t codigo) {
    guarda(codigo);
    postaMensagem(msgNotificaTecla);
}

uint8_t modificadoresAtuais() { return modificadoresLidos; }

size_t leLinhaEco(char* buffer, size_t capacidade) {
    size_t n = 0;
    for (;;) {
        uint8_t c = leTecla();
        if (c == teclaControle::enter) break;
        if (c == teclaControle::retrocesso) {
            if (n > 0) {
                escreveCaractere('\b');
                --n;
            }
        } else if (c >= 32) {
            if (capacidade >= 2 && n < capacidade - 2) {
                buffer[n++] = static_cast<char>(c);
                escreveCaractere(static_cast<char>(c));
            }
        }
    }
    if (capacidade >= 2) {
        buffer[n] = '\r';
        buffer[n + 1] = '\n';
    }
    escreveTela("\r\n", 2);
    return capacidade >= 2 ? n + 2 : n;
}

std::string leLinhaEntrada() {
    char buf[128];
    size_t n = leLinhaEco(buf, sizeof buf);
    while (n > 0 && (buf[n - 1] == '\n' || buf[n - 1] == '\r')) --n;
    return std::string(buf, n);
}

void modoBraille(int modo) {
    if (modo < 0) modo = 0;
    if (modo > 2) modo = 1;
    int anterior = modoBrailleValor;
    if (modo == 0) {
        acorde = teclasPresas = 0;
        limpaSinaisModo2();
        modoBrailleValor = 0;
        tocaTonsModoBraille(anterior, 0);
        return;
    }
    // os acordes precisam da soltura das teclas, que só a janela informa
    FrenteTela* f = frenteAtual();
    if (!f || !f->teclasSoltas()) {
        escreveLinhaFala("Digita\xE7\xE3o braille indispon\xEDvel: este console n\xE3o informa quando as teclas s\xE3o soltas.");
        return;
    }
    tocaTonsModoBraille(anterior, modo);
    modoBrailleValor = modo;
}

int modoBrailleAtual() { return modoBrailleValor; }
