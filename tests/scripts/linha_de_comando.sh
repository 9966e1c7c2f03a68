#!/bin/sh
# Linha de comando de rotix: ajuda, arquivo que falta ou não se lê, opção errada.
set -u
rotix=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/dados"
falhas=0

# confere ESTADO_ESPERADO TEXTO_ESPERADO_NA_SAIDA_OU_ERRO ARGUMENTOS...
confere() {
    esperado=$1 texto=$2
    shift 2
    "$rotix" "$@" < /dev/null > "$tmp/saida" 2> "$tmp/erro"
    obtido=$?
    if [ "$obtido" != "$esperado" ] || ! cat "$tmp/saida" "$tmp/erro" | grep -qF -- "$texto"; then
        echo "FALHOU: rotix $* -> estado $obtido (esperado $esperado), sem \"$texto\""
        cat "$tmp/saida" "$tmp/erro"
        falhas=$((falhas + 1))
    fi
}

confere 0 "Uso: rotix" --help
confere 0 "--raiz=PASTA" --console=texto --help
confere 2 "falta o nome do arquivo" --console=texto
confere 2 "não foi possível ler $tmp/nada.cmd: o arquivo não existe" --console=texto "$tmp/nada.cmd"
mkdir "$tmp/pasta.cmd"
confere 2 "é uma pasta" --console=texto "$tmp/pasta.cmd"
confere 2 "console desconhecido: xyz" --console=xyz "$tmp/nada.cmd"
printf 'seja $p params\nescreve $p\n' > "$tmp/p.cmd"
confere 0 "3 um dois três --console=janela" --console=texto --raiz="$tmp/c" "$tmp/p.cmd" um "dois três" --console=janela
[ "$falhas" -eq 0 ]
