// O documento do redato: o texto das linhas, os marcos e a busca da linha i.
#include "app/documento.h"

#include <cstring>

Documento::Documento(const std::vector<std::string>& linhas) {
    size_t n = 0;
    for (const std::string& l : linhas) n += l.size() + 1;
    texto_.reserve(n);
    for (const std::string& l : linhas) acrescenta(l);
}

void Documento::acrescenta(std::string_view linha) {
    if (total_ % porMarco == 0) marcos_.push_back(texto_.size());
    texto_.append(linha);
    texto_ += '\n';
    ++total_;
}

std::string_view Documento::linha(int i) const {
    if (i < 0 || i >= total_) return {};
    const char* base = texto_.data();
    size_t inicio;
    if (ultima_ >= 0 && i >= ultima_ && i - ultima_ < porMarco) {
        // para a frente a partir da última
        inicio = inicioUltima_;
        for (int k = ultima_; k < i; ++k)
            inicio = static_cast<size_t>(static_cast<const char*>(std::memchr(base + inicio, '\n', texto_.size() - inicio)) - base) + 1;
    } else if (ultima_ > 0 && i < ultima_ && ultima_ - i <= 4) {
        // poucas para trás: do fim da anterior ao começo dela
        inicio = inicioUltima_;
        for (int k = ultima_; k > i; --k) {
            size_t fimAnterior = inicio - 1;  // o fim de linha da anterior
            size_t p = fimAnterior;
            while (p > 0 && base[p - 1] != '\n') --p;
            inicio = p;
        }
    } else {
        int marco = i / porMarco;
        inicio = marcos_[static_cast<size_t>(marco)];
        for (int k = marco * porMarco; k < i; ++k)
            inicio = static_cast<size_t>(static_cast<const char*>(std::memchr(base + inicio, '\n', texto_.size() - inicio)) - base) + 1;
    }
    ultima_ = i;
    inicioUltima_ = inicio;
    const char* fim = static_cast<const char*>(std::memchr(base + inicio, '\n', texto_.size() - inicio));
    return std::string_view(base + inicio, static_cast<size_t>(fim - (base + inicio)));
}

std::vector<std::string> Documento::linhas() const {
    std::vector<std::string> r;
    r.reserve(static_cast<size_t>(total_));
    for (int i = 0; i < total_; ++i) r.emplace_back(linha(i));
    return r;
}
