// A linha braille contra um brltty de verdade cuja linha é este teste (o
// driver Virtual): o texto e o cursor que chegam às celas, a panorâmica, a
// mensagem que aparece e sai, as teclas da linha que viram teclas do buffer,
// e o servidor que some ou nunca responde.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "console/braille.h"
#include "linhaVirtual.h"
#include "platform/eventos/eventos.h"
#include "platform/registro/registro.h"
#include "platform/teclas/teclas.h"
#include "platform/texto/texto.h"

using namespace std::chrono_literals;

namespace {

// --- a janela: sem servidor ----------------------------------------------------------

TEST(JanelaBraille, OCursorFicaNaJanelaEAPanoramicaAndaDeCelasEmCelas) {
    // The fields give the 1-based cursor, the number of cells, the previous window start (-1 for
    // none), then the expected 0-based start and cursor cell. With no previous window the start is
    // a multiple of the width: cursor 85 on 40 cells gives 80 and cell 5. A previous start of 10
    // is kept for cursor 45 (cell 35), but 60 falls outside 11 to 50, so the window moves to 40
    // and cell 20.
    struct Caso {
        int cursor, celas, antes, inicio, cela;
    } casos[] = {
        {1, 40, -1, 0, 1},    {40, 40, -1, 0, 40},  {41, 40, -1, 40, 1}, {85, 40, -1, 80, 5},
        {45, 40, 10, 10, 35}, {60, 40, 10, 40, 20}, {5, 40, 40, 0, 5},   {0, 40, -1, 0, 0},
    };
    for (const Caso& c : casos) {
        JanelaBraille j = janelaDoCursor(c.cursor, c.celas, c.antes);
        EXPECT_EQ(j.inicio, c.inicio) << "cursor " << c.cursor << " antes " << c.antes;
        EXPECT_EQ(j.cursorCela, c.cela) << "cursor " << c.cursor << " antes " << c.antes;
    }
    // A step moves by a whole display width and stops at either end. From 80 in a text of 100, the
    // next start would be 120, so it stays at 80. From 40 in a text of exactly 80, the next window
    // would be empty, so it stays too.
    EXPECT_EQ(panoramica(0, 1, 40, 100), 40);
    EXPECT_EQ(panoramica(80, 1, 40, 100), 80) << "no fim a janela não sai do texto";
    EXPECT_EQ(panoramica(40, 1, 40, 80), 40);
    EXPECT_EQ(panoramica(40, -1, 40, 100), 0);
    EXPECT_EQ(panoramica(0, -1, 40, 100), 0);
}

TEST(JanelaBraille, OTrechoTemUmCaractereUtf8PorCelaEControlesViramBrancos) {
    // Skipping two characters and taking eight yields n, ç, ã, o, a blank for the tab, n, ú, m.
    // The count is in characters, although the accented ones take two bytes in the UTF-8 result.
    std::string t = trechoUtf8(ansi("Canção\tnúmero"), 2, 8);
    EXPECT_EQ(t, "nção núm");
    // The result is padded to the full width, so cells past the end of the text come out blank,
    // even when the start itself lies beyond the end.
    EXPECT_EQ(trechoUtf8("ab", 0, 4), "ab  ");
    EXPECT_EQ(trechoUtf8("ab", 5, 3), "   ");
}

// --- contra o brltty ---------------------------------------------------------------------

// Trata as mensagens postadas até haver n teclas no buffer (ou o tempo acabar).
bool esperaTeclas(int n, std::chrono::milliseconds limite) {
    // Keys reach the buffer through posted messages, so this thread has to dispatch them itself
    // while it waits; sleeping alone would never see them arrive.
    auto fim = std::chrono::steady_clock::now() + limite;
    while (teclasNoBuffer() < n && std::chrono::steady_clock::now() < fim) {
        despachaMensagensPostadas();
        std::this_thread::sleep_for(5ms);
    }
    // One more dispatch after the loop takes in what was posted during the last sleep. It also
    // brings in surplus keys, which the exact comparisons with tiraTodas then reveal.
    despachaMensagensPostadas();
    return teclasNoBuffer() >= n;
}

// Empties the buffer in reading order. Extended keys come out as two entries, 0 and then the code;
// the second value that tiraTecla fills in is discarded.
std::vector<int> tiraTodas() {
    std::vector<int> r;
    uint8_t m;
    while (teclasNoBuffer() > 0) r.push_back(tiraTecla(m));
    return r;
}

// Polls because the connection is made in the background. The state is read again at the end, so a
// connection completed during the last sleep still counts.
bool esperaConexao(std::chrono::milliseconds limite) {
    auto fim = std::chrono::steady_clock::now() + limite;
    while (!linhaBrailleConectada() && std::chrono::steady_clock::now() < fim) std::this_thread::sleep_for(10ms);
    return linhaBrailleConectada();
}

// Returns the first line that starts with the prefix, or an empty string when there is none or the
// file cannot be opened. Callers use the empty result as "not logged yet".
std::string registroDe(const std::string& caminho, const std::string& prefixo) {
    for (const std::string& l : linhasDoArquivo(caminho))
        if (l.rfind(prefixo, 0) == 0) return l;
    return {};
}

// One brltty serves the whole suite, while the program's own connection is started and ended
// around each test. Frames therefore accumulate from test to test, and a wait that must not match
// an old frame passes the count taken before its action.
class LinhaBraille : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Without brltty the pointer stays null, and SetUp skips each test before using it.
        if (!temBrltty()) return;
        linha = new LinhaVirtual(40);
    }
    static void TearDownTestSuite() {
        delete linha;
        linha = nullptr;
    }
    void SetUp() override {
        if (!temBrltty()) GTEST_SKIP() << "brltty não instalado";
        ASSERT_TRUE(linha->pronta()) << linha->erro();
        // The environment has to name this server before the connection starts, since that is
        // where the client side finds the host and the key.
        linha->exportaAmbiente();
        descartaTeclas();
        reiniciaMensagens();
        OpcoesLinhaBraille o;
        // The time limits in the message tests are built around this second: at least 900 ms for a
        // message that expires, under 800 ms for one removed by a key, and 1800 ms to show that
        // nothing comes back.
        o.tempoMensagemMs = 1000;
        iniciaLinhaBraille(o);
        // a primeira conexão ao brltty leva perto de um segundo
        ASSERT_TRUE(esperaConexao(10s)) << "não conectou a " << linha->host();
        EXPECT_EQ(celasLinhaBraille(), 40);
    }
    // This runs even when SetUp skipped or failed, so ending the line must also be possible when
    // it was never started.
    void TearDown() override {
        terminaLinhaBraille();
        descartaTeclas();
    }
    static LinhaVirtual* linha;
};
LinhaVirtual* LinhaBraille::linha = nullptr;

