// O tocador MPRIS da rádio, neste processo, numa sessão D-Bus própria,
// conferido por clientes de verdade (playerctl e gdbus): o que eles
// leem, o que os pedidos deles fazem com a rádio de teste em 127.0.0.1 (o
// som no WAV da saída arquivo) e os avisos de mudança que eles recebem.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "automation/estacoesSalvas.h"
#include "automation/mpris.h"
#include "automation/radio.h"
#include "platform/laco/laco.h"
#include "platform/registro/registro.h"
#include "platform/texto/texto.h"
#include "tests/midia/apoio.h"
#include "tests/mpris/clientes.h"

namespace {

void bombeiaUmPouco() {
    esperaMensagem(5);
    processaMensagens();
}

// Repete (drenando as mensagens) até a condição valer.
bool ate(const std::function<bool()>& condicao, int ms = 10000) {
    int64_t fim = g_get_monotonic_time() / 1000 + ms;
    while (!condicao()) {
        if (g_get_monotonic_time() / 1000 > fim) return false;
        bombeiaUmPouco();
    }
    return true;
}

// playerctl com o nosso tocador (-p sintoniza), drenando as mensagens enquanto ele roda.
Resposta playerctl(std::vector<std::string> args) {
    args.insert(args.begin(), {"playerctl", "-p", "sintoniza"});
    return rodaCliente(args, bombeiaUmPouco);
}

Resposta cliente(const std::vector<std::string>& args) { return rodaCliente(args, bombeiaUmPouco); }

// O nosso tocador está na lista do playerctl?
bool listado(const std::string& nome = "sintoniza") {
    std::istringstream l(cliente({"playerctl", "-l"}).saida);
    for (std::string s; std::getline(l, s);)
        if (s == nome) return true;
    return false;
}

// Segundos de som (amostras acima do limiar) gravados até agora no WAV da
// saída arquivo, lido como está (o cabeçalho pode estar sendo acertado).
double segundosDeSom(const std::string& wav) {
    std::ifstream f(wav, std::ios::binary);
    std::string d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    size_t n = 0;
    for (size_t p = 44; p + 1 < d.size(); p += 2) {
        auto v = static_cast<int16_t>(static_cast<uint8_t>(d[p]) | static_cast<uint8_t>(d[p + 1]) << 8);
        if (std::abs(static_cast<int>(v)) > 1000) ++n;
    }
    return static_cast<double>(n) / 22050;
}

const char* const caminhoMpris = "/org/mpris/MediaPlayer2";

double numero(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

std::vector<std::string> linhasDoArquivo(const std::string& caminho) {
    std::ifstream f(caminho);
    std::vector<std::string> r;
    for (std::string l; std::getline(f, l);) r.push_back(l);
    return r;
}

class TesteMpris : public TesteMidia {
protected:
    std::string registro;
    void SetUp() override {
        TesteMidia::SetUp();
        static int n = 0;
        ++n;
        // os recentes deste teste, e não os dos outros processos
        std::string dados = pastaTemporaria() + "/dados-" + std::to_string(n);
        setenv("XDG_DATA_HOME", dados.c_str(), 1);
        reiniciaEstacoesSalvas();
        defineVolumeRadio(1);
        registro = pastaTemporaria() + "/registro-" + std::to_string(n) + ".txt";
        ASSERT_TRUE(abreRegistro(registro));
    }
    void TearDown() override {
        fimMpris();
        paraRadio();
        TesteMidia::TearDown();
    }
    // Começa o MPRIS e espera o nome no barramento.
    void comeca() {
        iniciaMpris();
        ASSERT_TRUE(ate([] { return !nomeObtidoMpris().empty(); })) << "o tocador não pegou o nome";
    }
    bool toca(const EstacaoRadio& e) {
        std::string erro;
        if (!tocaEstacao(e, erro)) return false;
        return ate([] { return estadoRadio() == EstadoRadio::tocando; });
    }
    std::vector<std::string> falas() {
        std::vector<std::string> r;
        for (const auto& l : linhasDoArquivo(registro))
            if (l.rfind("fala: ", 0) == 0) r.push_back(l.substr(6));
        return r;
    }
    bool registrou(const std::string& prefixo) {
        for (const auto& l : linhasDoArquivo(registro))
            if (l.rfind(prefixo, 0) == 0) return true;
        return false;
    }
};

TEST_F(TesteMpris, PlayerctlLeEControlaARadioEOSomMudaNoWav) {
    comeca();
    EXPECT_TRUE(listado());
    EXPECT_EQ(playerctl({"status"}).saida, "Stopped");
    Ouvinte status({"playerctl", "-p", "sintoniza", "--follow", "status"}, pastaTemporaria() + "/segue-status.txt");
    Ouvinte volume({"playerctl", "-p", "sintoniza", "--follow", "volume"}, pastaTemporaria() + "/segue-volume.txt");
    ASSERT_TRUE(ate([&] { return !status.linhas().empty() && !volume.linhas().empty(); }));

    ASSERT_TRUE(toca({"R\xE1" "dio A\xE7" "a\xED", enderecoRadio("/radio.mp3"), ""}));
    EXPECT_TRUE(ate([] { return playerctl({"status"}).saida == "Playing"; }));
    // a estação no artista, o título da transmissão (ICY) no título, em UTF-8;
    // a faixa é um caminho de objeto (o playerctl o escreve entre aspas)
    EXPECT_EQ(playerctl({"metadata", "artist"}).saida, "Rádio Açaí");
    EXPECT_TRUE(ate([] { return playerctl({"metadata", "title"}).saida.rfind("Faixa ", 0) == 0; }))
        << playerctl({"metadata", "title"}).saida;
    EXPECT_EQ(playerctl({"metadata", "title"}).saida, ansiParaUtf8(tituloRadio()));
    EXPECT_EQ(playerctl({"metadata", "mpris:trackid"}).saida.rfind("'/br/sintoniza/estacao/", 0), 0u);

    // o volume lido e escrito
    EXPECT_DOUBLE_EQ(numero(playerctl({"volume"}).saida), 1.0);
    EXPECT_EQ(playerctl({"volume", "0.5"}).codigo, 0);
    EXPECT_TRUE(ate([] { return volumeRadio() == 0.5; })) << volumeRadio();
    EXPECT_TRUE(ate([] { return numero(playerctl({"volume"}).saida) == 0.5; }));

    // tocando, o som cresce no WAV
    bombeia(1500);
    double antes = segundosDeSom(wav);
    EXPECT_GT(antes, 1.0);

    // pause: o som para (o WAV não cresce mais) e volta com play
    ASSERT_EQ(playerctl({"pause"}).codigo, 0);
    ASSERT_TRUE(ate([] { return estadoRadio() == EstadoRadio::pausada; }));
    EXPECT_EQ(playerctl({"status"}).saida, "Paused");
    double pausou = segundosDeSom(wav);
    bombeia(1500);
    double pausada = segundosDeSom(wav);
    EXPECT_LT(pausada - pausou, 0.15) << "som durante a pausa";

    ASSERT_EQ(playerctl({"play"}).codigo, 0);
    ASSERT_TRUE(ate([] { return estadoRadio() == EstadoRadio::tocando; }));
    EXPECT_EQ(playerctl({"status"}).saida, "Playing");
    bombeia(2000);
    EXPECT_GT(segundosDeSom(wav) - pausada, 1.0) << "o som não voltou";

    // play-pause alterna; stop para e esquece a estação
    ASSERT_EQ(playerctl({"play-pause"}).codigo, 0);
    EXPECT_TRUE(ate([] { return estadoRadio() == EstadoRadio::pausada; }));
    ASSERT_EQ(playerctl({"play-pause"}).codigo, 0);
    EXPECT_TRUE(ate([] { return estadoRadio() == EstadoRadio::tocando; }));
    ASSERT_EQ(playerctl({"stop"}).codigo, 0);
    EXPECT_TRUE(ate([] { return estadoRadio() == EstadoRadio::parada && estacaoTocando().endereco.empty(); }));
    EXPECT_EQ(playerctl({"status"}).saida, "Stopped");
    EXPECT_EQ(playerctl({"metadata", "mpris:trackid"}).saida, "'/org/mpris/MediaPlayer2/TrackList/NoTrack'");

    // quem só ouve (como um painel) viu cada mudança pelo PropertiesChanged
    std::vector<std::string> esperado = {"Stopped", "Playing", "Paused", "Playing", "Paused", "Playing", "Stopped"};
    EXPECT_TRUE(ate([&] { return semRepeticoes(status.linhas()) == esperado; }, 3000))
        << ::testing::PrintToString(status.linhas());
    EXPECT_TRUE(ate([&] { return !volume.linhas().empty() && numero(volume.linhas().back()) == 0.5; }, 3000))
        << ::testing::PrintToString(volume.linhas());
    // nada disso foi dito
    EXPECT_TRUE(falas().empty()) << ::testing::PrintToString(falas());
}

// O título é o da transmissão, ou o nome da estação; o artista, a estação, ou o nome que a transmissão dá a si.
TEST_F(TesteMpris, TituloEArtistaDaTransmissaoOuDaEstacao) {
    struct Caso {
        const char* nome;     // ANSI
        const char* caminho;  // na rádio de teste
        const char* titulo;   // prefixo esperado
        const char* artista;
    } casos[] = {
        {"Esta\xE7\xE3o Um", "/radio.mp3", "Faixa ", "Estação Um"},
        {"Esta\xE7\xE3o Muda", "/mudo", "Estação Muda", "Estação Muda"},  // sem títulos ICY
        {"", "/mudo", "Radio de Teste", "Radio de Teste"},                  // sem nome: o da transmissão
    };
    comeca();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caminho + std::string(" ") + c.nome);
        ASSERT_TRUE(toca({c.nome, enderecoRadio(c.caminho), ""}));
        // o nome que a transmissão dá a si chega nas etiquetas
        if (!*c.nome) {
            ASSERT_TRUE(ate([] { return !emissoraRadio().empty(); }));
        }
        EXPECT_TRUE(ate([&] { return playerctl({"metadata", "artist"}).saida == c.artista; }))
            << playerctl({"metadata", "artist"}).saida;
        EXPECT_TRUE(ate([&] { return playerctl({"metadata", "title"}).saida.rfind(c.titulo, 0) == 0; }))
            << playerctl({"metadata", "title"}).saida;
        paraRadio();
    }
}

