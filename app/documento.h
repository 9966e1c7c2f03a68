// O documento do redato: as linhas mostradas guardadas num texto só, cada
// uma seguida de um fim de linha, com o começo de cada 64.ª linha marcado.
// Custa um byte por linha além do texto (e 8 bytes a cada 64 linhas), de
// modo que um arquivo de linhas vazias não pesa mais do que o próprio arquivo.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class Documento {
public:
    Documento() = default;
    explicit Documento(const std::vector<std::string>& linhas);

    // Reserva lugar para um texto de tantos bytes (sem copiá-lo ao crescer).
    void reserva(size_t bytes) { texto_.reserve(bytes); }
    // Acrescenta uma linha mostrada (sem fim de linha dentro).
    void acrescenta(std::string_view linha);
    // Número de linhas (um documento vazio mostra uma linha vazia: quem o
    // define garante ao menos uma).
    int size() const { return total_; }
    bool empty() const { return total_ == 0; }
    // A linha i (base 0); a vista vale enquanto o documento não muda.
    std::string_view operator[](size_t i) const { return linha(static_cast<int>(i)); }
    std::string_view linha(int i) const;
    std::vector<std::string> linhas() const;

private:
    static constexpr int porMarco = 64;
    std::string texto_;
    std::vector<size_t> marcos_;  // início da linha k * porMarco
    int total_ = 0;
    // a última linha achada: ler em sequência (para a frente ou para trás) não varre
    mutable int ultima_ = -1;
    mutable size_t inicioUltima_ = 0;
};
