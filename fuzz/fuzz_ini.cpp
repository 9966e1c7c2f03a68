// Leitor INI com qualquer conteúdo, seção e chave.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ini/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t n) {
    std::string s(reinterpret_cast<const char*>(dados), n);
    // as duas primeiras linhas escolhem seção e chave; o resto é o arquivo
    auto a = s.find('\n');
    auto b = a == std::string::npos ? a : s.find('\n', a + 1);
    std::string secao = s.substr(0, a);
    std::string chave = a == std::string::npos ? "" : s.substr(a + 1, b == std::string::npos ? b : b - a - 1);
    std::string corpo = b == std::string::npos ? "" : s.substr(b + 1);
    std::string v = leIniTexto(corpo, secao, chave, "padrao", 81);
    if (v.size() > 80) __builtin_trap();
    return 0;
}
