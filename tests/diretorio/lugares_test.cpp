// Os lugares no texto da pesquisa do diretório aberto: estados com e sem
// acento, siglas, países em português, preposições e as palavras que ficam.
#include <gtest/gtest.h>

#include <string>

#include "net/lugaresDiretorio.h"
#include "platform/texto/texto.h"

namespace {

struct CasoLugar {
    const char* texto;      // UTF-8 no fonte; vai em ANSI, como o script o manda
    const char* palavras;   // o que sobra para o nome e a etiqueta
    const char* estado;     // como o diretório o escreve
    const char* pais;
    const char* onde;
};

}  // namespace

TEST(LugaresDaPesquisa, EstadosPaisesSiglasEPalavrasQueFicam) {
    const CasoLugar casos[] = {
        // estados pelo nome, com ou sem acento, em qualquer caixa
        {"samba bahia", "samba", "Bahia", "BR", "na Bahia"},
        {"samba na Bahia", "samba", "Bahia", "BR", "na Bahia"},
        {"axé da BAHIA", "axé", "Bahia", "BR", "na Bahia"},
        {"pagode sao paulo", "pagode", "São Paulo", "BR", "em São Paulo"},
        {"PAGODE SÃO PAULO", "PAGODE", "São Paulo", "BR", "em São Paulo"},
        {"rock Rio Grande do Sul", "rock", "Rio Grande do Sul", "BR", "no Rio Grande do Sul"},
        {"rock rio grande do norte", "rock", "Rio Grande do Norte", "BR", "no Rio Grande do Norte"},
        {"sertanejo mato grosso do sul", "sertanejo", "Mato Grosso do Sul", "BR", "em Mato Grosso do Sul"},
        {"sertanejo mato grosso", "sertanejo", "Mato Grosso", "BR", "em Mato Grosso"},
        {"gospel espirito santo", "gospel", "Espírito Santo", "BR", "no Espírito Santo"},
        {"minas gerais", "", "Minas Gerais", "BR", "em Minas Gerais"},
        {"forró do ceara", "forró", "Ceará", "BR", "no Ceará"},
        {"rock, bahia.", "rock,", "Bahia", "BR", "na Bahia"},
        // "Pará" só com o acento: "para" é outra palavra
        {"brega pará", "brega", "Pará", "BR", "no Pará"},
        {"música para dormir", "música para dormir", "", "", ""},
        // siglas só em maiúsculas; num texto todo em maiúsculas, só no fim
        {"forró PE", "forró", "Pernambuco", "BR", "em Pernambuco"},
        {"pop TO", "pop", "Tocantins", "BR", "no Tocantins"},
        {"forró pe", "forró pe", "", "", ""},
        {"samba de raiz to ma", "samba de raiz to ma", "", "", ""},
        {"ROCK SP", "ROCK", "São Paulo", "BR", "em São Paulo"},
        {"RADIO AM FM", "RADIO AM FM", "", "", ""},
        // países em português
        {"fado portugal", "fado", "", "PT", "em Portugal"},
        {"fado em Portugal", "fado", "", "PT", "em Portugal"},
        {"kizomba angola", "kizomba", "", "AO", "em Angola"},
        {"morna Cabo Verde", "morna", "", "CV", "em Cabo Verde"},
        {"notícias moçambique", "notícias", "", "MZ", "em Moçambique"},
        {"guiné-bissau", "", "", "GW", "na Guiné-Bissau"},
        {"gumbe guine bissau", "gumbe", "", "GW", "na Guiné-Bissau"},
        {"jazz estados unidos", "jazz", "", "US", "nos Estados Unidos"},
        {"jazz EUA", "jazz", "", "US", "nos Estados Unidos"},
        {"tango argentina", "tango", "", "AR", "na Argentina"},
        {"salsa méxico", "salsa", "", "MX", "no México"},
        // um estado também é o Brasil; outro país fica como palavra
        {"samba bahia brasil", "samba", "Bahia", "BR", "na Bahia"},
        {"samba bahia portugal", "samba portugal", "Bahia", "BR", "na Bahia"},
        // sem lugar o texto fica como veio
        {"samba", "samba", "", "", ""},
        {"  rock  nacional ", "  rock  nacional ", "", "", ""},
        {"CBN", "CBN", "", "", ""},
        {"salvador", "salvador", "", "", ""},
        {"gaúcha", "gaúcha", "", "", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        LugarDaPesquisa l = analisaLugar(ansi(c.texto));
        EXPECT_EQ(l.palavras, ansi(c.palavras));
        EXPECT_EQ(l.estado, c.estado);
        EXPECT_EQ(l.codigoPais, c.pais);
        EXPECT_EQ(l.ondeFalado, ansi(c.onde));
        EXPECT_EQ(l.achou(), *c.estado || *c.pais);
    }
}

TEST(LugaresDaPesquisa, NomesDosPaisesEmPortugues) {
    EXPECT_STREQ(nomePaisEmPortugues("pt"), "Portugal");
    EXPECT_STREQ(nomePaisEmPortugues("BR"), "Brasil");
    EXPECT_STREQ(nomePaisEmPortugues("ST"), "São Tomé e Príncipe");
    EXPECT_EQ(nomePaisEmPortugues("ZZ"), nullptr);
    EXPECT_EQ(nomePaisEmPortugues(""), nullptr);
    EXPECT_EQ(ondePais("nl"), ansi("nos Países Baixos"));
    EXPECT_EQ(ondePais("ZZ"), ansi("no país ZZ"));
}
