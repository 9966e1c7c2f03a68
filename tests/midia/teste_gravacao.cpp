// A gravação da rádio: transmissões da rádio de teste em 127.0.0.1 (MP3 com
// títulos ICY, Ogg), um AAC cru de um arquivo M4A e rádios HLS feitas aqui,
// gravadas e decodificadas de novo pelo GStreamer; o disco cheio num filho
// com limite de tamanho de arquivo; a rádio que para; a pasta e o nome.
#include <fcntl.h>
#include <gst/app/gstappsink.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "automation/gravacao.h"
#include "platform/caminhos/caminhos.h"
#include "platform/saida/saida.h"
#include "platform/texto/texto.h"
#include "tests/midia/apoio.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> bytesDe(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// O arquivo decodificado pelo GStreamer (decodebin), em amostras mono a 22050 Hz.
struct Decodificado {
    bool ok = false;
    std::string erro;
    std::vector<int16_t> amostras;
    double segundos() const { return amostras.size() / 22050.0; }
};

// Pelo playbin, que segue um Ogg encadeado de um elo ao outro (o decodebin
// sozinho para no primeiro).
Decodificado decodifica(const std::string& arquivo) {
    Decodificado d;
    GError* e = nullptr;
    GstElement* saida = gst_parse_bin_from_description(
        "audioconvert ! audioresample ! audio/x-raw,format=S16LE,rate=22050,channels=1,layout=interleaved ! "
        "appsink name=s sync=false",
        TRUE, &e);
    if (!saida) {
        d.erro = e ? e->message : "?";
        if (e) g_error_free(e);
        return d;
    }
    GstElement* p = gst_element_factory_make("playbin", nullptr);
    gchar* uri = gst_filename_to_uri(arquivo.c_str(), nullptr);
    g_object_set(p, "uri", uri, "flags", 0x2, "audio-sink", saida, nullptr);
    g_free(uri);
    GstElement* s = gst_bin_get_by_name(GST_BIN(saida), "s");
    gst_element_set_state(p, GST_STATE_PLAYING);
    while (GstSample* a = gst_app_sink_try_pull_sample(GST_APP_SINK(s), 10 * GST_SECOND)) {
        GstMapInfo m;
        GstBuffer* b = gst_sample_get_buffer(a);
        if (gst_buffer_map(b, &m, GST_MAP_READ)) {
            auto* v = reinterpret_cast<const int16_t*>(m.data);
            d.amostras.insert(d.amostras.end(), v, v + m.size / 2);
            gst_buffer_unmap(b, &m);
        }
        gst_sample_unref(a);
    }
    d.ok = gst_app_sink_is_eos(GST_APP_SINK(s));
    GstBus* bus = gst_element_get_bus(p);
    if (GstMessage* m = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
        GError* erro = nullptr;
        gst_message_parse_error(m, &erro, nullptr);
        d.erro = erro ? erro->message : "?";
        d.ok = false;
        if (erro) g_error_free(erro);
        gst_message_unref(m);
    }
    gst_object_unref(bus);
    gst_object_unref(s);
    gst_element_set_state(p, GST_STATE_NULL);
    gst_object_unref(p);
    return d;
}

// --- a forma dos arquivos, unidade por unidade até o fim ----------------------------------
// Cada uma devolve quantas unidades há, ou -1 quando algo no meio (ou um
// pedaço no fim) não é uma unidade.

long quadrosMp3(const std::vector<uint8_t>& d) {
    static const int kbpsV1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int kbpsV2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
    static const int hz[4] = {44100, 48000, 32000, 0};
    size_t i = 0;
    long n = 0;
    while (i < d.size()) {
        if (i + 4 > d.size() || d[i] != 0xFF || (d[i + 1] & 0xE0) != 0xE0) return -1;
        int versao = d[i + 1] >> 3 & 3, camada = d[i + 1] >> 1 & 3;  // 3: MPEG-1; 1: camada III
        if (versao == 1 || camada != 1) return -1;
        int kbps = (versao == 3 ? kbpsV1 : kbpsV2)[d[i + 2] >> 4];
        int f = hz[d[i + 2] >> 2 & 3] >> (versao == 3 ? 0 : versao == 2 ? 1 : 2);
        if (!kbps || !f) return -1;
        i += static_cast<size_t>((versao == 3 ? 144 : 72) * kbps * 1000 / f + (d[i + 2] >> 1 & 1));
        ++n;
    }
    return i == d.size() ? n : -1;
}