TEST_F(TesteMpris, PropriedadesFixasEMetodosSemEfeito) {
    // o DesktopEntry é o arquivo .desktop do pacote
    EXPECT_TRUE(std::ifstream(FONTES "/pacote/br.sintoniza.Sintoniza.desktop").good());
    comeca();
    struct Caso {
        const char* interface;
        const char* propriedade;
        const char* valor;  // como o gdbus escreve
    } casos[] = {
        {"org.mpris.MediaPlayer2", "Identity", "(<'Sintoniza'>,)"},
        {"org.mpris.MediaPlayer2", "DesktopEntry", "(<'br.sintoniza.Sintoniza'>,)"},
        {"org.mpris.MediaPlayer2", "CanQuit", "(<false>,)"},
        {"org.mpris.MediaPlayer2", "CanRaise", "(<false>,)"},
        {"org.mpris.MediaPlayer2", "HasTrackList", "(<false>,)"},
        {"org.mpris.MediaPlayer2", "SupportedUriSchemes", "(<@as []>,)"},
        {"org.mpris.MediaPlayer2", "SupportedMimeTypes", "(<@as []>,)"},
        {"org.mpris.MediaPlayer2.Player", "CanPlay", "(<true>,)"},
        {"org.mpris.MediaPlayer2.Player", "CanPause", "(<true>,)"},
        {"org.mpris.MediaPlayer2.Player", "CanControl", "(<true>,)"},
        {"org.mpris.MediaPlayer2.Player", "CanGoNext", "(<false>,)"},
        {"org.mpris.MediaPlayer2.Player", "CanGoPrevious", "(<false>,)"},
        {"org.mpris.MediaPlayer2.Player", "CanSeek", "(<false>,)"},
        {"org.mpris.MediaPlayer2.Player", "Rate", "(<1.0>,)"},
        {"org.mpris.MediaPlayer2.Player", "MinimumRate", "(<1.0>,)"},
        {"org.mpris.MediaPlayer2.Player", "MaximumRate", "(<1.0>,)"},
        {"org.mpris.MediaPlayer2.Player", "Position", "(<int64 0>,)"},
        {"org.mpris.MediaPlayer2.Player", "PlaybackStatus", "(<'Playing'>,)"},
    };
    ASSERT_TRUE(toca({"Esta\xE7\xE3o Um", enderecoRadio("/radio.mp3"), ""}));
    auto gdbus = [](const std::string& metodo, std::vector<std::string> args) {
        std::vector<std::string> a = {"gdbus",         "call",     "--session", "--dest", nomeBarramentoMpris,
                                      "--object-path", caminhoMpris, "--method", metodo};
        a.insert(a.end(), args.begin(), args.end());
        return cliente(a);
    };
    for (const auto& c : casos)
        EXPECT_EQ(gdbus("org.freedesktop.DBus.Properties.Get", {c.interface, c.propriedade}).saida, c.valor)
            << c.propriedade;
    // só leitura
    EXPECT_NE(gdbus("org.freedesktop.DBus.Properties.Set", {"org.mpris.MediaPlayer2", "Identity", "<'Outro'>"}).codigo,
              0);
    // numa rádio, Next, Previous, Seek, SetPosition, OpenUri, Raise e Quit não mudam nada
    const std::pair<const char*, std::vector<std::string>> chamadas[] = {
        {"org.mpris.MediaPlayer2.Player.Next", {}},
        {"org.mpris.MediaPlayer2.Player.Previous", {}},
        {"org.mpris.MediaPlayer2.Player.Seek", {"5000000"}},
        {"org.mpris.MediaPlayer2.Player.SetPosition", {"/br/sintoniza/estacao/1", "0"}},
        {"org.mpris.MediaPlayer2.Player.OpenUri", {enderecoRadio("/radio.ogg")}},
        {"org.mpris.MediaPlayer2.Raise", {}},
        {"org.mpris.MediaPlayer2.Quit", {}},
    };
    std::string endereco = estacaoTocando().endereco;
    for (const auto& [metodo, args] : chamadas) {
        Resposta r = gdbus(metodo, args);
        EXPECT_EQ(r.codigo, 0) << metodo << ": " << r.saida;
    }
    bombeia(300);
    EXPECT_EQ(estadoRadio(), EstadoRadio::tocando);
    EXPECT_EQ(estacaoTocando().endereco, endereco);
    EXPECT_TRUE(listado());
}

