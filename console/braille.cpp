// Linha braille, o lado da linha principal: posta o que mostrar e as
// mensagens, e transforma as teclas da linha (msgLinhaBraille) em teclas do
// buffer, como as do teclado.
#include "console/braille.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

#include "console/brailleInterno.h"
#include "platform/config/config.h"
#include "platform/eventos/eventos.h"
#include "platform/registro/registro.h"
#include "platform/saida/saida.h"
#include "platform/teclas/codigos.h"
#include "platform/teclas/teclas.h"
#include "platform/texto/texto.h"

// Runs when the last shared_ptr goes, which after a detach is the copy held by the client thread,
// so the pipe stays open while that thread can still poll it.
EstadoBraille::~EstadoBraille() {
    if (acorda[0] >= 0) close(acorda[0]);
    if (acorda[1] >= 0) close(acorda[1]);
}

// Wakes the poll in Cliente::roda. Callers change the state under trava first and call this
// afterwards, so the thread finds the new values when it wakes.
void EstadoBraille::acordaLinha() {
    char c = 1;
    // cano cheio: a linha já tem o que acordá-la
    [[maybe_unused]] ssize_t r = write(acorda[1], &c, 1);
}

namespace {

// Null before the start, after a failed start and after the end; the public functions test it
// first. The client thread shares the object, so posted fields are changed only with trava held.
std::shared_ptr<EstadoBraille> estado;
std::thread linha;
bool fimRegistrado = false;
// campos do editor lendo teclas agora
int campos = 0;
int roteamento = 0;
// o último conteúdo postado (repetir o mesmo não acorda a linha)
std::string ultimoConteudo;
int ultimoCursor = -1;
// Set when the last field closes. It makes the next mostraBraille post even an identical text,
// because conteudoVivo has to become true again.
bool conteudoMorto = false;
// a mensagem da linha da tela em curso (um texto sem fim de linha continua nela)
std::string mensagemEmCurso;
bool linhaAberta = false;
bool mensagemNaLinha = false;
unsigned long teclasNaMensagem = 0;

// Both bytes or none: a prefix without its second code would make the reader take the next key as
// that code.
void guardaEstendida(uint8_t segundo) {
    if (espacoTeclas() < 2) return;
    guardaTecla(teclaEstendida::prefixo, 0);
    guardaTecla(segundo, 0);
}

void trataAcao(intptr_t acao, intptr_t arg) {
    switch (acao) {
        case acaoEnter: return guardaTecla(teclaControle::enter, 0);
        case acaoEsc: return guardaTecla(teclaControle::esc, 0);
        case acaoAcima: return guardaEstendida(teclaEstendida::acima);
        case acaoAbaixo: return guardaEstendida(teclaEstendida::abaixo);
        case acaoRoteamento:
            // só um campo que está lendo, sem teclas na frente, entende o roteamento
            if (campos > 0 && teclasNoBuffer() == 0 && arg > 0) {
                // One variable is enough: with the buffer required to be empty, a second routing
                // key is ignored until the first has been read.
                roteamento = static_cast<int>(arg);
                guardaEstendida(codigoRoteamentoBraille);
            }
            return;
        default: return;
    }
}

std::string_view semBrancosNoFim(std::string_view s) {
    size_t fim = s.find_last_not_of(' ');
    return fim == std::string_view::npos ? std::string_view() : s.substr(0, fim + 1);
}

void fimLinhaBraille() { terminaLinhaBraille(); }

}  // namespace

OpcoesLinhaBraille leOpcoesLinhaBraille() {
    OpcoesLinhaBraille o;
    o.ligada = leConfigSim(Config::linhaBraille);
    int segundos = leConfigNumero(Config::tempoMensagemBraille);
    // Clamping comes before the multiplication: 75 gives 60000 ms, and -3 gives 0, which turns
    // messages off.
    o.tempoMensagemMs = std::clamp(segundos, 0, 60) * 1000;
    return o;
}