long quadrosAdts(const std::vector<uint8_t>& d) {
    size_t i = 0;
    long n = 0;
    while (i < d.size()) {
        if (i + 7 > d.size() || d[i] != 0xFF || (d[i + 1] & 0xF6) != 0xF0) return -1;
        size_t tam = (d[i + 3] & 3u) << 11 | d[i + 4] << 3 | d[i + 5] >> 5;
        if (tam < 7) return -1;
        i += tam;
        ++n;
    }
    return i == d.size() ? n : -1;
}

// Páginas Ogg; a primeira tem de abrir um fluxo lógico (BOS).
long paginasOgg(const std::vector<uint8_t>& d) {
    size_t i = 0;
    long n = 0;
    while (i < d.size()) {
        if (i + 27 > d.size() || std::memcmp(&d[i], "OggS", 4) != 0 || (n == 0 && !(d[i + 5] & 2))) return -1;
        size_t segmentos = d[i + 26], tam = 27 + segmentos;
        if (i + tam > d.size()) return -1;
        for (size_t k = 0; k < segmentos; ++k) tam += d[i + 27 + k];
        i += tam;
        ++n;
    }
    return i == d.size() ? n : -1;
}

enum class Forma { mp3, adts, ogg };

long unidades(Forma forma, const std::vector<uint8_t>& d) {
    switch (forma) {
        case Forma::mp3: return quadrosMp3(d);
        case Forma::adts: return quadrosAdts(d);
        case Forma::ogg: return paginasOgg(d);
    }
    return -1;
}

bool contem(const std::vector<uint8_t>& d, std::string_view t) {
    return std::search(d.begin(), d.end(), t.begin(), t.end()) != d.end();
}

// Confere um arquivo gravado: a forma do começo ao fim, sem metadados ICY, e
// o som decodificado no tom da rádio (1000 Hz), com a duração esperada.
void confereGravado(const std::string& arquivo, Forma forma, double segundos, double tolerancia = 0.1) {
    SCOPED_TRACE(arquivo);
    std::vector<uint8_t> d = bytesDe(arquivo);
    ASSERT_FALSE(d.empty());
    EXPECT_GT(unidades(forma, d), 10);
    EXPECT_FALSE(contem(d, "StreamTitle"));
    Decodificado s = decodifica(arquivo);
    ASSERT_TRUE(s.ok) << s.erro;
    EXPECT_NEAR(s.segundos(), segundos, tolerancia * segundos);
    size_t n = s.amostras.size();
    EXPECT_NEAR(frequencia(s.amostras, n / 10, n - n / 10), 1000, 30);
    EXPECT_GT(rms(s.amostras, n / 10, n - n / 10), 5000);
}

