// compara-espeak: transcreve palavras com as regras e as exceções da voz de
// difones e com o espeak-ng (pt-br), em símbolos comuns, e lista as que
// discordam (para achar regras erradas e exceções que faltam).
//
//   compara-espeak [--dados PASTA_DATA] [--lista ARQUIVO] [--passo N] [--inicio K] [--tudo] [--propoe] [--salta N]
//
// Palavras da lista (UTF-8, uma por linha; padrão /usr/share/dict/brazilian):
// a K-ésima e depois uma a cada N (padrão: todas). Escreve "palavra<TAB>nossa
// <TAB>espeak-ng<TAB>mnemônicos do espeak-ng" para cada discordância e, no
// fim, a concordância. Com --tudo, todas as palavras, com a palavra
// pré-convertida e a tônica marcada numa quinta coluna. Com --propoe, uma
// exceção para cada palavra que discorda e que uma só mudança conferida faz
// concordar (vogal tônica aberta ou fechada; x, s e z trocados; as duas
// juntas): "palavra=pronúncia" no formato de portug.exc. --salta N deixa de
// fora a palavra 0 e uma a cada N (a amostra da medida).
#include <espeak-ng/speak_lib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <fstream>
#include <string>

#include "platform/texto/texto.h"
#include "tools/fonemasComuns.h"
#include "tts/ovRegras.h"

