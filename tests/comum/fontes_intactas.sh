#!/bin/sh
# Falha quando algum arquivo da árvore de fontes ficou mais novo que a marca
# posta antes dos testes: um teste escreveu onde não devia.
#   fontes_intactas.sh FONTES MARCA [CONSTRUCAO]
# As pastas de construção (build*, a CONSTRUCAO, .git, .cache) ficam de fora.
fontes=$1
marca=$2
construcao=${3:-$fontes/build}
[ -f "$marca" ] || { echo "fontes_intactas: sem a marca $marca" >&2; exit 1; }
novos=$(find "$fontes" \( -path "$fontes/.git" -o -path "$fontes/build*" -o -path "$fontes/.cache" -o -path "$construcao" \) -prune \
             -o -newer "$marca" -print)
[ -z "$novos" ] && exit 0
echo "Os testes escreveram na árvore de fontes:" >&2
echo "$novos" >&2
exit 1
