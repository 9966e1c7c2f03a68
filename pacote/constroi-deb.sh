#!/usr/bin/env bash
# Constrói o pacote Debian do Sintoniza e o confere com o lintian.
#
#   pacote/constroi-deb.sh [--construcao PASTA] [--saida PASTA] [--sem-lintian]
#
# Sem --construcao: configura e constrói em build-deb só os programas, a voz e
# os manuais, com as opções de compilação do Debian (dpkg-buildflags, com todo
# o endurecimento). Com --construcao PASTA: empacota uma pasta de construção
# já pronta (a dos testes) sem compilar de novo.
# O pacote fica na pasta de saída (padrão: a pasta de construção).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
construcao=""
saida=""
lintian=1
while [ $# -gt 0 ]; do
  case "$1" in
    --construcao) construcao=$(realpath -m "$2"); shift 2 ;;
    --saida) saida=$(realpath -m "$2"); shift 2 ;;
    --sem-lintian) lintian=0; shift ;;
    *) echo "uso: $0 [--construcao PASTA] [--saida PASTA] [--sem-lintian]" >&2; exit 2 ;;
  esac
done

if [ -z "$construcao" ]; then
  "$repo/instala.sh" pacote
  construcao="$repo/build-deb"
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  cflags="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
  cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
  ldflags=$(dpkg-buildflags --get LDFLAGS)
  # None: só as opções do Debian (-O2 -g ...), como o dh_auto_configure faz
  cmake -S "$repo" -B "$construcao" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
    -DSINTONIZA_TESTES=OFF -DSINTONIZA_BENCH=OFF -DSINTONIZA_SANITIZE=OFF \
    -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cxxflags" \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
  cmake --build "$construcao" -j"$(nproc)"
elif [ ! -f "$construcao/CPackConfig.cmake" ]; then
  echo "$construcao não é uma pasta de construção do Sintoniza configurada" >&2
  exit 2
fi
[ -n "$saida" ] || saida="$construcao"
mkdir -p "$saida"
rm -f "$saida"/sintoniza_*.deb

# o CPack instala numa pasta de trabalho dentro da saída e chama o dpkg-shlibdeps
(cd "$saida" && cpack -G DEB --config "$construcao/CPackConfig.cmake" -B "$saida" >cpack.log 2>&1) || {
  cat "$saida/cpack.log" >&2
  exit 1
}
rm -rf "$saida/_CPack_Packages"
deb=$(ls "$saida"/sintoniza_*.deb)
echo "$deb"
if [ "$lintian" = 1 ]; then
  # erros reprovam; avisos aparecem
  lintian --fail-on error --tag-display-limit 0 "$deb" >&2
fi
