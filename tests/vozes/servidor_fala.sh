#!/usr/bin/env bash
# Um Speech Dispatcher só dos testes, sem placa de som.
#
#   servidor_fala.sh inicia PASTA   põe o servidor em pé em PASTA e escreve na
#                                   saída o endereço para SPEECHD_ADDRESS
#   servidor_fala.sh para PASTA     derruba o servidor de PASTA
#
# Configuração própria (cópia da do sistema): saída libao com o driver "null"
# (não toca em tempo real), o módulo espeak-ng, pt-BR, registro no nível 5
# (o registro guarda os comandos e textos recebidos) e um soquete em PASTA.
# Os dados do espeak-ng vêm de uma cópia com a pasta de variantes vazia: a
# lista de vozes cai de ~13 000 para ~130 e sai em milissegundos.
set -euo pipefail
acao=${1:?inicia ou para}
pasta=${2:?pasta}

case "$acao" in
para)
    # um servidor preso (sem resposta) não atende ao TERM
    if [ -f "$pasta/run/pid" ]; then
        pid=$(cat "$pasta/run/pid")
        kill "$pid" 2>/dev/null || exit 0
        vivo() { [ -r "/proc/$pid/stat" ] && ! grep -q '^[0-9]* ([^)]*) Z' "/proc/$pid/stat"; }
        for _ in $(seq 50); do vivo || exit 0; sleep 0.02; done
        kill -9 "$pid" 2>/dev/null || true
    fi
    exit 0
    ;;
inicia) ;;
*) echo "ação desconhecida: $acao" >&2; exit 2 ;;
esac

command -v speech-dispatcher >/dev/null || { echo "speech-dispatcher não instalado" >&2; exit 3; }
rm -rf "$pasta"
mkdir -p "$pasta/casa" "$pasta/run" "$pasta/log" "$pasta/espeak/espeak-ng-data/voices/!v"
chmod 700 "$pasta/run"
cp -r /etc/speech-dispatcher "$pasta/conf"
{
    echo 'AudioOutputMethod "libao"'
    echo 'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"'
    echo 'DefaultModule espeak-ng'
    echo 'DefaultLanguage "pt-BR"'
    echo "LogDir \"$pasta/log\""
} >> "$pasta/conf/speechd.conf"
printf 'default_driver=null\nquiet\n' > "$pasta/casa/.libao"

dados=""
for d in /usr/lib/*/espeak-ng-data /usr/lib/espeak-ng-data /usr/share/espeak-ng-data; do
    [ -d "$d/voices" ] && { dados=$d; break; }
done
[ -n "$dados" ] || { echo "dados do espeak-ng não encontrados" >&2; exit 3; }
ligar=()
for item in "$dados"/*; do [ "${item##*/}" = voices ] || ligar+=("$item"); done
ln -s "${ligar[@]}" "$pasta/espeak/espeak-ng-data/"
ligar=()
for item in "$dados"/voices/*; do [ "${item##*/}" = '!v' ] || ligar+=("$item"); done
[ ${#ligar[@]} -eq 0 ] || ln -s "${ligar[@]}" "$pasta/espeak/espeak-ng-data/voices/"

soquete="$pasta/run/speechd.sock"
# -t 0: não sai por ficar parado; HOME leva ao .libao; o módulo herda ESPEAK_DATA_PATH
HOME="$pasta/casa" XDG_RUNTIME_DIR="$pasta/run" ESPEAK_DATA_PATH="$pasta/espeak" \
    speech-dispatcher -d -C "$pasta/conf" -S "$soquete" -t 0 -P "$pasta/run/pid" -l 5 \
    >"$pasta/log/partida.txt" 2>&1
for _ in $(seq 200); do
    [ -S "$soquete" ] && [ -s "$pasta/run/pid" ] && break
    sleep 0.02
done
[ -S "$soquete" ] || { echo "o servidor não abriu o soquete" >&2; cat "$pasta/log/partida.txt" >&2; exit 1; }
echo "unix_socket:$soquete"
