// As falhas do diretório aberto, contra servidores de teste em 127.0.0.1:
// cada causa com a sua frase, a resposta sem fim que para no limite lido, o
// clique com prazo para a troca inteira e os números enormes do diretório.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/diretorioAberto.h"
#include "net/ovhttp.h"
#include "platform/texto/texto.h"
#include "tests/comum/pasta_teste.h"
#include "tests/rede/autoridade_teste.h"
#include "tests/rede/servidor_teste.h"

namespace {

using Relogio = std::chrono::steady_clock;

// A well-formed list with one station. The cases that send it must fail for a reason outside the
// body, such as the certificate or the disk.
const std::string umaRadio =
    R"([{"stationuuid": "9617a958-0601-11e8-ae97-52543be04c81", "name": "Samba FM",
         "url_resolved": "http://fluxo.exemplo/samba", "lastcheckok": 1, "clickcount": 5}])";

// Um nome com um rótulo de 64 letras: o resolvedor o recusa sem perguntar a
// ninguém (nada sai da máquina), como um nome quando não há rede.
std::string nomeQueNaoResolve() { return std::string(64, 'a') + ".exemplo"; }

// Each test starts its own servers, writes their addresses with servidores and then searches,
// because the search takes its servers from the ini file. The HTTP limits belong to the whole
// process, so they are saved before each test and put back after it.
class FalhasDoDiretorio : public ::testing::Test {
protected:
    void SetUp() override {
        autoridadeDoProcesso();
        pasta_ = criaPastaTeste("falhas_diretorio");
        setenv("XDG_CACHE_HOME", (pasta_ + "/cache").c_str(), 1);
        limitesAntes_ = limitesHttp();
    }
    // GoogleTest runs this even when an ASSERT ends the test early, so changed limits don't reach
    // the next one.
    void TearDown() override { defineLimitesHttp(limitesAntes_); }
    void servidores(const std::string& lista) {
        std::ofstream(pasta_ + "/config/Ouvira/Ouvira.ini", std::ios::binary)
            << "[SINTONIZA]\r\nSERVIDORABERTO=" << lista << "\r\n";
    }
    ErroDiretorio pesquisa() {
        // The count is dropped because these tests look only at the error.
        int total = 0;
        return pesquisaDiretorioAberto("samba", "C:\\radios.txt", total);
    }
    std::string pasta_;
    tLimitesHttp limitesAntes_;
};

// One row of the table: how the server behaves, what is changed around it, and the error and
// sentence expected.
struct CasoFalha {
    const char* nome;
    std::function<void(ConexaoTeste&)> tratador;
    bool tlsDeOutroNome;
    bool semDisco;
    ErroDiretorio esperado;
    const char* frase;  // UTF-8
};

void redirecionaParaSi(ConexaoTeste& c) {
    // Skips the 4 characters of "GET " and then cuts at the next space, so "GET /a?b HTTP/1.0"
    // gives "/a?b". Redirecting to the same path brings the same answer each time, so only the
    // client's own limit can end the loop.
    std::string caminho = linhasDoPedido(c.pedido).at(0).substr(4);
    caminho = caminho.substr(0, caminho.find(' '));
    c.envia(respostaHttp("302 Found", {"Location: " + caminho}, ""));
}

}  // namespace

