// Regras de letra para som: os contextos, a marca da tônica, as exceções, a
// ligação entre palavras e as regras de verdade (data/marelatts) em palavras
// escolhidas para passar por cada uma.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/caminhos/caminhos.h"
#include "tts/uttsExcessoes.h"
#include "tts/uttsInic.h"
#include "tts/uttsPortug.h"
#include "tts/uttsPreproc.h"
#include "tts/uttsProsodia.h"
#include "tts/uttsTonica.h"

namespace {

using V = std::vector<std::string>;

// Uma regra para cada símbolo de contexto e o caso geral de cada letra.
const char* const regrasTeste =
    "; comentário\n"
    "(A)=a|\n"
    "(B)#=B1|\n(B)=b|\n"
    "(C)%=C1|\n(C)=c|\n"
    "(D)&=D1|\n(D)=d|\n"
    "(E)*=E1|\n(E)=e|\n"
    "(F)+=F1|\n(F)=f|\n"
    "(G)[=G1|\n(G)=g|\n"
    "(H)\\%=H1|\n(H)=h|\n"
    "#(I)=I1|\n(I)=i|\n"
    "%(J)=J1|\n(J)=j|\n"
    "](K)=K1|\n(K)=k|\n"
    "_(L)=L1|\n(L)=l|\n"
    "|(M)=M1|\n(M)=m|\n"
    "(PQ)=p&q|\n"
    "(O)=o|\n"
    "(R)%=r2|\n(R)=r|\n"
    "(S)%=s2|\n(S)=s|\n"
    "(T)=|\n"
    "(V)=aaaa&bbbb&cccc|\n"
    "(X)=x&y&z&w|\n"
    "(UU)=uu|\n"
    "\n"                 // meio vazio: não é guardada
    "sem parenteses\n";  // idem

V regras(const std::string& palavra, int tonica = 0) {
    V r;
    aplicaRegras(palavra, tonica, r);
    return r;
}

class Regras : public ::testing::Test {
protected:
    void SetUp() override {
        carregaRegrasMotorTexto(regrasTeste);
        carregaExcecoesMotorTexto("casa=kaza\n\xE1gua=\xE1gwa\n");
    }
    void TearDown() override {
        liberaRegrasMotor();
        liberaExcecoesMotor();
    }
};

TEST_F(Regras, Contextos) {
    struct Caso {
        const char* palavra;
        V fonemas;  // sem a linha vazia do fim
    };
    const Caso casos[] = {
        {"BA", {"B1", "a"}},   {"BS", {"b", "s2"}},          // # vogal
        {"AC", {"a", "C1"}},   {"CA", {"c", "a"}},           // % fim
        {"DL", {"D1", "l"}},   {"DA", {"d", "a"}},           // & soante
        {"ES", {"E1", "s2"}},  {"EL", {"e", "L1"}},          // * consoante que não é L nem R, sem andar
        {"E", {"e"}},          {"FE", {"F1", "e"}},          // + vogal anterior
        {"FA", {"f", "a"}},    {"GS", {"G1", "s2"}},         // [ fim ou consoante que não é H
        {"G", {"G1"}},         {"GH", {"g", "H1"}},          //
        {"HS", {"H1", "s2"}},  {"HA", {"h", "a"}},           // \ S opcional
        {"AI", {"a", "I1"}},   {"I", {"i"}},                 // # à esquerda
        {"J", {"J1"}},         {"AJ", {"a", "j"}},           // % começo
        {"AK", {"a", "K1"}},   {"IK", {"i", "k"}},           // ] vogal posterior
        {"L", {"L1"}},         {"AL", {"a", "L1"}},          // _ começo ou vogal
        {"SL", {"s", "l"}},    {"NM", {"M1"}},               // | N R S; N sem regra: nada
        {"AM", {"a", "m"}},    {"PQ", {"p", "q"}},           // & separa fonemas
        {"TA", {"a"}},         {"UU", {"uu"}},               // saída vazia; meio de duas letras
        {"V", {"aaaa", "bbbb", "c"}},                        // só 11 caracteres da saída
    };
    for (const auto& c : casos) {
        V esperado = c.fonemas;
        esperado.push_back("");  // toda palavra termina com uma linha vazia
        EXPECT_EQ(regras(c.palavra), esperado) << c.palavra;
    }
    EXPECT_EQ(numeroRegrasMotor(), 35u);
}

TEST_F(Regras, MarcaDaTonica) {
    struct Caso {
        const char* palavra;
        int tonica;
        V fonemas;
    };
    const Caso casos[] = {
        {"BABA", 2, {"B1", ">a", "B1", "a", ""}},
        {"XO", 1, {">x", "y", "z", "w", "o", ""}},  // a marca vai no primeiro pedaço
        {"ZA", 1, {">a", ""}},                      // Z sem regra: a marca passa adiante
        {"TA", 1, {">a", ""}},                      // saída vazia: idem
        {"BABA", 0, {"B1", "a", "B1", "a", ""}},
        {"BABA", 9, {"B1", "a", "B1", "a", ""}},
    };
    for (const auto& c : casos) EXPECT_EQ(regras(c.palavra, c.tonica), c.fonemas) << c.palavra << " " << c.tonica;
}

TEST_F(Regras, ExcecoesEAtonas) {
    EXPECT_EQ(numeroExcecoesMotor(), 2u);
    ASSERT_NE(buscaExcecao("\xC1GUA"), nullptr);  // minúsculas guardadas em maiúsculas, acentos também
    EXPECT_EQ(*buscaExcecao("\xC1GUA"), "\xC1GWA");
    EXPECT_EQ(converteExcecao("CASA"), "KAZA");
    EXPECT_EQ(converteExcecao("CASAS"), "KAZAS");  // o plural acha o singular
    EXPECT_EQ(converteExcecao("CASASM"), "KAZASM");
    EXPECT_EQ(converteExcecao("MESAS"), "MESAS");
    EXPECT_EQ(converteExcecao("S"), "S");
    for (const char* p : {"A", "DE", "POR", "DAS", "DOS", "COM", "N\xC3O", "SIM"}) EXPECT_TRUE(palavraAtona(p)) << p;
    for (const char* p : {"CASA", "NAO", "PORTA"}) EXPECT_FALSE(palavraAtona(p)) << p;
}

TEST_F(Regras, ListaELigacao) {
    // "mar" termina em r2, "as" em s2: antes de vogal viram r e z
    const V lista = converteLista({"555|", "565|mar", "565|ara", "555|,", "565|as", "565|ilha", "565|sim", "555|."});
    const V esperado = {";555|", "__", "", ";565|mar", "m", ">a", "r", "", ";565|ara", ">a", "r", "a", "",
                        ";555|,", "_,", ";565|as", "a", "z", "", ";565|ilha", ">i", "L1", "h", "a", "",
                        ";565|sim", "s", "i", "m", "", ";555|.", "_.", "__"};
    EXPECT_EQ(lista, esperado);
    // sem vogal depois, ficam
    EXPECT_EQ(converteLista({"565|mar", "565|sol"})[3], "r2");
}

// As regras de verdade.
class RegrasDoMotor : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(carregaRegrasMotor(caminhoWindows(std::string(PASTA_DADOS_MOTOR) + "/portug.nrl")));
        ASSERT_TRUE(carregaExcecoesMotor(caminhoWindows(std::string(PASTA_DADOS_MOTOR) + "/portug.exc")));
    }
    void TearDown() override {
        liberaRegrasMotor();
        liberaExcecoesMotor();
    }
};

