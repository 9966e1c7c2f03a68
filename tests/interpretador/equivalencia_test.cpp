// As linhas prontas têm o mesmo sentido do caminho direto: operandos,
// condições e programas inteiros gerados ao acaso rodam dos dois jeitos.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>

#include "interpreter/cache.h"
#include "interpreter/lista.h"
#include "tests/interpretador/execucao.h"

namespace {

// Runs the same random text through the direct readers and through the compiled forms, and
// requires the same success, the same value and the same leftover text. The operand and condition
// tests compile a text once and then evaluate it under several variable states drawn from this
// table, which mixes empty text, blanks around digits and the 32-bit limits. The last test builds
// whole programs from a seed and runs each one in child processes, with and without the line
// cache. Fixed seeds make a failure repeatable, and the counts at the end of each test fail if the
// generators stop producing useful input.
const char* const valoresVariaveis[] = {"", "0", "5", "-3", "x", " 7", "7 ", "2147483647", "-2147483648", "$1F", "12"};

// Texto de operando ao acaso: pedaços que exercitam a gramática e o que a quebra.
std::string operandoAoAcaso(std::mt19937& g) {
    static const char* const pecas[] = {"(", "(", ")", ")", "*", "/", "+", "-", "-", "1", "7", "0", "2147483647",
                                        "a", "b", "$c", "$d_e", "$", " ", " ", "\"q\"", "%", "x", "(", "2"};
    std::string s;
    int n = 1 + g() % 12;
    for (int i = 0; i < n; ++i) s += pecas[g() % (sizeof pecas / sizeof *pecas)];
    return s;
}

// Nas condições, quase sempre um operando válido.
std::string operandoCondicao(std::mt19937& g) {
    static const char* const validos[] = {"a", "b", "x", "$c", "$D", "\"x\"", "\"X\"", "007", "7", "(a+1)", "(b/a)",
                                          "-3", "\"\"", "\"ab\"\"c\"", "(2*)", "12"};
    // Seven draws in ten come from the table; the other three are random pieces, so conditions
    // that fail to read are compared too.
    if (g() % 10 < 7) return validos[g() % (sizeof validos / sizeof *validos)];
    return operandoAoAcaso(g);
}

void variaveisAoAcaso(std::mt19937& g) {
    const size_t n = sizeof valoresVariaveis / sizeof *valoresVariaveis;
    // Indexes 0, 1 and 23 are the letters A, B and X. The named C and D are separate variables,
    // reached as $c and $d.
    atribui(Variavel{0}, valoresVariaveis[g() % n]);
    atribui(Variavel{1}, valoresVariaveis[g() % n]);
    atribui(Variavel{'X' - 'A'}, valoresVariaveis[g() % n]);
    atribui(variavelNomeada("C"), valoresVariaveis[g() % n]);
    atribui(variavelNomeada("D"), valoresVariaveis[g() % n]);
}

TEST(Equivalencia, OperandoProntoIgualAoDireto) {
    reiniciaInterpretador();
    std::mt19937 g(11);
    int sucessos = 0;
    for (int i = 0; i < 40000; ++i) {
        std::string texto = operandoAoAcaso(g);
        rx::OperandoPronto op;
        std::string_view t = texto;
        // Compiling moves t past the operand, and what remains of it is compared below with what
        // leOperando leaves in args.
        bool compilou = rx::compilaOperando(t, op);
        // o operando pronto roda com vários estados
        for (int k = 0; k < 4; ++k) {
            variaveisAoAcaso(g);
            std::string args = texto, direto;
            bool ok = leOperando(args, direto);
            std::string temp;
            // A null pointer means failure, whether at compile time or at evaluation. temp is
            // declared outside the call so that it outlives the comparison through the pointer.
            const std::string* pronto = compilou ? rx::valorPronto(op, temp) : nullptr;
            ASSERT_EQ(ok, pronto != nullptr) << texto;
            if (!ok) continue;
            ++sucessos;
            ASSERT_EQ(direto, *pronto) << texto;
            ASSERT_EQ(args, std::string(t)) << texto;
        }
    }
    EXPECT_GT(sucessos, 10000);  // o gerador exercita o caminho do sucesso
}

TEST(Equivalencia, CondicaoProntaIgualADireta) {
    reiniciaInterpretador();
    std::mt19937 g(12);
    static const char* const operadores[] = {"=", "<", ">", "<=", ">=", "<>", "==", "*=*", "=*", "*=", "em", "EM", "=<", "!"};
    static const char* const listas[] = {"[l]", "[L]", "[vazia]", "[nao]", "[l", "l"};
    int sucessos = 0;
    for (int i = 0; i < 20000; ++i) {
        // One text in four is negated. The second spelling has no blank after it, so it is glued
        // to the operand, as in NAO7.
        std::string texto = (g() % 4 == 0) ? (g() % 2 ? "não " : "NAO") : "";
        texto += operandoCondicao(g) + " " + operadores[g() % (sizeof operadores / sizeof *operadores)] + " ";
        // After em or EM, three draws in four take a list name, some of them malformed or never
        // created; the remaining draw puts an operand where a list is expected.
        texto += (texto.find("em") != std::string::npos || texto.find("EM") != std::string::npos) && g() % 4
                     ? listas[g() % (sizeof listas / sizeof *listas)]
                     : operandoCondicao(g);
        // A command after the condition makes the leftover text non-empty, so the comparison of
        // args with resto has something to check.
        if (g() % 3 == 0) texto += " escreve 1";
        rx::CondicaoPronta c;
        std::string_view resto;
        bool compilou = rx::compilaCondicao(texto, c, resto);
        for (int k = 0; k < 3; ++k) {
            variaveisAoAcaso(g);
            reiniciaListas();
            // The condition was compiled before these lists existed, so its result has to follow
            // the lists of the current round. In one round out of four there are none, and em must
            // then behave alike on both paths.
            if (g() % 4) {
                ASSERT_TRUE(despachaComando("LISTA", "[l] cria"));
                for (const char* item : {"5", "x", "007"}) {
                    if (g() % 2) {
                        ASSERT_TRUE(despachaComando("LISTA", std::string("[l] adiciona \"") + item + "\""));
                    }
                }
                ASSERT_TRUE(despachaComando("LISTA", "[vazia] cria"));
            }
            std::string args = texto;
            bool verdadeDireta = false, verdadePronta = false;
            bool ok = avaliaCondicao(args, verdadeDireta);
            // The short circuit keeps a condition that did not compile from being evaluated; it
            // simply counts as a failure.
            bool okPronto = compilou && rx::avaliaPronta(c, verdadePronta);
            ASSERT_EQ(ok, okPronto) << texto;
            if (!ok) continue;
            ++sucessos;
            ASSERT_EQ(verdadeDireta, verdadePronta) << texto;
            ASSERT_EQ(args, std::string(resto)) << texto;
        }
    }
    EXPECT_GT(sucessos, 5000);
}

// --- programas ao acaso --------------------------------------------------------------

// Gera um programa com blocos bem formados, sem laço dentro de laço do mesmo
// tipo (a varredura para trás acharia o de dentro) e saltos só para a frente,
// para que quase sempre termine.
class GeradorPrograma {
public:
    // The seed is the only source of randomness, so the program number printed on failure is
    // enough to rebuild the program.
    explicit GeradorPrograma(uint32_t semente) : g_(semente) {}

