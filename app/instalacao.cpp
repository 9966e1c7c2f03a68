// O drive C: que o aplicativo precisa e as configurações que ele entrega ao script.
#include "app/instalacao.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "interpreter/rxplus.h"
#include "platform/ambiente/ambiente.h"
#include "platform/caminhos/caminhos.h"
#include "platform/texto/texto.h"
#include "platform/config/config.h"

namespace {

// O mostrador de relatórios que versões anteriores gravavam em
// c:\ovbase\redato.exe; quando o arquivo ainda é ele, dá lugar ao redato.
const char* const mostradorAntigo = R"(#!/bin/sh
arquivo=""
for a in "$@"; do
  case "$a" in
    /[Ll]) ;;
    *) arquivo="$a" ;;
  esac
done
if [ ! -f "$arquivo" ]; then
  echo "redato: arquivo não encontrado: $arquivo" >&2
  exit 1
fi
copia=$(mktemp "${TMPDIR:-/tmp}/sintoniza-relatorio-XXXXXX.txt") || exit 1
if ! iconv -f WINDOWS-1252 -t UTF-8 "$arquivo" > "$copia" 2>/dev/null; then
  cp "$arquivo" "$copia"
fi
sed -i 's/\r$//' "$copia"
if [ -n "$SINTONIZA_LEITOR" ]; then
  exec sh -c "$SINTONIZA_LEITOR \"\$1\"" leitor "$copia"
fi
if [ "$SINTONIZA_CONSOLE" = janela ]; then
  exec xdg-open "$copia"
fi
exec ${PAGER:-less} "$copia"
)";

// stat follows links, so a link whose target is gone counts as not existing.
bool existe(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0;
}

// mkdir makes one level only, so a parent folder has to be created before its children, as
// preparaDriveC does by listing C:\sintoniza first.
void criaPasta(const char* caminhoWin) {
    std::string h = caminhoHost(caminhoWin);
    if (!h.empty() && !existe(h)) mkdir(h.c_str(), 0755);
}

// The whole content must match byte for byte; a script the user has edited, or a file that cannot
// be read, is not taken for the old one.
bool ehMostradorAntigo(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    std::string conteudo((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return conteudo == mostradorAntigo;
}

}  // namespace

// The name is swapped within the running program's folder: "/opt/app/sintoniza" gives
// "/opt/app/redato". A path without a slash, or a result that is not executable, gives an empty
// string.
std::string redatoAoLado() {
    std::string programa = opcoes().caminhoPrograma;
    size_t barra = programa.find_last_of('/');
    if (barra == std::string::npos) return {};
    std::string r = programa.substr(0, barra + 1) + "redato";
    return access(r.c_str(), X_OK) == 0 ? r : std::string();
}

bool instalaRedato() {
    std::string destino = caminhoHost("C:\\ovbase\\redato.exe");
    std::string redato = redatoAoLado();
    if (destino.empty() || redato.empty()) return false;
    struct stat st;
    // lstat looks at the link itself, so a dangling link is still found here and can be replaced.
    if (lstat(destino.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            char alvo[4096];
            ssize_t n = readlink(destino.c_str(), alvo, sizeof alvo - 1);
            std::string atual = n > 0 ? std::string(alvo, static_cast<size_t>(n)) : std::string();
            if (atual == redato) return true;
            // um elo para outro redato (outra construção) é trocado; para outro programa, não
            size_t b = atual.find_last_of('/');
            // A link to another program stays only while its target exists. With "/old/redato" the
            // name matches and the link is replaced; "/usr/bin/less" is kept if present and
            // replaced if gone.
            if (atual.substr(b == std::string::npos ? 0 : b + 1) != "redato" && stat(destino.c_str(), &st) == 0)
                return false;
        } else if (!ehMostradorAntigo(destino)) {
            return false;  // um programa que o usuário pôs ali
        }
        // symlink fails when the name is already taken, so the old entry has to go first.
        unlink(destino.c_str());
    }
    return symlink(redato.c_str(), destino.c_str()) == 0;
}

void preparaDriveC() {
    for (const char* p : {"C:\\sintoniza", "C:\\sintoniza\\som", "C:\\sintoniza\\temp", "C:\\sintoniza\\m3u", "C:\\ovbase"})
        criaPasta(p);
    instalaRedato();
}

void entregaConfiguracoes() {
    atribui(variavelNomeada("SITE"), leConfig(Config::site));
    atribui(variavelNomeada("DOMINIO"), leConfig(Config::dominio));
    atribui(variavelNomeada("DIRETORIO"), leConfig(Config::diretorio));
    std::string leitor = leConfig(Config::leitor);
    // An empty setting leaves a value already in the environment untouched; a filled one overrides
    // it. mostraNoProcesso later reads this variable to decide whether to show the text itself.
    if (!leitor.empty()) setenv("SINTONIZA_LEITOR", ansiParaUtf8(leitor).c_str(), 1);
}
