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
  nlohmann-json3-dev
  libfluidsynth-dev timgm6mb-soundfont libjpeg62-turbo-dev
)
PACOTES_TESTES=(
  libgtest-dev libbenchmark-dev
  xvfb xdotool x11-utils imagemagick tmux
  sox lua5.4 wbrazilian curl jq
  clang libclang-rt-14-dev
  x11-xkb-utils jwm wmctrl dbus python3-gi gir1.2-gtk-3.0
  speech-dispatcher speech-dispatcher-espeak-ng
)
# para construir e conferir o pacote Debian (pacote/constroi-deb.sh)
PACOTES_PACOTE=(
  dpkg-dev lintian desktop-file-utils appstream man-db
)

quais=("${PACOTES_PROGRAMA[@]}")
case "${1:-programa}" in
  testes) quais+=("${PACOTES_TESTES[@]}" "${PACOTES_PACOTE[@]}") ;;
  pacote) quais+=("${PACOTES_PACOTE[@]}") ;;
esac

faltam=()
for p in "${quais[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    faltam+=("$p")
  fi
done
[ ${#faltam[@]} -eq 0 ] && exit 0

echo "Instalando: ${faltam[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null; then sudo=(sudo); else
    echo "Faltam pacotes e não há sudo: instale como root: apt-get install ${faltam[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${faltam[@]}"
