// rxplus: o guarda-linhas do script, o laço que o executa do começo ao fim,
// o catálogo de mensagens do interpretador com seu anunciador falado, a
// volta ao estado inicial e a partida (fala e console).
#include "console/escritaFalada.h"
#include "interpreter/rxplus.h"

#include <new>
#include <stdexcept>

#include "console/OvCrt.h"
#include "interpreter/interno.h"
#include "interpreter/lista.h"
#include "platform/laco/laco.h"
#include "platform/relogio/relogio.h"
#include "platform/saida/saida.h"
#include "platform/texto/texto.h"
#include "platform/config/config.h"
#include "speech/ovfala.h"

namespace rx {
Estado E;
}  // namespace rx

using namespace rx;

namespace {

struct Mensagem {
    const char* chave;
    const char* texto;  // UTF-8 no fonte
};
const Mensagem catalogo[] = {
    {"RXINIC", "Rotix - v"},
    {"RXNOMARQ", "Nome do arquivo .CMD a executar: "},
    {"RXFIM", "Fim do script"},
    {"RXARQNAO", "Arquivo .CMD inexistente"},
    {"RXERREXE", "Erro de execução na linha "},
    {"RXERRROT", "Este rótulo não existe !"},
    {"RXERRO", "Erro"},
    {"RXEDITE", "Editore e aperte enter"},
    {"RXINTER", "Modo interativo"},
};

AnunciadorMensagem anunciador = nullptr;
RelatorErroExecucao relatorErro = nullptr;
std::string motivoErro;  // a razão da última falha e a linha em que foi dada
int linhaDoMotivo = 0;
// Kept across restarts, so a routine registered once runs at each reset, in order of registration.
std::vector<void (*)()> rotinasReinicio;

// O som gravado da mensagem quando existe; senão o texto falado.
void anunciaMensagem(const std::string& chave, const std::string& texto) {
    if (existeSom(chave)) tocaSom(chave);
    else fala(texto);
}

}  // namespace

// --- guarda-linhas -------------------------------------------------------------------

void adicionaLinha(const std::string& texto, int numero) {
    // Line numbers start at 1; a number outside the range is ignored without notice.
    if (numero < 1 || numero > maxLinhasScript) return;
    if (E.linhas.size() < static_cast<size_t>(numero)) E.linhas.resize(static_cast<size_t>(numero));
    E.linhas[static_cast<size_t>(numero - 1)] = texto;
    // The last number stored becomes the end of the script, so lines are to be added in ascending
    // order.
    E.total = numero;
    // Prepared lines come from the old text and must be dropped whenever a line changes.
    esqueceLinhasProntas();
}

int totalLinhas() { return E.total; }
int32_t& codigoStatus() { return E.codigoStatus; }
int linhaAtual() { return E.linhaAtual; }
void defineLinhaAtual(int linha) { E.linhaAtual = linha; }
bool fimPedido() { return E.fimPedido; }
int codigoTermino() { return E.codigoTermino; }
void defineParametros(const std::vector<std::string>& parametros) { E.parametros = parametros; }

void defineCacheLinhas(bool ligado) {
    E.usaCache = ligado;
    esqueceLinhasProntas();
}

void registraReinicio(void (*rotina)()) { rotinasReinicio.push_back(rotina); }

// --- execução ----------------------------------------------------------------------------

bool falhaCom(std::string motivoAnsi) {
    motivoErro = std::move(motivoAnsi);
    linhaDoMotivo = E.linhaAtual;
    return false;
}

void instalaRelatorErro(RelatorErroExecucao relator) { relatorErro = relator; }

namespace {
// Para quem escreve o script: a linha que falhou e por quê.
void relataMotivo() {
    if (!relatorErro) return;
    size_t i = static_cast<size_t>(E.linhaAtual - 1);
    std::string texto = E.linhaAtual >= 1 && i < E.linhas.size() ? apara(E.linhas[i]) : std::string();
    std::string motivo = linhaDoMotivo == E.linhaAtual && !motivoErro.empty()
                             ? motivoErro
                             : ansi("o comando não aceitou estes argumentos");
    relatorErro(E.linhaAtual, texto, motivo);
}
}  // namespace

