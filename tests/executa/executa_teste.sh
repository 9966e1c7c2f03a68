#!/bin/sh
# ./executa.sh: constrói todos os programas (o alvo "programas" tem cada
# executável de app/ e de tools/); --demo vale em qualquer posição; o --help
# fala da demonstração; a demonstração não toca nos dados do usuário (drive
# C:, listas, cache) e não deixa nada na pasta temporária.
#   executa_teste.sh FONTES CONSTRUCAO
set -u
fontes=$1
construcao=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
falhas=0
falha() {
    echo "FALHOU: $*"
    falhas=$((falhas + 1))
}

# 1. o alvo que o executa.sh constrói tem todos os programas e ferramentas
ninja -C "$construcao" -t query programas > "$tmp/alvo" || falha "sem o alvo programas"
ninja -C "$construcao" -t targets all | sed -n 's/^\(\(app\|tools\)\/[^/:]*\): CXX_EXECUTABLE_LINKER.*/\1/p' \
    | grep -v '^app/embute-script$' > "$tmp/executaveis"
[ -s "$tmp/executaveis" ] || falha "nenhum executável achado em $construcao"
while read -r e; do
    grep -qx "    $e" "$tmp/alvo" || falha "o executa.sh não constrói $e"
done < "$tmp/executaveis"
for e in tools/kit_voz pacote/manuais; do
    grep -qx "    $e" "$tmp/alvo" || falha "o executa.sh não constrói $e"
done

# o ambiente de um usuário novo, sem tela gráfica
export HOME="$tmp/home" TMPDIR="$tmp/tmp" SINTONIZA_SEM_CONSTRUIR=1 SINTONIZA_CONSTRUCAO="$construcao"
unset DISPLAY WAYLAND_DISPLAY XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME SINTONIZA_CONSOLE SINTONIZA_AUDIO \
    SINTONIZA_RAIZ SINTONIZA_REGISTRO SINTONIZA_LEITOR
mkdir -p "$HOME" "$TMPDIR"

# 2. o --help diz a demonstração e as opções do programa
"$fontes/executa.sh" --help > "$tmp/ajuda" 2>&1 || falha "--help terminou com erro"
grep -q -- "--demo " "$tmp/ajuda" || falha "o --help não menciona --demo"
grep -q -- "--demo-site" "$tmp/ajuda" || falha "o --help não menciona --demo-site"
grep -q "Uso: sintoniza" "$tmp/ajuda" || falha "o --help não traz as opções do sintoniza"

# 3. a demonstração com --demo depois das outras opções, em portas livres
portas=$(python3 -c 'import socket
s = [socket.socket() for _ in range(2)]
for x in s: x.bind(("127.0.0.1", 0))
print(" ".join(str(x.getsockname()[1]) for x in s))')
# uma pesquisa, as listas m3u (S) e o relatório; o fim da entrada fecha o programa
printf 'samba\rS' | SINTONIZA_DEMO_PORTAS="$portas" timeout 120 "$fontes/executa.sh" --console=texto --audio=nulo \
    --demo > "$tmp/saida" 2> "$tmp/erro"
estado=$?
[ "$estado" = 0 ] || falha "a demonstração terminou com $estado: $(cat "$tmp/erro")"
grep -q "4 resultados encontrados" "$tmp/saida" || falha "a pesquisa da demonstração não achou as rádios: $(head -c 2000 "$tmp/saida")"
grep -q "Diretório aberto de exemplo em 127.0.0.1" "$tmp/erro" || falha "o aviso da demonstração não veio"
# os dados do usuário ficam como estavam: nem drive C:, nem listas, nem cache
[ ! -e "$HOME/.local/share/sintoniza" ] || falha "a demonstração escreveu em ~/.local/share/sintoniza"
[ ! -e "$HOME/.cache" ] || falha "a demonstração escreveu no cache do usuário: $(find "$HOME/.cache")"
demo="$HOME/.local/share/sintoniza-demo/demo"
[ -f "$demo/config/Ouvira/Ouvira.ini" ] || falha "as configurações da demonstração não ficaram guardadas"
[ ! -e "$demo/dados/sintoniza/c" ] || falha "o drive C: da demonstração (relatório, listas) ficou: $(find "$demo/dados/sintoniza/c" | head)"
[ -z "$(ls -A "$TMPDIR")" ] || falha "sobrou na pasta temporária: $(ls -A "$TMPDIR")"
[ "$falhas" -eq 0 ]