TEST_F(FalhasDoDiretorio, CadaCausaTemASuaFrase) {
    // The oversized case announces 300000000 bytes, above the 16777216 of 16 MB, but sends only
    // "[", so the refusal has to come from the header alone.
    const std::vector<CasoFalha> casos = {
        {"erro 500", [](ConexaoTeste& c) { c.envia(respostaHttp("500 Internal Server Error", {}, "erro")); }, false,
         false, ErroDiretorio::erroHttp, "Não foi possível consultar o diretório de rádios. O servidor respondeu com o erro 500."},
        {"erro 503", [](ConexaoTeste& c) { c.envia(respostaHttp("503 Service Unavailable", {}, "")); }, false, false,
         ErroDiretorio::erroHttp, "Não foi possível consultar o diretório de rádios. O servidor respondeu com o erro 503."},
        {"laço de redirecionamentos", redirecionaParaSi, false, false, ErroDiretorio::redirecionamentos,
         "Não foi possível consultar o diretório de rádios. O servidor redireciona sem fim."},
        {"certificado de outro nome", [](ConexaoTeste& c) { c.envia(respostaHttp("200 OK", {}, umaRadio)); }, true,
         false, ErroDiretorio::certificadoDeOutroNome,
         "Não foi possível consultar o diretório de rádios. O certificado do servidor é de outro nome."},
        {"disco cheio", [](ConexaoTeste& c) { c.envia(respostaHttp("200 OK", {"Content-Length: 300"}, umaRadio)); },
         false, true, ErroDiretorio::semEspaco, "Não foi possível consultar o diretório de rádios. Falta espaço em disco."},
        {"tamanho anunciado grande demais",
         [](ConexaoTeste& c) { c.envia(respostaHttp("200 OK", {"Content-Length: 300000000"}, "[")); }, false, false,
         ErroDiretorio::grandeDemais, "Não foi possível consultar o diretório de rádios. A resposta passou de 16 MB."},
        {"não é uma lista de rádios", [](ConexaoTeste& c) { c.envia(respostaHttp("200 OK", {}, "<html>")); }, false,
         false, ErroDiretorio::respostaInvalida,
         "O diretório de rádios não respondeu como esperado. Tente de novo mais tarde."},
        {"fecha sem responder", [](ConexaoTeste&) {}, false, false, ErroDiretorio::semResposta,
         "Não foi possível consultar o diretório de rádios. Verifique sua conexão com a internet."},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The certificate is issued by the test authority but names another host, so the name is
        // what fails to match. The other cases pass no TLS context.
        SSL_CTX* tls = caso.tlsDeOutroNome ? contextoServidor(autoridadeDoProcesso(), {"outro.exemplo"}) : nullptr;
        ServidorTeste s(caso.tratador, tls);
        servidores(s.url(""));
        if (caso.semDisco) {
            tLimitesHttp l = limitesAntes_;
            // Asks for 2^60 bytes of reserve, about 1.15 quintillion, more than a real disk has
            // free, so the lack of space shows up without filling anything. The int64_t matters:
            // shifting a plain 32-bit int by 60 is undefined.
            l.reservaDisco = int64_t{1} << 60;
            defineLimitesHttp(l);
        }
        ErroDiretorio erro = pesquisa();
        // Restored right after the search, before the checks, so the next case starts from the
        // normal limits.
        defineLimitesHttp(limitesAntes_);
        EXPECT_EQ(erro, caso.esperado);
        // The 500 and 503 cases share one error value but not one sentence, so the number is
        // remembered outside the value. Ask for the message before making another search.
        EXPECT_EQ(mensagemErroDiretorio(erro), ansi(caso.frase));
    }
}

TEST_F(FalhasDoDiretorio, SemRedeDizQueONomeNaoFoiAchado) {
    // A DNS label holds at most 63 characters, which is why 64 letters are refused locally.
    servidores("https://" + nomeQueNaoResolve());
    ErroDiretorio erro = pesquisa();
    EXPECT_EQ(erro, ErroDiretorio::nomeNaoAchado);
    EXPECT_EQ(mensagemErroDiretorio(erro),
              ansi("Não foi possível consultar o diretório de rádios. O nome do servidor não foi achado: verifique sua conexão com a internet."));
}

TEST_F(FalhasDoDiretorio, OErroQueMaisDizFicaDeServidorEmServidor) {
    ServidorTeste comErro([](ConexaoTeste& c) { c.envia(respostaHttp("500 Internal Server Error", {}, "")); });
    ServidorTeste calado([](ConexaoTeste&) {});
    // o 500 do primeiro diz mais que a conexão perdida do segundo e que o nome do terceiro
    servidores(comErro.url("") + "," + calado.url("") + ",https://" + nomeQueNaoResolve());
    EXPECT_EQ(pesquisa(), ErroDiretorio::erroHttp);
    // Shows that the search did go on after the 500 and reached the second server, so the 500 was
    // kept as the error and not merely the last one seen.
    EXPECT_EQ(calado.conexoes(), 1);
}