// Play com a rádio parada toca a recente mais nova (dizendo o nome); sem
// recentes, e num Pause com a rádio parada, nada acontece.
TEST_F(TesteMpris, PlayComARadioParadaTocaARecenteMaisNova) {
    struct Caso {
        const char* metodo;
        bool comRecentes;
        bool toca;
    } casos[] = {
        {"Play", false, false}, {"Pause", true, false}, {"Play", true, true}, {"PlayPause", true, true},
    };
    comeca();
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.metodo) + (c.comRecentes ? " com recentes" : " sem recentes"));
        std::string dados = pastaTemporaria() + "/recentes-" + std::to_string(++n);
        setenv("XDG_DATA_HOME", dados.c_str(), 1);
        reiniciaEstacoesSalvas();
        std::string maisNova = enderecoRadio("/radio.mp3"), outra = enderecoRadio("/radio.ogg");
        if (c.comRecentes) {
            tocouEstacao({"Esta\xE7\xE3o Velha", outra, ""});
            tocouEstacao({"Esta\xE7\xE3o Nova", maisNova, ""});
        }
        size_t falasAntes = falas().size();
        ASSERT_EQ(cliente({"gdbus", "call", "--session", "--dest", nomeBarramentoMpris, "--object-path",
                           caminhoMpris, "--method", std::string("org.mpris.MediaPlayer2.Player.") + c.metodo})
                      .codigo,
                  0);
        if (c.toca) {
            EXPECT_TRUE(ate([] { return estadoRadio() == EstadoRadio::tocando; }));
            EXPECT_EQ(estacaoTocando().endereco, maisNova);
            EXPECT_TRUE(ate([&] { return falas().size() > falasAntes && falas().back() == "Estação Nova"; }))
                << ::testing::PrintToString(falas());
            EXPECT_TRUE(ate([] { return playerctl({"metadata", "artist"}).saida == "Estação Nova"; }));
        } else {
            bombeia(500);
            EXPECT_EQ(estadoRadio(), EstadoRadio::parada);
            EXPECT_TRUE(estacaoTocando().endereco.empty());
            EXPECT_EQ(falas().size(), falasAntes);
        }
        paraRadio();
    }
}