void iniciaLinhaBraille() {
    if (estado) return;
    iniciaLinhaBraille(leOpcoesLinhaBraille());
}

void iniciaLinhaBraille(const OpcoesLinhaBraille& opcoes) {
    if (estado) return;
    if (!opcoes.ligada) {
        registra("braille", "desligada (BRAILLE/LINHA)");
        return;
    }
    auto e = std::make_shared<EstadoBraille>();
    e->opcoes = opcoes;
    // Non-blocking matters at both ends: acordaLinha must not stall on a full pipe, and the
    // client's draining loop must not stall on an empty one.
    if (pipe2(e->acorda, O_CLOEXEC | O_NONBLOCK) != 0) {
        registra("braille", "sem cano para a linha de execução");
        return;
    }
    // escrever para um servidor que caiu não derruba o programa
    std::signal(SIGPIPE, SIG_IGN);
    estado = e;
    // Installed before the thread starts, so the first key it posts already has its handler.
    instalaTratador(msgLinhaBraille, trataAcao);
    // The flag survives terminaLinhaBraille, so a restart does not register the exit routine
    // twice.
    if (!fimRegistrado) {
        fimRegistrado = true;
        aoTerminar(fimLinhaBraille);
    }
    linha = std::thread(rodaLinhaBraille, e);
}