TEST_F(LinhaBraille, OCampoChegaComOCursorNaSuaCelaEComAcentos) {
    // Cursor 8 is the n of "número": six letters and a blank come before it, each accented letter
    // filling one cell. The trailing blanks are sent on purpose, and the captured frame drops
    // them.
    mostraBraille(ansi("Canção número 2   "), 8);
    Quadro q;
    ASSERT_TRUE(linha->esperaTexto("Canção número 2", 3s, &q)) << "visto: " << q.texto;
    EXPECT_EQ(q.cursor, 8);
    // só o cursor anda: a mesma linha com o cursor noutra cela
    size_t antes = linha->quadrosVistos();
    mostraBraille(ansi("Canção número 2"), 1);
    // The text is the same as before, so the cursor is what tells the new frame apart. The
    // starting index keeps older frames with the cursor in cell 1 from matching.
    ASSERT_TRUE(linha->espera([](const Quadro& x) { return x.cursor == 1; }, 3s, &q, antes));
    EXPECT_EQ(q.texto, "Canção número 2");
    // sem cursor: nenhuma cela com os pontos 7 e 8
    antes = linha->quadrosVistos();
    mostraBraille("item da lista", 0);
    ASSERT_TRUE(linha->esperaTexto("item da lista", 3s, &q, antes));
    EXPECT_EQ(q.cursor, 0);
}

