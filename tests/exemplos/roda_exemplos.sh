#!/bin/sh
# Roda cada script de exemplo (exemplos/*.cmd, os que são instalados com o
# programa) com rotix e compara a saída com tests/exemplos/NOME.esperado; a
# entrada padrão vem de NOME.entrada, quando existe. Um exemplo sem saída
# esperada é uma falha: todo exemplo é rodado.
#   roda_exemplos.sh ROTIX PASTA_DOS_EXEMPLOS
set -u
rotix=$1
exemplos=$2
aqui=$(dirname "$0")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
unset DISPLAY WAYLAND_DISPLAY
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/dados" XDG_CACHE_HOME="$tmp/cache"
mkdir -p "$HOME"
falhas=0 rodados=0
for script in "$exemplos"/*.cmd; do
    nome=$(basename "$script" .cmd)
    esperado="$aqui/$nome.esperado"
    entrada=/dev/null
    [ -f "$aqui/$nome.entrada" ] && entrada="$aqui/$nome.entrada"
    if [ ! -f "$esperado" ]; then
        echo "FALHOU $nome: falta $esperado"
        falhas=$((falhas + 1))
        continue
    fi
    rm -rf "$tmp/c" && mkdir -p "$tmp/c"
    "$rotix" --console=texto --audio=nulo --raiz="$tmp/c" "$script" < "$entrada" > "$tmp/saida" 2> "$tmp/erro"
    estado=$?
    rodados=$((rodados + 1))
    if [ "$estado" != 0 ] || ! cmp -s "$esperado" "$tmp/saida"; then
        echo "FALHOU $nome: estado $estado"
        diff -u "$esperado" "$tmp/saida" | head -40
        cat "$tmp/erro"
        falhas=$((falhas + 1))
    fi
done
[ "$rodados" -gt 0 ] || { echo "FALHOU: nenhum exemplo em $exemplos"; exit 1; }
[ "$falhas" -eq 0 ]
