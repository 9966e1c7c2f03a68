#!/bin/sh
# A razão de cada erro de execução do rotix: na saída de erro, uma linha
# "rotix: linha N: TEXTO DA LINHA: RAZÃO", e no registro ("motivo: ..."); a
# tela mostra o relatório de sempre.
set -u
rotix=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
unset DISPLAY WAYLAND_DISPLAY
export HOME="$tmp" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/dados" XDG_CACHE_HOME="$tmp/cache"
mkdir -p "$tmp/c"
falhas=0
longo=$(head -c 5000 /dev/zero | tr '\0' x)
mais=$(head -c 300 /dev/zero | tr '\0' +)

# confere LINHA_2 RAZÃO_ESPERADA [MENSAGEM_NA_TELA]
# (a razão: o começo do que vem depois de "rotix: linha 2: TEXTO: ")
confere() {
    linha=$1 razao=$2 mensagem=${3:-}
    printf 'escreve "antes"\r\n%s\r\nescreve "depois"\r\n' "$linha" > "$tmp/s.cmd"
    "$rotix" --console=texto --audio=nulo --raiz="$tmp/c" --registro="$tmp/registro" "$tmp/s.cmd" \
        < /dev/null > "$tmp/saida" 2> "$tmp/erro"
    estado=$?
    mostrada=$(printf '%.80s' "$linha")
    [ ${#linha} -gt 80 ] && mostrada="$mostrada..."
    esperada="rotix: linha 2: $mostrada: $razao"
    tela="antes"
    [ -n "$mensagem" ] && tela="$tela
$mensagem"
    if [ "$estado" != 1 ] || [ "$(cat "$tmp/saida")" != "$tela
Erro de execução na linha 2" ]; then
        echo "FALHOU ($linha): estado $estado, a tela mudou:"; cat "$tmp/saida"
        falhas=$((falhas + 1))
    elif [ "$(wc -l < "$tmp/erro")" != 1 ] || ! head -c ${#esperada} "$tmp/erro" | grep -qxF -- "$esperada"; then
        echo "FALHOU ($linha): esperado \"$esperada\", veio:"; cat "$tmp/erro"
        falhas=$((falhas + 1))
    elif ! grep -qF -- "motivo: linha 2: $mostrada: $razao" "$tmp/registro"; then
        echo "FALHOU ($linha): a razão não está no registro"; cat "$tmp/registro"
        falhas=$((falhas + 1))
    fi
}

confere 'clica roda 1001' 'CLICA RODA vai de -1000 a 1000 passos, não 1001'
confere 'clica roda' 'falta o número de passos'
confere 'clica roda "x"' 'o número de passos x não é um número inteiro'
confere 'clica tela -99999999999 10' 'a coordenada x -99999999999 não cabe em 32 bits'
confere 'clica 10' 'falta a coordenada y'
confere "aciona \"$mais\"" "tecla desconhecida: $(printf '%.40s' "$mais")..."
confere 'aciona "#300"' 'código de tecla fora de #0 a #255: #300'
confere 'aciona "a" "b"' 'texto sobrando depois da tecla: "b"'
confere "transfere para \"$longo\"" "TRANSFERE precisa de uma variável, não \"$(printf '%.39s' "$longo")..."
confere 'transfere x' 'TRANSFERE precisa de DE ou PARA: x'
confere 'transfere para x y' 'texto sobrando depois da variável: y'
confere 'clica 10 10' 'Sem tela gráfica: nenhuma sessão X' 'Sem tela gráfica: nenhuma sessão X (DISPLAY não definido).'
confere 'fazalgo 1' 'Comando inválido: FAZALGO' 'Comando inválido: FAZALGO'
confere 'seja' 'o comando não aceitou estes argumentos'

# um script que termina bem não escreve nada na saída de erro
printf 'escreve "ok"\r\n' > "$tmp/bom.cmd"
"$rotix" --console=texto --audio=nulo --raiz="$tmp/c" "$tmp/bom.cmd" < /dev/null > /dev/null 2> "$tmp/erro"
if [ -s "$tmp/erro" ]; then
    echo "FALHOU: um script sem erro escreveu na saída de erro:"; cat "$tmp/erro"
    falhas=$((falhas + 1))
fi
[ "$falhas" -eq 0 ]
