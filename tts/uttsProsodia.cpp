// uttsProsodia: a prosódia do motor português (durações, entoação, classes das palavras).
#include "tts/uttsProsodia.h"

#include <algorithm>

#include "platform/registro/registro.h"
#include "platform/texto/texto.h"
#include "tts/saidaVoz.h"
#include "tts/uttsComum.h"

namespace {

// Rows past these limits are dropped without a warning and the load still succeeds, so the last
// rows of an oversized section are the ones lost.
constexpr size_t maxDuracoes = 100;
constexpr size_t maxChaves = 1000;
constexpr size_t maxEspecificacoes = 300;
const char* const secaoDuracao = "[DURA\xC7\xC3O]";
const char* const secaoChaves = "[CHAVES]";
// The literal is split after \xD3 because a hex escape takes in every hex digit that follows, and
// the D of DIA is one. The warning texts below are split for the same reason.
const char* const secaoProsodia = "[PROS\xD3""DIA]";
const char* const fonemaErrado = "Configura\xE7\xE3o da pros\xF3""dia: fonema errado: ";
const char* const chaveErrada = "Configura\xE7\xE3o da pros\xF3""dia: chave errada: ";

struct Duracao {
    std::string fonema;
    int ms;
};
// Shared state: chaves serves classificaTexto, especificacoesCarregadas serves aplicaEntoacao, and
// the durations, levels, hertz and diphones serve calculaProsodia. Load before processing text:
// empty tables raise no error, they just yield class XX, pattern 555 and 100 ms.
std::vector<Duracao> duracoes;
std::vector<TChave> chaves;
std::vector<TProsodia> especificacoesCarregadas;
int hertz = 230;
// Percentages of hertz, indexed by a digit of the pitch pattern. Zero means that digit sets no
// pitch target.
int niveis[10] = {};
std::vector<std::string> difones;

void avisoPadrao(const std::string& texto) {
    registra("motor", texto);
    saidaVoz().avisa(texto);
}
void (*aviso)(const std::string&) = avisoPadrao;

// Chama f com cada linha útil da seção; falso quando a seção não existe.
template <typename F>
bool paraCadaLinhaDaSecao(std::string_view conteudo, const char* secao, F&& f) {
    // Each call scans the text from the top, so the sections may stand in any order in the file.
    // Once the next header appears, fim turns the remaining lines into no-ops.
    bool achou = false, dentro = false, fim = false;
    utts::paraCadaLinha(conteudo, [&](std::string_view bruta) {
        if (fim) return;
        std::string_view linha = aparaVista(bruta);
        if (!dentro) {
            if (linha == secao) achou = dentro = true;
            return;
        }
        // This looks at the untrimmed line, so an indented '[' counts as data and does not close
        // the section, whereas the opening header is matched after trimming.
        if (!bruta.empty() && bruta[0] == '[') {
            fim = true;
            return;
        }
        if (linha.empty() || linha[0] == ';' || linha[0] == '*') return;
        f(linha);
    });
    return achou;
}

// Nome de fonema na lista de difones: "2", "@" a "Z" e "_", em maiúsculas.
bool caractereDeNome(unsigned char c) {
    c = maiuscula(c);
    return c == '2' || (c >= '@' && c <= 'Z') || c == '_';
}

std::string parDifone(std::string_view a, std::string_view b) { return maiusculas(a) + "-" + maiusculas(b); }

// Frequência de um dígito do padrão; 0 quando não há alvo.
int frequencia(char digito, double fatorTom) {
    if (digito < '0' || digito > '9') return 0;
    int nivel = niveis[digito - '0'];
    if (nivel == 0) return 0;
    // With level 120, fatorTom 1.0 and hertz 230 the product is 27600, giving 276 Hz. Fractions
    // are cut, not rounded.
    return static_cast<int>(static_cast<long long>(nivel * fatorTom * hertz) / 100);
}

}  // namespace

// --- carga ---------------------------------------------------------------------------------