TEST_F(LinhaBraille, LinhaMaiorQueALinhaBrailleAndaPelaPanoramica) {
    // Ninety characters on 40 cells make three windows, starting at 0, 40 and 80, the last with
    // only ten characters in it.
    std::string longa;
    for (int i = 0; i < 10; ++i) longa += "parte" + std::to_string(i) + "___";  // 10 x 9 = 90 caracteres
    mostraBraille(longa, 3);
    Quadro q;
    ASSERT_TRUE(linha->esperaTexto(longa.substr(0, 40), 3s, &q)) << q.texto;
    EXPECT_EQ(q.cursor, 3);
    // The count is taken before the key is pressed. Taken afterwards, it could already include the
    // answer, and the wait would miss it.
    size_t antes = linha->quadrosVistos();
    linha->tecla("FWinRt");
    ASSERT_TRUE(linha->esperaTexto(longa.substr(40, 40), 3s, &q, antes)) << q.texto;
    EXPECT_EQ(q.cursor, 0) << "o cursor ficou na primeira janela";
    antes = linha->quadrosVistos();
    linha->tecla("FWinRt");
    ASSERT_TRUE(linha->esperaTexto(longa.substr(80), 3s, &q, antes)) << q.texto;
    // A new count matters here because the second window was already shown once on the way right;
    // without it the old frame would satisfy the wait for the way back.
    antes = linha->quadrosVistos();
    linha->tecla("FWinLt");
    ASSERT_TRUE(linha->esperaTexto(longa.substr(40, 40), 3s, &q, antes)) << q.texto;
    // o cursor que anda para longe leva a janela com ele
    antes = linha->quadrosVistos();
    // The window is at 40 and covers characters 41 to 80, so cursor 85 lies outside it. The window
    // jumps to 80 and the cursor lands in cell 85 - 80 = 5.
    mostraBraille(longa, 85);
    ASSERT_TRUE(linha->espera([](const Quadro& x) { return x.cursor == 5; }, 3s, &q, antes)) << q.texto;
    EXPECT_EQ(q.texto, longa.substr(80));
}

TEST_F(LinhaBraille, AMensagemApareceEDepoisOCampoVolta) {
    // Cursor 5 on a four-letter text is the blank cell just after the last letter, where typing
    // would continue.
    mostraBraille("rock", 5);
    ASSERT_TRUE(linha->esperaTexto("rock", 3s));
    size_t antes = linha->quadrosVistos();
    // The clock starts before the message is sent, so the time measured when the field returns
    // covers the whole stay of the message.
    auto t0 = std::chrono::steady_clock::now();
    mensagemBraille(ansi("Não achei nenhuma rádio."), true);
    Quadro q;
    ASSERT_TRUE(linha->esperaTexto("Não achei nenhuma rádio.", 3s, &q, antes)) << q.texto;
    EXPECT_EQ(q.cursor, 0);
    // o campo mudou por baixo da mensagem: volta o novo quando ela sai
    mostraBraille("rock nacional", 14);
    // The limit exceeds the message's one second, since the field sent above must wait for the
    // message to leave.
    ASSERT_TRUE(linha->esperaTexto("rock nacional", 4s, &q, antes)) << q.texto;
    EXPECT_EQ(q.cursor, 14);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 900ms) << "a mensagem fica o tempo configurado";
    // um texto sem fim de linha continua a mesma mensagem, como na tela
    antes = linha->quadrosVistos();
    // False means that no line end follows, so the next text is joined to this one and the display
    // gets a single message.
    mensagemBraille("Procurar: ", false);
    mensagemBraille("samba", true);
    ASSERT_TRUE(linha->esperaTexto("Procurar: samba", 3s, &q, antes)) << q.texto;
    // mas um campo mostrado depois do texto sem fim de linha encerra a mensagem
    mensagemBraille("Procurar: ", false);
    // If this field did not close the open text, the message below would be shown joined to
    // "Procurar: ".
    mostraBraille("jazz", 5);
    antes = linha->quadrosVistos();
    mensagemBraille(ansi("Sintoniza - versão 2020.1"), true);
    ASSERT_TRUE(linha->esperaTexto("Sintoniza - versão 2020.1", 3s, &q, antes)) << q.texto;
}

