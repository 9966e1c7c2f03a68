// MIDI pelo sintetizador de verdade (FluidSynth com a fonte GM instalada): as
// mensagens mandadas, as notas ouvidas no WAV da saída arquivo (altura,
// duração, timbre), PANE, as fontes de sons e os erros do comando.
#include <gtest/gtest.h>

#include <cstdio>

#include "automation/midi.h"
#include "console/OvCrt.h"
#include "interpreter/rxplus.h"
#include "platform/ambiente/ambiente.h"
#include "platform/audio/audio.h"
#include "platform/caminhos/caminhos.h"
#include "platform/laco/laco.h"
#include "tests/dispositivos/apoio.h"

namespace {

// Drives the MIDI script command through a real synthesizer and checks the result at two points:
// the raw messages kept by the tracker and the samples written to a WAV file. Each test has its
// own recording, opens the device with INICIA, lets notes sound in real time and then measures
// length, pitch or timbre in the samples. Reading the tracked messages also empties them, so each
// reading shows just what was sent since the one before. Setup and teardown reset both the MIDI
// and the audio module, because both keep state between tests.
const std::string fonteInstalada = "/usr/share/sounds/sf2/TimGM6mb.sf2";

class Midi : public ::testing::Test {
protected:
    void SetUp() override {
        escolheFrente(TipoConsole::texto);
        escreveOuvira("");
        // The test's name goes into the file name, so recordings of different tests do not mix;
        // the remove below clears one left by an earlier run.
        wav = pastaTemporaria() + "/midi-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".wav";
        std::remove(wav.c_str());
        opcoes().audio = "arquivo:" + wav;
        // The restart comes after the output option is set, so that the next opening uses this
        // test's file.
        reiniciaModuloAudio();
        reiniciaMidi();
        rastreiaMensagensMidi(true);
    }
    void TearDown() override {
        // MIDI is closed first, while its audio output still exists; only then does the output go
        // back to "nulo".
        reiniciaMidi();
        opcoes().audio = "nulo";
        reiniciaModuloAudio();
    }
    static bool midi(const std::string& args, std::string* saida = nullptr) { return roda("MIDI", args, saida); }
    // Toca a nota por ms milissegundos e a desliga.
    static void nota(int canal, int n, int ms) {
        // A failed ASSERT here leaves only this helper; the calling test goes on and fails later
        // on the missing sound.
        ASSERT_TRUE(midi("NL " + std::to_string(canal) + " " + std::to_string(n) + " 100"));
        esperaMs(ms);
        ASSERT_TRUE(midi("ND " + std::to_string(canal) + " " + std::to_string(n)));
        // The pause must outlast the release of the note plus the 100 ms of silence that
        // trechosComSom needs to split two stretches.
        esperaMs(400);
    }
    std::string wav;
};

TEST_F(Midi, MensagensCurtasComoAsDoWindows) {
    ASSERT_TRUE(midi("inicia"));
    EXPECT_EQ(mensagensMidiRastreadas(), (std::vector<uint32_t>{255, 63}));
    struct Caso {
        const char* args;
        uint32_t mensagem;
    };
    // The status byte is the lowest, followed by the two data bytes. NL 1 60 100 gives 0x90, 60 =
    // 0x3C and 100 = 0x64, hence 0x643C90; channel 16 turns the status into 0x9F. ND is sent as a
    // note-on with velocity 0, so ND 10 36 is 0x002499. The table also covers a lower-case word
    // and an expression as argument.
    const Caso casos[] = {
        {"NL 1 60 100", 0x643C90},  {"ND 10 36", 0x002499}, {"TT 1 0", 0x0000C0},
        {"nl 16 127 127", 0x7F7F9F}, {"TT 3 80", 0x0050C2}, {"NL 1 (50 + 10) 0", 0x003C90},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.args);
        ASSERT_TRUE(midi(c.args));
        EXPECT_EQ(mensagensMidiRastreadas(), std::vector<uint32_t>{c.mensagem});
    }
    ASSERT_TRUE(midi("PANE"));
    std::vector<uint32_t> pane = mensagensMidiRastreadas();
    // 16 channels times 128 notes: one message for each pair.
    ASSERT_EQ(pane.size(), 2048u);
    EXPECT_EQ(pane.front(), 0x90u);
    EXPECT_EQ(pane.back(), 0x7F9Fu);  // canal 16, nota 127, velocidade 0
    // The bits above 16 hold the velocity, and zero there makes every message a note-off.
    for (uint32_t m : pane) EXPECT_EQ(m >> 16, 0u);
    ASSERT_TRUE(midi("TERMINA"));
    EXPECT_FALSE(midiAberto());
}

