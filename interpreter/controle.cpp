// Controle de fluxo: condições de SE e ENQUANTO, a forma comparável dos
// valores e os comandos que movem linhaAtual varrendo as linhas guardadas
// (SE/SENÃO/FIM, ENQUANTO, REPETE, DESVIA, CHAMA, RETORNA, TERMINA).
#include <algorithm>
#include <unordered_map>

#include "console/escritaFalada.h"
#include "interpreter/interno.h"
#include "interpreter/lista.h"
#include "platform/texto/texto.h"
#include "speech/ovfala.h"

namespace rx {

namespace {

// Compares script values, decides conditions and moves E.linhaAtual to where a script goes on.
// avaliaCondicao cuts a condition off the front of a text and has leOperador and comparaValores or
// decideEm settle it; the handlers then jump by scanning the stored lines. No record of open
// blocks is kept: each jump searches again, and only CHAMA saves a position, in E.pilha. Execution
// resumes on the line after linhaAtual, so a handler lands one line before the next to run. With
// E.usaCache on, normalised lines and labels are kept until esqueceVarreduras drops them.
bool soDigitos(std::string_view v) {
    for (unsigned char c : v)
        if (c < '0' || c > '9') return false;
    return true;
}

// A forma comparável vista sem ser montada: zeros à esquerda e um trecho do valor.
struct Forma {
    std::string_view s;
    size_t zeros = 0;
    size_t tamanho = 0;
    bool digitos = false;