    std::vector<std::string> gera() {
        linhas_.clear();
        rotulos_ = 0;
        laco_ = 0;
        bloco(0, false, false, 3 + g_() % 8);
        linhas_.push_back("escreve \"fim\" a b $c $d");
        linhas_.push_back(g_() % 2 ? "termina" : "termina mudo");
        // The subroutine sits after termina, so the main flow does not fall into it; it is entered
        // through chama and leaves through retorna.
        linhas_.push_back("@sub");
        linhas_.push_back("soma $d 1");
        linhas_.push_back("retorna");
        // rótulos pedidos que ainda faltam ficam no fim
        for (int r = rotulosFeitos_; r < rotulos_; ++r) linhas_.push_back("@r" + std::to_string(r));
        // The other counters are zeroed on entry, but this one is zeroed after its last use, so
        // that another call starts again at @r0.
        rotulosFeitos_ = 0;
        return linhas_;
    }

private:
    std::string variavel() {
        static const char* const v[] = {"a", "b", "$c", "$d", "A", "$C"};
        // The 6 is the length of the table and has to change with it; the same holds for the 15
        // and the 10 in the two methods below.
        return v[g_() % 6];
    }
    std::string valor() {
        static const char* const v[] = {"0", "1", "3", "-2", "\"x\"", "\"\"", "007", "a", "$c", "(a+1)", "(b*2-1)",
                                        "($c/b)", "(a)", "\"ab\"", "$D"};
        return v[g_() % 15];
    }
    std::string condicao() {
        static const char* const op[] = {"=", "<", ">", "<>", "<=", ">=", "==", "=*", "*=*", "*="};
        std::string c = g_() % 5 == 0 ? "não " : "";
        if (g_() % 8 == 0) return c + valor() + " em [l]";
        return c + valor() + " " + op[g_() % 10] + " " + valor();
    }
    std::string simples() {
        switch (g_() % 12) {
            case 0: return "seja " + variavel() + " " + valor();
            case 1: return "soma " + variavel() + " " + std::to_string(g_() % 5);
            case 2: return "subtrai " + variavel() + " 1";
            case 3: return "escreve \"v \" a \" \" b \" \" $c";
            case 4: return "concatena " + variavel() + " \"z\"";
            case 5: return "lista [l] adiciona " + valor();
            case 6: return "cmd \"soma a 1\"";
            case 7: return "chama @sub";
            // Reserves a label number without placing the label. It is written later by
            // rotuloPendente or at the end of gera, which is what makes the jump go forward; it
            // may land inside another block.
            case 8: return "desvia @r" + std::to_string(rotulos_++);
            case 9: return "se " + condicao() + " " + (g_() % 2 ? "escreve \"s\"" : "soma b 1");
            case 10: return "multiplica " + variavel() + " 2";
            default: return "seja $d (a*2)";
        }
    }
    void rotuloPendente() {
        // Places at most one label per call, in the order they were requested. With rotulos_ at 3
        // and rotulosFeitos_ at 1, the next one is @r1.
        if (rotulosFeitos_ < rotulos_ && g_() % 2) linhas_.push_back("@r" + std::to_string(rotulosFeitos_++));
    }
    void bloco(int fundo, bool emEnquanto, bool emRepete, int n) {
        for (int i = 0; i < n; ++i) {
            rotuloPendente();
            // From depth 3 on only simple commands are chosen, which bounds the recursion.
            int escolha = fundo >= 3 ? 0 : static_cast<int>(g_() % 6);
            if (escolha <= 2) {
                linhas_.push_back(simples());
            } else if (escolha == 3) {
                linhas_.push_back("se " + condicao());
                // The flags go down unchanged, so a loop nested inside a se still knows which
                // kinds of loop surround it.
                bloco(fundo + 1, emEnquanto, emRepete, 1 + g_() % 3);
                if (g_() % 2) {
                    linhas_.push_back(g_() % 2 ? "senão" : "SENAO");
                    bloco(fundo + 1, emEnquanto, emRepete, 1 + g_() % 3);
                }
                linhas_.push_back(g_() % 4 ? "fim se" : "FIM  SE");
            } else if (escolha == 4 && !emEnquanto) {
                // contador próprio que nenhum outro comando muda
                std::string k = "k" + std::to_string(laco_++);
                linhas_.push_back("seja $" + k + " 0");
                linhas_.push_back("enquanto $" + k + " < " + std::to_string(1 + g_() % 3));
                // The counter grows before the body, so a forward jump inside the body cannot skip
                // the increment and keep the loop alive.
                linhas_.push_back("soma $" + k + " 1");
                bloco(fundo + 1, true, emRepete, 1 + g_() % 3);
                linhas_.push_back("fim enquanto");
            } else if (escolha == 5 && !emRepete) {
                std::string r = "$r" + std::to_string(laco_++);
                // The count goes from 0 to 2, so a repete whose body should not run at all is
                // covered as well.
                linhas_.push_back("repete " + r + " " + std::to_string(g_() % 3));
                bloco(fundo + 1, emEnquanto, true, 1 + g_() % 3);
                linhas_.push_back("fim repete");
            } else {
                linhas_.push_back(simples());
            }
        }
    }

