#!/bin/sh
# Instruções do laço de contagem e do laço de texto, no nosso interpretador e
# no Lua 5.4 embutido, contadas com o callgrind só dentro da execução (sem a
# partida, sem a carga do script e sem a compilação do trecho Lua); e as do
# processo rotix inteiro com um script que termina na hora (a partida, com o
# carregador dinâmico, contada depois de uma primeira execução que põe o kit).
#   bench/instrucoes.sh [build/bench/bench_interpretador [build/app/rotix]]
set -eu
bench=${1:-build/bench/bench_interpretador}
rotix=${2:-build/app/rotix}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# conta NOME FUNÇÃO: as instruções dentro de FUNÇÃO com --so=NOME
conta() {
    valgrind --tool=callgrind --callgrind-out-file="$tmp/$1.out" --toggle-collect="$2" \
        "$bench" --so="$1" > /dev/null 2> "$tmp/$1.err"
    sed -n 's/^summary: *//p' "$tmp/$1.out"
}

for laco in contagem texto; do
    nosso=$(conta "$laco" '*rodaNosso*')
    lua=$(conta "$laco-lua" '*rodaLuaPreparado*')
    awk -v l="$laco" -v n="$nosso" -v u="$lua" \
        'BEGIN { printf "%-9s nosso %13d  lua %13d  vezes_lua %.2f\n", l, n, u, n / u }'
done

mkdir -p "$tmp/c" "$tmp/home"
printf 'termina mudo\n' > "$tmp/fim.cmd"
HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home" XDG_DATA_HOME="$tmp/home" \
    "$rotix" --console=texto --audio=nulo --raiz="$tmp/c" "$tmp/fim.cmd" < /dev/null
HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home" XDG_DATA_HOME="$tmp/home" \
    valgrind --tool=callgrind --callgrind-out-file="$tmp/partida.out" \
    "$rotix" --console=texto --audio=nulo --raiz="$tmp/c" "$tmp/fim.cmd" < /dev/null 2> "$tmp/partida.err"
printf 'partida   rotix %13d  (script que termina na hora)\n' "$(sed -n 's/^summary: *//p' "$tmp/partida.out")"
