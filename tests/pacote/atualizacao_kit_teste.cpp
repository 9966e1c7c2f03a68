// O kit da voz chega ao drive C: do usuário e é atualizado quando a instalação
// muda: o que o usuário não mexeu vem novo, o que ele trocou fica.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "platform/caminhos/caminhos.h"
#include "tts/kitVoz.h"

namespace fs = std::filesystem;

namespace {

std::string le(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void grava(const fs::path& p, const std::string& conteudo) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << conteudo;
}

// Um arquivo com a hora dada (segundos a partir de agora).
void gravaEm(const fs::path& p, const std::string& conteudo, int segundos) {
    grava(p, conteudo);
    fs::last_write_time(p, fs::file_time_type::clock::now() + std::chrono::seconds(segundos));
}

class AtualizaKit : public ::testing::Test {
protected:
    void SetUp() override {
        char modelo[] = "/tmp/sintoniza-kit-XXXXXX";
        base = mkdtemp(modelo);
        origem = base / "instalado";
        drive = base / "home" / "c";
        ASSERT_TRUE(defineRaiz(drive.string()));
        setenv("SINTONIZA_KIT", origem.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("SINTONIZA_KIT");
        defineRaiz("");
        fs::remove_all(base);
    }
    // A instalação na versão dada: cada arquivo do kit com o seu conteúdo.
    void instala(const std::string& versao, const std::map<std::string, std::string>& arquivos, int segundos = 0) {
        fs::remove_all(origem);
        gravaEm(origem / "ovbase/som/kit.versao", versao + "\n", segundos);
        for (const auto& [rel, conteudo] : arquivos) gravaEm(origem / rel, conteudo, segundos);
    }
    std::string noDrive(const std::string& rel) { return le(drive / rel); }

    fs::path base, origem, drive;
};

const std::map<std::string, std::string> kit1 = {
    {"ovbase/som/letras/_65.wav", "A versão 1"},
    {"ovbase/som/letras/_66.wav", "B versão 1"},
    {"ovbase/som/difones/DIFONES2.IND", "índice 1"},
    {"ovbase/som/letras/velho.wav", "sai na versão 2"},
    {"ovbase/som/letras/saiMasFoiTrocado.wav", "sai na versão 2"},
    {"sintoniza/som/ok.wav", "ok 1"},
    // pasta que outra etapa da construção acrescenta ao kit
    {"ovbase/motor/portug.nrl", "regras 1"},
};

const std::map<std::string, std::string> kit2 = {
    {"ovbase/som/letras/_65.wav", "A versão 2"},
    {"ovbase/som/letras/_66.wav", "B versão 2"},
    {"ovbase/som/difones/DIFONES2.IND", "índice 2"},
    {"sintoniza/som/ok.wav", "ok 2"},
    {"ovbase/motor/portug.nrl", "regras 2"},
    {"ovbase/som/letras/novo.wav", "novo na versão 2"},
};

TEST_F(AtualizaKit, PrimeiraVezCopiaAPastaInteiraSemElos) {
    instala("v1", kit1);
    fs::create_symlink("/etc/passwd", origem / "ovbase/elo");
    ASSERT_TRUE(instalaKitVoz());
    for (const auto& [rel, conteudo] : kit1) EXPECT_EQ(noDrive(rel), conteudo) << rel;
    EXPECT_EQ(noDrive("ovbase/som/kit.versao"), "v1\n");
    EXPECT_FALSE(fs::exists(fs::symlink_status(drive / "ovbase/elo")));
    // nada de arquivos temporários da cópia
    for (const auto& e : fs::recursive_directory_iterator(drive))
        EXPECT_EQ(e.path().string().find(".kit-novo"), std::string::npos) << e.path();
}

TEST_F(AtualizaKit, VersaoNovaTrocaSoOQueOUsuarioNaoMexeu) {
    instala("v1", kit1);
    ASSERT_TRUE(instalaKitVoz());
    // o usuário grava a sua letra B, estraga o banco, apaga um aviso, põe um som
    // seu e troca um arquivo que a versão 2 tira do kit
    grava(drive / "ovbase/som/letras/_66.wav", "minha letra B");
    grava(drive / "ovbase/som/difones/DIFONES2.IND", "estragado");
    fs::remove(drive / "sintoniza/som/ok.wav");
    grava(drive / "sintoniza/som/meu.wav", "meu som");
    grava(drive / "ovbase/som/letras/saiMasFoiTrocado.wav", "meu");
    // um manifesto adulterado não apaga nada fora do drive: a linha de um
    // arquivo que sai do kit, apontada para um igual fora dele
    grava(base / "home/fora.wav", "sai na versão 2");
    std::string manifesto = noDrive("ovbase/som/kit.arquivos");
    size_t linha = manifesto.find(" ovbase/som/letras/velho.wav\n");
    ASSERT_GE(linha, 16u);
    { std::ofstream(drive / "ovbase/som/kit.arquivos", std::ios::app) << manifesto.substr(linha - 16, 16) << " ../fora.wav\n"; }

    instala("v2", kit2, 10);
    ASSERT_TRUE(instalaKitVoz());
    EXPECT_EQ(noDrive("ovbase/som/letras/_65.wav"), "A versão 2");
    EXPECT_EQ(noDrive("ovbase/som/letras/_66.wav"), "minha letra B");
    EXPECT_EQ(noDrive("ovbase/som/difones/DIFONES2.IND"), "índice 2");  // casa com as regras novas
    EXPECT_EQ(noDrive("sintoniza/som/ok.wav"), "ok 2");
    EXPECT_EQ(noDrive("ovbase/motor/portug.nrl"), "regras 2");
    EXPECT_EQ(noDrive("ovbase/som/letras/novo.wav"), "novo na versão 2");
    EXPECT_EQ(noDrive("sintoniza/som/meu.wav"), "meu som");
    EXPECT_FALSE(fs::exists(drive / "ovbase/som/letras/velho.wav"));
    EXPECT_EQ(noDrive("ovbase/som/letras/saiMasFoiTrocado.wav"), "meu");
    EXPECT_EQ(le(base / "home/fora.wav"), "sai na versão 2");
    EXPECT_EQ(noDrive("ovbase/som/kit.versao"), "v2\n");

    // a gravação do usuário continua dele na versão seguinte
    auto kit3 = kit2;
    kit3["ovbase/som/letras/_66.wav"] = "B versão 3";
    instala("v3", kit3, 20);
    ASSERT_TRUE(instalaKitVoz());
    EXPECT_EQ(noDrive("ovbase/som/letras/_66.wav"), "minha letra B");
}

TEST_F(AtualizaKit, ArquivoNovoNaMesmaVersaoDaVozTambemChega) {
    // um pacote refeito muda um arquivo que o gera-voz não marca
    instala("v1", kit1);
    ASSERT_TRUE(instalaKitVoz());
    auto refeito = kit1;
    refeito["ovbase/motor/portug.nrl"] = "regras 1b";
    instala("v1", refeito, 10);
    ASSERT_TRUE(instalaKitVoz());
    EXPECT_EQ(noDrive("ovbase/motor/portug.nrl"), "regras 1b");
}

TEST_F(AtualizaKit, DriveDeAntesDoManifestoGuardaOQueMudouDepoisDaMarca) {
    // como as versões anteriores deixavam o drive: a cópia, e a marca por último
    for (const auto& [rel, conteudo] : kit1) gravaEm(drive / rel, conteudo, -100);
    gravaEm(drive / "ovbase/som/kit.versao", "v1\n", -90);
    gravaEm(drive / "ovbase/som/letras/_66.wav", "minha letra B", -10);
    // um elo do usuário para um arquivo fora do drive, com o conteúdo antigo do
    // kit: o elo é trocado, o arquivo para onde ele aponta não
    grava(base / "home/letraA.wav", "A versão 1");
    fs::remove(drive / "ovbase/som/letras/_65.wav");
    fs::create_symlink(base / "home/letraA.wav", drive / "ovbase/som/letras/_65.wav");
    fs::last_write_time(base / "home/letraA.wav", fs::file_time_type::clock::now() - std::chrono::seconds(100));

    instala("v2", kit2);
    ASSERT_TRUE(instalaKitVoz());
    EXPECT_EQ(noDrive("ovbase/som/letras/_65.wav"), "A versão 2");
    EXPECT_FALSE(fs::is_symlink(drive / "ovbase/som/letras/_65.wav"));
    EXPECT_EQ(le(base / "home/letraA.wav"), "A versão 1");
    EXPECT_EQ(noDrive("ovbase/som/letras/_66.wav"), "minha letra B");
    EXPECT_EQ(noDrive("sintoniza/som/ok.wav"), "ok 2");
    EXPECT_TRUE(fs::exists(drive / "ovbase/som/kit.arquivos"));
}

TEST_F(AtualizaKit, SemOrigemValeOKitQueODriveJaTem) {
    setenv("SINTONIZA_KIT", (base / "nenhum").c_str(), 1);
    EXPECT_FALSE(instalaKitVoz());
    grava(drive / "ovbase/som/kit.versao", "v1\n");
    EXPECT_TRUE(instalaKitVoz());
}

}  // namespace

namespace {

TEST_F(AtualizaKit, ComAImpressaoDaConstrucaoAPartidaSoComparaAImpressao) {
    instala("v1", kit1);
    ASSERT_TRUE(gravaImpressaoKit(origem.string()));
    ASSERT_TRUE(instalaKitVoz());
    for (const auto& [rel, conteudo] : kit1) EXPECT_EQ(noDrive(rel), conteudo) << rel;
    EXPECT_FALSE(fs::exists(drive / "ovbase/som/kit.impressao"));  // é da origem, não do drive
    // um arquivo mudado sem impressão nova: a partida não olha os arquivos
    gravaEm(origem / "sintoniza/som/ok.wav", "ok refeito", 10);
    ASSERT_TRUE(instalaKitVoz());
    EXPECT_EQ(noDrive("sintoniza/som/ok.wav"), "ok 1");
    // a construção grava a impressão nova: o arquivo chega
    auto antes = fs::last_write_time(origem / "ovbase/som/kit.impressao");
    ASSERT_TRUE(gravaImpressaoKit(origem.string()));
    ASSERT_TRUE(instalaKitVoz());
    EXPECT_EQ(noDrive("sintoniza/som/ok.wav"), "ok refeito");
    // sem mudança no kit, a impressão não é regravada
    auto depois = fs::last_write_time(origem / "ovbase/som/kit.impressao");
    EXPECT_NE(antes, depois);
    ASSERT_TRUE(gravaImpressaoKit(origem.string()));
    EXPECT_EQ(fs::last_write_time(origem / "ovbase/som/kit.impressao"), depois);
    EXPECT_FALSE(gravaImpressaoKit((base / "sem-kit").string()));
}

}  // namespace
