// Apoio dos testes do tocador de mídia: sons de teste feitos pelo GStreamer,
// a rádio de teste (servidor_midia.py em 127.0.0.1), a espera pelos avisos e
// a análise das amostras do WAV gravado pela saída arquivo.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/mci.h"
#include "automation/midia.h"
#include "automation/radio.h"
#include "tests/som/apoio.h"

// Roda um pipeline gst-launch até o fim (para gerar arquivos de teste).
bool rodaPipeline(const std::string& descricao);
// Pasta com os sons de teste (criados na primeira chamada):
//   tom500.wav (1 s), tom1000.mp3 (2 s), tom1500.ogg (1 s, título "FaixaOgg"),
//   tom2000.flac (1 s), tom800.aac (1 s), longo.wav (6 s de 700 Hz), radio.mp3 e radio.ogg
//   (1000 Hz, para as transmissões).
const std::string& pastaSonsTeste();

// A rádio de teste: inicia na primeira chamada, morta no fim do processo.
int portaRadio();
std::string enderecoRadio(const std::string& caminho);  // "http://127.0.0.1:N" + caminho
// A mesma rádio por HTTPS, com um certificado de uma autoridade de teste.
int portaRadioTls();
// As autoridades de teste (PEM): a que assinou o certificado e uma outra.
std::string autoridadeRadio();
std::string outraAutoridade();
// Uma porta em que ninguém escuta.
int portaFechada();
// Um servidor HTTP simples de uma pasta em 127.0.0.1 (python3 -m http.server),
// morto com o objeto (e com o teste, se ele cair). porta 0: não subiu.
struct ServidorPasta {
    explicit ServidorPasta(const std::string& pasta);
    ~ServidorPasta();
    ServidorPasta(const ServidorPasta&) = delete;
    ServidorPasta& operator=(const ServidorPasta&) = delete;
    pid_t pid = -1;
    int porta = 0;
};

// Espera (drenando as mensagens) um aviso do tipo; os outros vão para vistos.
bool esperaAviso(TipoAvisoMidia tipo, int ms, std::string* texto = nullptr, std::vector<AvisoMidia>* vistos = nullptr);
// Drena as mensagens por ms milissegundos.
void bombeia(int ms);

// Análise de um trecho de amostras mono a 22050 Hz.
double rms(const std::vector<int16_t>& s, size_t de, size_t ate);
// Frequência pelos cruzamentos por zero (de negativo para não negativo).
double frequencia(const std::vector<int16_t>& s, size_t de, size_t ate);
// Amostras em que o som passa do limiar (trechos com som).
size_t amostrasComSom(const std::vector<int16_t>& s, int limiar = 1000);
// Do primeiro ao último som (acima do limiar) a partir de de: [inicio, fim).
std::pair<size_t, size_t> trechoComSom(const std::vector<int16_t>& s, size_t de = 0, int limiar = 1000);
// O maior trecho sem silêncio (nenhuma sequência de "folga" amostras abaixo do
// limiar): o som de um dispositivo que ficou sem dados por um instante.
std::pair<size_t, size_t> maiorTrechoContinuo(const std::vector<int16_t>& s, size_t folga = 64, int limiar = 1000);

// Base: saída arquivo num WAV novo; o tocador e seus limites zerados no fim.
class TesteMidia : public TesteSom {
protected:
    std::string wav = pastaTemporaria() + "/midia.wav";
    void SetUp() override;
    void TearDown() override;
    std::vector<int16_t> amostras();
};
