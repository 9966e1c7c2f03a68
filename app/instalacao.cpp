#include "app/instalacao.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "interpreter/rxplus.h"
#include "platform/caminhos/caminhos.h"
#include "platform/texto/texto.h"
#include "speech/ovconfig.h"

namespace {

// Mostra um relatório: o lugar do editor de textos da família, chamado como
// "redato.exe /L ARQUIVO". O arquivo (Windows-1252) vai numa cópia em UTF-8
// para o programa de SINTONIZA_LEITOR, ou para o visualizador da área de
// trabalho (janela), ou para o paginador ($PAGER, senão less) no terminal.
const char* const mostrador = R"(#!/bin/sh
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

bool existe(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0;
}

void criaPasta(const char* caminhoWin) {
    std::string h = caminhoHost(caminhoWin);
    if (!h.empty() && !existe(h)) mkdir(h.c_str(), 0755);
}

}  // namespace

void preparaDriveC() {
    for (const char* p : {"C:\\sintoniza", "C:\\sintoniza\\som", "C:\\sintoniza\\temp", "C:\\sintoniza\\m3u", "C:\\ovbase"})
        criaPasta(p);
    std::string redato = caminhoHost("C:\\ovbase\\redato.exe");
    if (!existe(redato)) {
        if (std::FILE* f = std::fopen(redato.c_str(), "w")) {
            std::fputs(mostrador, f);
            std::fclose(f);
            chmod(redato.c_str(), 0755);
        }
    }
}

void entregaConfiguracoes() {
    atribui(variavelNomeada("SITE"), leConfig("SINTONIZA", "SITE"));
    atribui(variavelNomeada("DOMINIO"), leConfig("SINTONIZA", "DOMINIO"));
    atribui(variavelNomeada("DIRETORIO"), leConfig("SINTONIZA", "DIRETORIO"));
    std::string leitor = leConfig("SINTONIZA", "LEITOR");
    if (!leitor.empty()) setenv("SINTONIZA_LEITOR", ansiParaUtf8(leitor).c_str(), 1);
}
