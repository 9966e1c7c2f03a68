// A tela que a camada de fala usa: a do console, ou a saída de erros.
#include "speech/telaFala.h"

#include <cstdio>

#include "platform/texto/texto.h"

namespace {
void escreveErro(std::string_view t) { std::fputs(ansiParaUtf8(t).c_str(), stderr); }
void escreveLinhaErro(std::string_view t) {
    escreveErro(t);
    std::fputc('\n', stderr);
}
std::string semLinha() { return {}; }
void semLupa(const ConfigBaixaVisao&) {}

const TelaDaFala telaErros = {escreveErro, escreveLinhaErro, semLinha, escreveLinhaErro, semLupa};
const TelaDaFala* tela = &telaErros;
}  // namespace

void defineTelaDaFala(const TelaDaFala* t) { tela = t ? t : &telaErros; }
const TelaDaFala& telaDaFala() { return *tela; }
