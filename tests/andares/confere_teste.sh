#!/usr/bin/env bash
# O conferidor dos andares pega o que sobe, o que vai de lado (tts e net não se
# veem) e o fonte grande, e aceita o que desce.
set -u
confere="$(dirname "$0")/confere.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
falhou=0
caso() {  # nome, esperado (0 ou 1), trecho que a saída deve ter, arquivo=conteúdo...
  local nome=$1 esperado=$2 trecho=$3
  shift 3
  rm -rf "$tmp/arvore" && mkdir -p "$tmp/arvore"
  for par in "$@"; do
    mkdir -p "$tmp/arvore/$(dirname "${par%%=*}")"
    printf '%b' "${par#*=}" >"$tmp/arvore/${par%%=*}"
  done
  saida=$("$confere" "$tmp/arvore")
  r=$?
  if [ "$r" -ne "$esperado" ] || ! grep -qF -- "$trecho" <<<"$saida"; then
    echo "FALHOU $nome: saída $r, esperava $esperado e \"$trecho\""; echo "$saida"; falhou=1
  fi
}
caso desce 0 "tudo no lugar" 'app/a.cpp=#include "interpreter/b.h"\n#include "platform/c.h"\n' \
     'speech/s.cpp=#include "tts/t.h"\n#include "net/n.h"\n' 'tts/t.h=#include "platform/p.h"\n'
caso sobe 1 "sobe: speech/s.cpp inclui console/" 'speech/s.cpp=#include "platform/p.h"\n  #include "console/OvCrt.h"\n'
caso de_lado 1 "sobe: tts/t.cpp inclui net/" 'tts/t.cpp=#include "net/ovinet.h"\n'
caso chao 1 "sobe: platform/x/p.cpp inclui speech/" 'platform/x/p.cpp=#include "speech/ovfala.h"\n'
caso grande 1 "grande: console/g.cpp tem 801 linhas" "console/g.cpp=$(printf 'x\\n%.0s' $(seq 801))"
caso fora_do_programa 0 "tudo no lugar" "tests/t.cpp=#include \"app/a.h\"\n$(printf 'x\\n%.0s' $(seq 900))"
exit $falhou
