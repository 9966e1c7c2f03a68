// uttsMarela: o motor português de texto para fala. Partida e parada, as
// operações públicas, o laço de síntese (MBROLA ou o substituto) e o
// adaptador pelo qual o despachante de servidores de fala o usa (tipo 3).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Último erro de partida (vazio quando não houve).
extern char ttsErro[256];

bool ttsInicia(const std::string& banco, const std::string& regras, const std::string& excecoes,
               const std::string& difones, const std::string& prosodia, const std::string& abreviaturas);
void ttsDefineSaida(const std::string& arquivo);
void ttsAjusta(double fatorTom, double fatorDuracao);
bool ttsFala(std::string_view texto);
void ttsPara();
bool ttsFalando();
void ttsTermina();

// O adaptador do despachante (tipo 3).
bool marelaInicia(int voz, int velocidade, int tom, const std::string& arquivo);
void marelaFala(std::string_view texto);
bool marelaFalando();
void marelaPara();
void marelaTermina();

// As linhas de fonema do MBROLA de um texto (normalização, entoação, regras e
// prosódia), sem síntese. Exige as regras carregadas.
std::vector<std::string> linhasFonemas(std::string_view texto);
// As configurações de MARELATTS em uso (lidas uma vez).
struct ConfigMarela {
    std::string banco, pasta, base;
};
const ConfigMarela& configMarela();

// --- testes e medidas ----------------------------------------------------------------
// Chamada a cada imagem entregue ao tocador (bytes de amostras).
void defineAoEntregarMotor(void (*aoEntregar)(size_t bytes));
// Esquece as configurações lidas e volta o motor ao estado inicial.
void reiniciaMarela();