double agoraS() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Antes de um fork: as linhas paradas do GStreamer (as das tarefas que já
// acabaram esperam trabalho novo no conjunto de linhas do GLib) saem; no
// filho elas não existiriam e o trabalho dado a elas nunca andaria.
void semLinhasParadas() {
    g_thread_pool_set_max_unused_threads(0);
    int64_t fim = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    // uma linha espera meio segundo no seu conjunto antes de ficar sem uso
    g_usleep(700 * 1000);
    while (g_thread_pool_get_num_unused_threads() > 0 && g_get_monotonic_time() < fim) g_usleep(10 * 1000);
}

class Gravacao : public TesteMidia {
protected:
    std::string casa;
    std::string casaAntes;
    void SetUp() override {
        TesteMidia::SetUp();
        static int n = 0;
        casaAntes = std::getenv("HOME");
        casa = pastaTemporaria() + "/casa" + std::to_string(++n);
        fs::create_directories(casa);
        setenv("HOME", casa.c_str(), 1);
    }
    void TearDown() override {
        TesteMidia::TearDown();
        setenv("HOME", casaAntes.c_str(), 1);
        fs::remove_all(casa);
        fs::remove(userDirs());
    }
    static std::string userDirs() { return pastaTemporaria() + "/config/user-dirs.dirs"; }
    std::string pasta() const { return casa + "/Music/Sintoniza"; }

    // Toca a estação até a primeira amostra e mais meio segundo.
    void tocaEEspera(const EstacaoRadio& e) {
        std::string erro;
        ASSERT_TRUE(tocaEstacao(e, erro)) << erro;
        ASSERT_TRUE(esperaAviso(TipoAvisoMidia::tocando, 8000));
        bombeia(500);
    }

    std::vector<std::string> arquivos() const {
        std::vector<std::string> r;
        std::error_code e;
        for (auto& a : fs::directory_iterator(pasta(), e)) r.push_back(a.path().filename().string());
        std::sort(r.begin(), r.end());
        return r;
    }
};

// "NOME AAAA-MM-DD HHhMM" de agora mais s segundos (a hora local).
std::string nomeDaHora(const std::string& nome, int s) {
    std::time_t t = std::time(nullptr) + s;
    std::tm l{};
    localtime_r(&t, &l);
    char data[32];
    std::strftime(data, sizeof data, " %Y-%m-%d %Hh%M", &l);
    return nome + data;
}

std::string fraseSalva(const RetornoGravacao& r) {
    return ansi("Gravação salva: ") + duracaoFalada(r.duracaoMs) + ", em Music/Sintoniza.";
}

// --- gravar cada formato ---------------------------------------------------------------------

struct CasoFormato {
    const char* estacao;
    const char* caminho;  // na rádio de teste; ou um arquivo de pastaSonsTeste()
    bool arquivoLocal;
    const char* extensao;
    Forma forma;
    double unidade;       // segundos de um quadro ou página: a gravação começa e acaba numa inteira
};

TEST_F(Gravacao, CadaFormatoGravaOsBytesDaTransmissaoQueDecodificamNoTomENaDuracao) {
    // um M4A: o AAC sai cru do analisador e ganha o cabeçalho ADTS na gravação
    ASSERT_TRUE(rodaPipeline("audiotestsrc freq=1000 volume=0.5 num-buffers=400 samplesperbuffer=1024 ! "
                             "audio/x-raw,rate=44100,channels=1 ! audioconvert ! avenc_aac ! mp4mux ! filesink "
                             "location=" + pastaSonsTeste() + "/tom1000.m4a"));
    const CasoFormato casos[] = {
        {"Samba de Raiz FM", "/radio.mp3", false, "mp3", Forma::mp3, 0.03},  // com os títulos ICY
        {"Ogg FM", "/radio.ogg", false, "ogg", Forma::ogg, 0.52},
        {"Arquivo AAC", "tom1000.m4a", true, "aac", Forma::adts, 0.03},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caminho);
        std::string endereco =
            c.arquivoLocal ? caminhoWindows(pastaSonsTeste() + "/" + c.caminho) : enderecoRadio(c.caminho);
        tocaEEspera({c.estacao, endereco, ""});
        RetornoGravacao r = iniciaGravacao();
        double t0 = agoraS();
        ASSERT_TRUE(r.ok) << r.frase;
        EXPECT_EQ(r.frase, ansi(std::string("Gravando ") + c.estacao + "."));
        EXPECT_TRUE(gravando());
        EXPECT_EQ(fs::path(r.caminho).parent_path(), pasta());
        std::string nome = fs::path(r.caminho).filename().string();
        EXPECT_TRUE(std::regex_match(nome, std::regex(std::string(c.estacao) +
                                                      " \\d{4}-\\d\\d-\\d\\d \\d\\dh\\d\\d\\." + c.extensao)))
            << nome;
        EXPECT_TRUE(nome == nomeDaHora(c.estacao, 0) + "." + c.extensao ||
                    nome == nomeDaHora(c.estacao, -60) + "." + c.extensao)
            << nome;
        bombeia(4000);
        RetornoGravacao f = terminaGravacao();
        double segundos = agoraS() - t0;
        ASSERT_TRUE(f.ok) << f.frase;
        EXPECT_FALSE(gravando());
        EXPECT_EQ(f.caminho, r.caminho);
        EXPECT_EQ(f.pasta, "Music/Sintoniza");
        EXPECT_EQ(f.frase, fraseSalva(f));
        // o tempo gravado, e o som do arquivo inteiro, com a mesma duração
        EXPECT_NEAR(f.duracaoMs / 1000.0, segundos, 0.1 * segundos + c.unidade);
        EXPECT_EQ(static_cast<uintmax_t>(f.bytes), fs::file_size(f.caminho));
        confereGravado(f.caminho, c.forma, f.duracaoMs / 1000.0);
        // a rádio seguiu tocando durante a gravação e depois dela
        EXPECT_TRUE(radioAtiva());
        paraRadio();
        RetornoGravacao aviso;
        EXPECT_FALSE(proximoAvisoGravacao(aviso));  // terminada por quem pediu: sem aviso
    }
}

