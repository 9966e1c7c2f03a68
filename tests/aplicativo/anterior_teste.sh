#!/bin/sh
# A construção anterior diz o próprio nome e aponta o arquivo que ela lê:
# OUVIRA.INI na pasta windows do drive C:.
#
#   anterior_teste.sh SINTONIZA_ANTERIOR
set -u
programa=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
unset DISPLAY
"$programa" --help | grep -q "^Uso: sintoniza-anterior " || { echo "a ajuda não diz sintoniza-anterior"; exit 1; }
mkdir -p "$tmp/c/windows"
printf '[SINTONIZA]\r\nDIRETORIO=SITE\r\n' > "$tmp/c/windows/OUVIRA.INI"
HOME="$tmp" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/dados" timeout 60 \
    "$programa" --console=texto --audio=nulo --raiz="$tmp/c" < /dev/null > "$tmp/saida" 2>&1
estado=$?
if [ "$estado" != 3 ] || ! grep -qF "por exemplo em $tmp/c/windows/OUVIRA.INI:" "$tmp/saida"; then
    echo "estado $estado (esperado 3); saída:"
    cat "$tmp/saida"
    exit 1
fi
