// Porta paralela: os três registradores da primeira porta do PC (dados no
// endereço 888, status no 889, controle no 890), o que o SENSOR usa, por trás
// de uma interface pequena. Duas implementações: o ppdev do Linux
// (/dev/parport0) e uma matriz de chaves 8 x 4 na memória, para os testes.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

class PortaParalela {
public:
    virtual ~PortaParalela() = default;
    // Abre e toma a porta; falso, com o motivo em erro (UTF-8), quando não dá.
    virtual bool abre(std::string& erro) = 0;
    virtual void escreveDados(uint8_t valor) = 0;     // registrador 888
    virtual void escreveControle(uint8_t valor) = 0;  // registrador 890
    virtual uint8_t leStatus() = 0;                   // registrador 889
};

// A porta de um dispositivo ppdev ("/dev/parport0").
std::unique_ptr<PortaParalela> criaPortaPpdev(const std::string& dispositivo);

// Matriz de 32 chaves ligada à porta como o SENSOR a espera: as linhas 0 a 7
// são os bits de dados 7 a 0, ativas em zero; as colunas 0 a 3 chegam aos
// bits de status 0x80, 0x40, 0x20 e 0x10, puxadas para o nível alto. Uma chave
// fechada numa linha ativa leva a sua coluna ao nível baixo. Como numa porta
// de verdade, o bit 0x80 (BUSY) chega invertido e os três bits de baixo leem 1.
class MatrizChaves : public PortaParalela {
public:
    bool abre(std::string& erro) override;
    void escreveDados(uint8_t valor) override { dados_ = valor; }
    void escreveControle(uint8_t valor) override { controle_ = valor; }
    uint8_t leStatus() override;

    // Chave 1 a 32: linha (n - 1) / 4, coluna (n - 1) % 4.
    void defineChave(int numero, bool fechada);
    void abreTodas() { chaves_.fill(false); }
    // A abertura falha (um dispositivo ausente ou tomado).
    void defineFalha(const std::string& erro) { falha_ = erro; }
    uint8_t dados() const { return dados_; }
    uint8_t controle() const { return controle_; }
    int leituras() const { return leituras_; }

private:
    std::array<bool, 32> chaves_{};
    uint8_t dados_ = 0xFF, controle_ = 0;
    int leituras_ = 0;
    std::string falha_;
};