bool carregaProsodiaTexto(std::string_view conteudo) {
    // Everything is reset first, so nothing from an earlier load survives. After a failure the
    // rows read so far stay in the tables. The diphone list is loaded separately and is not
    // touched here.
    duracoes.clear();
    chaves.clear();
    especificacoesCarregadas.clear();
    hertz = 230;
    std::fill(std::begin(niveis), std::end(niveis), 0);
    bool ok = true;

    // 1. durações
    bool achou = paraCadaLinhaDaSecao(conteudo, secaoDuracao, [&](std::string_view linha) {
        size_t igual = linha.find('=');
        if (igual == std::string_view::npos) {
            aviso(fonemaErrado + std::string(linha));
            // Reading goes on after a row without '=', so every such row in the section is
            // reported before the load gives up.
            ok = false;
            return;
        }
        int ms = 100;
        if (!utts::inteiroEstrito(linha.substr(igual + 1), ms)) {
            aviso(fonemaErrado + std::string(linha));
            // An unreadable number only warns: the row is kept with 100 ms and the load can still
            // succeed.
            ms = 100;
        }
        // The name is cut to two bytes but keeps its case, and duracaoFonema compares exactly, so
        // "R2" and "r2" are different phonemes here.
        if (duracoes.size() < maxDuracoes) duracoes.push_back({std::string(aparaVista(linha.substr(0, igual)).substr(0, 2)), ms});
    });
    if (!achou) {
        aviso("Dura\xE7\xE3o dos difones errada ou ausente");
        return false;
    }
    if (!ok) return false;

    // 2. palavras-chave
    achou = paraCadaLinhaDaSecao(conteudo, secaoChaves, [&](std::string_view linha) {
        size_t igual = linha.find('=');
        if (igual == std::string_view::npos) {
            aviso(chaveErrada + std::string(linha));
            ok = false;
            return;
        }
        // The class is cut to two characters because classificaTexto writes it between brackets
        // and later steps expect the word to start at index 4.
        if (chaves.size() < maxChaves)
            chaves.push_back({maiusculas(aparaVista(linha.substr(0, igual))),
                              maiusculas(aparaVista(linha.substr(igual + 1))).substr(0, 2)});
    });
    if (!achou) {
        aviso("Pros\xF3""dia: palavras chaves ausentes");
        return false;
    }
    if (!ok) return false;
    // classeChave does a binary search, so the order is required. The stable sort keeps repeated
    // words in file order, which makes the first one win.
    std::stable_sort(chaves.begin(), chaves.end(), [](const TChave& a, const TChave& b) { return a.palavra < b.palavra; });

    // 3. especificações, base e níveis
    achou = paraCadaLinhaDaSecao(conteudo, secaoProsodia, [&](std::string_view original) {
        // Unlike the two sections before, the first error here silences the rest of the section.
        if (!ok) return;
        std::string linha = maiusculas(original);
        // The two settings must be tested before the general split at '=', or they would be stored
        // as specifications. Both are optional: without them the base stays 230 and all levels
        // stay zero, so no pitch targets are produced.
        if (linha.rfind("HERTZ=", 0) == 0) {
            if (!utts::inteiroEstrito(std::string_view(linha).substr(6), hertz) || hertz <= 0) {
                aviso(chaveErrada + std::string(original));
                ok = false;
            }
            return;
        }
        if (linha.rfind("TABHERTZ=", 0) == 0) {
            std::string_view resto = std::string_view(linha).substr(9);
            int lidos = 0;
            // Needs ten non-negative integers separated by commas. "100,110" stops with lidos at 2
            // and fails the load; values after the tenth are ignored.
            while (lidos < 10) {
                size_t virgula = resto.find(',');
                if (!utts::inteiroEstrito(resto.substr(0, virgula), niveis[lidos]) || niveis[lidos] < 0) break;
                ++lidos;
                if (virgula == std::string_view::npos) break;
                resto = resto.substr(virgula + 1);
            }
            if (lidos < 10) {
                aviso(chaveErrada + std::string(original));
                ok = false;
            }
            return;
        }
        size_t igual = linha.find('=');
        if (igual == std::string::npos) {
            aviso(chaveErrada + std::string(original));
            ok = false;
            return;
        }
        if (especificacoesCarregadas.size() >= maxEspecificacoes) return;
        std::string_view classes = aparaVista(std::string_view(linha).substr(0, igual));
        std::string campos[3];
        // "--|XX=?35" gives anterior "--", atual "XX", an empty seguinte and the pattern "?35". A
        // field left out or empty matches anything in aplicaEntoacao.
        for (int k = 0; k < 3; ++k) {
            size_t barra = classes.find('|');
            campos[k] = std::string(aparaVista(classes.substr(0, barra)).substr(0, 3));
            if (barra == std::string_view::npos) break;
            classes = classes.substr(barra + 1);
        }
        especificacoesCarregadas.push_back(
            {campos[0], campos[1], campos[2], apara(std::string_view(linha).substr(igual + 1))});
    });
    if (!achou) {
        aviso("Pros\xF3""dia: especifica\xE7\xF5""es ausentes");
        return false;
    }
    return ok;
}

