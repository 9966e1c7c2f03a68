// Apoio dos testes do motor português: drive C: e configurações num lugar
// temporário, os arquivos do kit do motor, e medidas simples de som (tom por
// autocorrelação, trecho com som) feitas aqui, sem o código testado.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Pasta temporária do processo: C: em PASTA/c, configurações em PASTA/config.
const std::string& pastaTemporaria();
void escreveArquivoHost(const std::string& caminhoHost, const std::string& conteudo);
std::string leArquivoHost(const std::string& caminhoHost);
void escreveOuvira(const std::string& conteudo);
// Pasta do kit do motor na construção (build/c/ovbase/marelatts).
std::string pastaKitMotor();
// Um arquivo do kit como caminho Windows ("Z:\...").
std::string arquivoKitWin(const std::string& nome);

// Amostras de 16 bits de um WAV canônico (e a taxa dele).
struct Som {
    uint32_t taxa = 0;
    std::vector<int16_t> amostras;
    uint32_t tamanhoDeclarado = 0;  // campo "data" do cabeçalho
};
Som leWav(const std::string& caminhoHost);

// Tom (Hz) de uma janela de ms milissegundos centrada em t ms; 0 sem voz.
double tomEm(const std::vector<int16_t>& x, uint32_t taxa, double t, double ms = 30);
// Do primeiro ao último quadro de 5 ms com som (acima de 5 % do quadro mais forte), em ms.
double duracaoComSom(const std::vector<int16_t>& x, uint32_t taxa);
