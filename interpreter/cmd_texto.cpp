// Comandos de texto e aritmética: SEJA com as funções de valor, SOMA,
// SUBTRAI, MULTIPLICA, DIVIDE, CONCATENA, COPIA, DELETA, SUBSTITUI, as
// conversões ANSI/UTF-8 e RANDOMIZA.
#include <chrono>
#include <cstdio>

#include "console/escritaFalada.h"
#include "interpreter/interno.h"
#include "platform/relogio/relogio.h"
#include "platform/texto/texto.h"
#include "speech/ovfala.h"

namespace rx {

namespace {

uint32_t semente = 0;  // a mesma em toda execução até RANDOMIZA

// The table starts on Sunday because it is indexed by diaSemana % 7. Entries go through ansi()
// before they reach a script variable.
const char* const nomesDias[] = {"Domingo", "Segunda", "Terça", "Quarta", "Quinta", "Sexta", "Sábado"};

std::string doisDigitos(int n) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", n);
    return b;
}

// Funções sem argumento: o texto inteiro é a palavra.
bool funcaoSemArgumento(const std::string& palavra, std::string& valor) {
    // The count comes first, then each parameter with a blank before it: parameters a and b give
    // "2 a b", and no parameters give "0".
    if (palavra == "PARAMS") {
        valor = std::to_string(E.parametros.size());
        for (const std::string& p : E.parametros) valor += ' ' + p;
        return true;
    }
    if (palavra == "CRLF") {
        valor = "\r\n";
        return true;
    }
    // Unknown words leave here before the clock is read, which is what lets the last else below
    // stand for TEMPO alone.
    if (palavra != "DATA" && palavra != "HORA" && palavra != "DIA" && palavra != "TEMPO") return false;
    Instante a = agora();
    if (palavra == "DATA") {
        valor = doisDigitos(a.dia) + "/" + doisDigitos(a.mes) + "/" + std::to_string(a.ano);
    } else if (palavra == "HORA") {
        valor = doisDigitos(a.hora) + ":" + doisDigitos(a.minuto) + ":" + doisDigitos(a.segundo);
    } else if (palavra == "DIA") {
        valor = ansi(nomesDias[a.diaSemana % 7]);
    } else {
        // Weekday difference from the starting day, wrapped into 0 to 6: a start on day 6 read on
        // day 0 gives -6, then 1, so 24 hours are added before the starting time is subtracted.
        // The whole count is in hundredths of a second.
        int d = a.diaSemana - E.diaInicio;
        if (d < 0) d += 7;
        int64_t agoraCent = ((((static_cast<int64_t>(a.hora) + 24 * d) * 60 + a.minuto) * 60 + a.segundo) * 100) +
                            a.milissegundo / 10;
        valor = inteiroParaTexto(agoraCent - E.inicio);
    }
    return true;
}

// Shared by cmdSeja and ehFuncaoDeValor. A name added here also needs its own branch in
// funcaoComArgumento, where the final else treats whatever is left as ASC.
const char* const funcoesComArgumento[] = {"TAMANHO", "MAIUSC", "TRIM", "POS", "RAND", "PALAVRA", "CHR", "ASC"};

// Drops n - 1 leading words, trimming the rest each time so that a run of blanks counts as one
// separator: n = 2 on "um  dois tres" gives "dois". Asking past the last word gives an empty
// string.
std::string palavraN(int32_t n, std::string b) {
    for (int32_t i = 1; i < n && !b.empty(); ++i) {
        size_t p = b.find(' ');
        if (p == std::string::npos) b.clear();
        else b = apara(std::string_view(b).substr(p + 1));
    }
    size_t p = b.find(' ');
    if (p != std::string::npos) b.resize(p);
    return b;
}

// Turns "#65" into "A". Three leading 0/1 digits right before the "#" are discarded, so "010#65"
// gives the same result. A code that starts with 0 or is not a number gives an empty string, and
// only the low byte is kept: 321 also gives "A".
std::string caractereDoCodigo(std::string b) {
    if (b.size() > 4 && b[3] == '#' && (b[0] == '0' || b[0] == '1') && (b[1] == '0' || b[1] == '1') &&
        (b[2] == '0' || b[2] == '1'))
        b.erase(0, 3);
    if (b.empty() || b[0] != '#') return {};
    b.erase(0, 1);
    int32_t n;
    if (b.empty() || b[0] == '0' || !textoParaInteiro(b, n)) return {};
    return std::string(1, static_cast<char>(n & 0xFF));
}

// Função com argumento: args já sem a palavra e o branco.
bool funcaoComArgumento(std::string_view nome, std::string& args, std::string& valor) {
    std::string a, b;
    bool doisOperandos = nome == "POS" || nome == "PALAVRA";
    // For the two-operand functions, a is the text sought (POS) or the word number (PALAVRA), and
    // b is the text examined. Anything left after the last operand makes the function fail.
    if (doisOperandos && !leOperando(args, a)) return false;
    if (!leOperando(args, b) || !args.empty()) return false;
    if (nome == "TAMANHO") {
        valor = std::to_string(b.size());
    } else if (nome == "MAIUSC") {
        valor = maiusculas(b);
    } else if (nome == "TRIM") {
        valor = apara(b);
    } else if (nome == "POS") {
        // Positions count from 1 and 0 means not found: "na" in "banana" gives 3. The empty search
        // text is handled apart because find would report a match at the start.
        size_t p = a.empty() ? std::string::npos : b.find(a);
        valor = p == std::string::npos ? "0" : std::to_string(p + 1);
    } else if (nome == "RAND") {
        int32_t n;
        if (!textoParaInteiro(b, n) || n < 0) return false;
        // RAND 0 answers 0 without advancing the seed; any other n gives 0 to n - 1.
        valor = std::to_string(n == 0 ? 0u : proximoAleatorio(static_cast<uint32_t>(n)));
    } else if (nome == "PALAVRA") {
        int32_t n;
        if (!textoParaInteiro(a, n) || n < 1) return false;
        valor = palavraN(n, std::move(b));
    } else if (nome == "CHR") {
        valor = caractereDoCodigo(std::move(b));
    } else {  // ASC
        // Defined for exactly one byte, otherwise empty. The unsigned cast keeps bytes above 127
        // from coming out negative.
        valor = b.size() == 1 ? "#" + std::to_string(static_cast<unsigned char>(b[0])) : std::string();
    }
    return true;
}

bool cmdSeja(std::string& args) {
    Variavel d;
    if (!leDestino(args, d) || args.empty()) return false;
    if (args[0] == '=') {
        args = apara(std::string_view(args).substr(1));
        if (args.empty()) return false;
    }
    // The uppercase copy serves only to recognise the function name; operands are read from args,
    // which keeps its original case.
    std::string maiusculo = maiusculas(args);
    std::string valor;
    // Tried first, and only matches when the word is the whole remaining text. Next come the
    // functions with a prefix, and last a plain operand.
    if (funcaoSemArgumento(maiusculo, valor)) {
        atribui(d, std::move(valor));
        return true;
    }
    for (const char* f : funcoesComArgumento) {
        std::string prefixo = std::string(f) + " ";
        if (maiusculo.compare(0, prefixo.size(), prefixo) != 0) continue;
        args = apara(std::string_view(args).substr(prefixo.size()));
        if (!funcaoComArgumento(f, args, valor)) return false;
        atribui(d, std::move(valor));
        return true;
    }
    // The destination is assigned before leftover text is checked, so a false return here can
    // follow a completed assignment.
    if (!leOperando(args, valor)) return false;
    atribui(d, std::move(valor));
    return args.empty();
}

// Variável e um operando numérico.
bool leVariavelENumero(std::string& args, Variavel& v, int32_t& n) {
    std::string texto;
    if (!leDestino(args, v) || args.empty()) return false;
    return leOperando(args, texto) && textoParaInteiro(texto, n);
}

// Unlike the other three operations, SOMA accepts a value that is not a number: somaNoValor then
// adds to the digits at its end.
bool cmdSoma(std::string& args) {
    Variavel v;
    int32_t n;
    if (!leVariavelENumero(args, v, n)) return false;
    return somaNoValor(valorDe(v.indice), n);
}

// Both the current value and the operand must be integers. The variable is written only after
// fazConta succeeds, so a division by zero leaves it as it was.
bool aritmetica(std::string& args, Conta conta) {
    Variavel v;
    int32_t atual, n, r;
    std::string texto;
    if (!leDestino(args, v) || args.empty()) return false;
    if (!valorDe(v.indice).inteiro(atual)) return false;
    if (!leOperando(args, texto) || !textoParaInteiro(texto, n)) return false;
    if (!fazConta(conta, atual, n, r)) return false;
    valorDe(v.indice).poeInteiro(r);
    return args.empty();
}

bool cmdSubtrai(std::string& args) { return aritmetica(args, Conta::subtrai); }
bool cmdMultiplica(std::string& args) { return aritmetica(args, Conta::multiplica); }
bool cmdDivide(std::string& args) { return aritmetica(args, Conta::divide); }

bool cmdConcatena(std::string& args) {
    Variavel v;
    std::string valor;
    if (!leDestino(args, v) || !leOperando(args, valor) || !args.empty()) return false;
    std::string& atual = valorDe(v.indice).mudaTexto();
    // The joined size is checked before appending, so a refused CONCATENA does not alter the text.
    if (!valorCabe(atual.size() + valor.size())) return false;
    atual += valor;
    return true;
}

// Operando numérico com os brancos das pontas tirados.
bool leNumeroAparado(std::string& args, int32_t& n) {
    std::string texto;
    return leOperando(args, texto) && textoParaInteiro(apara(texto), n);
}

bool cmdCopia(std::string& args) {
    Variavel destino, origem;
    int32_t de, ate;
    if (!leDestino(args, destino) || !leDestino(args, origem)) return false;
    if (!leNumeroAparado(args, de) || !leNumeroAparado(args, ate)) return false;
    const std::string& s = valorVariavel(origem);
    // Both ends are inclusive and count from 1: 2 to 4 of "abcdef" gives "bcd". The length uses
    // the start as given, before it is raised to 1, so -1 to 3 copies five characters. The 64-bit
    // arithmetic keeps extreme bounds from overflowing.
    int64_t conta = static_cast<int64_t>(ate) - de + 1;
    int64_t inicio = de < 1 ? 1 : de;
    // Built apart from s, which is a reference to the source value, so the destination may be the
    // same variable.
    std::string r;
    if (conta > 0 && inicio <= static_cast<int64_t>(s.size())) {
        int64_t resta = static_cast<int64_t>(s.size()) - inicio + 1;
        r = s.substr(static_cast<size_t>(inicio - 1), static_cast<size_t>(conta < resta ? conta : resta));
    }
    atribui(destino, std::move(r));
    return true;
}

// The second number is a length, not an end position as in COPIA: 2 and 3 on "abcdef" leave "aef".
// A start outside the text or a length of zero or less changes nothing and still succeeds; a
// length past the end is cut by erase.
bool cmdDeleta(std::string& args) {
    Variavel v;
    int32_t de, conta;
    if (!leDestino(args, v) || !leNumeroAparado(args, de) || !leNumeroAparado(args, conta)) return false;
    std::string& s = valorDe(v.indice).mudaTexto();
    if (de < 1 || static_cast<size_t>(de) > s.size() || conta <= 0) return true;
    s.erase(static_cast<size_t>(de - 1), static_cast<size_t>(conta));
    return true;
}

bool cmdSubstitui(std::string& args) {
    Variavel v;
    std::string velho, novo;
    if (!leDestino(args, v) || !leOperando(args, velho) || !leOperando(args, novo)) return false;
    std::string r;
    // A false result here means the size limit was exceeded. Passing an oversized length to
    // valorCabe gives this case the same outcome as any other value that is too large.
    if (!substituiDaDireita(valorVariavel(v), velho, novo, r)) return valorCabe(maxValor + 1);
    atribui(v, std::move(r));
    return true;
}

bool converte(std::string& args, bool paraUtf8) {
    // The same argument is read twice, from a copy as a value and from args as a destination, so
    // it must be a variable.
    std::string valor, copia = args;
    Variavel v;
    if (!leOperando(copia, valor) || !leDestino(args, v)) return false;
    std::string r;
    if (paraUtf8) r = ansiParaUtf8(valor);
    else utf8ParaAnsi(valor, r);  // mal formado: vazio
    if (!valorCabe(r.size())) return false;
    atribui(v, std::move(r));
    return true;
}

bool cmdAnsiParaUtf8(std::string& args) { return converte(args, true); }
bool cmdUtf8ParaAnsi(std::string& args) { return converte(args, false); }

bool cmdRandomiza(std::string& args) {
    if (!args.empty()) return false;
    auto t = std::chrono::system_clock::now().time_since_epoch();
    // The cast keeps the low 32 bits of the microsecond count, the part that changes fastest.
    semeiaAleatorio(static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(t).count()));
    return true;
}

}  // namespace

