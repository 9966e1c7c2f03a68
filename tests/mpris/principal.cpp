// O programa de teste roda numa sessão D-Bus só dele.
#include <gtest/gtest.h>

#include "tests/mpris/sessao.h"

int main(int argc, char** argv) {
    if (int r = relancaNaSessaoDbus(argc, argv)) return r;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
