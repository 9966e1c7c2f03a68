// Os comandos de rede do script, rodados pelo interpretador deste processo
// contra servidores e clientes reais em 127.0.0.1 (HTTP, TCP e TLS).
#include <fcntl.h>

#include <atomic>
#include <cstdio>
#include <future>
#include <thread>

#include "interpreter/canais.h"
#include "interpreter/rxplus.h"
#include "platform/caminhos/caminhos.h"
#include "platform/eventos/eventos.h"
#include "platform/teclas/codigos.h"
#include "platform/teclas/teclas.h"
#include "platform/texto/texto.h"
#include "tests/rede/autoridade_teste.h"
#include "tests/rede/comum_rede.h"
#include "tests/rede/servidor_teste.h"

// Estado do CONECTA (interpreter/cmd_rede.cpp), visto pelos testes.
namespace rx {
// These are declared by hand, so names and parameters must keep matching the definitions in the
// interpreter or the test program won't link.
const std::string& ultimoHost();
uint16_t ultimaPorta();
}  // namespace rx

namespace {

// ok is what executaScript returned. A command that fails quietly leaves it true, so tests of such
// commands also look at codigoStatus or at a result variable.
struct Rodada {
    bool ok = false;
    std::string saida;  // UTF-8, como o console texto escreve
};

// Roda as linhas (ANSI) do começo. Com enter, um Enter fica no buffer para a
// espera do relatório de erro.
Rodada roda(const std::vector<std::string>& linhas, bool enter = true) {
    // The reset comes before the run and not after it, so variables and channels stay readable
    // through var and canal until the next roda wipes them.
    reiniciaInterpretador();
    // Script lines count from 1, which is the number that shows up in "Erro de execução na linha
    // 1".
    for (size_t i = 0; i < linhas.size(); ++i) adicionaLinha(linhas[i], static_cast<int>(i + 1));
    // Old keys go first and the Enter is added afterwards; the other way round the Enter would be
    // thrown away and an error report would wait for a key.
    descartaTeclas();
    if (enter) poeTecla(teclaControle::enter);
    char modelo[] = "/tmp/saida-rede-XXXXXX";
    int fd = mkstemp(modelo);
    // Text still in the stdio buffer has to go to the real output before descriptor 1 is swapped,
    // or it would end up in the captured file.
    std::fflush(stdout);
    int antigo = dup(1);
    dup2(fd, 1);
    Rodada r;
    r.ok = executaScript();
    // The second flush must come before the old descriptor is restored, otherwise the tail of the
    // script's output would go to the terminal and be missing from saida.
    std::fflush(stdout);
    dup2(antigo, 1);
    close(antigo);
    close(fd);
    r.saida = leArquivo(modelo);
    std::remove(modelo);
    return r;
}

// A name with $ is looked up without the sign. A single letter becomes an index counted from A, so
// X gives 23; it must be upper case here, since a lower-case x would give 55, even though the
// scripts write it in lower case.
std::string var(const std::string& nome) {
    if (nome[0] == '$') return valorVariavel(variavelNomeada(nome.substr(1)));
    return valorVariavel(Variavel{nome[0] - 'A'});
}

// Uma porta onde ninguém escuta (acabou de ser liberada).
uint16_t portaLivre() {
    // Port 0 asks the system to choose a free port, and the number has to be read while the socket
    // is still open.
    int32_t s = escutaPorta(0);
    uint16_t p = portaLocal(s);
    fechaSocket(s);
    return p;
}

std::string porta(const ServidorTeste& s) { return std::to_string(s.porta()); }

// Lê uma linha de uma conexão de teste (até CR LF).
std::string linhaDe(ConexaoTeste& c) {
    // Reading one byte at a time leaves whatever follows the CR LF on the connection for the next
    // read. An empty piece, from a closed connection or an expired wait, ends the loop.
    std::string l;
    while (l.find("\r\n") == std::string::npos) {
        std::string parte = c.recebe(1, 5000);
        if (parte.empty()) break;
        l += parte;
    }
    if (l.size() >= 2) l.resize(l.size() - 2);
    return l;
}

// Comando só do teste: AGUARDA #n espera (até 5 s) que cheguem bytes ao canal.
bool cmdAguarda(std::string& args) {
    int n;
    if (!leCanal(args, n)) return false;
    // At most 500 waits of 10 ms make up the 5 seconds. The command succeeds even if nothing
    // arrived, so it is the OBSERVA after it that shows whether there was data; false is kept for
    // an unreadable channel.
    for (int i = 0; i < 500 && !temDados(canal(n).socket); ++i) esperaSocket(canal(n).socket, false, 10);
    return true;
}

// Declarado depois dos servidores: fecha os canais antes que eles parem.
struct FechaCanais {
    // Locals are destroyed in reverse order, so an object declared after a server closes the
    // channels first and a handler still waiting for the client sees the connection end.
    ~FechaCanais() { reiniciaCanais(); }
};

class ComandosRede : public ::testing::Test {
protected:
    // The authority comes first because it sets SSL_CERT_FILE, which must be in place before the
    // first TLS connection. AGUARDA is registered after the reset that prepares the command table.
    void SetUp() override {
        autoridadeDoProcesso();
        preparaConsoleTexto();
        ASSERT_TRUE(defineRaiz(pasta.caminho));
        reiniciaSsl();
        reiniciaInterpretador();  // a tabela de comandos fica pronta
        registraComando("AGUARDA", cmdAguarda);
    }
    void TearDown() override {
        reiniciaInterpretador();  // fecha os canais
        descartaTeclas();
        reiniciaSsl();
    }
    // This folder is the root of drive C: for the scripts, so "c:\\Baixado.TXT" is checked as
    // pasta / "Baixado.TXT".
    PastaTemporaria pasta;
};

// A failed download is a result and not a script error: the 404 prints its message and stores "1",
// and the script still reaches its end. An empty agent is sent as an empty header, whereas an
// empty cookie sends no header at all.
TEST_F(ComandosRede, TrazDaRedeResultadoEFlagDeClique) {
    ServidorTeste servidor([](ConexaoTeste& c) {
        // The blank after the path makes the match exact, so a request for a longer path such as
        // /ok2 would get the 404.
        if (c.pedido.rfind("GET /ok ", 0) == 0)
            c.envia(respostaHttp("200 OK", {"Content-Length: 6"}, "p\xE1gina"));
        else
            c.envia(respostaHttp("404 Not Found", {}, "nada"));
    });
    Rodada r = roda({"seja $u \"" + servidor.url("/ok") + "\"", "trazdarede $u \"c:\\Baixado.TXT\" 0 \"navira\" \"\" x",
                     "trazdarede \"" + servidor.url("/falta") + "\" \"c:\\outro.txt\" 1 \"\" \"k=1\" y"});
    EXPECT_TRUE(r.ok) << r.saida;
    EXPECT_EQ(var("X"), "0");
    EXPECT_EQ(leArquivo(pasta / "Baixado.TXT"), "p\xE1gina");
    EXPECT_EQ(var("Y"), "1");
    EXPECT_EQ(r.saida, "Erro http404: Página não encontrada.\nFim do script\n");
    auto pedidos = servidor.pedidos();
    ASSERT_EQ(pedidos.size(), 2u);
    auto linhas = linhasDoPedido(pedidos[0]);
    EXPECT_NE(std::find(linhas.begin(), linhas.end(), "User-Agent: navira"), linhas.end());
    EXPECT_EQ(std::count_if(linhas.begin(), linhas.end(), [](auto& l) { return l.rfind("Cookie", 0) == 0; }), 0);
    linhas = linhasDoPedido(pedidos[1]);
    EXPECT_NE(std::find(linhas.begin(), linhas.end(), "User-Agent: "), linhas.end());
    EXPECT_NE(std::find(linhas.begin(), linhas.end(), "Cookie: k=1"), linhas.end());

    // flag de clique que não é "0" nem "1": o comando falha sem baixar nada
    for (const char* flag : {"2", "sim", "\"\"", "\" 1\""}) {
        Rodada f = roda({"seja x \"antes\"", std::string("trazdarede \"") + servidor.url("/ok") + "\" \"c:\\f.txt\" " +
                                                 flag + " \"\" \"\" x"});
        EXPECT_FALSE(f.ok) << flag;
        EXPECT_NE(f.saida.find("Erro de execução na linha 2"), std::string::npos) << f.saida;
        EXPECT_EQ(var("X"), "antes");
    }
    // Still the two downloads of the first run: none of the four bad flags reached the server.
    EXPECT_EQ(servidor.conexoes(), 2);
    // faltando o destino
    EXPECT_FALSE(roda({"trazdarede \"" + servidor.url("/ok") + "\" \"c:\\f.txt\" 0 \"\" \"\""}).ok);
}

// The variable is rewritten in place, which is why a literal is refused. Encoding works on the
// ANSI bytes, so \xE1 becomes %E1 and not a UTF-8 pair, and a blank becomes %20 and not a plus
// sign. Letters, digits and the characters ~ _ . - pass unchanged.
TEST_F(ComandosRede, HttpCodificaAVariavel) {
    Rodada r =
        roda({"seja a \"r\xE1"
              "dio FM\"",
              "http a", "seja $n \"a+b/c~d_e.f-g\"", "http $n"});
    EXPECT_TRUE(r.ok) << r.saida;
    EXPECT_EQ(var("A"), "r%E1dio%20FM");
    EXPECT_EQ(var("$N"), "a%2Bb%2Fc~d_e.f-g");
    EXPECT_FALSE(roda({"http \"texto\""}).ok);
}

TEST_F(ComandosRede, ConectaQuietaECodigos) {
    uint16_t fechada = portaLivre();
    struct Caso {
        std::string linha;
        // Code 2 means that the port was given but is no valid number from 1 to 65535, so abc,
        // 70000 and 0 all get it. Code 1 covers the refused connection and also a missing port or
        // an unreadable channel.
        int32_t codigo;
    } casos[] = {
        {"conecta #1 \"127.0.0.1\" " + std::to_string(fechada) + " &", 1},
        {"conecta #1 \"127.0.0.1\" abc &", 2},
        {"conecta #1 \"127.0.0.1\" 70000 &", 2},
        {"conecta #1 \"127.0.0.1\" 0 &", 2},
        {"conecta #1 \"127.0.0.1\" &", 1},     // falta a porta
        {"conecta #x \"127.0.0.1\" 80 &", 1},  // canal ilegível
        {"conecta ssl #2 \"127.0.0.1\" " + std::to_string(fechada) + " &", 1},
    };
    // With & at the end none of these failures may print or stop the script: the last line has to
    // run and set Y, and the output holds nothing but the closing message.
    for (const auto& c : casos) {
        Rodada r = roda({"seja y \"\"", c.linha, "seja y \"segue\""});
        EXPECT_TRUE(r.ok) << c.linha;
        EXPECT_EQ(r.saida, "Fim do script\n") << c.linha;
        EXPECT_EQ(var("Y"), "segue") << c.linha;
        EXPECT_EQ(codigoStatus(), c.codigo) << c.linha;
        EXPECT_FALSE(canal(1).aberto);
    }

    // sem "&": mensagem, relatório de erro, o script para
    Rodada porta = roda({"conecta #1 \"127.0.0.1\" abc", "escreve \"n\xE3o\""});
    EXPECT_FALSE(porta.ok);
    EXPECT_EQ(porta.saida, "Erro na porta TCP/IP\nErro de execução na linha 1\n\n");
    Rodada recusada = roda({"conecta #1 \"127.0.0.1\" " + std::to_string(fechada)});
    EXPECT_FALSE(recusada.ok);
    EXPECT_EQ(recusada.saida, "Erro de conexao\nErro de execução na linha 1\n\n");
    // Host and port are remembered even though the connection was refused.
    EXPECT_EQ(rx::ultimoHost(), "127.0.0.1");
    EXPECT_EQ(rx::ultimaPorta(), fechada);
}

// LIBERA (só do teste): deixa o servidor mandar suas linhas.
std::promise<void>* liberacao = nullptr;
// Commands receive only their argument text, so the promise is reached through the global pointer.
// A script may run LIBERA once per promise, because a second set_value throws.
bool cmdLibera(std::string&) {
    liberacao->set_value();
    return true;
}

// The server stays silent until LIBERA, which makes the first OBSERVA a sure 0; a channel that was
// never opened also answers 0. After AGUARDA both looks give 1, so looking doesn't consume the
// data. The rest reads and writes the same open channel directly.
TEST_F(ComandosRede, ConectaObservaIpEORamoDeConexao) {
    std::promise<void> libera;
    liberacao = &libera;
    auto liberado = libera.get_future();
    std::promise<std::string> recebida;
    ServidorTeste servidor(
        [&](ConexaoTeste& c) {
            // The wait is limited so that a script that fails before LIBERA doesn't leave the
            // server's handler stuck.
            liberado.wait_for(std::chrono::seconds(5));
            // The first line ends in CR LF and the second in LF alone; leConexao has to accept
            // both and strip the ending.
            c.envia("ol\xE1\r\nsegunda\n");
            recebida.set_value(linhaDe(c));
            c.envia("tchau\r\n");
            c.recebe(1, 5000);  // até o cliente fechar
        },
        nullptr, false);
    FechaCanais fim;
    registraComando("LIBERA", cmdLibera);
    Rodada r = roda({"seja $p " + porta(servidor), "conecta #1 \"127.0.0.1\" $p &", "observa #1 a", "observa #3 b",
                     "libera", "aguarda #1", "observa #1 c", "observa   #1   d", "ip remoto #1 r", "ip local #1 l"});
    EXPECT_TRUE(r.ok) << r.saida;
    EXPECT_EQ(codigoStatus(), 0);
    EXPECT_EQ(var("A"), "0");
    EXPECT_EQ(var("B"), "0");
    EXPECT_EQ(var("C"), "1");
    EXPECT_EQ(var("D"), "1");
    EXPECT_EQ(var("R"), "127.0.0.1");
    EXPECT_EQ(var("L"), "127.0.0.1");
    Canal& c = canal(1);
    ASSERT_TRUE(c.aberto && c.ehConexao);
    EXPECT_EQ(socketsPara(servidor.porta()), 1);

    // o ramo de conexão de LE #n, ESCREVE #n e FECHA #n
    std::string linha;
    ASSERT_TRUE(leConexao(c, linha));
    EXPECT_EQ(linha, "ol\xE1");
    ASSERT_TRUE(leConexao(c, linha));
    EXPECT_EQ(linha, "segunda");
    // With true as the last argument no line ending is sent, so the three calls "eco ", "" and
    // "fim" reach the server as the single line "eco fim".
    EXPECT_TRUE(escreveConexao(c, "eco ", true));
    EXPECT_TRUE(escreveConexao(c, "", true));
    EXPECT_TRUE(escreveConexao(c, "fim", false));
    EXPECT_EQ(recebida.get_future().get(), "eco fim");
    ASSERT_TRUE(leConexao(c, linha));
    EXPECT_EQ(linha, "tchau");
    // The TLS request is switched on by hand, although this connection is plain, to show that
    // closing a connection switches it off.
    modoSsl() = true;
    fechaConexao(c);
    c = Canal{};
    EXPECT_FALSE(modoSsl());
    EXPECT_EQ(socketsPara(servidor.porta()), 0);
    // The promise is a local of this test, so the global pointer must not outlive it.
    liberacao = nullptr;
}

// The first LE gives up at the limit, empties X and makes CHECA store 1. The second LE on the same
// channel fails as well but prints nothing more, so the message appears once, and the script still
// runs to its end.
TEST_F(ComandosRede, LeDeConexaoSemFimDeLinhaTemLimite) {
    // o servidor manda bytes sem nunca mandar um fim de linha
    ServidorTeste servidor(
        [](ConexaoTeste& c) {
            // Up to 1024 blocks of 1 MiB are offered, far beyond the 16 MB limit; the loop ends
            // early once sending fails because the client has gone.
            const std::string mega(1 << 20, 'z');
            for (int i = 0; i < 1024 && c.envia(mega); ++i) {
            }
        },
        nullptr, false);
    FechaCanais fim;
    Rodada r = roda({"conecta #1 \"127.0.0.1\" " + porta(servidor) + " &", "seja x \"antes\"", "le #1 x",
                     "checa s", "le #1 y", "checa t", "fecha #1"});
    EXPECT_TRUE(r.ok) << r.saida.substr(0, 200);
    EXPECT_EQ(var("S"), "1");
    EXPECT_EQ(var("X"), "");
    EXPECT_EQ(var("T"), "1");
    EXPECT_EQ(r.saida, "Linha recebida maior que 16 MB: a conex\xC3\xA3o foi abandonada.\nFim do script\n");
}

// "ip local #1 x" is well formed and fails only because roda has just reset the channels and #1 is
// closed. OBSERVA differs there: on a closed channel it answers 0, so here it fails for a missing
// or surplus argument.
TEST_F(ComandosRede, ObservaEIpRecusamFormasErradas) {
    for (const char* linha : {"observa #1", "observa #1 x y", "observa teclado", "observa x", "ip #1 x",
                              "ip local #1 x", "ip remoto #4 x", "ip local x", "internet", "internet comeca"}) {
        Rodada r = roda({linha});
        EXPECT_FALSE(r.ok) << linha;
        EXPECT_NE(r.saida.find("Erro de execução na linha 1"), std::string::npos) << linha;
    }
    // The count belongs to the process and isn't cleared by the reset in roda, so it is compared
    // with its value before the test. Each INICIA adds one and each TERMINA takes one away, also
    // across separate runs.
    int antes = contagemRede();
    EXPECT_TRUE(roda({"internet inicia", "INTERNET Inicia"}).ok);
    EXPECT_EQ(contagemRede(), antes + 2);
    EXPECT_TRUE(roda({"internet termina", "internet termina"}).ok);
    EXPECT_EQ(contagemRede(), antes);
}

TEST_F(ComandosRede, ObservaTecladoNaoConsomeATecla) {
    // No Enter is placed in the buffer, since OBSERVA TECLADO would see it and answer 1.
    Rodada vazio = roda({"observa teclado a"}, false);
    EXPECT_TRUE(vazio.ok);
    EXPECT_EQ(var("A"), "0");
    // This run is set up by hand because roda would discard the x before the script could look at
    // it. Two looks must both give 1 and still leave the key to be read.
    reiniciaInterpretador();
    adicionaLinha("observa teclado a", 1);
    adicionaLinha("observa TECLADO b", 2);
    descartaTeclas();
    poeTecla('x');
    EXPECT_TRUE(executaScript());
    EXPECT_EQ(var("A"), "1");
    EXPECT_EQ(var("B"), "1");
    ASSERT_TRUE(teclaPronta());
    EXPECT_EQ(leTecla(), 'x');
}

TEST_F(ComandosRede, ServeAceitaUmCliente) {
    uint16_t p = portaLivre();
    std::promise<std::string> resposta;
    std::jthread cliente([&] {
        int32_t s = -1;
        // The client starts before the script listens, so refused attempts are repeated every 10
        // ms, for about 5 seconds at most.
        for (int i = 0; i < 500 && s < 0; ++i) {
            s = conectaTcp("127.0.0.1", p);
            if (s < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (s < 0) {
            // The promise is fulfilled on this path too, or the test would wait forever for the
            // answer.
            resposta.set_value("sem conexão");
            return;
        }
        enviaLinha(s, "oi");
        tLeitor* l = criaLeitor(s);
        std::string linha;
        leLinha(l, linha, 10);
        resposta.set_value(linha);
        liberaLeitor(l);
        fechaSocket(s);
    });
    // o canal 2 tinha uma conexão: SERVE a fecha antes
    ServidorTeste outro([](ConexaoTeste& c) { c.recebe(1, 5000); }, nullptr, false);
    FechaCanais fim;
    Rodada r = roda({"conecta #2 \"127.0.0.1\" " + porta(outro), "serve #2 " + std::to_string(p), "aguarda #2",
                     "observa #2 a", "ip remoto #2 r"});
    EXPECT_TRUE(r.ok) << r.saida;
    EXPECT_EQ(var("A"), "1");
    EXPECT_EQ(var("R"), "127.0.0.1");
    // SERVE reused channel 2, so the connection made by the first line must be gone and not merely
    // forgotten.
    EXPECT_EQ(socketsPara(outro.porta()), 0);
    Canal& c = canal(2);
    ASSERT_TRUE(c.aberto && c.ehConexao);
    std::string linha;
    ASSERT_TRUE(leConexao(c, linha));
    EXPECT_EQ(linha, "oi");
    EXPECT_TRUE(escreveConexao(c, "resposta", false));
    EXPECT_EQ(resposta.get_future().get(), "resposta");
}

// Mensagem de teste tratada na linha principal durante a espera do SERVE.
std::atomic<bool> mensagemTratada{false};
std::thread::id linhaDaMensagem;
// The thread is stored before the atomic flag is set, so whoever sees the flag can also rely on
// the thread id.
void trataMensagemTeste(intptr_t, intptr_t) {
    linhaDaMensagem = std::this_thread::get_id();
    mensagemTratada = true;
}

// The client thread posts a message and a key while the script is blocked in SERVE and connects
// only afterwards. If SERVE didn't process messages as it waits, the flag would still be false
// when the client reads it.
TEST_F(ComandosRede, ServeMantemAsMensagensEAsTeclasVivas) {
    constexpr int idTeste = 4000;
    instalaTratador(idTeste, trataMensagemTeste);
    mensagemTratada = false;
    uint16_t p = portaLivre();
    std::atomic<bool> tratadaAntes{false};
    std::jthread cliente([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // o SERVE já espera
        postaMensagem(idTeste);
        poeTecla('k');
        for (int i = 0; i < 500 && !mensagemTratada; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // This value is taken before the connection that releases SERVE, so a message handled only
        // after the wait doesn't count as success.
        tratadaAntes = mensagemTratada.load();
        int32_t s = -1;
        for (int i = 0; i < 500 && s < 0; ++i) {
            s = conectaTcp("127.0.0.1", p);
            if (s < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        fechaSocket(s);
    });
    // Without the usual Enter, T can be 1 only because the k survived the wait in SERVE.
    Rodada r = roda({"serve #5 " + std::to_string(p), "observa teclado t"}, false);
    // Joining first makes sure that the client is done before its results are read and the handler
    // is removed.
    cliente.join();
    instalaTratador(idTeste, nullptr);
    EXPECT_TRUE(r.ok) << r.saida;
    EXPECT_TRUE(tratadaAntes);
    EXPECT_EQ(linhaDaMensagem, std::this_thread::get_id());
    EXPECT_EQ(var("T"), "1");
    EXPECT_TRUE(canal(5).aberto);
}

// Only a port that is present but unreadable gets the port message. A port in use, a missing port
// and a channel written without # all end as a connection error, and channel 1 stays closed.
TEST_F(ComandosRede, ServeComPortaRuimOuOcupada) {
    Rodada ruim = roda({"serve #1 porta"});
    EXPECT_FALSE(ruim.ok);
    EXPECT_EQ(ruim.saida, "Erro na porta TCP/IP\nErro de execução na linha 1\n\n");
    ServidorTeste ocupante([](ConexaoTeste&) {});
    for (std::string linha : {"serve #1 " + porta(ocupante), std::string("serve #1"), std::string("serve 1 80")}) {
        Rodada r = roda({linha});
        EXPECT_FALSE(r.ok) << linha;
        EXPECT_EQ(r.saida, "Erro de conexao\nErro de execução na linha 1\n\n") << linha;
        EXPECT_FALSE(canal(1).aberto);
    }
}

TEST_F(ComandosRede, ConectaNumCanalAbertoFechaOAnterior) {
    ServidorTeste servidor([](ConexaoTeste& c) { c.recebe(1, 5000); }, nullptr, false);
    FechaCanais fim;
    Rodada r = roda({"conecta #1 \"127.0.0.1\" " + porta(servidor), "conecta #1 \"127.0.0.1\" " + porta(servidor)});
    EXPECT_TRUE(r.ok) << r.saida;
    EXPECT_EQ(socketsPara(servidor.porta()), 1);
    // um canal de arquivo também é fechado
    std::string arquivo = pasta / "a.txt";
    gravaArquivo(arquivo, "x");
    // The file channel is opened by hand after the reset; going through roda would reset the
    // interpreter again and close it before CONECTA could.
    reiniciaInterpretador();
    canal(3).arquivo = std::fopen(arquivo.c_str(), "rb");
    canal(3).aberto = true;
    adicionaLinha("conecta #3 \"127.0.0.1\" " + porta(servidor) + " &", 1);
    EXPECT_TRUE(executaScript());
    // Checking the descriptors shows that the file was really closed, not just that the channel's
    // pointer was cleared.
    EXPECT_EQ(descritoresDe(arquivo), 0);
    EXPECT_TRUE(canal(3).ehConexao);
    EXPECT_EQ(canal(3).arquivo, nullptr);
}

class AtivaSsl : public ComandosRede {
protected:
    static SSL_CTX* certificado(const std::vector<std::string>& nomes) {
        return contextoServidor(autoridadeDoProcesso(), nomes);
    }
};

// Servidor TLS de eco de uma linha.
void ecoLinha(ConexaoTeste& c) {
    // Each connection gets one echoed line at most. The last read keeps the connection open until
    // the client closes it or the wait expires, so the tests can still inspect the channel.
    std::string l = linhaDe(c);
    if (!l.empty()) c.envia("eco " + l + "\r\n");
    c.recebe(1, 5000);
}

// ATIVASSL doesn't upgrade the open connection: it makes a new TLS one to the host and port of the
// last CONECTA. That is why the server counts two connections while only one remains open, and why
// the channel now holds the socket of the TLS layer.
TEST_F(AtivaSsl, AbreTlsComOUltimoHostEFechaAConexaoAnterior) {
    ServidorTeste servidor(ecoLinha, certificado({"localhost"}), false);
    FechaCanais fim;
    Rodada r = roda({"conecta #1 \"localhost\" " + porta(servidor) + " &", "seja $s \"sem\"", "ativassl #1"});
    EXPECT_TRUE(r.ok) << r.saida;
    EXPECT_EQ(codigoStatus(), 0);
    Canal& c = canal(1);
    ASSERT_TRUE(c.aberto && c.ehConexao);
    EXPECT_TRUE(sslAtivo());
    EXPECT_EQ(c.socket, socketSsl());
    EXPECT_EQ(socketsPara(servidor.porta()), 1);  // a conexão simples foi fechada
    EXPECT_TRUE(escreveConexao(c, "ol\xE1", false));
    std::string linha;
    ASSERT_TRUE(leConexao(c, linha));
    EXPECT_EQ(linha, "eco ol\xE1");
    EXPECT_EQ(servidor.conexoes(), 2);
}

// The failed check of the certificate name also costs the plain connection, so the channel ends up
// closed. ATIVASSL reports this only through the status code and the script goes on even without
// &, whereas a channel without # is an error of form and stops it.
TEST_F(AtivaSsl, FalhasDeixamOCanalFechadoECodigo1) {
    // certificado só para localhost: pelo endereço não confere
    ServidorTeste servidor(ecoLinha, certificado({"localhost"}), false);
    FechaCanais fim;
    Rodada r = roda({"conecta #1 \"127.0.0.1\" " + porta(servidor) + " &", "ativassl #1", "seja y \"segue\""});
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(var("Y"), "segue");
    EXPECT_EQ(codigoStatus(), 1);
    EXPECT_FALSE(canal(1).aberto);
    EXPECT_FALSE(sslAtivo());
    EXPECT_EQ(socketsPara(servidor.porta()), 0);
    // sem CONECTA antes não há host
    EXPECT_TRUE(roda({"ativassl #2"}).ok);
    EXPECT_EQ(codigoStatus(), 1);
    EXPECT_FALSE(roda({"ativassl 2"}).ok);
}

TEST_F(AtivaSsl, ConectaSslValeAteUmFecha) {
    ServidorTeste servidor(ecoLinha, certificado({"localhost"}), false);
    ServidorTeste simples([](ConexaoTeste& c) { c.recebe(1, 5000); }, nullptr, false);
    FechaCanais fim;
    // o pedido de TLS continua para o CONECTA seguinte; a camada só guarda
    // uma conexão, então a segunda TLS com a primeira aberta é recusada
    Rodada r =
        roda({"conecta ssl #1 \"localhost\" " + porta(servidor), "conecta #2 \"localhost\" " + porta(servidor) + " &"});
    EXPECT_TRUE(r.ok) << r.saida;
    EXPECT_EQ(codigoStatus(), 1);
    EXPECT_TRUE(modoSsl());
    // The refused second connection must leave the first one intact, which the echo below
    // confirms.
    EXPECT_EQ(canal(1).socket, socketSsl());
    std::string linha;
    ASSERT_TRUE(escreveConexao(canal(1), "um", false));
    ASSERT_TRUE(leConexao(canal(1), linha));
    EXPECT_EQ(linha, "eco um");
    // fechado o canal TLS, o pedido acaba e o CONECTA seguinte é simples
    fechaConexao(canal(1));
    canal(1) = Canal{};
    // Checked before the next roda, whose reset could otherwise hide whether the closing itself
    // ended the TLS request.
    EXPECT_FALSE(modoSsl());
    roda({"conecta #4 \"localhost\" " + porta(simples)});
    EXPECT_TRUE(canal(4).aberto);
    EXPECT_FALSE(sslAtivo());
}

// The TLS layer holds one connection and channel 1 has it, so the https download fails with 1
// without even reaching the server, whose count stays at 1. The plain download doesn't need that
// layer and works, and the channel can still exchange a line afterwards.
TEST_F(AtivaSsl, DownloadTlsNaoTomaOTlsDeUmCanal) {
    ServidorTeste servidor(ecoLinha, certificado({"localhost"}), false);
    FechaCanais fim;
    ServidorTeste web([](ConexaoTeste& c) { c.envia(respostaHttp("200 OK", {}, "simples")); });
    Rodada r = roda({"conecta ssl #1 \"localhost\" " + porta(servidor),
                     "trazdarede \"https://localhost:" + porta(servidor) + "/\" \"c:\\s.txt\" 0 \"\" \"\" x",
                     "trazdarede \"" + web.url("/") + "\" \"c:\\p.txt\" 0 \"\" \"\" y"});
    EXPECT_TRUE(r.ok) << r.saida;
    EXPECT_EQ(var("X"), "1");
    EXPECT_EQ(var("Y"), "0");
    EXPECT_EQ(leArquivo(pasta / "p.txt"), "simples");
    EXPECT_EQ(servidor.conexoes(), 1);
    std::string linha;
    ASSERT_TRUE(escreveConexao(canal(1), "ainda", false));
    ASSERT_TRUE(leConexao(canal(1), linha));
    EXPECT_EQ(linha, "eco ainda");
}

TEST_F(ComandosRede, ArquivosBase64) {
    std::string bytes;
    // All 256 byte values go through, so a null, a CR or an LF lost in either direction would show
    // in the comparison.
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    gravaArquivo(pasta / "todos.bin", bytes);
    gravaArquivo(pasta / "48.bin", std::string(48, 'z'));
    Rodada r = roda({"codarqbase64 \"c:\\todos.bin\" \"c:\\todos.b64\"",
                     "decodarqbase64 \"c:\\todos.b64\" \"C:\\DE VOLTA.bin\"", "seja $e \"c:\\48.bin\"",
                     "codarqbase64 $e \"c:\\48.b64\""});
    EXPECT_TRUE(r.ok) << r.saida;
    EXPECT_EQ(leArquivo(pasta / "DE VOLTA.bin"), bytes);
    std::string linha48;
    // Three z bytes, 7A 7A 7A, split into the six-bit values 30, 39, 41 and 58, that is "enp6". So
    // 48 bytes make 16 groups, 64 characters, and the file must end in a single CR LF with no
    // empty line after it.
    for (int i = 0; i < 16; ++i) linha48 += "enp6";
    EXPECT_EQ(leArquivo(pasta / "48.b64"), linha48 + "\r\n");
    for (const char* linha :
         {"codarqbase64 \"c:\\falta.bin\" \"c:\\x.b64\"", "decodarqbase64 \"c:\\falta.b64\" \"c:\\x.bin\"",
          "codarqbase64 \"c:\\todos.bin\" \"c:\\n\xE3o\\existe\\x.b64\"", "codarqbase64 \"c:\\\" \"c:\\x.b64\"",
          "codarqbase64 \"c:\\todos.bin\""}) {
        Rodada f = roda({linha});
        EXPECT_FALSE(f.ok) << linha;
    }
    // The encodings that failed before writing, from a missing file or from a folder, must not
    // leave an output file behind.
    EXPECT_NE(access((pasta / "x.b64").c_str(), F_OK), 0);
}

}  // namespace

namespace {

// O programa rotix de verdade, como processo filho, com a porta do servidor
// de teste nos parâmetros (PARAMS).
TEST(RotixRede, BaixaEConectaComAPortaDosParametros) {
    PastaTemporaria pasta;
    // Only the download gets an answer. The later CONECTA needs just an accepted connection, so
    // its handler returns without sending anything.
    ServidorTeste servidor([](ConexaoTeste& c) {
        if (c.pedido.rfind("GET /ok ", 0) == 0) c.envia(respostaHttp("200 OK", {}, "baixado por rotix"));
    });
    std::string script = pasta / "rede.cmd";
    // The script takes its port from the second word of PARAMS and builds the address from it. The
    // last CONECTA goes to port 1 and ends in &, so "segue" is printed whether or not it connects.
    gravaArquivo(script,
                 "seja $t params\n"
                 "seja $p palavra 2 $t\n"
                 "seja $u \"http://127.0.0.1:\"\n"
                 "concatena $u $p\n"
                 "concatena $u \"/ok\"\n"
                 "trazdarede $u \"c:\\baixado.txt\" 0 \"navira\" \"\" x\n"
                 "escreve \"download \" x\n"
                 "conecta #1 \"127.0.0.1\" $p &\n"
                 "ip remoto #1 r\n"
                 "escreve \"conectado a \" r\n"
                 "conecta #2 \"127.0.0.1\" 1 &\n"
                 "escreve \"segue\"\n");
    // The root is the folder c inside the temporary one, which the test doesn't create itself;
    // "c:\\baixado.txt" is therefore looked for in c/baixado.txt. With input from /dev/null the
    // program can't wait for somebody to type.
    std::string comando = std::string(ROTIX) + " --console=texto --audio=nulo --raiz='" + pasta.caminho + "/c' '" +
                          script + "' " + std::to_string(servidor.porta()) + " < /dev/null";
    FILE* p = popen(comando.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string saida;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) saida.append(buf, n);
    // The output was read to its end first, so the child isn't cut off while writing, and pclose
    // then gives its exit status.
    EXPECT_EQ(pclose(p), 0);
    EXPECT_EQ(saida, "download 0\nconectado a 127.0.0.1\nsegue\nFim do script\n");
    EXPECT_EQ(leArquivo(pasta / "c/baixado.txt"), "baixado por rotix");
    // One connection for the download and one for channel 1; the attempt on channel 2 goes to
    // another port.
    EXPECT_EQ(servidor.conexoes(), 2);
}

}  // namespace