// Expects m already in uppercase. The words without argument repeat the list in funcaoSemArgumento
// and must be kept in step with it.
bool ehFuncaoDeValor(std::string_view m) {
    if (m == "PARAMS" || m == "DATA" || m == "CRLF" || m == "HORA" || m == "DIA" || m == "TEMPO") return true;
    for (const char* f : funcoesComArgumento) {
        std::string prefixo = std::string(f) + " ";
        if (m.substr(0, prefixo.size()) == prefixo) return true;
    }
    return false;
}

bool fazConta(Conta conta, int32_t atual, int32_t n, int32_t& r) {
    switch (conta) {
        case Conta::subtrai: r = subtraiVolta(atual, n); return true;
        case Conta::multiplica: r = multiplicaVolta(atual, n); return true;
        case Conta::divide:
            if (n == 0) {
                escreveLinhaFala(ansi("Divisão por zero"));
                return false;
            }
            return divideSeguro(atual, n, r);  // o menor inteiro por -1 não cabe
    }
    return false;
}

// Adds n to the number that ends the text: "arq9" plus 1 becomes "arq10", "x-1" plus 1 becomes
// "x0". With no digits at the end the tail counts as 0, so "arq" plus 5 becomes "arq5". On failure
// s is untouched.
bool somaNoFim(std::string& s, int32_t n) {
    // cauda: os dígitos do fim, com o sinal de menos logo antes deles
    size_t i = s.size();
    while (i > 0 && s[i - 1] >= '0' && s[i - 1] <= '9') --i;
    size_t fimCabeca = (i > 0 && s[i - 1] == '-') ? i - 1 : i;
    std::string_view cauda = std::string_view(s).substr(fimCabeca);
    int32_t valor = 0;
    if (cauda != "" && cauda != "-") {
        // uma cauda fora dos 32 bits não é um número: a soma falha
        if (!textoParaInteiro(cauda, valor)) return false;
    }
    char b[16];
    // to_chars writes no terminator, so the digits are appended by range up to r.ptr.
    auto r = std::to_chars(b, b + sizeof b, somaVolta(valor, n));
    s.resize(fimCabeca);
    s.append(b, r.ptr);
    return true;
}