    explicit Forma(std::string_view v) {
        digitos = soDigitos(v);
        if (!digitos) {
            s = v;
            tamanho = v.size();
        } else if (v.empty()) {
            // An empty value counts as digits, because soDigitos finds nothing to reject, and
            // becomes 20 zeros. "0" becomes 21, so the empty value sorts just below it instead of
            // being equal.
            zeros = 20;
            tamanho = 20;
        } else {
            // Digits are padded on the left to 21 places: "17" gives k = 2 and zeros = 19. In a
            // longer number only the last 21 digits take part.
            size_t k = v.size() < 21 ? v.size() : 21;
            s = v.substr(v.size() - k);
            zeros = 21 - k;
            tamanho = 21;
        }
    }
    // i must be below tamanho. Letters are folded to upper case here, which makes the comparisons
    // ignore case without copying the value.
    unsigned char em(size_t i) const {
        if (i < zeros) return '0';
        unsigned char c = static_cast<unsigned char>(s[i - zeros]);
        return digitos ? c : maiuscula(c);
    }
};

// Linhas normalizadas guardadas (só com o cache ligado; as linhas não mudam).
std::vector<std::string> normalizadas;
// Runs parallel to normalizadas; a separate flag is needed because an empty string is also a valid
// normalised line.
std::vector<bool> normalizadaPronta;
std::unordered_map<std::string, int> rotulos;
bool rotulosProntos = false;

}  // namespace

std::string formaComparavel(std::string_view valor) {
    Forma f(valor);
    std::string r;
    r.reserve(f.tamanho);
    for (size_t i = 0; i < f.tamanho; ++i) r += static_cast<char>(f.em(i));
    return r;
}

// Two non-empty digit strings compare as numbers: "007" and "12" shrink to "7" and "12", and the
// shorter is less. Anything else compares character by character in padded form, so "10" is below
// "9A", since its first character is a padding '0'.
int comparaFormas(std::string_view a, std::string_view b) {
    Forma fa(a), fb(b);
    if (fa.digitos && fb.digitos && !a.empty() && !b.empty()) {
        // dois números de até 21 dígitos: sem os zeros da frente, o mais longo é maior
        std::string_view x = fa.s, y = fb.s;
        while (!x.empty() && x[0] == '0') x.remove_prefix(1);
        while (!y.empty() && y[0] == '0') y.remove_prefix(1);
        if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
        int c = x.compare(y);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    size_t n = fa.tamanho < fb.tamanho ? fa.tamanho : fb.tamanho;
    for (size_t i = 0; i < n; ++i) {
        unsigned char ca = fa.em(i), cb = fb.em(i);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // With equal beginnings the shorter form is less; this is where 20 zeros (empty) lose to 21
    // zeros ("0").
    if (fa.tamanho == fb.tamanho) return 0;
    return fa.tamanho < fb.tamanho ? -1 : 1;
}

bool leOperador(std::string_view& t, Operador& op) {
    struct Par {
        const char* texto;
        Operador op;
    };
    // Order matters: "*=*" has to be tried before "*=", or the shorter one would match and leave a
    // stray "*" in the operand. The whole table comes before the single characters for the same
    // reason, as ">=" starts with ">".
    static const Par duplos[] = {
        {">=", Operador::maiorIgual}, {"<=", Operador::menorIgual}, {"==", Operador::identico},
        {"<>", Operador::diferente},  {"*=*", Operador::contem},    {"=*", Operador::comeca},
        {"*=", Operador::termina},
    };
    for (const Par& p : duplos) {
        std::string_view s(p.texto);
        if (t.substr(0, s.size()) == s) {
            op = p.op;
            t.remove_prefix(s.size());
            return true;
        }
    }
    // EM is accepted in either case and needs no blank after it. When no operator matches, t is
    // left untouched.
    if (t.size() >= 2 && maiuscula(static_cast<unsigned char>(t[0])) == 'E' &&
        maiuscula(static_cast<unsigned char>(t[1])) == 'M') {
        op = Operador::em;
        t.remove_prefix(2);
        return true;
    }
    if (!t.empty()) {
        switch (t[0]) {
            case '=': op = Operador::igual; break;
            case '<': op = Operador::menor; break;
            case '>': op = Operador::maior; break;
            default: return false;
        }
        t.remove_prefix(1);
        return true;
    }
    return false;
}

// The first six operators use the comparable form, while "==" and the text searches use the raw
// bytes: "007" = "7" holds, "007" == "7" does not. An empty right side makes contem, comeca and
// termina false.
bool comparaValores(Operador op, std::string_view l, std::string_view r) {
    switch (op) {
        case Operador::igual: return comparaFormas(l, r) == 0;
        case Operador::menor: return comparaFormas(l, r) < 0;
        case Operador::maior: return comparaFormas(l, r) > 0;
        case Operador::menorIgual: return comparaFormas(l, r) <= 0;
        case Operador::maiorIgual: return comparaFormas(l, r) >= 0;
        case Operador::diferente: return comparaFormas(l, r) != 0;
        case Operador::identico: return l == r;
        case Operador::contem: return !r.empty() && l.find(r) != std::string_view::npos;
        case Operador::comeca: return !r.empty() && l.find(r) == 0;
        case Operador::termina: {
            if (r.empty()) return false;
            size_t p = l.find(r);
            return p != std::string_view::npos && p == l.size() - r.size();
        }
        // EM needs a list, not a second value, so avaliaCondicao sends it to decideEm before
        // reaching this function.
        case Operador::em: return false;
    }
    return false;
}

bool comparaValorTexto(Operador op, const Valor& l, const Valor& r) {
    // dois decimais sem zeros à esquerda: o mesmo texto é o mesmo número
    if (op == Operador::identico && l.forma() == Valor::Forma::canonica && r.forma() == Valor::Forma::canonica)
        return l.inteiroJaVisto() == r.inteiroJaVisto();
    return comparaValores(op, l.texto(), r.texto());
}

// The return value says whether the list exists; the answer goes in verdade. Negated, one
// differing item is enough: with items A and B and l = "A", B differs and the result is true. An
// empty list gives false both ways.
bool decideEm(std::string_view l, const std::string& nomeLista, bool negada, bool& verdade) {
    const tListaRec* lista = achaLista(nomeLista);
    if (!lista) return false;
    verdade = false;
    for (const std::string& item : lista->itens) {
        bool igual = comparaFormas(l, item) == 0;
        if (igual != negada) {
            verdade = true;
            break;
        }
    }
    return true;
}

// --- varreduras ------------------------------------------------------------------------

std::string normaliza(std::string_view linha) {
    // Upper case and single blanks let the scans compare whole lines with ==, so "fim   se"
    // matches "FIM SE".
    std::string s = maiusculas(aparaVista(linha));
    std::string r;
    r.reserve(s.size());
    for (char c : s) {
        if (c == ' ' && !r.empty() && r.back() == ' ') continue;
        r += c;
    }
    return r;
}

// n runs from 1 to E.total. Without the cache the reference points to one shared buffer that the
// next call overwrites, so copy the text if it must last longer.
const std::string& linhaNormalizada(int n) {
    static std::string temporaria;
    if (!E.usaCache) {
        temporaria = normaliza(E.linhas[static_cast<size_t>(n - 1)]);
        return temporaria;
    }
    if (normalizadas.size() < static_cast<size_t>(E.total)) {
        normalizadas.resize(static_cast<size_t>(E.total));
        normalizadaPronta.resize(static_cast<size_t>(E.total));
    }
    size_t i = static_cast<size_t>(n - 1);
    if (!normalizadaPronta[i]) {
        normalizadas[i] = normaliza(E.linhas[i]);
        normalizadaPronta[i] = true;
    }
    return normalizadas[i];
}

std::string primeiraPalavra(std::string_view linha) {
    std::string_view t = aparaVista(linha);
    size_t b = t.find(' ');
    if (b == std::string_view::npos) return {};
    return maiusculas(t.substr(0, b));
}

// Takes the first matching line below desde. The result total + 1 lies past the script, so a jump
// there leaves no line to run.
int varreAteFim(int desde, std::string_view palavra) {
    std::string alvo = "FIM ";
    alvo += palavra;
    for (int n = desde + 1; n <= E.total; ++n)
        if (linhaNormalizada(n) == alvo) return n;
    return E.total + 1;
}

// Um SE aninhado abre bloco quando a condição avalia e nada a segue.
bool seAbreBloco(const std::string& normal) {
    // Drops "SE ". Only whether the condition can be read and what follows it matter; its truth
    // value in v is ignored.
    std::string cond = normal.substr(3);
    bool v;
    return avaliaCondicao(cond, v) && cond.empty();
}

// Finds where a false SE goes on. With a SE block inside, nivel goes from 1 to 2, the inner SENAO
// is passed over, the inner FIM SE brings it back to 1, and the next SENAO or FIM SE is the
// answer. A one-line SE does not count, having no FIM SE of its own.
int varreBloco(int desde) {
    int nivel = 1;
    for (int n = desde + 1; n <= E.total; ++n) {
        const std::string& s = linhaNormalizada(n);
        if (s.compare(0, 3, "SE ") == 0) {
            if (seAbreBloco(s)) ++nivel;
        } else if (s == "FIM SE") {
            if (--nivel == 0) return n;
        } else if (s == "SENAO" || s == "SEN\xC3O") {
            if (nivel == 1) return n;
        }
    }
    return E.total + 1;
}

// Gives the nearest match above desde. primeiraPalavra returns nothing for a line without a blank,
// so a bare keyword is never found.
int varreParaTras(int desde, std::string_view palavra) {
    for (int n = desde - 1; n >= 1; --n)
        if (primeiraPalavra(E.linhas[static_cast<size_t>(n - 1)]) == palavra) return n;
    return 0;
}

int linhaDoRotulo(std::string_view nome) {
    std::string alvo = maiusculas(nome);
    if (E.usaCache) {
        if (!rotulosProntos) {
            rotulos.clear();
            for (int n = 1; n <= E.total; ++n) {
                const std::string& l = E.linhas[static_cast<size_t>(n - 1)];
                // The '@' must be the very first character, and the rest of the line is the name.
                // emplace keeps the first of two equal labels, the same one the uncached search
                // below returns.
                if (!l.empty() && l[0] == '@') rotulos.emplace(maiusculas(std::string_view(l).substr(1)), n);
            }
            rotulosProntos = true;
        }
        auto it = rotulos.find(alvo);
        return it == rotulos.end() ? 0 : it->second;
    }
    for (int n = 1; n <= E.total; ++n) {
        const std::string& l = E.linhas[static_cast<size_t>(n - 1)];
        if (!l.empty() && l[0] == '@' && maiusculas(std::string_view(l).substr(1)) == alvo) return n;
    }
    return 0;
}

// Call it when E.linhas changes: the flags and the label map are not checked against the lines,
// and old entries would send jumps to wrong places.
void esqueceVarreduras() {
    normalizadas.clear();
    normalizadaPronta.clear();
    rotulos.clear();
    rotulosProntos = false;
}

void pulaBloco() { E.linhaAtual = varreBloco(E.linhaAtual); }
void pulaAteFim(std::string_view palavra) { E.linhaAtual = varreAteFim(E.linhaAtual, palavra); }

// --- comandos -----------------------------------------------------------------------------

namespace {

// avaliaCondicao leaves in args what follows the condition. With text there, it is a one-line SE,
// run only when true; without it, a block follows, which a true condition simply enters.
bool cmdSe(std::string& args) {
    bool verdade;
    if (!avaliaCondicao(args, verdade)) return false;
    if (verdade) return args.empty() ? true : executaLinha(args, true);
    if (args.empty()) pulaBloco();
    return true;
}

bool cmdSenao(std::string& args) {
    if (!args.empty()) return false;
    // Reached in sequence after the true branch has run, so the other branch is skipped. A false
    // SE lands on this line and resumes below it, without running this handler.
    pulaAteFim("SE");
    return true;
}

bool cmdEnquanto(std::string& args) {
    bool verdade;
    if (!avaliaCondicao(args, verdade)) return false;
    // Lands on FIM ENQUANTO itself, so that execution resumes below it rather than looping back.
    if (!verdade) pulaAteFim("ENQUANTO");
    return true;
}

bool cmdFim(std::string& args) {
    std::string palavra = maiusculas(args);
    if (palavra.empty()) return false;
    if (palavra == "ENQUANTO") {
        int n = varreParaTras(E.linhaAtual, "ENQUANTO");
        if (n == 0) return false;
        // One line before ENQUANTO, so that it runs again and tests its condition anew.
        E.linhaAtual = n - 1;
    } else if (palavra == "REPETE") {
        int n = varreParaTras(E.linhaAtual, "REPETE");
        if (n == 0) return false;
        // Set before processaRepete, whose skip scans downwards from linhaAtual. The REPETE line
        // is not run again, since that would restart the counter at 1; its arguments are read here
        // and handled as a continuation.
        E.linhaAtual = n;
        std::string_view resto;
        palavraDaLinha(aparaVista(E.linhas[static_cast<size_t>(n - 1)]), resto);
        return processaRepete(std::string(resto), true);
    }
    return true;
}

bool cmdRepete(std::string& args) { return processaRepete(args, false); }

// Nome do rótulo de DESVIA e CHAMA.
bool leAlvo(std::string& args, std::string& nome) {
    if (E.fimPedido || args.empty()) return false;
    // "@name" is taken literally and may hold no blank; anything else is an operand whose value
    // names the label, which allows computed jumps.
    if (args[0] == '@') {
        nome = args.substr(1);
        return nome.find(' ') == std::string::npos;
    }
    return leOperando(args, nome) && args.empty();
}

bool cmdDesvia(std::string& args) {
    std::string nome;
    return leAlvo(args, nome) && achaRotulo(nome);
}

bool cmdChama(std::string& args) {
    std::string nome;
    if (!leAlvo(args, nome)) return false;
    if (E.profundidade >= maxChamadas) {
        escreveLinhaFala("Muitas chamadas sem retorno");
        return false;
    }
    // The CHAMA line is saved before achaRotulo overwrites linhaAtual; RETORNA restores it and
    // execution goes on below the call.
    E.pilha[E.profundidade++] = E.linhaAtual;
    return achaRotulo(nome);
}

bool cmdRetorna(std::string& args) {
    if (!args.empty()) return false;
    if (E.profundidade == 0) {
        escreveLinhaFala("Retorno sem chamada");
        return false;
    }
    E.linhaAtual = E.pilha[--E.profundidade];
    return true;
}

// TERMINA [MUDO] [n]: um número inteiro no fim é o estado de saída do processo.
bool cmdTermina(std::string& args) {
    std::string_view resto = aparaVista(args);
    size_t branco = resto.find_last_of(' ');
    std::string_view ultima = branco == std::string_view::npos ? resto : resto.substr(branco + 1);
    int codigo = -1;
    if (!ultima.empty() && ultima.find_first_not_of("0123456789") == std::string_view::npos) {
        // Keeps at least one digit: for "000" the search gives npos and min picks 2, leaving "0";
        // "007" leaves "7".
        size_t zeros = std::min(ultima.find_first_not_of('0'), ultima.size() - 1);
        std::string_view digitos = ultima.substr(zeros);
        // The length test comes first so that stoi never sees a number too large for it.
        if (digitos.size() > 3 || std::stoi(std::string(digitos)) > 255) {
            escreveLinhaFala(ansi("Estado de saída fora de 0 a 255: ") + trecho(ultima, maxPalavraMostrada));
            return false;
        }
        codigo = std::stoi(std::string(digitos));
        resto = aparaVista(resto.substr(0, branco == std::string_view::npos ? 0 : branco));
    }
    E.fimPedido = true;
    E.fimMudo = maiusculas(resto) == "MUDO";
    E.codigoTermino = codigo;
    return true;
}

}  // namespace

// The first pass sets the counter to 1, later ones add 1 to its current value. With a count of 3
// the body runs for 1, 2 and 3, then the counter becomes 4 and the loop ends. A count of 0 stores
// 1 and skips the body. The count is read anew on each pass.
bool processaRepete(std::string args, bool continuacao) {
    Variavel v;
    if (!leDestino(args, v) || args.empty()) return false;
    int32_t anterior = 0;
    if (continuacao && !textoParaInteiro(valorVariavel(v), anterior)) return false;
    std::string texto;
    int32_t contagem;
    if (!leOperando(args, texto) || !textoParaInteiro(texto, contagem)) return false;
    // em 64 bits: o contador não volta ao negativo depois do maior inteiro
    int64_t proximo = static_cast<int64_t>(anterior) + 1;
    atribui(v, inteiroParaTexto(proximo));
    if (contagem < proximo) pulaAteFim("REPETE");
    return true;
}

void registraComandosControle() {
    // Keys are in upper case because despachaComando looks words up that way; SENÃO is entered
    // with and without the accent.
    registraComando("SE", cmdSe);
    registraComando("SEN\xC3O", cmdSenao);
    registraComando("SENAO", cmdSenao);
    registraComando("FIM", cmdFim);
    registraComando("ENQUANTO", cmdEnquanto);
    registraComando("REPETE", cmdRepete);
    registraComando("DESVIA", cmdDesvia);
    registraComando("CHAMA", cmdChama);
    registraComando("RETORNA", cmdRetorna);
    registraComando("TERMINA", cmdTermina);
}

}  // namespace rx

using namespace rx;

// False means the condition could not be read, not that it is untrue; that goes in verdade. Only
// on success is texto cut down to what follows the condition.
bool avaliaCondicao(std::string& texto, bool& verdade) {
    std::string_view t = aparaVista(texto);
    if (t.empty()) return false;
    bool negada = false;
    if (t.size() >= 3) {
        std::string tres = maiusculas(t.substr(0, 3));
        if (tres == "N\xC3O" || tres == "NAO") {
            negada = true;
            t = aparaVista(t.substr(3));
            if (t.empty()) return false;
        }
    }
    std::string l;
    if (!leOperandoVista(t, l) || t.empty()) return false;
    Operador op;
    if (!leOperador(t, op)) return false;
    t = aparaVista(t);
    if (t.empty()) return false;
    // The right side is a list name, not an operand. negada is passed on because a negated EM
    // looks for a differing item instead of flipping the result.
    if (op == Operador::em) {
        std::string resto(t), nome;
        if (!leNomeLista(resto, nome)) return false;
        if (!decideEm(l, nome, negada, verdade)) return false;
        texto = std::move(resto);
        return true;
    }
    std::string r;
    if (!leOperandoVista(t, r)) return false;
    // Comparing with negada flips the result when NÃO came first.
    verdade = comparaValores(op, l, r) != negada;
    texto = std::string(t);
    return true;
}

// Lands on the label line, so execution resumes below it; linhaAtual stays as it was when the
// label is missing.
bool achaRotulo(std::string_view nome) {
    int n = linhaDoRotulo(nome);
    if (n == 0) return false;
    E.linhaAtual = n;
    return true;
}