// Uma rádio HLS feita aqui (hlssink2: os pedaços MPEG-TS e a lista), servida
// em 127.0.0.1: grava o áudio que ela leva, AAC em ADTS ou MP3.
TEST_F(Gravacao, RadioHlsGravaOAudioQueElaLeva) {
    GstElementFactory* hls = gst_element_factory_find("hlsdemux");
    GstElementFactory* gerador = gst_element_factory_find("hlssink2");
    if (hls) gst_object_unref(hls);
    if (gerador) gst_object_unref(gerador);
    if (!hls || !gerador) GTEST_SKIP() << "sem hlsdemux ou hlssink2 (gstreamer1.0-plugins-bad): o HLS não toca aqui";
    struct Caso {
        const char* codificador;
        const char* extensao;
        Forma forma;
    };
    const Caso casos[] = {{"avenc_aac ! aacparse", "aac", Forma::adts},
                          {"lamemp3enc target=bitrate bitrate=64 cbr=true ! mpegaudioparse", "mp3", Forma::mp3}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.extensao);
        std::string hlsPasta = pastaTemporaria() + "/hls-" + c.extensao;
        fs::create_directories(hlsPasta);
        // 12 s em pedaços de 1 s; a lista sem extensão ("radio"): o tipo vem do conteúdo
        ASSERT_TRUE(rodaPipeline("audiotestsrc freq=1000 volume=0.5 num-buffers=517 samplesperbuffer=1024 ! "
                                 "audio/x-raw,rate=44100,channels=1 ! audioconvert ! " +
                                 std::string(c.codificador) + " ! hlssink2 target-duration=1 max-files=0 "
                                 "playlist-length=0 location=" + hlsPasta + "/pedaco%05d.ts playlist-location=" +
                                 hlsPasta + "/radio"));
        ServidorPasta servidor(hlsPasta);
        ASSERT_GT(servidor.porta, 0);
        tocaEEspera({"Radio HLS", "http://127.0.0.1:" + std::to_string(servidor.porta) + "/radio", ""});
        RetornoGravacao r = iniciaGravacao();
        double t0 = agoraS();
        ASSERT_TRUE(r.ok) << r.frase;
        EXPECT_EQ(fs::path(r.caminho).extension(), std::string(".") + c.extensao);
        bombeia(4000);
        RetornoGravacao f = terminaGravacao();
        double segundos = agoraS() - t0;
        ASSERT_TRUE(f.ok) << f.frase;
        EXPECT_NEAR(f.duracaoMs / 1000.0, segundos, 0.1 * segundos);
        confereGravado(f.caminho, c.forma, f.duracaoMs / 1000.0);
        paraRadio();
    }
}

// --- o disco cheio -------------------------------------------------------------------------

