// O tocador de WAV pelo rastro dos blocos entregues ao dispositivo (saída nula).
#include <cstring>

#include "console/OvCrt.h"
#include "platform/audio/wav.h"
#include "platform/eventos/eventos.h"
#include "platform/laco/laco.h"
#include "platform/registro/registro.h"
#include "platform/teclas/codigos.h"
#include "platform/teclas/teclas.h"
#include "speech/ovwav.h"
#include "speech/tons.h"
#include "tests/som/apoio.h"

namespace {

std::vector<uint8_t> wav8(const std::vector<uint8_t>& a, int taxa = 11025) { return imagemWav(taxa, 8, 1, a); }

void poe32(std::vector<uint8_t>& v, size_t p, uint32_t x) {
    // Lowest byte first, as RIFF stores its numbers. The vector must already reach p + 4.
    for (int i = 0; i < 4; ++i) v[p + i] = static_cast<uint8_t>(x >> (8 * i));
}

// Cabeçalho RIFF + "fmt " de 16 bytes, seguido dos pedaços dados.
std::vector<uint8_t> comPedacos(const std::vector<std::vector<uint8_t>>& pedacos, int bits = 8) {
    // A WAV header is 44 bytes long; cutting it to 36 removes the 8 bytes that open its data
    // chunk, so the given chunks start right after "fmt ". The RIFF length is not adjusted to
    // them.
    std::vector<uint8_t> v = cabecalhoWav(11025, bits, 1, 0);
    v.resize(36);
    for (const auto& p : pedacos) v.insert(v.end(), p.begin(), p.end());
    return v;
}

// The declared size is independent of the body, so a test can promise more bytes than it supplies.
// No padding is added for odd sizes, and the identifier must have 4 characters because exactly 4
// are copied.
std::vector<uint8_t> pedaco(const char* id, uint32_t tamanhoDeclarado, const std::vector<uint8_t>& corpo) {
    std::vector<uint8_t> v(8);
    std::memcpy(v.data(), id, 4);
    poe32(v, 4, tamanhoDeclarado);
    v.insert(v.end(), corpo.begin(), corpo.end());
    return v;
}

class Tocador : public TesteSom {};

// --- blocos -----------------------------------------------------------------------------

struct CasoBlocos {
    const char* nome;
    int bits, canais;
    size_t bytes;
    std::vector<size_t> esperado;
};

// A remainder under 256 bytes makes the block before it give up 256. For 8300, 8192 would leave
// 108, so the split is 7936 and 364. For 8447 the remainder is 255 and the split is 7936 and 511,
// while 8448 leaves exactly 256 and keeps the full block. Data shorter than 256 in all is padded
// instead.
TEST_F(Tocador, DivideOsDadosEmBlocosSemDeixarUmUltimoCurto) {
    const CasoBlocos casos[] = {
        {"8300 = 7936 + 364", 8, 1, 8300, {7936, 364}},
        {"100 vira um bloco de 256", 8, 1, 100, {256}},
        {"8192 cabe num bloco", 8, 1, 8192, {8192}},
        {"8447 ainda usa 7936", 8, 1, 8447, {7936, 511}},
        {"8448 = 8192 + 256", 8, 1, 8448, {8192, 256}},
        {"dois blocos cheios e o resto", 8, 1, 16384 + 300, {8192, 8192, 300}},
        {"16 bits curtos também têm 256", 16, 1, 100, {256}},
        {"estéreo de 16 bits", 16, 2, 8300, {7936, 364}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        std::vector<uint8_t> dados = padrao8(c.bytes);
        escreveArquivoWin("C:\\sons\\blocos.wav", imagemWav(11025, c.bits, c.canais, dados));
        ASSERT_EQ(tocaWav("C:\\sons\\blocos.wav"), 0);
        auto blocos = blocosRastreados();
        EXPECT_EQ(tamanhos(blocos), c.esperado);
        // tocaWav waits for its blocks, so none may still be in flight when it returns.
        EXPECT_EQ(blocosEmVoo(), 0);
        // o conteúdo: os dados em ordem; o resto de um bloco curto é o silêncio do
        // formato; em 8 bits mono a última amostra de um bloco não cheio vira 128
        uint8_t silencio = c.bits == 8 ? 128 : 0;
        size_t pos = 0;
        for (const auto& b : blocos) {
            // Counts the real bytes in the block. It is smaller than the block only when there is
            // padding, such as 100 bytes in a block of 256.
            size_t peca = std::min(c.bytes - pos, b.dados.size());
            std::vector<uint8_t> esperado(dados.begin() + static_cast<long>(pos),
                                          dados.begin() + static_cast<long>(pos + peca));
            // The final sample is replaced before the padding is added, so the 128 falls on the
            // last real byte. With 8300 bytes this happens in both blocks, since neither is 8192
            // long.
            if (c.bits == 8 && c.canais == 1 && peca != 8192) esperado.back() = 128;
            esperado.resize(b.dados.size(), silencio);
            EXPECT_EQ(b.dados, esperado) << "bloco a partir do byte " << pos;
            pos += peca;
        }
        // Reaching the exact total shows that no byte was lost or delivered twice across the
        // blocks.
        EXPECT_EQ(pos, c.bytes);
    }
}

TEST_F(Tocador, ImagemNaMemoriaUsaPedacosDe8192ENaoEspera) {
    std::vector<uint8_t> img = wav8(padrao8(8300));
    ASSERT_EQ(tocaWavMemoria(img.data()), 0);
    // Unlike the file route, the last block is not balanced: 8300 gives 8192 and a remainder of
    // 108, padded with silence to 256.
    EXPECT_EQ(tamanhos(blocosRastreados()), (std::vector<size_t>{8192, 256}));
    // a volta do último bloco ainda está na fila: ninguém drenou as mensagens
    EXPECT_GT(blocosEmVoo(), 0);
    // This call has to come before the next check: asking whether something is playing handles the
    // queued returns, and that brings the count down to 0.
    EXPECT_FALSE(tocandoWav());
    EXPECT_EQ(blocosEmVoo(), 0);
}

// --- arquivos ruins e pedaços -------------------------------------------------------------

TEST_F(Tocador, ArquivosQueNaoSaoWavDevolvemMenosUmSemTocar) {
    std::vector<uint8_t> bom = wav8(padrao8(500));
    std::vector<uint8_t> fmtDeslocado = bom;
    // Four extra bytes at offset 12 push "fmt " to offset 16, so the file still has every part but
    // not where the player looks for it.
    fmtDeslocado.insert(fmtDeslocado.begin() + 12, {'J', 'U', 'N', 'K'});
    std::vector<uint8_t> semRiff = bom;
    std::memcpy(semRiff.data(), "RIFX", 4);
    std::vector<uint8_t> fmtCurto = bom;
    // Offset 16 holds the declared length of "fmt "; 12 is less than the 16 bytes the format
    // fields take.
    poe32(fmtCurto, 16, 12);
    struct {
        const char* nome;
        std::vector<uint8_t> bytes;
    } casos[] = {
        {"\"fmt \" fora do byte 12", fmtDeslocado},
        {"sem RIFF", semRiff},
        {"menos de 12 bytes", {'R', 'I', 'F', 'F', 0, 0}},
        {"só o cabeçalho RIFF", {bom.begin(), bom.begin() + 12}},
        {"\"fmt \" menor que 16", fmtCurto},
        {"sem pedaço data", comPedacos({pedaco("LIST", 4, {1, 2, 3, 4})})},
        {"pedaço maior que o arquivo", comPedacos({pedaco("LIST", 5000, {1, 2, 3}), pedaco("data", 3, {1, 2, 3})})},
        {"data sem nenhuma amostra no arquivo", comPedacos({pedaco("data", 500, {})})},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        escreveArquivoWin("C:\\sons\\ruim.wav", c.bytes);
        EXPECT_EQ(tocaWav("C:\\sons\\ruim.wav"), -1);
        // Both routes must refuse the same bytes. The real size is passed so that truncated images
        // can be recognised without reading past their end.
        EXPECT_EQ(tocaWavMemoria(c.bytes.data(), c.bytes.size()), -1);
        EXPECT_TRUE(blocosRastreados().empty());
    }
    EXPECT_EQ(tocaWav("C:\\sons\\nao_existe.wav"), -1);
    EXPECT_EQ(tocaWav(""), -1);
}

TEST_F(Tocador, AndaPelosPedacosAteOData) {
    std::vector<uint8_t> dados = padrao8(600);
    std::vector<uint8_t> grande(100000, 7);  // maior que o buffer de leitura
    struct {
        const char* nome;
        std::vector<uint8_t> bytes;
    } casos[] = {
        {"pedaço enorme antes do data", comPedacos({pedaco("LIST", 100000, grande), pedaco("data", 600, dados)})},
        {"vários pedaços", comPedacos({pedaco("fact", 4, {0, 0, 0, 0}), pedaco("cue ", 0, {}), pedaco("data", 600, dados)})},
        {"pedaço ímpar com enchimento", comPedacos({pedaco("INFO", 3, {1, 2, 3, 0}), pedaco("data", 600, dados)})},
        {"pedaço ímpar sem enchimento", comPedacos({pedaco("INFO", 3, {1, 2, 3}), pedaco("data", 600, dados)})},
        {"identificadores em minúsculas", [&] {
             // Only the letter case of the identifiers changes, "riff" and "FMT " here, and the
             // file must still play.
             auto v = wav8(dados);
             std::memcpy(v.data(), "riff", 4);
             std::memcpy(v.data() + 12, "FMT ", 4);
             return v;
         }()},
        {"\"fmt \" maior que o buffer", [&] {
             std::vector<uint8_t> v = cabecalhoWav(11025, 8, 1, 0);
             v.resize(36);
             // Declares 9016 bytes of format: the 16 real ones followed by 9000 zeros. The player
             // has to skip all of them to find the data chunk.
             poe32(v, 16, 16 + 9000);
             v.insert(v.end(), 9000, 0);
             auto d = pedaco("data", 600, dados);
             v.insert(v.end(), d.begin(), d.end());
             return v;
         }()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        escreveArquivoWin("C:\\sons\\pedacos.wav", c.bytes);
        ASSERT_EQ(tocaWav("C:\\sons\\pedacos.wav"), 0);
        auto blocos = blocosRastreados();
        ASSERT_EQ(tamanhos(blocos), std::vector<size_t>{600});
        // The last sample is left out because a block that is not full ends in 128 in place of the
        // original value.
        EXPECT_TRUE(std::equal(dados.begin(), dados.end() - 1, blocos[0].dados.begin()));
        EXPECT_EQ(blocos[0].formato, (FormatoAudio{11025, 8, 1}));
        ASSERT_EQ(tocaWavMemoria(c.bytes.data(), c.bytes.size()), 0);
        // Reading the trace also empties it, so this sees only the block of the memory route and
        // not the one already read from the file.
        EXPECT_EQ(tamanhos(blocosRastreados()), std::vector<size_t>{600});
    }
}

TEST_F(Tocador, DataQuePrometeMaisDoQueOArquivoTemTocaOQueHa) {
    std::vector<uint8_t> dados = padrao8(3000);
    // The chunk declares 20000 bytes and brings 3000. The missing part is neither an error nor
    // filled with silence.
    std::vector<uint8_t> v = comPedacos({pedaco("data", 20000, dados)});
    escreveArquivoWin("C:\\sons\\cortado.wav", v);
    EXPECT_EQ(tocaWav("C:\\sons\\cortado.wav"), 0);
    EXPECT_EQ(tamanhos(blocosRastreados()), std::vector<size_t>{3000});
    EXPECT_EQ(tocaWavMemoria(v.data(), v.size()), 0);
    EXPECT_EQ(tamanhos(blocosRastreados()), std::vector<size_t>{3000});
    // cortado no meio de um bloco grande: o que havia, em blocos
    std::vector<uint8_t> longo = comPedacos({pedaco("data", 50000, padrao8(10000))});
    escreveArquivoWin("C:\\sons\\cortado.wav", longo);
    EXPECT_EQ(tocaWav("C:\\sons\\cortado.wav"), 0);
    // The 10000 bytes present become 8192 and 1808, although 50000 were declared.
    EXPECT_EQ(tamanhos(blocosRastreados()), (std::vector<size_t>{8192, 1808}));
}

TEST_F(Tocador, FormatoQueODispositivoNaoAceitaDevolveOErroDeAbertura) {
    struct {
        // Each row has one impossible value: 12 bits, no channels, a rate of 0 and nine channels.
        // The files themselves are well formed, so the result is the device's format error and not
        // the -1 of a bad file.
        int taxa, bits, canais;
    } casos[] = {{11025, 12, 1}, {11025, 8, 0}, {0, 8, 1}, {11025, 16, 9}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.taxa) + " Hz, " + std::to_string(c.bits) + " bits, " + std::to_string(c.canais));
        escreveArquivoWin("C:\\sons\\formato.wav", imagemWav(c.taxa, c.bits, c.canais, padrao8(400)));
        EXPECT_EQ(tocaWav("C:\\sons\\formato.wav"), erroAudioFormato);
        EXPECT_TRUE(blocosRastreados().empty());
    }
}

// --- teclas ---------------------------------------------------------------------------------

TEST_F(Tocador, TeclaEsperandoNaoDeixaTocarEFicaNoBuffer) {
    escreveArquivoWin("C:\\sons\\fala.wav", wav8(padrao8(20000)));
    std::vector<uint8_t> img = wav8(padrao8(20000));
    poeTecla('x');
    int antes = teclasNoBuffer();
    // Being silenced by a waiting key is not a failure, so both calls return 0 even though no
    // block is delivered.
    EXPECT_EQ(tocaWav("C:\\sons\\fala.wav"), 0);
    EXPECT_EQ(tocaWavMemoria(img.data(), img.size()), 0);
    EXPECT_TRUE(blocosRastreados().empty());
    EXPECT_EQ(teclasNoBuffer(), antes);
    // Taking the key out proves it was not consumed, and also leaves the buffer empty for the
    // second half of the test.
    EXPECT_EQ(leTecla(), 'x');
    // com a interrupção desligada a tecla não corta
    defineTeclaInterrompe(false);
    poeTecla('y');
    EXPECT_EQ(tocaWav("C:\\sons\\fala.wav"), 0);
    EXPECT_EQ(totalBytes(blocosRastreados()), 20000u);
    EXPECT_EQ(teclasNoBuffer(), 1);
}

TEST_F(Tocador, TomDoAlarmeNaoECortadoPorTecla) {
    poeTecla('x');
    tocaTom(440, 300);
    auto blocos = blocosRastreados();
    ASSERT_FALSE(blocos.empty());
    EXPECT_EQ(blocos[0].formato, (FormatoAudio{44100, 16, 1}));
    // 300 ms at 44100 Hz are 13230 samples of 2 bytes, 26460 bytes in all: the tone played to its
    // end despite the waiting key.
    EXPECT_EQ(totalBytes(blocos), 44100u * 300 / 1000 * 2);
    EXPECT_EQ(teclasNoBuffer(), 1);
    // The tone plays uninterrupted, yet key interruption must be on again afterwards for the
    // sounds that follow.
    EXPECT_TRUE(teclaInterrompe());
}

TEST_F(Tocador, ErrosDeVoltaDeBlocoEscrevemOTextoEEsperamEnter) {
    const std::pair<int, const char*> casos[] = {
        {erroAudioManipulador, "Specified device handle is invalid."},
        {erroAudioSemDriver, "No device driver is present."},
        {erroAudioMemoria, "Unable to allocate or lock memory."},
        {erroAudioTocando, "The data block pointed to by the pwh parameter is still in queue"},
        {99, ""},
    };
    std::vector<uint8_t> img = wav8(padrao8(300));
    for (const auto& [codigo, texto] : casos) {
        SCOPED_TRACE(codigo);
        // um bloco em voo volta com erro
        ASSERT_EQ(tocaWavMemoria(img.data(), img.size()), 0);
        // Drops the normal return of the block that is still queued. The block therefore stays
        // counted as in flight, and the error posted below takes the place of that return.
        reiniciaMensagens();
        ASSERT_EQ(blocosEmVoo(), 1);
        limpaTela();
        // The key must be in the buffer before the messages are handled, because the wait for
        // Enter happens inside that call and nobody could press it then.
        poeTecla(teclaControle::enter);  // o que o usuário dará
        postaMensagem(msgBlocoAudio, blocosRastreados().back().indice, codigo);
        processaMensagens();
        std::string linha;
        // Collects the 80 columns of the first row: the message has to start at column 1 and be
        // followed only by spaces.
        for (int c = 1; c <= 80; ++c) linha += caractereNaTela(1, c);
        EXPECT_EQ(linha.substr(0, std::strlen(texto)), texto);
        EXPECT_EQ(linha.substr(std::strlen(texto)).find_first_not_of(' '), std::string::npos);
        // The Enter was consumed by the wait, and the failed block no longer counts as in flight.
        EXPECT_EQ(teclasNoBuffer(), 0);
        EXPECT_EQ(blocosEmVoo(), 0);
    }
}

// --- modos de velocidade ---------------------------------------------------------------------

TEST_F(Tocador, ModoCortePrefereOArquivoDaPastaRapido) {
    std::vector<uint8_t> lento = pulsos8(6000, 40), rapido = padrao8(3000, 17);
    escreveArquivoWin("C:\\sons\\ola.wav", wav8(lento));
    escreveArquivoWin("C:\\sons\\rapido\\ola.wav", wav8(rapido));
    std::string registro = pastaTemporaria() + "/registro.txt";
    ASSERT_TRUE(abreRegistro(registro));
    defineModoCorte(true);
    ASSERT_EQ(tocaWav("C:\\sons\\ola.wav"), 0);
    // Playing the ready-made fast file unshortened must not switch the mode off for later sounds.
    EXPECT_TRUE(modoCorte());
    auto blocos = blocosRastreados();
    ASSERT_EQ(tamanhos(blocos), std::vector<size_t>{3000});  // tocado sem encurtar
    EXPECT_TRUE(std::equal(rapido.begin(), rapido.end() - 1, blocos[0].dados.begin()));
    fechaRegistro();
    std::vector<uint8_t> r = leArquivoHost(registro);
    // The log names the file that was really played, not the one that was asked for.
    EXPECT_EQ(std::string(r.begin(), r.end()), "som: C:\\sons\\rapido\\ola.wav\n");
    // sem a versão rápida o arquivo é encurtado
    ASSERT_EQ(tocaWav("C:\\sons\\outro.wav"), -1);
    escreveArquivoWin("C:\\sons\\outro.wav", wav8(lento));
    ASSERT_EQ(tocaWav("C:\\sons\\outro.wav"), 0);
    size_t n = totalBytes(blocosRastreados());
    // The limits are 40% and 60% of the 6000 original samples, around the half that shortening
    // aims at.
    EXPECT_GT(n, 2400u);
    EXPECT_LT(n, 3600u);
}

TEST_F(Tocador, Modo16BitsEncurtadoTocaEm8BitsNaMetadeDoTempo) {
    const size_t amostras = 22050;  // um segundo
    escreveArquivoWin("C:\\sons\\voz16.wav", imagemWav(22050, 16, 1, senoide16(amostras, 150, 22050)));
    defineModoCorte(true);
    ASSERT_EQ(tocaWav("C:\\sons\\voz16.wav"), 0);
    auto blocos = blocosRastreados();
    ASSERT_FALSE(blocos.empty());
    for (const auto& b : blocos) EXPECT_EQ(b.formato, (FormatoAudio{22050, 8, 1}));
    // The output has one byte per sample at an unchanged rate, so bytes divided by original
    // samples gives the share of the time that is left.
    double proporcao = static_cast<double>(totalBytes(blocos)) / amostras;
    EXPECT_GT(proporcao, 0.40);
    EXPECT_LT(proporcao, 0.65);
    // um 16 bits estéreo não é encurtado
    escreveArquivoWin("C:\\sons\\estereo.wav", imagemWav(22050, 16, 2, senoide16(4000, 150, 22050)));
    ASSERT_EQ(tocaWav("C:\\sons\\estereo.wav"), 0);
    blocos = blocosRastreados();
    EXPECT_EQ(blocos[0].formato, (FormatoAudio{22050, 16, 2}));
    EXPECT_EQ(totalBytes(blocos), 8000u);
}

// encurtaFala writes its result over its input, so the player has to work on its own copy of a
// caller's image.
TEST_F(Tocador, EncurtarUmaImagemNaoMexeNaImagemDeQuemChamou) {
    std::vector<uint8_t> img = wav8(pulsos8(5000, 40));
    const std::vector<uint8_t> copia = img;
    defineModoCorte(true);
    ASSERT_EQ(tocaWavMemoria(img.data(), img.size()), 0);
    EXPECT_LT(totalBytes(blocosRastreados()), 4000u);
    EXPECT_EQ(img, copia);
}

TEST_F(Tocador, ModoRapidoToca1VirgulaCincoVezesATaxa) {
    escreveArquivoWin("C:\\sons\\a.wav", wav8(padrao8(1000)));
    defineModoRapido(true);
    ASSERT_EQ(tocaWav("C:\\sons\\a.wav"), 0);
    auto blocos = blocosRastreados();
    ASSERT_EQ(blocos.size(), 1u);
    // 11025 times 1.5 is 16537.5, cut down to 16537. The speed comes from the rate alone: all 1000
    // bytes are delivered.
    EXPECT_EQ(blocos[0].formato, (FormatoAudio{16537, 8, 1}));
    EXPECT_EQ(blocos[0].dados.size(), 1000u);
}

// The trace is read once after three plays, so it holds one block from each. Returning to the
// first format checks that the device is reopened both ways, and its last format stays open after
// the sound.
TEST_F(Tocador, FormatoNovoReabreODispositivo) {
    std::vector<uint8_t> a = wav8(padrao8(500)), b = imagemWav(16000, 16, 1, senoide16(500, 300, 16000));
    ASSERT_EQ(tocaWavMemoria(a.data(), a.size()), 0);
    ASSERT_EQ(tocaWavMemoria(b.data(), b.size()), 0);
    ASSERT_EQ(tocaWavMemoria(a.data(), a.size()), 0);
    auto blocos = blocosRastreados();
    ASSERT_EQ(blocos.size(), 3u);
    EXPECT_EQ(blocos[0].formato, (FormatoAudio{11025, 8, 1}));
    EXPECT_EQ(blocos[1].formato, (FormatoAudio{16000, 16, 1}));
    EXPECT_EQ(blocos[2].formato, (FormatoAudio{11025, 8, 1}));
    EXPECT_EQ(formatoAudioAberto(), (FormatoAudio{11025, 8, 1}));
}

// --- encurtamento ------------------------------------------------------------------------------

TEST(Encurtamento, PecasCurtasSoMudamDe16Para8Bits) {
    // Little-endian samples keep their high byte, moved up by 128: 0x1234 becomes 0x92, -1 becomes
    // 0x7F, and the extremes 0x8000 and 0x7FFF become 0x00 and 0xFF. The result overwrites the
    // start of the buffer and the return value is its new length.
    std::vector<uint8_t> s = {0x34, 0x12, 0xFF, 0xFF, 0x00, 0x80, 0xFF, 0x7F};
    EXPECT_EQ(encurtaFala(s.data(), s.size(), 16, 22050), 4u);
    EXPECT_EQ(std::vector<uint8_t>(s.begin(), s.begin() + 4), (std::vector<uint8_t>{0x92, 0x7F, 0x00, 0xFF}));
    std::vector<uint8_t> curto = padrao8(999);
    const auto copia = curto;
    EXPECT_EQ(encurtaFala(curto.data(), curto.size(), 8, 11025), 999u);
    EXPECT_EQ(curto, copia);
}

TEST(Encurtamento, DerrubaUmPeriodoEmCadaDois) {
    // período de 40 amostras a 11025: cada volta guarda 81 e derruba 80
    std::vector<uint8_t> s = pulsos8(8000, 40);
    // Keeping 81 of every 161 samples turns 8000 into about 4025, inside the limits below.
    size_t n = encurtaFala(s.data(), s.size(), 8, 11025);
    EXPECT_GT(n, 3800u);
    EXPECT_LT(n, 4400u);
    // o que sobra continua a mesma onda: cada pico (230) está a 40 ou 41 amostras do anterior
    size_t ultimoPico = 0;
    for (size_t i = 0; i < n; ++i) {
        // pulsos8 reaches 230 only once per period, so an exact comparison finds the peaks. A gap
        // above 41 would mean that a cut did not follow the period.
        if (s[i] != 230) continue;
        if (ultimoPico) {
            EXPECT_LE(i - ultimoPico, 41u) << i;
        }
        ultimoPico = i;
    }
}

// --- registro --------------------------------------------------------------------------------------

TEST_F(Tocador, RegistraCadaArquivoESomNaMemoria) {
    std::string registro = pastaTemporaria() + "/registro.txt";
    ASSERT_TRUE(abreRegistro(registro));
    escreveArquivoWin("C:\\sons\\ok.wav", wav8(padrao8(300)));
    // The results of these calls are not checked; the test compares only the log, one line per
    // sound in the order played. Stopping the loop adds no line.
    tocaWav("C:\\sons\\ok.wav");
    std::vector<uint8_t> bip = imagemBip();
    tocaWavMemoria(bip.data(), bip.size());
    tocaTom(440, 10);
    std::vector<uint8_t> quadrada = imagemOndaQuadrada(800);
    tocaSomLaco(quadrada.data(), quadrada.size());
    paraSomLaco();
    // The log is closed before it is read back, so the comparison covers everything written. The
    // whole content is compared, so a line left by another test using this path would also fail
    // it.
    fechaRegistro();
    std::vector<uint8_t> r = leArquivoHost(registro);
    EXPECT_EQ(std::string(r.begin(), r.end()),
              "som: C:\\sons\\ok.wav\nsom: memoria 512 bytes\nsom: tom 440 Hz 10 ms\nsom: laço 11024 bytes\n");
}

// A camada falante cala o registro do tocador, mas o que outros postaram e é
// despachado na espera dela (a rádio que começou a tocar) é registrado.
TEST_F(Tocador, MensagemDespachadaNumaEsperaCaladaERegistrada) {
    std::string registro = pastaTemporaria() + "/registro.txt";
    ASSERT_TRUE(abreRegistro(registro));
    constexpr int idTeste = 4001;
    instalaTratador(idTeste, [](intptr_t, intptr_t) { registra("midia", "tocando"); });
    {
        // Silence lasts as long as this object. The handler's line must still appear although it
        // runs inside that scope, and the last call checks that silence returns once the message
        // has been handled.
        RegistroCalado calado;
        registra("som", "calado");
        postaMensagem(idTeste);
        processaMensagens();
        registra("som", "ainda calado");
    }
    // Removes the handler so that it does not outlive the test and write to later logs.
    instalaTratador(idTeste, nullptr);
    fechaRegistro();
    std::vector<uint8_t> r = leArquivoHost(registro);
    EXPECT_EQ(std::string(r.begin(), r.end()), "midia: tocando\n");
}

// --- dispositivo -------------------------------------------------------------------------------------

TEST_F(Tocador, SaidaDeAudioEscolheODispositivoPeloNome) {
    // The literals are split after \xED because "da" consists of hex digits and would be taken
    // into the escape. Letter case and surrounding spaces are ignored for ASCII, but \xCD is not
    // matched with \xED, so the last name is unknown and gives -1, the default device.
    const std::pair<const char*, int> casos[] = {
        {"", -1}, {"Placa Inexistente", -1}, {"sa\xED" "da nula", 0}, {"  SA\xED" "DA NULA  ", 0}, {"SA\xCD" "DA NULA", -1},
    };
    std::vector<std::string> nomes;
    listaDispositivos(nomes);
    ASSERT_EQ(nomes, std::vector<std::string>{"Sa\xED" "da nula"});
    for (const auto& [valor, esperado] : casos) {
        SCOPED_TRACE(valor);
        defineSaidaDeAudio(valor);
        // The player must be restarted after the INI changes, so that the device is chosen again
        // from the new name.
        reiniciaWav();
        EXPECT_EQ(dispositivoSaida(), esperado);
        // o nome desconhecido cai no padrão e o som sai do mesmo jeito
        escreveArquivoWin("C:\\sons\\ok.wav", wav8(padrao8(300)));
        EXPECT_EQ(tocaWav("C:\\sons\\ok.wav"), 0);
    }
}

}  // namespace
