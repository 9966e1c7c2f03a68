// Os programas de verdade com a linha braille: o sintoniza (a pergunta da
// pesquisa, o texto digitado com o cursor, o roteamento, Esc da linha) e o
// redato (linha abaixo, roteamento que diz o caractere), na frente texto, com
// um brltty particular cuja linha é o teste. Um servidor que não responde não
// muda nada do que o programa faz.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "linhaVirtual.h"

using namespace std::chrono_literals;

namespace {

const std::string esc = "\x1b[27u";  // Esc na frente texto

class ProgramaNaLinha : public ::testing::Test {
protected:
    void SetUp() override {
        char modelo[] = "/tmp/braille-programa-XXXXXX";
        pasta = mkdtemp(modelo);
        std::filesystem::create_directories(pasta + "/config/Ouvira");
        std::filesystem::create_directories(pasta + "/c");
        registro = pasta + "/registro.txt";
        // a mensagem fica um segundo (o padrão são quatro)
        std::ofstream(pasta + "/config/Ouvira/Ouvira.ini") << "[BRAILLE]\r\nTEMPOMENSAGEM=1\r\n";
    }
    void TearDown() override {
        std::error_code e;
        std::filesystem::remove_all(pasta, e);
    }
    std::vector<std::string> ambiente(const std::string& host, const std::string& auth) const {
        return {"HOME=" + pasta, "XDG_CONFIG_HOME=" + pasta + "/config", "XDG_DATA_HOME=" + pasta + "/dados",
                "XDG_CACHE_HOME=" + pasta + "/cache", "BRLAPI_HOST=" + host, "BRLAPI_AUTH=" + auth, "TERM=xterm",
                "DISPLAY=", "SINTONIZA_LEITOR="};
    }
    std::vector<std::string> opcoes() const {
        return {"--console=texto", "--audio=nulo", "--raiz=" + pasta + "/c", "--registro=" + registro};
    }
    // As linhas do registro a partir da primeira que começa com o prefixo.
    bool temLinha(const std::string& linha, std::chrono::milliseconds limite = 10s) const {
        return esperaLinha(registro, linha, limite);
    }
    std::string pasta, registro;
};

TEST_F(ProgramaNaLinha, APerguntaEAPesquisaDigitadaChegamComOCursor) {
    if (!temBrltty()) GTEST_SKIP() << "brltty não instalado";
    LinhaVirtual linha(40);
    ASSERT_TRUE(linha.pronta()) << linha.erro();
    Programa p(SINTONIZA, opcoes(), ambiente(linha.host(), linha.auth()));
    Quadro q;
    // a pergunta é uma mensagem: a linha mostra as primeiras 40 celas dela
    ASSERT_TRUE(linha.esperaTexto("Entre com os dados para a pesquisa de rá", 20s, &q)) << "visto: " << q.texto;
    size_t depoisDaPergunta = linha.quadrosVistos();
    // passado o tempo da mensagem volta o campo vazio, com o cursor na primeira cela
    ASSERT_TRUE(linha.espera([](const Quadro& x) { return x.texto.empty() && x.cursor == 1; }, 5s, &q,
                             depoisDaPergunta))
        << "visto: " << q.texto;
    p.digita("samba");
    ASSERT_TRUE(linha.espera([](const Quadro& x) { return x.texto == "samba" && x.cursor == 6; }, 5s, &q))
        << "visto: " << q.texto << " cursor " << q.cursor;
    // a tecla de roteamento da 2.ª cela: o cursor vai ao "a" e a fala o diz
    size_t antes = linha.quadrosVistos();
    linha.tecla("Route 1");
    ASSERT_TRUE(linha.espera([](const Quadro& x) { return x.cursor == 2; }, 5s, &q, antes)) << q.cursor;
    EXPECT_EQ(q.texto, "samba");
    EXPECT_TRUE(temLinha("letra: a"));
    // o que se digita depois entra no cursor, como no teclado
    p.digita("X");
    ASSERT_TRUE(linha.espera([](const Quadro& x) { return x.texto == "sXamba" && x.cursor == 3; }, 5s, &q))
        << q.texto;
    // Esc da linha: a pesquisa vazia, o programa se despede e termina
    antes = linha.quadrosVistos();
    linha.tecla("KEY_ESCAPE");
    EXPECT_TRUE(linha.esperaTexto("Até logo.", 10s, &q, antes)) << q.texto;
    EXPECT_EQ(p.espera(20s), 0);
    EXPECT_TRUE(temLinha("escreve: Até logo.", 1s));
}

TEST_F(ProgramaNaLinha, NoRedatoLinhaAbaixoMostraAProximaEORoteamentoMoveAColuna) {
    if (!temBrltty()) GTEST_SKIP() << "brltty não instalado";
    std::ofstream(pasta + "/rel.txt") << "Rádios encontradas: 2\r\n\r\n1. Samba de Raiz FM\r\nRio de Janeiro\r\n";
    LinhaVirtual linha(40);
    ASSERT_TRUE(linha.pronta()) << linha.erro();
    std::vector<std::string> args = opcoes();
    args.push_back("/L");
    args.push_back(pasta + "/rel.txt");
    Programa p(REDATO, args, ambiente(linha.host(), linha.auth()));
    Quadro q;
    ASSERT_TRUE(linha.espera([](const Quadro& x) { return x.texto == "Rádios encontradas: 2" && x.cursor == 1; }, 20s,
                             &q))
        << "visto: " << q.texto;
    size_t antes = linha.quadrosVistos();
    linha.tecla("LnDn");
    ASSERT_TRUE(linha.espera([](const Quadro& x) { return x.texto.empty() && x.cursor == 1; }, 5s, &q, antes))
        << q.texto;
    EXPECT_TRUE(temLinha("fala: em branco"));
    antes = linha.quadrosVistos();
    linha.tecla("LnDn");
    ASSERT_TRUE(linha.esperaTexto("1. Samba de Raiz FM", 5s, &q, antes)) << q.texto;
    EXPECT_EQ(q.cursor, 1);
    EXPECT_TRUE(temLinha("fala: 1. Samba de Raiz FM"));
    // a 5.ª cela é o "a" de Samba: a coluna vai para lá e a fala diz o caractere
    antes = linha.quadrosVistos();
    linha.tecla("Route 4");
    ASSERT_TRUE(linha.espera([](const Quadro& x) { return x.cursor == 5; }, 5s, &q, antes)) << q.cursor;
    EXPECT_TRUE(temLinha("letra: a"));
    // a coluna é a do visualizador: a seta à direita segue dela (diz o "a" e vai à 6.ª)
    p.digita("\x1b[C");
    EXPECT_TRUE(linha.espera([](const Quadro& x) { return x.cursor == 6; }, 5s, &q)) << q.cursor;
    auto letrasA = [&] {
        std::vector<std::string> l = linhasDoArquivo(registro);
        return std::count(l.begin(), l.end(), std::string("letra: a"));
    };
    EXPECT_EQ(letrasA(), 2);
    linha.tecla("LnUp");
    EXPECT_TRUE(linha.espera([](const Quadro& x) { return x.texto.empty(); }, 5s, &q, antes)) << q.texto << " " << q.cursor;
    linha.tecla("KEY_ESCAPE");
    EXPECT_EQ(p.espera(20s), 0);
}

// O registro de uma sessão curta (a pergunta, "abc", Esc) sem as linhas da linha braille.
std::vector<std::string> semBraille(const std::vector<std::string>& linhas) {
    std::vector<std::string> r;
    for (const std::string& l : linhas)
        if (l.rfind("braille: ", 0) != 0) r.push_back(l);
    return r;
}

TEST_F(ProgramaNaLinha, UmServidorQueNaoRespondeNaoMudaNada) {
    // um servidor que aceita a conexão e nunca responde
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int mudo = -1;
    for (int c = 1900; c < 2400 && mudo < 0; ++c) {
        a.sin_port = htons(static_cast<uint16_t>(4101 + c));
        if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) mudo = c;
    }
    ASSERT_GE(mudo, 0);
    ASSERT_EQ(listen(s, 4), 0);
    auto sessao = [&](const std::string& host) {
        std::filesystem::remove(registro);
        Programa p(SINTONIZA, opcoes(), ambiente(host, "none"));
        EXPECT_TRUE(temLinha("escreve: Entre com os dados para a pesquisa de rádios:", 20s));
        p.digita("abc" + esc);
        EXPECT_EQ(p.espera(20s), 0) << host;
        return linhasDoArquivo(registro);
    };
    std::vector<std::string> comMudo = sessao("127.0.0.1:" + std::to_string(mudo));
    close(s);
    // sem ninguém escutando (a porta acabou de ser fechada)
    std::vector<std::string> semNinguem = sessao("127.0.0.1:" + std::to_string(mudo));
    EXPECT_EQ(semBraille(comMudo), semBraille(semNinguem));
    int linhasBraille = 0;
    for (const std::string& l : semNinguem) linhasBraille += l.rfind("braille: ", 0) == 0;
    EXPECT_EQ(linhasBraille, 1) << "sem servidor: uma linha no registro";
    EXPECT_NE(std::find(comMudo.begin(), comMudo.end(), "escreve: Até logo."), comMudo.end());
}

}  // namespace
