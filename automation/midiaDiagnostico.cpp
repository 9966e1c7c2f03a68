// midiaDiagnostico: a segunda pergunta à rádio, pelo nosso HTTP, para dizer a
// causa de uma falha que o GStreamer não explicou.
#include "automation/midiaDiagnostico.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "automation/midiaTextos.h"
#include "net/diretorioAberto.h"
#include "net/ovhttp.h"
#include "platform/caminhos/caminhos.h"
#include "platform/texto/texto.h"

namespace {
// a pergunta inteira (nome, conexão, redirecionamentos, resposta) cabe nisto
constexpr int prazoDiagnosticoMs = 3000;
}  // namespace

std::string diagnosticaRadio(const std::string& enderecoAnsi) {
    char modelo[] = "/tmp/sintoniza-diagnostico-XXXXXX";
    if (!mkdtemp(modelo)) return {};
    std::string pasta = modelo;
    // um byte basta: a rádio que responde manda mais e a pergunta para ali
    bool completo =
        trazDaRedeCalado(enderecoAnsi, caminhoWindows(pasta + "/resposta"), agenteDiretorio(), prazoDiagnosticoMs, 1);
    FalhaDownload falha = ultimaFalhaDownload();
    int status = ultimoStatusHttp();
    std::error_code ec;
    std::filesystem::remove_all(pasta, ec);
    if (completo) return {};
    switch (falha) {
        case FalhaDownload::redirecionamentos: return ansi(textosMidia::redirecionaSemFim);
        case FalhaDownload::prazoEsgotado:
        case FalhaDownload::demorada:
        case FalhaDownload::semProgresso: return ansi(textosMidia::semResposta);
        case FalhaDownload::incompleta:
            return status == 0 ? ansi(textosMidia::fechouSemResponder) : std::string();
        case FalhaDownload::statusHttp:
            if (status == 404 || status == 410) return ansi(textosMidia::naoEncontrada);
            return status >= 400 ? ansi(textosMidia::erroHttp) + std::to_string(status) + "." : std::string();
        case FalhaDownload::semConexao:
        case FalhaDownload::tempoConexao: return ansi(textosMidia::semConexao);
        case FalhaDownload::nomeNaoAchado: return ansi(textosMidia::naoEncontrada);
        case FalhaDownload::certificadoDeOutroNome:
        case FalhaDownload::certificadoInvalido:
        case FalhaDownload::conexaoSegura: return ansi(textosMidia::seguranca);
        default: return {};
    }
}
