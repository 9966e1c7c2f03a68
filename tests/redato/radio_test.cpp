// Enter numa rádio do relatório toca a transmissão (uma rádio de teste em
// 127.0.0.1 manda um tom de 1000 Hz sem fim, com títulos); o som vai para o
// mesmo WAV da fala. A rádio segue tocando enquanto o usuário anda; Ctrl+P a
// para; uma rádio que não conecta é dita; Esc sai com ela tocando.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <thread>

#include "tests/frentes/apoio.h"
#include "tests/redato/processo.h"
#include "tests/redato/tomNoWav.h"

namespace {

namespace t = tecla;

TEST(RadioNoRedato, EnterTocaAndaParaEDizOQueNaoConecta) {
    std::string pasta = pastaTemporaria() + "/radio";
    executa({"mkdir", "-p", pasta + "/c"});
    RadioDeTeste radio(pasta);
    ASSERT_GT(radio.porta(), 0);
    std::ofstream(pasta + "/radios.info", std::ios::binary)
        << "Teste\r\n\r\n1. Esta\xE7\xE3o Um\r\nCuritiba\r\nRock\r\n+\r\nhttp://127.0.0.1:" << radio.porta()
        << "/radio.mp3\r\n\r\n2. Sem Conex\xE3o\r\nNatal\r\nJazz\r\n+\r\nhttp://127.0.0.1:1/radio.mp3\r\n";
    std::string registro = pasta + "/registro.txt", wav = pasta + "/som.wav";
    ProgramaTexto p({REDATO, "--console=texto", "--audio=arquivo:" + wav, "--raiz=" + pasta + "/c",
                     "--registro=" + registro, pasta + "/radios.info"},
                    {"SINTONIZA_CONSOLE=", "SINTONIZA_AUDIO=", "SINTONIZA_RAIZ=", "SINTONIZA_REGISTRO=",
                     "SINTONIZA_LEITOR=", "DISPLAY="},
                    registro, "");
    auto falou = [&](const std::string& texto, size_t vezes = 1) {
        return p.esperaRegistro("fala: " + texto, vezes, 20000);
    };
    ASSERT_TRUE(falou("Teste"));
    p.tecla(t::ctrlAbaixo);
    p.tecla(t::abaixo);  // Enter em qualquer linha da rádio
    p.envia(t::enter);
    ASSERT_TRUE(falou("Estação Um")) << leArquivo(registro);
    // o título da transmissão é dito; a rádio segue tocando enquanto o usuário anda
    ASSERT_TRUE(falou("Faixa ")) << leArquivo(registro);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    p.envia(t::abaixo);
    ASSERT_TRUE(falou("Rock", 2));
    p.envia(t::ctrl('p'));
    ASSERT_TRUE(falou("Rádio parada."));
    p.envia(t::ctrl('p'));
    ASSERT_TRUE(falou("Nenhuma rádio tocando."));
    // uma rádio que não conecta
    p.envia(t::ctrlAbaixo);
    ASSERT_TRUE(falou("2. Sem Conexão"));
    p.envia(t::enter);
    ASSERT_TRUE(falou("Não foi possível conectar à rádio.")) << leArquivo(registro);
    p.envia(t::ctrlAcima);
    ASSERT_TRUE(falou("1. Estação Um", 2));
    size_t titulos = 0;
    for (const auto& l : p.registro()) titulos += l.rfind("fala: Faixa ", 0) == 0;
    p.envia(t::enter);
    ASSERT_TRUE(falou("Estação Um", 2));
    ASSERT_TRUE(falou("Faixa ", titulos + 1)) << leArquivo(registro);
    // Esc sai com a rádio tocando (o fim do programa a cala)
    p.envia(t::esc);
    int st = p.termina();
    ASSERT_TRUE(WIFEXITED(st)) << leArquivo(registro);
    EXPECT_EQ(WEXITSTATUS(st), 0);
    // mais de um segundo de tom no WAV da fala
    EXPECT_GT(decimosDeTom(wav), 10);
}

}  // namespace
