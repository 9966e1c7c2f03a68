#!/bin/sh
# De ponta a ponta: o rotix com um Ouvira.ini que escolhe o servidor de fala
# (SAPI=S) do tipo 3, o motor português. O som vai para um WAV
# (--audio=arquivo:) e o registro mostra o que falou e com que sintetizador.
#   motor_rotix.sh ROTIX PASTA_DO_KIT
set -u
rotix=$1
kit=$2/ovbase/marelatts
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
unset DISPLAY
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/dados"
mkdir -p "$HOME" "$XDG_CONFIG_HOME/Ouvira" "$XDG_DATA_HOME"
falhas=0
falha() { echo "FALHOU: $*"; falhas=$((falhas + 1)); }

printf '* fala pelo servidor de fala\r\nESCREVE "Ol\341, mundo. Teste do motor portugu\352s, com 3 frases."\r\n' > "$tmp/fala.cmd"

# roda CONFIGURACAO: o rotix com este Ouvira.ini; saída, registro e som em $tmp
roda() {
    printf '%s\n' "$1" > "$XDG_CONFIG_HOME/Ouvira/Ouvira.ini"
    rm -rf "$tmp/c" "$tmp/registro" "$tmp/som.wav"
    mkdir -p "$tmp/c"
    [ -n "${2:-}" ] && eval "$2"
    "$rotix" --console=texto --audio="arquivo:$tmp/som.wav" --registro="$tmp/registro" --raiz="$tmp/c" \
        "$tmp/fala.cmd" < /dev/null > "$tmp/saida" 2> "$tmp/erros"
    estado=$?
    [ "$estado" = 0 ] || { falha "estado $estado"; cat "$tmp/erros"; }
    grep -q "Ol., mundo" "$tmp/saida" || falha "o texto não foi escrito"
}

# segundos de som no WAV (trechos de 10 ms acima de 1 % do máximo)
segundos_com_som() {
    python3 - "$tmp/som.wav" <<'PY'
import struct, sys, wave
try:
    w = wave.open(sys.argv[1])
except Exception:
    print(0); sys.exit()
n = w.getnframes(); taxa = w.getframerate()
d = struct.unpack('<%dh' % n, w.readframes(n))
q = taxa // 100
rms = [sum(x * x for x in d[i:i + q]) / q for i in range(0, n - q, q)]
m = max(rms) if rms else 0
print(sum(1 for r in rms if m and r > 0.0001 * m) / 100.0)
PY
}

tem_som() {
    s=$(segundos_com_som)
    python3 -c "import sys; sys.exit(0 if $s >= $1 else 1)" || falha "$2: só $s s de som"
}

# 1. o substituto (MBROLA_DB que não está instalado)
roda "[TRADUTOR]
SAPI=S
[SERVFALA]
TIPOSAPI=3
[MARELATTS]
MBROLA_DB=nenhum"
grep -q "^motor: partiu com substituto" "$tmp/registro" || { falha "o substituto não partiu"; cat "$tmp/registro"; }
grep -q "^fala: Ol., mundo. Teste do motor" "$tmp/registro" || falha "a fala não foi registrada"
tem_som 2 "substituto"

# 2. o MBROLA de verdade (./instala.sh testes o instala)
roda "[TRADUTOR]
SAPI=S
[SERVFALA]
TIPOSAPI=3"
grep -q "^motor: partiu com mbrola" "$tmp/registro" || { falha "o MBROLA não partiu (instale mbrola e mbrola-br4: ./instala.sh testes)"; cat "$tmp/registro"; }
tem_som 2 "mbrola"

# 3. sem o arquivo de prosódia: o aviso chega ao usuário, o erro ao registro,
#    e a voz gravada fala no lugar
roda "[TRADUTOR]
SAPI=S
[SERVFALA]
TIPOSAPI=3
[MARELATTS]
DIR=c:\\dados" 'mkdir -p "$tmp/c/dados"; for e in nrl exc abr dfn; do cp "$kit/portug.$e" "$tmp/c/dados/"; done'
grep -q "Configura..o da pros.dia n.o foi achada" "$tmp/saida" || { falha "o aviso não foi mostrado"; cat "$tmp/saida"; }
grep -q "^motor: Erro no arquivo de pros.dia" "$tmp/registro" || falha "o erro não foi registrado"
grep -q "^motor: partiu" "$tmp/registro" && falha "o motor partiu sem a prosódia"
grep -q "^fala: Ol., mundo" "$tmp/registro" || falha "a voz gravada não falou"

[ "$falhas" -eq 0 ] || exit 1
