// Linhas prontas: cada linha do script é analisada uma vez (palavra-chave,
// tratador, argumentos aparados) e os comandos quentes (SEJA com operando ou
// com TAMANHO, POS, MAIUSC e TRIM, SOMA, SUBTRAI, MULTIPLICA, DIVIDE,
// CONCATENA, COPIA, SE, ENQUANTO, SENÃO, FIM, REPETE) guardam seus operandos
// já lidos, com as variáveis nomeadas já em vagas, e os alvos de salto das
// varreduras, que dependem só do número da linha. Rodar uma linha pronta lê
// as variáveis no lugar e não aloca.
#include "interpreter/cache.h"

#include <deque>

#include "platform/texto/texto.h"

namespace rx {

namespace {

enum class Rapida : uint8_t {
    generica, nada, seja, tamanho, pos, maiusc, trim, soma, conta, concatena, copia,
    se, enquanto, senao, fimNada, fimEnquanto, fimRepete, repete
};

struct LinhaPronta;
using Rodador = bool (*)(LinhaPronta&);

struct LinhaPronta {
    Rapida tipo = Rapida::generica;
    Rodador roda = nullptr;  // o que a linha faz (sem DEBUG)
    std::string palavra;  // como vem da linha (a-z em A-Z), para o eco de DEBUG
    std::string chave;    // maiúscula completa
    std::string args;     // aparado
    TratadorComando tratador = nullptr;
    bool recusada = false;  // não pode ser linha interna
    int destino = -1;
    Valor* lugar = nullptr;   // o valor do destino
    int origem = -1;          // COPIA
    OperandoPronto operando;  // o operando (B das funções, "de" de COPIA)
    OperandoPronto segundo;   // A de POS e "até" de COPIA
    bool sobra = false;     // texto depois do operando: falha depois de guardar
    Conta conta = Conta::subtrai;
    CondicaoPronta condicao;
    bool blocoSe = false;
    std::unique_ptr<LinhaPronta> interna;
    bool mudaModo = true;  // roda um tratador, que pode mudar o modo ou as linhas
    int alvo = -1;  // alvo de salto guardado; -1 ainda não calculado
};

// Entry n - 1 belongs to line n and is null until that line is first needed. Lines sit behind
// pointers because rapida still holds one while pronta may resize the vector.
std::vector<std::unique_ptr<LinhaPronta>> prontas;
// Classe de cada linha "SE ..." quando vista por pulaBloco: -1 ainda não
// vista, 0 não abre bloco, 1 abre, 2 depende do estado.
std::vector<int8_t> classeSe;

// Reads the destination from the front of a and leaves the rest there; slot is unchanged on
// failure.
bool destinoDe(std::string& a, int& slot) {
    Variavel v;
    if (!leDestino(a, v)) return false;
    slot = v.indice;
    return true;
}

std::unique_ptr<LinhaPronta> compilaLinha(std::string_view linha, int fundo);
bool rodaNada(LinhaPronta&);
bool rodaInvalido(LinhaPronta& p);
Rodador rodadorDe(Rapida tipo);

// Um operando lido do começo de t, com o que sobra dele.
bool operandoDe(std::string_view& t, OperandoPronto& op) { return compilaOperando(t, op); }

// SEJA: o operando ou uma das funções preparadas; as outras ficam no tratador.
void compilaSeja(LinhaPronta& p) {
    std::string a = p.args;
    if (!destinoDe(a, p.destino) || a.empty()) return;
    if (a[0] == '=') {
        a = apara(std::string_view(a).substr(1));
        if (a.empty()) return;
    }
    std::string m = maiusculas(a);
    if (!ehFuncaoDeValor(m)) {
        std::string_view t = a;
        if (!compilaOperando(t, p.operando)) return;
        p.sobra = !t.empty();
        p.tipo = Rapida::seja;
        return;
    }
    struct Funcao {
        const char* prefixo;
        Rapida tipo;
    };
    static const Funcao funcoes[] = {
        {"TAMANHO ", Rapida::tamanho}, {"MAIUSC ", Rapida::maiusc}, {"TRIM ", Rapida::trim}, {"POS ", Rapida::pos}};
    for (const Funcao& f : funcoes) {
        std::string_view prefixo(f.prefixo);
        if (m.compare(0, prefixo.size(), prefixo) != 0) continue;
        // o tratador falha quando um operando não se lê ou algo sobra: fica com ele
        std::string resto = apara(std::string_view(a).substr(prefixo.size()));
        std::string_view t = resto;
        if (f.tipo == Rapida::pos && !operandoDe(t, p.segundo)) return;
        if (!operandoDe(t, p.operando) || !t.empty()) return;
        p.tipo = f.tipo;
        return;
    }
}

void compilaRapida(LinhaPronta& p, int fundo) {
    const std::string& k = p.chave;
    if (k == "SEJA") {
        compilaSeja(p);
    } else if (k == "SOMA" || k == "SUBTRAI" || k == "MULTIPLICA" || k == "DIVIDE") {
        std::string a = p.args;
        if (!destinoDe(a, p.destino) || a.empty()) return;
        std::string_view t = a;
        if (!compilaOperando(t, p.operando)) return;
        p.sobra = !t.empty();
        if (k == "SOMA") {
            p.tipo = Rapida::soma;  // SOMA ignora o que sobra
        } else {
            p.tipo = Rapida::conta;
            p.conta = k == "SUBTRAI" ? Conta::subtrai : k == "MULTIPLICA" ? Conta::multiplica : Conta::divide;
        }
    } else if (k == "CONCATENA") {
        std::string a = p.args;
        if (!destinoDe(a, p.destino)) return;
        std::string_view t = a;
        if (!compilaOperando(t, p.operando) || !t.empty()) return;
        p.tipo = Rapida::concatena;
    } else if (k == "COPIA") {
        std::string a = p.args;
        if (!destinoDe(a, p.destino) || !destinoDe(a, p.origem)) return;
        std::string_view t = a;
        if (!compilaOperando(t, p.operando) || !compilaOperando(t, p.segundo)) return;
        p.tipo = Rapida::copia;  // o que sobra é ignorado
    } else if (k == "SE" || k == "ENQUANTO") {
        std::string_view resto;
        if (!compilaCondicao(p.args, p.condicao, resto)) return;
        if (k == "ENQUANTO") {
            p.tipo = Rapida::enquanto;
            return;
        }
        p.blocoSe = resto.empty();
        if (!p.blocoSe) {
            // além do limite de linhas internas o caminho direto dá a falha
            if (fundo >= maxAninhamento) return;
            p.interna = compilaLinha(resto, fundo + 1);
        }
        p.tipo = Rapida::se;
    } else if (k == "SENAO" || k == "SEN\xC3O") {
        if (p.args.empty()) p.tipo = Rapida::senao;
    } else if (k == "FIM") {
        std::string palavra = maiusculas(p.args);
        if (palavra.empty()) return;
        if (palavra == "ENQUANTO") p.tipo = Rapida::fimEnquanto;
        else if (palavra == "REPETE") p.tipo = Rapida::fimRepete;
        else p.tipo = Rapida::fimNada;
    } else if (k == "REPETE") {
        std::string a = p.args;
        if (!destinoDe(a, p.destino) || a.empty()) return;
        std::string_view t = a;
        if (!compilaOperando(t, p.operando)) return;
        p.tipo = Rapida::repete;
    }
}

std::unique_ptr<LinhaPronta> compilaLinha(std::string_view linha, int fundo) {
    auto p = std::make_unique<LinhaPronta>();
    std::string_view t = aparaVista(linha);
    if (t.empty() || t[0] == '*' || t[0] == '@') {
        p->tipo = Rapida::nada;
        p->roda = rodaNada;
        p->mudaModo = false;
        return p;
    }
    std::string_view args;
    p->palavra = palavraDaLinha(t, args);
    p->args = apara(args);
    p->chave = maiusculas(p->palavra);
    p->tratador = achaTratador(p->chave);
    p->recusada = recusadaInterna(p->palavra);
    if (p->tratador) compilaRapida(*p, fundo);
    p->roda = p->tratador ? rodadorDe(p->tipo) : rodaInvalido;
    p->mudaModo = p->tipo == Rapida::generica || (p->interna && p->interna->mudaModo);
    if (p->destino >= 0) p->lugar = &valorDe(p->destino);
    return p;
}

// n must be between 1 and E.total. The vector only grows here; entries are dropped by
// esqueceLinhasProntas.
LinhaPronta& pronta(int n) {
    if (prontas.size() < static_cast<size_t>(E.total)) prontas.resize(static_cast<size_t>(E.total));
    auto& p = prontas[static_cast<size_t>(n - 1)];
    if (!p) p = compilaLinha(E.linhas[static_cast<size_t>(n - 1)], 0);
    return *p;
}

// normal must begin with "SE ", since three characters are skipped before the condition is
// compiled. A condition that does not compile counts as opening no block.
int classeDoSe(int n, const std::string& normal) {
    if (classeSe.size() < static_cast<size_t>(E.total)) classeSe.resize(static_cast<size_t>(E.total), -1);
    int8_t& c = classeSe[static_cast<size_t>(n - 1)];
    if (c < 0) {
        CondicaoPronta cond;
        std::string_view resto;
        if (!compilaCondicao(std::string_view(normal).substr(3), cond, resto)) c = 0;
        else if (cond.dependeEstado) c = 2;
        else c = resto.empty() ? 1 : 0;
    }
    return c;
}

// pulaBloco com as classes dos SE guardadas; o alvo só é guardado quando
// nenhum SE do caminho depende do estado.
void pulaBlocoPronto(LinhaPronta& p) {
    if (p.alvo >= 0) {
        E.linhaAtual = p.alvo;
        return;
    }
    bool estatico = true;
    // If no end is found, the target is E.total + 1, just past the script.
    int nivel = 1, achada = E.total + 1;
    for (int n = E.linhaAtual + 1; n <= E.total; ++n) {
        const std::string& s = linhaNormalizada(n);
        if (s.compare(0, 3, "SE ") == 0) {
            int c = classeDoSe(n, s);
            // The text alone can't settle this SE, so it is asked again on each pass and the
            // target found must not be stored.
            if (c == 2) {
                estatico = false;
                if (seAbreBloco(s)) ++nivel;
            } else if (c == 1) {
                ++nivel;
            }
        } else if (s == "FIM SE") {
            if (--nivel == 0) {
                achada = n;
                break;
            }
        } else if ((s == "SENAO" || s == "SEN\xC3O") && nivel == 1) {
            achada = n;
            break;
        }
    }
    if (estatico) p.alvo = achada;
    E.linhaAtual = achada;
}

bool executaPronta(LinhaPronta& p, bool interna);

// Temporários das expressões: uma linha os usa e acaba com eles antes de
// rodar outra (a de um SE de uma linha).
Valor tempA, tempB;

// O número de um operando com os brancos das pontas tirados (COPIA, DELETA).
bool numeroAparado(const Valor& v, int32_t& n) {
    Valor::Forma f = v.forma();
    if (f == Valor::Forma::canonica || f == Valor::Forma::digitos) {
        n = v.inteiroJaVisto();
        return true;
    }
    return textoParaInteiro(aparaVista(v.texto()), n);
}

bool repetePronta(LinhaPronta& p, bool continuacao) {
    Valor& v = *p.lugar;
    int32_t anterior = 0, contagem;
    if (continuacao && !v.inteiro(anterior)) return false;
    const Valor* c = valorDoOperando(p.operando, tempA);
    if (!c || !c->inteiro(contagem)) return false;
    int64_t proximo = static_cast<int64_t>(anterior) + 1;
    if (proximo > INT32_MAX) {
        v.poeTexto(inteiroParaTexto(proximo));
    } else {
        v.poeInteiro(static_cast<int32_t>(proximo));
    }
    if (contagem < proximo) {
        if (p.alvo < 0) p.alvo = varreAteFim(E.linhaAtual, "REPETE");
        E.linhaAtual = p.alvo;
    }
    return true;
}

// COPIA: a parte da origem de "de" a "até", escrita no destino sem cópia
// intermediária (destino e origem podem ser a mesma variável).
bool copiaPronta(LinhaPronta& p) {
    const Valor* vd = valorDoOperando(p.operando, tempA);
    int32_t de, ate;
    if (!vd || !numeroAparado(*vd, de)) return false;
    const Valor* va = valorDoOperando(p.segundo, tempB);
    if (!va || !numeroAparado(*va, ate)) return false;
    const std::string& s = valorDe(p.origem).texto();
    int64_t conta = static_cast<int64_t>(ate) - de + 1;
    int64_t inicio = de < 1 ? 1 : de;
    size_t pos = 0, n = 0;
    if (conta > 0 && inicio <= static_cast<int64_t>(s.size())) {
        int64_t resta = static_cast<int64_t>(s.size()) - inicio + 1;
        pos = static_cast<size_t>(inicio - 1);
        n = static_cast<size_t>(conta < resta ? conta : resta);
    }
    Valor& d = *p.lugar;
    if (p.destino == p.origem) {
        std::string& t = d.mudaTexto();
        t.resize(pos + n);
        t.erase(0, pos);
    } else {
        d.poeTexto(std::string_view(s).substr(pos, n));
    }
    return true;
}

// As funções de valor preparadas de SEJA.
bool funcaoPronta(LinhaPronta& p) {
    const Valor* b = valorDoOperando(p.operando, tempB);
    if (!b) return false;
    Valor& d = *p.lugar;
    switch (p.tipo) {
        case Rapida::tamanho: d.poeInteiro(static_cast<int32_t>(b->texto().size())); return true;
        case Rapida::pos: {
            const Valor* a = valorDoOperando(p.segundo, tempA);
            if (!a) return false;
            const std::string& agulha = a->texto();
            size_t q = agulha.empty() ? std::string::npos : b->texto().find(agulha);
            d.poeInteiro(q == std::string::npos ? 0 : static_cast<int32_t>(q + 1));
            return true;
        }
        case Rapida::maiusc: {
            if (&d != b) d.poeTexto(std::string_view(b->texto()));
            for (char& c : d.mudaTexto()) c = static_cast<char>(maiuscula(static_cast<unsigned char>(c)));
            return true;
        }
        case Rapida::trim: {
            std::string_view v = aparaVista(b->texto());
            if (&d != b) {
                d.poeTexto(v);
            } else {
                std::string& t = d.mudaTexto();
                size_t inicio = static_cast<size_t>(v.data() - t.data());
                t.resize(inicio + v.size());
                t.erase(0, inicio);
            }
            return true;
        }
        default: return false;
    }
}

bool rodaSeja(LinhaPronta& p) {
    const Valor* v = valorDoOperando(p.operando, tempA);
    if (!v) return false;
    Valor& d = *p.lugar;
    if (v != &d) d = *v;
    return !p.sobra;
}

bool rodaSoma(LinhaPronta& p) {
    const Valor* v = valorDoOperando(p.operando, tempA);
    int32_t n;
    if (!v || !v->inteiro(n)) return false;
    return somaNoValor(*p.lugar, n);
}

bool rodaConta(LinhaPronta& p) {
    Valor& d = *p.lugar;
    int32_t atual, n, r;
    if (!d.inteiro(atual)) return false;
    const Valor* v = valorDoOperando(p.operando, tempA);
    if (!v || !v->inteiro(n)) return false;
    if (!fazConta(p.conta, atual, n, r)) return false;
    d.poeInteiro(r);
    return !p.sobra;
}

bool rodaConcatena(LinhaPronta& p) {
    const Valor* v = valorDoOperando(p.operando, tempA);
    if (!v) return false;
    const std::string& o = v->texto();
    Valor& d = *p.lugar;
    if (!valorCabe(d.texto().size() + o.size())) return false;
    d.mudaTexto().append(o);
    return true;
}

bool rodaSe(LinhaPronta& p) {
    bool verdade;
    if (!avaliaPronta(p.condicao, verdade)) return false;
    if (verdade) return p.blocoSe ? true : executaPronta(*p.interna, true);
    if (p.blocoSe) pulaBlocoPronto(p);
    return true;
}

bool rodaEnquanto(LinhaPronta& p) {
    bool verdade;
    if (!avaliaPronta(p.condicao, verdade)) return false;
    if (!verdade) {
        if (p.alvo < 0) p.alvo = varreAteFim(E.linhaAtual, "ENQUANTO");
        E.linhaAtual = p.alvo;
    }
    return true;
}

bool rodaSenao(LinhaPronta& p) {
    if (p.alvo < 0) p.alvo = varreAteFim(E.linhaAtual, "SE");
    E.linhaAtual = p.alvo;
    return true;
}

bool rodaNada(LinhaPronta&) { return true; }

bool rodaFimEnquanto(LinhaPronta& p) {
    if (p.alvo < 0) p.alvo = varreParaTras(E.linhaAtual, "ENQUANTO");
    if (p.alvo == 0) return false;
    E.linhaAtual = p.alvo - 1;
    return true;
}

bool rodaFimRepete(LinhaPronta& p) {
    if (p.alvo < 0) p.alvo = varreParaTras(E.linhaAtual, "REPETE");
    if (p.alvo == 0) return false;
    E.linhaAtual = p.alvo;
    LinhaPronta& r = pronta(p.alvo);
    if (r.tipo == Rapida::repete) return repetePronta(r, true);
    std::string_view resto;
    palavraDaLinha(aparaVista(E.linhas[static_cast<size_t>(p.alvo - 1)]), resto);
    return processaRepete(std::string(resto), true);
}

bool rodaRepete(LinhaPronta& p) { return repetePronta(p, false); }

bool rodaInvalido(LinhaPronta& p) { return comandoInvalido(p.chave); }

std::deque<std::string> buffers;
size_t fundoGenerico = 0;

// Um comando sem forma pronta: o tratador com uma cópia dos argumentos num
// buffer que guarda a capacidade (um por nível, porque um tratador pode rodar linhas).
bool rodaGenerica(LinhaPronta& p) {
    if (buffers.size() <= fundoGenerico) buffers.resize(fundoGenerico + 1);
    std::string& a = buffers[fundoGenerico++];
    a = p.args;
    struct Sai {
        ~Sai() { --fundoGenerico; }
    } sai;
    return p.tratador(a);
}

Rodador rodadorDe(Rapida tipo) {
    switch (tipo) {
        case Rapida::generica: return rodaGenerica;
        case Rapida::nada: return rodaNada;
        case Rapida::seja: return rodaSeja;
        case Rapida::tamanho:
        case Rapida::pos:
        case Rapida::maiusc:
        case Rapida::trim: return funcaoPronta;
        case Rapida::soma: return rodaSoma;
        case Rapida::conta: return rodaConta;
        case Rapida::concatena: return rodaConcatena;
        case Rapida::copia: return copiaPronta;
        case Rapida::se: return rodaSe;
        case Rapida::enquanto: return rodaEnquanto;
        case Rapida::senao: return rodaSenao;
        case Rapida::fimNada: return rodaNada;
        case Rapida::fimEnquanto: return rodaFimEnquanto;
        case Rapida::fimRepete: return rodaFimRepete;
        case Rapida::repete: return rodaRepete;
    }
    return rodaGenerica;
}

bool executaPronta(LinhaPronta& p, bool interna) {
    if (p.tipo == Rapida::nada) return true;
    if (interna && (p.recusada || !entraInterna())) {
        E.erroExecucao = true;
        return false;
    }
    bool ok = E.modoDebug ? despachaComando(p.palavra, p.args) : p.roda(p);
    if (interna) saiInterna();
    E.erroExecucao = !ok;
    return ok;
}

}  // namespace

// Clears lines, SE classes and scan results together, since each of them refers to line numbers of
// the same script.
void esqueceLinhasProntas() {
    prontas.clear();
    classeSe.clear();
    esqueceVarreduras();
}

bool executaLinhaNumero(int n) {
    if (!E.usaCache) return executaLinha(E.linhas[static_cast<size_t>(n - 1)], false);
    return executaPronta(pronta(n), false);
}

void rodaLinhas() {
    // a tabela e o modo são relidos depois de uma linha que os pode ter mudado:
    // uma linha ainda não preparada ou um tratador (DEBUG, CMD...), também o
    // de um SE de uma linha
    const std::unique_ptr<LinhaPronta>* tabela = nullptr;
    size_t tamanho = 0;
    bool releia = true;
    for (;;) {
        int n = E.linhaAtual;
        if (n > E.total) return;
        if (releia) {
            bool rapido = E.usaCache && !E.modoDebug;
            tabela = prontas.data();
            tamanho = rapido ? prontas.size() : 0;
            releia = false;
        }
        LinhaPronta* p = static_cast<size_t>(n) <= tamanho ? tabela[n - 1].get() : nullptr;
        if (p) {
            E.erroExecucao = !p->roda(*p);
            releia = p->mudaModo;
        } else {
            executaLinhaNumero(n);
            releia = true;
        }
        if (E.fimPedido || E.erroExecucao) return;
        ++E.linhaAtual;
    }
}

}  // namespace rx
