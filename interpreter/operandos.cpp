// Operandos e condições prontos: lidos uma vez como leOperando e
// avaliaCondicao os leriam, com as variáveis já nos seus lugares; avaliá-los
// lê os valores no lugar, e duas comparações de números usam os inteiros.
#include "interpreter/cache.h"

#include "platform/texto/texto.h"

namespace rx {

namespace {

// Os resultados de expressão de uma condição.
Valor tempEsquerdo, tempDireito;

// Qualquer condição: operandos de qualquer tipo, EM.
bool decideGeral(const CondicaoPronta& c, bool& verdade) {
    // Each side has its own temporary, because an expression's result lives in the one it is
    // given. Sharing one would make (A+1) = (B+2) compare the second result with itself.
    const Valor* l = valorDoOperando(c.esquerdo, tempEsquerdo);
    if (!l) return false;
    // Must come before the right side is read: for EM, compilaCondicao fills only lista and leaves
    // direito empty.
    if (c.op == Operador::em) return decideEm(l->texto(), c.lista, c.negada, verdade);
    const Valor* r = valorDoOperando(c.direito, tempDireito);
    if (!r) return false;
    // Differing from negada flips the result only for a negated condition: a true comparison under
    // NAO gives true != true, which is false.
    verdade = comparaValor(c.op, *l, *r) != c.negada;
    return true;
}

// Not for expressions, whose result isn't in fixo; escolheDecisor keeps them away. A variable is
// read through lugar, so each decision sees its current value.
const Valor& valorSimples(const OperandoPronto& op) {
    return op.tipo == OperandoPronto::variavel ? *op.lugar : op.fixo;
}

// Uma comparação de forma comparável entre variáveis e constantes: nunca
// falha, e dois números decidem pelos inteiros.
template <Operador op>
bool decideSimples(const CondicaoPronta& c, bool& verdade) {
    const Valor& l = valorSimples(c.esquerdo);
    const Valor& r = valorSimples(c.direito);
    bool v;
    // inteiroJaVisto is used only after both sides pass this test; any other pair is compared by
    // comparaValorTexto.
    if (l.comparaPorValor() && r.comparaPorValor()) {
        int32_t a = l.inteiroJaVisto(), b = r.inteiroJaVisto();
        if constexpr (op == Operador::igual) v = a == b;
        else if constexpr (op == Operador::menor) v = a < b;
        else if constexpr (op == Operador::maior) v = a > b;
        else if constexpr (op == Operador::menorIgual) v = a <= b;
        else if constexpr (op == Operador::maiorIgual) v = a >= b;
        else v = a != b;
    } else {
        v = comparaValorTexto(op, l, r);
    }
    verdade = v != c.negada;
    return true;
}

void escolheDecisor(CondicaoPronta& c) {
    // Set first so every early return, and any operator outside the switch, still has a working
    // decider.
    c.decide = decideGeral;
    // Depends on the order of the Operador enum: everything from identico on takes the general
    // path, so a new operator's position matters.
    if (c.op >= Operador::identico || c.esquerdo.tipo == OperandoPronto::expressao ||
        c.direito.tipo == OperandoPronto::expressao)
        return;
    switch (c.op) {
        case Operador::igual: c.decide = decideSimples<Operador::igual>; break;
        case Operador::menor: c.decide = decideSimples<Operador::menor>; break;
        case Operador::maior: c.decide = decideSimples<Operador::maior>; break;
        case Operador::menorIgual: c.decide = decideSimples<Operador::menorIgual>; break;
        case Operador::maiorIgual: c.decide = decideSimples<Operador::maiorIgual>; break;
        case Operador::diferente: c.decide = decideSimples<Operador::diferente>; break;
        default: break;
    }
}

}  // namespace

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
        op.slot = variavelNomeada(nome).indice;
        // The address is kept to avoid an index lookup at each evaluation. It holds only while the
        // value stays at that place in the table, so it can't outlive reiniciaVariaveis.
        op.lugar = &valorDe(op.slot);
    } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
        op.tipo = OperandoPronto::variavel;
        op.slot = (c >= 'a' ? c - 32 : c) - 'A';
        op.lugar = &valorDe(op.slot);
        t.remove_prefix(1);
    } else if (c == '(') {
        size_t consumido;
        t.remove_prefix(1);
        if (!compilaExpressao(t, op.programa, consumido)) return false;
        t = aparaEsquerda(t.substr(consumido));
        // Has to be checked before rodaExpressao, since a program compiled up to some other token
        // may be incomplete.
        if (t.empty() || t[0] != ')') return false;
        t.remove_prefix(1);
        if (op.programa.temVariavel) {
            op.tipo = OperandoPronto::expressao;
        } else {
            // só constantes: o valor (ou a falha) é sempre o mesmo
            int32_t v;
            // Constant expressions run once, here: "(2*3)" is stored as the constant "6". One that
            // can't be computed makes the compilation fail instead of each evaluation.
            if (!rodaExpressao(op.programa, v)) return false;
            op.tipo = OperandoPronto::constante;
            op.fixo.poeTexto(inteiroParaTexto(v));
            op.fixo.forma();
            op.programa = {};
        }
    } else {
        // número ou texto entre aspas: não dependem do estado
        std::string texto;
        if (!leOperandoVista(t, texto)) return false;
        op.fixo.poeTexto(std::move(texto));
        op.fixo.forma();
        // tipo keeps its initial value, and leOperandoVista has already trimmed the rest, so the
        // trim below isn't needed.
        return true;
    }
    t = aparaVista(t);
    return true;
}

// The result points at the caller's temp and is overwritten when temp is reused. A text variable
// or a refused division gives nullptr.
const Valor* valorDeExpressao(const OperandoPronto& op, Valor& temp) {
    int32_t v;
    if (!rodaExpressao(op.programa, v)) return nullptr;
    temp.poeInteiro(v);
    return &temp;
}

const std::string* valorPronto(const OperandoPronto& op, std::string& temp) {
    Valor v;
    const Valor* r = valorDoOperando(op, v);
    if (!r) return nullptr;
    // A result outside v is returned without copying, so it follows later changes to the variable.
    // v itself dies on return, so its text has to move to the caller's temp first.
    if (r != &v) return &r->texto();
    temp = v.texto();
    return &temp;
}

bool compilaCondicao(std::string_view texto, CondicaoPronta& c, std::string_view& resto) {
    c = CondicaoPronta{};
    std::string_view t = aparaVista(texto);
    if (t.empty()) return false;
    if (t.size() >= 3) {
        std::string tres = maiusculas(t.substr(0, 3));
        // Tested before the operand, which would otherwise read the N as variable N. 0xC3 is Ã in
        // Windows-1252, so both spellings are accepted, in any case.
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
        c.decide = decideGeral;
        return true;
    }
    if (!compilaOperando(t, c.direito)) return false;
    // Comparisons between plain variables and constants leave this false, and they are the ones
    // escolheDecisor may hand to decideSimples, which can't fail.
    c.dependeEstado = c.esquerdo.tipo == OperandoPronto::expressao || c.direito.tipo == OperandoPronto::expressao;
    resto = t;
    escolheDecisor(c);
    return true;
}

}  // namespace rx
