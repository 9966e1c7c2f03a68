// Teclado do console: o buffer de teclas, a tradução das teclas físicas em
// códigos (um byte; teclas estendidas como 0 e um segundo código) e o leitor
// de linha com eco.
#include <cstring>

#include "console/OvCrt.h"
#include "console/OvCrtInterno.h"
#include "platform/eventos/eventos.h"
#include "platform/registro/registro.h"
#include "speech/ovconfig.h"

namespace {

constexpr int capacidadeBuffer = 64;
uint8_t bufferTeclas[capacidadeBuffer];
int teclasGuardadas = 0;
uint8_t modificadores = 0;
bool verificaInterrupcao = true;
int modoBrailleAtualValor = 0;
bool esperandoTecla = false;

// Tabela das 22 teclas estendidas: tecla física, código simples, código com Ctrl.
struct TeclaEstendida {
    int tecla;
    uint8_t simples, comCtrl;
};
const TeclaEstendida tabelaEstendidas[] = {
    {tv::f1 + 0, 59, 94},  {tv::f1 + 1, 60, 95},  {tv::f1 + 2, 61, 96},  {tv::f1 + 3, 62, 97},
    {tv::f1 + 4, 63, 98},  {tv::f1 + 5, 64, 99},  {tv::f1 + 6, 65, 100}, {tv::f1 + 7, 66, 101},
    {tv::f1 + 8, 67, 102}, {tv::f1 + 9, 68, 103}, {tv::f1 + 10, 69, 104}, {tv::f1 + 11, 70, 105},
    {tv::insere, 82, 255}, {tv::apaga, 83, 83},   {tv::inicio, 71, 119},  {tv::fim, 79, 117},
    {tv::paginaAcima, 73, 132}, {tv::paginaAbaixo, 81, 118}, {tv::acima, 72, 113},
    {tv::abaixo, 80, 114}, {tv::esquerda, 75, 115}, {tv::direita, 77, 116},
};

void poeNoBuffer(uint8_t c) {
    if (teclasGuardadas < capacidadeBuffer) bufferTeclas[teclasGuardadas++] = c;
}

void aoTeclaDesce(int tecla, uint8_t mods) {
    modificadores = mods;
    if (verificaInterrupcao && tecla == tv::cancela) fechaJanela();
    if (teclasGuardadas > capacidadeBuffer - 2) return;  // mais de 62: descarta
    for (const auto& t : tabelaEstendidas) {
        if (t.tecla != tecla) continue;
        uint8_t codigo = (mods & modCtrl) ? t.comCtrl : t.simples;
        if (!(mods & modCtrl) && tecla == tv::insere && (mods & modShift)) codigo = 254;
        poeNoBuffer(0);
        poeNoBuffer(codigo);
        return;
    }
}

void aoCaractere(uint8_t c, uint8_t mods) {
    modificadores = mods;
    if (teclasGuardadas >= capacidadeBuffer) return;
    if (c == 8 && (mods & modCtrl)) c = 127;
    else if (c == 13 && (mods & modCtrl)) c = 10;
    poeNoBuffer(c);
}

void aoTeclaSobe(int, uint8_t mods) { modificadores = mods; }

void aoFechar() { fechaJanela(); }

}  // namespace

ProcedimentoJanela procedimentoConsole() {
    ProcedimentoJanela p;
    p.teclaDesce = aoTeclaDesce;
    p.caractere = aoCaractere;
    p.teclaSobe = aoTeclaSobe;
    p.fechar = aoFechar;
    return p;
}

void aplicaModoBrailleInicial() {
    std::string modo = leConfigDireto("BRAILLE", "MODO", "0", 81);
    int m = modo.empty() ? 0 : (static_cast<unsigned char>(modo[0]) & 3);
    if (m != 0) modoBraille(m);
}

void reiniciaTeclado() {
    teclasGuardadas = 0;
    modificadores = 0;
    verificaInterrupcao = true;
    modoBrailleAtualValor = 0;
}

void defineVerificaInterrupcao(bool ligada) { verificaInterrupcao = ligada; }

bool teclaPronta() {
    iniciaJanela();
    processaMensagens();
    return teclasGuardadas > 0;
}

uint8_t leTecla() {
    if (!teclaPronta()) {
        esperandoTecla = true;
        FrenteTela* f = frenteAtual();
        if (f) {
            f->esperandoTecla(true);
            f->cursor(colunaCursor() > colunasTela ? colunasTela - 1 : colunaCursor() - 1, linhaCursor() - 1, true);
        }
        while (!teclaPronta()) esperaMensagem(-1);
        f = frenteAtual();
        if (f) {
            f->esperandoTecla(false);
            f->cursor(colunaCursor() > colunasTela ? colunasTela - 1 : colunaCursor() - 1, linhaCursor() - 1, false);
        }
        esperandoTecla = false;
    }
    uint8_t c = bufferTeclas[0];
    --teclasGuardadas;
    std::memmove(bufferTeclas, bufferTeclas + 1, teclasGuardadas);
    if (registroAtivo()) registra("tecla", std::to_string(c));
    return c;
}

void poeTecla(uint8_t codigo) {
    if (teclasGuardadas < capacidadeBuffer) bufferTeclas[teclasGuardadas++] = codigo;
    postaMensagem(msgNotificaTecla);
}

int teclasNoBuffer() { return teclasGuardadas; }
void descartaTeclas() { teclasGuardadas = 0; }
uint8_t modificadoresAtuais() { return modificadores; }

size_t leLinhaEco(char* buffer, size_t capacidade) {
    size_t n = 0;
    for (;;) {
        uint8_t c = leTecla();
        if (c == 13) break;
        if (c == 8) {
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
        buffer[n] = 13;
        buffer[n + 1] = 10;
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
    if (modo > 2) modo = 1;
    modoBrailleAtualValor = modo;
}

int modoBrailleAtual() { return modoBrailleAtualValor; }
