// cobertura-voz: mede quantas palavras de uma lista a voz de difones fala só
// com unidades do banco (sem ruído, sem decomposição, sem som de letra).
//
//   cobertura-voz [--raiz PASTA_C] [--lista ARQUIVO] [--mostra N]
//
// PASTA_C é o drive C: com o kit (padrão: o da construção); a lista é de
// palavras em UTF-8, uma por linha (padrão: /usr/share/dict/brazilian).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/caminhos/caminhos.h"
#include "platform/texto/texto.h"
#include "tts/ovRegras.h"
#include "tts/ovTradut.h"

#ifndef SINTONIZA_KIT_C
#define SINTONIZA_KIT_C "build/c"
#endif

int main(int argc, char** argv) {
    std::string raiz = SINTONIZA_KIT_C, lista = "/usr/share/dict/brazilian";
    int mostra = 20;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--raiz" && i + 1 < argc) raiz = argv[++i];
        else if (a == "--lista" && i + 1 < argc) lista = argv[++i];
        else if (a == "--mostra" && i + 1 < argc) mostra = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr, "uso: cobertura-voz [--raiz PASTA_C] [--lista ARQUIVO] [--mostra N]\n");
            return 2;
        }
    }
    // sem Ouvira.ini do usuário: as pastas padrão do kit
    setenv("XDG_CONFIG_HOME", "/nonexistent", 1);
    defineRaiz(raiz);
    int erro = iniciaDifones();
    if (erro != 0) {
        std::fprintf(stderr, "cobertura-voz: o sintetizador não começou (%d) em %s\n", erro, raiz.c_str());
        return 1;
    }
    std::ifstream f(lista);
    if (!f) {
        std::fprintf(stderr, "cobertura-voz: não abri %s\n", lista.c_str());
        return 1;
    }
    long total = 0, boas = 0, mostradas = 0;
    std::map<std::string, long> faltas;
    std::string linha;
    while (std::getline(f, linha)) {
        if (linha.empty()) continue;
        std::string ansi;
        if (!utf8ParaAnsi(linha, ansi)) continue;
        ++total;
        std::string t = transcreve(ansi);
        std::string ruins;
        for (const auto& p : unidadesPedidas(t, false)) {
            if (p.nome.empty()) continue;
            if (p.nome[0] == '_' || !unidadeNoBanco(p.nome)) {
                ruins += " " + p.nome;
                ++faltas[p.nome];
            }
        }
        if (ruins.empty()) ++boas;
        else if (mostradas++ < mostra) std::printf("  %s  %s  falta:%s\n", linha.c_str(), ansiParaUtf8(t).c_str(), ruins.c_str());
    }
    std::printf("cobertura: %ld de %ld palavras (%.3f%%) só com unidades do banco\n", boas, total,
                total ? 100.0 * boas / total : 0.0);
    std::vector<std::pair<long, std::string>> ordem;
    for (const auto& [n, c] : faltas) ordem.push_back({c, n});
    std::sort(ordem.rbegin(), ordem.rend());
    for (size_t i = 0; i < ordem.size() && i < 15; ++i)
        std::printf("  unidade que falta: %-10s %ld vezes\n", ansiParaUtf8(ordem[i].second).c_str(), ordem[i].first);
    terminaDifones();
    return 0;
}
