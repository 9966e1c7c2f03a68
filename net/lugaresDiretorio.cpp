// lugaresDiretorio: estados brasileiros e países em português no texto da
// pesquisa do diretório aberto, e os nomes dos países em português.
#include "net/lugaresDiretorio.h"

#include <vector>

#include "platform/texto/texto.h"

namespace {

// Picks a place out of a search text and looks up country names by code. analisaLugar cuts the
// ANSI text into words, compares their accent-free keys with the state and country tables, and
// returns the place found together with the words left over. The tables are UTF-8, so names pass
// through ansi() before they are compared with the text or put into a spoken phrase. Matches are
// kept as a word range plus a table index, and so the text is only rebuilt after both searches are
// over.
struct Estado {
    const char* sigla;
    const char* nome;         // UTF-8, como o diretório o escreve
    const char* preposicao;   // "na Bahia", "no Pará", "em Goiás"
    bool precisaAcento;       // sem o acento é outra palavra ("para")
};

// Row order does not affect matching, because analisaLugar keeps the longest name. Pará is the one
// row that demands its accent.
const Estado estados[] = {
    {"AC", "Acre", "no", false},
    {"AL", "Alagoas", "em", false},
    {"AP", "Amapá", "no", false},
    {"AM", "Amazonas", "no", false},
    {"BA", "Bahia", "na", false},
    {"CE", "Ceará", "no", false},
    {"DF", "Distrito Federal", "no", false},
    {"ES", "Espírito Santo", "no", false},
    {"GO", "Goiás", "em", false},
    {"MA", "Maranhão", "no", false},
    {"MT", "Mato Grosso", "em", false},
    {"MS", "Mato Grosso do Sul", "em", false},
    {"MG", "Minas Gerais", "em", false},
    {"PA", "Pará", "no", true},
    {"PB", "Paraíba", "na", false},
    {"PR", "Paraná", "no", false},
    {"PE", "Pernambuco", "em", false},
    {"PI", "Piauí", "no", false},
    {"RJ", "Rio de Janeiro", "no", false},
    {"RN", "Rio Grande do Norte", "no", false},
    {"RS", "Rio Grande do Sul", "no", false},
    {"RO", "Rondônia", "em", false},
    {"RR", "Roraima", "em", false},
    {"SC", "Santa Catarina", "em", false},
    {"SP", "São Paulo", "em", false},
    {"SE", "Sergipe", "em", false},
    {"TO", "Tocantins", "no", false},
};

// codigo must be in capitals: the lookups raise their argument to capitals and then compare
// exactly. Unlike state abbreviations, these codes are not recognised in the search text; "PA"
// there can only mean Pará.
struct Pais {
    const char* codigo;
    const char* nome;         // UTF-8, em português
    const char* preposicao;
};

const Pais paises[] = {
    {"AD", "Andorra", "em"},         {"AO", "Angola", "em"},
    {"AR", "Argentina", "na"},       {"AT", "Áustria", "na"},
    {"AU", "Austrália", "na"},       {"BE", "Bélgica", "na"},
    {"BO", "Bolívia", "na"},         {"BR", "Brasil", "no"},
    {"CA", "Canadá", "no"},          {"CH", "Suíça", "na"},
    {"CL", "Chile", "no"},           {"CN", "China", "na"},
    {"CO", "Colômbia", "na"},        {"CR", "Costa Rica", "na"},
    {"CU", "Cuba", "em"},            {"CV", "Cabo Verde", "em"},
    {"CZ", "Tchéquia", "na"},        {"DE", "Alemanha", "na"},
    {"DK", "Dinamarca", "na"},       {"DO", "República Dominicana", "na"},
    {"EC", "Equador", "no"},         {"EG", "Egito", "no"},
    {"ES", "Espanha", "na"},         {"FI", "Finlândia", "na"},
    {"FR", "França", "na"},          {"GB", "Reino Unido", "no"},
    {"GR", "Grécia", "na"},          {"GT", "Guatemala", "na"},
    {"GW", "Guiné-Bissau", "na"},    {"HN", "Honduras", "em"},
    {"HU", "Hungria", "na"},         {"IE", "Irlanda", "na"},
    {"IL", "Israel", "em"},          {"IN", "Índia", "na"},
    {"IT", "Itália", "na"},          {"JM", "Jamaica", "na"},
    {"JP", "Japão", "no"},           {"KR", "Coreia do Sul", "na"},
    {"MA", "Marrocos", "no"},        {"MO", "Macau", "em"},
    {"MX", "México", "no"},          {"MZ", "Moçambique", "em"},
    {"NI", "Nicarágua", "na"},       {"NL", "Países Baixos", "nos"},
    {"NO", "Noruega", "na"},         {"NZ", "Nova Zelândia", "na"},
    {"PA", "Panamá", "no"},          {"PE", "Peru", "no"},
    {"PL", "Polônia", "na"},         {"PT", "Portugal", "em"},
    {"PY", "Paraguai", "no"},        {"RO", "Romênia", "na"},
    {"RU", "Rússia", "na"},          {"SE", "Suécia", "na"},
    {"ST", "São Tomé e Príncipe", "em"}, {"SV", "El Salvador", "em"},
    {"TL", "Timor-Leste", "em"},     {"TR", "Turquia", "na"},
    {"UA", "Ucrânia", "na"},         {"US", "Estados Unidos", "nos"},
    {"UY", "Uruguai", "no"},         {"VE", "Venezuela", "na"},
    {"ZA", "África do Sul", "na"},
};

// Outros nomes de quem fala português.
const std::pair<const char*, const char*> outrosNomes[] = {
    {"EUA", "US"},          {"Estados Unidos da América", "US"}, {"Inglaterra", "GB"},
    {"Grã-Bretanha", "GB"}, {"Holanda", "NL"},                   {"República Tcheca", "CZ"},
    {"Coreia", "KR"},       {"Timor", "TL"},                     {"São Tomé", "ST"},
};

// Palavras que ligam o lugar ao resto ("samba na bahia"): saem com ele.
const char* const preposicoes[] = {"EM", "NO", "NA", "NOS", "NAS", "DO", "DA", "DOS", "DAS", "DE"};

// Um nome como sequência de chaves de palavra (maiúsculas, sem acento); o
// hífen também separa, para "Guiné-Bissau" e "Guiné Bissau" valerem.
std::vector<std::string> chaves(std::string_view ansiTexto) {
    std::vector<std::string> r;
    std::string atual;
    for (char c : chaveBusca(ansiTexto)) {
        // Runs of separators give no empty keys, since a key is stored only when it has letters.
        if (c == ' ' || c == '-') {
            if (!atual.empty()) r.push_back(atual);
            atual.clear();
        } else {
            atual += c;
        }
    }
    if (!atual.empty()) r.push_back(atual);
    return r;
}

// Uma palavra do texto: como veio, sem a pontuação das pontas (para
// comparar), e as suas chaves (uma, ou mais quando tem hífen).
struct Palavra {
    std::string original;
    std::string semPontuacao;
    // Empty when the word is only punctuation; such a word matches no name but stays in the
    // leftover text.
    std::vector<std::string> chaves;
};

// Splits at bytes up to the space. The unsigned cast matters: accented ANSI letters are above 127
// and would be negative in a signed char, so they would pass for blanks.
std::vector<Palavra> palavrasDe(const std::string& texto) {
    std::vector<Palavra> r;
    size_t i = 0;
    while (i < texto.size()) {
        while (i < texto.size() && static_cast<unsigned char>(texto[i]) <= ' ') ++i;
        size_t f = i;
        while (f < texto.size() && static_cast<unsigned char>(texto[f]) > ' ') ++f;
        // Only blanks were left at the end of the text.
        if (f == i) break;
        Palavra p;
        p.original = texto.substr(i, f - i);
        size_t a = p.original.find_first_not_of(",.;:!?()\"'");
        size_t b = p.original.find_last_not_of(",.;:!?()\"'");
        p.semPontuacao = a == std::string::npos ? "" : p.original.substr(a, b - a + 1);
        p.chaves = chaves(p.semPontuacao);
        r.push_back(std::move(p));
        i = f;
    }
    return r;
}

// Quantas palavras do texto, a partir de i, o nome ocupa (0: não casa). As
// chaves das palavras do texto vão em sequência.
size_t casaNome(const std::vector<Palavra>& ps, size_t i, const std::vector<std::string>& nome) {
    size_t k = 0;
    size_t j = i;
    while (k < nome.size() && j < ps.size()) {
        const auto& cs = ps[j].chaves;
        // A word must fit whole inside the name, so "Bahia-Sul" does not match "Bahia". This check
        // also keeps nome[k + c] within bounds.
        if (cs.empty() || k + cs.size() > nome.size()) return 0;
        for (size_t c = 0; c < cs.size(); ++c)
            if (cs[c] != nome[k + c]) return 0;
        k += cs.size();
        ++j;
    }
    return k == nome.size() ? j - i : 0;
}

// Besides a to z, counts the Windows-1252 range from 224 up, where the accented small letters are;
// 247 is the division sign.
bool temMinuscula(const std::string& t) {
    for (unsigned char c : t)
        if ((c >= 'a' && c <= 'z') || (c >= 224 && c != 247)) return true;
    return false;
}

bool ehSigla(const std::string& p) {
    return p.size() == 2 && p[0] >= 'A' && p[0] <= 'Z' && p[1] >= 'A' && p[1] <= 'Z';
}

struct Achado {
    size_t inicio = 0, tamanho = 0;  // palavras do texto
    // -1 means nothing found; analisaLugar tests this before using the other fields.
    int indice = -1;                 // na tabela de estados ou de países
};

}  // namespace

