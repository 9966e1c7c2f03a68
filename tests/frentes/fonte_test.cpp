// Busca da face pelo fontconfig (as faces DejaVu vêm de fonts-dejavu-core).
#include <gtest/gtest.h>

#include "platform/tela/fonte.h"

namespace {

TEST(Face, PedidaQuandoExisteSenaoDejaVuSansMono) {
    struct Caso {
        const char* pedida;
        const char* familia;
        bool substituta;
    };
    const Caso casos[] = {
        {"DejaVu Serif", "DejaVu Serif", false},
        {"dejavuserif", "DejaVu Serif", false},  // sem olhar caixa nem brancos
        {"Lucida Console", "DejaVu Sans Mono", true},
        {"", "DejaVu Sans Mono", true},
    };
    for (const auto& c : casos) {
        FaceEncontrada f = achaFace(c.pedida);
        EXPECT_EQ(f.familia, c.familia) << c.pedida;
        EXPECT_EQ(f.substituta, c.substituta) << c.pedida;
        EXPECT_NE(f.arquivo.find("DejaVu"), std::string::npos) << c.pedida << ": " << f.arquivo;
    }
}

}  // namespace