// Sem barramento de sessão não há MPRIS: uma linha no registro quando a rádio
// muda, nada dito, e a rádio toca e pausa.
TEST_F(TesteMpris, SemBarramentoNadaEDitoEARadioSegue) {
    std::string semBus = pastaTemporaria() + "/sem-barramento";
    ASSERT_EQ(std::system(("mkdir -p '" + semBus + "'").c_str()), 0);
    struct Caso {
        const char* endereco;  // DBUS_SESSION_BUS_ADDRESS (nullptr: sem a variável)
        std::string pastaDaSessao;  // XDG_RUNTIME_DIR, sem o soquete "bus"
    } casos[] = {
        {"unix:path=/nao/existe/bus", semBus},
        {nullptr, semBus},
    };
    std::string original = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.endereco ? c.endereco : "sem DBUS_SESSION_BUS_ADDRESS");
        if (c.endereco) setenv("DBUS_SESSION_BUS_ADDRESS", c.endereco, 1);
        else unsetenv("DBUS_SESSION_BUS_ADDRESS");
        setenv("XDG_RUNTIME_DIR", c.pastaDaSessao.c_str(), 1);
        fechaRegistro();
        std::remove(registro.c_str());
        ASSERT_TRUE(abreRegistro(registro));
        iniciaMpris();
        bombeia(300);
        // a partida fica como era: o registro só fala do MPRIS quando a rádio muda
        EXPECT_FALSE(registrou("mpris:"));
        ASSERT_TRUE(toca({"Esta\xE7\xE3o Um", enderecoRadio("/radio.mp3"), ""}));
        EXPECT_TRUE(pausaRadio());
        EXPECT_TRUE(ate([&] { return registrou("mpris: sem barramento de sessão"); }, 5000));
        bombeia(300);
        EXPECT_TRUE(nomeObtidoMpris().empty());
        EXPECT_TRUE(falas().empty()) << ::testing::PrintToString(falas());
        fimMpris();
        paraRadio();
        // o barramento que existe não ganhou tocador nenhum
        setenv("DBUS_SESSION_BUS_ADDRESS", original.c_str(), 1);
        EXPECT_FALSE(listado());
    }
}

