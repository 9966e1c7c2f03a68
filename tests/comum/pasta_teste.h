// A pasta temporária de um executável de teste: Ouvira.ini em config/Ouvira,
// o drive C: em c/; apagada no fim do processo.
#pragma once
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/caminhos/caminhos.h"

inline std::string criaPastaTeste(const std::string& nome) {
    static std::vector<std::string> apagar;
    std::string modelo = "/tmp/" + nome + "_XXXXXX";
    std::string p = mkdtemp(modelo.data());
    if (apagar.empty())
        std::atexit([] {
            std::error_code e;
            for (const auto& a : apagar) std::filesystem::remove_all(a, e);
        });
    apagar.push_back(p);
    std::filesystem::create_directories(p + "/config/Ouvira");
    setenv("XDG_CONFIG_HOME", (p + "/config").c_str(), 1);
    defineRaiz(p + "/c");
    return p;
}
