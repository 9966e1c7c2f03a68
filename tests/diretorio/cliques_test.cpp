// Os cliques do diretório aberto por uuid (as rádios das listas do usuário),
// contra dois servidores de teste em 127.0.0.1 nomeados em SERVIDORABERTO.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "net/diretorioAberto.h"
#include "tests/comum/pasta_teste.h"
#include "tests/rede/servidor_teste.h"

namespace {

// Must equal the stationuuid the fake search returns below, since the tests compare it both with
// what the lookup gives back and with the path of the click request.
const std::string uuidSamba = "9617a958-0601-11e8-ae97-52543be04c81";

// Um diretório de teste: toda pesquisa acha a mesma rádio; /json/url/ responde ok.
void diretorioDeTeste(ConexaoTeste& c) {
    // rfind with position 0 can only match at the very start, so this is a prefix test that
    // ignores the query and protocol that follow.
    if (c.pedido.rfind("GET /json/stations/search?", 0) == 0)
        c.envia(respostaHttp("200 OK", {"Content-Type: application/json"},
                             R"([{"stationuuid": ")" + uuidSamba +
                                 R"(", "name": "Samba FM", "url_resolved": "http://fluxo.exemplo/samba",
                                 "lastcheckok": 1, "clickcount": 5}])"));
    else if (c.pedido.rfind("GET /json/url/", 0) == 0)
        c.envia(respostaHttp("200 OK", {"Content-Type: application/json"}, R"({"ok": true})"));
    else
        c.envia(respostaHttp("404 Not Found", {}, ""));
}

// A primeira linha dos pedidos ao servidor.
std::vector<std::string> linhasDePedido(const ServidorTeste& s) {
    std::vector<std::string> r;
    // at(0) throws when a request has no lines, so a malformed request fails the test instead of
    // reading past the vector.
    for (const auto& p : s.pedidos()) r.push_back(linhasDoPedido(p).at(0));
    return r;
}

// Both servers are members, so they are already up and have their addresses when SetUp writes the
// ini file. GoogleTest builds a new fixture for each test, so the request logs start empty.
class CliquesPorUuid : public ::testing::Test {
protected:
    void SetUp() override {
        pasta_ = criaPastaTeste("cliques");
        setenv("XDG_CACHE_HOME", (pasta_ + "/cache").c_str(), 1);
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before a test makes the code under test read it. ofstream creates no folders, so
        // config/Ouvira has to exist by now.
        std::ofstream(pasta_ + "/config/Ouvira/Ouvira.ini", std::ios::binary)
            << "[SINTONIZA]\r\nSERVIDORABERTO=" << primeiro_.url("") << "," << segundo_.url("") << "\r\n";
    }
    std::string pasta_;
    ServidorTeste primeiro_{diretorioDeTeste};
    ServidorTeste segundo_{diretorioDeTeste};
};

}  // namespace

TEST_F(CliquesPorUuid, UuidDaRadioDaUltimaPesquisa) {
    EXPECT_EQ(uuidAberto("http://fluxo.exemplo/samba"), "");  // nenhuma pesquisa ainda
    int total = 0;
    ASSERT_EQ(pesquisaDiretorioAberto("samba", "C:\\radios.txt", total), ErroDiretorio::nenhum);
    ASSERT_EQ(total, 1);
    // The lookup is by the exact address: a trailing slash or a missing path already gives the
    // empty string.
    EXPECT_EQ(uuidAberto("http://fluxo.exemplo/samba"), uuidSamba);
    EXPECT_EQ(uuidAberto("http://fluxo.exemplo/samba/"), "");
    EXPECT_EQ(uuidAberto("http://fluxo.exemplo"), "");
    EXPECT_EQ(uuidAberto(""), "");
}

TEST_F(CliquesPorUuid, CliqueNoPrimeiroServidor) {
    contaCliquePorUuid(uuidSamba);
    EXPECT_EQ(linhasDePedido(primeiro_), (std::vector<std::string>{"GET /json/url/" + uuidSamba + " HTTP/1.0"}));
    std::vector<std::string> cabeca = linhasDoPedido(primeiro_.pedidos().at(0));
    EXPECT_NE(std::find(cabeca.begin(), cabeca.end(), "User-Agent: " + agenteDiretorio()), cabeca.end());
    // The servers are tried in the order of the list, and one good answer ends the attempt, so a
    // click is not counted twice.
    EXPECT_TRUE(segundo_.pedidos().empty());
    // maiúsculas também são hexadecimais
    contaCliquePorUuid("ABCDEF01-2345");
    EXPECT_EQ(linhasDePedido(primeiro_).back(), "GET /json/url/ABCDEF01-2345 HTTP/1.0");
}

TEST_F(CliquesPorUuid, UuidInvalidoNaoPedeNada) {
    // Apart from the empty one, each value has a character that is neither a hexadecimal digit nor
    // a hyphen. Slashes, "?" and "%" would change the path asked for, the line break would add a
    // header to the request, and "g" is the first letter past the hexadecimal ones.
    for (const char* uuid : {"", "../json/stations", "abc def", "abc?x=1", "9617a958%2F", "abc/def", "\xE7",
                             "abc\r\nHost: outro", "g123"})
        contaCliquePorUuid(uuid);
    EXPECT_TRUE(primeiro_.pedidos().empty());
    EXPECT_TRUE(segundo_.pedidos().empty());
}
