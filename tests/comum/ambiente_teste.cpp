// Todo teste roda com HOME e pastas XDG próprias: nada do usuário é lido.
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {
struct AmbienteTeste {
    AmbienteTeste() {
        std::string base = PASTA_TESTE_HOME;
        setenv("HOME", base.c_str(), 1);
        // configurações por processo (testes em paralelo escrevem Ouvira.ini);
        // um processo filho de um teste herda as do pai
        const char* atual = std::getenv("XDG_CONFIG_HOME");
        if (!atual || std::string(atual).rfind(base + "/", 0) != 0)
            setenv("XDG_CONFIG_HOME", (base + "/.config-" + std::to_string(getpid())).c_str(), 1);
        setenv("XDG_DATA_HOME", (base + "/.local/share").c_str(), 1);
    }
} ambiente;
}  // namespace
