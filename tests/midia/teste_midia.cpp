// TOCA, MCI e a rádio do visualizador: arquivos locais e transmissões da rádio
// de teste em 127.0.0.1, ouvidos no WAV da saída arquivo.
#include <cmath>

#include "console/OvCrt.h"
#include "platform/audio/wav.h"
#include "platform/caminhos/caminhos.h"
#include "platform/teclas/teclas.h"
#include "platform/texto/texto.h"
#include "speech/ovwav.h"
#include "tests/midia/apoio.h"

namespace {

// The tests write and list the sounds by host path, while the TOCA and MCI calls get the Windows
// form of the same path.
std::string som(const std::string& nome) { return caminhoWindows(pastaSonsTeste() + "/" + nome); }

// The search is held at position 0, so only an answer that begins with the prefix counts, not one
// that has it further on.
bool ehErro(const std::string& resposta) { return resposta.rfind("erro: ", 0) == 0; }

// Text without a leading number gives 0, so an error answer fails the numeric checks that expect a
// positive value instead of throwing.
int64_t numero(const std::string& t) { return std::atoll(t.c_str()); }

class Midia : public TesteMidia {};

// --- arquivos locais ---------------------------------------------------------------------

struct CasoArquivo {
    const char* arquivo;
    // Expected length of the audible stretch; the test accepts 10 % either way, so 2 s passes from
    // 1.8 to 2.2 s.
    double segundos;
    // Expected tone, accepted within 3 %: 1000 Hz passes from 970 to 1030 Hz.
    double hz;
};

// Plays the cases one after another into the same WAV and measures each one only from the sample
// where the previous one ended.
TEST_F(Midia, TocaEsperaOFimDeCadaFormatoEOSomChegaAoWav) {
    // uma lista local com caminho relativo também toca a sua entrada
    std::string lista = pastaSonsTeste() + "/lista.m3u";
    // The list is written next to tom500.wav, so its bare entry name has to be resolved against
    // the folder of the list itself.
    std::FILE* f = std::fopen(lista.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("#EXTM3U\r\n#EXTINF:1,Tom\r\ntom500.wav\r\n", f);
    std::fclose(f);
    // The list case repeats the length and tone of tom500.wav because that is its only entry.
    const CasoArquivo casos[] = {{"tom500.wav", 1, 500},   {"tom1000.mp3", 2, 1000}, {"tom1500.ogg", 1, 1500},
                                 {"tom2000.flac", 1, 2000}, {"tom800.aac", 1, 800},  {"lista.m3u", 1, 500}};
    // First sample of the current case; without it the sounds of earlier cases would enter the
    // measurements.
    size_t inicio = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo);
        // With true the call returns only after the sound has ended, so the samples can be read
        // right away without pumping.
        ASSERT_TRUE(tocaArquivo(som(c.arquivo), true));
        std::vector<int16_t> s = amostras();
        ASSERT_GT(s.size(), inicio);
        // o som inteiro do arquivo, e nada além dele
        auto [a, b] = trechoComSom(s, inicio);
        // The samples are counted at 22050 per second: a stretch of 22050 samples is 1 s.
        EXPECT_NEAR((b - a) / 22050.0, c.segundos, 0.1 * c.segundos);
        EXPECT_NEAR(frequencia(s, a, b), c.hz, 0.03 * c.hz);
        // Only the second quarter of the stretch is measured, away from its edges: for 22050
        // samples, from 5512 to 11025. A sine with a peak of 16384 has an RMS of about 11585.
        EXPECT_NEAR(rms(s, a + (b - a) / 4, a + (b - a) / 2), 16384 / std::sqrt(2.0), 1500);
        // a mídia "myfile" foi fechada
        EXPECT_TRUE(ehErro(enviaMci("status myfile mode")));
        // Moves on only after the checks, which still need the old start of this case.
        inicio = s.size();
    }
}

