#!/usr/bin/env bash
# Instala os pacotes Debian que faltam para construir, rodar e testar.
# Uso: ./instala.sh [programa|pacote|testes]
set -euo pipefail

PACOTES_PROGRAMA=(
  build-essential cmake ninja-build pkg-config ccache
  libsdl2-dev libsdl2-ttf-dev libfontconfig-dev fonts-dejavu-core
  libssl-dev ca-certificates openssl
  espeak-ng libespeak-ng-dev libspeechd-dev
  libx11-dev xdg-utils python3
  libxtst-dev libatspi2.0-dev at-spi2-core
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-tools
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
  # as rádios HLS (hlsdemux, tsdemux) e a libsoup 2.4, que o tocador prefere à 3
  gstreamer1.0-plugins-bad libsoup2.4-1
  nlohmann-json3-dev
  libfluidsynth-dev timgm6mb-soundfont libjpeg62-turbo-dev
  # a linha braille: o cliente BrlAPI do brltty
  libbrlapi-dev
)
PACOTES_TESTES=(
  libgtest-dev libbenchmark-dev liblua5.4-dev
  xvfb xdotool x11-utils imagemagick tmux
  sox lua5.4 wbrazilian curl jq
  clang libclang-rt-14-dev
  x11-xkb-utils jwm wmctrl dbus python3-gi gir1.2-gtk-3.0
  speech-dispatcher speech-dispatcher-espeak-ng
  playerctl libglib2.0-bin
  # um brltty particular com a linha virtual (tests/braille)
  brltty
  # o testa.sh roda os testes num namespace de rede próprio (ip liga o laço)
  iproute2
)
# para construir e conferir o pacote Debian (pacote/constroi-deb.sh)
PACOTES_PACOTE=(
  dpkg-dev lintian desktop-file-utils appstream man-db
)
# Só nas seções contrib e non-free do Debian: o MBROLA e a voz br4, para os
# testes da ligação com o MBROLA de verdade. As duas seções valem só para esta
# instalação (fontes e listas temporárias); as fontes do sistema não mudam.
PACOTES_CONTRIB_TESTES=(mbrola mbrola-br4)

quais=("${PACOTES_PROGRAMA[@]}")
contrib=()
case "${1:-programa}" in
  testes)
    quais+=("${PACOTES_TESTES[@]}" "${PACOTES_PACOTE[@]}")
    contrib=("${PACOTES_CONTRIB_TESTES[@]}")
    ;;
  pacote) quais+=("${PACOTES_PACOTE[@]}") ;;
esac

# os pacotes de uma lista que ainda não estão instalados
que_faltam() {
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      echo "$p"
    fi
  done
}
mapfile -t faltam < <(que_faltam "${quais[@]}")
mapfile -t faltam_contrib < <(que_faltam "${contrib[@]}")
[ ${#faltam[@]} -eq 0 ] && [ ${#faltam_contrib[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null; then sudo=(sudo); else
    echo "Faltam pacotes e não há sudo: instale como root: apt-get install ${faltam[*]} ${faltam_contrib[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
if [ ${#faltam[@]} -gt 0 ]; then
  echo "Instalando: ${faltam[*]}"
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${faltam[@]}"
fi

# contrib e non-free só para esta instalação: um arquivo de fontes e uma pasta
# de listas temporários, do mesmo espelho e da mesma versão do sistema
if [ ${#faltam_contrib[@]} -gt 0 ]; then
  echo "Instalando (contrib e non-free): ${faltam_contrib[*]}"
  . /etc/os-release
  espelho=$(sed -n 's/^URIs:[[:space:]]*\([^[:space:]]*\/debian\/\?\)[[:space:]]*$/\1/p' \
              /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1)
  [ -n "$espelho" ] || espelho=$(awk '$1 == "deb" && $2 ~ /\/debian\/?$/ { print $2; exit }' \
                                   /etc/apt/sources.list 2>/dev/null)
  [ -n "$espelho" ] || espelho=http://deb.debian.org/debian
  temporario=$(mktemp -d)
  trap 'rm -rf "$temporario"' EXIT
  mkdir -p "$temporario/listas/partial"
  cat > "$temporario/fontes.sources" <<FONTES
Types: deb
URIs: $espelho
Suites: $VERSION_CODENAME
Components: contrib non-free
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
FONTES
  opcoes_apt=(-o "Dir::Etc::SourceList=$temporario/fontes.sources" -o Dir::Etc::SourceParts=/dev/null
              -o "Dir::State::Lists=$temporario/listas")
  "${sudo[@]}" apt-get "${opcoes_apt[@]}" update -qq
  "${sudo[@]}" apt-get "${opcoes_apt[@]}" install -y -qq --no-install-recommends "${faltam_contrib[@]}"
fi