TEST_F(Midi, ErrosDoComandoNaoMandamNada) {
    // fechado: só INICIA vale
    for (const char* args : {"", "NL 1 60 100", "TERMINA", "PANE", "TT 1 0", "INICIAR"}) {
        SCOPED_TRACE(args);
        EXPECT_FALSE(midi(args));
    }
    EXPECT_FALSE(midiAberto());
    ASSERT_TRUE(midi("INICIA"));
    // Discards the messages sent by INICIA, so that the emptiness checks below see only what the
    // wrong commands send.
    mensagensMidiRastreadas();
    // Covers values just past each limit (channel 0 and 17, note, velocity and program 128),
    // missing or extra arguments, text in place of numbers, unknown words and a second INICIA
    // while open.
    const char* erros[] = {
        "NL 0 60 100",   "NL 17 60 100", "NL 1 128 100", "NL 1 60 128", "NL 1 -1 100", "NL 1 60",
        "NL 1 60 100 5", "NL x 60 100",  "NL um 60 100", "ND 1",        "ND 1 60 0",   "TT 1 128",
        "TT 1",          "NL",           "XX 1 2",       "INICIA",      "N",           "NL 1 60 \"\"",
    };
    for (const char* args : erros) {
        SCOPED_TRACE(args);
        EXPECT_FALSE(midi(args));
        EXPECT_TRUE(mensagensMidiRastreadas().empty());
    }
    // None of the errors closes the device, not even the repeated INICIA.
    EXPECT_TRUE(midiAberto());
}

TEST_F(Midi, NotaLigadaEDesligadaChegaAoWavNaAlturaCerta) {
    ASSERT_TRUE(midi("INICIA"));
    // a onda quadrada (programa 80) soa enquanto a nota está ligada
    ASSERT_TRUE(midi("TT 1 80"));
    nota(1, 69, 600);  // lá 440 Hz
    nota(1, 81, 600);  // uma oitava acima
    nota(1, 64, 600);  // mi 329,6 Hz
    ASSERT_TRUE(midi("TERMINA"));
    std::vector<int16_t> s = amostrasWav(wav);
    auto trechos = trechosComSom(s);
    ASSERT_EQ(trechos.size(), 3u) << s.size();
    // Twelve semitones double the frequency, so note 81 is 880 Hz; note 64 lies five semitones
    // below 69, and 440 / 2^(5/12) is 329.63 Hz.
    const double alturas[] = {440, 880, 329.63};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto [a, b] = trechos[i];
        // ligada por 0,6 s: o som dura isso mais o fim do envelope
        EXPECT_GT(b - a, 22050 * 0.5);
        EXPECT_LT(b - a, 22050 * 1.0);
        // Skips the first 2205 samples (100 ms) to leave the attack out and analyses the next 300
        // ms. One percent of 440 Hz is 4.4 Hz, much less than a semitone, so a neighbouring note
        // would fail.
        EXPECT_NEAR(frequenciaDominante(s, a + 2205, a + 2205 + 6615), alturas[i], alturas[i] * 0.01);
    }
}

TEST_F(Midi, TrocaDeProgramaMudaOTimbre) {
    ASSERT_TRUE(midi("INICIA"));
    nota(1, 69, 1500);  // piano (o programa 0 depois do reinício)
    ASSERT_TRUE(midi("TT 1 80"));
    nota(1, 69, 1500);  // onda quadrada
    // o canal 2 não mudou de programa
    nota(2, 69, 1500);
    ASSERT_TRUE(midi("TERMINA"));
    std::vector<int16_t> s = amostrasWav(wav);
    // The lower limit, 20 instead of 100, keeps the fading tail of the piano inside its stretch.
    auto trechos = trechosComSom(s, 20);
    ASSERT_EQ(trechos.size(), 3u);
    // o piano some aos poucos com a tecla presa; a onda quadrada se mantém
    // e não tem harmônicos pares
    auto sustenta = [&](size_t i) {
        size_t a = trechos[i].first;
        // Compares the level between 1.2 and 1.4 s with that between 0.1 and 0.3 s. The key is
        // held for 1.5 s, so both windows lie within the held part and the ratio shows decay, not
        // release.
        return rmsTrecho(s, a + 22050 * 12 / 10, a + 22050 * 14 / 10) / rmsTrecho(s, a + 2205, a + 6615);
    };
    auto segundoHarmonico = [&](size_t i) {
        size_t a = trechos[i].first + 2205;
        return magnitude(s, a, a + 6615, 880) / magnitude(s, a, a + 6615, 440);
    };
    EXPECT_LT(sustenta(0), 0.35);
    EXPECT_GT(sustenta(1), 0.7);
    EXPECT_LT(segundoHarmonico(1), 0.05);
    EXPECT_GT(segundoHarmonico(0), 0.1);
    // Channel 2 still decays like the piano, so a program change reaches only its own channel.
    EXPECT_LT(sustenta(2), 0.35);
}

