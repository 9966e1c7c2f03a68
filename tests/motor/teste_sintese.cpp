// O sintetizador substituto (banco, linhas de fonema, TD-PSOLA) e a ligação
// com o MBROLA: o substituto e o programa mbrola de verdade.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/caminhos/caminhos.h"
#include "tests/motor/apoio.h"
#include "tts/mbrola.h"
#include "tts/psola.h"

namespace {

// Todo o som de linhas de fonema dadas ao substituto.
std::vector<int16_t> sintetiza(psola::Sintetizador& s, const std::vector<std::string>& linhas) {
    for (const auto& l : linhas) EXPECT_TRUE(s.escreve(l)) << l;
    s.descarrega();
    std::vector<int16_t> x;
    int16_t buf[1000];
    int n;
    while ((n = s.le(buf, 1000)) > 0) x.insert(x.end(), buf, buf + n);
    return x;
}

const psola::Banco& bancoDoKit() {
    static psola::Banco b;
    static bool lido = [] {
        std::string erro;
        bool ok = psola::leBanco(pastaKitMotor() + "/br4", b, erro);
        EXPECT_TRUE(ok) << erro;
        return ok;
    }();
    (void)lido;
    return b;
}

TEST(Substituto, VogalComDuracaoETom) {
    const psola::Banco& b = bancoDoKit();
    ASSERT_FALSE(b.difones.empty());
    psola::Sintetizador s(b);
    // 200 ms de "a" com 120 Hz no meio
    std::vector<int16_t> x = sintetiza(s, {"a 200 50 120"});
    EXPECT_EQ(x.size(), 3200u);
    EXPECT_NEAR(duracaoComSom(x, 16000), 200, 10);
    EXPECT_NEAR(tomEm(x, 16000, 100), 120, 6);
    // uma curva de tom: sobe de 100 para 200 Hz
    s.reinicia();
    x = sintetiza(s, {"a 400 0 100 100 200"});
    EXPECT_NEAR(tomEm(x, 16000, 100), 125, 125 * 0.06);
    EXPECT_NEAR(tomEm(x, 16000, 300), 175, 175 * 0.06);
    // sem alvo nenhum, o tom das gravações
    s.reinicia();
    x = sintetiza(s, {"a 300"});
    EXPECT_NEAR(tomEm(x, 16000, 150), b.f0Natural, b.f0Natural * 0.08);
}

TEST(Substituto, FraseEFatores) {
    psola::Sintetizador s(bancoDoKit());
    const std::vector<std::string> frase = {"; comentário", "_ 50", "k 80", "a 150 50 200", "z 80", "a 150 50 150", "_ 50"};
    std::vector<int16_t> x = sintetiza(s, frase);
    EXPECT_EQ(x.size(), 560u * 16);
    EXPECT_NEAR(tomEm(x, 16000, 205), 200, 12);
    EXPECT_NEAR(tomEm(x, 16000, 435), 150, 9);
    // o começo e o fim são pausas
    for (size_t i = 0; i < 400; ++i) ASSERT_EQ(x[i], 0) << i;
    // fatores como -t e -f do MBROLA
    s.reinicia();
    s.fatorTempo = 2.0;
    s.fatorFrequencia = 0.5;
    x = sintetiza(s, frase);
    EXPECT_EQ(x.size(), 1120u * 16);
    EXPECT_NEAR(tomEm(x, 16000, 410), 100, 6);
}

TEST(Substituto, SomSaiQuandoOFonemaSeguinteEOTomSaoConhecidos) {
    psola::Sintetizador s(bancoDoKit());
    int16_t buf[8000];
    ASSERT_TRUE(s.escreve("a 100 50 150"));
    EXPECT_EQ(s.le(buf, 8000), 0);  // falta saber o que vem depois
    ASSERT_TRUE(s.escreve("k 100"));
    ASSERT_TRUE(s.escreve("a 100 50 150"));
    int antes = s.le(buf, 8000);
    EXPECT_GT(antes, 0);
    EXPECT_LT(antes, 3200);
    ASSERT_TRUE(s.escreve("#"));  // a descarga do MBROLA
    int total = antes, n;
    while ((n = s.le(buf, 8000)) > 0) total += n;
    EXPECT_EQ(total, 4800);
    EXPECT_EQ(s.le(buf, 8000), 0);
    // depois da descarga, uma frase nova começa do silêncio
    ASSERT_TRUE(s.escreve("a 100 50 150"));
    s.descarrega();
    total = 0;
    while ((n = s.le(buf, 8000)) > 0) total += n;
    EXPECT_EQ(total, 1600);
}

TEST(Substituto, FonemasDesconhecidosELinhasErradas) {
    psola::Sintetizador s(bancoDoKit());
    std::vector<int16_t> x = sintetiza(s, {"qq 100", "a 100 50 150"});
    ASSERT_EQ(x.size(), 3200u);
    for (size_t i = 0; i < 1500; ++i) ASSERT_EQ(x[i], 0) << "fonema sem difone: silêncio";
    for (const char* l : {"a", "a xx", "a 100 50", "a 100 50 abc", "a -5", "nomeGrandeDemais 100", "a 100 50 9999"})
        EXPECT_FALSE(s.escreve(l)) << l;
    EXPECT_TRUE(s.escreve(""));
    EXPECT_TRUE(s.escreve("; só comentário"));
}

// Um banco pequeno, feito aqui: dois difones de um seno.
psola::Banco bancoPequeno() {
    psola::Banco b;
    b.f0Natural = 100;
    for (const char* par : {"_-a", "a-_"}) {
        psola::Difone d;
        d.primeiro = std::string(par).substr(0, 1);
        d.segundo = std::string(par).substr(2);
        d.inicio = static_cast<uint32_t>(b.amostras.size());
        d.tamanho = 1600;
        d.util = 160;
        d.fronteira = 800;
        d.fimUtil = 1440;
        d.primeiraMarca = static_cast<uint32_t>(b.marcas.size());
        for (uint32_t m = 40; m < 1600; m += 160) b.marcas.push_back(m | psola::marcaVozeada);
        d.numMarcas = static_cast<uint32_t>(b.marcas.size()) - d.primeiraMarca;
        for (int i = 0; i < 1600; ++i) b.amostras.push_back(static_cast<int16_t>(8000 * std::sin(2 * M_PI * i / 160.0)));
        b.difones.push_back(d);
    }
    b.indexa();
    return b;
}

TEST(BancoDeDifones, GravaELeEAcusaEstragos) {
    const psola::Banco b = bancoPequeno();
    const std::string arq = pastaTemporaria() + "/pequeno.banco";
    ASSERT_TRUE(psola::gravaBanco(arq, b));
    EXPECT_TRUE(psola::ehArquivoBanco(arq));
    psola::Banco lido;
    std::string erro;
    ASSERT_TRUE(psola::leBanco(arq, lido, erro)) << erro;
    EXPECT_EQ(lido.amostras, b.amostras);
    EXPECT_EQ(lido.marcas, b.marcas);
    ASSERT_NE(lido.acha("a", "_"), nullptr);
    EXPECT_EQ(lido.acha("a", "_")->fronteira, 800u);
    EXPECT_EQ(lido.acha("a", "b"), nullptr);
    psola::Sintetizador s(lido);
    std::vector<int16_t> x = sintetiza(s, {"a 200 50 100"});
    EXPECT_NEAR(tomEm(x, 16000, 100), 100, 3);

    const std::string bom = leArquivoHost(arq);
    struct Caso {
        const char* nome;
        std::string dados;
    };
    std::string marcasFora = bom, fronteiraFora = bom, taxaErrada = bom;
    // a última marca do último difone passa do fim dele
    marcasFora[bom.size() - 4] = static_cast<char>(0xFF);
    marcasFora[bom.size() - 3] = 0x7F;
    // a fronteira do primeiro difone (depois de assinatura, 6 números e os nomes "_" e "a")
    const size_t fronteira = 16 + 24 + 2 + 2 + 12;
    fronteiraFora[fronteira] = static_cast<char>(0xFF);
    fronteiraFora[fronteira + 1] = static_cast<char>(0xFF);
    taxaErrada[20] = 0x44;
    const Caso casos[] = {
        {"vazio", ""},
        {"outro formato", "RIFF....WAVEfmt "},
        {"cortado no índice", bom.substr(0, 50)},
        {"cortado nas amostras", bom.substr(0, bom.size() - 100)},
        {"sobra no fim", bom + "x"},
        {"marca fora", marcasFora},
        {"fronteira fora", fronteiraFora},
        {"taxa errada", taxaErrada},
    };
    for (const auto& c : casos) {
        psola::Banco ruim;
        std::string e;
        EXPECT_FALSE(psola::leBancoMemoria(c.dados, ruim, e)) << c.nome;
        EXPECT_FALSE(e.empty()) << c.nome;
    }
    EXPECT_FALSE(psola::leBanco(pastaTemporaria() + "/nao-existe", lido, erro));
}

// --- a ligação ------------------------------------------------------------------------------

std::vector<int16_t> leTudo() {
    std::vector<int16_t> x;
    short buf[4000];
    int n;
    while ((n = read_MBR(buf, 4000)) > 0) x.insert(x.end(), buf, buf + n);
    return x;
}

class Ligacao : public ::testing::Test {
protected:
    void SetUp() override {
        pastaTemporaria();
        definePastasMbrola({});
        defineProgramaMbrola("");
        ASSERT_TRUE(carregaMbrola());
    }
    void TearDown() override {
        liberaMbrola();
        definePastasMbrola({});
        defineProgramaMbrola("");
    }
};

TEST_F(Ligacao, OsVinteETresPontosDeEntrada) {
    const void* pontos[] = {reinterpret_cast<const void*>(init_MBR), reinterpret_cast<const void*>(init_rename_MBR),
                            reinterpret_cast<const void*>(write_MBR), reinterpret_cast<const void*>(flush_MBR),
                            reinterpret_cast<const void*>(read_MBR), reinterpret_cast<const void*>(readtype_MBR),
                            reinterpret_cast<const void*>(close_MBR), reinterpret_cast<const void*>(reset_MBR),
                            reinterpret_cast<const void*>(lastError_MBR), reinterpret_cast<const void*>(lastErrorStr_MBR),
                            reinterpret_cast<const void*>(setNoError_MBR), reinterpret_cast<const void*>(getNoError_MBR),
                            reinterpret_cast<const void*>(setFreq_MBR), reinterpret_cast<const void*>(getFreq_MBR),
                            reinterpret_cast<const void*>(setVolumeRatio_MBR),
                            reinterpret_cast<const void*>(getVolumeRatio_MBR), reinterpret_cast<const void*>(getVersion_MBR),
                            reinterpret_cast<const void*>(getDatabaseInfo_MBR), reinterpret_cast<const void*>(setParser_MBR),
                            reinterpret_cast<const void*>(init_Phone), reinterpret_cast<const void*>(reset_Phone),
                            reinterpret_cast<const void*>(close_Phone), reinterpret_cast<const void*>(appendf0_Phone)};
    for (const void* p : pontos) EXPECT_NE(p, nullptr);
    liberaMbrola();
    EXPECT_FALSE(mbrolaCarregada());
    EXPECT_EQ(init_MBR, nullptr);
    EXPECT_EQ(appendf0_Phone, nullptr);
}

TEST_F(Ligacao, Substituto) {
    ASSERT_EQ(init_MBR(arquivoKitWin("br4").c_str()), 0);
    EXPECT_EQ(sintetizadorMbrola(), "substituto");
    setNoError_MBR(1);
    EXPECT_EQ(write_MBR("_ 50\r\na 200 50 120\r\n_ 50\r\n"), 0);
    EXPECT_EQ(lastError_MBR(), 0);
    EXPECT_EQ(flush_MBR(), 0);
    std::vector<int16_t> x = leTudo();
    EXPECT_EQ(x.size(), 300u * 16);
    EXPECT_NEAR(tomEm(x, 16000, 150), 120, 6);
    // uma linha errada é erro; o reset limpa
    EXPECT_NE(write_MBR("a xx\r\n"), 0);
    EXPECT_NE(lastError_MBR(), 0);
    char texto[100];
    EXPECT_GT(lastErrorStr_MBR(texto, sizeof texto), 0);
    reset_MBR();
    EXPECT_EQ(lastError_MBR(), 0);
    write_MBR("a 100\r\n");
    reset_MBR();  // o que estava escrito cai
    write_MBR("a 50\r\n");
    flush_MBR();
    EXPECT_EQ(leTudo().size(), 800u);
    close_MBR();
    EXPECT_EQ(sintetizadorMbrola(), "");
    // banco que não existe
    EXPECT_LT(init_MBR("c:\\nao\\existe\\br4"), 0);
}

// O MBROLA de verdade (mbrola e mbrola-br4 do Debian, contrib e non-free;
// ./instala.sh testes os instala).
TEST_F(Ligacao, MbrolaDeVerdade) {
    const std::string banco = bancoMbrolaRegistrado("BR4");
    ASSERT_FALSE(banco.empty()) << "instale mbrola e mbrola-br4: ./instala.sh testes";
    EXPECT_EQ(caminhoHost(banco), "/usr/share/mbrola/br4/br4");
    ASSERT_EQ(init_MBR(banco.c_str()), 0);
    EXPECT_EQ(sintetizadorMbrola(), "mbrola");
    setNoError_MBR(1);
    // a br4 é uma voz feminina: o tom pedido perto do dela
    EXPECT_EQ(write_MBR("_ 50\r\na 200 50 220\r\n"), 0);
    EXPECT_EQ(write_MBR("_ 50\r\n"), 0);
    EXPECT_EQ(flush_MBR(), 0);
    std::vector<int16_t> x = leTudo();
    EXPECT_NEAR(x.size() / 16.0, 300, 10);
    EXPECT_NEAR(tomEm(x, 16000, 150), 220, 11);
    EXPECT_EQ(lastError_MBR(), 0);
    // um fonema que a br4 não tem não para o MBROLA (setNoError)
    write_MBR("_ 50\r\nqq 100\r\na 100\r\n_ 50\r\n");
    flush_MBR();
    EXPECT_NEAR(leTudo().size() / 16.0, 300, 15);
    // uma frase pela metade é descartada pelo reset
    write_MBR("a 100\r\nk 100\r\n");
    EXPECT_EQ(reset_MBR(), 0);
    write_MBR("_ 20\r\na 100\r\n_ 20\r\n");
    flush_MBR();
    EXPECT_NEAR(leTudo().size() / 16.0, 140, 10);
    close_MBR();
    // o nosso banco vai para o substituto mesmo com o mbrola instalado
    ASSERT_EQ(init_MBR(arquivoKitWin("br4").c_str()), 0);
    EXPECT_EQ(sintetizadorMbrola(), "substituto");
    // um arquivo que não é banco nenhum: o mbrola não abre
    close_MBR();
    const std::string lixo = pastaTemporaria() + "/lixo.bin";
    escreveArquivoHost(lixo, std::string(1000, 'x'));
    EXPECT_LT(init_MBR(caminhoWindows(lixo).c_str()), 0);
}

TEST_F(Ligacao, RegistroDosBancos) {
    const std::string pastas = pastaTemporaria() + "/vozes";
    escreveArquivoHost(pastas + "/xx9/xx9", "banco");
    escreveArquivoHost(pastas + "/yy1", "banco");
    definePastasMbrola({pastas});
    // sem o programa mbrola não há banco registrado
    defineProgramaMbrola(pastaTemporaria() + "/sem-mbrola");
    EXPECT_EQ(bancoMbrolaRegistrado("xx9"), "");
    const std::string programa = pastaTemporaria() + "/bin/mbrola";
    escreveArquivoHost(programa, "#!/bin/sh\n");
    chmod(programa.c_str(), 0755);
    defineProgramaMbrola(programa);
    EXPECT_EQ(caminhoHost(bancoMbrolaRegistrado("XX9")), pastas + "/xx9/xx9");
    EXPECT_EQ(caminhoHost(bancoMbrolaRegistrado("yy1")), pastas + "/yy1");
    EXPECT_EQ(bancoMbrolaRegistrado("zz"), "");
    EXPECT_EQ(bancoMbrolaRegistrado("../xx9"), "");  // um nome, não um caminho
    EXPECT_EQ(bancoMbrolaRegistrado(""), "");
}

}  // namespace