// The key goes into the buffer before playback starts, so the wait finds it at once, stops the
// sound and takes it out of the buffer.
TEST_F(Midia, TeclaInterrompeOTocaEEConsumida) {
    poeTecla('q');
    ASSERT_TRUE(tocaArquivo(som("longo.wav"), true));
    EXPECT_EQ(teclasNoBuffer(), 0);
    // parou bem antes dos 6 s do arquivo
    EXPECT_LT(amostrasComSom(amostras()), 22050u);
    // Pumping a little longer shows that the sound really stopped, and that it was not merely the
    // wait that ended early.
    bombeia(300);
    EXPECT_LT(amostrasComSom(amostras()), 22050u);
}

// Without waiting, the call returns while the sound plays; the media then answers MCI commands
// under its own quoted path until it closes at the end.
TEST_F(Midia, TocaComEComercialVoltaNaHoraEFechaSozinhoNoFim) {
    std::string arquivo = som("tom500.wav");
    ASSERT_TRUE(tocaArquivo(arquivo, false));
    EXPECT_EQ(enviaMci("status \"" + arquivo + "\" mode"), "playing");
    // The tone lasts 1 s; the remaining 0.8 s leaves room for the start and for the automatic
    // close checked below.
    bombeia(1800);
    EXPECT_NEAR(amostrasComSom(amostras()) / 22050.0, 1, 0.15);
    EXPECT_TRUE(ehErro(enviaMci("status \"" + arquivo + "\" mode")));
    // a abertura automática com brancos em volta
    EXPECT_EQ(enviaMci("  play   \"" + arquivo + "\"  "), "");
    bombeia(1800);
    // The WAV accumulates, so the second playback brings the total to 2 s, and the tolerance
    // doubles with it.
    EXPECT_NEAR(amostrasComSom(amostras()) / 22050.0, 2, 0.3);
}

// A missing file counts as success in both modes; the only visible effect is that no sound reaches
// the WAV.
TEST_F(Midia, TocaDeArquivoQueFaltaNaoFalhaNemEspera) {
    EXPECT_TRUE(tocaArquivo("c:\\nao\\existe.wav", true));
    EXPECT_TRUE(tocaArquivo("c:\\nao\\existe.wav", false));
    bombeia(100);
    EXPECT_EQ(amostrasComSom(leWavGravado(wav).amostras), 0u);
}

// --- MCI ----------------------------------------------------------------------------------

TEST_F(Midia, MciAbreTocaPausaBuscaMudaOVolumeEFecha) {
    // The alias is opened as Longo and used as longo from here on, so the commands also check that
    // case does not matter.
    std::string r = enviaMci("open \"" + som("longo.wav") + "\" type waveaudio alias Longo");
    ASSERT_FALSE(ehErro(r)) << r;
    // A successful open answers with a number above zero, not with an empty text as play and close
    // do.
    EXPECT_GT(numero(r), 0);
    EXPECT_TRUE(ehErro(enviaMci("open \"" + som("tom500.wav") + "\" alias longo")));  // apelido repetido
    EXPECT_NEAR(numero(enviaMci("status longo length")), 6000, 50);
    EXPECT_EQ(enviaMci("status longo mode"), "stopped");
    EXPECT_EQ(enviaMci("status longo time format"), "milliseconds");
    EXPECT_EQ(enviaMci("play longo"), "");
    EXPECT_EQ(enviaMci("status longo mode"), "playing");
    bombeia(700);
    // After 700 ms of pumping only 300 ms are required, which leaves room for a slow start.
    EXPECT_GT(numero(enviaMci("status longo position")), 300);
    EXPECT_EQ(enviaMci("pause longo"), "");
    EXPECT_EQ(enviaMci("status longo mode"), "paused");
    // Reference for the pause: after another 400 ms the position may differ by at most 40 ms.
    int64_t p1 = numero(enviaMci("status longo position"));
    bombeia(400);
    EXPECT_NEAR(numero(enviaMci("status longo position")), p1, 40);
    EXPECT_EQ(enviaMci("resume longo"), "");
    EXPECT_EQ(enviaMci("status longo mode"), "playing");
    // The seek is sent while playing and leaves the media stopped at the new position, so a new
    // play is needed further down.
    EXPECT_EQ(enviaMci("seek longo to 4000"), "");
    EXPECT_EQ(enviaMci("status longo mode"), "stopped");
    bombeia(200);
    EXPECT_NEAR(numero(enviaMci("status longo position")), 4000, 60);
    EXPECT_EQ(enviaMci("setaudio longo volume to 250"), "");
    EXPECT_EQ(enviaMci("status longo volume"), "250");
    // Marks where the reduced volume starts in the WAV; from 4000 ms there are still 2 s of file
    // for the 900 ms pumped.
    size_t antes = amostras().size();
    EXPECT_EQ(enviaMci("play longo"), "");
    bombeia(900);
    std::vector<int16_t> s = amostras();
    // The measured window runs from 0.1 s to 0.5 s after the mark, so at least 11025 new samples
    // must exist before it is read.
    ASSERT_GT(s.size(), antes + 11025);
    // a quarta parte do volume: o tom de 700 Hz a um quarto da amplitude
    EXPECT_NEAR(rms(s, antes + 2205, antes + 11025), 16384 / std::sqrt(2.0) / 4, 400);
    EXPECT_NEAR(frequencia(s, antes + 2205, antes + 11025), 700, 20);
    EXPECT_EQ(enviaMci("stop longo"), "");
    EXPECT_EQ(enviaMci("status longo mode"), "stopped");
    EXPECT_EQ(enviaMci("close longo"), "");
    EXPECT_TRUE(ehErro(enviaMci("status longo mode")));
}