TEST_F(Gravacao, DiscoCheioParaAGravacaoAvisaEGuardaOQueFoiGravado) {
    const std::string url = enderecoRadio("/radio.mp3");  // a rádio de teste nasce no pai
    constexpr rlim_t limite = 40000;                       // uns 5 s do MP3 de 64 kbit/s
    int tubo[2];
    ASSERT_EQ(pipe(tubo), 0);
    semLinhasParadas();
    pid_t filho = fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        close(tubo[0]);
        signal(SIGXFSZ, SIG_IGN);
        rlimit r{limite, limite};
        if (setrlimit(RLIMIT_FSIZE, &r) != 0) _exit(90);
        usaSaida("nulo");  // o WAV da saída arquivo também passaria do limite
        std::string erro;
        if (!tocaEstacao({"Samba de Raiz FM", url, ""}, erro) || !esperaAviso(TipoAvisoMidia::tocando, 8000))
            _exit(91);
        RetornoGravacao g = iniciaGravacao();
        if (!g.ok) _exit(92);
        RetornoGravacao aviso;
        int64_t fim = g_get_monotonic_time() / 1000 + 20000;
        bool veio = false;
        while (!(veio = proximoAvisoGravacao(aviso)) && g_get_monotonic_time() / 1000 < fim) bombeia(50);
        if (!veio) _exit(93);
        if (gravando()) _exit(94);
        if (!radioAtiva()) _exit(95);  // a rádio segue tocando
        std::string relato = aviso.caminho + "\n" + std::to_string(aviso.duracaoMs) + "\n" +
                             std::to_string(aviso.bytes) + "\n" + (aviso.ok ? "1" : "0") +
                             (aviso.falhaDeEscrita ? "1" : "0") + "\n" + aviso.frase + "\n";
        if (write(tubo[1], relato.data(), relato.size()) != static_cast<ssize_t>(relato.size())) _exit(96);
        _exit(0);
    }
    close(tubo[1]);
    std::string relato;
    char buf[512];
    for (ssize_t n; (n = read(tubo[0], buf, sizeof buf)) > 0;) relato.append(buf, static_cast<size_t>(n));
    close(tubo[0]);
    int estado = 0;
    ASSERT_EQ(waitpid(filho, &estado, 0), filho);
    ASSERT_TRUE(WIFEXITED(estado));
    ASSERT_EQ(WEXITSTATUS(estado), 0) << "91: não tocou; 92: não gravou; 93: sem aviso; 94: ainda gravando; "
                                         "95: a rádio parou";
    std::istringstream linhas(relato);
    std::string caminho, duracao, bytes, marcas, frase;
    std::getline(linhas, caminho);
    std::getline(linhas, duracao);
    std::getline(linhas, bytes);
    std::getline(linhas, marcas);
    std::getline(linhas, frase);
    EXPECT_EQ(marcas, "11");  // o arquivo ficou; a escrita falhou
    RetornoGravacao r;
    r.duracaoMs = std::atoll(duracao.c_str());
    EXPECT_EQ(frase, ansi("Disco cheio: a gravação parou. ") + fraseSalva(r));
    // o que coube, até o último quadro inteiro
    ASSERT_TRUE(fs::exists(caminho));
    uintmax_t tamanho = fs::file_size(caminho);
    EXPECT_EQ(std::to_string(tamanho), bytes);
    EXPECT_LE(tamanho, limite);
    EXPECT_GT(tamanho, limite - 2 * 209);
    // 64 kbit/s: 8000 bytes por segundo
    confereGravado(caminho, Forma::mp3, tamanho / 8000.0, 0.05);
    EXPECT_NEAR(r.duracaoMs / 1000.0, tamanho / 8000.0, 0.05 * tamanho / 8000.0);
}

// --- a rádio que para ------------------------------------------------------------------------

TEST_F(Gravacao, ARadioQueParaTerminaAGravacaoEGuarda) {
    const std::function<void()> paradas[] = {
        [] { paraRadio(); },
        [] {
            std::string erro;
            tocaEstacao({"Outra", enderecoRadio("/radio.ogg"), ""}, erro);
        },
    };
    for (size_t i = 0; i < std::size(paradas); ++i) {
        SCOPED_TRACE(i);
        tocaEEspera({"Samba de Raiz FM", enderecoRadio("/radio.mp3"), ""});
        RetornoGravacao r = iniciaGravacao();
        ASSERT_TRUE(r.ok) << r.frase;
        double t0 = agoraS();
        bombeia(2500);
        paradas[i]();
        double segundos = agoraS() - t0;
        EXPECT_FALSE(gravando());
        RetornoGravacao aviso;
        ASSERT_TRUE(proximoAvisoGravacao(aviso));
        EXPECT_TRUE(aviso.ok);
        EXPECT_FALSE(aviso.falhaDeEscrita);
        EXPECT_EQ(aviso.caminho, r.caminho);
        EXPECT_EQ(aviso.frase, fraseSalva(aviso));
        EXPECT_FALSE(proximoAvisoGravacao(aviso));
        confereGravado(r.caminho, Forma::mp3, segundos);
        paraRadio();
    }
}

