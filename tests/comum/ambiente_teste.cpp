// Todo teste roda com HOME e pastas XDG próprias, numa casa temporária do
// processo, apagada no fim: nada do usuário é lido e nada fica para trás.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string casa;
pid_t dono = 0;

// só o processo que criou a casa a apaga (um filho de fork que sai não)
void apagaCasa() {
    if (getpid() != dono || casa.empty()) return;
    std::error_code e;
    std::filesystem::remove_all(casa, e);
}

struct AmbienteTeste {
    AmbienteTeste() {
        // um teste iniciado por outro (um teste de morte, um programa de
        // teste filho) fica com a casa do pai, que a apaga (ambiente_teste.h)
        const char* herdada = std::getenv("SINTONIZA_TESTE_CASA");
        if (herdada && *herdada) return;
        std::error_code e;
        std::string modelo = (std::filesystem::temp_directory_path(e) / "sintoniza-casa-XXXXXX").string();
        if (!mkdtemp(modelo.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        casa = modelo;
        dono = getpid();
        setenv("SINTONIZA_TESTE_CASA", casa.c_str(), 1);
        setenv("SINTONIZA_TESTE_DONO", std::to_string(dono).c_str(), 1);
        setenv("HOME", casa.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (casa + "/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (casa + "/.local/share").c_str(), 1);
        // a pasta dos soquetes e do que vive só enquanto a sessão vive (o
        // PulseAudio a cria em /tmp quando ela falta)
        std::string run = casa + "/run";
        if (mkdir(run.c_str(), 0700) == 0) setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
        std::atexit(apagaCasa);
    }
} ambiente;

}  // namespace