// Um barramento que aceita a conexão e nunca responde: a rádio segue, e o fim
// do programa não fica preso esperando por ele (preso, o teste estoura o tempo).
TEST_F(TesteMpris, BarramentoMudoNaoPrendeARadioNemOFim) {
    std::string caminho = pastaTemporaria() + "/mudo.sock";
    std::remove(caminho.c_str());
    int s = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", caminho.c_str());
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(s, 4), 0);
    std::string original = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + caminho).c_str(), 1);
    iniciaMpris();
    ASSERT_TRUE(toca({"Esta\xE7\xE3o Um", enderecoRadio("/radio.mp3"), ""}));
    EXPECT_TRUE(pausaRadio());
    EXPECT_TRUE(retomaRadio());
    bombeia(300);
    EXPECT_TRUE(nomeObtidoMpris().empty());
    EXPECT_TRUE(falas().empty()) << ::testing::PrintToString(falas());
    fimMpris();
    setenv("DBUS_SESSION_BUS_ADDRESS", original.c_str(), 1);
    close(s);
    std::remove(caminho.c_str());
}

// Com o nome já tomado (outro programa nosso), o tocador usa o mesmo nome com .instanceN.
TEST_F(TesteMpris, NomeTomadoUsaOutraInstancia) {
    GDBusConnection* outro = g_dbus_connection_new_for_address_sync(
        std::getenv("DBUS_SESSION_BUS_ADDRESS"),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    ASSERT_NE(outro, nullptr);
    GVariant* r = g_dbus_connection_call_sync(outro, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                              "org.freedesktop.DBus", "RequestName",
                                              g_variant_new("(su)", nomeBarramentoMpris, 4u), nullptr,
                                              G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    ASSERT_NE(r, nullptr);
    g_variant_unref(r);
    comeca();
    std::string instancia = "sintoniza.instance" + std::to_string(getpid());
    EXPECT_EQ(nomeObtidoMpris(), std::string("org.mpris.MediaPlayer2.") + instancia);
    EXPECT_TRUE(listado(instancia));
    ASSERT_TRUE(toca({"Esta\xE7\xE3o Um", enderecoRadio("/radio.mp3"), ""}));
    EXPECT_EQ(rodaCliente({"playerctl", "-p", instancia, "pause"}, bombeiaUmPouco).codigo, 0);
    EXPECT_TRUE(ate([] { return estadoRadio() == EstadoRadio::pausada; }));
    g_dbus_connection_close_sync(outro, nullptr, nullptr);
    g_object_unref(outro);
}

// Chamar de novo não faz outro tocador; o fim solta o nome, e começar de novo o pega outra vez.
TEST_F(TesteMpris, FimSoltaONomeEOComecoEUmSo) {
    comeca();
    iniciaMpris();
    EXPECT_EQ(cliente({"playerctl", "-l"}).saida, "sintoniza");
    fimMpris();
    EXPECT_TRUE(ate([] { return !listado(); }, 5000));
    comeca();
    EXPECT_EQ(playerctl({"status"}).saida, "Stopped");
}

}  // namespace