TEST_F(Gravacao, ATransmissaoQueCaiTerminaAGravacaoEGuarda) {
    // /mudo manda o começo e se cala: com o limite de parada curto, a rádio cai
    defineLimitesMidia(0, 1500);
    tocaEEspera({"Muda", enderecoRadio("/mudo"), ""});
    RetornoGravacao r = iniciaGravacao();
    ASSERT_TRUE(r.ok) << r.frase;
    ASSERT_TRUE(esperaAviso(TipoAvisoMidia::erro, 15000));
    EXPECT_FALSE(gravando());
    RetornoGravacao aviso;
    ASSERT_TRUE(proximoAvisoGravacao(aviso));
    EXPECT_EQ(aviso.caminho, r.caminho);
    EXPECT_TRUE(aviso.ok);
    EXPECT_EQ(aviso.frase, fraseSalva(aviso));
    EXPECT_GT(quadrosMp3(bytesDe(aviso.caminho)), 10);
}

TEST_F(Gravacao, PausaNaoTerminaARetomadaContinuaNoMesmoArquivo) {
    tocaEEspera({"Samba de Raiz FM", enderecoRadio("/radio.mp3"), ""});
    RetornoGravacao r = iniciaGravacao();
    ASSERT_TRUE(r.ok) << r.frase;
    bombeia(2000);
    ASSERT_TRUE(pausaRadio());
    EXPECT_TRUE(gravando());
    uintmax_t naPausa = fs::file_size(r.caminho);
    bombeia(1000);
    EXPECT_EQ(fs::file_size(r.caminho), naPausa);  // nada escrito em pausa
    ASSERT_TRUE(retomaRadio());
    ASSERT_TRUE(esperaAviso(TipoAvisoMidia::tocando, 8000));
    bombeia(2000);
    RetornoGravacao f = terminaGravacao();
    ASSERT_TRUE(f.ok);
    EXPECT_GT(fs::file_size(r.caminho), naPausa + 8000);
    // a reconexão recomeça num quadro inteiro: o arquivo segue MP3 do começo ao fim
    std::vector<uint8_t> d = bytesDe(f.caminho);
    EXPECT_GT(quadrosMp3(d), 100);
    Decodificado s = decodifica(f.caminho);
    ASSERT_TRUE(s.ok) << s.erro;
    EXPECT_NEAR(s.segundos(), f.duracaoMs / 1000.0, 0.05 * s.segundos());
}

TEST_F(Gravacao, OFimDoProgramaTerminaAGravacaoEGuarda) {
    const std::string url = enderecoRadio("/radio.mp3");
    semLinhasParadas();
    EXPECT_EXIT(
        {
            std::string erro;
            if (!tocaEstacao({"Samba de Raiz FM", url, ""}, erro) || !esperaAviso(TipoAvisoMidia::tocando, 8000))
                std::_Exit(2);
            bombeia(1000);  // as filas depois do analisador já cheias, como numa rádio que toca
            if (!iniciaGravacao().ok) std::_Exit(3);
            bombeia(2000);
            encerraProcesso();
        },
        testing::ExitedWithCode(0), "");
    std::vector<std::string> a = arquivos();
    ASSERT_EQ(a.size(), 1u);
    confereGravado(pasta() + "/" + a[0], Forma::mp3, 2.0, 0.2);
}

// --- o que não grava ---------------------------------------------------------------------------

