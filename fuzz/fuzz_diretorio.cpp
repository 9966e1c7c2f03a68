// Respostas do diretório aberto: leitura do JSON, junção e as linhas do relatório.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "net/diretorioAberto.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t n) {
    std::string_view doc(reinterpret_cast<const char*>(dados), n);
    std::vector<EstacaoAberta> v;
    if (leEstacoesJson(doc, v)) {
        auto juntas = juntaEstacoes(v, v, maximoEstacoesAbertas);
        int i = 0;
        for (const auto& e : juntas)
            for (const auto& linha : registroDaEstacao(e, ++i))
                for (char c : linha)
                    if (static_cast<unsigned char>(c) < 32) __builtin_trap();  // controle nunca sai
    }
    for (char c : ansiDoDiretorio(doc))
        if (static_cast<unsigned char>(c) < 32) __builtin_trap();
    return 0;
}
