#!/bin/sh
# Mostra um relatório do Sintoniza: o lugar do editor de textos da família.
# Chamado como "redato.exe /L ARQUIVO". O arquivo (Windows-1252) é convertido
# para UTF-8 numa cópia temporária e mostrado:
#   - pelo programa de SINTONIZA_LEITOR, quando definido (chave LEITOR);
#   - na janela gráfica, pelo visualizador padrão da área de trabalho (xdg-open);
#   - no terminal, pelo paginador ($PAGER, senão less).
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
iconv -f WINDOWS-1252 -t UTF-8 "$arquivo" 2>/dev/null | tr -d '\r' > "$copia" || cp "$arquivo" "$copia"
if [ -n "$SINTONIZA_LEITOR" ]; then
  exec sh -c "$SINTONIZA_LEITOR \"\$1\"" leitor "$copia"
fi
if [ "$SINTONIZA_CONSOLE" = janela ]; then
  exec xdg-open "$copia"
fi
exec ${PAGER:-less} "$copia"