TEST_F(LinhaBraille, SemCampoVivoPorBaixoAMensagemFicaAteAProximaCoisaMostrada) {
    {
        // The object's lifetime marks a field that is reading keys. It ends with this block, so by
        // the time the message comes there is no live field to return to.
        CampoBraille campo;  // a pesquisa digitada; o campo termina com Enter
        mostraBraille("samba", 6);
        ASSERT_TRUE(linha->esperaTexto("samba", 3s));
    }
    size_t antes = linha->quadrosVistos();
    mensagemBraille(ansi("Deseja gerar m3u das rádios encontradas?"), true);
    ASSERT_TRUE(linha->esperaTexto("Deseja gerar m3u das rádios encontradas?", 3s, nullptr, antes));
    // passado o tempo (1 s) a linha não volta ao campo que já terminou
    size_t depois = linha->quadrosVistos();
    // This wait is expected to run its full length: 1800 ms, well past the 1000 ms message time,
    // with no frame showing the finished field again.
    EXPECT_FALSE(linha->esperaTexto("samba", 1800ms, nullptr, depois));
    EXPECT_EQ(linha->ultimo().texto, "Deseja gerar m3u das rádios encontradas?");
    // o que se mostra depois toma o lugar dela
    {
        // A new live field replaces the message at once, although the message had no time limit
        // left to run out.
        CampoBraille campo;
        mostraBraille("1. Samba de Raiz FM", 1);
        EXPECT_TRUE(linha->esperaTexto("1. Samba de Raiz FM", 3s, nullptr, depois));
    }
}

TEST_F(LinhaBraille, UmaTeclaLidaTiraAMensagemAntesDoTempo) {
    mostraBraille("abc", 4);
    ASSERT_TRUE(linha->esperaTexto("abc", 3s));
    size_t antes = linha->quadrosVistos();
    mensagemBraille("Entre com os dados", true);
    ASSERT_TRUE(linha->esperaTexto("Entre com os dados", 3s, nullptr, antes));
    antes = linha->quadrosVistos();
    // The clock starts once the message is visible. The redraw must arrive within 800 ms, before
    // the message's one second could have removed it.
    auto t0 = std::chrono::steady_clock::now();
    // o usuário tecla: o editor lê a tecla e redesenha o campo
    guardaTecla('d', 0);
    uint8_t m;
    // Reading the key is what dismisses the message; the field shown next then goes straight to
    // the display.
    tiraTecla(m);
    mostraBraille("abcd", 5);
    Quadro q;
    ASSERT_TRUE(linha->esperaTexto("abcd", 3s, &q, antes)) << q.texto;
    EXPECT_EQ(q.cursor, 5);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 800ms) << "a tecla tirou a mensagem, não o tempo";
}

TEST_F(LinhaBraille, AsTeclasDaLinhaViramTeclasDoTeclado) {
    // The expected codes are what a console program reads: arrows come as 0 followed by the scan
    // code (80 down, 72 up), Enter as 13 and Escape as 27.
    struct Caso {
        const char* tecla;
        std::vector<int> codigos;
    } casos[] = {
        {"LnDn", {0, 80}}, {"LnUp", {0, 72}}, {"KEY_ENTER", {13}}, {"KEY_ESCAPE", {27}},
    };
    mostraBraille("linha", 1);
    ASSERT_TRUE(linha->esperaTexto("linha", 3s));
    for (const Caso& c : casos) {
        // Emptying the buffer first keeps a late key from one case from being counted in the next.
        descartaTeclas();
        linha->tecla(c.tecla);
        ASSERT_TRUE(esperaTeclas(static_cast<int>(c.codigos.size()), 3s)) << c.tecla;
        EXPECT_EQ(tiraTodas(), c.codigos) << c.tecla;
    }
}

TEST_F(LinhaBraille, RoteamentoSoNumCampoQueLeTeclas) {
    std::string longa(60, 'x');
    mostraBraille(longa, 45);  // a janela começa no 41.º caractere
    ASSERT_TRUE(linha->espera([](const Quadro& q) { return q.cursor == 5; }, 3s));
    // sem campo lendo: a tecla não vira nada (ninguém a entenderia)
    linha->tecla("Route 3");
    // Absence can only be shown by waiting, so this takes the full 500 ms. The position must stay
    // at 0 as well, or a later field would pick up a stale one.
    EXPECT_FALSE(esperaTeclas(1, 500ms));
    EXPECT_EQ(tiraRoteamentoBraille(), 0);
    {
        // From here a live field exists, and the same key now yields a two-entry code. The
        // position travels separately, through tiraRoteamentoBraille: window start 40 plus the
        // fourth cell gives 44.
        CampoBraille campo;
        linha->tecla("Route 3");  // a 4.ª cela: o 44.º caractere
        ASSERT_TRUE(esperaTeclas(2, 3s));
        EXPECT_EQ(tiraTodas(), (std::vector<int>{0, codigoRoteamentoBraille}));
        EXPECT_EQ(tiraRoteamentoBraille(), 44);
        EXPECT_EQ(tiraRoteamentoBraille(), 0) << "a posição é tirada uma vez";
        // com teclas na frente o roteamento não entra no meio delas
        guardaTecla('a', 0);
        linha->tecla("Route 3");
        EXPECT_FALSE(esperaTeclas(2, 500ms));
        EXPECT_EQ(tiraTodas(), std::vector<int>{'a'});
    }
}

