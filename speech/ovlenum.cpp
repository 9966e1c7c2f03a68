// ovlenum: números por extenso em voz gravada.
#include "speech/ovlenum.h"

#include <cstdio>
#include <vector>

#include "platform/caminhos/caminhos.h"
#include "platform/laco/laco.h"
#include "platform/registro/registro.h"
#include "speech/ovfala.h"
#include "tts/ovTradut.h"

namespace {

// The digit itself is the index, and the words carry no accents because arquivoPalavra turns them
// into file names.
const char* const unidades[10] = {"", "um", "dois", "tres", "quatro", "cinco", "seis", "sete", "oito", "nove"};
const char* const dezADezenove[10] = {"dez", "onze", "doze", "treze", "quatorze",
                                      "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
const char* const dezenas[10] = {"", "", "vinte", "trinta", "quarenta", "cinquenta",
                                 "sessenta", "setenta", "oitenta", "noventa"};
// "cento" is the form with something after it; an exact 100 leaves palavrasDoGrupo earlier as
// "cem".
const char* const centenas[10] = {"", "cento", "duzentos", "trezentos", "quatrocentos",
                                  "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};
// grupos 1..5 da esquerda (trilhões .. unidades); "\xE3" = ã, "\xF5" = õ
const char* const escalaSingular[5] = {"trilh\xE3o ", "bilh\xE3o ", "milh\xE3o ", "mil ", ""};
// The literals are split after \xF5 because the following "e" is also a hex digit and would be
// read as part of the escape.
const char* const escalaPlural[5] = {"trilh\xF5" "es ", "bilh\xF5" "es ", "milh\xF5" "es ", "mil ", ""};

// Bytes of sound per playback, header not counted: 30000 / 11025 is about 2.7 seconds.
constexpr size_t capacidade = 30000;

// Takes the hundreds, tens and units digits of one group: 1, 2, 5 gives "cento e vinte e cinco". A
// group of zeros gives an empty string, which the caller uses to leave out its scale word.
std::string palavrasDoGrupo(int a, int b, int c) {
    if (a == 0 && b == 0 && c == 0) return "";
    if (a == 1 && b == 0 && c == 0) return "cem";
    std::string r;
    if (a != 0) {
        r += centenas[a];
        if (b == 0 && c == 0) return r;
        r += " e ";
    }
    if (b == 1) return r + dezADezenove[c];
    if (b >= 2) {
        r += dezenas[b];
        if (c == 0) return r;
        r += " e ";
    }
    // After a hundred or a ten, c cannot be zero here, since those cases returned above, so no " e
    // " is left hanging.
    if (c >= 1) r += unidades[c];
    return r;
}

std::vector<uint8_t> somBuffer;

// The header states only the filled part, so samples left over from an earlier round are not
// played.
void tocaBuffer(size_t cheio) {
    cabecalhoWav8Mono(somBuffer.data(), static_cast<uint32_t>(cheio));
    tocaWavMemoriaEspera(somBuffer.data(), 44 + cheio);
    while (falando()) esperaMensagem(20);
}

std::string pastaPalavras() {
    const std::string& p = pastaLetrasDifones();
    return p.empty() ? pastaLetras() : p;
}

}  // namespace

// Splits the number into five groups of three digits: 1234567 becomes 000 000 001 234 567 and
// reads "um milhão duzentos e trinta e quatro mil e quinhentos e sessenta e sete".
std::string numeroPorExtenso(int64_t n) {
    if (n < 0) return "menos " + numeroPorExtenso(-n);
    if (n == 0) return "zero";
    char dig[32];
    std::snprintf(dig, sizeof dig, "%015lld", static_cast<long long>(n % 1000000000000000LL));
    std::string grupos[5];
    int ultimo = -1;
    for (int g = 0; g < 5; ++g) {
        int a = dig[g * 3] - '0', b = dig[g * 3 + 1] - '0', c = dig[g * 3 + 2] - '0';
        std::string w = palavrasDoGrupo(a, b, c);
        bool zero = a == 0 && b == 0 && c == 0;
        if (escalaSingular[g][0] && !zero) {
            w += ' ';
            // The singular needs the whole group to be 001; 101 takes the plural, "cento e um
            // milhões".
            w += (a == 0 && b == 0 && c == 1) ? escalaSingular[g] : escalaPlural[g];
        }
        grupos[g] = w;
        if (!w.empty()) ultimo = g;
    }
    std::string r;
    bool algumAntes = false;
    for (int g = 0; g <= ultimo; ++g) {
        // Only the last non-empty group gets the "e", and only when another precedes it: 1000005
        // gives "um milhão e cinco".
        if (g == ultimo && algumAntes) r += "e ";
        r += grupos[g];
        if (!grupos[g].empty()) algumAntes = true;
    }
    // 1500 is spoken "mil e quinhentos", without "um". The second test is needed because "um
    // milhão" also begins with "um mil".
    if (r.rfind("um mil", 0) == 0 && r.rfind("um milh", 0) != 0) r = r.substr(3);
    return r;
}

std::string arquivoPalavra(std::string_view palavra) {
    std::string w;
    for (char c : palavra) {
        if (c == '\xE3') w += 'a';
        else if (c == '\xF5') w += 'o';
        else w += c;
    }
    // Cut to eight characters, "dezesseis" and "dezessete" would both become "_dezesse"; this
    // spelling gives the second its own name, "_dezeset".
    if (w == "dezessete") w = "dezeset";
    std::string nome = "_" + w;
    if (nome.size() > 8) nome.resize(8);
    return nome;
}

void falaExtenso(std::string_view palavras, bool feminino) {
    std::string texto(palavras);
    // The asterisk ends the loop and lets the look-ahead below recognise the last word.
    texto += " *";
    // 128 is silence in unsigned 8-bit PCM.
    somBuffer.assign(44 + capacidade, 128);
    size_t cheio = 0;
    size_t i = 0;
    while (i < texto.size()) {
        while (i < texto.size() && texto[i] == ' ') ++i;
        size_t j = texto.find(' ', i);
        if (j == std::string::npos) j = texto.size();
        std::string w = texto.substr(i, j - i);
        i = j;
        if (w.empty() || w == "*") break;
        std::string nome = arquivoPalavra(w);
        // a última palavra concorda com o feminino (uma hora, duas horas)
        size_t k = i;
        while (k < texto.size() && texto[k] == ' ') ++k;
        // Only the final word changes gender: "vinte e um" ends in "_uma", but in "dois mil" the
        // "_dois" stays.
        bool ultima = texto.compare(k, 1, "*") == 0;
        if (feminino && ultima) {
            if (nome == "_um") nome = "_uma";
            else if (nome == "_dois") nome = "_duas";
        }
        std::string host = caminhoHost(pastaPalavras() + nome + ".wav");
        std::FILE* f = host.empty() ? nullptr : std::fopen(host.c_str(), "rb");
        // A word without a recording is skipped and the rest of the number is still spoken.
        if (!f) continue;
        registra("palavra", nome);
        std::vector<uint8_t> arq;
        uint8_t buf[8192];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) arq.insert(arq.end(), buf, buf + n);
        std::fclose(f);
        if (arq.size() <= 44) continue;
        size_t qtd = arq.size() - 44;
        // Plays what is waiting when the next word does not fit, so that a word is not cut between
        // two playbacks: 25000 filled plus 8000 exceeds 30000.
        if (cheio + qtd > capacidade && cheio > 0) {
            tocaBuffer(cheio);
            cheio = 0;
        }
        // uma palavra maior que o buffer vai em pedaços
        size_t pos = 44;
        // A 70000-byte word plays two full buffers and leaves its last 10000 bytes waiting for the
        // next word.
        while (qtd > 0) {
            size_t parte = std::min(qtd, capacidade - cheio);
            std::copy(arq.begin() + static_cast<long>(pos), arq.begin() + static_cast<long>(pos + parte),
                      somBuffer.begin() + static_cast<long>(44 + cheio));
            cheio += parte;
            pos += parte;
            qtd -= parte;
            if (qtd > 0) {
                tocaBuffer(cheio);
                cheio = 0;
            }
        }
    }
    if (cheio > 0) tocaBuffer(cheio);
}
