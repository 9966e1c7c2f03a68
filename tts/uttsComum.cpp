// Peças comuns do motor português: conjuntos de caracteres e a leitura dos arquivos de dados.
#include "tts/uttsComum.h"

#include <sys/stat.h>

#include <cstdio>

#include "platform/caminhos/caminhos.h"
#include "platform/texto/texto.h"

namespace utts {

namespace {

// Classifies single-byte characters for the Portuguese engine, lowers their case, loads data files
// and parses integers. The character tests work on one byte at a time and share em, which searches
// a zero-terminated set. Accented letters rely on capitals at 192 and up having their small form
// 32 higher. The file and number readers write their output argument only on success.
constexpr size_t maxArquivoDados = size_t{16} << 20;

bool em(unsigned char c, const char* conjunto) {
    for (const char* p = conjunto; *p; ++p)
        if (static_cast<unsigned char>(*p) == c) return true;
    return false;
}

// Letras acentuadas do conjunto de letras, em maiúsculas (as minúsculas são + 32).
constexpr const char* acentuadasMaiusculas = "\xC0\xC1\xC2\xC3\xC7\xC9\xCA\xCC\xCD\xD1\xD3\xD4\xD5\xD9\xDA\xDC";
constexpr const char* vogaisAcentuadasMaiusculas = "\xC0\xC1\xC2\xC3\xC9\xCA\xCC\xCD\xD3\xD4\xD5\xD9\xDA\xDC";

}  // namespace

bool ehLetra(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    // 0xE7 becomes 0xC7 and is found; 0xF7, the division sign, becomes 0xD7, which the table
    // leaves out.
    if (c >= 224) c = static_cast<unsigned char>(c - 32);
    return c >= 192 && em(c, acentuadasMaiusculas);
}

bool ehPausa(unsigned char c) { return em(c, " !(),.:;?"); }

bool ehConsoante(unsigned char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
    // The range starts at B, which excludes A. W and Y count as consonants here, although
    // ehVogalSimples also accepts their small forms.
    if (c >= 'B' && c <= 'Z') return !em(c, "EIOU");
    return c == 0xC7 || c == 0xD1 || c == 0xE7 || c == 0xF1;
}

// Small letters only, so capitals must pass through minuscula first; 0xFC is here and not in
// ehVogalAcentuada.
bool ehVogalSimples(unsigned char c) { return em(c, "aeiouwy\xFC"); }

bool ehVogalAcentuada(unsigned char c) { return em(c, "\xE0\xE1\xE2\xE3\xE9\xEA\xED\xF3\xF4\xF5\xFA"); }

bool ehFimFrase(unsigned char c) { return c == '!' || c == '.' || c == '?'; }

bool ehVogal(unsigned char c) {
    if (em(c, "AEIOUaeiou")) return true;
    if (c >= 224) c = static_cast<unsigned char>(c - 32);
    return c >= 192 && em(c, vogaisAcentuadasMaiusculas);
}

bool ehVogalPosterior(unsigned char c) { return em(c, "AOao\xC1\xC2\xD3\xD4\xE1\xE2\xF3\xF4"); }

bool ehVogalAnterior(unsigned char c) { return em(c, "EIei\xC9\xCD\xE9\xED"); }

bool ehSonorante(unsigned char c) { return em(c, "LMNRZlmnrz"); }

unsigned char minuscula(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
    // 215 is the multiplication sign, and 223 has no small form 32 places higher, so both stay
    // unchanged.
    if (c >= 192 && c <= 222 && c != 215) return static_cast<unsigned char>(c + 32);
    return c;
}

std::string minusculas(std::string_view texto) {
    std::string r(texto);
    for (char& c : r) c = static_cast<char>(minuscula(static_cast<unsigned char>(c)));
    return r;
}

bool leArquivoDados(const std::string& arquivoAnsi, std::string& conteudo) {
    std::string host = caminhoHost(arquivoAnsi);
    if (host.empty()) return false;
    std::FILE* f = abreSemEsperar(host, "rb");
    if (!f) return false;
    std::string bruto;
    char buf[16384];
    size_t n;
    while (bruto.size() < maxArquivoDados && (n = std::fread(buf, 1, sizeof buf, f)) > 0) bruto.append(buf, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) return false;
    // A short read can make the last block cross the limit. A larger file is cut, not refused.
    if (bruto.size() > maxArquivoDados) bruto.resize(maxArquivoDados);
    conteudo = textoAnsiDoArquivo(bruto);
    return true;
}

bool inteiroEstrito(std::string_view texto, int& valor) {
    std::string_view t = aparaVista(texto);
    if (t.empty()) return false;
    bool negativo = false;
    size_t i = 0;
    if (t[0] == '-' || t[0] == '+') {
        negativo = t[0] == '-';
        i = 1;
    }
    if (i >= t.size()) return false;
    long long v = 0;
    for (; i < t.size(); ++i) {
        if (!ehDigito(static_cast<unsigned char>(t[i]))) return false;
        v = v * 10 + (t[i] - '0');
        // Testing after each digit keeps v far from overflow. The limit applies before the sign,
        // so -2147483647 is accepted and -2147483648 is refused.
        if (v > 2147483647LL) return false;
    }
    valor = static_cast<int>(negativo ? -v : v);
    return true;
}

}  // namespace utts