bool carregaProsodia(const std::string& arquivoAnsi) {
    std::string conteudo;
    if (!utts::leArquivoDados(arquivoAnsi, conteudo)) {
        aviso("Configura\xE7\xE3o da pros\xF3""dia n\xE3o foi achada");
        return false;
    }
    return carregaProsodiaTexto(conteudo);
}

void carregaDifonesMotorTexto(std::string_view conteudo) {
    difones.clear();
    utts::paraCadaLinha(conteudo, [](std::string_view bruta) {
        std::string_view linha = aparaVista(bruta);
        if (linha.empty() || linha[0] == '!' || linha[0] == '*' || linha[0] == ';') return;
        // "a - r2" yields "A-R2": the first run of name characters, then whatever separates them,
        // then the second run.
        size_t i = 0;
        while (i < linha.size() && caractereDeNome(linha[i])) ++i;
        std::string_view primeiro = linha.substr(0, i);
        if (i < linha.size()) ++i;  // o separador
        while (i < linha.size() && !caractereDeNome(linha[i])) ++i;
        size_t j = i;
        while (j < linha.size() && caractereDeNome(linha[j])) ++j;
        difones.push_back(parDifone(primeiro, linha.substr(i, j - i)));
    });
    // temDifone relies on this order for its binary search.
    std::sort(difones.begin(), difones.end());
}

bool carregaDifonesMotor(const std::string& arquivoAnsi) {
    std::string conteudo;
    if (!utts::leArquivoDados(arquivoAnsi, conteudo)) {
        // A failed read also empties the old list. calculaProsodia then finds no pair at all and
        // puts a "_ 50" before each phoneme.
        difones.clear();
        return false;
    }
    carregaDifonesMotorTexto(conteudo);
    return true;
}

// hertz, the levels and the warning handler keep their values; only the tables are emptied.
void liberaProsodia() {
    duracoes.clear();
    chaves.clear();
    especificacoesCarregadas.clear();
    difones.clear();
    difones.shrink_to_fit();
}

// --- consultas -------------------------------------------------------------------------------

int duracaoFonema(std::string_view fonema) {
    // Linear search in file order, so the first of two equal names wins.
    for (const auto& d : duracoes)
        if (d.fonema == fonema) return d.ms;
    return -1;
}

std::string classeChave(std::string_view palavra) {
    std::string p = maiusculas(palavra);
    auto it = std::lower_bound(chaves.begin(), chaves.end(), p,
                               [](const TChave& c, const std::string& x) { return c.palavra < x; });
    if (it != chaves.end() && it->palavra == p) return it->classe;
    return "XX";
}

int hertzBase() { return hertz; }
int nivelTom(int digito) { return digito >= 0 && digito <= 9 ? niveis[digito] : 0; }

bool temDifone(std::string_view primeiro, std::string_view segundo) {
    // Both sides go through parDifone, so case does not matter, unlike in duracaoFonema.
    return std::binary_search(difones.begin(), difones.end(), parDifone(primeiro, segundo));
}

// These are references to the live tables: a later load or release changes what the caller sees
// and invalidates iterators into them.
const std::vector<std::string>& listaDifones() { return difones; }
const std::vector<TProsodia>& especificacoes() { return especificacoesCarregadas; }

// Passing null restores the default handler, so aviso can always be called.
void defineAvisoProsodia(void (*novo)(const std::string&)) { aviso = novo ? novo : avisoPadrao; }

// --- classificação e entoação -----------------------------------------------------------------

