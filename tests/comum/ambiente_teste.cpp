// Todo teste roda com HOME e pastas XDG próprias: nada do usuário é lido.
#include <cstdlib>
#include <string>

namespace {
struct AmbienteTeste {
    AmbienteTeste() {
        std::string base = PASTA_TESTE_HOME;
        setenv("HOME", base.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (base + "/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (base + "/.local/share").c_str(), 1);
    }
} ambiente;
}  // namespace