bool somaNoValor(Valor& v, int32_t n) {
    // número inteiro (decimal, talvez com zeros à esquerda): a cauda é o texto todo
    Valor::Forma f = v.forma();
    if (f == Valor::Forma::canonica || f == Valor::Forma::digitos) {
        v.poeInteiro(somaVolta(v.inteiroJaVisto(), n));
        return true;
    }
    return somaNoFim(v.mudaTexto(), n);
}

// Scans from right to left, and a match may use text inserted by an earlier one: replacing "ab"
// with "b" in "aab" first gives "ab", then "b". An empty velho matches at every position, so "ab"
// with "x" becomes "xaxbx". Returns false only when the result would pass maxValor.
bool substituiDaDireita(const std::string& valor, const std::string& velho, const std::string& novo,
                        std::string& r) {
    // Valor atual = valor[0, q) + direita; direita guardada ao contrário para
    // crescer pela frente. A janela em s pode entrar no texto já inserido.
    const size_t L = velho.size();
    if (L > valor.size()) {
        r = valor;
        return true;
    }
    std::string direitaInvertida;
    size_t q = valor.size();
    auto caractere = [&](size_t idx) -> char {
        if (idx < q) return valor[idx];
        // The first character of the right part is the last one stored, so indexes from q onward
        // are read backwards from the end.
        return direitaInvertida[direitaInvertida.size() - 1 - (idx - q)];
    };
    // p counts from 1 so that the unsigned loop can stop at 0 without wrapping; the length test
    // above keeps the starting value valid.
    for (size_t p = valor.size() - L + 1; p >= 1; --p) {
        size_t s = p - 1;
        // After a replacement shorter than velho, the window can reach beyond the current text; it
        // must move left before it can be compared.
        if (s + L > q + direitaInvertida.size()) continue;
        bool igual = true;
        for (size_t k = 0; k < L && igual; ++k) igual = caractere(s + k) == velho[k];
        if (!igual) continue;
        if (s + L <= q) {
            // o que ficava entre a janela e a direita passa para a direita
            direitaInvertida.append(valor.rbegin() + static_cast<std::ptrdiff_t>(valor.size() - q),
                                    valor.rbegin() + static_cast<std::ptrdiff_t>(valor.size() - s - L));
        } else {
            // The window overlaps the right part by s + L - q characters. Those are its first
            // ones, hence the last stored, and resize removes them.
            direitaInvertida.resize(direitaInvertida.size() - (s + L - q));
        }
        // quando cada troca cresce o texto, para antes de passar do limite
        if (novo.size() > L && s + direitaInvertida.size() + novo.size() > maxValor) return false;
        direitaInvertida.append(novo.rbegin(), novo.rend());
        q = s;
    }
    r = valor.substr(0, q);
    r.append(direitaInvertida.rbegin(), direitaInvertida.rend());
    return true;
}

