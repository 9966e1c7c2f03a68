// Texto do sistema: as conversões entre Windows-1252 e UTF-8, a caixa alta e os números.
#include "platform/texto/texto.h"

#include <cstring>

namespace {

// 0x80..0x9F de Windows-1252 em Unicode; 0 = sem caractere (passa como está).
const char32_t tabela80[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Table entries of 0 fall through to the byte's own value: 0x80 gives U+20AC, while 0x81 gives
// U+0081. Bytes outside 0x80..0x9F already equal their Unicode code.
char32_t unicodeDe(unsigned char c) {
    if (c >= 0x80 && c <= 0x9F && tabela80[c - 0x80] != 0) return tabela80[c - 0x80];
    return c;
}

// Appends u in the shortest UTF-8 form, with the lead byte carrying the high bits and each
// following byte six more. U+20AC takes the three-byte branch and becomes E2 82 AC.
void poeUtf8(std::string& s, char32_t u) {
    if (u < 0x80) {
        s += static_cast<char>(u);
    } else if (u < 0x800) {
        s += static_cast<char>(0xC0 | (u >> 6));
        s += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        s += static_cast<char>(0xE0 | (u >> 12));
        s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (u >> 18));
        s += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (u & 0x3F));
    }
}

// Inverse of unicodeDe. The search gives empty table slots their own code, so U+0081 returns to
// 0x81 and the round trip keeps all bytes. U+0080 matches nothing, because slot 0 holds U+20AC,
// and becomes '?'. A '?' result is therefore ambiguous unless the caller also looks at u.
unsigned char ansiDe(char32_t u) {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<unsigned char>(u);
    for (int i = 0; i < 32; ++i) {
        char32_t t = tabela80[i] ? tabela80[i] : static_cast<char32_t>(0x80 + i);
        if (t == u) return static_cast<unsigned char>(0x80 + i);
    }
    return '?';
}

// Decodifica um caractere; falso quando mal formado.
bool proximoUtf8(std::string_view s, size_t& i, char32_t& u) {
    // The caller must guarantee i < s.size(). On failure i stays where it was, so the caller
    // decides how far to skip, but u may already hold a partial value.
    unsigned char c = static_cast<unsigned char>(s[i]);
    int n;
    char32_t minimo;
    if (c < 0x80) { u = c; ++i; return true; }
    if ((c & 0xE0) == 0xC0) { n = 1; u = c & 0x1F; minimo = 0x80; }
    else if ((c & 0xF0) == 0xE0) { n = 2; u = c & 0x0F; minimo = 0x800; }
    else if ((c & 0xF8) == 0xF0) { n = 3; u = c & 0x07; minimo = 0x10000; }
    else return false;
    // i + n is the index of the last byte the sequence needs; a sequence cut off by the end of the
    // text is malformed, not read past the end.
    if (i + static_cast<size_t>(n) >= s.size()) return false;
    for (int k = 1; k <= n; ++k) {
        unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80) return false;
        u = (u << 6) | (d & 0x3F);
    }
    // The minimum rejects overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must
    // reach. Surrogates and values above U+10FFFF are not characters either.
    if (u < minimo || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return false;
    i += n + 1;
    return true;
}

}  // namespace

std::string ansiParaUtf8(std::string_view ansi) {
    std::string s;
    s.reserve(ansi.size() + ansi.size() / 4);
    for (unsigned char c : ansi) poeUtf8(s, unicodeDe(c));
    return s;
}

bool leCaractereUtf8(std::string_view s, size_t& i, char32_t& u) { return proximoUtf8(s, i, u); }

bool utf8ParaAnsi(std::string_view utf8, std::string& ansi) {
    // The result grows in a local string and reaches the output once the whole input has been
    // decoded, so a failure never leaves half a text there.
    std::string s;
    s.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t u;
        if (!proximoUtf8(utf8, i, u)) { ansi.clear(); return false; }
        s += static_cast<char>(ansiDe(u));
    }
    ansi = std::move(s);
    return true;
}

std::string ansi(std::string_view utf8) {
    std::string r;
    return utf8ParaAnsi(utf8, r) ? r : std::string(utf8);
}

namespace {
// Letra sem acento de U+0100 a U+024F (latim estendido); branco sem uma.
constexpr const char* latimEstendido =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiI   JjKk LlLlLlL"
    "lLlNnNnNnn  OoOoOo  RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs"
    "bBBb   Cc DDd    FfG   IKkl  NnOOo  Pp     tTtTUu VYyZz         "
    "     d  l  n AaIiOoUuUuUuUuUu AaAa  GgGgKkOoOo  j d Gg  NnAa  Oo"
    "AaAaEeEeIiIiOoOoRrRrUuUuSsTt  HhNd  ZzAaEeOoOoOoOoYylnt   ACcLTs"
    "z  BU EeJj qRrYy";
}  // namespace

// Unlike utf8ParaAnsi it cannot fail: a malformed byte costs one blank and decoding resumes at the
// very next byte. For the rest, an exact Windows-1252 form is tried first, then the unaccented
// letter for U+0100..U+024F, so U+0159 becomes 'r', and last a blank.
std::string utf8ParaAnsiAproximado(std::string_view utf8) {
    std::string s;
    s.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t u;
        if (!proximoUtf8(utf8, i, u)) {
            s += ' ';
            ++i;
            continue;
        }
        // Controls must be caught before ansiDe, which would pass them through as bytes. This
        // includes tabs and line breaks, so the result is a single line.
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0)) s += ' ';
        else if (unsigned char a = ansiDe(u); a != '?' || u == '?') s += static_cast<char>(a);
        else if (u >= 0x100 && u < 0x250) s += latimEstendido[u - 0x100];
        else s += ' ';
    }
    return s;
}

