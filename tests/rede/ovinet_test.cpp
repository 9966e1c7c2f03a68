// Sockets e leitor de linhas sobre conexões TCP reais em 127.0.0.1.
#include <fcntl.h>

#include <atomic>
#include <thread>

#include "platform/laco/laco.h"
#include "platform/texto/texto.h"
#include "tests/rede/comum_rede.h"

namespace {

class Sockets : public ::testing::Test {
protected:
    void SetUp() override {
        preparaConsoleTexto();
        std::tie(cliente, servidor) = parTcp();
        leitor = criaLeitor(cliente);
    }
    void TearDown() override {
        liberaLeitor(leitor);
        fechaSocket(cliente);
        fechaSocket(servidor);
    }
    // O outro lado escreve bytes crus.
    void outroLadoEnvia(const std::string& bytes) {
        ASSERT_EQ(send(servidor, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }
    void outroLadoFecha() {
        fechaSocket(servidor);
        servidor = -1;
    }
    int32_t cliente = -1, servidor = -1;
    tLeitor* leitor = nullptr;
    PastaTemporaria pasta;
};

TEST_F(Sockets, LinhasTerminadasPorLfOuCrLfPerdemOFimECrSozinhoFica) {
    outroLadoEnvia("abc\nabc\r\na\rb\n\n\r\nfim");
    outroLadoFecha();
    const char* esperadas[] = {"abc", "abc", "a\rb", "", ""};
    std::string linha;
    for (const char* e : esperadas) {
        ASSERT_TRUE(leLinha(leitor, linha, 5));
        EXPECT_EQ(linha, e);
    }
    // a conexão acaba antes do LF: falso, com o que chegou na linha
    EXPECT_FALSE(leLinha(leitor, linha, 5));
    EXPECT_EQ(linha, "fim");
}

TEST_F(Sockets, UmaRecepcaoEntregaByteAByteDoBuffer) {
    outroLadoEnvia("um\ndois\n");
    std::string linha;
    // espera os 8 bytes chegarem juntos
    for (int i = 0; i < 50 && !temDados(cliente); ++i) esperaMs(10);
    uint8_t b = 0;
    ASSERT_TRUE(leByte(leitor, b));
    EXPECT_EQ(b, 'u');
    EXPECT_EQ(leitor->contagem, 8);
    EXPECT_EQ(leitor->posicao, 1);
    // com o outro lado fechado, o resto ainda sai do buffer
    outroLadoFecha();
    ASSERT_TRUE(leLinha(leitor, linha, 5));
    EXPECT_EQ(linha, "m");
    ASSERT_TRUE(leLinha(leitor, linha, 5));
    EXPECT_EQ(linha, "dois");
    EXPECT_FALSE(leByte(leitor, b));
    EXPECT_EQ(b, 0);
}

TEST_F(Sockets, LinhaMaiorQueOBufferAtravessaVariasRecepcoes) {
    std::string grande(10000, 'x');
    grande[4095] = 'a';
    grande[4096] = 'b';
    std::thread t([&] { outroLadoEnvia(grande + "\r\n"); });
    std::string linha;
    ASSERT_TRUE(leLinha(leitor, linha, 5));
    t.join();
    EXPECT_EQ(linha, grande);
}

TEST_F(Sockets, LinhaSemFimNaoCresceSemLimite) {
    RegistroTeste registro(pasta);
    // a linha mais longa aceita passa (com CR LF); a seguinte, um byte maior, não
    const std::string maxima(tamanhoMaximoLinha, 'm');
    std::atomic<size_t> enviados{0};
    fcntl(servidor, F_SETFL, fcntl(servidor, F_GETFL) & ~O_NONBLOCK);  // o envio bloqueia como num servidor comum
    std::thread envio([&] {
        std::string dados = maxima + "\r\n" + maxima + "x";
        for (size_t feito = 0; feito < dados.size();) {
            ssize_t r = send(servidor, dados.data() + feito, dados.size() - feito, MSG_NOSIGNAL);
            if (r <= 0) return;
            feito += static_cast<size_t>(r);
        }
        // e depois disso, sem fim: só para quando o cliente desiste
        std::string mais(1 << 20, 'y');
        for (;;) {
            ssize_t r = send(servidor, mais.data(), mais.size(), MSG_NOSIGNAL);
            if (r <= 0) return;
            enviados += static_cast<size_t>(r);
        }
    });
    std::string linha;
    EXPECT_TRUE(leLinha(leitor, linha, 5));
    EXPECT_EQ(linha.size(), tamanhoMaximoLinha);
    EXPECT_FALSE(leLinha(leitor, linha, 5));
    EXPECT_TRUE(linha.empty());
    EXPECT_TRUE(leitor->estragado);
    // o resto da linha comprida não vira outra linha
    EXPECT_FALSE(leLinha(leitor, linha, 5));
    EXPECT_FALSE(leitorTemDados(leitor));
    uint8_t b;
    EXPECT_FALSE(leByte(leitor, b));
    shutdown(servidor, SHUT_RDWR);
    envio.join();
    EXPECT_LT(enviados.load(), static_cast<size_t>(64 << 20));
    // dito uma vez, escrito e falado
    const std::string aviso = ansiParaUtf8("Linha recebida maior que 16 MB: a conex\xE3o foi abandonada.");
    EXPECT_EQ(registro.linhas("fala"), std::vector<std::string>{aviso});
}

TEST_F(Sockets, VigiaFazAsEsperasDesistirem) {
    static int chamadas = 0;
    chamadas = 0;
    Vigia anterior = defineVigia([] { return ++chamadas < 3; });
    std::string linha;
    EXPECT_FALSE(leLinha(leitor, linha, 0));  // sem limite de tempo, mas o vigia desiste
    EXPECT_EQ(chamadas, 3);
    uint8_t b[4];
    EXPECT_EQ(recebe(cliente, b, sizeof b), -1);
    defineVigia(anterior);
}

TEST_F(Sockets, LimiteDeEsperaContaALinhaInteira) {
    // silêncio total: falso depois de 1 s (11 esperas de 100 ms)
    auto inicio = std::chrono::steady_clock::now();
    std::string linha;
    EXPECT_FALSE(leLinha(leitor, linha, 1));
    EXPECT_GE(msDesde(inicio), 1000);

    // um byte a cada 250 ms, sem LF: o contador não recomeça a cada byte,
    // então a leitura desiste antes de chegarem os 10 bytes
    std::thread gotejo([&] {
        for (int i = 0; i < 10; ++i) {
            outroLadoEnvia("z");
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
    });
    EXPECT_FALSE(leLinha(leitor, linha, 1));
    gotejo.join();
    EXPECT_GT(linha.size(), 0u);
    EXPECT_LT(linha.size(), 8u);
}

TEST_F(Sockets, SemLimiteEsperaAteOFechamento) {
    auto inicio = std::chrono::steady_clock::now();
    std::thread t([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        outroLadoEnvia("meia");
        shutdown(servidor, SHUT_WR);
    });
    std::string linha;
    EXPECT_FALSE(leLinha(leitor, linha, 0));
    t.join();
    EXPECT_EQ(linha, "meia");
    EXPECT_GE(msDesde(inicio), 250);
}

TEST_F(Sockets, TemDadosEnvioEEnderecos) {
    EXPECT_FALSE(temDados(cliente));
    EXPECT_FALSE(leitorTemDados(leitor));
    EXPECT_TRUE(enviaLinha(servidor, "oi"));
    EXPECT_FALSE(enviaTexto(servidor, ""));  // nada enviado: falso
    for (int i = 0; i < 100 && !temDados(cliente); ++i) esperaMs(10);
    EXPECT_TRUE(leitorTemDados(leitor));
    uint8_t b[8];
    ASSERT_EQ(recv(cliente, b, sizeof b, 0), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b), 4), "oi\r\n");

    EXPECT_EQ(enderecoSocket(cliente, false), "127.0.0.1");
    EXPECT_EQ(enderecoSocket(cliente, true), "127.0.0.1");
    EXPECT_EQ(enderecoSocket(-1, true), "");

    // o fechamento do outro lado também é "pronto para ler"
    outroLadoFecha();
    for (int i = 0; i < 100 && !temDados(cliente); ++i) esperaMs(10);
    EXPECT_TRUE(temDados(cliente));
    // enviar para quem fechou não derruba o processo (SIGPIPE ignorado)
    for (int i = 0; i < 20; ++i) enviaTexto(cliente, "x");
}

TEST(Rede, SemLeitorNadaSeLe) {
    uint8_t b = 7;
    std::string linha = "velha";
    EXPECT_FALSE(leitorTemDados(nullptr));
    EXPECT_FALSE(leByte(nullptr, b));
    EXPECT_EQ(b, 0);
    EXPECT_FALSE(leLinha(nullptr, linha, 0));
    EXPECT_EQ(linha, "");
}

TEST(Rede, ConexoesQueFalham) {
    preparaConsoleTexto();
    // uma porta que acabou de ser liberada recusa a conexão
    int32_t s = escutaPorta(0);
    uint16_t porta = portaLocal(s);
    fechaSocket(s);
    EXPECT_EQ(conectaTcp("127.0.0.1", porta), -1);
    EXPECT_EQ(conectaTcp("", 80), -1);
    EXPECT_EQ(conectaTcp("127.0.0.1", 0), -1);
    // porta ocupada por outra escuta
    int32_t a = escutaPorta(0);
    ASSERT_GE(a, 0);
    EXPECT_EQ(escutaPorta(portaLocal(a)), -1);
    fechaSocket(a);
    EXPECT_EQ(aceitaConexao(-1), -1);
}

TEST(Rede, ConexaoAUmEnderecoMudoTemPrazo) {
    preparaConsoleTexto();
    // escuta com backlog 0 e a fila já ocupada: os SYN seguintes ficam sem resposta
    int32_t escuta = escutaPorta(0);
    ASSERT_EQ(listen(escuta, 0), 0);
    int32_t ocupante = conectaTcp("127.0.0.1", portaLocal(escuta));
    ASSERT_GE(ocupante, 0);
    defineTempoMaximoConexao(400);
    for (const char* host : {"127.0.0.1", "localhost"}) {
        auto inicio = std::chrono::steady_clock::now();
        EXPECT_EQ(conectaTcp(host, portaLocal(escuta)), -1) << host;
        EXPECT_TRUE(conexaoEsgotouTempo()) << host;
        EXPECT_GE(msDesde(inicio), 400) << host;
    }
    defineTempoMaximoConexao(0);
    // uma recusa não é tempo esgotado
    int32_t livre = escutaPorta(0);
    uint16_t p = portaLocal(livre);
    fechaSocket(livre);
    EXPECT_EQ(conectaTcp("127.0.0.1", p), -1);
    EXPECT_FALSE(conexaoEsgotouTempo());
    fechaSocket(ocupante);
    fechaSocket(escuta);
}

TEST(Rede, NomeLocalhostConectaPorIpv4) {
    preparaConsoleTexto();
    int32_t escuta = escutaPorta(0);
    int32_t c = conectaTcp("localhost", portaLocal(escuta));
    ASSERT_GE(c, 0);
    int32_t s = aceitaConexao(escuta);
    EXPECT_EQ(enderecoSocket(c, true), "127.0.0.1");
    fechaSocket(c);
    fechaSocket(s);
    fechaSocket(escuta);
}

TEST(Rede, IniciacoesSeAninham) {
    int antes = contagemRede();
    EXPECT_TRUE(iniciaRede());
    EXPECT_TRUE(iniciaRede());
    EXPECT_EQ(contagemRede(), antes + 2);
    terminaRede();
    terminaRede();
    EXPECT_EQ(contagemRede(), antes);
    terminaRede();  // a mais: não fica negativo
    EXPECT_EQ(contagemRede(), antes > 0 ? antes - 1 : 0);
}

}  // namespace
