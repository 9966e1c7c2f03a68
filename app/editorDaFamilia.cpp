// O editor da família: o arquivo pedido, mostrado no visualizador, no redato
// ou no mesmo processo do programa que o chama.
#include "app/editorDaFamilia.h"

#include <cctype>
#include <cstdlib>

#include "app/visualizador.h"
#include "automation/ovExec.h"
#include "console/OvCrt.h"
#include "console/escritaFalada.h"
#include "interpreter/rxplus.h"
#include "platform/caminhos/caminhos.h"
#include "platform/texto/texto.h"

namespace {

// Keeps what follows the last slash, or the whole text when there is none, converted for the
// screen: "/tmp/nota.txt" gives "nota.txt".
std::string nomeDoArquivo(const std::string& caminho) {
    size_t b = caminho.find_last_of('/');
    return ansi(b == std::string::npos ? caminho : caminho.substr(b + 1));
}

// Returns false, having touched nothing, when an outside reader is set. Otherwise it returns true
// even if the file could not be opened, since mostraArquivo has already told the user.
bool mostraNoProcesso(const std::string& parametrosAnsi) {
    const char* leitor = std::getenv("SINTONIZA_LEITOR");
    if (leitor && *leitor) return false;
    std::string arquivo = arquivoDoEditor(divideParametros(parametrosAnsi));
    CopiaTela antes = copiaTela();
    mostraArquivo(arquivo);
    restauraTela(antes);
    return true;
}

}  // namespace

std::string arquivoDoEditor(const std::vector<std::string>& argumentos) {
    std::string arquivo;
    for (const std::string& a : argumentos) {
        // Only a slash plus one letter counts as an option, so "/L" is skipped while "/tmp" is
        // kept as a path. The cast keeps accented bytes from reaching isalpha as negative values.
        if (a.size() == 2 && a[0] == '/' && std::isalpha(static_cast<unsigned char>(a[1]))) continue;
        arquivo = a;
    }
    if (arquivo.empty()) return arquivo;
    // A Windows path with no host translation falls through and is used as given, in UTF-8.
    if (pareceCaminhoWindows(arquivo)) {
        std::string h = caminhoHost(arquivo);
        if (!h.empty()) return h;
    }
    return ansiParaUtf8(arquivo);
}

bool mostraArquivo(const std::string& arquivo, const std::string& comoDado) {
    Documento linhas;
    std::string motivo;
    // The file is read before the screen is cleared, but the outcome is reported afterwards so
    // that the message stays visible.
    bool leu = leArquivoDocumento(arquivo, linhas, motivo);
    limpaTela();
    std::string nome = nomeDoArquivo(arquivo);
    defineTitulo("redato - " + nome);
    if (!leu) {
        std::string caminho = comoDado.empty() ? caminhoWindows(arquivo) : comoDado;
        escreveLinhaFala(ansi("Não foi possível abrir ") + caminho + ": " + motivo + ".");
        return false;
    }
    defineDocumento(std::move(linhas), nome);
    visualiza();
    return true;
}

void instalaEditorDaFamilia() { defineEditorDaFamilia(mostraNoProcesso); }
