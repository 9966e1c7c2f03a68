#!/bin/sh
# Os programas partem ligados só à biblioteca do C e à do C++ (e às dos
# verificadores, na construção com sanitizadores): as outras abrem no primeiro uso.
#   partida_leve.sh PROGRAMA...
status=0
for programa in "$@"; do
    demais=$(readelf -d "$programa" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' |
        grep -Ev '^(libc|libm|libstdc\+\+|libgcc_s|libasan|libubsan|liblsan)\.so')
    if [ -n "$demais" ]; then
        echo "$programa liga na partida: $(echo $demais)"
        status=1
    fi
done
exit $status