    std::mt19937 g_;
    std::vector<std::string> linhas_;
    int rotulos_ = 0, rotulosFeitos_ = 0, laco_ = 0;
};

// Roda num processo filho (um laço sem fim não prende o teste); devolve a
// saída e as variáveis, ou "" quando o tempo acabou.
std::string rodaNoFilho(const std::vector<std::string>& linhas, bool cache) {
    char modelo[] = "/tmp/equivalenciaXXXXXX";
    int fd = mkstemp(modelo);
    if (fd < 0) return "erro mkstemp";
    pid_t pid = fork();
    if (pid == 0) {
        // With the default action, the alarm signal kills the child after one second. The parent
        // then sees that it did not exit normally and returns "".
        alarm(1);
        std::vector<std::string> inicio = {"seja a 1", "seja b 2", "seja $c \"3\"", "seja $d 0", "lista [l] cria"};
        std::vector<std::string> todas = inicio;
        todas.insert(todas.end(), linhas.begin(), linhas.end());
        Execucao e = rodaLinhas(todas, cache);
        std::ostringstream s;
        s << (e.ok ? "ok\n" : "erro\n") << e.saida;
        for (const auto& [nome, valor] : e.valores) s << nome << "=" << valor << "\n";
        std::string texto = s.str();
        // _exit skips the exit handlers and the stdio buffers inherited from the parent, which
        // would otherwise be run or written twice. A short write also ends in a non-zero status.
        if (write(fd, texto.data(), texto.size()) != static_cast<ssize_t>(texto.size())) _exit(3);
        _exit(0);
    }
    close(fd);
    int estado = 0;
    waitpid(pid, &estado, 0);
    // The file is read only after waitpid, when the child has finished writing.
    std::ifstream f(modelo);
    std::stringstream conteudo;
    conteudo << f.rdbuf();
    std::remove(modelo);
    if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0) return "";
    return conteudo.str();
}

TEST(Equivalencia, ProgramasAoAcasoRodamIgualComESemCache) {
    int normais = 0, comparados = 0;
    for (uint32_t semente = 1; semente <= 150; ++semente) {
        std::vector<std::string> programa = GeradorPrograma(semente).gera();
        std::string comCache = rodaNoFilho(programa, true);
        std::string semCache = rodaNoFilho(programa, false);
        // If only one side ran out of time, the program is still compared, and the empty text
        // makes the assertion fail.
        if (comCache.empty() && semCache.empty()) continue;  // os dois não terminaram
        ++comparados;
        std::string texto;
        for (size_t i = 0; i < programa.size(); ++i) texto += std::to_string(i + 6) + ": " + programa[i] + "\n";
        ASSERT_EQ(comCache, semCache) << "programa " << semente << ":\n" << texto;
        if (comCache.rfind("ok\n", 0) == 0) ++normais;
    }
    EXPECT_GT(comparados, 140);
    EXPECT_GT(normais, 40);  // boa parte chega ao fim sem erro
}

}  // namespace
