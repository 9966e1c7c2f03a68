// O diretório aberto: leitura das respostas, junção das pesquisas e textos.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/diretorioAberto.h"

namespace {

// The name is copied from e.uuid after the move, so that assignment has to come first. A test that
// cares about the name overwrites it, and fields left out here keep the defaults of EstacaoAberta.
EstacaoAberta estacao(std::string uuid, int64_t cliques, bool funciona = true) {
    EstacaoAberta e;
    e.uuid = std::move(uuid);
    e.nome = e.uuid;
    e.cliques = cliques;
    e.funciona = funciona;
    return e;
}

std::vector<std::string> uuids(const std::vector<EstacaoAberta>& v) {
    std::vector<std::string> r;
    for (const auto& e : v) r.push_back(e.uuid);
    return r;
}

}  // namespace

// An empty list is a valid answer with no stations, but a list whose sole entry lacks the uuid or
// the name is refused, as are cut-off JSON, a bare object and a list of numbers.
TEST(DiretorioAberto, RespostaQueNaoEListaDeRadiosEhRecusada) {
    std::vector<EstacaoAberta> v;
    for (const char* doc : {"", "<html><body>erro</body></html>", "[{\"stationuuid\": \"a\", \"name\": \"A\"",
                            "{\"stationuuid\": \"a\", \"name\": \"A\"}", "[1, 2]", "[{\"name\": \"sem uuid\"}]",
                            "[{\"stationuuid\": \"a\"}]"})
        EXPECT_FALSE(leEstacoesJson(doc, v)) << doc;
    ASSERT_TRUE(leEstacoesJson("[]", v));
    EXPECT_TRUE(v.empty());
    // campos de tipos inesperados não derrubam a leitura
    ASSERT_TRUE(leEstacoesJson(R"([{"stationuuid": "a", "name": "A", "clickcount": "12", "votes": null,
                                    "lastcheckok": 0, "url": "http://x", "url_resolved": "", "tags": 5}])",
                               v));
    ASSERT_EQ(v.size(), 1u);
    // The count came as the string "12" and is still read as a number. Below, the empty
    // url_resolved gives way to url, and the numeric tags become empty text.
    EXPECT_EQ(v[0].cliques, 12);
    EXPECT_FALSE(v[0].funciona);
    EXPECT_EQ(v[0].endereco, "http://x");
    EXPECT_EQ(v[0].etiquetas, "");
}

TEST(DiretorioAberto, JuntaSemRepetirSemQuebradasMaisOuvidasPrimeiro) {
    std::vector<EstacaoAberta> nome = {estacao("a", 10), estacao("q", 99, false), estacao("b", 50)};
    std::vector<EstacaoAberta> etiqueta = {estacao("b", 50), estacao("c", 30)};
    // Station q has the most clicks (99) but is dropped for not working, and b, present in both
    // lists, comes out once. The clicks then give 50, 30, 10.
    EXPECT_EQ(uuids(juntaEstacoes(nome, etiqueta, 100)), (std::vector<std::string>{"b", "c", "a"}));
    // The limit cuts after sorting: a is first in the input, yet it is the one left out.
    EXPECT_EQ(uuids(juntaEstacoes(nome, etiqueta, 2)), (std::vector<std::string>{"b", "c"}));
}

TEST(DiretorioAberto, TextoDoDiretorioEmWindows1252) {
    struct {
        const char* utf8;
        const char* ansi;
    } casos[] = {
        {"Rádio Gaúcha", "R\xE1" "dio Ga\xFA" "cha"},
        {"Łódź Ştiri", "L\xF3" "dz Stiri"},          // letras que faltam: a mais próxima
        {"Ω Радио 中文", ""},                        // sem letra próxima: brancos, aparados
        {"a\x1b" "b\tc\x7f" "d", "a b c d"},          // controle vira branco
        {"quebrado \xC3 fim", "quebrado   fim"},       // UTF-8 quebrado: branco, nunca um byte solto
        {"\xC2\x85" "x", "x"},                           // controle C1
        {"Rock – Pop…", "Rock \x96 Pop\x85"},          // o que o Windows-1252 tem fica
    };
    // The UTF-8 source goes into the failure message, since the cases have no names.
    for (const auto& c : casos) EXPECT_EQ(ansiDoDiretorio(c.utf8), c.ansi) << c.utf8;
}

TEST(DiretorioAberto, RegistroDaEstacao) {
    EstacaoAberta e = estacao("u1", 5);
    e.nome = "Rádio Um";
    e.estado = "Bahia";
    e.codigoPais = "BR";
    e.pais = "Brazil";
    e.etiquetas = "samba, ,axé,";
    e.endereco = "http://fluxo/um";
    e.paginaInicial = "https://um.exemplo/";
    // The country comes from the code BR, so the "Brazil" in the data turns into "Brasil". The
    // blank tag and the trailing comma leave nothing behind.
    EXPECT_EQ(registroDaEstacao(e, 7), (std::vector<std::string>{"", "7. R\xE1" "dio Um", "Bahia, Brasil",
                                                                 "samba, ax\xE9", "+", "http://fluxo/um"}));
    e.endereco.clear();
    e.estado.clear();
    e.codigoPais = "ZZ";
    e.pais = "Atlantis";
    // ZZ is no known code, so the country text is used as it came, and without a state there is no
    // leading comma.
    EXPECT_EQ(registroDaEstacao(e, 1)[2], "Atlantis");
    EXPECT_EQ(registroDaEstacao(e, 1)[4], "-");
    // With no stream address the last field falls back to the home page, and then to a history
    // page built from the uuid.
    EXPECT_EQ(registroDaEstacao(e, 1)[5], "https://um.exemplo/");
    e.paginaInicial.clear();
    EXPECT_EQ(registroDaEstacao(e, 1)[5], "https://www.radio-browser.info/history/u1");
}
