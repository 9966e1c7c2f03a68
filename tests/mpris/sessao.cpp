// O programa de teste roda numa sessão D-Bus só dele: relança-se dentro de
// dbus-run-session, que termina o barramento quando o teste termina.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (!std::getenv("SINTONIZA_TESTE_SESSAO_DBUS")) {
        setenv("SINTONIZA_TESTE_SESSAO_DBUS", "1", 1);
        char eu[4096] = {};
        if (readlink("/proc/self/exe", eu, sizeof eu - 1) <= 0) return 127;
        std::vector<char*> a = {const_cast<char*>("dbus-run-session"), const_cast<char*>("--"), eu};
        for (int i = 1; i < argc; ++i) a.push_back(argv[i]);
        a.push_back(nullptr);
        execvp(a[0], a.data());
        std::perror("dbus-run-session");
        return 127;
    }
    // morto o dbus-run-session (o tempo do CTest estourou), morre junto
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