TEST_F(Midia, MciMalFormadoDaRespostaDeErroSemCair) {
    // The media a is really open, so the bad commands on it fail for what they ask and not for an
    // unknown name.
    ASSERT_FALSE(ehErro(enviaMci("open \"" + som("tom500.wav") + "\" alias a")));
    // The name b is not opened by any case, so commands on it cover unknown media; all is refused
    // as an alias, since close all uses that word for everything open.
    const std::string casos[] = {
        "",
        "   ",
        "bobagem",
        "open",
        "open \"sem fim",
        "open c:\\nao\\existe.wav alias b",
        "open x type sequencer alias b",
        "open new type waveaudio alias b",
        "open \"" + som("tom500.wav") + "\" alias",
        "open \"" + som("tom500.wav") + "\" bobagem",
        "open \"" + som("tom500.wav") + "\" alias all",
        "play",
        "play a from",
        "play a from x",
        "play a bobagem",
        "play\"c:\\nao\\existe.wav\"",
        "pause",
        "status",
        "status a",
        "status a bobagem",
        "status b mode",
        "seek a",
        "seek a to",
        "seek a to x",
        "seek a para 10",
        "setaudio a",
        "setaudio a volume to 5000",
        "setaudio a volume to -1",
        "setaudio a bass to 10",
        "set a time format frames",
        "close b",
        "stop a agora",
        std::string(5000, 'x'),
        "open " + std::string(300, '\xE7') + " alias c",
        "status \x01\x02 mode",
        "open ftp://127.0.0.1/a.mp3 alias d",
        "open http://exa mple/a.mp3 alias d",
    };
    for (const auto& c : casos) {
        // The trace is cut to 60 characters because one of the commands has 5000.
        SCOPED_TRACE(c.substr(0, 60));
        std::string r = enviaMci(c);
        EXPECT_TRUE(ehErro(r)) << r;
        // However long the command, the error answer stays within 1023 bytes.
        EXPECT_LE(r.size(), 1023u);
    }
    // o que estava aberto continua bem
    EXPECT_EQ(enviaMci("status a mode"), "stopped");
    EXPECT_EQ(enviaMci("close all"), "");
    EXPECT_TRUE(ehErro(enviaMci("status a mode")));
}

// --- transmissões -------------------------------------------------------------------------------

