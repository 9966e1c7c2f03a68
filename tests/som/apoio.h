// Apoio dos testes de som: uma raiz C: e uma pasta de configurações
// temporárias, a frente texto, arquivos WAV de teste e o rastro dos blocos.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/audio.h"

// Pasta temporária do processo (criada na primeira chamada).
const std::string& pastaTemporaria();

// Escreve bytes num caminho Windows (C:\...), criando as pastas.
void escreveArquivoWin(const std::string& caminhoWin, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> leArquivoHost(const std::string& caminhoHost);
// Ouvira.ini com SAIDADEAUDIO (nas duas pastas que as construções leem).
void defineSaidaDeAudio(const std::string& valor);

// Amostras de 8 bits que nunca valem 128 (o silêncio): i -> 1..250 em ciclo.
std::vector<uint8_t> padrao8(size_t n, int deslocamento = 0);
// Senoide mono de 16 bits (little-endian).
std::vector<uint8_t> senoide16(size_t amostras, double frequencia, int taxa, double amplitude = 20000);
// Onda periódica de 8 bits com um pico por período (para o encurtamento).
std::vector<uint8_t> pulsos8(size_t n, size_t periodo);

// Tamanhos dos blocos rastreados e a soma deles.
std::vector<size_t> tamanhos(const std::vector<BlocoEntregue>& blocos);
size_t totalBytes(const std::vector<BlocoEntregue>& blocos);

// Cabeçalho de um WAV de 16 bits mono a 22050 Hz gravado pela saída arquivo.
struct WavGravado {
    bool valido = false;
    std::vector<int16_t> amostras;
};
WavGravado leWavGravado(const std::string& caminhoHost);

// Base dos testes: frente texto, saída escolhida, rastro ligado, tocador zerado.
class TesteSom : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Troca a saída (opcoes().audio) e zera o tocador.
    void usaSaida(const std::string& saida);
};
