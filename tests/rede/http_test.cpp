// O download HTTP contra servidores reais em 127.0.0.1 (HTTP e HTTPS).
#include <thread>

#include "interpreter/conversaRede.h"
#include "net/avisosRede.h"
#include "tests/rede/autoridade_teste.h"
#include "tests/rede/download_teste.h"

namespace {

// Runs real downloads against small servers on the loopback address and judges them by the return
// value, the saved file, the request lines the server received and the logged speech and sounds. A
// typical test builds a server with a canned answer, calls baixa with its address and then
// compares what both sides saw. The output file survives from one download to the next within a
// test, so an earlier result decides whether the next request asks for a range. The key tests fill
// the keyboard buffer before the transfer starts, and the closing group calls the formatting and
// address functions directly, with no server.
class Http : public DownloadTeste {};

TEST_F(Http, Resposta200GravaOCorpoComAsLinhasDoPedido) {
    ServidorTeste servidor(responde("200 OK", {"Content-Length: 5"}, "corpo"));
    ASSERT_TRUE(baixa(servidor.url("/caminho/p.html?q=1&x=%20"), false, "navira", "sessao=42"));
    EXPECT_EQ(leArquivo(saida()), "corpo");
    std::vector<std::string> esperado = {"GET /caminho/p.html?q=1&x=%20 HTTP/1.0",
                                         "User-Agent: navira",
                                         "Accept: */*",
                                         "Host: 127.0.0.1",
                                         "Connection: close",
                                         "Cookie: sessao=42"};
    ASSERT_EQ(servidor.pedidos().size(), 1u);
    // The vectors are compared in order, so moving a header line in the request breaks this even
    // if its text is unchanged.
    EXPECT_EQ(linhasDoPedido(servidor.pedidos()[0]), esperado);
    confereLiberado(servidor);

    // agente vazio ainda manda a linha; cookie vazio não manda nada; sem
    // caminho pede "/"; o arquivo existente vira pedido de faixa
    ASSERT_TRUE(baixa("http://localhost:" + std::to_string(servidor.porta()), false, "", ""));
    // The first download left the 5 bytes of "corpo" on disk, so the resume offset is 5.
    esperado = {"GET / HTTP/1.0", "User-Agent: ", "Accept: */*", "Host: localhost", "Connection: close",
                "Range: bytes=5-"};
    EXPECT_EQ(linhasDoPedido(servidor.pedidos()[1]), esperado);
}

TEST_F(Http, ArquivoExistenteERetomadoOuSubstituido) {
    std::string existente(1000, 'a');
    std::string resto(500, 'b');
    // Content-Length counts just the part being sent, 500 bytes, while Content-Range places it in
    // the whole: it starts at 1000, the size already on disk, and the total is 1000 + 500.
    ServidorTeste retoma(responde("206 Partial Content", {"Content-Length: 500", "Content-Range: bytes 1000-1499/1500"},
                                  resto));
    gravaArquivo(saida(), existente);
    ASSERT_TRUE(baixa(retoma.url("/r")));
    // The range starts at the file's size, which is also the offset of the first missing byte.
    // With no cookie, it is the last line of the request.
    EXPECT_EQ(linhasDoPedido(retoma.pedidos()[0]).back(), "Range: bytes=1000-");
    EXPECT_EQ(leArquivo(saida()), existente + resto);
    auto falas = registro.linhas("fala");
    EXPECT_NE(std::find(falas.begin(), falas.end(), "Retomando download"), falas.end());
    confereLiberado(retoma);

    // 200 a um pedido de faixa: o arquivo recomeça do início
    ServidorTeste inteiro(responde("200 OK", {"Content-Length: 3"}, "xyz"));
    // The file holds 1500 bytes here, so this also goes out as a range request. Finding exactly
    // "xyz" afterwards shows that the old tail was discarded and not just overwritten at the
    // front.
    ASSERT_TRUE(baixa(inteiro.url("/i")));
    EXPECT_EQ(leArquivo(saida()), "xyz");

    // uma faixa que não começa no fim do arquivo estragaria o arquivo: falha sem tocar nele
    ServidorTeste torta(responde("206 Partial Content", {"Content-Range: bytes 0-2/3"}, "xyz"));
    // With 3 bytes on disk the expected start is 3, but the answer starts at 0; appending it would
    // give "xyzxyz".
    EXPECT_FALSE(baixa(torta.url("/t")));
    EXPECT_EQ(leArquivo(saida()), "xyz");
    confereLiberado(torta);
}

TEST_F(Http, ErrosDeStatusFalhamSemTocarNoArquivo) {
    // The messages are kept as ANSI bytes and converted to UTF-8 when compared with the log.
    const char* erro400 = "Erro http400:Requisi\xE7\xE3o http n\xE3o foi bem formulada.";
    const char* erro404 = "Erro http404: P\xE1gina n\xE3o encontrada.";
    struct Caso {
        std::string status;
        std::string mensagem;  // dita e escrita; vazia: nenhuma
    } casos[] = {{"400 Bad Request", erro400},
                 {"404 Not Found", erro404},
                 {"500 Internal Server Error", ""},
                 {"416 Range Not Satisfiable", ""},
                 {"302 Found", ""}};  // redirecionamento sem Location
    // The two passes cover both request forms: a plain one when there is no file, and one resuming
    // after the 6 bytes of "antigo". Neither may create or change the file on an error status.
    for (bool arquivoExiste : {false, true}) {
        for (const auto& caso : casos) {
            std::remove(saida().c_str());
            if (arquivoExiste) gravaArquivo(saida(), "antigo");
            // A log per case keeps the count of spoken lines exact; the 400 and 404 cases each
            // expect one line of their own.
            RegistroTeste reg(pasta);
            ServidorTeste servidor(responde(caso.status, {"Content-Length: 4"}, "erro"));
            EXPECT_FALSE(baixa(servidor.url("/x"))) << caso.status;
            EXPECT_EQ(existeSaida(), arquivoExiste) << caso.status;
            if (arquivoExiste) {
                EXPECT_EQ(leArquivo(saida()), "antigo") << caso.status;
            }
            auto falas = reg.linhas("fala");
            if (caso.mensagem.empty()) {
                EXPECT_TRUE(falas.empty()) << caso.status;
            } else {
                ASSERT_EQ(falas.size(), 1u) << caso.status;
                EXPECT_EQ(falas[0], ansiParaUtf8(caso.mensagem));
            }
            confereLiberado(servidor);
        }
    }
}

TEST_F(Http, RedirecionamentosAbsolutosERelativos) {
    // Answers according to the path, so one server plays four stops: /b leads to /pasta/c?x=1,
    // then ../d/e climbs out of /pasta/ to /d/e, and that leads to /fim.
    ServidorTeste destino([](ConexaoTeste& c) {
        auto linhas = linhasDoPedido(c.pedido);
        // The space after the path makes the prefix match the whole target; without it "/b" would
        // also match a longer path such as "/bc".
        if (linhas[0].rfind("GET /b ", 0) == 0)
            c.envia(respostaHttp("301 Moved", {"location:   /pasta/c?x=1"}, ""));
        else if (linhas[0].rfind("GET /pasta/c?x=1 ", 0) == 0)
            c.envia(respostaHttp("302 Found", {"Location: ../d/e"}, ""));
        else if (linhas[0].rfind("GET /d/e ", 0) == 0)
            c.envia(respostaHttp("200 OK", {"Location: /fim"}, ""));  // Location vale até com 200
        else
            c.envia(respostaHttp("200 OK", {}, "chegou"));
    });
    ServidorTeste origem(responde("302 Found", {"Content-Length: 0", "Location: " + destino.url("/b", "localhost")},
                                  "ignorado"));
    ASSERT_TRUE(baixa(origem.url("/a")));
    // Just the final body may reach the file; the bodies of the redirecting answers are dropped.
    EXPECT_EQ(leArquivo(saida()), "chegou");
    auto pedidos = destino.pedidos();
    ASSERT_EQ(pedidos.size(), 4u);
    std::vector<std::string> primeiras;
    for (auto& p : pedidos) primeiras.push_back(linhasDoPedido(p)[0]);
    EXPECT_EQ(primeiras, (std::vector<std::string>{"GET /b HTTP/1.0", "GET /pasta/c?x=1 HTTP/1.0",
                                                   "GET /d/e HTTP/1.0", "GET /fim HTTP/1.0"}));
    EXPECT_EQ(linhasDoPedido(pedidos[0])[3], "Host: localhost");
    confereLiberado(destino);
}

TEST_F(Http, LacoDeRedirecionamentosDesisteDepoisDeDez) {
    ServidorTeste laco(responde("302 Found", {"Location: /volta"}, ""));
    EXPECT_FALSE(baixa(laco.url("/volta")));
    // One connection for the original address plus one for each redirect followed; the redirect
    // that exceeds the limit opens no connection.
    EXPECT_EQ(laco.conexoes(), 1 + maximoRedirecionamentos);
    EXPECT_FALSE(existeSaida());
    confereLiberado(laco);
}

TEST_F(Http, ComprimentosEConexoesQueAcabamCedo) {
    const std::string dez = bytesDeTeste(10000);
    struct Caso {
        std::string descricao;
        std::vector<std::string> cabecalhos;
        std::string corpo;  // o servidor fecha depois dele
        bool resultado;
        // Length of the prefix of the body that must be on disk, also when the download fails: a
        // truncated transfer keeps what arrived.
        size_t gravados;
        // A click marks a block filled to its expected size, which is 4096 or the announced
        // remainder if smaller. With 10000 announced, the final 1808 bytes make a full block and
        // click; with no length they count as a partial block and stay silent.
        size_t cliques;
    } casos[] = {
        {"10000 inteiros", {"Content-Length: 10000"}, dez, true, 10000, 3},  // blocos 4096, 4096, 1808
        // com tamanho anunciado, só o corpo inteiro é completo (nem um byte a menos)
        {"falta 1 byte", {"Content-Length: 10000"}, dez.substr(0, 9999), false, 9999, 2},
        {"faltam 2 bytes", {"Content-Length: 10000"}, dez.substr(0, 9998), false, 9998, 2},
        {"sobra depois do comprimento", {"Content-Length: 8192"}, dez, true, 8192, 2},
        {"sem comprimento", {}, dez, true, 10000, 2},  // o último bloco chega pela metade
        {"comprimento 0 é como nenhum", {"Content-Length: 0"}, "abc", true, 3, 0},
        {"vazio sem comprimento", {}, "", true, 0, 0},
    };
    for (const auto& caso : casos) {
        RegistroTeste reg(pasta);
        // Without this the file left by the previous case would turn the next download into a
        // resume.
        std::remove(saida().c_str());
        ServidorTeste servidor(responde("200 OK", caso.cabecalhos, caso.corpo));
        EXPECT_EQ(baixa(servidor.url("/c"), true), caso.resultado) << caso.descricao;
        EXPECT_EQ(leArquivo(saida()), caso.corpo.substr(0, caso.gravados)) << caso.descricao;
        auto sons = reg.linhas("som");
        EXPECT_EQ(static_cast<size_t>(std::count(sons.begin(), sons.end(), "clique")), caso.cliques)
            << caso.descricao;
        confereLiberado(servidor);
    }
}

TEST_F(Http, ServidorCaladoFazODownloadFalhar) {
    tLimitesHttp curtos;
    // A short window lets the four silent cases fail quickly.
    curtos.janelaProgressoMs = 300;
    defineLimitesHttp(curtos);
    // cala: antes do status, no meio dos cabeçalhos, no meio do corpo (com e sem comprimento)
    const std::string partes[] = {"", "HTTP/1.0 200 OK\r\nContent-", "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n0123",
                                  "HTTP/1.0 200 OK\r\n\r\n0123"};
    for (const auto& parte : partes) {
        ServidorTeste calado([&](ConexaoTeste& c) {
            c.envia(parte);
            c.recebe(1, 10000);  // até o cliente desistir e fechar
        });
        // The last case fails although no length was announced: a closed connection can end such a
        // body, but silence cannot.
        EXPECT_FALSE(baixa(calado.url("/lento"))) << parte;
        confereLiberado(calado);
    }
    // enquanto espera, as teclas continuam sendo atendidas (a janela vive):
    // um servidor lento mas vivo termina bem
    curtos.janelaProgressoMs = 2000;
    defineLimitesHttp(curtos);
    ServidorTeste lento([](ConexaoTeste& c) {
        c.envia("HTTP/1.0 200 OK\r\nContent-Length: 6\r\n\r\nabc");
        // This pause is longer than the earlier 300 ms window and well inside the 2000 ms one, so
        // the transfer must survive it.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        c.envia("def");
    });
    EXPECT_TRUE(baixa(lento.url("/x")));
    // Whatever the silent cases left on disk does not matter here, because a 200 answer restarts
    // the file.
    EXPECT_EQ(leArquivo(saida()), "abcdef");
}

TEST_F(Http, RespostasMalFormadasFalham) {
    const std::string grande(100000, 'g');
    const std::string respostas[] = {
        "lixo sem branco\r\n\r\n",
        "HTTP/1.0 2x0 OK\r\n\r\nabc",
        "HTTP/1.0 20\r\n\r\nabc",
        "HTTP/1.0 200 OK\r\nContent-Length: 12x\r\n\r\nabc",
        "HTTP/1.0 200 OK\r\nContent-Length: -3\r\n\r\nabc",
        "HTTP/1.0 200 OK\r\nX-Enorme: " + grande + "\r\n\r\nabc",
        "HTTP/1.0 302 Found\r\nLocation: \r\n\r\n",
        "HTTP/1.0 302 Found\r\nLocation: http://127.0.0.1:abc/\r\n\r\n",
        "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n",  // acaba nos cabeçalhos
    };
    for (const auto& r : respostas) {
        // The text is sent raw, since the point is to control each malformed byte of the status
        // line and headers.
        ServidorTeste servidor([&](ConexaoTeste& c) { c.envia(r); });
        EXPECT_FALSE(baixa(servidor.url("/m"))) << r.substr(0, 60);
        // The output must not be created until the headers have been accepted, so even the answers
        // followed by "abc" leave no file.
        EXPECT_FALSE(existeSaida()) << r.substr(0, 60);
        confereLiberado(servidor);
    }
    // um cabeçalho grande mas razoável (um cookie de 8 KB) passa
    ServidorTeste biscoito(responde("200 OK", {"Set-Cookie: " + std::string(8000, 'c'), "Content-Length: 2"}, "ok"));
    // A header of about 8000 bytes passes while the one of 100000 above fails, so the accepted
    // size lies between the two.
    EXPECT_TRUE(baixa(biscoito.url("/b")));
}

TEST_F(Http, EnderecosECabecalhosComControlesSaoRecusados) {
    ServidorTeste servidor(responde("200 OK", {}, "nada"));
    // Most cases extend the address of a live server, so a request that slipped through would
    // connect and show up in the connection count below.
    const std::string base = servidor.url("/");
    struct Caso {
        std::string url, agente, cookie;
    } casos[] = {
        {base + "a b", "navira", ""},
        {base + "a\r\nX-Injetado: 1", "navira", ""},
        {base + "a\tb", "navira", ""},
        {base + "a\x7F", "navira", ""},
        {base, "navira\r\nX-Injetado: 1", ""},
        {base, "navira", "a=b\nX: y"},
        {"", "navira", ""},
        {"http://127.0.0.1:0/", "navira", ""},
        {"http://127.0.0.1:70000/", "navira", ""},
        {"http:///sem-host", "navira", ""},
    };
    for (const auto& caso : casos) EXPECT_FALSE(baixa(caso.url, false, caso.agente, caso.cookie)) << caso.url;
    // The empty second argument is passed directly because baixa offers no parameter for it.
    EXPECT_FALSE(trazDaRede(base, "", false, "navira", ""));
    EXPECT_EQ(servidor.conexoes(), 0);
    EXPECT_FALSE(existeSaida());
    // Refusals must also leave the network start count balanced, with no start lacking its
    // matching end.
    EXPECT_EQ(contagemRede(), 0);
}

TEST_F(Http, HttpsComCertificadoVerificado) {
    const AutoridadeTeste& ca = autoridadeDoProcesso();
    // The certificate covers both the name and the numeric address; the first download uses the
    // name, and the next server is reached by address with a certificate for that alone.
    ServidorTeste seguro(responde("200 OK", {"Content-Length: 6"}, "seguro"),
                         contextoServidor(ca, {"localhost", "127.0.0.1"}));
    ASSERT_TRUE(baixa(seguro.url("/s", "localhost")));
    EXPECT_EQ(leArquivo(saida()), "seguro");
    EXPECT_EQ(linhasDoPedido(seguro.pedidos()[0])[3], "Host: localhost");
    confereLiberado(seguro);
    EXPECT_FALSE(sslAtivo());

    // o corpo grande atravessa vários registros TLS
    const std::string corpo = bytesDeTeste(300000);
    ServidorTeste grande(responde("200 OK", {"Content-Length: 300000"}, corpo),
                         contextoServidor(ca, {"127.0.0.1"}));
    // The file still holds the 6 bytes of "seguro", so this request asks for a range and the 200
    // answer replaces the content. A TLS record carries at most 16384 bytes of data, so the body
    // needs at least 19 of them.
    ASSERT_TRUE(baixa(grande.url("/g")));
    EXPECT_EQ(leArquivo(saida()), corpo);

    // certificado de outro nome: o aperto de mão falha e nada é gravado
    std::remove(saida().c_str());
    // The same authority signs this certificate, which leaves the wrong name as the reason for the
    // failure.
    ServidorTeste impostor(responde("200 OK", {}, "falso"), contextoServidor(ca, {"outro.exemplo"}));
    EXPECT_FALSE(baixa(impostor.url("/s")));
    EXPECT_FALSE(existeSaida());
    // No request reached the server, so the path and headers are not sent before the certificate
    // has been checked.
    EXPECT_TRUE(impostor.pedidos().empty());
    confereLiberado(impostor);
}

// --- teclas durante o download -------------------------------------------------------

class TeclasNoDownload : public Http {
protected:
    // 10000 bytes anunciados: as teclas já estão no buffer e são vistas entre os blocos
    bool baixaComTeclas(std::initializer_list<uint8_t> teclas, bool clique = false, bool comComprimento = true) {
        // The keys are queued before the transfer starts, so the first one is read right after
        // block 1, and tests can tell which block each key follows.
        for (uint8_t t : teclas) poeTecla(t);
        std::vector<std::string> cab;
        if (comComprimento) cab.push_back("Content-Length: 10000");
        ServidorTeste servidor(responde("200 OK", cab, bytesDeTeste(10000)));
        return baixa(servidor.url("/t"), clique);
    }
    // Counts over the fixture's own log, so the total covers the downloads made so far in the
    // test.
    size_t cliques() const {
        auto sons = registro.linhas("som");
        return static_cast<size_t>(std::count(sons.begin(), sons.end(), "clique"));
    }
};

TEST_F(TeclasNoDownload, EspacoLigaEDesligaOClique) {
    EXPECT_TRUE(baixaComTeclas({' '}));
    // Clicks start off. The space is read after block 1, too late for that block, so blocks 2 and
    // 3 click.
    EXPECT_EQ(cliques(), 2u);  // depois dos blocos 2 e 3
}

TEST_F(TeclasNoDownload, EspacoDuasVezes) {
    EXPECT_TRUE(baixaComTeclas({' ', ' '}));
    // One key is read per gap between blocks: the first space turns clicks on after block 1, the
    // second turns them off after block 2, and block 3 is silent.
    EXPECT_EQ(cliques(), 1u);  // só depois do bloco 2
}

TEST_F(TeclasNoDownload, EnterFalaOProgresso) {
    EXPECT_TRUE(baixaComTeclas({teclaControle::enter, 'x'}));
    // Enter is read after block 1: 4096 of 10000 is 40.96%, rounded to 41, while 10000 / 1024 =
    // 9.77 is cut to 9KB. The 'x' read after block 2 says nothing.
    std::vector<std::string> esperado = {"Recebidos: ", "41% de 9KB.", "4 KBytes gravados.", "Arquivo: C:\\saida.bin"};
    EXPECT_EQ(registro.linhas("fala"), esperado);
}

TEST_F(TeclasNoDownload, EnterSemComprimento) {
    EXPECT_TRUE(baixaComTeclas({teclaControle::enter}, false, false));
    // With no announced length there is no percentage to give, so the byte count is spoken
    // instead.
    std::vector<std::string> esperado = {"4096 bytes escritos em disco.", "4 KBytes gravados.",
                                         "Arquivo: C:\\saida.bin"};
    EXPECT_EQ(registro.linhas("fala"), esperado);
}

TEST_F(TeclasNoDownload, EscESParam) {
    EXPECT_FALSE(baixaComTeclas({teclaControle::esc, 's'}));
    // Esc is read after block 1, and the question takes the 's' as its answer before another block
    // is written, so exactly one block remains on disk.
    EXPECT_EQ(leArquivo(saida()).size(), 4096u);
    auto falas = registro.linhas("fala");
    ASSERT_GE(falas.size(), 2u);
    EXPECT_EQ(falas.front(), "Deseja parar o download?");
    EXPECT_EQ(falas.back(), "O download foi interrompido.");
    EXPECT_EQ(contagemRede(), 0);
}

TEST_F(TeclasNoDownload, EscEOutraRespostaContinua) {
    // The 'n' is consumed as the answer to the question, and the transfer goes on to the end.
    EXPECT_TRUE(baixaComTeclas({teclaControle::esc, 'n'}));
    EXPECT_EQ(leArquivo(saida()).size(), 10000u);
    auto falas = registro.linhas("fala");
    EXPECT_EQ(std::count(falas.begin(), falas.end(), "O download foi interrompido."), 0);
}

TEST_F(TeclasNoDownload, EscESSemComprimentoContaComoCompleto) {
    // With no announced length there is nothing to measure the file against, so stopping after one
    // block still returns true. The capital letter is accepted as well.
    EXPECT_TRUE(baixaComTeclas({teclaControle::esc, 'S'}, false, false));
    EXPECT_EQ(leArquivo(saida()).size(), 4096u);
}

// A rede só conta pelos avisos que quem chama lhe dá: os dados recebem o clique
// de cada bloco, o progresso pedido e o pedido de parar; sem avisos o download
// é calado e deixa as teclas no buffer para quem as ler.
namespace falsos {
// Queue of scripted answers, taken from the front one per query.
std::vector<PedidoDownload> respostas;
std::vector<ProgressoDownload> progressos;
int cliques = 0;
// The callbacks are matched by position: two that ignore their text, then the click, the query for
// a request and the progress report. They capture nothing, so their state lives in the variables
// above.
const AvisosRede avisos = {
    [](std::string_view) {}, [](std::string_view) {}, [] { ++cliques; },
    [] {
        // Once the script runs out the answer is "nothing", which also keeps front() from being
        // called on an empty vector.
        if (respostas.empty()) return PedidoDownload::nada;
        PedidoDownload r = respostas.front();
        respostas.erase(respostas.begin());
        return r;
    },
    [](const ProgressoDownload& p) { progressos.push_back(p); }};
}  // namespace falsos

TEST_F(TeclasNoDownload, SoPelosAvisosDeQuemChama) {
    // The previous callbacks are kept and put back at the end, so later tests do not inherit
    // these.
    const AvisosRede* antes = defineAvisosRede(&falsos::avisos);
    // The fake state outlives a single test, so it is reset here. The script asks for progress
    // after block 1 and for a stop after block 2.
    falsos::respostas = {PedidoDownload::progresso, PedidoDownload::para};
    falsos::progressos.clear();
    falsos::cliques = 0;
    EXPECT_FALSE(baixaComTeclas({}, true));
    EXPECT_EQ(falsos::cliques, 2);
    ASSERT_EQ(falsos::progressos.size(), 1u);
    EXPECT_EQ(falsos::progressos[0].fase, FaseDownload::corpo);
    EXPECT_EQ(falsos::progressos[0].gravado, 4096);
    EXPECT_EQ(falsos::progressos[0].total, 10000);
    // Two blocks of 4096 were written before the stop, which also explains the two clicks.
    EXPECT_EQ(leArquivo(saida()).size(), 8192u);

    defineAvisosRede(nullptr);
    // Otherwise the next download would try to resume from the 8192 bytes left by the stopped one.
    std::remove(saida().c_str());
    EXPECT_TRUE(baixaComTeclas({teclaControle::esc, 's'}, true));
    EXPECT_EQ(leArquivo(saida()).size(), 10000u);
    // Both keys are still in the buffer: without callbacks nobody reads them, so Esc and 's'
    // cannot stop the transfer.
    EXPECT_EQ(teclasNoBuffer(), 2);
    EXPECT_TRUE(registro.linhas("fala").empty());
    // Covers both downloads: the clicks of the first went to the fake counter, and the second made
    // none although clicks were requested.
    EXPECT_EQ(cliques(), 0u);
    defineAvisosRede(antes);
}

// --- peças ------------------------------------------------------------------------------

TEST(HttpPecas, FormatoGeralComTresAlgarismos) {
    // Three significant digits with a decimal comma and no trailing zeros, so 40.96 becomes 41.
    // The exponent is chosen after rounding: 999.6 rounds to 1000, which no longer fits three
    // digits and becomes 1E3. On the small side 0.000012345 stays in plain notation, while
    // 0.000001 becomes 1E-6.
    const std::pair<double, const char*> casos[] = {
        {37.5, "37,5"},     {40.96, "41"},      {100, "100"},         {99.96, "100"},    {999.6, "1E3"},
        {1234.5, "1,23E3"}, {0.5, "0,5"},       {0.000012345, "0,0000123"}, {0.000001, "1E-6"},
        {0, "0"},           {12.34, "12,3"},    {4, "4"},             {1.5e9, "1,5E9"},
    };
    for (const auto& [v, t] : casos) EXPECT_EQ(formataGeral3(v), t) << v;
}

TEST(HttpPecas, CodificaUrl) {
    // The literal is split because 'd' is a hex digit and would be absorbed into the \xE1 escape.
    // The ANSI byte is escaped as it stands, with no conversion to UTF-8.
    EXPECT_EQ(codificaUrl("r\xE1" "dio FM"), "r%E1dio%20FM");
    EXPECT_EQ(codificaUrl("-._~aZ09"), "-._~aZ09");
    // Separators are escaped too, so this suits a single piece of an address; applied to a whole
    // one it would destroy its structure.
    EXPECT_EQ(codificaUrl("/?&=+%"), "%2F%3F%26%3D%2B%25");
    // The explicit length is needed because the text starts with a zero byte, where a plain C
    // string would end.
    EXPECT_EQ(codificaUrl(std::string("\0\xFF", 2)), "%00%FF");
}

TEST(HttpPecas, AnalisaUrl) {
    // The port stays empty when the address names none, the host keeps its case and its IPv6
    // brackets, a missing path becomes "/" even before a query, and the fragment is dropped.
    struct Caso {
        const char* url;
        bool ok, seguro;
        const char *host, *porta, *caminho;
    } casos[] = {
        {"https://h.com/x", true, true, "h.com", "", "/x"},
        {"HTTPS://H", true, true, "H", "", "/"},
        {"http://h:8080/a:b/c", true, false, "h", "8080", "/a:b/c"},
        {"h.com", true, false, "h.com", "", "/"},
        {"http://h?x=1", true, false, "h", "", "/?x=1"},
        {"http://h/p?q#fragmento", true, false, "h", "", "/p?q"},
        {"http://[::1]:81/v", true, false, "[::1]", "81", "/v"},
        {"http://:80/", false, false, "", "80", "/"},
    };
    for (const auto& c : casos) {
        // A new object per case keeps fields from leaking between cases; they are compared even
        // when parsing fails, as with the empty host.
        tUrlHttp u;
        EXPECT_EQ(analisaUrl(c.url, u), c.ok) << c.url;
        EXPECT_EQ(u.seguro, c.seguro) << c.url;
        EXPECT_EQ(u.host, c.host) << c.url;
        EXPECT_EQ(u.porta, c.porta) << c.url;
        EXPECT_EQ(u.caminho, c.caminho) << c.url;
    }
    tUrlHttp u;
    ASSERT_TRUE(analisaUrl("http://h/" + std::string(2000, 'x'), u));
    // The address is cut to 999 characters after the scheme; the host "h" takes one, leaving 998
    // for the path with its slash.
    EXPECT_EQ(u.caminho.size(), 999u - 1u);  // o endereço sem esquema vai até 999 caracteres
}

TEST(HttpPecas, ResolveLocal) {
    // The last segment and the query of the base are dropped before joining, so "d" lands in
    // /a/b/. Surplus ".." steps stop at the root, a lone query keeps the path up to c, and "://"
    // inside a query does not make the address absolute.
    const char* base = "http://h:81/a/b/c?q=1";
    const std::pair<const char*, const char*> casos[] = {
        {"https://outro/x", "https://outro/x"},
        {"//outro/y", "http://outro/y"},
        {"/raiz", "http://h:81/raiz"},
        {"d", "http://h:81/a/b/d"},
        {"../d?z", "http://h:81/a/d?z"},
        {"../../../../d", "http://h:81/d"},
        {"./", "http://h:81/a/b/"},
        {"?n=2", "http://h:81/a/b/c?n=2"},
        {"/r?u=http://x/", "http://h:81/r?u=http://x/"},
    };
    for (const auto& [local, esperado] : casos) EXPECT_EQ(resolveLocal(base, local), esperado) << local;
    // A base with no path still needs a slash between the host and the relative name.
    EXPECT_EQ(resolveLocal("http://h", "x"), "http://h/x");
}

}  // namespace
