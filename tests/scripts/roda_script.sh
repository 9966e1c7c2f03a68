#!/bin/sh
# Roda scripts de teste com rotix (console texto, áudio nulo, drive C:
# temporário) e compara a saída padrão e o estado de saída.
#
#   roda_script.sh ROTIX NOME.cmd     espera NOME.esperado; opcionais:
#                                     NOME.estado (senão 0), NOME.entrada
#                                     (entrada padrão), NOME.parametros
#                                     (um parâmetro por linha), NOME.fala (o
#                                     que foi falado, um texto por linha),
#                                     NOME.eventos (do --registro, as linhas
#                                     de fala, título e sons, sem as unidades
#                                     da voz gravada, que começam com "_")
#   roda_script.sh ROTIX NOME.casos   vários casos num arquivo: "### nome estado"
#                                     abre um caso; as linhas até "---" são o
#                                     script; dali até o próximo "###", a saída
#                                     (um arquivo sem caso, ou um caso sem "---",
#                                     é uma falha)
set -u
rotix=$1
arquivo=$2
case "$rotix" in /*) ;; *) rotix=$PWD/$rotix ;; esac
case "$arquivo" in /*) ;; *) arquivo=$PWD/$arquivo ;; esac
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
unset DISPLAY  # sem tela gráfica: o título esperado é o do próprio console
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/dados"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
cd "$tmp"  # o que um script escreve na pasta atual fica aqui, não nas fontes
falhas=0

# roda_um NOME SCRIPT ESPERADO ESTADO ENTRADA PARAMETROS [FALA] [EVENTOS]
roda_um() {
    nome=$1 script=$2 esperado=$3 estado=$4 entrada=$5 parametros=$6 fala=${7:-} eventos=${8:-}
    rm -rf "$tmp/c" "$tmp/registro" && mkdir -p "$tmp/c"
    # opções, o script e os parâmetros, nesta ordem
    set -- "$script"
    [ -n "$fala$eventos" ] && set -- "--registro=$tmp/registro" "$@"
    if [ -n "$parametros" ]; then
        while IFS= read -r p; do set -- "$@" "$p"; done < "$parametros"
    fi
    "$rotix" --console=texto --audio=nulo --raiz="$tmp/c" "$@" \
        < "$entrada" > "$tmp/saida" 2> "$tmp/erros"
    obtido=$?
    if ! cmp -s "$esperado" "$tmp/saida"; then
        echo "FALHOU $nome: saída diferente"
        diff -u "$esperado" "$tmp/saida" | head -40
        falhas=$((falhas + 1))
    elif [ "$obtido" != "$estado" ]; then
        echo "FALHOU $nome: estado $obtido, esperado $estado"
        cat "$tmp/erros"
        falhas=$((falhas + 1))
    elif [ -n "$fala" ]; then
        sed -n 's/^fala: //p' "$tmp/registro" > "$tmp/falado"
        if ! cmp -s "$fala" "$tmp/falado"; then
            echo "FALHOU $nome: fala diferente"
            diff -u "$fala" "$tmp/falado" | head -40
            falhas=$((falhas + 1))
        fi
    fi
    if [ -n "$eventos" ]; then
        grep -E '^(fala|titulo): |^som: [^_]' "$tmp/registro" > "$tmp/eventos"
        if ! cmp -s "$eventos" "$tmp/eventos"; then
            echo "FALHOU $nome: eventos diferentes"
            diff -u "$eventos" "$tmp/eventos" | head -40
            falhas=$((falhas + 1))
        fi
    fi
}

case "$arquivo" in
*.cmd)
    base=${arquivo%.cmd}
    estado=0; [ -f "$base.estado" ] && estado=$(cat "$base.estado")
    entrada=/dev/null; [ -f "$base.entrada" ] && entrada="$base.entrada"
    parametros=""; [ -f "$base.parametros" ] && parametros="$base.parametros"
    fala=""; [ -f "$base.fala" ] && fala="$base.fala"
    eventos=""; [ -f "$base.eventos" ] && eventos="$base.eventos"
    roda_um "$(basename "$base")" "$arquivo" "$base.esperado" "$estado" "$entrada" "$parametros" "$fala" "$eventos"
    ;;
*.casos)
    mkdir -p "$tmp/casos"
    awk -v dir="$tmp/casos" '
        function fecha() { if (n) { close(base ".cmd"); close(base ".esperado") } }
        /^### / {
            fecha(); n++; base = sprintf("%s/%03d", dir, n); parte = "cmd"
            print $2 > (base ".nome"); close(base ".nome")
            print ($3 == "" ? 0 : $3) > (base ".estado"); close(base ".estado")
            printf "" > (base ".cmd"); printf "" > (base ".esperado")
            next
        }
        n && parte == "cmd" && /^---$/ { parte = "esperado"; printf "" > (base ".separado"); close(base ".separado"); next }
        n { print > (base "." parte) }
        END { fecha() }' "$arquivo"
    casos=0
    for script in "$tmp"/casos/*.cmd; do
        [ -e "$script" ] || continue
        casos=$((casos + 1))
        b=${script%.cmd}
        if [ ! -e "$b.separado" ]; then
            echo "FALHOU $(cat "$b.nome"): o caso não tem a linha \"---\" antes da saída esperada"
            falhas=$((falhas + 1))
            continue
        fi
        roda_um "$(cat "$b.nome")" "$script" "$b.esperado" "$(cat "$b.estado")" /dev/null ""
    done
    if [ "$casos" -eq 0 ]; then
        echo "FALHOU: nenhum caso (\"### nome estado\") em $arquivo"
        falhas=$((falhas + 1))
    fi
    ;;
*)
    echo "arquivo de teste desconhecido: $arquivo"; exit 2 ;;
esac

[ "$falhas" -eq 0 ] || exit 1