std::vector<std::string> classificaTexto(std::string_view t) {
    // Each entry is "[cc]text", with the code at indexes 1 and 2 and the text from index 4; "[--]"
    // marks a sentence boundary. If neither word is a key, "Oi, mundo." becomes [--], [XX]Oi,
    // [,,],, [XX]mundo, [..]. and [--].
    std::vector<std::string> lista{"[--]"};
    size_t i = 0;
    while (true) {
        while (i < t.size() && static_cast<unsigned char>(t[i]) <= ' ') ++i;
        if (i >= t.size()) break;
        const unsigned char c = static_cast<unsigned char>(t[i]);
        std::string linha;
        // Two or more dots collapse into one entry with its own code ".-", so a specification can
        // tell an ellipsis from a full stop, whose code is "..".
        if (c == '.' && i + 1 < t.size() && t[i + 1] == '.') {
            while (i < t.size() && t[i] == '.') ++i;
            linha = "[.-].";
        } else if (!utts::ehLetra(c)) {
            linha = std::string("[") + static_cast<char>(c) + static_cast<char>(c) + "]" + static_cast<char>(c);
            ++i;
        } else {
            size_t j = i;
            while (j < t.size() && utts::ehLetra(static_cast<unsigned char>(t[j]))) ++j;
            std::string_view token = t.substr(i, j - i);
            linha = "[" + classeChave(token) + "]" + std::string(token);
            i = j;
        }
        // Must be read before linha is moved into the list. It is the first character of the text,
        // so an ellipsis also opens a new sentence.
        const char primeiro = linha.size() > 4 ? linha[4] : 0;
        lista.push_back(std::move(linha));
        if (primeiro == '!' || primeiro == '.' || primeiro == '?') lista.push_back("[--]");
    }
    return lista;
}

std::vector<std::string> aplicaEntoacao(const std::vector<std::string>& lista) {
    std::vector<std::string> saida;
    saida.reserve(lista.size());
    auto codigo = [](const std::string& linha) { return linha.size() >= 3 ? linha.substr(1, 2) : std::string(); };
    char ultimoDigito = '5';
    for (size_t i = 0; i < lista.size(); ++i) {
        const std::string anterior = i > 0 ? codigo(lista[i - 1]) : "";
        const std::string atual = codigo(lista[i]);
        const std::string seguinte = i + 1 < lista.size() ? codigo(lista[i + 1]) : "";
        std::string padrao = "555";
        // The first match in file order wins, so specific rows must come before general ones. At
        // either end of the list the missing neighbour has an empty code, which only an empty
        // field matches.
        for (const auto& e : especificacoesCarregadas) {
            if ((e.anterior.empty() || e.anterior == anterior) && (e.atual.empty() || e.atual == atual) &&
                (e.seguinte.empty() || e.seguinte == seguinte)) {
                padrao = e.padrao;
                break;
            }
        }
        // A leading '?' continues from the pitch where the previous entry ended: after "543",
        // "?21" becomes "321". The first entry continues from '5'.
        if (!padrao.empty() && padrao[0] == '?') padrao[0] = ultimoDigito;
        if (!padrao.empty()) ultimoDigito = padrao.back();
        saida.push_back(padrao + "|" + (lista[i].size() > 4 ? lista[i].substr(4) : std::string()));
    }
    return saida;
}

// --- durações e tom -----------------------------------------------------------------------------

