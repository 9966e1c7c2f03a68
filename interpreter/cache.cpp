// Linhas prontas: cada linha do script é analisada uma vez (palavra-chave,
// tratador, argumentos aparados) e os comandos quentes (SEJA, SOMA, SUBTRAI,
// MULTIPLICA, DIVIDE, SE, ENQUANTO, SENÃO, FIM, REPETE) guardam seus
// operandos já lidos, com as variáveis nomeadas já em vagas, e os alvos de
// salto das varreduras, que dependem só do número da linha.
#include "interpreter/cache.h"

#include "platform/texto/texto.h"

namespace rx {

namespace {

// Runs script lines from a compiled form kept per line number. executaLinhaNumero gets the line
// from pronta, which compiles it on first use, and executaPronta runs it through rapida or the
// command's handler. The type chosen here decides the route: generica leaves the arguments for the
// handler to read. Operand values come from valorPronto as pointers, and jumps are made by
// changing E.linhaAtual. Since entries are found by number alone, esqueceLinhasProntas has to run
// when the script text changes.
enum class Rapida : uint8_t {
    generica, nada, seja, soma, conta, se, enquanto, senao, fimNada, fimEnquanto, fimRepete, repete
};

struct LinhaPronta {
    Rapida tipo = Rapida::generica;
    std::string palavra;  // como vem da linha (a-z em A-Z), para o eco de DEBUG
    std::string chave;    // maiúscula completa
    std::string args;     // aparado
    TratadorComando tratador = nullptr;
    bool recusada = false;  // não pode ser linha interna
    int destino = -1;
    OperandoPronto operando;
    bool sobra = false;     // texto depois do operando: falha depois de guardar
    Conta conta = Conta::subtrai;
    CondicaoPronta condicao;
    bool blocoSe = false;
    // Command that follows a one-line SE; null for a block SE and for the other types.
    std::unique_ptr<LinhaPronta> interna;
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

// Sets tipo only once everything the fast route needs is ready. Each early return leaves the line
// generica, so bad or unusual arguments reach the handler, which decides the result itself.
void compilaRapida(LinhaPronta& p, int fundo) {
    const std::string& k = p.chave;
    if (k == "SEJA") {
        std::string a = p.args;
        if (!destinoDe(a, p.destino) || a.empty()) return;
        if (a[0] == '=') {
            a = apara(std::string_view(a).substr(1));
            if (a.empty()) return;
        }
        // Value functions are left to the handler; only plain operands are compiled.
        if (ehFuncaoDeValor(maiusculas(a))) return;
        std::string_view t = a;
        if (!compilaOperando(t, p.operando)) return;
        p.sobra = !t.empty();
        p.tipo = Rapida::seja;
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
    } else if (k == "SE" || k == "ENQUANTO") {
        std::string_view resto;
        if (!compilaCondicao(p.args, p.condicao, resto)) return;
        if (k == "ENQUANTO") {
            p.tipo = Rapida::enquanto;
            return;
        }
        // Nothing after the condition means a block closed by FIM SE; otherwise the rest is a
        // command, compiled one level deeper. A line of type se thus has either blocoSe or a
        // non-null interna, which rapida relies on.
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
        // FIM alone stays generica. Words other than ENQUANTO and REPETE, such as SE, need no
        // action when reached in sequence.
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
        return p;
    }
    std::string_view args;
    p->palavra = palavraDaLinha(t, args);
    p->args = apara(args);
    p->chave = maiusculas(p->palavra);
    p->tratador = achaTratador(p->chave);
    p->recusada = recusadaInterna(p->palavra);
    // Without a handler the line stays generica, and executaPronta reports chave as an invalid
    // command on each run.
    if (p->tratador) compilaRapida(*p, fundo);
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

// Takes one step of the loop. A first entry counts from 0 whatever the variable held; a
// continuation needs an integer in it. With count 3 the variable becomes 1, 2, 3 and then 4, where
// 3 < 4 leaves the loop; count 0 leaves at once with 1.
bool repetePronta(LinhaPronta& p, bool continuacao) {
    std::string& v = valorRef(p.destino);
    int32_t anterior = 0, contagem;
    if (continuacao && !textoParaInteiro(v, anterior)) return false;
    std::string temp;
    const std::string* c = valorPronto(p.operando, temp);
    // The count is read again on every step, and before the variable is written, because both may
    // be the same variable.
    if (!c || !textoParaInteiro(*c, contagem)) return false;
    // 64 bits keep 2147483647 + 1 from overflowing; the larger value then ends the loop.
    int64_t proximo = static_cast<int64_t>(anterior) + 1;
    poeDecimal(v, proximo);
    if (contagem < proximo) {
        if (p.alvo < 0) p.alvo = varreAteFim(E.linhaAtual, "REPETE");
        E.linhaAtual = p.alvo;
    }
    return true;
}

bool rapida(LinhaPronta& p) {
    std::string temp;
    switch (p.tipo) {
        case Rapida::seja: {
            const std::string* v = valorPronto(p.operando, temp);
            if (!v) return false;
            std::string& d = valorRef(p.destino);
            // Skips the copy when a variable is assigned to itself. The value is stored even if
            // leftover text then makes the command fail.
            if (v != &d) d = *v;
            return !p.sobra;
        }
        case Rapida::soma: {
            const std::string* v = valorPronto(p.operando, temp);
            int32_t n;
            if (!v || !textoParaInteiro(*v, n)) return false;
            return somaNoFim(valorRef(p.destino), n);
        }
        case Rapida::conta: {
            std::string& d = valorRef(p.destino);
            int32_t atual, n, r;
            // The destination is checked before the operand. Both are converted to integers before
            // poeDecimal writes, so the operand may be the destination itself, and a failed
            // calculation leaves it unchanged.
            if (!textoParaInteiro(d, atual)) return false;
            const std::string* v = valorPronto(p.operando, temp);
            if (!v || !textoParaInteiro(*v, n)) return false;
            if (!fazConta(p.conta, atual, n, r)) return false;
            poeDecimal(d, r);
            return !p.sobra;
        }
        case Rapida::se: {
            bool verdade;
            if (!avaliaPronta(p.condicao, verdade)) return false;
            // A one-line SE returns the result of its inner command; when false it simply
            // succeeds.
            if (verdade) return p.blocoSe ? true : executaPronta(*p.interna, true);
            if (p.blocoSe) pulaBlocoPronto(p);
            return true;
        }
        case Rapida::enquanto: {
            bool verdade;
            if (!avaliaPronta(p.condicao, verdade)) return false;
            if (!verdade) {
                if (p.alvo < 0) p.alvo = varreAteFim(E.linhaAtual, "ENQUANTO");
                E.linhaAtual = p.alvo;
            }
            return true;
        }
        case Rapida::senao:
            if (p.alvo < 0) p.alvo = varreAteFim(E.linhaAtual, "SE");
            E.linhaAtual = p.alvo;
            return true;
        case Rapida::fimNada:
            return true;
        case Rapida::fimEnquanto:
            if (p.alvo < 0) p.alvo = varreParaTras(E.linhaAtual, "ENQUANTO");
            // 0 means no opening line was found. It is stored like a real target, as only -1 asks
            // for a new scan.
            if (p.alvo == 0) return false;
            // Stops one line before ENQUANTO so that it runs again and tests its condition. REPETE
            // stays on its own line below because its step is taken right there.
            E.linhaAtual = p.alvo - 1;
            return true;
        case Rapida::fimRepete: {
            if (p.alvo < 0) p.alvo = varreParaTras(E.linhaAtual, "REPETE");
            if (p.alvo == 0) return false;
            // Must come before repetePronta, whose forward scan starts from E.linhaAtual.
            E.linhaAtual = p.alvo;
            LinhaPronta& r = pronta(p.alvo);
            // A REPETE that did not compile goes through processaRepete with its raw arguments.
            if (r.tipo == Rapida::repete) return repetePronta(r, true);
            std::string_view resto;
            palavraDaLinha(aparaVista(E.linhas[static_cast<size_t>(p.alvo - 1)]), resto);
            return processaRepete(std::string(resto), true);
        }
        case Rapida::repete:
            return repetePronta(p, false);
        case Rapida::generica:
        case Rapida::nada:
            break;
    }
    return true;
}

bool executaPronta(LinhaPronta& p, bool interna) {
    if (p.tipo == Rapida::nada) return true;
    // A refused command fails before entraInterna is called. Once entraInterna succeeds, every
    // path has to reach saiInterna below, so don't add a return between them.
    if (interna && (p.recusada || !entraInterna())) {
        E.erroExecucao = true;
        return false;
    }
    bool ok;
    // Debug mode skips the fast route and dispatches the word as it was written in the line.
    if (E.modoDebug) {
        ok = despachaComando(p.palavra, p.args);
    } else if (p.tipo == Rapida::generica) {
        if (!p.tratador) {
            ok = comandoInvalido(p.chave);
        } else {
            // The handler works on a copy, leaving the stored arguments intact for the next run.
            std::string a = p.args;
            ok = p.tratador(a);
        }
    } else {
        ok = rapida(p);
    }
    if (interna) saiInterna();
    E.erroExecucao = !ok;
    return ok;
}

}  // namespace

// Moves t past the operand and, on success, leaves it trimmed at what follows. On failure t may
// already be partly consumed.
bool compilaOperando(std::string_view& t, OperandoPronto& op) {
    op = OperandoPronto{};
    t = aparaVista(t);
    if (t.empty()) return false;
    unsigned char c = static_cast<unsigned char>(t[0]);
    if (c == '$') {
        std::string nome;
        t.remove_prefix(1);
        if (!leNome(t, nome)) return false;
        op.tipo = OperandoPronto::variavel;
        // The name becomes a slot at compile time, so stored lines depend on slot numbers staying
        // the same.
        op.slot = variavelNomeada(nome).indice;
    } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
        op.tipo = OperandoPronto::variavel;
        // Letters of either case map to slots 0 to 25: 'c' is 99, minus 32 is 67, minus 65 gives
        // slot 2.
        op.slot = (c >= 'a' ? c - 32 : c) - 'A';
        t.remove_prefix(1);
    } else if (c == '(') {
        size_t consumido;
        t.remove_prefix(1);
        if (!compilaExpressao(t, op.programa, consumido)) return false;
        t = aparaEsquerda(t.substr(consumido));
        if (t.empty() || t[0] != ')') return false;
        t.remove_prefix(1);
        if (op.programa.temVariavel) {
            op.tipo = OperandoPronto::expressao;
        } else {
            // só constantes: o valor (ou a falha) é sempre o mesmo
            int32_t v;
            if (!rodaExpressao(op.programa, v)) return false;
            op.tipo = OperandoPronto::constante;
            op.texto = inteiroParaTexto(v);
            op.programa = {};
        }
    } else {
        // número ou texto entre aspas: não dependem do estado
        return leOperandoVista(t, op.texto);
    }
    t = aparaVista(t);
    return true;
}

// Returns a pointer to the constant, to the variable itself or to temp, without copying the first
// two. Use it before changing that variable or reusing temp; null means the expression failed.
const std::string* valorPronto(const OperandoPronto& op, std::string& temp) {
    switch (op.tipo) {
        case OperandoPronto::constante: return &op.texto;
        case OperandoPronto::variavel: return &valorRef(op.slot);
        case OperandoPronto::expressao: {
            int32_t v;
            if (!rodaExpressao(op.programa, v)) return nullptr;
            poeDecimal(temp, v);
            return &temp;
        }
    }
    return nullptr;
}

bool compilaCondicao(std::string_view texto, CondicaoPronta& c, std::string_view& resto) {
    c = CondicaoPronta{};
    std::string_view t = aparaVista(texto);
    if (t.empty()) return false;
    if (t.size() >= 3) {
        std::string tres = maiusculas(t.substr(0, 3));
        if (tres == "N\xC3O" || tres == "NAO") {
            c.negada = true;
            t = aparaVista(t.substr(3));
            if (t.empty()) return false;
        }
    }
    if (!compilaOperando(t, c.esquerdo) || t.empty()) return false;
    if (!leOperador(t, c.op)) return false;
    t = aparaVista(t);
    if (t.empty()) return false;
    if (c.op == Operador::em) {
        std::string r(t);
        if (!leNomeLista(r, c.lista)) return false;
        // o resto de leNomeLista é um pedaço aparado do fim do texto
        resto = t.substr(t.size() - r.size());
        resto = aparaVista(resto);
        c.dependeEstado = true;
        return true;
    }
    if (!compilaOperando(t, c.direito)) return false;
    // Only an expression with variables can still fail when run; constant ones were already
    // reduced to their value.
    c.dependeEstado = c.esquerdo.tipo == OperandoPronto::expressao || c.direito.tipo == OperandoPronto::expressao;
    resto = t;
    return true;
}

bool avaliaPronta(const CondicaoPronta& c, bool& verdade) {
    // Two buffers, because both sides may be expressions and their values have to exist together
    // for the comparison.
    std::string tl, tr;
    const std::string* l = valorPronto(c.esquerdo, tl);
    if (!l) return false;
    if (c.op == Operador::em) return decideEm(*l, c.lista, c.negada, verdade);
    const std::string* r = valorPronto(c.direito, tr);
    if (!r) return false;
    // Comparing with negada inverts the result when it is true. For the list operator, decideEm
    // receives the negation instead.
    verdade = comparaValores(c.op, *l, *r) != c.negada;
    return true;
}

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

}  // namespace rx
