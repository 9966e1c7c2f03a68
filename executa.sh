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
python3 demo/servidor.py --pasta demo/site --certificado "$tmp/cert/servidor.pem" \
  --chave "$tmp/cert/servidor.key" > "$tmp/porta-site" &
servidores+=($!)
porta_site=$(porta_de "$tmp/porta-site")
python3 demo/diretorio.py --certificado "$tmp/cert/servidor.pem" --chave "$tmp/cert/servidor.key" \
  --base "http://127.0.0.1:$porta_site" > "$tmp/porta-aberto" &
servidores+=($!)
porta_aberto=$(porta_de "$tmp/porta-aberto")
if [ -z "$porta_site" ] || [ -z "$porta_aberto" ]; then
  echo "O diretório de exemplo não começou." >&2
  exit 1
fi
# as configurações do usuário valem, mas o diretório é o de exemplo
mkdir -p "$tmp/config/Ouvira"
{
  if [ "$demo" = --demo ]; then
    printf '[SINTONIZA]\r\nDIRETORIO=ABERTO\r\nSERVIDORABERTO=https://127.0.0.1:%s\r\n' "$porta_aberto"
    echo "Diretório aberto de exemplo em 127.0.0.1:$porta_aberto: experimente samba, gaúcha, CBN, rock nacional, forró." >&2
  else
    printf '[SINTONIZA]\r\nDIRETORIO=SITE\r\nSITE=127.0.0.1:%s\r\nDOMINIO=diretório de exemplo\r\n' "$porta_site"
    echo "Site de rádios de exemplo em 127.0.0.1:$porta_site: experimente jazz, samba, forró, rock nacional." >&2
  fi
  cat "${XDG_CONFIG_HOME:-$HOME/.config}/Ouvira/Ouvira.ini" 2>/dev/null || true
} > "$tmp/config/Ouvira/Ouvira.ini"
XDG_CONFIG_HOME="$tmp/config" SSL_CERT_FILE="$tmp/cert/ac.pem" ./build/app/sintoniza "$@"