std::vector<std::string> calculaProsodia(const std::vector<std::string>& fonemas, double fatorTom, double fatorDuracao) {
    std::vector<std::string> saida;
    saida.reserve(fonemas.size() + fonemas.size() / 4);
    std::string padrao = "555";
    size_t comprimento = 0;
    // The state makes each target appear once per word; only a word header sets it back to 0.
    int estado = 0;  // 0 antes do 1o alvo, 1 1o alvo posto, 2 tônica alcançada, 3 alvo da tônica posto
    int fator = 100;
    std::string anterior = "_", atual;
    for (size_t i = 0; i < fonemas.size(); ++i) {
        std::string linha = fonemas[i];
        bool fonema = false;
        // A word header is ';' followed by aplicaEntoacao's output, as in ";555|casa". The '|' is
        // expected at index 4, so the pattern must have three characters. Other ';' lines pass
        // through unchanged.
        if (linha.size() >= 5 && linha[0] == ';' && linha[4] == '|') {
            padrao = linha.substr(1, 3);
            linha = ";" + linha.substr(5);
            // Counts the ';' too, so "casa" gives 5.
            comprimento = linha.size();
            estado = 0;
        } else if (linha.empty()) {
            // A blank line ends the word and its stressed lengthening. anterior is kept, so the
            // diphone check also covers the join between words.
            fator = 100;
            atual.clear();
        } else if (linha[0] != ';') {
            fonema = true;
            if (linha[0] == '>') {
                linha.erase(0, 1);
                if (!linha.empty() && static_cast<unsigned char>(linha[0]) == 0xA8) linha.erase(0, 1);
                // The 145 percent lasts for the whole stressed syllable, until a phoneme marked
                // with ¨ or a blank line brings back 100.
                fator = 145;
                // Skips state 0, so a word stressed on its first phoneme gets no opening target.
                estado = 2;
            } else if (static_cast<unsigned char>(linha[0]) == 0xA8) {  // ¨
                linha.erase(0, 1);
                fator = 100;
            }
            int base;
            if (!linha.empty() && linha[0] == '_') {
                // A bare pause lasts 100 ms and "_ 250" carries its own length. Pauses are never
                // shortened for long words.
                if (linha == "_") linha = "_ 100";
                int ms;
                if (linha.size() > 1 && linha[1] == ' ' && utts::inteiroEstrito(std::string_view(linha).substr(2), ms))
                    base = ms;
                else
                    base = duracaoFonema(linha);
                if (base < 0) base = 100;
                linha = "_";
            } else {
                base = duracaoFonema(linha);
                if (base < 0) base = 100;
                // Only phonemes before the stress are shortened. As the length includes the ';',
                // words of 9 to 12 characters get 90 percent and those of 13 or more get 80.
                if (estado < 2) {
                    if (comprimento > 13)
                        base = base * 80 / 100;
                    else if (comprimento > 9)
                        base = base * 90 / 100;
                }
            }
            atual = linha;
            // A stressed phoneme of 90 ms with fatorDuracao 1.0 gives 90 * 145 / 100 = 130 ms, the
            // fraction being cut.
            const int ms = static_cast<int>(static_cast<long long>(base * fator * fatorDuracao) / 100);
            linha = atual + " " + std::to_string(ms);
            int posicao = 0;
            char digito = 0;
            // The pattern's digits go to the first phoneme, the stressed one and the last. The
            // last is recognised by a following blank line or the end of the list, and if it is
            // also the stressed one it gets only the second digit.
            if (estado == 0) {
                posicao = 50;
                digito = padrao.size() > 0 ? padrao[0] : 0;
                estado = 1;
            } else if (estado == 2) {
                posicao = 80;
                digito = padrao.size() > 1 ? padrao[1] : 0;
                estado = 3;
            } else if (estado == 3 && (i + 1 >= fonemas.size() || fonemas[i + 1].empty())) {
                posicao = 50;
                digito = padrao.size() > 2 ? padrao[2] : 0;
            }
            if (posicao) {
                int hz = frequencia(digito, fatorTom);
                // A target is appended as position and Hz, as in "a 130 80 230". When the digit
                // has no level the line ends after the duration, but the state has already
                // advanced.
                if (hz > 0) linha += " " + std::to_string(posicao) + " " + std::to_string(hz);
            }
        }
        // ponte: um par que a voz não tem ganha um "_" ou um "y" curto no meio
        if (fonema) {
            // The bridge must be pushed before the phoneme itself. Its 50 ms are fixed and ignore
            // fatorDuracao. At the start anterior is "_", so the first phoneme is checked against
            // silence.
            if (!temDifone(anterior, atual)) {
                if (anterior == "r2" && temDifone("r2", "_"))
                    saida.push_back("_ 50");
                else if (temDifone(anterior, "y"))
                    saida.push_back("y 50");
                else
                    saida.push_back("_ 50");
            }
            anterior = atual;
        }
        saida.push_back(std::move(linha));
    }
    return saida;
}