TEST_F(Midia, RadioMp3TocaDaOTituloEParaNaHora) {
    std::string erro;
    ASSERT_TRUE(tocaRadio(enderecoRadio("/radio.mp3"), erro)) << erro;
    EXPECT_TRUE(radioAtiva());
    std::vector<AvisoMidia> vistos;
    ASSERT_TRUE(esperaAviso(TipoAvisoMidia::tocando, 8000, nullptr, &vistos));
    std::string titulo;
    // Other titles may come before the stream's own, so up to ten notices are taken, each within 5
    // s, until one starts with the expected prefix.
    for (int i = 0; i < 10 && titulo.rfind("Faixa ", 0) != 0; ++i)
        ASSERT_TRUE(esperaAviso(TipoAvisoMidia::titulo, 5000, &titulo, &vistos));
    bombeia(1000);
    EXPECT_TRUE(radioAtiva());
    paraRadio();
    EXPECT_FALSE(radioAtiva());
    std::vector<int16_t> s = amostras();
    size_t tamanhoParada = s.size();
    EXPECT_GT(amostrasComSom(s), 15000u);
    // The first quarter is left out so that the start of the playback does not disturb the tone
    // measurement.
    EXPECT_NEAR(frequencia(s, s.size() / 4, s.size()), 1000, 50);
    bombeia(500);
    EXPECT_EQ(amostras().size(), tamanhoParada);  // nada mais depois de parar
    AvisoMidia a;
    // Stopping must also leave no notice in the queue, even after the 500 ms pumped above.
    EXPECT_FALSE(proximoAvisoMidia(a));
}

TEST_F(Midia, RadioPeloMciAndaEDizEmissoraETitulo) {
    std::string r = enviaMci("open " + enderecoRadio("/radio.mp3") + " alias radio");
    ASSERT_FALSE(ehErro(r)) << r;
    // A live stream has no end, so its length is given as 0; for the same reason the seek below is
    // refused.
    EXPECT_EQ(enviaMci("status radio length"), "0");
    EXPECT_EQ(enviaMci("play radio"), "");
    bombeia(1200);
    int64_t p1 = numero(enviaMci("status radio position"));
    bombeia(1000);
    int64_t p2 = numero(enviaMci("status radio position"));
    // Compares two readings 1 s apart, so the time spent connecting does not count, only the pace
    // of the position.
    EXPECT_NEAR(p2 - p1, 1000, 300);
    EXPECT_EQ(enviaMci("status radio mode"), "playing");
    EXPECT_EQ(enviaMci("status radio station"), "Radio de Teste");
    EXPECT_EQ(enviaMci("status radio title").rfind("Faixa ", 0), 0u);
    EXPECT_TRUE(ehErro(enviaMci("seek radio to 0")));
    EXPECT_EQ(enviaMci("stop radio"), "");
    EXPECT_EQ(enviaMci("status radio mode"), "stopped");
    size_t parado = amostras().size();
    bombeia(400);
    EXPECT_EQ(amostras().size(), parado);
    // de novo, depois de parar: reconecta
    EXPECT_EQ(enviaMci("play radio"), "");
    bombeia(1500);
    // The 1.5 s cover the reconnection and still have to bring more than 0.5 s of new samples.
    EXPECT_GT(amostras().size(), parado + 11025);
    EXPECT_EQ(enviaMci("close radio"), "");
}

TEST_F(Midia, RadioOggDaOTituloDasEtiquetas) {
    std::string erro, titulo;
    ASSERT_TRUE(tocaRadio(enderecoRadio("/radio.ogg"), erro)) << erro;
    std::vector<AvisoMidia> vistos;
    ASSERT_TRUE(esperaAviso(TipoAvisoMidia::tocando, 8000, nullptr, &vistos));
    // The title can arrive before the playing notice, so it is first looked for among the notices
    // collected while waiting; the last one found stays.
    for (auto& v : vistos)
        if (v.tipo == TipoAvisoMidia::titulo) titulo = v.texto;
    // Waits for more titles only if the expected one has not come yet, at most five times.
    for (int i = 0; i < 5 && titulo != "FaixaOgg"; ++i) ASSERT_TRUE(esperaAviso(TipoAvisoMidia::titulo, 5000, &titulo));
    bombeia(500);
    paraRadio();
    std::vector<int16_t> s = amostras();
    EXPECT_NEAR(frequencia(s, s.size() / 4, s.size()), 1000, 50);
}

