// A ligação TLS: códigos da camada (com uma camada falsa) e conexões TLS
// reais contra servidores de teste com autoridade gerada na hora.
#include <deque>

#include "platform/laco/laco.h"
#include "tests/rede/autoridade_teste.h"
#include "tests/rede/comum_rede.h"
#include "tests/rede/servidor_teste.h"

namespace {

// --- camada TLS falsa: cada leitura/escrita devolve o próximo passo roteirizado
struct Passo {
    int n;
    int codigo;
};
// Each test sets up its script here: `le` and `escreve` hold the steps still to be handed out, and
// the counters tell how often the code under test came to the layer. The default `aperto = 1` lets
// a handshake succeed, and SetUp replaces the whole object, so nothing carries over between tests.
struct EstadoFalso {
    std::deque<Passo> le, escreve;
    int chamadasLe = 0, chamadasEscreve = 0, desligamentos = 0;
    int ultimoCodigo = 0, aperto = 1, pendentes = 0;
} falso;

int fIniciaNada() { return 1; }
int fCria(const char*) { return 1; }
int fConecta(int) { return 1; }
int fTenta() { return falso.aperto; }
int fProximo(std::deque<Passo>& fila, int& chamadas) {
    ++chamadas;
    // An exhausted script answers {-1, 5} instead of failing. Both tables below treat code 5 as an
    // end without a retry, so an unexpected extra call shows up in the call count and does not
    // loop.
    Passo p = fila.empty() ? Passo{-1, 5} : fila.front();
    if (!fila.empty()) fila.pop_front();
    // Reads and writes share this field because fErro takes no argument: it can only report the
    // code of the latest step, so the code has to be stored before the result is returned.
    falso.ultimoCodigo = p.codigo;
    return p.n;
}
int fLe(void*, int) { return fProximo(falso.le, falso.chamadasLe); }
int fEscreve(const void*, int) { return fProximo(falso.escreve, falso.chamadasEscreve); }
int fErro() { return falso.ultimoCodigo; }
int fTemDados() { return falso.pendentes; }
int fDesliga() {
    ++falso.desligamentos;
    return 1;
}
// The entries are matched by position, so their order must follow the fields of FuncoesTls.
// fIniciaNada fills the first two.
constexpr FuncoesTls tlsFalso{fIniciaNada, fIniciaNada, fCria, fConecta, fTenta,
                              fLe,         fEscreve,    fErro, fTemDados, fDesliga};

class TlsFalso : public ::testing::Test {
protected:
    void SetUp() override {
        preparaConsoleTexto();
        // The state is reset before ligaSsl, because the handshake already consults `falso.aperto`
        // through fTenta.
        falso = EstadoFalso{};
        reiniciaSsl();
        defineFuncoesTls(tlsFalso);
        std::tie(tls, outro) = parTcp();
        ASSERT_TRUE(ligaSsl(tls, "exemplo"));
    }
    // The sockets are closed while the fake table is still installed, so a shutdown caused by
    // closing the TLS socket lands in fDesliga; the standard table comes back only afterwards.
    void TearDown() override {
        fechaSocket(tls);
        fechaSocket(outro);
        defineFuncoesTls(funcoesTlsPadrao());
        reiniciaSsl();
    }
    PastaTemporaria pasta;
    int32_t tls = -1, outro = -1;
};

// One row of a code table: the scripted steps, then what the call must return and how many layer
// calls it may take. With N steps, `chamadas` equal to N proves that the intermediate codes were
// retried.
struct CasoCodigo {
    std::vector<Passo> passos;
    int32_t resultado;
    int chamadas;
    bool mensagem;      // "Erro SSL: " escrito
    int esperaMinima;   // ms
};

TEST_F(TlsFalso, CodigosDaLeitura) {
    const CasoCodigo casos[] = {
        {{{7, 0}}, 7, 1, false, 0},
        {{{-1, 2}, {-1, 2}, {5, 0}}, 5, 3, false, 200},  // 2: espera 100 ms e lê de novo
        {{{-1, 3}}, -1, 1, false, 0},                    // 3: aceita depois da espera
        {{{0, 5}}, -1, 1, false, 0},                     // 5 e 6: fim quieto
        {{{0, 6}}, -1, 1, false, 0},
        {{{-1, 1}}, -1, 1, true, 0},
        {{{-1, 4}}, -1, 1, true, 0},
    };
    // In the second row, two steps with code 2 cost 100 ms each before the third delivers 5 bytes:
    // three calls and at least 200 ms.
    for (const auto& caso : casos) {
        RegistroTeste registro(pasta);
        falso.le.assign(caso.passos.begin(), caso.passos.end());
        falso.chamadasLe = 0;
        uint8_t b[16];
        auto inicio = std::chrono::steady_clock::now();
        // pelo caminho de ovinet: o socket TLS vai pela camada
        EXPECT_EQ(recebe(tls, b, sizeof b), caso.resultado) << caso.passos.back().codigo;
        EXPECT_EQ(falso.chamadasLe, caso.chamadas) << caso.passos.back().codigo;
        EXPECT_GE(msDesde(inicio), caso.esperaMinima);
        auto escritas = registro.linhas("escreve");
        // The number in the message is the code of the last step, the one that ended the read.
        // Only codes 1 and 4 are expected to write it.
        bool temMensagem = !escritas.empty() && escritas[0] == "Erro SSL: " + std::to_string(caso.passos.back().codigo);
        EXPECT_EQ(temMensagem, caso.mensagem) << caso.passos.back().codigo;
        EXPECT_TRUE(registro.linhas("fala").empty());  // escrita, não falada
    }
}

// Codes 2 and 3 trade places compared with reading: here 3 is retried and 2 gives up with -1. No
// failure writes a message, not even code 1.
TEST_F(TlsFalso, CodigosDaEscritaSemMensagem) {
    const CasoCodigo casos[] = {
        {{{4, 0}}, 4, 1, false, 0},
        {{{-1, 3}, {4, 0}}, 4, 2, false, 100},  // 3: espera e escreve de novo
        {{{-1, 2}}, -1, 1, false, 0},           // 2: aceita depois da espera
        {{{-1, 5}}, -1, 1, false, 0},
        {{{-1, 6}}, -1, 1, false, 0},
        {{{-1, 1}}, -1, 1, false, 0},
    };
    for (const auto& caso : casos) {
        RegistroTeste registro(pasta);
        falso.escreve.assign(caso.passos.begin(), caso.passos.end());
        falso.chamadasEscreve = 0;
        EXPECT_EQ(envia(tls, reinterpret_cast<const uint8_t*>("dado"), 4), caso.resultado);
        EXPECT_EQ(falso.chamadasEscreve, caso.chamadas);
        EXPECT_TRUE(registro.linhas("escreve").empty());
    }
    // A single failing step is enough to check that enviaLinha passes the failure of the layer on
    // to its caller.
    falso.escreve = {{-1, 1}};
    EXPECT_FALSE(enviaLinha(tls, "x"));
}

TEST_F(TlsFalso, SoOSocketTlsPassaPelaCamada) {
    // o outro socket usa send/recv diretos
    ASSERT_EQ(send(tls, "plano\n", 6, 0), 6);
    tLeitor* l = criaLeitor(outro);
    std::string linha;
    EXPECT_TRUE(leLinha(l, linha, 5));
    EXPECT_EQ(linha, "plano");
    liberaLeitor(l);
    EXPECT_TRUE(enviaLinha(outro, "volta"));
    char b[16];
    // Waits up to about a second for the data to arrive, so that recv finds all 7 bytes: the 5 of
    // "volta" plus the CR LF added by enviaLinha.
    for (int i = 0; i < 100 && !temDados(tls); ++i) esperaMs(10);
    ASSERT_EQ(recv(tls, b, sizeof b, 0), 7);
    EXPECT_EQ(std::string(b, 7), "volta\r\n");
    EXPECT_EQ(falso.chamadasLe, 0);
    EXPECT_EQ(falso.chamadasEscreve, 0);
}

TEST_F(TlsFalso, PendenteFechamentoEFalhaDoAperto) {
    EXPECT_FALSE(sslPendente());
    EXPECT_FALSE(temDados(tls));
    // Pending bytes live inside the layer, not in the socket, so a poll of the descriptor alone
    // would miss them; temDados has to ask the layer as well.
    falso.pendentes = 1;
    EXPECT_TRUE(sslPendente());
    EXPECT_TRUE(temDados(tls));
    EXPECT_TRUE(temDados(outro));  // o socket não é comparado
    falso.pendentes = 0;

    // fechar um socket plano deixa o TLS como está
    fechaSocket(outro);
    // Set to -1 so that TearDown does not close the old number again: the parTcp call below may
    // already have been given the same descriptor.
    outro = -1;
    EXPECT_TRUE(sslAtivo());
    EXPECT_EQ(falso.desligamentos, 0);

    // um aperto que falha também acaba o roteamento da conexão anterior
    auto [c2, s2] = parTcp();
    falso.aperto = 0;
    EXPECT_FALSE(ligaSsl(c2, "exemplo"));
    EXPECT_FALSE(sslAtivo());
    // After the failed handshake the old socket number is still remembered, but sslAtivo is false.
    // The two must be read together, since the number alone does not mean that TLS is in use.
    EXPECT_EQ(socketSsl(), tls);
    fechaSocket(c2);
    fechaSocket(s2);

    // A new handshake makes TLS active again, so that closing the socket now has something to shut
    // down. The total of 1 covers the whole test: neither the failed handshake nor the closing of
    // plain sockets added to it.
    falso.aperto = 1;
    ASSERT_TRUE(ligaSsl(tls, "exemplo"));
    fechaSocket(tls);
    tls = -1;
    EXPECT_EQ(falso.desligamentos, 1);
    EXPECT_FALSE(sslAtivo());
    EXPECT_EQ(socketSsl(), 0);
}

// --- TLS de verdade -----------------------------------------------------------------

void eco(ConexaoTeste& c) {
    // Sends back whatever arrives, with no regard for line limits, until the client closes, 3
    // seconds pass in silence or a send fails.
    for (;;) {
        std::string s = c.recebe(4096, 3000);
        if (s.empty() || !c.envia(s)) return;
    }
}

class TlsReal : public ::testing::Test {
protected:
    void SetUp() override {
        autoridadeDoProcesso();
        preparaConsoleTexto();
        reiniciaSsl();
    }
    void TearDown() override { reiniciaSsl(); }
    static SSL_CTX* certificado(const std::vector<std::string>& nomes) {
        return contextoServidor(autoridadeDoProcesso(), nomes);
    }
    // An ASSERT here leaves only this helper, not the test that called it. The byte \xE1 is not
    // valid UTF-8 on its own, so the round trip also shows that text passes unconverted. The
    // socket stays open for the caller to close.
    static void confereEco(int32_t s) {
        ASSERT_TRUE(enviaLinha(s, "ol\xE1 TLS"));
        tLeitor* l = criaLeitor(s);
        std::string linha;
        EXPECT_TRUE(leLinha(l, linha, 5));
        EXPECT_EQ(linha, "ol\xE1 TLS");
        liberaLeitor(l);
    }
};

TEST_F(TlsReal, EcoComNomeOuEnderecoDoCertificado) {
    ServidorTeste servidor(eco, certificado({"localhost", "127.0.0.1"}), false);
    // The server handles one connection at a time, so the socket of the first host must be closed
    // before the second host can be served.
    for (const char* host : {"127.0.0.1", "localhost"}) {
        int32_t s = conectaSsl(host, servidor.porta());
        ASSERT_GE(s, 0) << host;
        EXPECT_TRUE(sslAtivo());
        EXPECT_EQ(socketSsl(), s);
        confereEco(s);
        fechaSocket(s);
        EXPECT_FALSE(sslAtivo());
    }
}

TEST_F(TlsReal, CertificadoQueNaoConfereFalhaEFechaOSocket) {
    AutoridadeTeste estranha = criaAutoridade();
    // Each case breaks one condition only: the first has the right authority and a wrong name, the
    // second the right names and an authority the client does not know.
    struct Caso {
        const char* descricao;
        SSL_CTX* ctx;
    } casos[] = {
        {"outro nome", certificado({"outro.exemplo"})},
        {"autoridade desconhecida", contextoServidor(estranha, {"localhost", "127.0.0.1"})},
    };
    for (auto& caso : casos) {
        ServidorTeste servidor(eco, caso.ctx, false);
        EXPECT_EQ(conectaSsl("127.0.0.1", servidor.porta()), -1) << caso.descricao;
        EXPECT_FALSE(sslAtivo());
        // The caller gets -1 and so has no descriptor to close; the check by port shows that the
        // failed attempt left none open.
        EXPECT_EQ(socketsPara(servidor.porta()), 0) << caso.descricao;
    }
    // The file goes first because std::remove cannot delete a folder that still has something in
    // it.
    std::remove(estranha.arquivoCa.c_str());
    std::remove(estranha.pasta.c_str());
    EVP_PKEY_free(estranha.chaveCa);
    X509_free(estranha.certificadoCa);
}

TEST_F(TlsReal, SegundaConexaoTlsSubstituiAPrimeira) {
    ServidorTeste primeiro(
        [](ConexaoTeste& c) {
            // The line is sent at once so that encrypted data is waiting on the first socket; the
            // read after it keeps the connection open for up to 2 seconds while the test looks at
            // it.
            c.envia("primeiro\n");
            c.recebe(10, 2000);
        },
        certificado({"127.0.0.1"}), false);
    ServidorTeste segundo(eco, certificado({"127.0.0.1"}), false);
    int32_t s1 = conectaSsl("127.0.0.1", primeiro.porta());
    ASSERT_GE(s1, 0);
    int32_t s2 = conectaSsl("127.0.0.1", segundo.porta());
    ASSERT_GE(s2, 0);
    EXPECT_EQ(socketSsl(), s2);
    confereEco(s2);
    // a primeira agora é lida por recv: chegam registros TLS cifrados (tipo 23)
    tLeitor* l = criaLeitor(s1);
    // Starts at 0 so that a failed read cannot pass for the expected 23.
    uint8_t b = 0;
    for (int i = 0; i < 100 && !leitorTemDados(l); ++i) esperaMs(10);
    EXPECT_TRUE(leByte(l, b));
    EXPECT_EQ(b, 23);
    liberaLeitor(l);
    fechaSocket(s1);
    EXPECT_TRUE(sslAtivo());  // o primeiro socket já não era o TLS
    fechaSocket(s2);
    EXPECT_FALSE(sslAtivo());
}

TEST_F(TlsReal, FecharSocketPlanoMantemOTls) {
    ServidorTeste seguro(eco, certificado({"127.0.0.1"}), false);
    ServidorTeste plano(eco, nullptr, false);
    int32_t s = conectaSsl("127.0.0.1", seguro.porta());
    ASSERT_GE(s, 0);
    int32_t p = conectaTcp("127.0.0.1", plano.porta());
    ASSERT_GE(p, 0);
    // The plain echo runs while the TLS connection is active, so it fails if traffic is routed
    // without comparing sockets.
    confereEco(p);
    fechaSocket(p);
    EXPECT_TRUE(sslAtivo());
    confereEco(s);
    fechaSocket(s);
}

}  // namespace
