#!/bin/sh
# Arquivos que não são comuns ou que não têm fim: cano (FIFO), linha sem fim
# de linha, origem esparsa maior que o disco livre, script que não acaba.
# Nada trava (cada execução tem 30 s), nem enche a memória ou o disco.
#
#   arquivos_especiais.sh ROTIX
set -u
rotix=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
unset DISPLAY
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/dados"
mkdir -p "$HOME" "$tmp/c" "$tmp/pasta"
falhas=0

# roda NOME ESTADO SAIDA_ESPERADA LINHAS_DO_SCRIPT...
roda() {
    nome=$1 esperado=$2
    printf '%s\n' "$3" > "$tmp/esperada"
    shift 3
    printf '%s\n' "$@" > "$tmp/s.cmd"
    timeout 30 "$rotix" --console=texto --audio=nulo --raiz="$tmp/c" "$tmp/s.cmd" \
        < /dev/null > "$tmp/saida" 2> "$tmp/erros"
    obtido=$?
    if [ "$obtido" != "$esperado" ] || ! cmp -s "$tmp/esperada" "$tmp/saida"; then
        echo "FALHOU $nome: estado $obtido (esperado $esperado)"
        diff -u "$tmp/esperada" "$tmp/saida" | head -20
        head -c 2000 "$tmp/erros"
        falhas=$((falhas + 1))
    fi
}

# um cano sem ninguém do outro lado: abrir para ler travaria para sempre
mkfifo "$tmp/cano"
roda abre_cano 1 "Erro na abertura do arquivo z:$tmp/cano
Erro de execução na linha 1" \
    "abre #1 \"z:$tmp/cano\""
roda replica_de_cano 0 "-1
Fim do script" \
    "replica \"z:$tmp/cano\" \"c:\\copia\" &" \
    "tamarq \"c:\\copia\" t" \
    "escreve t"
roda abre_pasta 1 "Erro na abertura do arquivo z:$tmp/pasta
Erro de execução na linha 1" \
    "abre #1 \"z:$tmp/pasta\""

# uma linha do tamanho do limite se lê (o CR LF não conta); um caractere a mais, não
head -c 16777216 /dev/zero | tr '\0' a > "$tmp/limite.txt"
printf '\r\nfim\r\n' >> "$tmp/limite.txt"
roda linha_no_limite 0 "16777216
fim
Fim do script" \
    "abre #1 \"z:$tmp/limite.txt\"" \
    "le #1 l" \
    "seja t tamanho l" \
    "escreve t" \
    "le #1 l" \
    "escreve l"
{ head -c 16777217 /dev/zero | tr '\0' a; printf '\nfim\n'; } > "$tmp/longa.txt"
roda linha_longa_demais 1 "Linha grande demais (mais de 16 MB) no arquivo z:$tmp/longa.txt
Erro de execução na linha 2" \
    "abre #1 \"z:$tmp/longa.txt\"" \
    "le #1 l" \
    "escreve \"nunca\""

# uma origem esparsa maior que o espaço livre: a cópia nem começa
livre=$(df --output=avail -B1 "$tmp/c" | tail -1)
if truncate -s $((livre + 1073741824)) "$tmp/esparso" 2> /dev/null; then
    roda replica_maior_que_o_disco 1 "Erro na escrita de arquivo c:\\copia
Erro de execução na linha 1" \
        "replica \"z:$tmp/esparso\" \"c:\\copia\""
    if [ -e "$tmp/c/copia" ]; then
        echo "FALHOU replica_maior_que_o_disco: o destino foi criado"
        falhas=$((falhas + 1))
    fi
    rm -f "$tmp/esparso"
fi

# um script sem fim (um dispositivo) não enche a memória
timeout 30 "$rotix" --console=texto --audio=nulo --raiz="$tmp/c" /dev/zero < /dev/null > "$tmp/saida" 2>&1
obtido=$?
if [ "$obtido" != 2 ] || ! grep -qF "o arquivo passa de 64 MB" "$tmp/saida"; then
    echo "FALHOU script_sem_fim: estado $obtido"
    head -c 2000 "$tmp/saida"
    falhas=$((falhas + 1))
fi

[ "$falhas" -eq 0 ]