TEST_F(Midia, ListasTocamAPrimeiraEntradaTocavel) {
    const char* casos[] = {"/lista.m3u", "/lista.pls", "/lista-ruim.m3u", "/lista"};
    for (const char* c : casos) {
        SCOPED_TRACE(c);
        std::string erro;
        ASSERT_TRUE(tocaRadio(enderecoRadio(c), erro)) << erro;
        std::vector<AvisoMidia> vistos;
        EXPECT_TRUE(esperaAviso(TipoAvisoMidia::tocando, 8000, nullptr, &vistos));
        for (auto& v : vistos) EXPECT_NE(v.tipo, TipoAvisoMidia::erro) << v.texto;
        bombeia(500);
        paraRadio();
    }
    // Four playbacks of 500 ms each must give at least 0.4 s of sound on average: 4 * 22050 * 4 /
    // 10 = 35280 samples.
    EXPECT_GT(amostrasComSom(amostras()), 4 * 22050u * 4 / 10);
}

struct CasoFalha {
    const char* caminho;  // na rádio de teste; vazio: uma porta fechada
    const char* mensagem;
    bool limitesCurtos;   // os limites de tempo encurtados (3 s da conexão, 1,5 s de parada)
};

// These addresses are well formed, so tocaRadio accepts them and returns true; the failure comes
// later as an error notice, which also leaves the radio inactive.
TEST_F(Midia, FalhasDaoMensagemCurtaSemPrenderOPrograma) {
    const CasoFalha casos[] = {
        {"", "Não foi possível conectar à rádio.", false},
        {"/nao.mp3", "Endereço da rádio não encontrado.", false},
        {"/pagina", "O endereço não traz som.", false},
        {"/lista-vazia.m3u", "A lista não tem nenhuma rádio tocável.", false},
        {"/nao.m3u", "Não foi possível baixar a lista da rádio.", false},
        {"/calado", "A rádio não respondeu.", true},
        {"/mudo", "A transmissão parou de chegar.", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caminho);
        // Set again on every pass, with 0 for both limits when the case does not ask for the short
        // ones.
        defineLimitesMidia(c.limitesCurtos ? 3000 : 0, c.limitesCurtos ? 1500 : 0);
        std::string url = *c.caminho ? enderecoRadio(c.caminho)
                                     : "http://127.0.0.1:" + std::to_string(portaFechada()) + "/radio.mp3";
        std::string erro, texto;
        ASSERT_TRUE(tocaRadio(url, erro)) << erro;
        ASSERT_TRUE(esperaAviso(TipoAvisoMidia::erro, 20000, &texto));
        // The expected text is converted with ansi because the program delivers its messages in
        // that encoding, not in that of the source.
        EXPECT_EQ(texto, ansi(c.mensagem));
        EXPECT_FALSE(radioAtiva());
        // o MCI dá a mesma mensagem como resposta de erro
        if (std::string(c.caminho) != "/mudo") {
            std::string r = enviaMci("open " + url + " alias x");
            EXPECT_EQ(r, ansi(std::string("erro: ") + c.mensagem));
            // The answer is ignored: the open is expected to fail, and the close only makes sure
            // the alias is free for the next case.
            enviaMci("close x");
        }
        paraRadio();
    }
}