TEST_F(Midi, PaneCalaTodasAsNotas) {
    ASSERT_TRUE(midi("INICIA"));
    ASSERT_TRUE(midi("TT 1 80"));
    ASSERT_TRUE(midi("TT 2 80"));
    ASSERT_TRUE(midi("NL 1 60 100"));
    ASSERT_TRUE(midi("NL 2 67 100"));
    ASSERT_TRUE(midi("NL 10 36 100"));
    esperaMs(500);
    ASSERT_TRUE(midi("PANE"));
    esperaMs(1000);
    ASSERT_TRUE(midi("TERMINA"));
    std::vector<int16_t> s = amostrasWav(wav);
    auto trechos = trechosComSom(s);
    ASSERT_EQ(trechos.size(), 1u);
    // sem o PANE as ondas quadradas tocariam até o TERMINA
    double segundos = static_cast<double>(trechos[0].second - trechos[0].first) / 22050;
    // The notes sound for 0.5 s before PANE and TERMINA comes a second later. Notes left on would
    // last about 1.5 s, well past the upper limit, which leaves room only for the release.
    EXPECT_GT(segundos, 0.4);
    EXPECT_LT(segundos, 0.95);
}

TEST_F(Midi, TerminaCalaEReabre) {
    ASSERT_TRUE(midi("INICIA"));
    ASSERT_TRUE(midi("TT 1 80"));
    ASSERT_TRUE(midi("NL 1 69 100"));
    esperaMs(300);
    ASSERT_TRUE(midi("TERMINA"));
    size_t depoisDoTermina = amostrasWav(wav).size();
    esperaMs(300);
    // After TERMINA the recording stops growing, even though time goes on.
    EXPECT_EQ(amostrasWav(wav).size(), depoisDoTermina);
    EXPECT_FALSE(midi("NL 1 69 100"));
    // de novo aberto, toca outra vez
    ASSERT_TRUE(midi("INICIA"));
    EXPECT_EQ(mensagensMidiRastreadas().back(), 63u);
    nota(1, 69, 300);
    ASSERT_TRUE(midi("TERMINA"));
    std::vector<int16_t> s = amostrasWav(wav);
    // Reopening appends to the same WAV, so the new note is looked for in the 200 ms that follow
    // the old end.
    EXPECT_GT(rmsTrecho(s, depoisDoTermina, depoisDoTermina + 4410), 100);
}

// --- fontes de sons --------------------------------------------------------------------------

TEST_F(Midi, FonteDeSonsDaConfiguracaoOuMensagemClara) {
    std::string texto = pastaTemporaria() + "/nao-e-fonte.sf2";
    gravaArquivo(texto, {'o', 'l', 'a', '\n'});
    std::string quebrada = pastaTemporaria() + "/quebrada.sf2";
    std::vector<uint8_t> q = {'R', 'I', 'F', 'F', 200, 0, 0, 0, 's', 'f', 'b', 'k', 'L', 'I', 'S', 'T'};
    // The header declares 200 bytes after its first 8, and 208 bytes make the length agree. The
    // file therefore passes as a sound font by its signature and fails only on loading, which has
    // a different message from that of the plain text file.
    q.resize(208, 0xEE);
    gravaArquivo(quebrada, q);
    struct Caso {
        std::string fontemidi;
        bool abre;
        std::string mensagem;
    };
    // The message repeats the path as configured, in Windows or host form, and a folder counts as
    // not found.
    const Caso casos[] = {
        {fonteInstalada, true, ""},
        {caminhoWindows(fonteInstalada), true, ""},
        {"/nao/existe.sf2", false, "Fonte de sons MIDI não encontrada: /nao/existe.sf2\n"},
        {"c:\\sons\\falta.sf2", false, "Fonte de sons MIDI não encontrada: c:\\sons\\falta.sf2\n"},
        {texto, false, "O arquivo não é uma fonte de sons MIDI: " + texto + "\n"},
        {pastaTemporaria(), false, "Fonte de sons MIDI não encontrada: " + pastaTemporaria() + "\n"},
        {quebrada, false, "Não foi possível carregar a fonte de sons MIDI: " + quebrada + "\n"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.fontemidi);
        escreveOuvira("[OUVIRA]\nFONTEMIDI=" + c.fontemidi + "\n");
        std::string saida;
        EXPECT_EQ(midi("INICIA", &saida), c.abre);
        EXPECT_EQ(midiAberto(), c.abre);
        EXPECT_EQ(saida, c.mensagem);
        if (c.abre) {
            // o sintetizador toca
            size_t antes = amostrasWav(wav).size();
            nota(1, 69, 300);
            std::vector<int16_t> s = amostrasWav(wav);
            // The WAV still holds the sound of earlier cases, so the measurement starts at the
            // size noted before this note.
            EXPECT_GT(rmsTrecho(s, antes, antes + 4410), 100);
        }
        // Without the reset, the next INICIA would fail because the device is already open.
        reiniciaMidi();
    }
}

TEST_F(Midi, SemFonteDeSonsInstaladaIniciaFalhaDizendoOQueInstalar) {
    defineFontesPadraoMidi({"/nao/existe/default-GM.sf2"});
    std::string saida;
    EXPECT_FALSE(midi("INICIA", &saida));
    EXPECT_EQ(saida, "Nenhuma fonte de sons MIDI instalada (instale o pacote timgm6mb-soundfont).\n");
    EXPECT_FALSE(midiAberto());
    // a lista padrão acha a fonte do sistema
    defineFontesPadraoMidi({"/nao/existe/default-GM.sf2", fonteInstalada});
    EXPECT_TRUE(midi("INICIA"));
}

}  // namespace
