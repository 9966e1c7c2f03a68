// fala-wav: fala textos com a voz gravada (difones, letras e números) e grava
// o som num arquivo WAV, pela mesma camada falante e o mesmo tocador do
// programa.
//
//   fala-wav [--raiz PASTA_C] [--velocidade N] [--difones C,S,I] [--unidades] SAIDA.wav TEXTO...
//
// --difones troca o corte, a sobra e o intervalo entre palavras da velocidade;
// --unidades escreve, para cada texto, a transcrição e as unidades pedidas ao banco.
// Os textos são UTF-8; cada um é falado como uma frase.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/ambiente/ambiente.h"
#include "platform/audio/audio.h"
#include "platform/caminhos/caminhos.h"
#include "platform/texto/texto.h"
#include "speech/ovfala.h"
#include "speech/ovwav.h"
#include "tts/ovRegras.h"
#include "tts/ovTradut.h"

#ifndef SINTONIZA_KIT_C
#define SINTONIZA_KIT_C "build/c"
#endif

int main(int argc, char** argv) {
    std::string raiz = SINTONIZA_KIT_C;
    int velocidade = 3;
    bool unidades = false;
    int corte = -1, sobra = -1, intervalo = -1;
    int i = 1;
    for (; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--raiz" && i + 1 < argc) raiz = argv[++i];
        else if (a == "--velocidade" && i + 1 < argc) velocidade = std::atoi(argv[++i]);
        else if (a == "--unidades") unidades = true;
        else if (a == "--difones" && i + 1 < argc &&
                 std::sscanf(argv[i + 1], "%d,%d,%d", &corte, &sobra, &intervalo) == 3) ++i;
        else break;
    }
    if (argc - i < 2) {
        std::fprintf(stderr, "uso: fala-wav [--raiz PASTA_C] [--velocidade N] [--difones C,S,I] [--unidades] SAIDA.wav TEXTO...\n");
        return 2;
    }
    setenv("XDG_CONFIG_HOME", "/nonexistent", 1);
    defineRaiz(raiz);
    opcoes().audio = std::string("arquivo:") + argv[i++];
    reiniciaWav();
    iniciaFala(velocidade, "");
    if (intervalo >= 0) ajustaDifones(corte, sobra, intervalo);
    for (; i < argc; ++i) {
        std::string ansi;
        if (!utf8ParaAnsi(argv[i], ansi)) continue;
        if (unidades) {
            std::string t = transcreve(ansi);
            std::printf("%s\n ", t.c_str());
            for (const auto& p : unidadesPedidas(t, false)) {
                if (p.nome.empty()) std::printf(" ~%d", p.silencio);
                else std::printf(" %s%s", p.nome.c_str(), p.modo == 2 ? "'" : "");
            }
            std::printf("\n");
        }
        fala(ansi);
    }
    terminaFala();
    fechaAudio();
    return 0;
}