TEST_F(Gravacao, SemRadioTocandoOuSemFormatoGravavelNaoComeca) {
    EXPECT_EQ(iniciaGravacao().frase, ansi("Nenhuma rádio tocando."));
    RetornoGravacao t = terminaGravacao();
    EXPECT_FALSE(t.ok);
    EXPECT_EQ(t.frase, ansi("Nenhuma gravação ligada."));
    // conectando: a rádio que não responde
    std::string erro;
    ASSERT_TRUE(tocaRadio(enderecoRadio("/calado"), erro)) << erro;
    EXPECT_EQ(iniciaGravacao().frase, ansi("A rádio ainda não começou a tocar."));
    paraRadio();
    // tocando num formato que a gravação não sabe
    ASSERT_TRUE(rodaPipeline("audiotestsrc num-buffers=200 ! flacenc ! filesink location=" + pastaSonsTeste() +
                             "/longo.flac"));
    for (const char* arquivo : {"longo.wav", "longo.flac"}) {
        SCOPED_TRACE(arquivo);
        std::string endereco = caminhoWindows(pastaSonsTeste() + "/" + arquivo);
        ASSERT_TRUE(tocaRadio(endereco, erro)) << erro;
        ASSERT_TRUE(esperaAviso(TipoAvisoMidia::tocando, 8000));
        RetornoGravacao r = iniciaGravacao();
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.frase, ansi("O formato desta rádio não pode ser gravado."));
        paraRadio();
    }
    EXPECT_FALSE(gravando());
    EXPECT_TRUE(arquivos().empty());
    // a segunda vez, gravando: recusada
    tocaEEspera({"Samba de Raiz FM", enderecoRadio("/radio.mp3"), ""});
    ASSERT_TRUE(iniciaGravacao().ok);
    EXPECT_EQ(iniciaGravacao().frase, ansi("A gravação já está ligada."));
    EXPECT_EQ(arquivos().size(), 1u);
    // a tecla alterna: termina
    bombeia(500);
    EXPECT_TRUE(alternaGravacao().ok);
    EXPECT_FALSE(gravando());
}

