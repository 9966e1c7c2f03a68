#!/usr/bin/env bash
# Instala o que falta, constrói e inicia o Sintoniza (os argumentos vão para ele).
set -euo pipefail
cd "$(dirname "$0")"
./instala.sh programa
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSINTONIZA_TESTES=OFF -DSINTONIZA_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target sintoniza
exec ./build/app/sintoniza "$@"
