// Decodificadores de base64 e quoted-printable com qualquer texto; as
// codificações têm de voltar ao original.
#include <cstddef>
#include <cstdint>
#include <cctype>
#include <string>

#include "net/mime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t n) {
    std::string s(reinterpret_cast<const char*>(dados), n);
    std::string b = decodificaBase64(s);
    if (b.size() > s.size()) __builtin_trap();
    std::string q = decodificaQuoted(s);
    if (q.size() > s.size()) __builtin_trap();
    if (decodificaBase64(codificaBase64(s)) != s) __builtin_trap();
    if (decodificaQuoted(codificaQuoted(s)) != s) __builtin_trap();
    // o que a codificação produz só tem o alfabeto e "="
    for (char c : codificaBase64(s))
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=')) __builtin_trap();
    for (unsigned char c : codificaQuoted(s))
        if (c < 32 || c >= 127) __builtin_trap();
    return 0;
}
