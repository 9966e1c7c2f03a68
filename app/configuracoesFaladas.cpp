// configuracoesFaladas: a lista das configurações, as escolhas de cada uma e a
// troca feita na hora e gravada.
#include "app/configuracoesFaladas.h"

#include <string>
#include <vector>

#include "app/escolhaNaTela.h"
#include "automation/radioFalada.h"
#include "console/escritaFalada.h"
#include "interpreter/rxplus.h"
#include "platform/config/config.h"
#include "platform/teclas/codigos.h"
#include "platform/texto/texto.h"
#include "speech/ovfala.h"

namespace {

// Uma escolha: o que se diz e os valores gravados (chave e valor).
struct Opcao {
    std::string nome;
    std::vector<std::pair<Config, std::string>> valores;
};

// A row ties one setting to three functions that must agree: atual returns a zero-based index into
// the list that opcoes has just built, and aplica receives an entry of that same list.
struct Configuracao {
    std::string nome;
    std::vector<Opcao> (*opcoes)();
    int (*atual)(const std::vector<Opcao>&);  // índice da opção em uso
    void (*aplica)(const Opcao&);
};

// --- a voz e a velocidade ----------------------------------------------------------

std::vector<Opcao> opcoesVoz() {
    // vozAtual returns positions in this list, so reordering these entries means changing its
    // numbers too. The recorded voice has a single pair and each other engine has two, which is
    // how aplicaVoz tells them apart.
    return {{ansi("voz gravada"), {{Config::sapi, "N"}}},
            {ansi("espeak-ng"), {{Config::sapi, "S"}, {Config::tipoSapi, "4"}}},
            {ansi("Speech Dispatcher"), {{Config::sapi, "S"}, {Config::tipoSapi, "5"}}},
            {ansi("motor português"), {{Config::sapi, "S"}, {Config::tipoSapi, "3"}}}};
}

// With sapi off the answer is 0 whatever tipoSapi holds. Otherwise type 4 gives index 1, type 3
// gives index 3, and any other number, 5 included, is shown as Speech Dispatcher at index 2.
int vozAtual(const std::vector<Opcao>&) {
    if (!leConfigSim(Config::sapi)) return 0;
    switch (leConfigNumero(Config::tipoSapi)) {
        case 4: return 1;
        case 3: return 3;
        default: return 2;
    }
}

// A fala recomeça com o Ouvira.ini novo, na velocidade dada (0: a gravada).
void recomecaFala(int velocidade) {
    // The sounds folder is fetched before speech ends, so the restart is given the folder that was
    // in use.
    std::string pasta = pastaSons();
    terminaFala();
    iniciaFala(velocidade, pasta);
}

// By now escolheOpcao has saved the choice, so the restart picks it up; the current speed is
// passed along to keep it unchanged. If another engine was asked for and the recorded voice is
// still active afterwards, the engine did not start and the user is told.
void aplicaVoz(const Opcao& o) {
    recomecaFala(velocidadeFala());
    bool querServidor = o.valores.size() > 1;
    if (querServidor && vozGravadaAtiva())
        fala(ansi("Não foi possível usar ") + o.nome + ansi("; a voz gravada continua."));
}

std::vector<Opcao> opcoesVelocidade() {
    std::vector<Opcao> r;
    // Speeds 1 to 5 sit at indexes 0 to 4, which is the offset velocidadeAtual relies on.
    for (int v = 1; v <= 5; ++v) r.push_back({std::to_string(v), {{Config::velocidade, std::to_string(v)}}});
    return r;
}

int velocidadeAtual(const std::vector<Opcao>&) { return velocidadeFala() - 1; }

// The new speed comes from the option's own text, so choosing "4" restarts speech at 4.
void aplicaVelocidade(const Opcao& o) { recomecaFala(std::stoi(o.valores[0].second)); }

// --- o diretório e o país --------------------------------------------------------------

std::vector<Opcao> opcoesDiretorio() {
    std::vector<Opcao> r = {{ansi("diretório aberto de rádios"), {{Config::diretorio, "ABERTO"}}}};
    // The site is offered only when an address is configured, so this list may have a single entry
    // and index 1 may not exist.
    if (!leConfig(Config::site).empty()) r.push_back({ansi("site de rádios"), {{Config::diretorio, "SITE"}}});
    return r;
}

// The current choice is read from the script variable, which may differ from the saved value. The
// size test keeps the index at 0 when the site is not on offer.
int diretorioAtual(const std::vector<Opcao>& o) {
    return o.size() > 1 && maiusculas(valorVariavel(variavelNomeada("DIRETORIO"))) == "SITE" ? 1 : 0;
}

// o script pesquisa no diretório da variável, lida a cada pesquisa
void aplicaDiretorio(const Opcao& o) { atribui(variavelNomeada("DIRETORIO"), o.valores[0].second); }

std::vector<Opcao> opcoesPais() {
    const char* const paises[][2] = {{"todos os países", "TODOS"}, {"Brasil", "BR"},   {"Portugal", "PT"},
                                     {"Angola", "AO"},             {"Moçambique", "MZ"}, {"Cabo Verde", "CV"},
                                     {"Guiné-Bissau", "GW"},       {"São Tomé e Príncipe", "ST"},
                                     {"Timor-Leste", "TL"}};
    std::vector<Opcao> r;
    for (const auto& p : paises) r.push_back({ansi(p[0]), {{Config::pais, p[1]}}});
    return r;
}

// The search starts at 1 because index 0, all countries, is also the answer for an empty or
// unknown code. A saved "pt" becomes "PT" and gives index 2.
int paisAtual(const std::vector<Opcao>& o) {
    std::string v = maiusculas(apara(leConfig(Config::pais)));
    for (size_t i = 1; i < o.size(); ++i)
        if (o[i].valores[0].second == v) return static_cast<int>(i);
    return 0;
}

// For settings that need nothing beyond the value grava has written.
void nadaMais(const Opcao&) {}

// --- os títulos ---------------------------------------------------------------------

std::vector<Opcao> opcoesTitulos() {
    return {{ansi("sim"), {{Config::falaTitulos, "S"}}}, {ansi("não"), {{Config::falaTitulos, "N"}}}};
}

int titulosAtual(const std::vector<Opcao>&) { return leConfigSim(Config::falaTitulos) ? 0 : 1; }

void aplicaTitulos(const Opcao& o) { defineFalaTitulos(o.valores[0].second == "S"); }

// The order here is the order on screen, and configuracoesFaladas turns the chosen item number
// straight into an index of this array.
const Configuracao configuracoes[] = {
    {"Voz", opcoesVoz, vozAtual, aplicaVoz},
    {"Velocidade", opcoesVelocidade, velocidadeAtual, aplicaVelocidade},
    {"Diretório", opcoesDiretorio, diretorioAtual, aplicaDiretorio},
    {"País da pesquisa", opcoesPais, paisAtual, nadaMais},
    {"Títulos ditos quando mudam", opcoesTitulos, titulosAtual, aplicaTitulos},
};

std::string rotulo(const Configuracao& c) {
    std::vector<Opcao> o = c.opcoes();
    int a = c.atual(o);
    // An index outside the list leaves the value blank after the colon instead of reading past the
    // end.
    return ansi(c.nome) + ": " + (a >= 0 && a < static_cast<int>(o.size()) ? o[static_cast<size_t>(a)].nome : "");
}

// Grava os valores da opção; a troca vale mesmo quando a gravação falha (é dito).
void grava(const Opcao& o) {
    for (const auto& [chave, valor] : o.valores) {
        std::string erro;
        if (!gravaConfig(chave, valor, erro)) {
            escreveLinhaFala(ansi("Não foi possível gravar no Ouvira.ini: ") + erro);
            return;
        }
    }
}

void escolheOpcao(const Configuracao& c) {
    std::vector<Opcao> o = c.opcoes();
    std::vector<std::string> nomes;
    for (const Opcao& x : o) nomes.push_back(x.nome);
    // Lists on screen count from 1 and options from 0, hence the +1 here and the -1 below.
    EscolhaLista e = escolheNaTela(nomes, c.atual(o) + 1);
    if (e.tecla != teclaControle::enter || !e.valido) return;
    const Opcao& escolhida = o[static_cast<size_t>(e.item - 1)];
    // Saving comes before applying because restarting the voice reads the saved settings.
    grava(escolhida);
    c.aplica(escolhida);
    // a lista das configurações volta dizendo o item com o valor novo (na voz nova)
}

}  // namespace

void configuracoesFaladas() {
    int posicao = 1;
    for (;;) {
        std::vector<std::string> itens;
        // Labels are rebuilt on every pass, so a value just changed shows up when the list returns
        // to the same position.
        for (const Configuracao& c : configuracoes) itens.push_back(rotulo(c));
        EscolhaLista e = escolheNaTela(itens, posicao);
        if (e.tecla != teclaControle::enter || !e.valido) return;
        posicao = e.item;
        escolheOpcao(configuracoes[e.item - 1]);
    }
}