// --- servidor que some, que não responde, que não existe ---------------------------------

class ServidorRuim : public ::testing::Test {
protected:
    void SetUp() override {
        char modelo[] = "/tmp/braille-servidor-XXXXXX";
        // mkdtemp writes the generated name over the X's, which is why the template is a local
        // array and not a literal.
        pasta = mkdtemp(modelo);
        registro = pasta + "/registro.txt";
        ASSERT_TRUE(abreRegistro(registro));
        descartaTeclas();
        reiniciaMensagens();
    }
    void TearDown() override {
        // The line ends before the log closes and the folder goes, as it may still have something
        // to log while stopping.
        terminaLinhaBraille();
        fechaRegistro();
        std::error_code e;
        std::filesystem::remove_all(pasta, e);
        // The variables belong to the whole process; left set, they would point later tests at a
        // server that is gone.
        unsetenv("BRLAPI_HOST");
        unsetenv("BRLAPI_AUTH");
    }
    std::string pasta, registro;
};

// Um host BrlAPI (127.0.0.1:N é a porta TCP 4101 + N) onde ninguém escuta.
int hostSemNinguem() {
    // These hosts map to TCP ports 5501 to 6000, apart from the ranges used by the silent server
    // below (5001 to 5500) and by LinhaVirtual (4301 to 5000). A successful bind shows the port is
    // free, and it is released again so that a connection is refused.
    for (int c = 1400; c < 1900; ++c) {
        int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(4101 + c));
        bool livre = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        close(s);
        if (livre) return c;
    }
    return -1;
}

// Mostrar e escrever mensagens volta logo, com ou sem servidor.
void mostraSemPrender() {
    // Four hundred calls have to fit in 200 ms, half a millisecond each on average, which rules
    // out waiting for a server inside them.
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 200; ++i) {
        mostraBraille("campo " + std::to_string(i), 7);
        mensagemBraille("mensagem", true);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 200ms);
}

TEST_F(ServidorRuim, OServidorQueSomeDeixaUmaLinhaNoRegistroENadaMais) {
    if (!temBrltty()) GTEST_SKIP() << "brltty não instalado";
    LinhaVirtual l(40);
    ASSERT_TRUE(l.pronta()) << l.erro();
    l.exportaAmbiente();
    iniciaLinhaBraille(OpcoesLinhaBraille{});
    ASSERT_TRUE(esperaConexao(10s));
    mostraBraille("antes", 1);
    // Seeing this text proves that the connection really worked before it is cut.
    ASSERT_TRUE(l.esperaTexto("antes", 3s));
    l.paraServidor();
    auto fim = std::chrono::steady_clock::now() + 5s;
    while (linhaBrailleConectada() && std::chrono::steady_clock::now() < fim) {
        // The clock value makes each text different, so no call can be passed over as a repeat
        // while the loss is still unnoticed.
        mostraBraille("depois " + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()), 1);
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_FALSE(linhaBrailleConectada());
    mostraSemPrender();
    // The buffer is checked before and after dispatching, because a key caused by the loss could
    // still be sitting in a posted message.
    EXPECT_EQ(teclasNoBuffer(), 0);
    despachaMensagensPostadas();
    EXPECT_EQ(teclasNoBuffer(), 0);
    // The log is closed before it is read, so that what was written to it is in the file.
    fechaRegistro();
    EXPECT_NE(registroDe(registro, "braille: linha de 40 celas"), "");
    int linhasBraille = 0;
    // Each comparison adds 0 or 1. The total of 2 also shows that the 400 calls made after the
    // loss logged nothing.
    for (const std::string& x : linhasDoArquivo(registro)) linhasBraille += x.rfind("braille: ", 0) == 0;
    EXPECT_EQ(linhasBraille, 2) << "a conexão e a perda, uma linha cada";
}

