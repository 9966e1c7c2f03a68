// O MPRIS nos programas de verdade, numa sessão D-Bus própria: a rádio do
// relatório no redato controlada pelo playerctl (o som no WAV da saída
// arquivo, o volume no Ouvira.ini), o rotix com um redato filho (dois
// tocadores, o segundo com outro nome) e um programa sem barramento de
// sessão, que segue sem dizer nada.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "tests/frentes/apoio.h"
#include "tests/mpris/clientes.h"
#include "tests/redato/processo.h"
#include "tests/redato/tomNoWav.h"

namespace {

namespace t = tecla;

const std::vector<std::string> semPai = {"SINTONIZA_CONSOLE=", "SINTONIZA_AUDIO=", "SINTONIZA_RAIZ=",
                                         "SINTONIZA_REGISTRO=", "SINTONIZA_LEITOR=", "DISPLAY="};

Resposta playerctl(std::vector<std::string> args, const std::string& tocador = "sintoniza") {
    args.insert(args.begin(), {"playerctl", "-p", tocador});
    return rodaCliente(args);
}

std::vector<std::string> tocadores() { return linhasDe(rodaCliente({"playerctl", "-l"}).saida); }

void dorme(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

class MprisNosProgramas : public ::testing::Test {
protected:
    void SetUp() override {
        static int n = 0;
        pasta = pastaTemporaria() + "/programa-" + std::to_string(++n);
        registro = pasta + "/registro.txt";
        wav = pasta + "/som.wav";
        executa({"mkdir", "-p", pasta + "/c", pasta + "/config/Ouvira"});
        // os títulos da transmissão não são ditos: no WAV fica só o tom da rádio
        std::ofstream(pasta + "/config/Ouvira/Ouvira.ini") << "[SINTONIZA]\r\nFALATITULOS=N\r\n";
    }
    // O redato mostrando um relatório com uma rádio, já tocando (Enter nela).
    std::unique_ptr<ProgramaTexto> redatoTocando(int porta, std::vector<std::string> ambiente = {}) {
        std::ofstream(pasta + "/radios.info", std::ios::binary)
            << "Teste\r\n\r\n1. Esta\xE7\xE3o Um\r\nCuritiba\r\nRock\r\n+\r\nhttp://127.0.0.1:" << porta
            << "/radio.mp3\r\n";
        ambiente.insert(ambiente.begin(), semPai.begin(), semPai.end());
        ambiente.push_back("XDG_CONFIG_HOME=" + pasta + "/config");
        auto p = std::make_unique<ProgramaTexto>(
            std::vector<std::string>{REDATO, "--console=texto", "--audio=arquivo:" + wav, "--raiz=" + pasta + "/c",
                                     "--registro=" + registro, pasta + "/radios.info"},
            ambiente, registro, "");
        EXPECT_TRUE(p->esperaRegistro("fala: Teste", 1, 20000)) << leArquivo(registro);
        p->tecla(t::ctrlAbaixo);
        p->envia(t::enter);
        EXPECT_TRUE(p->esperaRegistro("fala: Estação Um", 1, 20000)) << leArquivo(registro);
        return p;
    }
    std::string pasta, registro, wav;
};

TEST_F(MprisNosProgramas, PlayerctlControlaARadioDoRedato) {
    RadioDeTeste radio(pasta);
    ASSERT_GT(radio.porta(), 0);
    auto p = redatoTocando(radio.porta());
    ASSERT_TRUE(aguarda([] { return playerctl({"status"}).saida == "Playing"; })) << leArquivo(registro);
    EXPECT_EQ(playerctl({"metadata", "artist"}).saida, "Estação Um");
    dorme(1500);
    int antes = decimosDeTom(wav);
    EXPECT_GT(antes, 5) << "a rádio não tocou";

    // pause: o tom para no WAV; play: volta
    ASSERT_EQ(playerctl({"pause"}).codigo, 0);
    ASSERT_TRUE(aguarda([] { return playerctl({"status"}).saida == "Paused"; }));
    int pausou = decimosDeTom(wav);
    dorme(1500);
    int pausado = decimosDeTom(wav);
    EXPECT_LE(pausado - pausou, 1) << "som durante a pausa";
    ASSERT_EQ(playerctl({"play"}).codigo, 0);
    ASSERT_TRUE(aguarda([] { return playerctl({"status"}).saida == "Playing"; }));
    dorme(2000);
    EXPECT_GE(decimosDeTom(wav) - pausado, 10) << "o som não voltou";

    // o volume escrito chega à rádio do programa, que o guarda no Ouvira.ini
    ASSERT_EQ(playerctl({"volume", "0.4"}).codigo, 0);
    EXPECT_TRUE(aguarda([&] { return leArquivo(pasta + "/config/Ouvira/Ouvira.ini").find("VOLUME=40") !=
                                     std::string::npos; }))
        << leArquivo(pasta + "/config/Ouvira/Ouvira.ini");
    EXPECT_DOUBLE_EQ(std::strtod(playerctl({"volume"}).saida.c_str(), nullptr), 0.4);

    // o fim do programa solta o nome
    p->envia(t::esc);
    int st = p->termina();
    ASSERT_TRUE(WIFEXITED(st)) << leArquivo(registro);
    EXPECT_EQ(WEXITSTATUS(st), 0);
    EXPECT_TRUE(tocadores().empty()) << ::testing::PrintToString(tocadores());
}

// O rotix é um tocador; o redato que ele executa é outro, com o nome da sua instância.
TEST_F(MprisNosProgramas, RotixEORedatoFilhoSaoDoisTocadores) {
    std::ofstream(pasta + "/c/rel.txt", std::ios::binary) << "Primeira linha\r\n";
    std::ofstream(pasta + "/s.cmd", std::ios::binary)
        << "executa \"" << REDATO << " /L c:\\rel.txt\"\r\nescreve \"depois\"\r\nespera ms 3000\r\n";
    std::vector<std::string> ambiente = semPai;
    ambiente.push_back("XDG_CONFIG_HOME=" + pasta + "/config");
    ProgramaTexto p({ROTIX, "--console=texto", "--audio=nulo", "--raiz=" + pasta + "/c", "--registro=" + registro,
                     pasta + "/s.cmd"},
                    ambiente, registro, "");
    ASSERT_TRUE(p.esperaRegistro("fala: Primeira", 1, 20000)) << leArquivo(registro);
    std::vector<std::string> lista;
    EXPECT_TRUE(aguarda([&] {
        lista = tocadores();
        return lista.size() == 2;
    }))
        << ::testing::PrintToString(lista);
    ASSERT_EQ(lista.size(), 2u);
    std::sort(lista.begin(), lista.end());
    EXPECT_EQ(lista[0], "sintoniza");
    EXPECT_EQ(lista[1].rfind("sintoniza.instance", 0), 0u);
    EXPECT_EQ(playerctl({"status"}, lista[1]).saida, "Stopped");
    p.tecla(t::esc);
    ASSERT_TRUE(p.esperaRegistro("escreve: depois", 1)) << leArquivo(registro);
    // o redato saiu: fica só o rotix, que ainda espera
    EXPECT_TRUE(aguarda([] { return tocadores() == std::vector<std::string>{"sintoniza"}; }))
        << ::testing::PrintToString(tocadores());
    int st = p.termina();
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 0);
}

// DBUS_SESSION_BUS_ADDRESS apontando para nada: a rádio toca, o registro
// diz por que não há MPRIS, e nada disso é dito nem escrito.
TEST_F(MprisNosProgramas, SemBarramentoARadioTocaENadaEDito) {
    RadioDeTeste radio(pasta);
    ASSERT_GT(radio.porta(), 0);
    auto p = redatoTocando(radio.porta(), {"DBUS_SESSION_BUS_ADDRESS=unix:path=" + pasta + "/nada"});
    ASSERT_TRUE(p->esperaRegistro("mpris: sem barramento de sessão", 1)) << leArquivo(registro);
    dorme(1500);
    EXPECT_GT(decimosDeTom(wav), 5);
    p->envia(t::esc);
    int st = p->termina();
    ASSERT_TRUE(WIFEXITED(st)) << leArquivo(registro);
    EXPECT_EQ(WEXITSTATUS(st), 0);
    for (const auto& l : p->registro()) {
        if (l.rfind("fala: ", 0) != 0 && l.rfind("escreve: ", 0) != 0) continue;
        for (const char* palavra : {"barramento", "MPRIS", "D-Bus", "sessão"})
            EXPECT_EQ(l.find(palavra), std::string::npos) << l;
    }
    EXPECT_TRUE(tocadores().empty());
}

}  // namespace
