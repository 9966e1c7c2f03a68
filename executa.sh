#!/usr/bin/env bash
# Instala o que falta, constrói e inicia o Sintoniza (os argumentos vão para ele).
#   ./executa.sh --demo [opções]        roda contra o diretório aberto de exemplo
#   ./executa.sh --demo-site [opções]   roda contra o site de rádios de exemplo
set -euo pipefail
cd "$(dirname "$0")"
./instala.sh programa
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target sintoniza redato kit_voz

demo="${1:-}"
if [ "$demo" != --demo ] && [ "$demo" != --demo-site ]; then
  exec ./build/app/sintoniza "$@"
fi
shift

# Demonstração: o site de rádios de exemplo (que também transmite as rádios) e
# a imitação do diretório aberto em 127.0.0.1, com um certificado feito agora,
# aceito só por esta execução do Sintoniza.
tmp=$(mktemp -d "${TMPDIR:-/tmp}/sintoniza-demo-XXXXXX")
servidores=()
termina() {
  for p in "${servidores[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap termina EXIT
demo/certificados.sh "$tmp/cert"
porta_de() {
  for _ in $(seq 100); do
    [ -s "$1" ] && break
    sleep 0.1
  done
  awk '{print $2}' "$1"
}
# Portas fixas, para que as rádios guardadas nos favoritos da demonstração
# toquem também na próxima vez; ocupadas, quaisquer portas livres.
inicia_servidor() {  # saída, porta, comando...
  local saida=$1 porta=$2
  shift 2
  "$@" --porta "$porta" > "$saida" &
  local pid=$!
  for _ in $(seq 100); do
    [ -s "$saida" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -s "$saida" ] && [ "$porta" != 0 ]; then
    kill "$pid" 2>/dev/null || true
    inicia_servidor "$saida" 0 "$@"
    return
  fi
  servidores+=("$pid")
}
inicia_servidor "$tmp/porta-site" 47801 python3 demo/servidor.py --pasta demo/site \
  --certificado "$tmp/cert/servidor.pem" --chave "$tmp/cert/servidor.key"
porta_site=$(porta_de "$tmp/porta-site")
inicia_servidor "$tmp/porta-aberto" 47802 python3 demo/diretorio.py --certificado "$tmp/cert/servidor.pem" \
  --chave "$tmp/cert/servidor.key" --base "http://127.0.0.1:$porta_site"
porta_aberto=$(porta_de "$tmp/porta-aberto")
if [ -z "$porta_site" ] || [ -z "$porta_aberto" ]; then
  echo "O diretório de exemplo não começou." >&2
  exit 1
fi
# A demonstração tem as suas configurações, favoritos e drive C:, guardados
# de uma vez para a outra (o que se muda pela lista falada fica), longe dos
# do usuário; na primeira vez as configurações do usuário valem, com o
# diretório de exemplo. Em outras portas, nada fica guardado.
if [ "$demo" = --demo ]; then
  secao=$(printf '[SINTONIZA]\r\nDIRETORIO=ABERTO\r\nSERVIDORABERTO=https://127.0.0.1:%s' "$porta_aberto")
  echo "Diretório aberto de exemplo em 127.0.0.1:$porta_aberto: experimente samba, gaúcha, CBN, rock nacional, forró." >&2
else
  secao=$(printf '[SINTONIZA]\r\nDIRETORIO=SITE\r\nSITE=127.0.0.1:%s\r\nDOMINIO=diretório de exemplo' "$porta_site")
  echo "Site de rádios de exemplo em 127.0.0.1:$porta_site: experimente jazz, samba, forró, rock nacional." >&2
fi
if [ "$porta_site" = 47801 ] && [ "$porta_aberto" = 47802 ]; then
  casa="${XDG_DATA_HOME:-$HOME/.local/share}/sintoniza-demo/${demo#--}"
else
  casa="$tmp/casa"
fi
mkdir -p "$casa/config/Ouvira" "$casa/dados"
if [ ! -f "$casa/config/Ouvira/Ouvira.ini" ]; then
  { printf '%s\r\n' "$secao"; cat "${XDG_CONFIG_HOME:-$HOME/.config}/Ouvira/Ouvira.ini" 2>/dev/null || true; } \
    > "$casa/config/Ouvira/Ouvira.ini"
fi
XDG_CONFIG_HOME="$casa/config" XDG_DATA_HOME="$casa/dados" SSL_CERT_FILE="$tmp/cert/ac.pem" ./build/app/sintoniza "$@"
