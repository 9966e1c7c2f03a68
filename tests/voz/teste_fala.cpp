// Camada falante na voz gravada, números e horas: o que ela manda o tocador
// tocar, em ordem.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>

#include "console/OvCrt.h"
#include "console/ovAmplia.h"
#include "platform/ambiente/ambiente.h"
#include "platform/laco/laco.h"
#include "platform/registro/registro.h"
#include "platform/teclas/teclas.h"
#include "speech/ovHora.h"
#include "speech/ovfala.h"
#include "speech/ovlenum.h"
#include "speech/ovsapi.h"
#include "speech/ovwav.h"
#include "tests/voz/apoio.h"
#include "tts/ovTradut.h"

namespace {

using V = std::vector<std::string>;

// Palavras dos números: cada arquivo com um valor próprio, para reconhecê-lo na imagem.
const char* const palavrasNumeros[] = {
    "_um", "_uma", "_dois", "_duas", "_tres", "_quatro", "_cinco", "_seis", "_sete", "_oito", "_nove",
    "_dez", "_onze", "_doze", "_treze", "_quatorz", "_quinze", "_dezesse", "_dezeset", "_dezoito", "_dezenov",
    "_vinte", "_trinta", "_quarent", "_cinquen", "_sessent", "_setenta", "_oitenta", "_noventa",
    "_cento", "_duzento", "_trezent", "_quatroc", "_quinhen", "_seiscen", "_setecen", "_oitocen", "_novecen",
    "_cem", "_zero", "_e", "_mil", "_milhao", "_milhoes", "_bilhao", "_bilhoes",
};
// Filled by SetUp with the values 1 to 46, in the order of palavrasNumeros: 1 is "_um", 9 is
// "_sete". The units of the toy bank use 65 to 90 and the other sounds 200, so a sample value is
// enough to tell a number word from the rest.
std::map<int, std::string> nomePorValor;

// As palavras de uma imagem feita por falaExtenso.
V palavrasDaImagem(const std::vector<uint8_t>& d) {
    V r;
    size_t i = 0;
    while (i < d.size()) {
        // A word is a run of equal samples, whatever its length. The same word twice in a row
        // would therefore come out as a single entry.
        size_t j = i;
        while (j < d.size() && d[j] == d[i]) ++j;
        auto it = nomePorValor.find(d[i]);
        r.push_back(it == nomePorValor.end() ? "?" : it->second);
        i = j;
    }
    return r;
}

// O que foi tocado: arquivos pelo nome; imagens de números pelas palavras;
// outras imagens pelo tamanho.
V tocadoLegivel() {
    V r;
    for (const auto& t : tocados()) {
        if (!t.memoria) {
            // A path without a backslash gives npos, and npos + 1 is 0, so the whole name is kept.
            std::string n = t.arquivo.substr(t.arquivo.find_last_of('\\') + 1);
            r.push_back(n.substr(0, n.size() - 4));
        } else if (!t.dados.empty() && nomePorValor.count(t.dados[0])) {
            // The first sample decides that the image holds number words. The result goes in
            // brackets, so "[_vinte _e _um]" is one sound made of three words, while three
            // separate entries would be three sounds.
            std::string s;
            for (const auto& w : palavrasDaImagem(t.dados)) s += (s.empty() ? "" : " ") + w;
            r.push_back("[" + s + "]");
        } else {
            r.push_back("<" + std::to_string(t.dados.size()) + ">");
        }
    }
    return r;
}

class Fala : public ::testing::Test {
protected:
    // Rebuilds the speech state, the settings and the toy kit before a test, then starts the
    // recorded voice. The files must be on disk before iniciaFala, and the observer goes in after
    // it.
    void SetUp() override {
        pastaTemporaria();
        setenv("SINTONIZA_KIT", "", 1);  // o kit de brinquedo do teste, não o gerado
        reiniciaFala();
        reiniciaServidorFala();
        // A key left in the buffer by an earlier test would silence the speech, as
        // TeclaEsperandoParaAFala shows.
        descartaTeclas();
        // The final 3 in the key names is the speed they belong to, like CORTAFALA3 in the
        // Configuracao tests.
        escreveOuvira(
            "[SINTETIZADOR]\nPAUSAPONTO3=50\nPAUSAVIRG3=50\nPAUSADOISPONTOS3=50\n");
        // regras de brinquedo: cada letra é uma sílaba só sua
        std::string regras;
        std::map<std::string, std::vector<uint8_t>> unidades;
        for (char c = 'A'; c <= 'Z'; ++c) {
            // Adding 32 turns an ASCII capital into its small letter, so 'A' writes the rule
            // "(A)=a |".
            regras += std::string("(") + c + ")=" + static_cast<char>(c + 32) + " |\n";
            // "$A" holds 100 samples of value 65, "$B" 100 of value 66, and so on. A word's image
            // thus measures 100 samples per letter, and "ab" shows up as "<200>".
            unidades[std::string("$") + c] = amostras(100, static_cast<uint8_t>(c));
        }
        escreveBanco(unidades, regras, "");
        int v = 1;
        for (const char* p : palavrasNumeros) {
            escreveSomLetra(p, amostras(20, static_cast<uint8_t>(v)));
            // The increment comes after the file was written with the same v, which keeps the file
            // and the map in step.
            nomePorValor[v++] = p;
        }
        // The number in the name is the character code: _45 is '-', _98 is 'b', _119 is 'w'. There
        // is no _97, and the tests expect a lone "a" from the diphone bank, as "<100>".
        for (int c : {0, 33, 37, 40, 41, 45, 46, 47, 58, 98, 119, 120}) escreveSomLetra("_" + std::to_string(c), amostras(5, 200));
        for (int c = 48; c <= 57; ++c) escreveSomLetra("_" + std::to_string(c), amostras(5, 200));
        for (const char* n : {"_MENOS", "_DEL", "_SEMBAT", "_SEMENER", "_hora", "_horas", "_minuto", "_minutos",
                              "_de", "_primeir", "_Quinta", "_Sexta", "_Marco", "_Janeiro", "dtmf_1", "dtmf_X",
                              "dtmf_#"})
            escreveSomLetra(n, amostras(5, 200));
        // The one sound outside the letters folder, in the folder handed to iniciaFala below.
        // tocaSom("ok") has to find it there.
        escreveArquivoWin("c:\\sons\\ok.wav", wav8(amostras(5, 200)));
        defineTocadorFala(nullptr);
        iniciaFala(0, "c:\\sons");
        // Installed last because it also clears the notes: a test starts with an empty list,
        // whatever the startup may have played.
        usaTocadorObservador();
    }
    void TearDown() override {
        descartaTeclas();
        reiniciaFala();
    }
};

TEST_F(Fala, DigitosZerosENumeros) {
    // The leading zeros are played one by one from the file _zero, and what remains, 7, becomes a
    // number image.
    fala("007");
    EXPECT_EQ(tocadoLegivel(), (V{"_zero", "_zero", "[_sete]"}));
    usaTocadorObservador();
    // Seven digits are spelled by character code, '1' being _49. The six digits of the next case
    // are still read as a number, so the limit lies between the two.
    fala("1234567");
    EXPECT_EQ(tocadoLegivel(), (V{"_49", "_50", "_51", "_52", "_53", "_54", "_55"}));
    usaTocadorObservador();
    fala("123456");
    EXPECT_EQ(tocadoLegivel(),
              (V{"[_cento _e _vinte _e _tres _mil _e _quatroc _e _cinquen _e _seis]"}));
    usaTocadorObservador();
    // A hyphen before a digit at the start is a minus sign. In the middle, as in "12-3", it makes
    // the whole group be spelled, hyphen included.
    fala("-5");
    EXPECT_EQ(tocadoLegivel(), (V{"_MENOS", "[_cinco]"}));
    usaTocadorObservador();
    fala("12-3");
    EXPECT_EQ(tocadoLegivel(), (V{"_49", "_50", "_45", "_51"}));
    usaTocadorObservador();
    // The two file names differ in their last letters, which checks that sixteen and seventeen are
    // not confused.
    fala("16 17");
    EXPECT_EQ(tocadoLegivel(), (V{"[_dezesse]", "[_dezeset]"}));
}

TEST_F(Fala, PalavrasPontuacaoERepeticao) {
    // a fala de uma palavra é uma imagem do sintetizador de difones
    fala("ab");
    EXPECT_EQ(tocadoLegivel(), (V{"<200>"}));
    usaTocadorObservador();
    fala("a - b");
    EXPECT_EQ(tocadoLegivel(), (V{"<100>", "_45", "<5>"}));  // "b" sozinho: soletrado pelo som da letra
    usaTocadorObservador();
    // The first four repeats play the sound of the character. The fifth and sixth give images of
    // 256 samples, the size that clique() produces in BipCliqueEDtmf.
    fala("!!!!!!");
    EXPECT_EQ(tocadoLegivel(), (V{"_33", "_33", "_33", "_33", "<256>", "<256>"}));
    usaTocadorObservador();
    fala("www");
    EXPECT_EQ(tocadoLegivel(), (V{"_119", "_119", "_119"}));
    usaTocadorObservador();
    fala("www.ab");
    EXPECT_EQ(tocadoLegivel(), (V{"_119", "_119", "_119", "_46", "<200>"}));
    usaTocadorObservador();
    // palavra com hífen: duas palavras, sem o traço
    fala("ab-ab");
    EXPECT_EQ(tocadoLegivel(), (V{"<200>", "<200>"}));
    usaTocadorObservador();
    // Punctuation between two words is sounded character by character: ':' is _58 and '/' is _47,
    // played twice.
    fala("ab://ab");
    EXPECT_EQ(tocadoLegivel(), (V{"<200>", "_58", "_47", "_47", "<200>"}));
    usaTocadorObservador();
    fala("(a)");
    EXPECT_EQ(tocadoLegivel(), (V{"_40", "<100>", "_41"}));
    usaTocadorObservador();
    // Without a digit after it the hyphen is a plain character, _45 and not _MENOS. The "x" is
    // spelled from its 5 sample letter sound.
    fala("-x");
    EXPECT_EQ(tocadoLegivel(), (V{"_45", "<5>"}));
}

TEST_F(Fala, TeclaEsperandoParaAFala) {
    // The key turns up when the first sound starts. "ab" is therefore noted, and the rest of the
    // sentence is dropped before its next sound.
    teclaNoSom(1, 'k');
    fala("ab 1 ab 2");
    EXPECT_EQ(tocados().size(), 1u);
    EXPECT_TRUE(teclaPronta());  // a tecla fica para quem a ler
    // com a tecla ainda esperando, nada mais toca
    fala("ab");
    soletra("abc");
    EXPECT_EQ(tocados().size(), 1u);
}

TEST_F(Fala, LetrasSonsNomeados) {
    // Codes 5 and 13 are silent, whereas 12 asks for _unknown and 0 for _0. SetUp writes no
    // _unknown.wav: what is checked here is the path requested.
    falaLetra(5);
    falaLetra(13);
    EXPECT_TRUE(tocados().empty());
    falaLetra(12);
    falaLetra(0);
    falaLetra('b');
    // A name that starts with an underscore is looked up in the letters folder, and "ok" in the
    // sounds folder. existeSom follows the same split below.
    tocaSom("_DEL");
    tocaSom("ok");
    ASSERT_EQ(tocados().size(), 5u);
    EXPECT_EQ(tocados()[0].arquivo, "c:\\ovbase\\som\\letras\\_unknown.wav");
    EXPECT_EQ(tocados()[1].arquivo, "c:\\ovbase\\som\\letras\\_0.wav");
    EXPECT_EQ(tocados()[2].arquivo, "c:\\ovbase\\som\\letras\\_98.wav");
    EXPECT_EQ(tocados()[3].arquivo, "c:\\ovbase\\som\\letras\\_DEL.wav");
    EXPECT_EQ(tocados()[4].arquivo, "c:\\sons\\ok.wav");
    EXPECT_TRUE(existeSom("_DEL"));
    EXPECT_TRUE(existeSom("ok"));
    EXPECT_FALSE(existeSom("_NADA"));
    EXPECT_FALSE(existeSom("nada"));
}

TEST_F(Fala, BipCliqueEDtmf) {
    poeTecla('x');
    bip();
    EXPECT_FALSE(teclaPronta());  // o bip descarta as teclas
    ASSERT_EQ(tocados().size(), 1u);
    ASSERT_EQ(tocados()[0].dados.size(), 512u);
    EXPECT_EQ(tocados()[0].dados[1], 112);
    // Cut mode does not silence the click, just as fast mode does not silence the DTMF tones
    // further down.
    defineModoCorte(true);
    clique();
    EXPECT_TRUE(modoCorte());
    ASSERT_EQ(tocados().size(), 2u);
    EXPECT_EQ(tocados()[1].dados.size(), 256u);
    usaTocadorObservador();
    defineModoRapido(true);
    // '*' maps to the file dtmf_X and '#' to dtmf_#. The letter 'a' has no tone and is skipped
    // without stopping the sequence.
    falaDtmf("1*#a");
    EXPECT_TRUE(modoRapido());
    EXPECT_EQ(tocadoLegivel(), (V{"dtmf_1", "dtmf_X", "dtmf_#"}));
    defineModoCorte(false);
    defineModoRapido(false);
}

TEST_F(Fala, Bateria) {
    std::string pasta = pastaTemporaria() + "/energia";
    // Writes one attribute file in the layout Linux uses for power supplies, a folder per device.
    // mkdir creates a single level, so the parent folder must already exist.
    auto escreve = [](const std::string& p, const std::string& t) {
        mkdir(p.substr(0, p.find_last_of('/')).c_str(), 0755);
        std::ofstream(p) << t << "\n";
    };
    mkdir(pasta.c_str(), 0755);
    escreve(pasta + "/AC/type", "Mains");
    escreve(pasta + "/AC/online", "0");
    definePastaEnergia(pasta);
    // There is no battery folder yet and the mains is offline, hence two warnings. With BAT0 at 87
    // and the mains online, the second call says the number followed by the percent sign, _37.
    falaBateria();
    EXPECT_EQ(tocadoLegivel(), (V{"_SEMBAT", "_SEMENER"}));
    usaTocadorObservador();
    escreve(pasta + "/BAT0/type", "Battery");
    escreve(pasta + "/BAT0/capacity", "87");
    escreve(pasta + "/BAT0/status", "Charging");
    escreve(pasta + "/AC/online", "1");
    falaBateria();
    EXPECT_EQ(tocadoLegivel(), (V{"[_oitenta _e _sete]", "_37"}));
}

TEST_F(Fala, Registro) {
    std::string arq = pastaTemporaria() + "/registro.txt";
    ASSERT_TRUE(abreRegistro(arq));
    fala("ol\xE1 7");
    falaExtenso("dezessete", false);
    // Closing comes before reading, so that what was logged is in the file.
    fechaRegistro();
    std::ifstream f(arq);
    std::string tudo((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // The log is UTF-8: the byte E1 given to fala comes out as C3 A1. Text given to fala gets a
    // "fala:" line, and a number word gets a "palavra:" line with its file name, whether it came
    // through fala or straight from falaExtenso.
    EXPECT_EQ(tudo, "fala: ol\xC3\xA1 7\npalavra: _sete\npalavra: _dezeset\n");
}

// Reuses the toy kit of Fala. Its tests stop the speech that SetUp started and start it again, so
// that iniciaFala runs with the new settings.
class Configuracao : public Fala {};

TEST_F(Configuracao, VelocidadeEChavesPorVelocidade) {
    // Speed 9 ends up as 3, so the keys ending in 3 apply and CORTAFALA5 has no effect. "Sim"
    // turns a key on and "n" turns it off.
    escreveOuvira("[TRADUTOR]\nVELOCIDADE=9\n[SINTETIZADOR]\nCORTAFALA3=Sim\nRAPIDINHO3=n\nCORTAFALA5=N\n");
    terminaFala();
    iniciaFala(0, "");
    EXPECT_EQ(velocidadeFala(), 3);
    EXPECT_TRUE(modoCorte());
    EXPECT_FALSE(modoRapido());
    // sem as chaves: os valores do kit (a 5, encurtada)
    escreveOuvira("");
    terminaFala();
    iniciaFala(5, "");
    EXPECT_TRUE(modoCorte());
    EXPECT_FALSE(modoRapido());
    terminaFala();
    iniciaFala(3, "");
    EXPECT_FALSE(modoCorte());
    EXPECT_FALSE(modoRapido());
    EXPECT_EQ(pastaLetras(), "c:\\ovbase\\som\\letras\\");
    EXPECT_EQ(pastaSons(), "");
}

TEST_F(Configuracao, BaixaVisao) {
    struct Caso {
        const char* ini;
        int ampliacao, letra, fundo, cursor;
    };
    // An absent magnification gives 0, but an unusable one ("abc" or 11) gives 3. Colours that are
    // absent, not numeric or too high, such as 20, fall back to 14, 6 and 3, while the extremes 0
    // and 15 are accepted.
    const Caso casos[] = {
        {"", 0, 14, 6, 3},
        {"[BAIXAVISAO]\nAMPLIACAO=abc\nCORLETRA=20\nCORFUNDO=x\nCORCURSOR=5\n", 3, 14, 6, 5},
        {"[BAIXAVISAO]\nAMPLIACAO=11\nCORLETRA=0\nCORFUNDO=15\n", 3, 0, 15, 3},
        {"[BAIXAVISAO]\nAMPLIACAO=2\n", 2, 14, 6, 3},
    };
    for (const auto& c : casos) {
        escreveOuvira(c.ini);
        terminaFala();
        iniciaFala(3, "");
        const auto& b = configBaixaVisao();
        EXPECT_EQ(b.ampliacao, c.ampliacao) << c.ini;
        EXPECT_EQ(b.corLetra, c.letra) << c.ini;
        EXPECT_EQ(b.corFundo, c.fundo) << c.ini;
        EXPECT_EQ(b.corCursor, c.cursor) << c.ini;
        EXPECT_EQ(fatorAmpliacao(), c.ampliacao) << c.ini;  // a lupa recebeu o fator
    }
    // The magnifier factor lives outside the speech layer and would otherwise carry over into
    // later tests.
    reiniciaAmpliacao();
}

// Um servidor de fala de mentira, para o caminho do servidor e o despachante.
struct ServidorFalso {
    int tipo = 0;
    // The -1 marks a server that was not started. The last case of ServidorDeFala relies on it.
    int voz = -1, taxa = -1, tom = -1;
    int ocupadoPor = 0;  // quantas consultas ainda respondem "ocupado"
    bool iniciaResponde = true;
    std::vector<std::string> falas;
    int paradas = 0, terminos = 0;
} falso;

// The functions are, in order: start, speak, busy, stop and end. They capture nothing and write to
// the global falso, so the copies made from here share one record, which has to be reset between
// cases.
ServidorFala servidorFalso() {
    return ServidorFala{
        [](int v, int t, int p, const std::string&) {
            falso.voz = v;
            falso.taxa = t;
            falso.tom = p;
            // The busy query answers true three times, counting 3, 2, 1, and then false. Its test
            // for zero keeps the counter from going negative.
            falso.ocupadoPor = 3;  // fala algo ao começar
            return falso.iniciaResponde;
        },
        [](std::string_view t) { falso.falas.emplace_back(t); },
        [](bool) { return falso.ocupadoPor > 0 && falso.ocupadoPor-- > 0; },
        [] { ++falso.paradas; },
        [] { ++falso.terminos; },
    };
}

TEST_F(Configuracao, ServidorDeFala) {
    // Static because defineServidorFala receives their addresses, and s5 is still registered when
    // the test body returns and TearDown runs.
    static const ServidorFala s5 = servidorFalso(), s54 = servidorFalso(), s4 = servidorFalso();
    struct Caso {
        const char* tipo;
        const char* velocidade;
        const ServidorFala* servidor;
        int tipoEsperado, taxaEsperada;
    };
    // A rate of 12 becomes 0 for type 54 and for an empty type, but passes unchanged to type 4.
    // Type 5 receives its 7 as written.
    const Caso casos[] = {
        {"54", "12", &s54, 54, 0},
        {"", "12", &s5, 0, 0},
        {"4", "12", &s4, 4, 12},
        {"5", "7", &s5, 5, 7},
    };
    for (const auto& c : casos) {
        reiniciaServidorFala();
        // An empty type is served by the server registered under 5, although tipoServidor() then
        // reports 0.
        defineServidorFala(c.tipoEsperado == 0 ? 5 : c.tipoEsperado, c.servidor);
        falso = ServidorFalso{};
        escreveOuvira(std::string("[TRADUTOR]\nSAPI=Sim\n[SERVFALA]\nVOZ=2\nTOM=4\nVELOCIDADE=") + c.velocidade +
                      "\nTIPOSAPI=" + c.tipo + "\n");
        terminaFala();
        iniciaFala(3, "");
        EXPECT_FALSE(vozGravadaAtiva()) << c.tipo;
        EXPECT_EQ(tipoServidor(), c.tipoEsperado);
        EXPECT_EQ(falso.taxa, c.taxaEsperada) << c.tipo;
        EXPECT_EQ(falso.voz, 2);
        EXPECT_EQ(falso.ocupadoPor, 0);  // o início esperou o servidor ficar livre
        // The server gets the sentence whole. The splitting into words and numbers belongs to the
        // recorded voice.
        fala("oi 12");
        EXPECT_EQ(falso.falas, V{"oi 12"});
        EXPECT_TRUE(tocados().empty());  // nada pela voz gravada
    }
    // tipo sem servidor que parta: fica a voz gravada
    reiniciaServidorFala();
    defineServidorFala(3, nullptr);
    escreveOuvira("[TRADUTOR]\nSAPI=S\n[SERVFALA]\nTIPOSAPI=3\n");
    terminaFala();
    iniciaFala(3, "");
    EXPECT_TRUE(vozGravadaAtiva());
    // SAPI=N: nem tenta
    defineServidorFala(5, &s5);
    // With the record fresh, voz still at -1 after iniciaFala proves that the registered server
    // was not even started.
    falso = ServidorFalso{};
    escreveOuvira("[TRADUTOR]\nSAPI=Nao\n");
    terminaFala();
    iniciaFala(3, "");
    EXPECT_TRUE(vozGravadaAtiva());
    EXPECT_EQ(falso.voz, -1);
}

TEST(FalhaDoSintetizador, EscreveOErroEEncerra) {
    pastaTemporaria();
    escreveOuvira("[TRADUTOR]\nDIRDIFONES=c:\\nao\\existe\n");
    // EXPECT_EXIT runs the block in a child process, so neither the exit nor the redirected stdin
    // reaches the test program. Reading from /dev/null gives end of file at once instead of
    // waiting for a key. The empty pattern accepts whatever goes to the error output.
    EXPECT_EXIT(
        {
            escolheFrente(TipoConsole::texto);
            std::freopen("/dev/null", "r", stdin);
            iniciaFala(0, "");
        },
        ::testing::ExitedWithCode(0), "");
    // The settings file is on disk and outlives the child process, so the bad folder has to be
    // removed from it here.
    escreveOuvira("");
}

// --- números e horas ------------------------------------------------------------------

TEST(Numeros, PorExtenso) {
    // The expected text keeps the space after a final "mil" or "milhão". 1000 has no "um" before
    // "mil", and 100 is "cem" only when nothing follows it within the hundreds.
    struct Caso {
        int64_t n;
        const char* texto;
    };
    // Literals such as "milh\xF5" "es" are split because a hex escape swallows every hex digit
    // after it, and 'e' is one. In "milh\xE3o" the 'o' is not, so no split is needed.
    const Caso casos[] = {
        {0, "zero"},
        {7, "sete"},
        {21, "vinte e um"},
        {100, "cem"},
        {101, "cento e um"},
        {115, "cento e quinze"},
        {1000, "mil "},
        {1001, "mil e um"},
        {1100, "mil e cem"},
        {2020, "dois mil e vinte"},
        {1000000, "um milh\xE3o "},
        {2500000, "dois milh\xF5" "es e quinhentos mil "},
        {1250300, "um milh\xE3o duzentos e cinquenta mil e trezentos"},
        {1000001, "um milh\xE3o e um"},
        {2147483647, "dois bilh\xF5" "es cento e quarenta e sete milh\xF5" "es quatrocentos e oitenta e tres mil "
                     "e seiscentos e quarenta e sete"},
    };
    for (const auto& c : casos) EXPECT_EQ(numeroPorExtenso(c.n), c.texto) << c.n;
    // The name is an underscore plus the first seven letters, without accents. "dezesseis" and
    // "dezessete" would both give "_dezesse", so the second has a name of its own, "_dezeset".
    EXPECT_EQ(arquivoPalavra("quatrocentos"), "_quatroc");
    EXPECT_EQ(arquivoPalavra("dezesseis"), "_dezesse");
    EXPECT_EQ(arquivoPalavra("dezessete"), "_dezeset");
    EXPECT_EQ(arquivoPalavra("milh\xF5" "es"), "_milhoes");
    EXPECT_EQ(arquivoPalavra("trilh\xF5" "es"), "_trilhoe");
    EXPECT_EQ(arquivoPalavra("um"), "_um");
}

TEST(Numeros, DiaDaSemana) {
    // Monday is 1 and Saturday is 6. 14 March 2024 was a Thursday, hence 4, and falaData turns the
    // same date into _Quinta.
    EXPECT_EQ(diaDaSemana(14, 3, 2024), 4);
    EXPECT_EQ(diaDaSemana(1, 1, 2000), 6);
    EXPECT_EQ(diaDaSemana(29, 2, 2024), 4);
    EXPECT_EQ(diaDaSemana(1, 1, 1999), 5);
    EXPECT_EQ(diaDaSemana(25, 12, 2023), 1);
}

TEST_F(Fala, FemininoEPartesDoSom) {
    // The feminine form reaches the final "um" or "dois". The "um" before "mil" stays masculine,
    // while "vinte e um" ends in _uma.
    falaExtenso("um mil", true);
    falaExtenso("dois", true);
    falaExtenso("vinte e um", true);
    EXPECT_EQ(tocadoLegivel(), (V{"[_um _mil]", "[_duas]", "[_vinte _e _uma]"}));
    // mais de 30 000 amostras: dois sons seguidos
    usaTocadorObservador();
    // Two words of 20000 samples add up to 40000, above the limit, so the second opens a new sound
    // instead of being cut. Sizes alone are checked, so the fill value plays no part. The next
    // SetUp writes the short file again.
    escreveSomLetra("_onze", amostras(20000, 12));
    falaExtenso("onze onze", false);
    ASSERT_EQ(tocados().size(), 2u);
    EXPECT_EQ(tocados()[0].dados.size(), 20000u);
    EXPECT_EQ(tocados()[1].dados.size(), 20000u);
    // arquivo que falta: a palavra é pulada
    usaTocadorObservador();
    // The kit has no file for "trilhão". The words around it still join in a single image.
    falaExtenso("um trilh\xE3o dois", false);
    EXPECT_EQ(tocadoLegivel(), (V{"[_um _dois]"}));
}

TEST_F(Fala, HorasEDatas) {
    // Hours are feminine and minutes masculine, hence _uma and _um for the same 1. The singular
    // _hora serves both 1 and 0, and a minute of 0, as in the next case, is not spoken.
    falaHora(1, 1);
    EXPECT_EQ(tocadoLegivel(), (V{"[_uma]", "_hora", "[_um]", "_minuto"}));
    usaTocadorObservador();
    falaHora(2, 0);
    EXPECT_EQ(tocadoLegivel(), (V{"[_duas]", "_horas"}));
    usaTocadorObservador();
    falaHora(0, 30);
    EXPECT_EQ(tocadoLegivel(), (V{"[_zero]", "_hora", "[_trinta]", "_minutos"}));
    usaTocadorObservador();
    // 2024 is said in two images joined by the file _e: "dois mil" and "vinte e quatro". For 1999
    // just the last two digits are said, and day 1 uses the ordinal _primeir instead of a number.
    falaData(14, 3, 2024);
    EXPECT_EQ(tocadoLegivel(), (V{"_Quinta", "[_quatorz]", "_de", "_Marco", "_de", "[_dois _mil]", "_e",
                                  "[_vinte _e _quatro]"}));
    usaTocadorObservador();
    falaData(1, 1, 1999);
    EXPECT_EQ(tocadoLegivel(), (V{"_Sexta", "_primeir", "_de", "_Janeiro", "_de", "[_noventa _e _nove]"}));
}

}  // namespace

namespace {

// Um "programa" que anota os argumentos que recebeu, um por linha. Sem
// nomeConfigurado, a chave dá o caminho inteiro dele.
std::vector<std::string> abreComProgramaAnotador(const std::string& chave, const std::string& texto,
                                                 const std::string& nomeConfigurado = "") {
    std::string dir = pastaTemporaria();
    std::string prog = dir + "/anota.sh", saida = dir + "/anotado.txt";
    // Without this the wait loop could pick up the answer of an earlier call.
    std::remove(saida.c_str());
    {
        std::ofstream f(prog);
        // The script writes to a .tmp file and renames it, so the output appears under its final
        // name already complete. The quoted "$@" keeps an argument with special characters on one
        // line.
        f << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > " << saida << ".tmp && mv " << saida << ".tmp "
          << saida << "\n";
    }
    chmod(prog.c_str(), 0755);
    escreveOuvira("[OUVIRA]\n" + chave + "=" + (nomeConfigurado.empty() ? "Z:" + prog : nomeConfigurado) + "\n");
    abreEndereco(texto);
    std::vector<std::string> args;
    // 200 tries of 10 ms give the program about two seconds. If the file does not appear, the
    // result is empty and the caller's comparison fails.
    for (int i = 0; i < 200; ++i) {  // o programa roda sozinho: espera o arquivo aparecer
        std::ifstream f(saida);
        if (f) {
            std::string l;
            while (std::getline(f, l)) args.push_back(l);
            break;
        }
        esperaMs(10);
    }
    return args;
}

TEST_F(Fala, AbreEnderecoComOProgramaConfiguradoSemShell) {
    // endereço da web: o programa de PROG.HTM recebe o endereço inteiro, um argumento só
    EXPECT_EQ(abreComProgramaAnotador("PROG.HTM", "https://exemplo.com/a b;c"),
              (V{"https://exemplo.com/a", "b;c"}));
    // documento: o programa da extensão recebe o caminho do hospedeiro
    auto args = abreComProgramaAnotador("PROG.TXT", "c:\\docs\\nota $(x).txt");
    ASSERT_EQ(args.size(), 2u);
    // The drive c: becomes the folder c of the temporary directory and the backslashes become
    // slashes. The space in the name separates the two arguments.
    EXPECT_EQ(args[0], pastaTemporaria() + "/c/docs/nota");
    EXPECT_EQ(args[1], "$(x).txt");  // nada de shell: o texto chega como está
}

TEST_F(Fala, AbreEnderecoAchaOProgramaSoPeloNomeNoPath) {
    const char* antes = std::getenv("PATH");
    // Copied to a string because setenv may invalidate the pointer that getenv returned.
    const std::string guardado = antes ? antes : "";
    // The folder that does not exist comes first, so the search has to go on past it. The old PATH
    // stays at the end because the script still needs mv.
    setenv("PATH", ("/nao/existe:" + pastaTemporaria() + ":" + guardado).c_str(), 1);
    const auto args = abreComProgramaAnotador("PROG.HTM", "https://exemplo.com/x", "anota.sh");
    if (antes) setenv("PATH", guardado.c_str(), 1);
    else unsetenv("PATH");
    EXPECT_EQ(args, (V{"https://exemplo.com/x"}));
}


// F12 que não abre nada: uma palavra comum, um xdg-open que termina com erro.
// O xdg-open é um falso, num PATH só dele.
struct CasoAbre {
    const char* texto;
    int saidaXdgOpen;  // o código com que o xdg-open falso termina
    bool abre;
};

TEST_F(Fala, AbreEnderecoQueNaoAbreDizQueNaoFoiPossivel) {
    const std::string pasta = pastaTemporaria() + "/xdg";
    mkdir(pasta.c_str(), 0755);
    const char* antes = std::getenv("PATH");
    const std::string guardado = antes ? antes : "";
    // With this folder alone in PATH, a real xdg-open cannot be reached. The fake still runs,
    // since /bin/sh is given by its full path and echo and exit are built into the shell.
    setenv("PATH", pasta.c_str(), 1);
    // With no program configured for addresses, opening falls to xdg-open.
    escreveOuvira("");
    const CasoAbre casos[] = {
        {"Se", 0, false},                      // nem endereço nem arquivo: nem tenta
        {"https://exemplo.com/x", 4, false},   // o xdg-open falhou
        {"https://exemplo.com/x", 0, true},
        {"www.exemplo.com", 0, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.texto) + " " + std::to_string(c.saidaXdgOpen));
        {
            // The inner block closes the script before it is executed. Left open for writing, it
            // could be incomplete and Linux would refuse to run it.
            std::ofstream f(pasta + "/xdg-open");
            f << "#!/bin/sh\necho \"$1\" >> " << pasta << "/pedidos.txt\nexit " << c.saidaXdgOpen << "\n";
        }
        chmod((pasta + "/xdg-open").c_str(), 0755);
        // Removed per case, so that the file's existence afterwards speaks for the current case
        // alone.
        std::remove((pasta + "/pedidos.txt").c_str());
        std::string arq = pastaTemporaria() + "/registro-abre.txt";
        std::remove(arq.c_str());
        ASSERT_TRUE(abreRegistro(arq));
        EXPECT_EQ(abreEndereco(c.texto), c.abre);
        fechaRegistro();
        std::ifstream f(arq);
        std::string tudo((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        bool disse = tudo.find("fala: N\xC3\xA3o foi poss\xC3\xADvel abrir o endere\xC3\xA7o.") != std::string::npos;
        // The spoken notice must agree with the return value: present when nothing opened, absent
        // when something did.
        EXPECT_EQ(disse, !c.abre) << tudo;
        // a palavra comum nem chega ao xdg-open
        std::ifstream pedidos(pasta + "/pedidos.txt");
        // The stream is true if the request file exists. The fake writes it before exiting, so it
        // is there even in the case that ends with code 4.
        EXPECT_EQ(static_cast<bool>(pedidos), std::string(c.texto) != "Se");
    }
    // A PATH that was not set at the start is removed again rather than left empty.
    if (antes) setenv("PATH", guardado.c_str(), 1);
    else unsetenv("PATH");
}

}  // namespace