bool executaScript() {
    E.linhaAtual = 1;
    E.erroExecucao = false;
    E.fimPedido = false;
    E.codigoTermino = -1;
    E.profundidade = 0;
    E.codigoStatus = 0;
    E.aninhamento = 0;
    motivoErro.clear();
    linhaDoMotivo = 0;
    // a falta de memória numa linha para a execução nessa linha
    try {
        rodaLinhas();
    } catch (const std::bad_alloc&) {
        escreveLinhaFala(ansi("Memória insuficiente"));
        falhaCom(ansi("memória insuficiente"));
        E.erroExecucao = true;
    } catch (const std::length_error&) {
        escreveLinhaFala(ansi("Memória insuficiente"));
        falhaCom(ansi("memória insuficiente"));
        E.erroExecucao = true;
    }
    if (E.erroExecucao) relataMotivo();
    E.total = 0;
    esqueceLinhasProntas();
    if (E.erroExecucao) {
        restauraJanela();
        mostraMensagem("RXERREXE", 0);
        escreveNumeroFala(E.linhaAtual);
        escreveLinhaSaida("");
        // o processo sai com 1 mesmo que a entrada acabe durante a espera
        defineErroPendente(true);
        defineCodigoSaida(1);
        leLinhaEntrada();
        return false;
    }
    // TERMINA n: o processo sai com n mesmo que a janela se feche durante a mensagem
    if (E.codigoTermino >= 0) defineCodigoSaida(E.codigoTermino);
    if (!E.fimMudo) mostraMensagem("RXFIM", 1);
    return true;
}

// --- mensagens ------------------------------------------------------------------------------

std::string textoMensagem(const std::string& chave) {
    for (const Mensagem& m : catalogo)
        if (chave == m.chave) return ansi(m.texto);
    return {};
}

void mostraMensagem(const std::string& chave, int finsDeLinha) {
    bool existe = false;
    for (const Mensagem& m : catalogo)
        if (chave == m.chave) existe = true;
    // An unknown key prints a framed notice and then carries on: the text is empty, but the line
    // ends are still written and the announcer is still called.
    if (!existe) {
        std::string hifens(31, '-');
        escreveLinhaSaida("");
        escreveLinhaSaida(hifens);
        escreveLinhaSaida("--- mensagem errada: ---");
        escreveLinhaSaida(hifens);
        escreveLinhaSaida("");
    }
    std::string texto = textoMensagem(chave);
    escreveSaida(texto);
    for (int i = 0; i < finsDeLinha; ++i) escreveLinhaSaida("");
    if (anunciador) anunciador(chave, texto);
}

void instalaAnunciador(AnunciadorMensagem a) { anunciador = a; }

// --- começo ------------------------------------------------------------------------------------

void reiniciaInterpretador() {
    E.linhaAtual = 1;
    E.erroExecucao = false;
    E.fimPedido = false;
    E.fimMudo = false;
    E.codigoTermino = -1;
    E.modoDebug = false;
    E.profundidade = 0;
    E.codigoStatus = 0;
    E.aninhamento = 0;
    reiniciaVariaveis();
    reiniciaListas();
    reiniciaAleatorio();
    // Runs after variables and lists are cleared, so these routines find both already empty.
    for (auto rotina : rotinasReinicio) rotina();
    esqueceLinhasProntas();
    E.fimPedido = true;  // DESVIA e CHAMA só andam depois de executaScript
    esperaMs(1);
    Instante a = agora();
    E.diaInicio = a.diaSemana;
    // Hundredths of a second since midnight: 01:02:03.450 gives (62 * 60 + 3) * 100 + 45 = 372345.
    // A full day stays below 8640000, well within an int.
    E.inicio = ((a.hora * 60 + a.minuto) * 60 + a.segundo) * 100 + a.milissegundo / 10;
    // Called for its side effect; the result is not used.
    achaTratador("");  // a tabela de comandos fica pronta
}

void iniciaInterpretador(const std::string& nomePrograma) {
    reiniciaInterpretador();
    E.midiAberto = false;
    std::string pasta = leConfig(Config::dirRotix);
    iniciaFala(0, pasta);
    instalaAnunciador(anunciaMensagem);
    limpaTela();
    defineTitulo("ROTIX");
    defineTitulo(nomePrograma);
}