// Fonemas de uma palavra como o motor os dá, sem o "¨" das consoantes.
std::string transcreve(const std::string& palavraAnsi) {
    std::string r;
    for (std::string l : converteLista({"555|" + palavraAnsi})) {
        if (l.empty() || l[0] == ';' || l == "__") continue;
        std::string limpa;
        for (char c : l)
            if (static_cast<unsigned char>(c) != 0xA8) limpa += c;
        r += (r.empty() ? "" : " ") + limpa;
    }
    return r;
}

TEST_F(RegrasDoMotor, Palavras) {
    struct Caso {
        const char* palavra;
        const char* fonemas;
    };
    const Caso casos[] = {
        {"casa", "k >a z a"},                  // s entre vogais
        {"gato", "g >a t w"},                  // o final
        {"cidade", "s i d >a d y"},            // c antes de i, e final
        {"pente", "p >en t y"},                // en antes de consoante
        {"campo", "k >@ p w"},                 // am antes de consoante
        {"cama", "k >@ m a"},                  // a tônico antes de m
        {"m\xE3""e", "m >@ y"},                // ãe
        {"p\xE3o", "p >@ w"},                  // ão
        {"falam", "f >a l @ w"},               // am final
        {"bem", "b >en y"},                    // em final
        {"tamb\xE9m", "t @ b >en y"},          // ém final
        {"homens", ">o m en y s2"},          // h mudo, ens final
        {"p\xF5""e", "p >on y"},               // õe
        {"bom", "b >on"},                      // om final
        {"algum", "a w g >un"},                // l antes de consoante, um final
        {"sim", "s in"},                       // átona: sem marca
        {"carro", "k >a rr w"},                // rr
        {"rato", "rr >a t w"},                 // r inicial
        {"honra", ">on rr a"},                 // r depois de n
        {"caro", "k >a r w"},                  // r entre vogais
        {"mar", "m >a r2"},                    // r final
        {"arte", ">a r2 t y"},                 // r antes de consoante
        {"pasta", "p >a s2 t a"},              // s antes de consoante
        {"casas", "k >a z a s2"},              // s final
        {"nascer", "n a s >e r2"},             // sc antes de e
        {"chave", "x >a v y"},                 // ch
        {"hoje", ">o j y"},                    // h mudo, j
        {"gente", "j >en t y"},                // g antes de e
        {"filho", "f >i lh w"},                // lh
        {"ninho", "n >i nh w"},                // nh
        {"quilo", "k >i l w"},                 // qu antes de i
        {"quase", "k w >a z y"},               // qu antes de a
        {"\xE1gua", ">a g w a"},               // gu antes de vogal
        {"guitarra", "g i t >a rr a"},         // gu antes de i
        {"peixe", "p >e y x y"},               // ei, x depois de i
        {"pai", "p >a y"},                     // ditongo
        {"exame", "e z >@ m y"},               // ex + vogal
        {"explicar", "e s2 p l i k >a r2"},    // ex + consoante
        {"excelente", "e s e l >en t y"},      // exc + e
        {"xadrez", "x a d r >e s2"},           // x inicial, z final
        {"t\xE1xi", "t >a k s i"},             // exceção
        {"sexo", "s >ee k s w"},               // exceção
        {"portas", "p >oo r2 t a s2"},         // plural de exceção
        {"alto", ">a w t w"},                  // l antes de consoante
        {"caf\xE9", "k a f >ee"},              // é
        {"voc\xEA", "v o s >e"},               // ê
        {"av\xF3", "a v >oo"},                 // ó
        {"ci\xFAme", "s i >u m y"},            // ú
        {"ca\xE7""a", "k >a s a"},             // ç
    };
    for (const auto& c : casos) EXPECT_EQ(transcreve(c.palavra), c.fonemas) << c.palavra;
}

}  // namespace
