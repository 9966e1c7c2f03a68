// O download contra servidores hostis ou quebrados em 127.0.0.1: HTTP
// frouxo, limites de tamanho, de tempo e de disco, e Esc em cada fase.
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <thread>

#include "platform/teclas/codigos.h"
#include "platform/teclas/teclas.h"
#include "tests/rede/autoridade_teste.h"
#include "tests/rede/download_teste.h"

namespace {

using namespace std::chrono_literals;

// The accented texts are written as single-byte ANSI escapes. falou converts them with
// ansiParaUtf8 and compares the result with whole "fala" lines of the log, so a changed word or
// full stop in a spoken message must be changed here too.
const char* textoPedacos = "Resposta em partes mal formada: download abandonado.";
const char* textoCodificacao = "Codifica\xE7\xE3o de transfer\xEAncia n\xE3o suportada: download recusado.";
const char* textoDoisTamanhos = "A resposta anuncia tamanhos diferentes: download recusado.";
const char* textoEsquema = "O endere\xE7o n\xE3o \xE9 http nem https: download recusado.";
const char* textoRedirEsquema = "Redirecionamento para um endere\xE7o que n\xE3o \xE9 http nem https: download recusado.";
const char* textoRedirInseguro = "Redirecionamento de https para http recusado: a conex\xE3o deixaria de ser segura.";
const char* textoFaixa = "Resposta parcial inv\xE1lida: download recusado.";
// The literal is split because a hexadecimal escape takes as many hex digits as follow it: written
// in one piece, the "a" of "alhos" would be read as part of \xE7.
const char* textoCabecalhos = "Cabe\xE7" "alhos da resposta grandes demais: download recusado.";
const char* textoSemProgresso = "O servidor parou de enviar dados: download abandonado.";
const char* textoDemorada = "O servidor demorou demais para responder: download abandonado.";
const char* textoTempoConexao = "Tempo esgotado ao conectar com o servidor.";
const char* textoInterrompido = "O download foi interrompido.";
const char* textoSemEspaco = "Espa\xE7o em disco insuficiente para o download.";
const char* textoDiscoCheio = "Espa\xE7o em disco quase esgotado: download interrompido.";

std::string porta(const ServidorTeste& s) { return std::to_string(s.porta()); }

// Espera o cliente fechar (ou 10 s de silêncio): o servidor fica calado até lá.
void esperaOCliente(ConexaoTeste& c) {
    // What the client sends is thrown away. A non-empty read starts a new wait of up to 10 s, and
    // an empty one ends the loop and lets the handler return.
    while (!c.recebe(4096, 10000).empty()) {
    }
}

// Um endereço que não atende: a fila de uma escuta com backlog 0 já tem uma
// conexão, então os SYN seguintes ficam sem resposta, como num endereço mudo.
struct EnderecoCalado {
    // escuta is the listening socket that never calls accept, and ocupante is the connection that
    // fills its queue. Both stay open for the life of the object, so the address stays mute for as
    // long as a test needs it.
    int escuta = -1, ocupante = -1;
    uint16_t numero = 0;
    EnderecoCalado() {
        sockaddr_in e{};
        e.sin_family = AF_INET;
        e.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t t = sizeof e;
        escuta = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // sin_port is still zero at the bind, so the system picks a free port. getsockname then
        // writes the real address back into e, and the connect of ocupante below depends on that:
        // the order bind, listen, getsockname, connect must be kept.
        if (bind(escuta, reinterpret_cast<sockaddr*>(&e), sizeof e) != 0 || listen(escuta, 0) != 0 ||
            getsockname(escuta, reinterpret_cast<sockaddr*>(&e), &t) != 0)
            ADD_FAILURE() << "escuta";
        numero = ntohs(e.sin_port);
        ocupante = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (connect(ocupante, reinterpret_cast<sockaddr*>(&e), sizeof e) != 0) ADD_FAILURE() << "ocupante";
    }
    ~EnderecoCalado() {
        close(ocupante);
        close(escuta);
    }
    // The scheme can be chosen so that the same mute address serves for http or https.
    std::string url(const std::string& esquema = "http") const {
        return esquema + "://127.0.0.1:" + std::to_string(numero) + "/";
    }
};

class HttpHostil : public DownloadTeste {
protected:
    // Starts from a default tLimitesHttp at every call, so a second call drops what the first one
    // adjusted. The parameter is a plain function pointer, which means the lambdas passed in
    // cannot capture anything. TearDown puts the default limits back.
    void limites(void (*ajusta)(tLimitesHttp&)) {
        tLimitesHttp l;
        ajusta(l);
        defineLimitesHttp(l);
    }
};

// --- HTTP frouxo -----------------------------------------------------------------------

TEST_F(HttpHostil, CorpoEmPedacosEDecodificado) {
    const std::string grande = bytesDeTeste(10000);
    std::string emPedacosGrandes;
    // The 10000 bytes become chunks of 3000, 3000, 3000 and 1000 bytes, announced in hexadecimal
    // as bb8, bb8, bb8 and 3e8. The zero chunk added after the loop closes the body.
    for (size_t i = 0; i < grande.size(); i += 3000) {
        std::string parte = grande.substr(i, 3000);
        char tamanho[16];
        std::snprintf(tamanho, sizeof tamanho, "%zx", parte.size());
        emPedacosGrandes += std::string(tamanho) + "\r\n" + parte + "\r\n";
    }
    emPedacosGrandes += "0\r\n\r\n";
    // gravado is what must be on disk even when the download fails: data that arrived before the
    // error is kept. In the cut case the chunk announces "a", that is 10 bytes, but 5 arrive, so
    // the result is false and the file holds "01234". A null mensagem means that no spoken text is
    // checked for that case.
    struct Caso {
        std::string descricao;
        std::vector<std::string> cabecalhos;
        std::string corpo;  // o servidor fecha depois dele
        bool resultado;
        std::string gravado;
        const char* mensagem;
    } casos[] = {
        {"simples", {"Transfer-Encoding: chunked"}, "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n", true, "hello world",
         nullptr},
        {"extensão, hexadecimal maiúsculo e trailer",
         {"Transfer-Encoding: Chunked"},
         "A;nome=valor\r\n0123456789\r\n0\r\nX-Fim: sim\r\n\r\n",
         true,
         "0123456789",
         nullptr},
        {"Content-Length junto não vale", {"Content-Length: 3", "Transfer-Encoding: chunked"},
         "4\r\nabcd\r\n0\r\n\r\n", true, "abcd", nullptr},
        {"pedaços maiores que um bloco", {"Transfer-Encoding: chunked"}, emPedacosGrandes, true, grande, nullptr},
        {"cortada no meio de um pedaço", {"Transfer-Encoding: chunked"}, "a\r\n01234", false, "01234", nullptr},
        {"sem o pedaço final", {"Transfer-Encoding: chunked"}, "3\r\nabc\r\n", false, "abc", nullptr},
        {"tamanho que não é hexadecimal", {"Transfer-Encoding: chunked"}, "xyz\r\nabc\r\n0\r\n\r\n", false, "",
         textoPedacos},
        {"dados além do tamanho", {"Transfer-Encoding: chunked"}, "3\r\nabcdef\r\n0\r\n\r\n", false, "abc",
         textoPedacos},
    };
    for (const auto& caso : casos) {
        // Opens the log again on the same registro.txt that the fixture uses, and closes it at the
        // end of the iteration. It must come before the download, or the spoken lines would not be
        // in the log when falou reads it.
        RegistroTeste reg(pasta);
        // An output file left by the previous case would make the download ask for the remainder
        // of it instead of the whole body, as the partial response test below relies on.
        std::remove(saida().c_str());
        ServidorTeste servidor(responde("200 OK", caso.cabecalhos, caso.corpo));
        EXPECT_EQ(baixa(servidor.url("/p")), caso.resultado) << caso.descricao;
        // leArquivo gives an empty string both for an empty file and for a missing one, so a case
        // with an empty gravado accepts either.
        EXPECT_EQ(leArquivo(saida()), caso.gravado) << caso.descricao;
        if (caso.mensagem) {
            EXPECT_TRUE(falou(reg, caso.mensagem)) << caso.descricao;
        }
        confereLiberado(servidor);
    }
    // outra codificação de transferência: recusada antes de tocar no arquivo
    for (const char* codificacao : {"gzip, chunked", "chunked, gzip", "compress", "chunked, chunked"}) {
        RegistroTeste reg(pasta);
        std::remove(saida().c_str());
        // The body is well-formed chunked data, so the refusal can come only from the header. Even
        // "chunked, chunked", which names no unknown coding, is refused.
        ServidorTeste servidor(
            responde("200 OK", {std::string("Transfer-Encoding: ") + codificacao}, "3\r\nabc\r\n0\r\n\r\n"));
        EXPECT_FALSE(baixa(servidor.url("/p"))) << codificacao;
        EXPECT_FALSE(existeSaida()) << codificacao;
        EXPECT_TRUE(falou(reg, textoCodificacao)) << codificacao;
    }
}

TEST_F(HttpHostil, TamanhosAnunciadosDiferentesSaoRecusados) {
    // The sizes come in both forms HTTP allows, as repeated header lines and as a comma-separated
    // list in one line. Equal values count as one size; 5 against 6 refuses the response.
    struct Caso {
        std::vector<std::string> cabecalhos;
        bool resultado;
    } casos[] = {
        {{"Content-Length: 5", "Content-Length: 6"}, false},
        {{"Content-Length: 5, 6"}, false},
        {{"Content-Length: 5", "Content-Length: 5"}, true},
        {{"Content-Length: 5, 5"}, true},
    };
    for (const auto& caso : casos) {
        RegistroTeste reg(pasta);
        std::remove(saida().c_str());
        // The body has 12 bytes, more than the 5 announced. In the accepted cases the file must
        // hold just "corpo", which shows that the repeated size is really used to end the body.
        ServidorTeste servidor(responde("200 OK", caso.cabecalhos, "corpo e mais"));
        EXPECT_EQ(baixa(servidor.url("/t")), caso.resultado) << caso.cabecalhos.back();
        EXPECT_EQ(existeSaida(), caso.resultado);
        if (caso.resultado) {
            EXPECT_EQ(leArquivo(saida()), "corpo");
        }
        EXPECT_EQ(falou(reg, textoDoisTamanhos), !caso.resultado);
    }
}

TEST_F(HttpHostil, SoHttpEHttpsESemDescerParaHttp) {
    const AutoridadeTeste& ca = autoridadeDoProcesso();
    ServidorTeste alvo(responde("200 OK", {}, "alvo"));
    // The address has no scheme, so each attempt below puts its own in front while pointing at the
    // same server, whose connection count is checked afterwards.
    const std::string enderecoAlvo = "127.0.0.1:" + porta(alvo) + "/x";

    // outro esquema, no endereço dado ou num redirecionamento: nenhuma conexão ao alvo
    EXPECT_FALSE(baixa("ftp://" + enderecoAlvo));
    EXPECT_TRUE(falou(registro, textoEsquema));
    // The scheme is in capitals on purpose of the case: the refusal has to give the same message
    // whatever the letter case in Location.
    ServidorTeste paraFtp(responde("302 Found", {"Location: FTP://" + enderecoAlvo}, ""));
    EXPECT_FALSE(baixa(paraFtp.url("/a")));
    EXPECT_TRUE(falou(registro, textoRedirEsquema));
    ServidorTeste paraGopher(responde("301 Moved", {"Location: gopher://" + enderecoAlvo}, ""));
    // Just the result is checked here. The ftp redirect already put the same text in this log, so
    // falou could not tell the two apart.
    EXPECT_FALSE(baixa(paraGopher.url("/a")));

    // de https para http: recusado
    ServidorTeste seguro(responde("302 Found", {"Location: http://" + enderecoAlvo}, ""),
                         contextoServidor(ca, {"127.0.0.1"}));
    EXPECT_FALSE(baixa(seguro.url("/s")));
    EXPECT_TRUE(falou(registro, textoRedirInseguro));
    // Covers the four attempts so far: ftp given directly, redirects to ftp and gopher, and the
    // step down from https. None may have opened a connection to the target or created the output
    // file.
    EXPECT_EQ(alvo.conexoes(), 0);
    EXPECT_FALSE(existeSaida());
    confereLiberado(seguro);

    // de http para https, e de https para https: seguem
    ServidorTeste destinoSeguro(responde("200 OK", {}, "seguro"), contextoServidor(ca, {"127.0.0.1"}));
    ServidorTeste sobe(responde("302 Found", {"Location: " + destinoSeguro.url("/d")}, ""));
    EXPECT_TRUE(baixa(sobe.url("/a")));
    EXPECT_EQ(leArquivo(saida()), "seguro");
    // Without this the next download would find "seguro" already on disk and ask for what follows
    // it.
    std::remove(saida().c_str());
    ServidorTeste entreSeguros(responde("302 Found", {"Location: " + destinoSeguro.url("/e")}, ""),
                               contextoServidor(ca, {"127.0.0.1"}));
    EXPECT_TRUE(baixa(entreSeguros.url("/a")));
    // One connection came through the http redirect and one through the https redirect, so both
    // really reached the final server.
    EXPECT_EQ(destinoSeguro.conexoes(), 2);
}

TEST_F(HttpHostil, TlsCortadoAntesDoFimFalha) {
    const AutoridadeTeste& ca = autoridadeDoProcesso();
    const std::string corpo = bytesDeTeste(10000);
    // enviados is how much of the 10000-byte body leaves the server. With an announced size, the
    // byte count decides: 9999 bytes fail even after a clean TLS end, and 10000 pass even without
    // one.
    struct Caso {
        std::string descricao;
        bool comTamanho;
        size_t enviados;
        bool fimLimpo;  // close_notify antes de fechar
        bool resultado;
    } casos[] = {
        {"metade, sem close_notify", true, 5000, false, false},
        {"falta 1 byte, sem close_notify", true, 9999, false, false},
        {"falta 1 byte, com close_notify", true, 9999, true, false},
        {"inteiro, sem close_notify", true, 10000, false, true},
        // sem tamanho o fim da conexão é o fim do corpo (HTTP/1.0)
        {"sem tamanho, sem close_notify", false, 10000, false, true},
    };
    for (const auto& caso : casos) {
        std::remove(saida().c_str());
        ServidorTeste servidor(
            [&](ConexaoTeste& c) {
                std::vector<std::string> cab;
                if (caso.comTamanho) cab.push_back("Content-Length: 10000");
                c.envia(respostaHttp("200 OK", cab, corpo.substr(0, caso.enviados)));
                if (!caso.fimLimpo) {  // corta o TCP sem encerrar o TLS
                    // SSL_free sends no close_notify, unlike SSL_shutdown. The pointer is cleared
                    // right after it so that nothing running after the handler touches the freed
                    // object.
                    SSL_free(c.ssl);
                    c.ssl = nullptr;
                }
            },
            contextoServidor(ca, {"127.0.0.1"}));
        EXPECT_EQ(baixa(servidor.url("/t")), caso.resultado) << caso.descricao;
        // The bytes received before the cut stay in the file on failure as well, for example the
        // first 5000 in the first case.
        EXPECT_EQ(leArquivo(saida()), corpo.substr(0, caso.enviados)) << caso.descricao;
        confereLiberado(servidor);
    }
}

TEST_F(HttpHostil, RespostaParcialSoComAFaixaPedida) {
    // With 1000 bytes on disk the download asks for the rest from offset 1000. The range 1000-1499
    // is inclusive, so it carries 1499 - 1000 + 1 = 500 bytes, the length of resto.
    const std::string existente(1000, 'a'), resto(500, 'b');
    struct Caso {
        std::string descricao;
        std::vector<std::string> cabecalhos;
        bool resultado;
    } casos[] = {
        {"faixa vazia", {"Content-Range: bytes */10"}, false},
        {"sem Content-Range", {"Content-Length: 500"}, false},
        {"tamanho diferente da faixa", {"Content-Range: bytes 1000-1499/1500", "Content-Length: 400"}, false},
        {"total menor que a faixa", {"Content-Range: bytes 1000-1499/1200"}, false},
        {"fim antes do começo", {"Content-Range: bytes 1000-999/1500"}, false},
        {"outra unidade", {"Content-Range: linhas 1000-1499/1500"}, false},
        {"duas faixas", {"Content-Range: bytes 1000-1499/1500", "Content-Range: bytes 1000-1499/1500"}, false},
        // o tamanho sai da faixa; o que sobra depois dela não entra
        {"faixa sem Content-Length", {"Content-Range: bytes 1000-1499/*"}, true},
    };
    for (const auto& caso : casos) {
        RegistroTeste reg(pasta);
        // The file is written afresh for every case, because an accepted range grows it to 1500
        // bytes and the next request would then start from another offset.
        gravaArquivo(saida(), existente);
        // Four extra bytes follow the range. The accepted case must end at 1500 bytes without any
        // "z", and a refused one must leave the 1000 old bytes untouched.
        ServidorTeste servidor(responde("206 Partial Content", caso.cabecalhos, resto + "zzzz"));
        EXPECT_EQ(baixa(servidor.url("/r")), caso.resultado) << caso.descricao;
        EXPECT_EQ(leArquivo(saida()), caso.resultado ? existente + resto : existente) << caso.descricao;
        EXPECT_EQ(falou(reg, textoFaixa), !caso.resultado) << caso.descricao;
        confereLiberado(servidor);
    }
    // 206 sem que uma faixa tenha sido pedida (não havia arquivo)
    std::remove(saida().c_str());
    // The range 0-3/4 agrees with the four bytes sent, so what makes this response invalid is that
    // no range was requested.
    ServidorTeste semPedido(responde("206 Partial Content", {"Content-Range: bytes 0-3/4"}, "abcd"));
    EXPECT_FALSE(baixa(semPedido.url("/r")));
    EXPECT_FALSE(existeSaida());
}

// --- limites ---------------------------------------------------------------------------

TEST_F(HttpHostil, CabecalhosDemaisOuGrandesDemaisSaoRecusados) {
    // Builds n header lines, each with a value of the given length, so a case can exceed the
    // number of lines, the length of one line or the sum of them separately.
    auto linhas = [](int n, size_t tamanho) {
        std::vector<std::string> v;
        for (int i = 0; i < n; ++i) v.push_back("X-Linha-" + std::to_string(i) + ": " + std::string(tamanho, 'v'));
        return v;
    };
    // The sum limit lies between the two large cases: 5 values of 60000 characters (300000) are
    // refused and 3 of them (180000) pass, though no single line is too long. The value in the
    // one-line case alone exceeds the line limit by one, before its name is counted.
    struct Caso {
        std::string descricao;
        std::vector<std::string> cabecalhos;
        bool resultado;
    } casos[] = {
        {"linhas demais", linhas(maximoCabecalhos + 1, 1), false},
        {"soma grande demais", linhas(5, 60000), false},
        {"uma linha grande demais", linhas(1, tamanhoMaximoLinhaHttp + 1), false},
        {"muitas, mas dentro do limite", linhas(maximoCabecalhos - 10, 1), true},
        {"grandes, mas dentro do limite", linhas(3, 60000), true},
    };
    for (auto& caso : casos) {
        RegistroTeste reg(pasta);
        std::remove(saida().c_str());
        // Added to every case, so the count grows by one line; the case of maximoCabecalhos - 10
        // lines leaves room for it. The loop variable is not const for this reason.
        caso.cabecalhos.push_back("Content-Length: 2");
        ServidorTeste servidor(responde("200 OK", caso.cabecalhos, "ok"));
        EXPECT_EQ(baixa(servidor.url("/c")), caso.resultado) << caso.descricao;
        EXPECT_EQ(existeSaida(), caso.resultado) << caso.descricao;
        EXPECT_EQ(falou(reg, textoCabecalhos), !caso.resultado) << caso.descricao;
        confereLiberado(servidor);
    }
}

TEST_F(HttpHostil, CorpoSemTamanhoTemLimite) {
    // The limit applies to a body whose size was not announced, chunked or ended by closing. The
    // case with Content-Length: 300000 goes past it and must still pass.
    limites([](tLimitesHttp& l) { l.tamanhoSemComprimento = 100000; });
    const std::string muito = bytesDeTeste(300000);
    std::string emPedacos;
    // c350 is 50000 in hexadecimal, so the body goes out in six chunks. The first two reach
    // exactly 100000 bytes and the third one crosses the limit.
    for (size_t i = 0; i < muito.size(); i += 50000) emPedacos += "c350\r\n" + muito.substr(i, 50000) + "\r\n";
    emPedacos += "0\r\n\r\n";
    struct Caso {
        std::string descricao;
        std::vector<std::string> cabecalhos;
        std::string corpo;
        bool resultado;
        // On refusal the file stops at exactly 100000 bytes. A body of that very size passes, so
        // it takes a byte beyond the limit to interrupt the download.
        size_t gravados;
    } casos[] = {
        {"passa do limite", {}, muito, false, 100000},
        {"em pedaços, passa do limite", {"Transfer-Encoding: chunked"}, emPedacos, false, 100000},
        {"exatamente o limite", {}, muito.substr(0, 100000), true, 100000},
        {"com tamanho anunciado, maior que o limite", {"Content-Length: 300000"}, muito, true, 300000},
    };
    for (const auto& caso : casos) {
        RegistroTeste reg(pasta);
        std::remove(saida().c_str());
        ServidorTeste servidor(responde("200 OK", caso.cabecalhos, caso.corpo));
        EXPECT_EQ(baixa(servidor.url("/g")), caso.resultado) << caso.descricao;
        EXPECT_EQ(leArquivo(saida()), muito.substr(0, caso.gravados)) << caso.descricao;
        // The message gives the limit in whole units of 1024 bytes: 100000 / 1024 is 97.6, spoken
        // as 97. Changing the limit above changes this text.
        EXPECT_EQ(falou(reg, "Resposta sem tamanho anunciado passou de 97 KB: download interrompido."),
                  !caso.resultado)
            << caso.descricao;
        confereLiberado(servidor);
    }
}

// Um tmpfs pequeno (só para o administrador): o disco que enche de verdade.
struct DiscoPequeno {
    std::string pasta;
    // Stays false when the mount is refused, which lets the test skip itself and keeps the
    // destructor from unmounting something it did not mount.
    bool montado = false;
    DiscoPequeno(const std::string& caminho, size_t bytes) : pasta(caminho) {
        mkdir(pasta.c_str(), 0755);
        montado = mount("tmpfs", pasta.c_str(), "tmpfs", 0, ("size=" + std::to_string(bytes)).c_str()) == 0;
    }
    ~DiscoPequeno() {
        // MNT_DETACH takes the mount out of the tree even if a file on it is still open. It has to
        // happen before PastaTemporaria runs its rm -rf, since a mount point cannot be removed; it
        // does, because the disk is local to the test body and the folder belongs to the fixture.
        if (montado) umount2(pasta.c_str(), MNT_DETACH);
    }
    int64_t livre() const {
        struct statvfs s {};
        statvfs(pasta.c_str(), &s);
        // f_bavail counts blocks of f_frsize bytes available to an unprivileged user. Both are
        // widened to 64 bits before the multiplication.
        return static_cast<int64_t>(s.f_bavail) * static_cast<int64_t>(s.f_frsize);
    }
};

TEST_F(HttpHostil, DownloadParaAntesDeEncherODisco) {
    // constexpr lets the lambda given to limites use mega without capturing it, which a function
    // pointer would not accept.
    constexpr int64_t mega = 1 << 20;
    DiscoPequeno disco(pasta / "pequeno", 8 * mega);
    if (!disco.montado) GTEST_SKIP() << "sem permissão para montar um tmpfs";
    limites([](tLimitesHttp& l) { l.reservaDisco = 2 * mega; });
    // Two names for the same file: the first is what the download receives, with C: mapped to the
    // temporary folder, and the second is the real path the test reads.
    const std::string nome = "C:\\pequeno\\saida.bin", caminho = disco.pasta + "/saida.bin";
    const std::string vinte(20 * mega, 'd');

    // sem tamanho anunciado: para com a reserva ainda livre
    ServidorTeste semTamanho(responde("200 OK", {}, vinte));
    EXPECT_FALSE(trazDaRede(semTamanho.url("/d"), nome, false, "", ""));
    EXPECT_TRUE(falou(registro, textoDiscoCheio));
    // With 8 MiB of disk and 2 MiB in reserve, about 6 MiB can be written out of the 20 sent. The
    // checks are looser than that, at least 0.5 MiB free and more than 4 MiB written, to leave
    // room for what the file system itself uses.
    EXPECT_GE(disco.livre(), mega / 2);
    EXPECT_GT(leArquivo(caminho).size(), static_cast<size_t>(4 * mega));
    confereLiberado(semTamanho);

    // tamanho anunciado que não cabe: recusado antes de tocar no arquivo
    gravaArquivo(caminho, "antigo");
    ServidorTeste grande(responde("200 OK", {"Content-Length: " + std::to_string(vinte.size())}, vinte));
    EXPECT_FALSE(trazDaRede(grande.url("/d"), nome, false, "", ""));
    EXPECT_TRUE(falou(registro, textoSemEspaco));
    EXPECT_TRUE(leArquivo(caminho) == "antigo");  // (sem mostrar megabytes se falhar)

    // o que cabe com a reserva passa
    std::remove(caminho.c_str());
    // 1 MiB plus the 2 MiB reserve fits in the 8 MiB disk once the old file is gone.
    ServidorTeste cabe(responde("200 OK", {"Content-Length: " + std::to_string(mega)}, vinte.substr(0, mega)));
    EXPECT_TRUE(trazDaRede(cabe.url("/d"), nome, false, "", ""));
    EXPECT_EQ(leArquivo(caminho).size(), static_cast<size_t>(mega));
}

TEST_F(HttpHostil, ServidorQueNaoAndaEAbandonado) {
    // Less than 100 bytes in a 500 ms window counts as no progress, and the headers have 400 ms to
    // finish. The three servers below are timed around these numbers.
    limites([](tLimitesHttp& l) {
        l.janelaProgressoMs = 500;
        l.progressoMinimo = 100;
        l.prazoRespostaMs = 400;
    });
    // um byte a cada 100 ms no corpo: menos que 100 bytes por meio segundo
    ServidorTeste gotejo([](ConexaoTeste& c) {
        if (!c.envia(respostaHttp("200 OK", {"Content-Length: 40"}, ""))) return;
        // About 5 bytes fall in each window, far below 100. The whole body would take 4 s, so the
        // download must give up before its 40 bytes are complete. A failed envia ends the loop
        // once the client has gone.
        for (int i = 0; i < 40 && c.envia("g"); ++i) std::this_thread::sleep_for(100ms);
    });
    EXPECT_FALSE(baixa(gotejo.url("/g")));
    EXPECT_TRUE(falou(registro, textoSemProgresso));
    EXPECT_LT(leArquivo(saida()).size(), 40u);
    confereLiberado(gotejo);

    // cabeçalhos que não acabam, depressa: o prazo da resposta esgota
    ServidorTeste semFim([](ConexaoTeste& c) {
        if (!c.envia("HTTP/1.0 200 OK\r\n")) return;
        // Lines of over 200 bytes every 10 ms are far above the minimum progress, so a slow rate
        // cannot be the reason to stop. The 400 lines take at least 4 s, ten times the response
        // deadline.
        for (int i = 0; i < 400 && c.envia("X-Enchimento: " + std::string(200, 'e') + "\r\n"); ++i)
            std::this_thread::sleep_for(10ms);
    });
    // Removes what the dripping server left, otherwise the check that no file was created would
    // fail.
    std::remove(saida().c_str());
    EXPECT_FALSE(baixa(semFim.url("/c")));
    EXPECT_TRUE(falou(registro, textoDemorada));
    EXPECT_FALSE(existeSaida());
    confereLiberado(semFim);

    // devagar mas andando (1000 bytes/s): termina bem
    ServidorTeste devagar([](ConexaoTeste& c) {
        c.envia(respostaHttp("200 OK", {"Content-Length: 2000"}, ""));
        // About 500 bytes per window, five times the minimum. The transfer lasts 2 s, longer than
        // both limits, which shows that neither of them bounds the total time of a body that keeps
        // moving.
        for (int i = 0; i < 20 && c.envia(std::string(100, 'd')); ++i) std::this_thread::sleep_for(100ms);
    });
    EXPECT_TRUE(baixa(devagar.url("/d")));
    EXPECT_EQ(leArquivo(saida()), std::string(2000, 'd'));
}

TEST_F(HttpHostil, ConexaoComEnderecoMudoTemPrazo) {
    defineTempoMaximoConexao(300);
    EnderecoCalado mudo;
    auto inicio = std::chrono::steady_clock::now();
    EXPECT_FALSE(baixa(mudo.url()));
    // The lower bound shows that the failure came from waiting out the 300 ms and not from an
    // immediate refusal of the connection.
    EXPECT_GE(msDesde(inicio), 300);
    EXPECT_TRUE(falou(registro, textoTempoConexao));
    EXPECT_FALSE(existeSaida());
    EXPECT_EQ(contagemRede(), 0);
}

// --- Esc em cada fase ------------------------------------------------------------------

TEST_F(HttpHostil, EscParaODownloadEmQualquerFase) {
    limites([](tLimitesHttp& l) { l.esperaTeclasMs = 200; });
    EnderecoCalado mudo;
    ServidorTeste tlsMudo(esperaOCliente, nullptr, false);  // aceita o TCP e não fala TLS
    ServidorTeste statusSo([](ConexaoTeste& c) {
        c.envia("HTTP/1.0 200 OK\r\n");
        esperaOCliente(c);
    });
    ServidorTeste corpoComTamanho([](ConexaoTeste& c) {
        c.envia(respostaHttp("200 OK", {"Content-Length: 1000"}, std::string(100, 'm')));
        esperaOCliente(c);
    });
    ServidorTeste corpoSemTamanho([](ConexaoTeste& c) {
        c.envia(respostaHttp("200 OK", {}, std::string(100, 'm')));
        esperaOCliente(c);
    });
    // gravados is the size left on disk when Esc stops the download. Zero also covers a file that
    // was never created, since leArquivo reads it as empty.
    struct Caso {
        std::string fase, url;
        bool resultado;
        size_t gravados;
    } casos[] = {
        {"conexão", mudo.url(), false, 0},
        {"aperto de mão TLS", "https://127.0.0.1:" + porta(tlsMudo) + "/", false, 0},
        {"cabeçalhos", statusSo.url("/"), false, 0},
        {"corpo com tamanho", corpoComTamanho.url("/"), false, 100},
        // sem tamanho anunciado, parar conta como completo
        {"corpo sem tamanho", corpoSemTamanho.url("/"), true, 100},
    };
    // The connection limit is far longer than the test should take, so in the mute address case it
    // is Esc that ends the wait and not the deadline.
    defineTempoMaximoConexao(60000);
    for (const auto& caso : casos) {
        RegistroTeste reg(pasta);
        std::remove(saida().c_str());
        // The keys are queued before the download starts: Esc raises the question and "s" answers
        // it. Both must have been consumed by the end, hence the empty buffer check.
        poeTecla(teclaControle::esc);
        poeTecla('s');
        EXPECT_EQ(baixa(caso.url), caso.resultado) << caso.fase;
        EXPECT_TRUE(falou(reg, "Deseja parar o download?")) << caso.fase;
        // The interruption is spoken even for the body without a size, whose result is true.
        EXPECT_TRUE(falou(reg, textoInterrompido)) << caso.fase;
        EXPECT_EQ(leArquivo(saida()).size(), caso.gravados) << caso.fase;
        EXPECT_EQ(teclasNoBuffer(), 0) << caso.fase;
        EXPECT_EQ(contagemRede(), 0) << caso.fase;
        EXPECT_FALSE(sslAtivo()) << caso.fase;
    }
    EXPECT_EQ(socketsPara(statusSo.porta()) + socketsPara(tlsMudo.porta()) + socketsPara(corpoComTamanho.porta()),
              0);
}

TEST_F(HttpHostil, TeclasNumaEsperaLonga) {
    limites([](tLimitesHttp& l) { l.esperaTeclasMs = 200; });
    // o servidor demora a mandar os cabeçalhos: Enter diz o que se espera, Esc
    // com outra resposta continua
    ServidorTeste demora([](ConexaoTeste& c) {
        // 700 ms is well beyond the 200 ms of esperaTeclasMs, so the queued keys are handled while
        // the response is still pending.
        std::this_thread::sleep_for(700ms);
        c.envia(respostaHttp("200 OK", {"Content-Length: 4"}, "fim!"));
    });
    // The order matters: Enter asks for the status, Esc opens the question and "n" answers it. The
    // download must then go on to receive its 4 bytes, with no key left over.
    poeTecla(teclaControle::enter);
    poeTecla(teclaControle::esc);
    poeTecla('n');
    EXPECT_TRUE(baixa(demora.url("/")));
    EXPECT_EQ(leArquivo(saida()), "fim!");
    EXPECT_TRUE(falou(registro, "Aguardando a resposta do servidor."));
    EXPECT_TRUE(falou(registro, "Deseja parar o download?"));
    EXPECT_FALSE(falou(registro, textoInterrompido));
    EXPECT_EQ(teclasNoBuffer(), 0);
}

}  // namespace
