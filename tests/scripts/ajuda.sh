#!/bin/sh
# --help de um programa: termina com 0, nada na saída de erro, e a primeira
# linha da saída é o uso dele ("Uso: NOME ...").
#   ajuda.sh PROGRAMA NOME
programa=$1
nome=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$programa" --help < /dev/null > "$tmp/saida" 2> "$tmp/erros"
estado=$?
falhou=0
if [ "$estado" != 0 ]; then
    echo "FALHOU: estado $estado, esperado 0"; falhou=1
fi
case "$(head -n 1 "$tmp/saida")" in
    "Uso: $nome "*) ;;
    *) echo "FALHOU: a primeira linha não é o uso de $nome:"; head -n 3 "$tmp/saida"; falhou=1 ;;
esac
if [ -s "$tmp/erros" ]; then
    echo "FALHOU: a saída de erro não está vazia:"; cat "$tmp/erros"; falhou=1
fi
exit $falhou
