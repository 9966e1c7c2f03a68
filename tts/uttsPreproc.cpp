// uttsPreproc: a normalização do texto do motor português.
#include "tts/uttsPreproc.h"

#include <vector>

#include "platform/texto/texto.h"
#include "tts/uttsComum.h"

using utts::ehDigito;
using utts::ehLetra;

namespace {

// --- palavras dos números -------------------------------------------------------------

const char* const unidades[] = {"zero", "um", "dois", "tr\xEAs", "quatro", "cinco", "seis", "sete", "oito", "nove"};
// Indexed by the units digit when the tens digit is 1: 13 takes entry 3.
const char* const dezenas10[] = {"dez",    "onze",      "doze",      "treze",   "quatorze",
                                 "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
// The first two entries are empty because a tens digit of 0 or 1 is handled apart in extensoGrupo.
const char* const dezenas[] = {"", "", "vinte", "trinta", "quarenta", "cinq\xFC""enta", "sessenta", "setenta",
                               "oitenta", "noventa"};
// Entry 1 is the form used when something follows, as in 105; a plain 100 is answered earlier as
// "cem".
const char* const centenas[] = {"",           "cento",      "duzentos",   "trezentos",  "quatrocentos",
                                "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};
// Indexed by three-digit group from the left. Each name ends in a blank, which separates it from
// the next group; the units group has no name.
const char* const escalaSingular[] = {"trilh\xE3o ", "bilh\xE3o ", "milh\xE3o ", "mil ", ""};
const char* const escalaPlural[] = {"trilh\xF5""es ", "bilh\xF5""es ", "milh\xF5""es ", "mil ", ""};
// The ordinal words are stored in the masculine and end in o, which extensoOrdinal relies on to
// form the feminine.
const char* const ordinaisUnidade[] = {"",       "primeiro", "segundo", "terceiro", "quarto",
                                       "quinto", "sexto",    "s\xE9timo", "oitavo",   "nono"};
const char* const ordinaisDezena[] = {"",
                                      "d\xE9""cimo",
                                      "vig\xE9simo",
                                      "trig\xE9simo",
                                      "quadrag\xE9simo",
                                      "quinquag\xE9simo",
                                      "sexag\xE9simo",
                                      "septuag\xE9simo",
                                      "octag\xE9simo",
                                      "nonag\xE9simo"};
const char* const ordinaisCentena[] = {"",
                                       "cent\xE9simo",
                                       "ducent\xE9simo",
                                       "tricent\xE9simo",
                                       "quadrigent\xE9simo",
                                       "quingent\xE9simo",
                                       "seiscent\xE9simo",
                                       "septigent\xE9simo",
                                       "octigent\xE9simo",
                                       "nongent\xE9simo"};
const char* const ordinalMilhar = "mil\xE9simo";

// --- nomes dos símbolos, por código (32 a 220) ---------------------------------------
const char* const nomes[] = {
    // 32 a 126
    "espa\xE7o", "exclama\xE7\xE3o", "aspas", "sustenido", "cifr\xE3o", "porcento", "\xE9 comercial",
    "ap\xF3strofo", "abre par\xEAnteses", "fecha par\xEAnteses", "asterisco", "mais", "v\xEDrgula", "tra\xE7o",
    "ponto", "barra", "z\xE9ro", "um", "dois", "tr\xEAs", "quatro", "cinco", "seis", "s\xE9te", "oito",
    "n\xF3ve", "dois pontos", "ponto e v\xEDrgula", "menor que", "igual", "maior que", "interroga\xE7\xE3o",
    "arr\xF4""ba", "a", "b\xEA", " s\xEA", " d\xEA", "\xE9", "\xE9""fe", "j\xEA", "ag\xE1", "i", "j\xF3ta",
    "c\xE1", "\xE9le", "\xEAme", "\xEAne", "\xF3", "p\xEA", "qu\xEA", "\xE9rre", "\xE9sse", "t\xEA", "u",
    "v\xEA", "d\xE1""bliu", "xis", "\xEDpsilon", "z\xEA", "abre colchete", "raiz", "fecha colchete",
    "circunflexo", "sublinhado", "crase", "a", "b\xEA", " s\xEA", " d\xEA", "\xE9", "\xE9""fe", "j\xEA",
    "ag\xE1", "i", "jota", "c\xE1", "\xE9le", "\xEAme", "ene", "\xF3", "p\xEA", "qu\xEA", "\xE9rre", "\xE9sse",
    "t\xEA", "u", "v\xEA", "d\xE1""bliu", "xis", "\xEDpsilon", "z\xEA", "abre chave", "barra vertical",
    "fecha chave", "til",
    // 127 a 160: sem nome
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "",
    // 161 a 191
    "exclama\xE7\xE3o reversa", "centavos de d\xF3lar", "libras", "s\xEDmbolo de moeda", "iene",
    "barra interrompida", "par\xE1grafo", "trema", "copyright", "ordinal feminino", "Aspas esquerdas",
    "nega\xE7\xE3o", "h\xED""fen", "Marca registrada", "m\xE1""cron", "grau", "mais ou menos",
    "elevado ao quadrado", "elevado ao cubo", "acento agudo", "mi", "pi", "ponto no meio", "cedilha",
    "expoente um", "ordinal masculino", "aspas direitas", "um quarto", "um meio", "tr\xEAs quartos",
    "interroga\xE7\xE3o reversa",
    // 192 a 220
    "A grave", "A agudo", "A circunflexo", "A com til", "A com trema", "A bola", "A \xC9", "C\xEA cedilha",
    "\xC9 grave", "\xC9 agudo", "\xC9 circunflexo", "\xC9 com trema", "I grave", "I agudo", "I circunflexo",
    "I com trema", "D\xEA cortado", "N com til", "\xD3 grave", "\xD3 agudo", "\xD3 circunflexo", "\xD3 com til",
    "\xD3 tremado", "vezes", "\xD3 cortado", "U grave", "U agudo", "U circunflexo", "U com trema",
};
// The table is indexed by code minus 32, so a missing entry would shift the names after it. Adding
// or removing one stops the build here.
static_assert(sizeof(nomes) / sizeof(nomes[0]) == 220 - 32 + 1);

// --- abreviaturas ----------------------------------------------------------------------

constexpr size_t maxAbreviaturas = 2000;
struct Abreviatura {
    std::string abreviatura, expansao;
};
// Kept in file order, without sorting, because the first entry for a key is the one used.
std::vector<Abreviatura> abreviaturas;

// Um grupo de três dígitos por extenso ("" para 000).
std::string extensoGrupo(int h, int t, int u) {
    if (h == 0 && t == 0 && u == 0) return "";
    if (h == 1 && t == 0 && u == 0) return "cem";
    std::string r;
    if (h != 0) {
        r = centenas[h];
        // Joins the hundreds to the rest only when there is a rest: 1, 2, 5 gives "cento e vinte e
        // cinco" and 2, 0, 0 gives "duzentos".
        if (t != 0 || u != 0) r += " e ";
    }
    if (t == 1) {
        r += dezenas10[u];
    } else if (t >= 2) {
        r += dezenas[t];
        if (u != 0) r += std::string(" e ") + unidades[u];
    } else if (u != 0) {
        r += unidades[u];
    }
    return r;
}

bool semVogal(std::string_view token) {
    // One character outside the consonants is enough to make the token a word to be read rather
    // than spelled.
    for (unsigned char c : token)
        if (!utts::ehConsoante(c)) return false;
    return true;
}

// Nomes das letras de uma sigla, sem nada entre eles.
std::string soletraSigla(std::string_view token) {
    std::string r;
    for (unsigned char c : token) r += nomeSimbolo(c);
    return r;
}

// Número a partir de um dígito em t[i]; i fica depois do que foi lido.
std::string numeroPorExtenso(std::string_view t, size_t& i) {
    const size_t n = t.size();
    // 1. dígitos com traços: cada caractere sozinho
    size_t j = i;
    bool traco = false;
    // Looks ahead without moving i, so that a run with no hyphen is still whole for the steps
    // below.
    while (j < n && (ehDigito(t[j]) || t[j] == '-')) {
        if (t[j] == '-') traco = true;
        ++j;
    }
    if (traco) {
        std::string r;
        // Each piece brings its own leading blank: 12-3 gives " um dois traço três". A hyphen at
        // the end of the run is spoken too.
        for (; i < j; ++i) r += t[i] == '-' ? std::string(" tra\xE7o") : std::string(" ") + unidades[t[i] - '0'];
        return r;
    }
    // 2. zeros à esquerda
    std::string zeros;
    // The last digit is kept for the value: 007 gives "zero zero sete", and a lone 0 is read as
    // the value zero.
    while (i + 1 < n && t[i] == '0' && ehDigito(t[i + 1])) {
        zeros += "zero ";
        ++i;
    }
    // 3. dígitos, com o ponto de milhar; até quinze dígitos
    uint64_t valor = 0;
    int digitos = 0;
    while (i < n) {
        if (ehDigito(t[i])) {
            // Fifteen digits fill the five groups of extensoCardinal and fit in 64 bits. A
            // sixteenth digit stays unread, and the main loop starts a new number with it.
            if (digitos == 15) break;
            valor = valor * 10 + static_cast<uint64_t>(t[i] - '0');
            ++digitos;
            ++i;
        } else if (t[i] == '.' && i + 3 < n && ehDigito(t[i + 1]) && ehDigito(t[i + 2]) && ehDigito(t[i + 3]) &&
                   (i + 4 == n || !ehDigito(t[i + 4]))) {
            // The point is skipped only before exactly three digits: 1.234 becomes 1234, while
            // 1.23 and 1.2345 stop here and leave the point to numeroComDecimais.
            ++i;
        } else {
            break;
        }
    }
    // 4. o que vem depois decide: cardinal ou ordinal
    if (i >= n || t[i] == ' ') return zeros + extensoCardinal(valor);
    unsigned char c = static_cast<unsigned char>(t[i]);
    if (c == 0xBA || c == 0xAA) {  // º ª
        // The sign is consumed with the number. Ordinals are returned without the leading zeros
        // gathered above.
        ++i;
        return extensoOrdinal(c == 0xAA, valor);
    }
    // A plain o or a makes an ordinal only with a full stop, with or without an s between: "1o."
    // gives "primeiro" and "2as." gives "segundas". Otherwise the letter stays unread and the
    // number is a cardinal.
    if (c == 'o' || c == 'a') {
        if (i + 1 < n && t[i + 1] == '.') {
            i += 2;
            return extensoOrdinal(c == 'a', valor);
        }
        if (i + 2 < n && t[i + 1] == 's' && t[i + 2] == '.') {
            i += 3;
            return extensoOrdinal(c == 'a', valor) + "s";
        }
    }
    return zeros + extensoCardinal(valor);
}

// Número com as casas depois de vírgula ou ponto ("vírgula ", "ponto ").
std::string numeroComDecimais(std::string_view t, size_t& i) {
    std::string r = numeroPorExtenso(t, i) + " ";
    // A digit must follow the separator, so a comma or full stop that ends a phrase is left for
    // the main loop.
    while (i + 1 < t.size() && (t[i] == ',' || t[i] == '.') && ehDigito(t[i + 1])) {
        r += t[i] == ',' ? "v\xEDrgula " : "ponto ";
        ++i;
        // The decimals are read as a number of their own: 3,14 gives "três vírgula quatorze " and
        // 3,05 gives "três vírgula zero cinco ". The loop repeats for forms such as 1.2.3.
        r += numeroPorExtenso(t, i) + " ";
    }
    return r;
}

// Palavra a partir de uma letra: letras seguidas, o traço depois de letra é pulado.
std::string palavra(std::string_view t, size_t& i) {
    std::string r;
    // Joins hyphenated words into one: "guarda-chuva" gives "guardachuva". A hyphen right after
    // the last letter is swallowed as well, and a second one in a row ends the word.
    while (i < t.size()) {
        unsigned char c = static_cast<unsigned char>(t[i]);
        if (ehLetra(c)) {
            r += static_cast<char>(c);
        } else if (!(c == '-' && i > 0 && ehLetra(static_cast<unsigned char>(t[i - 1])))) {
            break;
        }
        ++i;
    }
    return r;
}

// Uma sigla de moeda ("R$", "US$") lê o número que a segue antes dela.
bool ehMoeda(std::string_view abreviatura) { return !abreviatura.empty() && abreviatura.back() == '$'; }

}  // namespace

// --- operações -------------------------------------------------------------------------

std::string extensoCardinal(uint64_t valor) {
    // Zero is answered here because all five groups would otherwise be empty and give no text.
    if (valor == 0) return "zero";
    std::string d = std::to_string(valor);
    // Padding to fifteen digits lets the groups sit at fixed places: 2001 becomes 000000000002001.
    if (d.size() < 15) d.insert(0, 15 - d.size(), '0');
    d = d.substr(d.size() - 15);
    std::string grupos[5];
    int ultimo = -1;
    for (int g = 0; g < 5; ++g) {
        const char* p = d.c_str() + 3 * g;
        grupos[g] = extensoGrupo(p[0] - '0', p[1] - '0', p[2] - '0');
        if (!grupos[g].empty()) {
            // The singular is for a group of exactly 001: 1000000 takes "milhão" and 2000000 takes
            // "milhões".
            if (g < 4) grupos[g] += std::string(" ") + (d.compare(3 * g, 3, "001") == 0 ? escalaSingular[g] : escalaPlural[g]);
            ultimo = g;
        }
    }
    std::string r;
    bool antes = false;
    for (int g = 0; g < 5; ++g) {
        if (grupos[g].empty()) continue;
        // Of the joins between groups, only the one before the last spoken group gets "e": 1234567
        // gives "um milhão duzentos e trinta e quatro mil e quinhentos e sessenta e sete".
        if (g == ultimo && antes) r += "e ";
        r += grupos[g];
        antes = true;
    }
    // 1000 is said "mil", not "um mil". Since "um milhão" starts with the same letters, the second
    // test keeps it whole.
    if (r.rfind("um mil", 0) == 0 && r.rfind("um milh", 0) != 0) r.erase(0, 3);
    return r;
}

std::string extensoOrdinal(bool feminino, uint64_t valor) {
    // Larger values fall back to the cardinal, in the masculine form whatever the gender asked
    // for.
    if (valor >= 2000) return extensoCardinal(valor);
    if (valor == 0) return "zero";
    const int u = static_cast<int>(valor % 10), t = static_cast<int>(valor / 10 % 10),
              h = static_cast<int>(valor / 100 % 10), m = static_cast<int>(valor / 1000 % 10);
    std::string r;
    auto poeNaFrente = [&](std::string w) {
        // Turns the final o into a. The digit is nonzero at each call, so the word is not empty.
        if (feminino) w.back() = 'a';
        r = w + " " + r;
    };
    // Goes from units to thousands because each word is put in front of the earlier ones: 21 gives
    // "vigésimo primeiro".
    if (u) poeNaFrente(ordinaisUnidade[u]);
    if (t) poeNaFrente(ordinaisDezena[t]);
    if (h) poeNaFrente(ordinaisCentena[h]);
    if (m) poeNaFrente(ordinalMilhar);
    return apara(r);
}

std::string nomeSimbolo(unsigned char codigo) {
    // as minúsculas acentuadas tomam o nome da maiúscula (224, à, também)
    if (codigo >= 224) codigo = static_cast<unsigned char>(codigo - 32);
    // Codes 253 to 255 arrive here as 221 to 223 and have no name. An empty result means there is
    // nothing to say.
    if (codigo < 32 || codigo > 220) return "";
    return nomes[codigo - 32];
}

void carregaAbreviaturasTexto(std::string_view conteudo) {
    abreviaturas.clear();
    utts::paraCadaLinha(conteudo, [](std::string_view bruta) {
        std::string_view linha = aparaVista(bruta);
        // The comment mark is checked after trimming, so an indented semicolon counts too. Entries
        // beyond the limit are ignored.
        if (linha.empty() || linha[0] == ';' || abreviaturas.size() >= maxAbreviaturas) return;
        size_t igual = linha.find('=');
        // A line without an equals sign gets an empty expansion, which the lookup cannot tell from
        // an unknown abbreviation.
        std::string_view expansao = igual == std::string_view::npos ? std::string_view() : linha.substr(igual + 1);
        // The key is stored in capitals and the lookup raises its token the same way, so case does
        // not matter.
        abreviaturas.push_back({maiusculas(aparaVista(linha.substr(0, igual))), apara(expansao)});
    });
}

bool carregaAbreviaturas(const std::string& arquivoAnsi) {
    std::string conteudo;
    if (!utts::leArquivoDados(arquivoAnsi, conteudo)) {
        // A failed load leaves the table empty rather than keeping the previous entries.
        liberaAbreviaturas();
        return false;
    }
    carregaAbreviaturasTexto(conteudo);
    return true;
}

void liberaAbreviaturas() {
    abreviaturas.clear();
    abreviaturas.shrink_to_fit();
}

size_t numeroAbreviaturas() { return abreviaturas.size(); }

std::string expandeAbreviatura(std::string_view token) {
    if (token.empty()) return "";
    std::string chave = maiusculas(token);
    // Goes through the entries in file order, so the first of two equal keys wins.
    for (const auto& a : abreviaturas)
        if (a.abreviatura == chave) return a.expansao;
    return "";
}

std::string normalizaTexto(std::string_view entrada) {
    std::string t(entrada);
    // A text of one character is replaced by its name, and the name then goes through the loop
    // below like any other text: a lone full stop is read as "ponto".
    if (t.size() == 1) t = nomeSimbolo(static_cast<unsigned char>(t[0]));
    const size_t n = t.size();
    std::string out;
    size_t i = 0;
    // um número colado numa palavra ganha um branco antes ("A4": "A quatro")
    auto separa = [&out] {
        if (!out.empty() && out.back() != ' ') out += ' ';
    };
    while (i < n) {
        // Each branch below moves i by at least one character, which is what ends the loop. The
        // order of the tests matters, since several of them accept the same character.
        const unsigned char c = static_cast<unsigned char>(t[i]);
        const unsigned char seguinte = i + 1 < n ? static_cast<unsigned char>(t[i + 1]) : 0;
        if (i > 0 && i + 1 < n && t[i - 1] == ' ' && c == '-' && seguinte == ' ') {
            // A hyphen between blanks is punctuation, so it becomes a comma and gives a pause.
            out += ',';
            ++i;
        } else if (c == '-' && ehDigito(seguinte)) {
            // Only the sign is handled here; the next round reads the number. A hyphen right after
            // a letter does not get this far, because palavra has already taken it.
            out += "menos ";
            ++i;
        } else if (ehDigito(c)) {
            separa();
            out += numeroComDecimais(t, i);
        } else if (ehLetra(c)) {
            std::string token = palavra(t, i);
            // A full stop belongs to the abbreviation only before a blank or the end of the text.
            const bool pontoDepois = i < n && t[i] == '.' && (i + 1 == n || t[i + 1] == ' ');
            std::string expansao = expandeAbreviatura(token);
            if (pontoDepois && !expansao.empty()) {
                out += expansao;
                // Drops the abbreviation's full stop, so that it is not taken for the end of a
                // sentence.
                ++i;
            } else if (i < n && !ehLetra(static_cast<unsigned char>(t[i])) && !ehDigito(t[i]) &&
                       !utts::ehPausa(static_cast<unsigned char>(t[i])) && t[i] != '-' &&
                       !expandeAbreviatura(token + t[i]).empty()) {
                // abreviatura com símbolo ("R$"); a moeda vem depois do valor
                std::string chave = token + t[i];
                std::string exp = expandeAbreviatura(chave);
                ++i;
                // j looks past the blanks, and i moves there only when an amount follows, so other
                // text keeps its spacing.
                size_t j = i;
                while (j < n && t[j] == ' ') ++j;
                if (ehMoeda(chave) && j < n && ehDigito(t[j])) {
                    i = j;
                    separa();
                    // With an entry R$=reais, "R$ 10" gives "dez reais ": the amount is written
                    // here and the expansion after it.
                    out += numeroComDecimais(t, i);
                }
                out += exp;
                out += ' ';
            } else if (semVogal(token)) {
                // sigla sem vogal: a abreviatura conhecida, senão os nomes das letras
                out += expansao.empty() ? soletraSigla(token) : expansao;
            } else {
                out += token;
            }
        } else if (t.compare(i, 3, "...") == 0) {
            // Tested before the single point, or the first of the three would be read aloud as
            // "ponto".
            out += "... ";
            i += 3;
        } else if (c == '.' && i + 1 < n && seguinte != ' ') {
            // A point with text right after it is spoken, as in a.b, which gives "a ponto b". One
            // before a blank or at the end stays as punctuation.
            out += " ponto ";
            ++i;
        } else {
            if (utts::ehPausa(c))
                out += static_cast<char>(c);
            else if (c == '\t' || c == '\n' || c == '\r')
                out += ' ';  // separa as palavras, como um branco
            else
                out += " " + nomeSimbolo(c) + " ";
            ++i;
        }
    }
    return out;
}
