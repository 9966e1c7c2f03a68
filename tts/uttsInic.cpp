// uttsInic: a carga das regras de letra para som do motor português.
#include "tts/uttsInic.h"

#include <array>

#include "tts/uttsComum.h"

namespace {

// Splits each rule line into four parts and files the rule under the first byte of its middle
// part. Loading empties the chains first, then appends in file order, so a caller that walks a
// chain from the start meets earlier rules first. cadeiaRegras hands out references to the stored
// chains, whose contents change with each load or release.
constexpr size_t maxContexto = 5;
constexpr size_t maxSaida = 20;

std::array<std::vector<tRegraMotor>, 224> cadeias;  // códigos 32 a 255
const std::vector<tRegraMotor> nenhuma;

}  // namespace

void carregaRegrasMotorTexto(std::string_view conteudo) {
    liberaRegrasMotor();
    utts::paraCadaLinha(conteudo, [](std::string_view linha) {
        if (!linha.empty() && linha[0] == ';') return;
        // esquerda(meio)direita=saída|; um delimitador que falta deixa vazias as partes seguintes
        tRegraMotor r;
        size_t abre = linha.find('(');
        // With no parenthesis, find gives npos and substr takes the whole line, so meio stays
        // empty and the rule is dropped below.
        r.esquerda = linha.substr(0, abre);
        if (abre != std::string_view::npos) {
            std::string_view resto = linha.substr(abre + 1);
            size_t fecha = resto.find(')');
            r.meio = resto.substr(0, fecha);
            if (fecha != std::string_view::npos) {
                resto = resto.substr(fecha + 1);
                size_t igual = resto.find('=');
                r.direita = resto.substr(0, igual);
                if (igual != std::string_view::npos) {
                    resto = resto.substr(igual + 1);
                    r.saida = resto.substr(0, resto.find('|'));
                }
            }
        }
        // min keeps resize from padding a short part: it can only cut.
        r.esquerda.resize(std::min(r.esquerda.size(), maxContexto));
        r.meio.resize(std::min(r.meio.size(), maxContexto));
        r.direita.resize(std::min(r.direita.size(), maxContexto));
        r.saida.resize(std::min(r.saida.size(), maxSaida));
        // um meio vazio casaria sem consumir letra: não é guardado
        if (r.meio.empty()) return;
        unsigned char c = static_cast<unsigned char>(r.meio[0]);
        // Codes below 32 would make c - 32 wrap round to a huge index; 255 gives 223, the last
        // chain.
        if (c < 32) return;
        cadeias[c - 32].push_back(std::move(r));
    });
}

bool carregaRegrasMotor(const std::string& arquivoAnsi) {
    std::string conteudo;
    if (!utts::leArquivoDados(arquivoAnsi, conteudo)) {
        liberaRegrasMotor();
        return false;
    }
    carregaRegrasMotorTexto(conteudo);
    return true;
}

void liberaRegrasMotor() {
    for (auto& c : cadeias) {
        c.clear();
        c.shrink_to_fit();
    }
}

const std::vector<tRegraMotor>& cadeiaRegras(unsigned char c) { return c < 32 ? nenhuma : cadeias[c - 32]; }

size_t numeroRegrasMotor() {
    size_t n = 0;
    for (const auto& c : cadeias) n += c.size();
    return n;
}