namespace {

bool temAcento(const std::string& p) {
    for (size_t i = 1; i < p.size(); ++i)
        if (std::strchr("'\"^`~", p[i])) return true;
    return false;
}

// Posição (entre as vogais da transcrição) da vogal tônica: a maiúscula.
int ordemDaTonica(const std::string& t) {
    std::string limpo;
    for (char c : t)
        if (c != '/' && c != '[') limpo += c == ']' ? ' ' : c;
    int ordem = 0;
    size_t i = 0;
    while (i < limpo.size()) {
        size_t j = limpo.find(' ', i);
        if (j == std::string::npos) j = limpo.size();
        std::string g = limpo.substr(i, j - i);
        i = j + 1;
        size_t traco = g.find('-');
        std::string simb = traco == std::string::npos ? g : g.substr(traco + 1);
        if (simb.empty() || !std::strchr("AEIOUaeiou", simb[0])) continue;
        if (std::strchr("AEIOU", simb[0])) return ordem;
        ++ordem;
    }
    return -1;
}

// Uma pronúncia conferida para a palavra (pré-convertida) que as regras
// transcrevem como o espeak-ng; vazia quando nenhuma mudança simples basta.
std::string propoeExcecao(const std::string& ansi, const std::string& deles) {
    std::string p = preConverte(ansi);
    for (auto& c : p)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (p.find(' ') != std::string::npos || p.find('\0') != std::string::npos) return {};
    const int tonica = ordemDaTonica(transcreve(p));
    auto confere = [&](const std::string& c) {
        std::string t = transcreve(c);
        return textoFonemas(fonemasDaTranscricao(t)) == deles && ordemDaTonica(t) == tonica;
    };
    // acentos: só na vogal tônica das palavras sem acento
    std::vector<std::string> acentuadas = {p};
    if (!temAcento(p)) {
        std::string m = marcaTonica(p);
        for (size_t i = 0; i < m.size(); ++i)
            if (std::strchr("AEO", m[i]) && m[i]) {
                acentuadas.push_back(p.substr(0, i + 1) + "'" + p.substr(i + 1));
                acentuadas.push_back(p.substr(0, i + 1) + "^" + p.substr(i + 1));
            }
    }
    // trocas de uma letra: x por ks, ss, z ou ch; s por z ou ss
    auto trocas = [](const std::string& b) {
        std::vector<std::string> r;
        for (size_t i = 0; i < b.size(); ++i) {
            if (b[i] == 'x')
                for (const char* t : {"ks", "ss", "z", "ch"}) r.push_back(b.substr(0, i) + t + b.substr(i + 1));
            if (b[i] == 's' && (i + 1 >= b.size() || b[i + 1] != 's') && (i == 0 || b[i - 1] != 's'))
                for (const char* t : {"z", "ss"}) r.push_back(b.substr(0, i) + t + b.substr(i + 1));
        }
        return r;
    };
    for (size_t k = 1; k < acentuadas.size(); ++k)
        if (confere(acentuadas[k])) return p + "=" + acentuadas[k];
    for (const auto& a : acentuadas)
        for (const auto& t : trocas(a))
            if (confere(t)) return p + "=" + t;
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    std::string dados = PASTA_DADOS, lista = "/usr/share/dict/brazilian";
    long passo = 1, inicio = 0;
    bool tudo = false, propoe = false;
    long salta = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--dados" && i + 1 < argc) dados = argv[++i];
        else if (a == "--lista" && i + 1 < argc) lista = argv[++i];
        else if (a == "--passo" && i + 1 < argc) passo = std::max(1L, std::atol(argv[++i]));
        else if (a == "--inicio" && i + 1 < argc) inicio = std::atol(argv[++i]);
        else if (a == "--tudo") tudo = true;
        else if (a == "--propoe") propoe = true;
        else if (a == "--salta" && i + 1 < argc) salta = std::max(0L, std::atol(argv[++i]));
        else {
            std::fprintf(stderr, "uso: compara-espeak [--dados PASTA] [--lista ARQUIVO] [--passo N] [--inicio K] [--tudo] [--propoe] [--salta N]\n");
            return 2;
        }
    }
    if (!carregaRegras("Z:" + dados + "/regras.rgr") || !carregaExcecoes("Z:" + dados + "/portug.exc")) {
        std::fprintf(stderr, "compara-espeak: regras ou exceções ilegíveis em %s\n", dados.c_str());
        return 1;
    }
    if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT) <= 0 ||
        espeak_SetVoiceByName("pt-br") != EE_OK) {
        std::fprintf(stderr, "compara-espeak: o espeak-ng ou a voz pt-br não estão disponíveis\n");
        return 1;
    }
    std::ifstream f(lista);
    if (!f) {
        std::fprintf(stderr, "compara-espeak: não abri %s\n", lista.c_str());
        return 1;
    }
    std::string linha;
    long n = -1, total = 0, iguais = 0;
    while (std::getline(f, linha)) {
        ++n;
        if (n < inicio || (n - inicio) % passo != 0) continue;
        if (salta && n % salta == 0) continue;
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        std::string ansi;
        if (linha.empty() || !utf8ParaAnsi(linha, ansi)) continue;
        std::string nossa = textoFonemas(fonemasDaTranscricao(transcreve(ansi)));
        std::string texto = linha + ".";
        const void* p = texto.c_str();
        const char* m = espeak_TextToPhonemes(&p, espeakCHARS_UTF8, 0);
        std::string deles = textoFonemas(fonemasDoEspeak(m ? m : ""));
        ++total;
        if (nossa == deles) ++iguais;
        if (tudo) {
            std::string pre = preConverte(ansi);
            for (auto& c : pre)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
            std::printf("%s\t%s\t%s\t%s\t%s\n", linha.c_str(), nossa.c_str(), deles.c_str(), m ? m : "",
                        marcaTonica(pre).c_str());
        } else if (propoe) {
            if (nossa != deles) {
                std::string e = propoeExcecao(ansi, deles);
                if (!e.empty()) std::printf("%s\n", e.c_str());
            }
        } else if (nossa != deles) {
            std::printf("%s\t%s\t%s\t%s\n", linha.c_str(), nossa.c_str(), deles.c_str(), m ? m : "");
        }
    }
    std::printf("# %ld de %ld palavras iguais (%.1f %%)\n", iguais, total, total ? 100.0 * iguais / total : 0.0);
    espeak_Terminate();
    return 0;
}
