// O valor do script com o inteiro ao lado: a classificação do texto (feita
// uma vez, quando alguém pede o número) e o texto decimal refeito de uma conta.
#include <charconv>

#include "interpreter/interno.h"
#include "platform/texto/texto.h"

namespace rx {

void Valor::refazTexto() const {
    char b[16];
    auto r = std::to_chars(b, b + sizeof b, i_);
    t_.assign(b, r.ptr);
    textoVelho_ = false;
}

void Valor::classifica() const {
    int32_t v;
    porValor_ = false;
    if (!textoParaInteiro(t_, v)) {
        f_ = Forma::nenhuma;
        return;
    }
    i_ = v;
    char b[16];
    auto r = std::to_chars(b, b + sizeof b, v);
    if (std::string_view(b, static_cast<size_t>(r.ptr - b)) == t_) {
        f_ = Forma::canonica;
        porValor_ = v >= 0;
        return;
    }
    bool soDigitos = !t_.empty();
    for (unsigned char c : t_)
        if (c < '0' || c > '9') soDigitos = false;
    f_ = soDigitos ? Forma::digitos : Forma::outra;
    porValor_ = soDigitos;
}

}  // namespace rx
