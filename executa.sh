#!/usr/bin/env bash
# Instala o que falta, constrói todos os programas (sintoniza,
# sintoniza-anterior, rotix, redato, as ferramentas, a voz e os manuais) e
# inicia o Sintoniza; os argumentos vão para ele.
#   ./executa.sh [opções]               o Sintoniza
#   ./executa.sh --demo [opções]        contra o diretório aberto de exemplo
#   ./executa.sh --demo-site [opções]   contra o site de rádios de exemplo
#   ./executa.sh --help                 este uso e as opções do Sintoniza
# --demo e --demo-site valem em qualquer posição (antes de um "--").
# Para os testes: SINTONIZA_CONSTRUCAO=PASTA usa outra pasta de construção,
# SINTONIZA_SEM_CONSTRUIR=1 usa a construção como está e
# SINTONIZA_DEMO_PORTAS="SITE ABERTO" troca as portas fixas da demonstração.
set -euo pipefail
cd "$(dirname "$0")"
construcao=${SINTONIZA_CONSTRUCAO:-build}

demo="" ajuda=""
argumentos=()
fim_opcoes=""
for a in "$@"; do
  if [ -z "$fim_opcoes" ]; then
    case "$a" in
      --demo | --demo-site) demo=$a; continue ;;
      --help | -h | --ajuda) ajuda=1 ;;
      --) fim_opcoes=1 ;;
    esac
  fi
  argumentos+=("$a")
done

if [ -z "${SINTONIZA_SEM_CONSTRUIR:-}" ]; then
  ./instala.sh programa
  cmake -S . -B "$construcao" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$construcao" -j"$(nproc)" --target programas
fi

if [ -n "$ajuda" ]; then
  cat <<'FIM'
Uso: ./executa.sh [--demo | --demo-site] [opções] [parâmetros...]
Constrói os programas e inicia o Sintoniza com as opções dadas.
  --demo        demonstração sem Internet: um diretório aberto de exemplo em 127.0.0.1
  --demo-site   demonstração com o site de rádios de exemplo
A demonstração tem configurações e favoritos próprios e, a cada execução, um
drive C: e uma pasta de cache novos, apagados no fim: os seus dados não mudam.

FIM
  exec "$construcao/app/sintoniza" --help
fi

if [ -z "$demo" ]; then
  exec "$construcao/app/sintoniza" ${argumentos[@]+"${argumentos[@]}"}
fi

# Demonstração: o site de rádios de exemplo (que também transmite as rádios) e
# a imitação do diretório aberto em 127.0.0.1, com um certificado feito agora,
# aceito só por esta execução do Sintoniza.
tmp=$(mktemp -d "${TMPDIR:-/tmp}/sintoniza-demo-XXXXXX")
servidores=()
termina() {
  for p in ${servidores[@]+"${servidores[@]}"}; do kill "$p" 2>/dev/null || true; done
  for p in ${servidores[@]+"${servidores[@]}"}; do wait "$p" 2>/dev/null || true; done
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
  # o que os servidores põem na pasta temporária some com a pasta desta execução
  TMPDIR="$tmp" "$@" --porta "$porta" > "$saida" &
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
read -r pedida_site pedida_aberto <<< "${SINTONIZA_DEMO_PORTAS:-47801 47802}"
inicia_servidor "$tmp/porta-site" "$pedida_site" python3 demo/servidor.py --pasta demo/site \
  --certificado "$tmp/cert/servidor.pem" --chave "$tmp/cert/servidor.key"
porta_site=$(porta_de "$tmp/porta-site")
inicia_servidor "$tmp/porta-aberto" "$pedida_aberto" python3 demo/diretorio.py --certificado "$tmp/cert/servidor.pem" \
  --chave "$tmp/cert/servidor.key" --base "http://127.0.0.1:$porta_site"
porta_aberto=$(porta_de "$tmp/porta-aberto")
if [ -z "$porta_site" ] || [ -z "$porta_aberto" ]; then
  echo "O diretório de exemplo não começou." >&2
  exit 1
fi
# A demonstração tem as suas configurações, favoritos e rádios recentes,
# guardados de uma vez para a outra (o que se muda pela lista falada fica),
# longe dos do usuário; na primeira vez as configurações do usuário valem, com
# o diretório de exemplo. Em outras portas, nada fica guardado. O drive C:
# (relatório, listas m3u, páginas baixadas) e o cache (cliques) são desta
# execução: as listas apontariam para portas que acabam com ela.
if [ "$demo" = --demo ]; then
  secao=$(printf '[SINTONIZA]\r\nDIRETORIO=ABERTO\r\nSERVIDORABERTO=https://127.0.0.1:%s' "$porta_aberto")
  echo "Diretório aberto de exemplo em 127.0.0.1:$porta_aberto: experimente samba, gaúcha, CBN, rock nacional, forró." >&2
else
  secao=$(printf '[SINTONIZA]\r\nDIRETORIO=SITE\r\nSITE=127.0.0.1:%s\r\nDOMINIO=diretório de exemplo' "$porta_site")
  echo "Site de rádios de exemplo em 127.0.0.1:$porta_site: experimente jazz, samba, forró, rock nacional." >&2
fi
if [ "$porta_site" = "$pedida_site" ] && [ "$porta_aberto" = "$pedida_aberto" ]; then
  casa="${XDG_DATA_HOME:-$HOME/.local/share}/sintoniza-demo/${demo#--}"
else
  casa="$tmp/casa"
fi
mkdir -p "$casa/config/Ouvira" "$casa/dados" "$tmp/c" "$tmp/cache"
if [ ! -f "$casa/config/Ouvira/Ouvira.ini" ]; then
  { printf '%s\r\n' "$secao"; cat "${XDG_CONFIG_HOME:-$HOME/.config}/Ouvira/Ouvira.ini" 2>/dev/null || true; } \
    > "$casa/config/Ouvira/Ouvira.ini"
fi
# o --raiz da linha de comando, quando dado, vem depois e vale
status=0
XDG_CONFIG_HOME="$casa/config" XDG_DATA_HOME="$casa/dados" XDG_CACHE_HOME="$tmp/cache" \
  SSL_CERT_FILE="$tmp/cert/ac.pem" "$construcao/app/sintoniza" --raiz="$tmp/c" \
  ${argumentos[@]+"${argumentos[@]}"} || status=$?
exit "$status"
