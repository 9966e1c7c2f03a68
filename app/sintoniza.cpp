// sintoniza: o programa com o script embutido na construção. A construção
// anterior sai do mesmo fonte, ligada com o outro perfil.
#include <cstdlib>
#include <string>

#include "app/instalacao.h"
#include "app/listaRadios.h"
#include "app/partida.h"
#include "app/script_embutido.h"
#include "console/ovEditor.h"
#include "interpreter/rxplus.h"
#include "platform/ambiente/ambiente.h"
#include "platform/caminhos/caminhos.h"
#include "platform/perfil/perfil.h"
#include "platform/texto/texto.h"

namespace {

bool anterior() { return std::string(perfil.nome) == "anterior"; }

const char* nomePrograma() { return anterior() ? "sintoniza-anterior" : "sintoniza"; }

std::string uso() {
    return std::string("Uso: ") + nomePrograma() +
           " [opções] [parâmetros...]\n"
           "Procura rádios da Internet pelo nome, com tudo falado.\n" +
           (anterior() ? "Construção anterior: lê as configurações de OUVIRA.INI na pasta do Windows do drive C:.\n"
                       : "");
}

// O arquivo de configurações que este programa lê, como o usuário o escreve.
std::string arquivoConfiguracoes() {
    if (anterior()) return caminhoHost("C:\\windows\\OUVIRA.INI");
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/Ouvira/Ouvira.ini";
    return "~/.config/Ouvira/Ouvira.ini";
}

}  // namespace

int main(int argc, char** argv) {
    std::string textoUso = uso();
    leOpcoesOuSai(argc, argv, nomePrograma(), textoUso.c_str());
    std::vector<std::string> linhas;
    for (int i = 0; i < totalLinhasEmbutidas(); ++i) linhas.emplace_back(linhasEmbutidas()[i]);
    rodaScript(nomePrograma(), "sintoniza", linhas, opcoes().parametros, [] {
        preparaDriveC();
        entregaConfiguracoes();
        // o F2 das rádios no campo da pesquisa
        defineTeclasDoEditor(teclaListaRadios);
        std::string arquivo;
        if (!utf8ParaAnsi(arquivoConfiguracoes(), arquivo)) arquivo = arquivoConfiguracoes();
        atribui(variavelNomeada("ARQCONFIG"), arquivo);
    });
}