TEST_F(Gravacao, NuncaGravaPorCimaDeUmArquivoQueExiste) {
    fs::create_directories(pasta());
    // os dois minutos possíveis da hora da gravação
    std::vector<std::string> antigos = {nomeDaHora("Samba de Raiz FM", 0) + ".mp3",
                                        nomeDaHora("Samba de Raiz FM", 60) + ".mp3"};
    for (auto& a : antigos) std::ofstream(pasta() + "/" + a) << "antigo";
    tocaEEspera({"Samba de Raiz FM", enderecoRadio("/radio.mp3"), ""});
    RetornoGravacao r = iniciaGravacao();
    ASSERT_TRUE(r.ok) << r.frase;
    std::string nome = fs::path(r.caminho).filename().string();
    EXPECT_TRUE(std::regex_match(nome, std::regex("Samba de Raiz FM \\d{4}-\\d\\d-\\d\\d \\d\\dh\\d\\d \\(2\\)\\.mp3")))
        << nome;
    bombeia(1000);
    ASSERT_TRUE(terminaGravacao().ok);
    for (auto& a : antigos) {
        std::ifstream f(pasta() + "/" + a);
        std::string conteudo((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        EXPECT_EQ(conteudo, "antigo") << a;
    }
    EXPECT_EQ(arquivos().size(), 3u);
}

// --- a pasta, o nome e a duração ----------------------------------------------------------------

TEST_F(Gravacao, PastaDaMusicaLidaDoUserDirsComoOXdgUserDirs) {
    struct Caso {
        std::string conteudo;  // de user-dirs.dirs; "-": sem o arquivo
        std::string pasta;     // esperada, antes de "/Sintoniza"; relativa à casa quando não começa em /
    };
    const Caso casos[] = {
        {"-", "Music"},
        {"XDG_MUSIC_DIR=\"$HOME/M\xC3\xBAsica\"\n", "M\xC3\xBAsica"},
        {"# comentário\nXDG_DESKTOP_DIR=\"$HOME/Mesa\"\n  XDG_MUSIC_DIR = \"$HOME/Sons/\"\n", "Sons"},
        {"XDG_MUSIC_DIR=\"/srv/musica\"\n", "/srv/musica"},
        {"XDG_MUSIC_DIR=\"$HOME/Minhas \\\"m\\\\sicas\\\"\"\n", "Minhas \"m\\sicas\""},
        {"XDG_MUSIC_DIR=\"$HOME/A\"\nXDG_MUSIC_DIR=\"$HOME/B\"\n", "B"},           // a última vale
        {"XDG_MUSIC_DIR=\"$HOME\"\n", "Music"},                                     // desligada
        {"XDG_MUSIC_DIR=\"Musica\"\n", "Music"},                                    // relativa: não vale
        {"XDG_MUSIC_DIR=$HOME/Musica\n", "Music"},                                  // sem aspas
        {"XDG_MUSIC_DIR=\"$HOME/Musica\n", "Music"},                                // aspas abertas
        {"XDG_MUSIC_DIRS=\"$HOME/Outra\"\n", "Music"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.conteudo);
        fs::remove(userDirs());
        if (c.conteudo != "-") std::ofstream(userDirs()) << c.conteudo;
        EXPECT_EQ(pastaGravacoes(), (c.pasta[0] == '/' ? c.pasta : casa + "/" + c.pasta) + "/Sintoniza");
    }
    // a pasta dita é relativa à casa
    std::ofstream(userDirs()) << "XDG_MUSIC_DIR=\"$HOME/M\xC3\xBAsica\"\n";
    tocaEEspera({"Samba de Raiz FM", enderecoRadio("/radio.mp3"), ""});
    RetornoGravacao r = iniciaGravacao();
    ASSERT_TRUE(r.ok) << r.frase;
    EXPECT_EQ(fs::path(r.caminho).parent_path(), casa + "/M\xC3\xBAsica/Sintoniza");
    bombeia(1200);
    RetornoGravacao f = terminaGravacao();
    EXPECT_EQ(f.pasta, ansi("Música/Sintoniza"));
    EXPECT_EQ(f.frase, ansi("Gravação salva: ") + duracaoFalada(f.duracaoMs) + ansi(", em Música/Sintoniza."));
}

TEST_F(Gravacao, NomeDaEstacaoLimpoParaNomeDeArquivo) {
    const std::pair<std::string, std::string> casos[] = {
        {"Samba de Raiz FM", "Samba de Raiz FM"},
        {ansi("Rádio Alegria"), ansi("Rádio Alegria")},
        {"../../etc/passwd", "etc passwd"},
        {"AC/DC: Rock?  *Ao vivo*", "AC DC Rock Ao vivo"},
        {"  .oculta. ", "oculta"},
        {"a\tb\r\nc\x01" "d", "a b c d"},
        {"<>|\"\\", ansi("Rádio")},
        {"...", ansi("Rádio")},
        {"", ansi("Rádio")},
        {std::string(150, 'x'), std::string(100, 'x')},
        {std::string(99, 'x') + " y", std::string(99, 'x')},
    };
    for (const auto& [nome, esperado] : casos) {
        SCOPED_TRACE(nome);
        EXPECT_EQ(nomeParaArquivo(nome), esperado);
    }
    // pela gravação: o arquivo fica na pasta, com o nome limpo
    tocaEEspera({"../../fora/Radio", enderecoRadio("/radio.mp3"), ""});
    RetornoGravacao r = iniciaGravacao();
    ASSERT_TRUE(r.ok) << r.frase;
    EXPECT_EQ(fs::path(r.caminho).parent_path(), pasta());
    EXPECT_EQ(fs::path(r.caminho).filename().string().rfind("fora Radio 20", 0), 0u) << r.caminho;
    terminaGravacao();
}

TEST(DuracaoFalada, SegundosMinutosEHoras) {
    const std::pair<int64_t, const char*> casos[] = {
        {0, "menos de 1 segundo"}, {999, "menos de 1 segundo"}, {1000, "1 segundo"},
        {45900, "45 segundos"},    {60000, "1 minuto"},         {12 * 60000 + 59000, "12 minutos"},
        {3600000, "1 hora"},       {2 * 3600000, "2 horas"},    {3600000 + 5 * 60000 + 7000, "1 hora e 5 minutos"},
        {3 * 3600000 + 60000, "3 horas e 1 minuto"},
    };
    for (const auto& [ms, texto] : casos) EXPECT_EQ(duracaoFalada(ms), texto) << ms;
}

}  // namespace
