#!/usr/bin/env bash
# Instala o que falta, constrói e passa toda a bateria de testes: uma vez na
# construção normal e outra com AddressSanitizer e UndefinedBehaviorSanitizer;
# no meio, os alvos de fuzz construídos com o clang (que confere também a
# conversão de double para inteiro) rodam um número fixo de entradas cada.
set -euo pipefail
cd "$(dirname "$0")"
./instala.sh testes
nucleos=$(nproc)

# Os testes rodam num namespace de rede próprio, só com a interface de laço
# (127.0.0.1): um teste que tentasse sair da máquina, nem que fosse uma
# consulta DNS, falha aqui. Criar o namespace pede root; sem ele os testes
# rodam como estão.
isolado() {
  if [ "$(id -u)" -eq 0 ] && unshare -n true 2>/dev/null; then
    unshare -n sh -c 'ip link set lo up && exec "$@"' isolado "$@"
  else
    "$@"
  fi
}

echo "== construção normal"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$nucleos"
(cd build && isolado ctest --output-on-failure -j"$nucleos" --timeout 300)

echo "== alvos de fuzz (clang)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSINTONIZA_FUZZ=ON \
  -DSINTONIZA_TESTES=OFF -DSINTONIZA_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$nucleos" --target fuzz
(cd build-fuzz && isolado ctest --output-on-failure -j"$nucleos" --timeout 300)

echo "== construção com sanitizadores"
cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSINTONIZA_SANITIZE=ON -DSINTONIZA_BENCH=OFF >/dev/null
cmake --build build-san -j"$nucleos"
(cd build-san && isolado env ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
   LSAN_OPTIONS="suppressions=$PWD/../tests/lsan.supp" \
   ctest --output-on-failure -j"$nucleos" --timeout 600)
echo "== tudo certo"
