// MENU (a lista de escolha falada), EXECUTA (programas externos, nos quatro
// modos) e EXISTEPROG.
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "automation/ovExec.h"
#include "automation/pipe.h"
#include "console/OvCrt.h"
#include "console/escritaFalada.h"
#include "console/ovform.h"
#include "interpreter/interno.h"
#include "platform/ambiente/ambiente.h"
#include "platform/caminhos/caminhos.h"
#include "platform/laco/laco.h"
#include "platform/registro/registro.h"
#include "platform/teclas/codigos.h"
#include "platform/texto/texto.h"
#include "speech/ovfala.h"

namespace rx {

namespace {

int inicioMenu = 1;  // item de partida lembrado entre as escolhas
MostraEditorDaFamilia editorDaFamilia = nullptr;

std::string caminhoReal(const std::string& host) {
    char r[PATH_MAX];
    return !host.empty() && realpath(host.c_str(), r) ? std::string(r) : std::string();
}

// c:\ovbase\redato.exe pelo nome, ou um caminho que leva ao mesmo arquivo que ele.
bool ehEditorDaFamilia(const std::string& programa) {
    const char* const nome = "C:\\OVBASE\\REDATO.EXE";
    if (maiusculas(programa) == nome) return true;
    std::string editor = caminhoReal(caminhoHost(nome));
    return !editor.empty() && caminhoReal(localizaExecutavel(programa)) == editor;
}

bool tiraPalavra(std::string& args, std::string_view palavra) {
    if (args.size() < palavra.size() || maiusculas(std::string_view(args).substr(0, palavra.size())) != palavra)
        return false;
    args = apara(std::string_view(args).substr(palavra.size()));
    return true;
}

bool leNumeroOperando(std::string& args, int32_t& n) {
    std::string v;
    return leOperando(args, v) && textoParaInteiro(apara(v), n);
}

// Tecla como texto: o caractere, "#" + código, ou "#0#" + segundo código.
std::string teclaComoTexto(const EscolhaLista& e) {
    if (e.tecla == teclaEstendida::prefixo) return "#0#" + std::to_string(e.estendida);
    if (e.tecla < 32) return "#" + std::to_string(e.tecla);
    return std::string(1, static_cast<char>(e.tecla));
}

bool cmdMenu(std::string& args) {
    if (tiraPalavra(args, "CRIA")) {
        int32_t x1, y1, x2, y2;
        if (!leNumeroOperando(args, x1) || !leNumeroOperando(args, y1) || !leNumeroOperando(args, x2) ||
            !leNumeroOperando(args, y2))
            return false;
        listaCria(x1, y1, x2, y2);
        inicioMenu = 1;
        return args.empty();
    }
    if (tiraPalavra(args, "ADICIONA")) {
        std::string texto;
        if (!leOperando(args, texto)) return false;
        listaAdiciona(texto);
        return args.empty();
    }
    if (tiraPalavra(args, "TERMINA")) {
        listaLimpa();
        listaTermina();
        return args.empty();
    }
    if (tiraPalavra(args, "EXECUTA")) {
        Variavel vPos, vTecla, vTexto;
        if (!leDestino(args, vPos) || !leDestino(args, vTecla) || !leDestino(args, vTexto)) return false;
        EscolhaLista e;
        int32_t n;
        if (textoParaInteiro(apara(valorVariavel(vPos)), n)) inicioMenu = n;
        for (;;) {
            if (inicioMenu <= 0) inicioMenu = 1;
            e = listaEscolhe(inicioMenu, true);
            if (e.tecla != teclaEstendida::prefixo ||
                (e.estendida >= teclaEstendida::f1 && e.estendida <= teclaEstendida::f12))
                break;
            inicioMenu = e.item;  // outra tecla estendida: recomeça onde o usuário estava
        }
        uint8_t marca = 0;
        atribui(vPos, std::to_string(e.item));
        atribui(vTecla, teclaComoTexto(e));
        atribui(vTexto, listaItem(e.item, marca));
        return args.empty();
    }
    return false;
}

// A pasta de onde o programa foi chamado: os caminhos relativos das opções
// (--audio=arquivo:, --registro) valem a partir dela, mesmo depois de DIR TROCA.
std::string pastaDoInicio() {
    char buf[4096];
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}
const std::string pastaInicial = pastaDoInicio();

std::string absoluto(const std::string& caminho) {
    if (caminho.empty() || caminho[0] == '/' || pastaInicial.empty()) return caminho;
    return pastaInicial + "/" + caminho;
}

const char* nomeFrente(TipoConsole t) {
    switch (t) {
        case TipoConsole::janela: return "janela";
        case TipoConsole::terminal: return "terminal";
        default: return "texto";
    }
}

// O programa iniciado (o redato) usa as mesmas escolhas deste: a frente em
// que o usuário vê o console, a saída de som, o drive C: e o registro.
void exportaAmbienteFilho() {
    setenv("SINTONIZA_CONSOLE", nomeFrente(tipoFrenteAtual()), 1);
    std::string audio = opcoes().audio;
    if (audio.rfind("arquivo:", 0) == 0) audio = "arquivo:" + absoluto(audio.substr(8));
    setenv("SINTONIZA_AUDIO", audio.c_str(), 1);
    setenv("SINTONIZA_RAIZ", raizC().c_str(), 1);
    std::string registro = caminhoRegistro();
    if (registro.empty()) unsetenv("SINTONIZA_REGISTRO");
    else setenv("SINTONIZA_REGISTRO", registro.c_str(), 1);
}

bool cmdExecuta(std::string& args) {
    int marcas = 0;
    while (!args.empty() && args.back() == '&') {
        args.pop_back();
        args = apara(args);
        ++marcas;
    }
    std::string texto;
    if (!leOperando(args, texto) || !args.empty()) return false;
    std::string programa, parametros;
    if (!texto.empty() && texto[0] == '"') {
        size_t f = texto.find('"', 1);
        if (f != std::string::npos) {
            programa = texto.substr(1, f - 1);
            parametros = apara(std::string_view(texto).substr(f + 1));
        } else {
            programa = texto.substr(1);
        }
    } else {
        size_t b = texto.find(' ');
        programa = texto.substr(0, b);
        if (b != std::string::npos) parametros = apara(std::string_view(texto).substr(b + 1));
    }
    if (parametros.size() > 999) parametros.resize(999);
    std::string pasta = pastaAtual();
    while (falando()) esperaMensagem(50);
    exportaAmbienteFilho();
    if (marcas == 3) {
        // um programa com brancos no caminho vai entre aspas na linha de comando
        std::string linha = programa.find(' ') != std::string::npos ? "\"" + programa + "\"" : programa;
        if (!parametros.empty()) linha += " " + parametros;
        return iniciaComPipe(linha);
    }
    if (marcas == 0 && editorDaFamilia && ehEditorDaFamilia(programa) && editorDaFamilia(parametros)) {
        pausaDaVolta();
        return true;
    }
    // aspas guardam o caminho com brancos para executaPrograma
    std::string prog = programa.find(' ') != std::string::npos ? "\"" + programa + "\"" : programa;
    int r = executaPrograma(prog, pasta, parametros, marcas == 2 ? 0 : 1);
    // o programa que o usuário ia ver e esperar (o relatório) não começou: não passa calado
    if (r <= 32 && marcas == 0) escreveLinhaFala("N\xE3o foi poss\xEDvel iniciar " + programa + ".");
    if (marcas == 0) esperaVolta();
    return r > 32;
}

bool cmdExisteProg(std::string& args) {
    std::string nome;
    Variavel v;
    if (!leOperando(args, nome) || !leDestino(args, v)) return false;
    atribui(v, existePrograma(apara(nome)) ? "1" : "0");
    return true;
}

void reiniciaMenu() {
    listaTermina();
    inicioMenu = 1;
}

}  // namespace

void registraComandosProgramas() {
    registraComando("MENU", cmdMenu);
    registraComando("EXECUTA", cmdExecuta);
    registraComando("EXISTEPROG", cmdExisteProg);
    registraReinicio(reiniciaMenu);
}

}  // namespace rx

void defineEditorDaFamilia(MostraEditorDaFamilia mostra) { rx::editorDaFamilia = mostra; }
