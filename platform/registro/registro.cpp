#include "platform/registro/registro.h"

#include <cstdio>
#include <mutex>

#include "platform/texto/texto.h"

namespace {
std::FILE* arquivo = nullptr;
std::mutex trava;
thread_local int calado = 0;
}  // namespace

RegistroCalado::RegistroCalado() { ++calado; }
RegistroCalado::~RegistroCalado() { --calado; }

bool abreRegistro(const std::string& caminhoHost) {
    std::lock_guard<std::mutex> g(trava);
    if (arquivo) std::fclose(arquivo);
    arquivo = std::fopen(caminhoHost.c_str(), "w");
    return arquivo != nullptr;
}

void fechaRegistro() {
    std::lock_guard<std::mutex> g(trava);
    if (arquivo) std::fclose(arquivo);
    arquivo = nullptr;
}

bool registroAtivo() { return arquivo != nullptr; }

void registra(std::string_view tipo, std::string_view textoAnsi) {
    if (calado) return;
    registraSempre(tipo, textoAnsi);
}

void registraSempre(std::string_view tipo, std::string_view textoAnsi) {
    if (!arquivo) return;
    std::string linha(tipo);
    linha += ": ";
    // quebras de linha no texto viram \r e \n visíveis: uma linha por evento
    for (char c : ansiParaUtf8(textoAnsi)) {
        if (c == '\n') linha += "\\n";
        else if (c == '\r') linha += "\\r";
        else linha += c;
    }
    linha += '\n';
    std::lock_guard<std::mutex> g(trava);
    if (!arquivo) return;
    std::fwrite(linha.data(), 1, linha.size(), arquivo);
    std::fflush(arquivo);
}