void semeiaAleatorio(uint32_t s) { semente = s; }

// The seed advances modulo 2^32, and the high half of seed times limite scales it to 0 up to
// limite - 1. From seed 0 with limite 100, the first two results are 0 and 3.
uint32_t proximoAleatorio(uint32_t limite) {
    semente = semente * 134775813u + 1u;
    return static_cast<uint32_t>((static_cast<uint64_t>(semente) * limite) >> 32);
}

void reiniciaAleatorio() { semente = 0; }

// No restart hook is registered here; the seed returns to zero through reiniciaAleatorio.
void registraComandosTexto() {
    registraComando("SEJA", cmdSeja);
    registraComando("SOMA", cmdSoma);
    registraComando("SUBTRAI", cmdSubtrai);
    registraComando("MULTIPLICA", cmdMultiplica);
    registraComando("DIVIDE", cmdDivide);
    registraComando("CONCATENA", cmdConcatena);
    registraComando("COPIA", cmdCopia);
    registraComando("DELETA", cmdDeleta);
    registraComando("SUBSTITUI", cmdSubstitui);
    registraComando("RANDOMIZA", cmdRandomiza);
    registraComando("ANSIPARAUTF8", cmdAnsiParaUtf8);
    registraComando("UTF8PARAANSI", cmdUtf8ParaAnsi);
}

}  // namespace rx
