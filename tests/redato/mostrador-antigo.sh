#!/bin/sh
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