// Returns UTF-8 text owned by the static table, or nullptr for a code that is not there.
const char* nomePaisEmPortugues(std::string_view codigo) {
    std::string c = maiusculas(codigo);
    for (const auto& p : paises)
        if (c == p.codigo) return p.nome;
    return nullptr;
}

// Gives ANSI, such as "em Portugal" for PT. An unknown code still gives a phrase, "no país"
// followed by the code.
std::string ondePais(std::string_view codigo) {
    std::string c = maiusculas(codigo);
    for (const auto& p : paises)
        if (c == p.codigo) return ansi(std::string(p.preposicao) + " " + p.nome);
    return ansi("no país ") + c;
}

// Takes at most one state and one country. For "samba na Bahia" the result has palavras "samba",
// estado "Bahia", codigoPais "BR" and ondeFalado "na Bahia". estado is UTF-8, while palavras and
// ondeFalado are ANSI.
LugarDaPesquisa analisaLugar(const std::string& textoAnsi) {
    LugarDaPesquisa r;
    r.palavras = textoAnsi;
    std::vector<Palavra> ps = palavrasDe(textoAnsi);
    const bool soMaiusculas = !temMinuscula(textoAnsi);
    Achado estado, pais;
    for (size_t i = 0; i < ps.size(); ++i) {
        if (estado.indice < 0) {
            Achado melhor;
            for (int e = 0; e < static_cast<int>(std::size(estados)); ++e) {
                const Estado& x = estados[e];
                size_t n = casaNome(ps, i, chaves(ansi(x.nome)));
                // The keys have lost their accents, so "para" would match Pará; comparing the
                // written word again rejects it.
                if (n && x.precisaAcento && maiusculas(ps[i].semPontuacao) != maiusculas(ansi(x.nome))) n = 0;
                // An abbreviation must be written in capitals. When the whole text is in capitals
                // that proves nothing, so it counts only as the last word: "ROCK SP" finds São
                // Paulo, "SE ROCK" finds no state.
                if (!n && ps[i].semPontuacao == x.sigla && ehSigla(ps[i].semPontuacao) &&
                    (!soMaiusculas || i + 1 == ps.size()))
                    n = 1;
                // The longest name wins: "Mato Grosso do Sul" takes four words, beating the two of
                // "Mato Grosso".
                if (n > melhor.tamanho) melhor = {i, n, e};
            }
            if (melhor.indice >= 0) {
                estado = melhor;
                // Jumps to the last word of the match; the loop's own ++i then moves past it. The
                // continue keeps these words from being tried as a country too.
                i += melhor.tamanho - 1;
                continue;
            }
        }
        if (pais.indice < 0) {
            Achado melhor;
            for (int p = 0; p < static_cast<int>(std::size(paises)); ++p) {
                size_t n = casaNome(ps, i, chaves(ansi(paises[p].nome)));
                if (n > melhor.tamanho) melhor = {i, n, p};
            }
            for (const auto& [nome, codigo] : outrosNomes) {
                size_t n = casaNome(ps, i, chaves(ansi(nome)));
                // An alias has to be longer than the best match so far, so "Coreia do Sul" is not
                // cut down to "Coreia".
                if (n <= melhor.tamanho) continue;
                // Stores the index in paises, so the later steps treat an alias like the main
                // name.
                for (int p = 0; p < static_cast<int>(std::size(paises)); ++p)
                    if (std::string_view(paises[p].codigo) == codigo) melhor = {i, n, p};
            }
            if (melhor.indice >= 0) {
                pais = melhor;
                i += melhor.tamanho - 1;
            }
        }
    }
    // com um estado, só o Brasil vale como país; outro país fica como palavra
    if (estado.indice >= 0 && pais.indice >= 0 && std::string_view(paises[pais.indice].codigo) != "BR")
        pais = {};
    // With no place, palavras is still the text exactly as received, spacing included.
    if (estado.indice < 0 && pais.indice < 0) return r;

    std::vector<bool> sai(ps.size(), false);
    for (const Achado* a : {&estado, &pais}) {
        if (a->indice < 0) continue;
        for (size_t k = a->inicio; k < a->inicio + a->tamanho; ++k) sai[k] = true;
        // Only the single word just before the place can go, and only if it is a listed
        // connective: "samba do Brasil" leaves "samba".
        if (a->inicio > 0 && !sai[a->inicio - 1] && ps[a->inicio - 1].chaves.size() == 1)
            for (const char* p : preposicoes)
                if (ps[a->inicio - 1].chaves[0] == p) sai[a->inicio - 1] = true;
    }
    // Rebuilds from the original words, punctuation included, with one space between them. It ends
    // up empty when the text was only a place.
    r.palavras.clear();
    for (size_t k = 0; k < ps.size(); ++k) {
        if (sai[k]) continue;
        if (!r.palavras.empty()) r.palavras += ' ';
        r.palavras += ps[k].original;
    }
    if (estado.indice >= 0) {
        const Estado& e = estados[estado.indice];
        r.estado = e.nome;
        r.codigoPais = "BR";
        r.ondeFalado = ansi(std::string(e.preposicao) + " " + e.nome);
    } else {
        r.codigoPais = paises[pais.indice].codigo;
        r.ondeFalado = ondePais(r.codigoPais);
    }
    return r;
}
