// impressao-kit: grava a impressão digital do kit da voz (o último passo da
// construção do kit), que a partida compara em vez de conferir cada arquivo.
//   impressao-kit PASTA_DO_KIT
#include <cstdio>

#include "tts/kitVoz.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "uso: impressao-kit PASTA_DO_KIT\n");
        return 2;
    }
    if (!gravaImpressaoKit(argv[1])) {
        std::fprintf(stderr, "impressao-kit: não consegui gravar a impressão do kit em %s\n", argv[1]);
        return 1;
    }
    return 0;
}
