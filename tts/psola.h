// psola: o sintetizador substituto do MBROLA. Lê as mesmas linhas de fonema
// (fonema, duração em ms, pares de posição em % e frequência em Hz) e junta
// difones com sobreposição e soma síncrona ao período (TD-PSOLA), seguindo as
// durações e a curva de tom. Os difones vêm de um banco próprio, cortado na
// construção do áudio do espeak-ng (ferramenta corta-difones).
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace psola {

constexpr uint32_t taxaBanco = 16000;
constexpr uint32_t marcaVozeada = 0x80000000u;  // bit alto da marca: período vozeado

struct Difone {
    std::string primeiro, segundo;
    uint32_t inicio = 0;       // primeira amostra no depósito do banco
    uint32_t tamanho = 0;      // amostras guardadas (com as margens)
    uint32_t util = 0;         // início do trecho útil (depois da margem esquerda)
    uint32_t fronteira = 0;    // onde o primeiro fonema acaba e o segundo começa
    uint32_t fimUtil = 0;      // fim do trecho útil
    uint32_t primeiraMarca = 0, numMarcas = 0;  // no depósito de marcas
};

struct Banco {
    uint32_t taxa = taxaBanco;
    uint32_t f0Natural = 120;        // tom médio das gravações (sem alvo algum)
    std::vector<int16_t> amostras;   // depósito de amostras
    std::vector<uint32_t> marcas;    // posições relativas ao difone (+ marcaVozeada)
    std::vector<Difone> difones;
    std::map<std::string, uint32_t> indice;  // "a-b" -> difone

    void indexa();
    const Difone* acha(std::string_view a, std::string_view b) const;
};

// O cabeçalho do arquivo do banco.
bool ehArquivoBanco(const std::string& caminhoHost);
// Lê o banco; falso com a razão em erro quando o arquivo falta ou está estragado.
bool leBanco(const std::string& caminhoHost, Banco& banco, std::string& erro);
bool leBancoMemoria(std::string_view dados, Banco& banco, std::string& erro);
bool gravaBanco(const std::string& caminhoHost, const Banco& banco);

// Um fonema pedido.
struct Fonema {
    std::string nome;
    double ms = 0;
    std::vector<std::pair<double, double>> alvos;  // (posição %, Hz)
};

// Lê uma linha no formato do MBROLA. Devolve: 1 fonema, 0 nada (comentário,
// linha vazia), 2 descarga ("#"), -1 linha errada.
int leLinhaFonema(std::string_view linha, Fonema& f);

// O sintetizador de uma voz: recebe linhas, devolve amostras de 16 bits.
class Sintetizador {
public:
    explicit Sintetizador(const Banco& banco) : banco_(banco) {}
    // Uma linha de fonemas; falso quando a linha está errada.
    bool escreve(std::string_view linha);
    // Fim da frase: tudo o que foi escrito vira som.
    void descarrega();
    // Até n amostras prontas; 0 quando nada está pronto.
    int le(int16_t* destino, int n);
    void reinicia();
    // Escala das frequências e das durações (como as opções -f e -t do MBROLA).
    double fatorFrequencia = 1.0, fatorTempo = 1.0;

private:
    struct Pedido {
        Fonema f;
        int64_t inicio = 0, tamanho = 0;  // em amostras de saída
    };
    // Metade de um fonema tirada de um difone.
    struct Metade {
        const Difone* d = nullptr;
        uint32_t de = 0, ate = 0;  // trecho do fonema no difone
    };
    void sintetizaAte(bool tudo);
    double tomEm(double t) const;
    bool tomConhecido(double t) const;
    Metade metadeEsquerda(const std::string& anterior, const std::string& atual) const;
    Metade metadeDireita(const std::string& atual, const std::string& seguinte) const;
    void poeGrao(const Difone& d, uint32_t marca, double centro);

    const Banco& banco_;
    std::deque<Pedido> pedidos_;            // fonemas ainda não feitos
    std::string anteriorFeito_ = "_";       // fonema antes do primeiro pedido
    int64_t fimPedidos_ = 0;                // fim do último pedido (amostras)
    double msAcumulado_ = 0;
    std::vector<std::pair<double, double>> alvos_;  // (amostra, Hz) conhecidos
    double proximaMarca_ = 0;               // tempo da próxima marca de síntese
    std::vector<float> saida_;              // soma em andamento
    int64_t baseSaida_ = 0;                 // amostra de saida_[0]
    int64_t pronto_ = 0;                    // amostras já definitivas
    int64_t entregue_ = 0;                  // amostras já lidas
    bool descarregado_ = false;
};

}  // namespace psola
