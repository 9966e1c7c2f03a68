/*
 * Gives the media tests sounds to play, local servers to play from, and ways to wait for notices
 * and measure what was recorded. The sound folder, the certificates and the radio are built on
 * first use and kept in function statics for the rest of the process. Asking for the radio's port
 * first creates the sounds and certificates its server needs. A test based on TesteMidia sends its
 * output to a WAV file, keeps messages flowing with the waiting loops, and passes the recorded
 * samples to the measuring functions.
 */
#include "tests/midia/apoio.h"
#include "tests/comum/porta_teste.h"
#include "tests/comum/servidor_filho.h"

#include <gst/gst.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "console/OvCrt.h"
#include "platform/ambiente/ambiente.h"
#include "platform/laco/laco.h"
#include "speech/ovwav.h"

bool rodaPipeline(const std::string& descricao) {
    if (!gst_is_initialized()) gst_init(nullptr, nullptr);
    GError* e = nullptr;
    GstElement* p = gst_parse_launch(descricao.c_str(), &e);
    if (!p) {
        ADD_FAILURE() << descricao << ": " << (e ? e->message : "?");
        if (e) g_error_free(e);
        return false;
    }
    // GStreamer can return a usable pipeline and still set the error, so it is freed on this path
    // as well.
    if (e) g_error_free(e);
    gst_element_set_state(p, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(p);
    GstMessage* m = gst_bus_timed_pop_filtered(bus, 30 * GST_SECOND,
                                               GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    // A null message means 30 seconds went by without an end or an error, and that counts as
    // failure too.
    bool ok = m && GST_MESSAGE_TYPE(m) == GST_MESSAGE_EOS;
    if (m) gst_message_unref(m);
    gst_object_unref(bus);
    // An element has to be back in the NULL state before its last reference is dropped.
    gst_element_set_state(p, GST_STATE_NULL);
    gst_object_unref(p);
    EXPECT_TRUE(ok) << descricao;
    return ok;
}

const std::string& pastaSonsTeste() {
    // The initializer runs once per process. A pipeline that fails records a test failure, but the
    // path is still returned and the file is not tried again later.
    static std::string pasta = [] {
        std::string p = pastaTemporaria() + "/sons";
        std::string cmd = "mkdir -p '" + p + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        // quantos buffers de 1024 amostras a 44100 Hz dão s segundos
        auto buffers = [](double s) { return std::to_string(static_cast<int>(s * 44100 / 1024 + 0.5)); };
        // Durations are rounded to whole buffers: 1 s gives 44100 / 1024 + 0.5 = 43.57, cut to 43
        // buffers, or 44032 samples, slightly under a second.
        auto tom = [&](int f, double s) {
            return "audiotestsrc freq=" + std::to_string(f) + " volume=0.5 num-buffers=" + buffers(s) +
                   " samplesperbuffer=1024 ! audio/x-raw,rate=44100,channels=1 ! audioconvert ! ";
        };
        rodaPipeline(tom(500, 1) + "wavenc ! filesink location=" + p + "/tom500.wav");
        rodaPipeline(tom(700, 6) + "wavenc ! filesink location=" + p + "/longo.wav");
        rodaPipeline(tom(1000, 2) + "lamemp3enc target=bitrate bitrate=64 cbr=true ! filesink location=" + p +
                     "/tom1000.mp3");
        rodaPipeline(tom(1500, 1) + "taginject tags=title=FaixaOgg ! vorbisenc ! oggmux ! filesink location=" + p +
                     "/tom1500.ogg");
        rodaPipeline(tom(2000, 1) + "flacenc ! filesink location=" + p + "/tom2000.flac");
        // AAC: o codificador e o decodificador vêm do gstreamer1.0-libav
        rodaPipeline(tom(800, 1) + "avenc_aac ! aacparse ! audio/mpeg,stream-format=adts ! filesink location=" + p +
                     "/tom800.aac");
        rodaPipeline(tom(1000, 3) + "lamemp3enc target=bitrate bitrate=64 cbr=true ! filesink location=" + p +
                     "/radio.mp3");
        rodaPipeline(tom(1000, 3) + "taginject tags=title=FaixaOgg ! vorbisenc ! oggmux ! filesink location=" + p +
                     "/radio.ogg");
        return p;
    }();
    return pasta;
}

namespace {
// Kept outside portaRadio because an atexit handler takes no arguments.
pid_t pidRadio = -1;
void mataRadio() { mataServidorFilho(pidRadio); }

// Stays 0 until portaRadio has started the server and read its output.
int portaTls = 0;
std::string pastaCertificados(const char* nome) {
    // Each name gets its own folder and its own run of the script, so the two authorities do not
    // overwrite each other.
    std::string p = pastaTemporaria() + "/" + nome;
    std::string cmd = PASTA_TESTES_MIDIA "/../../demo/certificados.sh '" + p + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return p;
}
}  // namespace

std::string autoridadeRadio() {
    static std::string p = pastaCertificados("cert");
    return p + "/ac.pem";
}

std::string outraAutoridade() {
    static std::string p = pastaCertificados("outra");
    return p + "/ac.pem";
}

int portaRadio() {
    static int porta = [] {
        const std::string& sons = pastaSonsTeste();
        std::string cert = autoridadeRadio();
        // Cuts "/ac.pem" off the path to get the folder that also holds the server's certificate
        // and key.
        cert = cert.substr(0, cert.rfind('/'));
        int p;
        pidRadio = iniciaServidorFilho({"python3", PASTA_TESTES_MIDIA "/servidor_midia.py", sons + "/radio.mp3",
                                        sons + "/radio.ogg", "600", cert + "/servidor.pem", cert + "/servidor.key"},
                                       {{"porta %d", &p}, {"porta_tls %d", &portaTls}}, true);
        std::atexit(mataRadio);
        return p;
    }();
    return porta;
}

int portaRadioTls() {
    // Called for its side effect: starting the radio is what fills portaTls.
    portaRadio();
    return portaTls;
}

std::string enderecoRadio(const std::string& caminho) {
    return "http://127.0.0.1:" + std::to_string(portaRadio()) + caminho;
}

int portaFechada() { return portaLivreLocal(); }

// o http.server escreve "Serving HTTP on 127.0.0.1 port N (http://127.0.0.1:N/) ..." e o registro de cada pedido
// na saída de erros
ServidorPasta::ServidorPasta(const std::string& pasta) {
    // Port 0 lets the system pick a free port, which is then read from the server's greeting; %*s
    // skips the address. With -u Python does not hold that line back in a buffer.
    pid = iniciaServidorFilho({"python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", pasta},
                              {{"Serving HTTP on %*s port %d", &porta}}, true);
}

ServidorPasta::~ServidorPasta() { mataServidorFilho(pid); }

void bombeia(int ms) {
    // The monotonic clock counts microseconds, hence the division, and is not moved by changes to
    // the system time.
    int64_t fim = g_get_monotonic_time() / 1000 + ms;
    while (g_get_monotonic_time() / 1000 < fim) {
        esperaMensagem(10);
        processaMensagens();
    }
}

// Returns at the first notice of the wanted type and leaves later ones queued. Notices of other
// types are taken off the queue on the way, and are lost when vistos is null.
bool esperaAviso(TipoAvisoMidia tipo, int ms, std::string* texto, std::vector<AvisoMidia>* vistos) {
    int64_t fim = g_get_monotonic_time() / 1000 + ms;
    while (g_get_monotonic_time() / 1000 < fim) {
        AvisoMidia a;
        while (proximoAvisoMidia(a)) {
            if (a.tipo == tipo) {
                if (texto) *texto = a.texto;
                return true;
            }
            if (vistos) vistos->push_back(a);
        }
        esperaMensagem(10);
        processaMensagens();
    }
    return false;
}

double rms(const std::vector<int16_t>& s, size_t de, size_t ate) {
    double soma = 0;
    size_t n = 0;
    for (size_t i = de; i < ate && i < s.size(); ++i, ++n) soma += static_cast<double>(s[i]) * s[i];
    // An empty range, or one past the end of the samples, gives 0 instead of a division by zero.
    return n ? std::sqrt(soma / static_cast<double>(n)) : 0;
}

double frequencia(const std::vector<int16_t>& s, size_t de, size_t ate) {
    int subidas = 0;
    ate = std::min(ate, s.size());
    for (size_t i = de + 1; i < ate; ++i)
        if (s[i - 1] < 0 && s[i] >= 0) ++subidas;
    // One upward crossing per cycle: 500 crossings in 22050 samples give 500 * 22050 / 22050 = 500
    // Hz.
    return ate > de ? subidas * 22050.0 / static_cast<double>(ate - de) : 0;
}

size_t amostrasComSom(const std::vector<int16_t>& s, int limiar) {
    size_t n = 0;
    for (int16_t v : s)
        if (std::abs(static_cast<int>(v)) > limiar) ++n;
    return n;
}

std::pair<size_t, size_t> trechoComSom(const std::vector<int16_t>& s, size_t de, int limiar) {
    // These starting values make a range with no sound come out with a not below b, which is
    // returned as the empty range at de. Quiet gaps between the first and last sound stay inside
    // the result.
    size_t a = s.size(), b = de;
    for (size_t i = de; i < s.size(); ++i) {
        if (std::abs(static_cast<int>(s[i])) > limiar) {
            a = std::min(a, i);
            b = i + 1;
        }
    }
    return a < b ? std::make_pair(a, b) : std::make_pair(de, de);
}

std::pair<size_t, size_t> maiorTrechoContinuo(const std::vector<int16_t>& s, size_t folga, int limiar) {
    std::pair<size_t, size_t> maior{0, 0};
    size_t inicio = 0, ultimoSom = 0, quietas = 0;
    bool dentro = false;
    // Goes one step past the last sample, so a stretch that lasts until the end is closed and
    // compared too.
    for (size_t i = 0; i <= s.size(); ++i) {
        bool som = i < s.size() && std::abs(static_cast<int>(s[i])) > limiar;
        if (som) {
            if (!dentro) inicio = i;
            dentro = true;
            ultimoSom = i;
            quietas = 0;
        } else if (dentro && (++quietas >= folga || i == s.size())) {
            // The end is taken from the last loud sample, so the quiet ones counted before closing
            // are left out. On a tie the earlier stretch is kept.
            if (ultimoSom + 1 - inicio > maior.second - maior.first) maior = {inicio, ultimoSom + 1};
            dentro = false;
        }
    }
    return maior;
}

void TesteMidia::SetUp() {
    TesteSom::SetUp();
    // Generates the sounds up front, so that a test's own time limits do not pay for it.
    pastaSonsTeste();
    // The old recording is removed before the output is pointed at the same path.
    std::remove(wav.c_str());
    usaSaida("arquivo:" + wav);
}

void TesteMidia::TearDown() {
    reiniciaMidia();
    defineLimitesMidia(0, 0);
    TesteSom::TearDown();
}

std::vector<int16_t> TesteMidia::amostras() {
    WavGravado w = leWavGravado(wav);
    // A failed check does not stop here: the caller still receives whatever samples were read.
    EXPECT_TRUE(w.valido);
    return w.amostras;
}
