// Uma sessão D-Bus só do programa: o relançamento dentro do dbus-run-session.
#include "tests/mpris/sessao.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tests/comum/ambiente_teste.h"

int relancaNaSessaoDbus(int argc, char** argv) {
    if (!std::getenv("SINTONIZA_SESSAO_DBUS")) {
        setenv("SINTONIZA_SESSAO_DBUS", "1", 1);
        char eu[4096] = {};
        if (readlink("/proc/self/exe", eu, sizeof eu - 1) <= 0) return 127;
        std::vector<char*> a = {const_cast<char*>("dbus-run-session"), const_cast<char*>("--"), eu};
        for (int i = 1; i < argc; ++i) a.push_back(argv[i]);
        a.push_back(nullptr);
        soltaCasaDoTeste();  // o programa relançado faz a dele
        execvp(a[0], a.data());
        std::perror("dbus-run-session");
        return 127;
    }
    // morto o dbus-run-session (o tempo do CTest estourou), morre junto
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    return 0;
}