void terminaLinhaBraille() {
    if (!estado) return;
    {
        std::lock_guard<std::mutex> g(estado->trava);
        estado->parar = true;
    }
    // Without a message on show the client sleeps in poll with no time limit, so parar alone would
    // go unnoticed.
    estado->acordaLinha();
    // um servidor parado pode prender a linha de execução: não se espera por ele
    auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (!estado->terminou && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The thread object must be joined or detached here: assigning a new thread to one still
    // joinable ends the program.
    if (estado->terminou) linha.join();
    else linha.detach();  // ela guarda a sua cópia do estado
    instalaTratador(msgLinhaBraille, nullptr);
    estado.reset();
    campos = 0;
    roteamento = 0;
    ultimoConteudo.clear();
    ultimoCursor = -1;
    conteudoMorto = false;
    mensagemEmCurso.clear();
    linhaAberta = mensagemNaLinha = false;
}

bool linhaBrailleConectada() { return estado && estado->conectada; }
int celasLinhaBraille() { return estado && estado->conectada ? estado->celas.load() : 0; }

void mostraBraille(std::string_view textoAnsi, int cursor) {
    if (!estado) return;
    std::string_view t = semBrancosNoFim(textoAnsi);
    // um campo tomou a linha da tela: o próximo texto escrito é outra mensagem
    linhaAberta = false;
    // A key taken since the message was posted means the user has moved on. This also bypasses the
    // repetition test below, so the dismissal is posted even when the field is unchanged.
    bool dispensa = mensagemNaLinha && teclasTiradas() != teclasNaMensagem;
    if (!dispensa && !conteudoMorto && cursor == ultimoCursor && t == ultimoConteudo) return;
    ultimoConteudo.assign(t);
    ultimoCursor = cursor;
    conteudoMorto = false;
    {
        std::lock_guard<std::mutex> g(estado->trava);
        estado->conteudo = ultimoConteudo;
        estado->cursor = cursor;
        estado->conteudoVivo = true;
        // The client compares this counter with its own copy, so several posts between two wakes
        // collapse into the latest one.
        ++estado->versaoConteudo;
        if (dispensa) ++estado->versaoDispensa;
    }
    if (dispensa) mensagemNaLinha = false;
    estado->acordaLinha();
}

void mensagemBraille(std::string_view textoAnsi, bool fimLinha) {
    if (!estado || estado->opcoes.tempoMensagemMs <= 0) return;
    if (!linhaAberta) mensagemEmCurso.clear();
    // vale a última linha do texto, como na tela
    size_t quebra = textoAnsi.find_last_of("\r\n");
    // "Um\r\nDois\r\n" has nothing after its last break, so the message is "Dois"; "Nome\r\nAna"
    // gives "Ana". Text without a break is appended to the message in progress.
    if (quebra != std::string_view::npos) {
        std::string_view depois = textoAnsi.substr(quebra + 1);
        if (semBrancosNoFim(depois).empty()) {
            std::string_view antes = semBrancosNoFim(textoAnsi.substr(0, quebra));
            while (!antes.empty() && (antes.back() == '\r' || antes.back() == '\n')) antes.remove_suffix(1);
            size_t q = antes.find_last_of("\r\n");
            mensagemEmCurso.assign(q == std::string_view::npos ? antes : antes.substr(q + 1));
        } else {
            mensagemEmCurso.assign(depois);
        }
    } else {
        mensagemEmCurso.append(textoAnsi);
    }
    linhaAberta = !fimLinha;
    // A blank result posts nothing, so the message already on the display keeps its remaining
    // time.
    if (semBrancosNoFim(mensagemEmCurso).empty()) return;
    {
        std::lock_guard<std::mutex> g(estado->trava);
        estado->mensagem = mensagemEmCurso;
        ++estado->versaoMensagem;
    }
    mensagemNaLinha = true;
    teclasNaMensagem = teclasTiradas();
    estado->acordaLinha();
}

// Reading clears the position, so one routing key moves the cursor once.
int tiraRoteamentoBraille() {
    int r = roteamento;
    roteamento = 0;
    return r;
}

CampoBraille::CampoBraille() { ++campos; }
CampoBraille::~CampoBraille() {
    // terminaLinhaBraille zeroes the count even if a field is alive; the test keeps it from going
    // negative.
    if (campos > 0) --campos;
    if (campos > 0 || !estado) return;
    conteudoMorto = true;
    {
        std::lock_guard<std::mutex> g(estado->trava);
        // The text stays posted but no longer counts as live, so a message whose time runs out
        // remains instead of giving way to a finished field.
        estado->conteudoVivo = false;
        ++estado->versaoConteudo;
    }
    estado->acordaLinha();
}

// --- a janela --------------------------------------------------------------------------

JanelaBraille janelaDoCursor(int cursor, int celas, int inicioAntes) {
    JanelaBraille j;
    if (celas <= 0 || cursor < 1) return j;
    // With 40 cells and cursor 41, an earlier start of 20 is kept and the cursor falls on cell 21.
    // From start 0 it no longer fits, so the page start becomes 40 / 40 * 40 = 40, cell 1. Passing
    // -1 forces the page.
    if (inicioAntes >= 0 && cursor > inicioAntes && cursor <= inicioAntes + celas) j.inicio = inicioAntes;
    else j.inicio = (cursor - 1) / celas * celas;
    j.cursorCela = cursor - j.inicio;
    return j;
}

int panoramica(int inicio, int sentido, int celas, int comprimento) {
    if (celas <= 0) return inicio;
    // With 40 cells and length 90 the starts go 0, 40, 80 and stay at 80, since 120 is past the
    // end. Going back from 20 stops at 0.
    if (sentido > 0) return inicio + celas < comprimento ? inicio + celas : inicio;
    return std::max(0, inicio - celas);
}

std::string trechoUtf8(std::string_view textoAnsi, int inicio, int celas) {
    std::string t;
    if (celas <= 0) return t;
    t.reserve(static_cast<size_t>(celas));
    for (int i = inicio; i < inicio + celas; ++i) {
        unsigned char c = i >= 0 && static_cast<size_t>(i) < textoAnsi.size()
                              ? static_cast<unsigned char>(textoAnsi[static_cast<size_t>(i)])
                              : ' ';
        // Each ANSI byte fills one cell, so control codes become blanks instead of being dropped.
        // Conversion comes last because accented letters take more than one byte in UTF-8.
        t += (c < 32 || c == 127) ? ' ' : static_cast<char>(c);
    }
    return ansiParaUtf8(t);
}
