// Leitores de argumentos e variáveis: como o texto de um comando vira
// operandos, destinos, canais e nomes de lista, e a aritmética inteira de um
// operando entre parênteses.
#include <unordered_map>

#include "interpreter/interno.h"
#include "platform/texto/texto.h"

namespace rx {

// Constant-initialized, so the object already exists when dynamic initializers run; ComecaValores
// then calls reinicia to make the table usable before the script's first command.
constinit Valores valores;
namespace {
struct ComecaValores {
    ComecaValores() { valores.reinicia(); }
} comecaValores;
}  // namespace

namespace {

// nomes, slotDoNome and valores grow together in variavelNomeada and are emptied together in
// reiniciaVariaveis. Clearing only one would leave names pointing at indexes that no longer match
// the table.
std::vector<std::string> nomes;                  // nomesVariaveis
std::unordered_map<std::string, int> slotDoNome;  // nome -> índice em valores

bool ehDigito(unsigned char c) { return c >= '0' && c <= '9'; }
bool ehLetra(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// Only a to z change. Accented bytes pass through unchanged and are not letters for ehLetra, so
// they can't start a variable.
unsigned char maiusculaAscii(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

}  // namespace

// Indexes handed out earlier, and addresses taken from them, mean nothing after this.
// reiniciaInterpretador therefore also calls esqueceLinhasProntas.
void reiniciaVariaveis() {
    nomes.clear();
    slotDoNome.clear();
    valores.reinicia();
}

// Every byte up to 32 counts as blank, control characters included. The unsigned cast keeps
// accented bytes, negative in a signed char, from being skipped too. All-blank text gives an empty
// view.
std::string_view aparaEsquerda(std::string_view t) {
    size_t i = 0;
    while (i < t.size() && static_cast<unsigned char>(t[i]) <= 32) ++i;
    return t.substr(i);
}

// Reads letters, digits and "_" in upper case, then skips the blanks after the name: "total_1 = 5"
// gives "TOTAL_1" and leaves "= 5". When no name is found, t stays put but nome has been emptied.
bool leNome(std::string_view& t, std::string& nome) {
    size_t i = 0;
    nome.clear();
    while (i < t.size()) {
        unsigned char c = maiusculaAscii(static_cast<unsigned char>(t[i]));
        if (!ehDigito(c) && !(c >= 'A' && c <= 'Z') && c != '_') break;
        nome += static_cast<char>(c);
        ++i;
    }
    if (nome.empty()) return false;
    t = aparaEsquerda(t.substr(i));
    return true;
}

// --- leOperando -------------------------------------------------------------------

bool leOperandoVista(std::string_view& t, std::string& valor) {
    // t is trimmed and consumed as reading goes on, even when the read fails later. A caller that
    // needs the text intact on failure must pass a copy of the view, as leOperando does.
    t = aparaVista(t);
    if (t.empty()) return false;
    unsigned char c = static_cast<unsigned char>(t[0]);
    // The first byte is accepted before the digit loop, so a lone "-" is the operand "-". The
    // result stays text: "007" keeps its zeros, and "12abc" gives "12" and leaves "abc".
    if (c == '-' || ehDigito(c)) {
        size_t i = 1;
        while (i < t.size() && ehDigito(static_cast<unsigned char>(t[i]))) ++i;
        valor.assign(t.substr(0, i));
        t.remove_prefix(i);
    } else if (c == '"') {
        valor.clear();
        for (;;) {
            // The first pass drops the opening quote; each later pass drops the second quote of a
            // doubled pair. With "a""b" the passes append a, then a quote, then b.
            t.remove_prefix(1);  // a aspa da frente
            size_t q = t.find('"');
            // Without a closing quote the operand runs to the end of the text, and nothing is left
            // for the caller.
            if (q == std::string_view::npos) {
                valor.append(t);
                t = {};
                break;
            }
            valor.append(t.substr(0, q));
            t.remove_prefix(q + 1);
            if (t.empty() || t[0] != '"') break;
            valor += '"';  // aspa dobrada
        }
    } else if (c == '$') {
        std::string nome;
        t.remove_prefix(1);
        if (!leNome(t, nome)) return false;
        // A name never seen before is created here by variavelNomeada, so even reading a variable
        // can make the table grow.
        valor = valorDe(variavelNomeada(nome).indice).texto();
    } else if (ehLetra(c)) {
        // Exactly one letter is taken: "AB" reads A and leaves "B". leDestino is stricter and
        // refuses that text.
        valor = valorDe(maiusculaAscii(c) - 'A').texto();
        t.remove_prefix(1);
    } else if (c == '(') {
        int32_t v;
        size_t consumido;
        t.remove_prefix(1);
        // consumido is where the evaluator stopped, not proof that it used everything. For "(2+3)
        // x" it gets "2+3) x", returns 5 and stops at 3, where the ")" must be; any other byte
        // there makes the operand fail.
        if (!avaliaExpressao(t, v, consumido)) return false;
        t = aparaEsquerda(t.substr(consumido));
        if (t.empty() || t[0] != ')') return false;
        t.remove_prefix(1);
        valor = inteiroParaTexto(v);
    } else {
        return false;
    }
    t = aparaVista(t);
    return true;
}

// --- aritmética entre parênteses ------------------------------------------------------

Token proximoToken(std::string_view s, size_t pos) {
    while (pos < s.size() && static_cast<unsigned char>(s[pos]) <= 32) ++pos;
    Token k;
    k.inicio = pos;
    if (pos >= s.size()) {
        // At the end inicio and fim are both the text size, so asking for another token from fim
        // gives fim again instead of running past the end.
        k.tipo = Lexema::fim;
        k.fim = pos;
        return k;
    }
    unsigned char c = static_cast<unsigned char>(s[pos]);
    // One byte is the default width, kept by signs, single letters and invalid bytes. Numbers and
    // "$" names overwrite it.
    k.fim = pos + 1;
    switch (c) {
        case '(': k.tipo = Lexema::abre; return k;
        case ')': k.tipo = Lexema::fecha; return k;
        case '*': k.tipo = Lexema::vezes; return k;
        case '+': k.tipo = Lexema::mais; return k;
        case '-': k.tipo = Lexema::menos; return k;
        case '/': k.tipo = Lexema::divide; return k;
        default: break;
    }
    if (ehDigito(c)) {
        uint32_t v = 0;
        size_t i = pos;
        while (i < s.size() && ehDigito(static_cast<unsigned char>(s[i]))) {
            // Unsigned arithmetic makes long literals wrap modulo 2^32 instead of overflowing a
            // signed integer: 4294967297 becomes 1, and 2147483648 becomes -2147483648 after the
            // cast.
            v = v * 10u + static_cast<uint32_t>(s[i] - '0');
            ++i;
        }
        k.tipo = Lexema::numero;
        k.numero = static_cast<int32_t>(v);
        k.fim = i;
        return k;
    }
    if (c == '$') {
        // depois do "$", letras e dígitos (o "_" encerra o nome)
        size_t i = pos + 1;
        std::string nome;
        while (i < s.size()) {
            unsigned char d = static_cast<unsigned char>(s[i]);
            if (!ehDigito(d) && !ehLetra(d)) break;
            nome += static_cast<char>(maiusculaAscii(d));
            ++i;
        }
        if (nome.empty()) {
            k.tipo = Lexema::invalido;
            return k;
        }
        k.tipo = Lexema::variavel;
        // Scanning alone creates the variable if it is new, whether the token is being evaluated
        // or compiled.
        k.slot = variavelNomeada(nome).indice;
        k.fim = i;
        return k;
    }
    if (ehLetra(c)) {
        k.tipo = Lexema::variavel;
        k.slot = maiusculaAscii(c) - 'A';
        return k;
    }
    k.tipo = Lexema::invalido;
    return k;
}

namespace {

// Avaliação direta, lexema a lexema, como a gramática manda. "fatal" é a
// falha da avaliação inteira; um fator que falha sem ela é um operando ausente.
struct Avaliador {
    std::string_view s;
    // The token being looked at, not yet consumed. Each method starts with it on its own first
    // token and, on success, leaves it on the first token that isn't its own; avaliaExpressao
    // loads the first one.
    Token tok;
    bool fatal = false;
    // Counts open parentheses and unary minuses alike, since both recurse; maxParenteses thus
    // bounds the call stack for "((((" and for "----".
    int profundidade = 0;

    void avanca() { tok = proximoToken(s, tok.fim); }

    // Uma variável vale como lexema só quando seu valor é número.
    bool valorVariavel(int slot, int32_t& v) { return valorDe(slot).inteiro(v); }

    bool fator(int32_t& v) {
        switch (tok.tipo) {
            case Lexema::numero:
                v = tok.numero;
                avanca();
                return true;
            case Lexema::variavel:
                // Failing before avanca leaves tok on the variable. In "(3*A)" with A holding
                // text, the operator is dropped and evaluation stops at A, so the missing ")"
                // makes leOperandoVista fail.
                if (!valorVariavel(tok.slot, v)) return false;
                avanca();
                return true;
            case Lexema::abre: {
                // The counter isn't restored on this path. That does no harm, because fatal makes
                // every level above return false.
                if (++profundidade > maxParenteses) return falhaFatal();
                avanca();
                bool ok = expressao(v);
                --profundidade;
                // A failed inner expression has already set fatal. A missing ")" hasn't, so the
                // caller treats this factor as an absent operand.
                if (!ok || tok.tipo != Lexema::fecha) return false;
                avanca();
                return true;
            }
            case Lexema::menos: {
                if (++profundidade > maxParenteses) return falhaFatal();
                avanca();
                // The minus applies to a factor, not a term, so it binds tighter than "*" and "/":
                // -2*3 is (-2)*3, and 3--4 is 7.
                bool ok = fator(v);
                --profundidade;
                if (!ok) return false;
                v = subtraiVolta(0, v);
                return true;
            }
            default:
                return false;
        }
    }

    bool falhaFatal() {
        fatal = true;
        return false;
    }

    bool termo(int32_t& v) {
        if (!fator(v)) return false;
        while (tok.tipo == Lexema::vezes || tok.tipo == Lexema::divide) {
            // The operator must be saved first, since avanca overwrites tok.
            Lexema op = tok.tipo;
            avanca();
            int32_t r;
            if (!fator(r)) {
                if (fatal) return false;
                // A repeated operator of the same level is an error, as in 3**4. Otherwise the
                // dangling one is dropped and tok stays for the caller: "3*+4" becomes 3, then +4,
                // giving 7.
                if (tok.tipo == Lexema::vezes || tok.tipo == Lexema::divide) return falhaFatal();
                return true;  // operador ignorado
            }
            if (op == Lexema::vezes) v = multiplicaVolta(v, r);
            else if (!divideSeguro(v, r, v)) return falhaFatal();
        }
        return true;
    }

    bool expressao(int32_t& v) {
        // The first term is mandatory, so "()" fails, while "(3+)" is 3 because only the right
        // operand may be absent.
        if (!termo(v)) return falhaFatal();
        while (tok.tipo == Lexema::mais || tok.tipo == Lexema::menos) {
            Lexema op = tok.tipo;
            avanca();
            int32_t r;
            if (!termo(r)) {
                if (fatal) return false;
                if (tok.tipo == Lexema::mais || tok.tipo == Lexema::menos) return falhaFatal();
                return true;
            }
            v = op == Lexema::mais ? somaVolta(v, r) : subtraiVolta(v, r);
        }
        return true;
    }
};

// O mesmo analisador, supondo toda variável um número, emitindo o programa.
struct Compilador {
    std::string_view s;
    Token tok;
    bool fatal = false;
    int profundidade = 0;
    // Height the stack will have at run time at this point of the program; its peak goes to
    // pilhaMax, which sizes the stack in rodaExpressao.
    int pilha = 0;
    ProgramaExpressao* p;

    void avanca() { tok = proximoToken(s, tok.fim); }
    // efeito is the net change in height: 1 for a push, 0 for a negation, -1 for a binary
    // operation. 1+2*3 climbs to 3, then falls to 2 and 1, so pilhaMax is 3.
    void emite(Instrucao::Op op, int32_t valor, int efeito) {
        p->codigo.push_back({op, valor});
        pilha += efeito;
        if (pilha > p->pilhaMax) p->pilhaMax = pilha;
    }
    bool falhaFatal() {
        fatal = true;
        return false;
    }

    bool fator() {
        switch (tok.tipo) {
            case Lexema::numero:
                emite(Instrucao::constante, tok.numero, 1);
                avanca();
                return true;
            case Lexema::variavel:
                // Whether the value is a number is checked only by rodaExpressao. A text value
                // makes the parenthesized operand fail there, just as it does through Avaliador.
                emite(Instrucao::variavel, tok.slot, 1);
                p->temVariavel = true;
                avanca();
                return true;
            case Lexema::abre: {
                if (++profundidade > maxParenteses) return falhaFatal();
                avanca();
                bool ok = expressao();
                --profundidade;
                if (!ok || tok.tipo != Lexema::fecha) return false;
                avanca();
                return true;
            }
            case Lexema::menos: {
                if (++profundidade > maxParenteses) return falhaFatal();
                avanca();
                bool ok = fator();
                --profundidade;
                if (!ok) return false;
                // Operators come after their operands: -2*3 becomes constante 2, nega, constante
                // 3, multiplica.
                emite(Instrucao::nega, 0, 0);
                return true;
            }
            default:
                return false;
        }
    }

    bool termo() {
        if (!fator()) return false;
        while (tok.tipo == Lexema::vezes || tok.tipo == Lexema::divide) {
            Lexema op = tok.tipo;
            avanca();
            // um operando ausente não emitiu nada: o operador é só ignorado
            if (!fator()) {
                if (fatal) return false;
                if (tok.tipo == Lexema::vezes || tok.tipo == Lexema::divide) return falhaFatal();
                return true;
            }
            emite(op == Lexema::vezes ? Instrucao::multiplica : Instrucao::divide, 0, -1);
        }
        return true;
    }

    bool expressao() {
        if (!termo()) return falhaFatal();
        while (tok.tipo == Lexema::mais || tok.tipo == Lexema::menos) {
            Lexema op = tok.tipo;
            avanca();
            if (!termo()) {
                if (fatal) return false;
                if (tok.tipo == Lexema::mais || tok.tipo == Lexema::menos) return falhaFatal();
                return true;
            }
            emite(op == Lexema::mais ? Instrucao::soma : Instrucao::subtrai, 0, -1);
        }
        return true;
    }
};

}  // namespace

bool compilaExpressao(std::string_view texto, ProgramaExpressao& prog, size_t& consumido) {
    // Drops the code, peak and temVariavel of an earlier use. On failure prog may hold a partial
    // program, and consumido isn't written.
    prog = {};
    Compilador c;
    c.s = texto;
    c.p = &prog;
    c.tok = proximoToken(texto, 0);
    // Um fator que falha depois de emitir parte de si (um "(" sem ")") para a
    // análise num lexema que não é ")": o operando então falha e o programa
    // incompleto nunca roda.
    if (!c.expressao()) return false;
    // The start of the stopping token, after any blanks, so the caller finds the ")" itself there.
    consumido = c.tok.inicio;
    return true;
}

// Takes a program from a successful compilaExpressao whose caller has also found the ")" at
// consumido; only then does exactly one value remain on the stack. valor is written only on
// success.
bool rodaExpressao(const ProgramaExpressao& prog, int32_t& valor) {
    int32_t pilhaPequena[32];
    std::vector<int32_t> pilhaGrande;
    int32_t* pilha = pilhaPequena;
    // The vector allocates only for programs that need more than 32 places.
    if (prog.pilhaMax > 32) {
        pilhaGrande.resize(static_cast<size_t>(prog.pilhaMax));
        pilha = pilhaGrande.data();
    }
    int n = 0;
    for (const Instrucao& i : prog.codigo) {
        switch (i.op) {
            case Instrucao::constante: pilha[n++] = i.valor; break;
            case Instrucao::variavel:
                // The value is written straight into the next free place, and n grows only if it
                // was a number. pilhaMax already counted that place.
                if (!valorDe(i.valor).inteiro(pilha[n])) return false;
                ++n;
                break;
            case Instrucao::nega: pilha[n - 1] = subtraiVolta(0, pilha[n - 1]); break;
            // After --n, pilha[n] is the right operand and pilha[n - 1] the left, which also takes
            // the result. For 7-2, n drops from 2 to 1 and pilha[0] becomes 5.
            case Instrucao::soma: --n; pilha[n - 1] = somaVolta(pilha[n - 1], pilha[n]); break;
            case Instrucao::subtrai: --n; pilha[n - 1] = subtraiVolta(pilha[n - 1], pilha[n]); break;
            case Instrucao::multiplica: --n; pilha[n - 1] = multiplicaVolta(pilha[n - 1], pilha[n]); break;
            case Instrucao::divide:
                --n;
                if (!divideSeguro(pilha[n - 1], pilha[n], pilha[n - 1])) return false;
                break;
        }
    }
    valor = pilha[n - 1];
    return true;
}

}  // namespace rx

using namespace rx;

// Works on a local v, so valor and consumido keep their old contents on failure.
bool avaliaExpressao(std::string_view texto, int32_t& valor, size_t& consumido) {
    Avaliador a;
    a.s = texto;
    a.tok = proximoToken(texto, 0);
    int32_t v = 0;
    if (!a.expressao(v)) return false;
    valor = v;
    consumido = a.tok.inicio;
    return true;
}


// --- variáveis ----------------------------------------------------------------------

const std::vector<std::string>& nomesVariaveis() { return nomes; }

// Creates the variable on first mention. The lookup is by exact bytes; leNome and proximoToken
// supply names already in upper case, which is what makes $total and $TOTAL the same variable.
Variavel variavelNomeada(std::string_view nome) {
    auto it = slotDoNome.find(std::string(nome));
    if (it != slotDoNome.end()) return Variavel{it->second};
    // The size before acrescenta is the index of the place about to be added, so it must be taken
    // first.
    int slot = static_cast<int>(valores.size());
    nomes.emplace_back(nome);
    slotDoNome.emplace(std::string(nome), slot);
    valores.acrescenta();
    return Variavel{slot};
}

const std::string& valorVariavel(Variavel v) { return valorDe(v.indice).texto(); }

void atribui(Variavel v, std::string valor) { valorDe(v.indice).poeTexto(std::move(valor)); }

// --- leitores ---------------------------------------------------------------------------

bool leOperando(std::string& args, std::string& valor) {
    std::string_view t = args;
    std::string v;
    if (!leOperandoVista(t, v)) return false;
    // t points into args, so the remainder is copied to a new string before args is replaced. args
    // and valor change only when the read succeeds.
    args = std::string(t);
    valor = std::move(v);
    return true;
}

bool leDestino(std::string& args, Variavel& destino) {
    std::string_view t = aparaVista(args);
    if (t.empty()) return false;
    unsigned char c = static_cast<unsigned char>(t[0]);
    if (c == '$') {
        std::string nome;
        t.remove_prefix(1);
        if (!leNome(t, nome)) return false;
        destino = variavelNomeada(nome);
    } else if (ehLetra(c)) {
        // A longer word is not a destination: "X = 1" gives X, but "XY" and "X1" are refused.
        if (t.size() > 1 && (ehLetra(static_cast<unsigned char>(t[1])) || ehDigito(static_cast<unsigned char>(t[1]))))
            return false;
        destino = Variavel{maiusculaAscii(c) - 'A'};
        t = aparaEsquerda(t.substr(1));
    } else {
        return false;
    }
    args = apara(t);
    return true;
}

// Takes one digit, 0 to 9, followed by the end or a space: "#3 x" gives 3 and leaves "x", while
// "#12" fails on its third byte.
bool leCanal(std::string& args, int& canal) {
    std::string_view t = aparaVista(args);
    if (t.size() < 2 || t[0] != '#' || !ehDigito(static_cast<unsigned char>(t[1]))) return false;
    if (t.size() > 2 && t[2] != ' ') return false;
    canal = t[1] - '0';
    args = apara(t.substr(2));
    return true;
}

bool leNomeLista(std::string& args, std::string& nome) {
    std::string_view t = aparaVista(args);
    if (t.size() < 2 || t[0] != '[') return false;
    std::string n;
    size_t i = 1;
    for (;;) {
        if (i >= t.size()) return false;
        char c = t[i++];
        // A "]" closes only a name that already has something in it, so "[]" fails and "[]]" names
        // the list "]". Case and inner blanks are kept.
        if (c == ']' && !n.empty()) break;
        n += c;
    }
    nome = std::move(n);
    args = apara(t.substr(i));
    return true;
}

// Takes off one "&", which must be the very last byte, then trims: "texto &" becomes "texto".
bool tiraEComercial(std::string& args) {
    if (args.empty() || args.back() != '&') return false;
    args.pop_back();
    args = apara(args);
    return true;
}