TEST_F(Midia, RadioHttpsTocaSoComCertificadoDeAutoridadeConfiavel) {
    // a recusa primeiro: o GIO retoma sessões TLS já aceitas neste processo
    std::string url = "https://127.0.0.1:" + std::to_string(portaRadioTls()) + "/radio.mp3";
    // OpenSSL takes its trusted authorities from the file in this variable; here it names one that
    // did not sign the server's certificate.
    ASSERT_EQ(setenv("SSL_CERT_FILE", outraAutoridade().c_str(), 1), 0);
    std::string erro, texto;
    ASSERT_TRUE(tocaRadio(url, erro)) << erro;
    std::vector<AvisoMidia> vistos;
    EXPECT_TRUE(esperaAviso(TipoAvisoMidia::erro, 8000, &texto, &vistos));
    // The refusal must come before any playback, so no playing notice may precede the error.
    for (auto& v : vistos) EXPECT_NE(v.tipo, TipoAvisoMidia::tocando);
    EXPECT_EQ(texto, ansi("A conexão segura com a rádio falhou."));
    paraRadio();
    EXPECT_EQ(amostrasComSom(leWavGravado(wav).amostras), 0u);
    // confiando na autoridade que assinou o certificado do servidor: toca
    ASSERT_EQ(setenv("SSL_CERT_FILE", autoridadeRadio().c_str(), 1), 0);
    ASSERT_TRUE(tocaRadio(url, erro)) << erro;
    EXPECT_TRUE(esperaAviso(TipoAvisoMidia::tocando, 8000));
    bombeia(300);
    paraRadio();
    // The variable belongs to the whole process and would otherwise stay in force for the tests
    // that follow.
    unsetenv("SSL_CERT_FILE");
    EXPECT_GT(amostrasComSom(amostras()), 0u);
}

// Unlike connection failures, these are refused at once: tocaRadio returns false with a text in
// erro, and no radio becomes active.
TEST_F(Midia, EnderecosInvalidosNemComecam) {
    const char* casos[] = {"", "   ", "ftp://127.0.0.1/radio.mp3", "http://exa mple/radio.mp3", "c:\\nao\\existe.mp3",
                           "fd://0"};
    for (const char* c : casos) {
        SCOPED_TRACE(c);
        std::string erro;
        EXPECT_FALSE(tocaRadio(c, erro));
        EXPECT_FALSE(erro.empty());
        EXPECT_FALSE(radioAtiva());
    }
}

// --- a fala por cima da rádio --------------------------------------------------------------------

TEST_F(Midia, RadioAbaixaEnquantoOProgramaFalaEVoltaDepois) {
    std::string erro;
    ASSERT_TRUE(tocaRadio(enderecoRadio("/radio.mp3"), erro)) << erro;
    ASSERT_TRUE(esperaAviso(TipoAvisoMidia::tocando, 8000));
    bombeia(1000);
    // um segundo de "fala" calada: no trecho dela só fica a rádio, abaixada
    size_t inicioFala = amostras().size();
    // The 44100 zero bytes are 22050 mono samples of 16 bits, exactly 1 s at this rate.
    std::vector<uint8_t> calada = imagemWav(22050, 16, 1, std::vector<uint8_t>(44100, 0));
    ASSERT_EQ(tocaWavMemoria(calada.data(), calada.size()), 0);
    // Covers the 1 s of speech and the time after it in which the radio returns to its level.
    bombeia(2500);
    paraRadio();
    std::vector<int16_t> s = amostras();
    ASSERT_GT(s.size(), inicioFala + 2 * 22050);
    // From 0.5 s to about 45 ms before the speech, so the lowering itself stays out of the
    // reference level.
    double antes = rms(s, inicioFala - 11025, inicioFala - 1000);
    double durante = rms(s, inicioFala + 2205, inicioFala + 19845);  // 0,1 s a 0,9 s da fala
    double depois = rms(s, inicioFala + 22050 + 13230, inicioFala + 22050 + 24255);  // 0,6 s a 1,1 s depois
    EXPECT_GT(antes, 8000);
    // Dividing by the level before the speech leaves only the volume factor, whatever the
    // amplitude of the radio.
    EXPECT_NEAR(durante / antes, volumeFalando, 0.05);
    EXPECT_NEAR(depois / antes, 1, 0.1);
}

}  // namespace