TEST_F(ServidorRuim, OServidorQueNuncaRespondeNaoPrendeNada) {
    // aceita a conexão (a fila do núcleo) e nunca diz nada
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int n = -1;
    // The loop tries ports on the same socket until one bind succeeds, then stops with n set. A
    // failed bind leaves the socket usable for the next try.
    for (int c = 900; c < 1400 && n < 0; ++c) {
        a.sin_port = htons(static_cast<uint16_t>(4101 + c));
        if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) n = c;
    }
    ASSERT_GE(n, 0);
    // Listening without accepting is enough: the kernel completes the TCP connection, and the
    // client is left waiting for a reply that never comes.
    ASSERT_EQ(listen(s, 4), 0);
    setenv("BRLAPI_HOST", ("127.0.0.1:" + std::to_string(n)).c_str(), 1);
    setenv("BRLAPI_AUTH", "none", 1);
    auto t0 = std::chrono::steady_clock::now();
    iniciaLinhaBraille(OpcoesLinhaBraille{});
    // Starting must return at once even though the server is silent, so the connection attempt
    // cannot run in the calling thread.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 100ms);
    mostraSemPrender();
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(linhaBrailleConectada());
    t0 = std::chrono::steady_clock::now();
    // The server socket is still open here, so it is not its closing that releases the attempt in
    // progress; ending the line has to manage that itself.
    terminaLinhaBraille();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 1500ms) << "o fim não espera o servidor";
    close(s);
}

TEST_F(ServidorRuim, SemServidorOuComAChaveRecusadaUmaLinhaNoRegistro) {
    // Two different causes, a refused connection and a refused key, must end in the same log line
    // and leave the line disconnected.
    struct Caso {
        const char* nome;
        bool comBrltty;
    } casos[] = {{"sem servidor", false}, {"chave recusada", true}};
    for (const Caso& c : casos) {
        if (c.comBrltty && !temBrltty()) continue;
        // Declared outside the branch so that brltty keeps running until the end of the iteration.
        std::unique_ptr<LinhaVirtual> l;
        if (c.comBrltty) {
            l = std::make_unique<LinhaVirtual>(40);
            ASSERT_TRUE(l->pronta()) << l->erro();
            std::string errada = pasta + "/errada.key";
            FILE* f = fopen(errada.c_str(), "w");
            fputs("errada\n", f);
            fclose(f);
            // The variables are set by hand because exportaAmbiente would supply the right key;
            // here the host is real and only the key file is wrong.
            setenv("BRLAPI_HOST", l->host().c_str(), 1);
            setenv("BRLAPI_AUTH", ("keyfile:" + errada).c_str(), 1);
        } else {
            // uma porta onde ninguém escuta
            setenv("BRLAPI_HOST", ("127.0.0.1:" + std::to_string(hostSemNinguem())).c_str(), 1);
            setenv("BRLAPI_AUTH", "none", 1);
        }
        iniciaLinhaBraille(OpcoesLinhaBraille{});
        auto fim = std::chrono::steady_clock::now() + 10s;
        // Any "braille: " line ends the wait, so an unexpected outcome is reported at once by the
        // check below instead of using up the ten seconds.
        while (registroDe(registro, "braille: ").empty() && std::chrono::steady_clock::now() < fim)
            std::this_thread::sleep_for(20ms);
        EXPECT_NE(registroDe(registro, "braille: sem servidor BrlAPI"), "") << c.nome;
        EXPECT_FALSE(linhaBrailleConectada()) << c.nome;
        mostraSemPrender();
        terminaLinhaBraille();
        fechaRegistro();
        ASSERT_TRUE(abreRegistro(registro));
    }
}

TEST_F(ServidorRuim, DesligadaNoOuviraNaoProcuraServidor) {
    // No server is set up in the environment, and none is needed: with the option off, showing
    // text must still return quickly, and the first braille line in the log says that it is off.
    OpcoesLinhaBraille o;
    o.ligada = false;
    iniciaLinhaBraille(o);
    EXPECT_FALSE(linhaBrailleConectada());
    mostraSemPrender();
    fechaRegistro();
    EXPECT_EQ(registroDe(registro, "braille: "), "braille: desligada (BRAILLE/LINHA)");
}

}  // namespace
