#!/usr/bin/env bash
# Os andares do código: cada #include "pasta/..." desce os andares
#   platform <- {tts, net} <- speech <- console <- automation <- interpreter <- app
# e nenhum fonte do programa (fora de tools/, tests/, bench/, fuzz/ e demo/)
# passa de 800 linhas. Uso: confere.sh [RAIZ]; sai com 1 e diz o que falhou.
raiz=${1:-.}
declare -A abaixo=(
  [platform]="" [tts]="platform" [net]="platform" [speech]="tts net platform"
  [console]="speech tts net platform" [automation]="console speech tts net platform"
  [interpreter]="automation console speech tts net platform"
  [app]="interpreter automation console speech tts net platform"
)
falhas=0
for pasta in "${!abaixo[@]}"; do
  [ -d "$raiz/$pasta" ] || continue
  while IFS= read -r achado; do
    arquivo=${achado%%:*}
    alvo=$(sed -E 's/.*#include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"${achado#*:}")
    [ "$alvo" = "$pasta" ] || [ -z "${abaixo[$alvo]+x}" ] && continue
    if ! grep -qw -- "$alvo" <<<"${abaixo[$pasta]}"; then
      echo "sobe: ${arquivo#"$raiz"/} inclui $alvo/"
      falhas=$((falhas + 1))
    fi
  done < <(grep -rn --include='*.cpp' --include='*.h' -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' "$raiz/$pasta" |
           sed -E 's/^([^:]*):[0-9]+:/\1:/')
  while IFS= read -r fonte; do
    linhas=$(wc -l <"$fonte")
    if [ "$linhas" -gt 800 ]; then
      echo "grande: ${fonte#"$raiz"/} tem $linhas linhas"
      falhas=$((falhas + 1))
    fi
  done < <(find "$raiz/$pasta" -name '*.cpp' -o -name '*.h')
done
[ "$falhas" -eq 0 ] || { echo "andares: $falhas fora do lugar"; exit 1; }
echo "andares: tudo no lugar"