std::string textoAnsiDoArquivo(std::string_view conteudo) {
    // a marca de ordem de bytes de um texto UTF-8 não é parte da primeira linha
    if (conteudo.substr(0, 3) == "\xEF\xBB\xBF") conteudo.remove_prefix(3);
    std::string convertido;
    // Accented Windows-1252 text rarely forms valid UTF-8, which is what tells the two apart: in
    // 61 E7 E3 6F, E7 announces continuation bytes but E3 is not one, so the text stays as it is.
    // Pure ASCII is the same in both encodings and skips the conversion.
    if (ehUtf8ComAcentos(conteudo) && utf8ParaAnsi(conteudo, convertido)) return convertido;
    return std::string(conteudo);
}

// The whole text has to be decoded, since one malformed sequence at the end still makes the answer
// false. Empty and pure ASCII texts also give false.
bool ehUtf8ComAcentos(std::string_view texto) {
    bool acento = false;
    size_t i = 0;
    while (i < texto.size()) {
        char32_t u;
        if (!proximoUtf8(texto, i, u)) return false;
        if (u >= 0x80) acento = true;
    }
    return acento;
}

std::string maiusculas(std::string_view texto) {
    std::string s(texto);
    for (auto& c : s) c = static_cast<char>(maiuscula(static_cast<unsigned char>(c)));
    return s;
}

std::string_view aparaVista(std::string_view t) {
    // The comparisons below go through unsigned char; with a signed char, accented bytes would be
    // negative and get trimmed as blanks. A text of blanks ends with a == b and gives an empty
    // view.
    size_t a = 0, b = t.size();
    while (a < b && static_cast<unsigned char>(t[a]) <= 32) ++a;
    while (b > a && static_cast<unsigned char>(t[b - 1]) <= 32) --b;
    // The view points into the caller's text and is valid only as long as that text is; apara
    // makes the copy.
    return t.substr(a, b - a);
}

std::string apara(std::string_view texto) { return std::string(aparaVista(texto)); }

// On false, valor keeps its previous content, because it is assigned only after all checks pass.
bool textoParaInteiro(std::string_view t, int32_t& valor) {
    size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    bool negativo = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) { negativo = t[i] == '-'; ++i; }
    bool hexa = false;
    if (i < t.size() && (t[i] == '$' || t[i] == 'x' || t[i] == 'X')) { hexa = true; ++i; }
    else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) { hexa = true; i += 2; }
    // A sign or prefix with no digit after it, such as "-" or "$", is refused here, as is an empty
    // text.
    if (i >= t.size()) return false;
    uint64_t v = 0;
    for (; i < t.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(t[i]);
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (hexa && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (hexa && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        v = v * (hexa ? 16 : 10) + d;
        // Checked at every digit so that v is at most 0xFFFFFFFF before the next multiplication;
        // 64 bits then hold the product, however long the text is.
        if (v > 0xFFFFFFFFull) return false;
    }
    if (hexa) {
        // hexadecimal cobre os 32 bits (como "$FFFFFFFF" = -1)
        int64_t r = static_cast<int32_t>(static_cast<uint32_t>(v));
        valor = static_cast<int32_t>(negativo ? -r : r);
        return true;
    }
    // The negative side reaches one further: "-2147483648" is accepted and "2147483648" is not.
    // Negating in 64 bits below keeps that extreme from overflowing.
    if (negativo ? v > 2147483648ull : v > 2147483647ull) return false;
    valor = static_cast<int32_t>(negativo ? -static_cast<int64_t>(v) : static_cast<int64_t>(v));
    return true;
}

// Differs from textoParaInteiro in stopping at the first bad character instead of refusing the
// text: "12abc" gives 12 and "abc" gives 0. A bare x is not taken as a hexadecimal prefix here.
int32_t numeroConfig(std::string_view t) {
    size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    bool negativo = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) { negativo = t[i] == '-'; ++i; }
    bool hexa = false;
    if (i < t.size() && t[i] == '$') { hexa = true; ++i; }
    else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) { hexa = true; i += 2; }
    int64_t v = 0;
    for (; i < t.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(t[i]);
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (hexa && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (hexa && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else break;
        v = v * (hexa ? 16 : 10) + d;
        // Leaving the loop here keeps v far from the 64-bit limit.
        if (v > 0xFFFFFFFFll) break;
    }
    return static_cast<int32_t>(negativo ? -v : v);
}

std::string inteiroParaTexto(int64_t valor) { return std::to_string(valor); }

// Each byte maps to exactly one byte, so positions in the key match positions in the text: "São"
// (53 E3 6F) becomes "SAO". The table has 32 entries per row, indexed by c - 0xC0, and its
// literals are split because a C or other hex digit right after \xC6 would be read as part of the
// escape.
std::string chaveBusca(std::string_view texto) {
    // Windows-1252 de 0xC0 a 0xFF, sem acento e em maiúscula
    static const char tabela[] =
        "AAAAAA" "\xC6" "CEEEEIIII" "\xD0" "NOOOOO" "\xD7" "OUUUUY" "\xDE\xDF"
        "AAAAAA" "\xC6" "CEEEEIIII" "\xD0" "NOOOOO" "\xF7" "OUUUUY" "\xDE" "Y";
    std::string r(texto);
    for (char& ch : r) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
        else if (c >= 0xC0) c = static_cast<unsigned char>(tabela[c - 0xC0]);
        else if (c == 0x8A || c == 0x9A) c = 'S';
        else if (c == 0x8E || c == 0x9E) c = 'Z';
        else if (c == 0x9F) c = 'Y';
        ch = static_cast<char>(c);
    }
    return r;
}