TEST_F(FalhasDoDiretorio, RespostaSemFimParaNoLimiteQueSeraLido) {
    // o servidor manda sem tamanho até o cliente fechar (no máximo 64 MB)
    auto enviados = std::make_shared<std::atomic<int64_t>>(0);
    // The counter is shared with the handler, which adds to it while the search is running; hence
    // the atomic and the shared ownership.
    ServidorTeste s([enviados](ConexaoTeste& c) {
        // No Content-Length is sent, so the client can't refuse early and has to count what it
        // reads. Blanks after "[" are valid JSON, so the syntax gives no earlier reason to stop.
        if (!c.envia(respostaHttp("200 OK", {}, "["))) return;
        const std::string bloco(64 * 1024, ' ');
        // 1024 blocks of 64 KB make the 64 MB ceiling, which ends the handler even if the client
        // never closes.
        for (int i = 0; i < 1024; ++i) {
            if (!c.envia(bloco)) return;
            *enviados += static_cast<int64_t>(bloco.size());
        }
    });
    servidores(s.url(""));
    EXPECT_EQ(pesquisa(), ErroDiretorio::grandeDemais);
    // 16 MB lidos, e o que coube nos buffers dos soquetes
    EXPECT_LT(enviados->load(), int64_t{28} << 20);
}

TEST_F(FalhasDoDiretorio, CliqueTemPrazoParaATrocaInteira) {
    // um diretório que responde na hora e pinga o corpo um byte por segundo (30 no máximo)
    ServidorTeste s([](ConexaoTeste& c) {
        const std::string corpo = R"({"ok": true, "message": "retrieved station url"})";
        if (!c.envia(respostaHttp("200 OK", {"Content-Length: " + std::to_string(corpo.size())}, ""))) return;
        // The body has 48 bytes and at most 30 are sent, so the announced length is never reached.
        // A byte arrives each second, so a timeout that restarts at each read would not fire; only
        // a deadline for the whole exchange ends this early.
        for (size_t i = 0; i < 30; ++i) {
            if (!c.envia(corpo.substr(i, 1))) return;
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    });
    servidores(s.url(""));
    auto antes = Relogio::now();
    contaCliquePorUuid("9617a958-0601-11e8-ae97-52543be04c81");
    auto passou = std::chrono::duration_cast<std::chrono::seconds>(Relogio::now() - antes).count();
    // o prazo é de 3 s; a folga é para uma máquina carregada
    EXPECT_LE(passou, 8);
    // Tells a click cut by the deadline from one that ended quickly for some other reason.
    EXPECT_EQ(ultimaFalhaDownload(), FalhaDownload::prazoEsgotado);
}

TEST(NumerosDoDiretorio, CliquesEVotosEnormesFicamNoMaiorInteiro) {
    std::vector<EstacaoAberta> estacoes;
    // 1e300 doesn't fit in 64 bits, and converting such a double straight to an integer is
    // undefined in C++, so the reader has to clamp first. 18446744073709551615 is 2^64 - 1, which
    // fits only without a sign.
    ASSERT_TRUE(leEstacoesJson(R"([
        {"stationuuid": "a", "name": "Zero", "clickcount": 0, "votes": 0},
        {"stationuuid": "b", "name": "Enorme", "clickcount": 1e300, "votes": 1e300},
        {"stationuuid": "c", "name": "Negativa", "clickcount": -1e300, "votes": -1e300},
        {"stationuuid": "d", "name": "Sem sinal", "clickcount": 18446744073709551615, "votes": 3}])",
                               estacoes));
    ASSERT_EQ(estacoes.size(), 4u);
    EXPECT_EQ(estacoes[1].cliques, std::numeric_limits<int64_t>::max());
    EXPECT_EQ(estacoes[1].votos, std::numeric_limits<int64_t>::max());
    // Negative numbers are clamped at the other end and not turned into 0, which is why this
    // station sorts below the one with no clicks.
    EXPECT_EQ(estacoes[2].cliques, std::numeric_limits<int64_t>::min());
    EXPECT_EQ(estacoes[3].cliques, std::numeric_limits<int64_t>::max());
    auto juntas = juntaEstacoes(estacoes, {}, 10);
    ASSERT_EQ(juntas.size(), 4u);
    // a de cliques enormes vem antes da de 0 (empate com a sem sinal: decidem os votos)
    EXPECT_EQ(juntas[0].nome, "Enorme");
    // Its clicks are clamped to the same maximum as those of "Enorme", so the votes decide: 3
    // against the largest integer.
    EXPECT_EQ(juntas[1].nome, "Sem sinal");
    EXPECT_EQ(juntas[2].nome, "Zero");
    EXPECT_EQ(juntas[3].nome, "Negativa");
}
