// Despacho: como uma linha vira a chamada de um tratador (executaLinha,
// despachaComando), a tabela de palavras-chave, o eco de DEBUG e o CMD, que
// executa uma linha calculada durante a execução.
#include <unordered_map>

#include "console/escritaFalada.h"
#include "interpreter/interno.h"
#include "platform/texto/texto.h"
#include "speech/ovfala.h"

namespace rx {

namespace {

// Turns a line of script into a call of the handler registered for its first word. executaLinha
// splits the line, despachaComando finds the handler in a table filled at the first lookup, and
// the handler gets the remaining text as a copy it may consume. Lines run from within another line
// take the same path, but with some words refused and their depth counted in E.aninhamento.
std::unordered_map<std::string, TratadorComando>& tabela() {
    static std::unordered_map<std::string, TratadorComando> t;
    return t;
}

std::unordered_map<std::string, TratadorComando>& formasCanal() {
    static std::unordered_map<std::string, TratadorComando> t;
    return t;
}

// "-" or a text starting with a capital N turns it off; anything else, even no argument, turns it
// on.
bool cmdDebug(std::string& args) {
    bool liga = !(args == "-" || (!args.empty() && args[0] == 'N'));
    E.modoDebug = liga;
    escreveLinhaFala(liga ? "Debug ligado" : "Debug desligado");
    return true;
}

bool cmdCmd(std::string& args) {
    std::string linha;
    // Exactly one operand is accepted; text left over makes the command fail before anything runs.
    if (!leOperando(args, linha) || !args.empty()) return false;
    return executaLinha(linha, true);
}

}  // namespace

TratadorComando achaTratador(const std::string& palavra) {
    auto& t = tabela();
    if (t.empty()) registraComandos();
    auto it = t.find(palavra);
    return it == t.end() ? nullptr : it->second;
}

// These words scan from linhaAtual for a partner line, and an inner line has no place of its own
// among the script's lines.
bool recusadaInterna(std::string_view p) {
    return p == "REPETE" || p == "ENQUANTO" || p == "SENAO" || p == "SEN\xC3O" || p == "FIM";
}

// args is a view into t, so the text behind t must outlive it. Accented letters stay as they are
// here; despachaComando folds them.
std::string palavraDaLinha(std::string_view t, std::string_view& args) {
    size_t b = t.find(' ');
    std::string palavra(t.substr(0, b));
    for (char& c : palavra)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    args = b == std::string_view::npos ? std::string_view{} : t.substr(b + 1);
    return palavra;
}

bool comandoInvalido(const std::string& palavraMaiuscula) {
    // uma palavra enorme seria soletrada por minutos antes do relatório
    std::string mensagem = ansi("Comando inválido: ") + trecho(palavraMaiuscula, maxPalavraMostrada);
    escreveLinhaFala(mensagem);
    return falhaCom(mensagem);
}

std::string trecho(std::string_view texto, size_t maximo) {
    if (texto.size() <= maximo) return std::string(texto);
    return std::string(texto.substr(0, maximo)) + "...";
}

// The first operand that cannot be read ends the loop with success, and args keeps the unread rest
// for the caller to check. The size is tested before joining.
bool juntaOperandos(std::string& args, std::string& texto) {
    std::string parte;
    while (leOperando(args, parte)) {
        if (!valorCabe(texto.size() + parte.size())) return false;
        texto += parte;
    }
    return true;
}

// Each success needs one saiInterna; a refusal leaves the counter alone.
bool entraInterna() {
    if (E.aninhamento >= maxAninhamento) {
        escreveLinhaFala("Muitos comandos aninhados");
        return falhaCom("Muitos comandos aninhados");
    }
    ++E.aninhamento;
    return true;
}

void registraComandosDespacho() {
    registraComando("DEBUG", cmdDebug);
    registraComando("CMD", cmdCmd);
}

}  // namespace rx

using namespace rx;

void registraComando(std::string_view palavra, TratadorComando tratador) {
    tabela()[std::string(palavra)] = tratador;
    // Prepared lines are dropped so that none survives from before the table changed.
    esqueceLinhasProntas();
}

void registraFormaCanal(std::string_view palavra, TratadorComando tratador) {
    formasCanal()[std::string(palavra)] = tratador;
}

TratadorComando formaCanal(std::string_view palavra) {
    auto it = formasCanal().find(std::string(palavra));
    return it == formasCanal().end() ? nullptr : it->second;
}

bool modoDebug() { return E.modoDebug; }

bool valorCabe(size_t tamanho) {
    if (tamanho <= maxValor) return true;
    escreveLinhaFala("Valor grande demais (mais de 16 MB)");
    return falhaCom("Valor grande demais (mais de 16 MB)");
}

bool executaLinha(const std::string& linha, bool interna) {
    std::string_view t = aparaVista(linha);
    // Blank lines, '*' lines and labels succeed without touching erroExecucao.
    if (t.empty() || t[0] == '*' || t[0] == '@') return true;
    std::string_view args;
    std::string palavra = palavraDaLinha(t, args);
    bool ok;
    if (interna) {
        // The refused word is tested first, so the depth rises only on the path that reaches
        // saiInterna.
        if (recusadaInterna(palavra) || !entraInterna()) {
            ok = false;
        } else {
            ok = despachaComando(palavra, std::string(args));
            saiInterna();
        }
    } else {
        ok = despachaComando(palavra, std::string(args));
    }
    E.erroExecucao = !ok;
    return ok;
}

bool despachaComando(const std::string& palavra, std::string args) {
    args = apara(args);
    // Echoed before the lookup, so unknown commands show up too.
    if (E.modoDebug) escreveLinhaFala(palavra + " " + args);
    std::string chave = maiusculas(palavra);
    TratadorComando t = achaTratador(chave);
    if (!t) return comandoInvalido(chave);
    return t(args);
}
