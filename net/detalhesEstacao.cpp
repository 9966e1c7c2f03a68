// detalhesEstacao: os detalhes das rádios da última pesquisa do diretório
// aberto, num JSON ao lado da lista (endereço -> campos), e as frases deles.
#include "net/detalhesEstacao.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "net/lugaresDiretorio.h"
#include "platform/caminhos/caminhos.h"
#include "platform/texto/texto.h"

namespace {

using json = nlohmann::json;

// Um arquivo de detalhes de verdade tem umas dezenas de kB.
constexpr std::streamsize maiorArquivo = 8 * 1024 * 1024;

// Onde está o arquivo de detalhes da última pesquisa (uma linha: o caminho).
std::string arquivoUltimaPesquisa() {
    return pastaXdg("XDG_CACHE_HOME", ".cache") + "/sintoniza/detalhes.txt";
}

// Each prefix ending before a slash becomes a folder: for "/a/b/c.txt" it makes "/a", then "/a/b",
// and never touches "c.txt". The search starts at 1 to skip the root slash. The result of mkdir is
// ignored because a folder that already exists also makes it fail; a real failure shows when the
// file itself is opened.
void criaPastaDe(const std::string& arquivo) {
    for (size_t p = arquivo.find('/', 1); p != std::string::npos; p = arquivo.find('/', p + 1))
        mkdir(arquivo.substr(0, p).c_str(), 0755);
}

// Grava inteiro ou nada: um temporário ao lado, trocado pelo nome no fim.
bool gravaInteiro(const std::string& arquivo, const std::string& conteudo) {
    // The temporary sits in the same folder because rename replaces a file in one step only within
    // one file system.
    std::string temporario = arquivo + ".novo";
    std::FILE* f = std::fopen(temporario.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(conteudo.data(), 1, conteudo.size(), f) == conteudo.size();
    // fclose stands on the left of && so that the file is closed even after a short write. It also
    // flushes the buffer, so a full disk may only show here.
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(temporario.c_str(), arquivo.c_str()) == 0;
    // On failure only the temporary goes; the previous file under the final name stays whole.
    if (!ok) std::remove(temporario.c_str());
    return ok;
}

// The type is tested first because get<std::string> throws on a number or null; a missing or odd
// field becomes empty text.
std::string texto(const json& o, const char* campo) {
    auto it = o.find(campo);
    return (it != o.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

// Only JSON integers count: 128 gives 128, while "128" or 128.5 gives 0.
int64_t inteiro(const json& o, const char* campo) {
    auto it = o.find(campo);
    return (it != o.end() && it->is_number_integer()) ? it->get<int64_t>() : 0;
}

std::string ansiDe(std::string_view utf8) { return apara(utf8ParaAnsiAproximado(utf8)); }

// As línguas do diretório (em inglês, minúsculas) em português.
const std::pair<const char*, const char*> linguas[] = {
    {"portuguese", "português"}, {"brazilian portuguese", "português"}, {"english", "inglês"},
    {"spanish", "espanhol"},     {"french", "francês"},    {"german", "alemão"},     {"italian", "italiano"},
    {"polish", "polonês"},       {"dutch", "neerlandês"},  {"russian", "russo"},     {"japanese", "japonês"},
    {"chinese", "chinês"},       {"mandarin", "mandarim"}, {"arabic", "árabe"},      {"greek", "grego"},
    {"turkish", "turco"},        {"hungarian", "húngaro"}, {"romanian", "romeno"},   {"czech", "tcheco"},
    {"swedish", "sueco"},        {"norwegian", "norueguês"}, {"danish", "dinamarquês"},
    {"finnish", "finlandês"},    {"ukrainian", "ucraniano"}, {"hebrew", "hebraico"}, {"hindi", "híndi"},
    {"korean", "coreano"},       {"catalan", "catalão"},   {"galician", "galego"},   {"basque", "basco"},
    {"latin", "latim"},          {"creole", "crioulo"},    {"kriolu", "crioulo"},
};

// "portuguese,english" -> "português e inglês" (ANSI); uma língua fora da
// tabela fica como o diretório a escreveu.
std::string linguasFaladas(const std::string& idioma) {
    // Traced: "portuguese,brazilian portuguese,english" gives "português" twice, the second is
    // dropped, and the result is "português e inglês".
    std::vector<std::string> nomes;
    std::stringstream ss(idioma);
    std::string l;
    while (std::getline(ss, l, ',')) {
        std::string a = ansiDe(l);
        if (a.empty()) continue;
        // Only the copy is lowered for the comparison, so a language outside the table keeps its
        // capitals.
        std::string minuscula = a;
        for (char& c : minuscula)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        for (const auto& [ingles, portugues] : linguas)
            if (minuscula == ingles) a = ansi(portugues);
        // Repeats are looked for after translation, since different keys share a name: "creole"
        // and "kriolu" both become "crioulo".
        bool repetida = false;
        for (const auto& n : nomes) repetida = repetida || n == a;
        if (!repetida) nomes.push_back(a);
    }
    std::string r;
    for (size_t i = 0; i < nomes.size(); ++i) {
        // Only the last name is joined with " e ": three names give "a, b e c".
        if (i > 0) r += i + 1 == nomes.size() ? " e " : ", ";
        r += nomes[i];
    }
    return r;
}

// Zero and negative counts share the "nenhum" phrase; 1 takes the singular and 2 onwards the
// plural.
std::string conta(int64_t n, const char* um, const char* varios, const char* nenhum) {
    if (n <= 0) return ansi(nenhum);
    return std::to_string(n) + " " + ansi(n == 1 ? um : varios);
}

// The limits are tested in rising order. 18000 seconds give "há 5 horas", 90000 (25 hours) give
// "ontem", and 172800 (48 hours) give "há 2 dias", so the day count starts at 2 and needs no
// singular. A time ahead of the clock gives a negative difference and reads as "hoje".
std::string quandoFuncionou(int64_t quando, std::time_t agora) {
    int64_t passou = static_cast<int64_t>(agora) - quando;
    std::string r = ansi("funcionou pela última vez ");
    if (passou < 3600) return r + "hoje";
    int64_t horas = passou / 3600;
    if (horas < 24) return r + ansi("há ") + std::to_string(horas) + (horas == 1 ? " hora" : " horas");
    if (horas < 48) return r + "ontem";
    return r + ansi("há ") + std::to_string(passou / 86400) + " dias";
}

}  // namespace

std::string arquivoDetalhes(const std::string& listaHost) { return listaHost + ".detalhes"; }

bool gravaDetalhes(const std::string& listaHost, const std::vector<std::pair<std::string, DetalhesEstacao>>& estacoes) {
    json doc = json::object();
    for (const auto& [endereco, d] : estacoes) {
        std::string chave = ansiParaUtf8(endereco);
        // The first station with a given address wins; later ones with the same address are left
        // out.
        if (chave.empty() || doc.contains(chave)) continue;
        // These keys are the ones detalhesDaEstacao reads back; a field renamed or added here must
        // change there too.
        doc[chave] = {{"uuid", d.uuid},
                      {"nome", d.nome},
                      {"codec", d.codec},
                      {"bitrate", d.bitrate},
                      {"hls", d.hls},
                      {"pais", d.pais},
                      {"codigoPais", d.codigoPais},
                      {"estado", d.estado},
                      {"idioma", d.idioma},
                      {"votos", d.votos},
                      {"cliques", d.cliques},
                      {"ultimaVerificacaoOk", d.ultimaVerificacaoOk},
                      {"paginaInicial", d.paginaInicial}};
    }
    // o que veio quebrado do diretório vira um substituto, nunca uma exceção
    std::string conteudo = doc.dump(1, ' ', false, json::error_handler_t::replace);
    // The details go first. If they can't be written, the last-search file still names the
    // previous list instead of one without details.
    if (!gravaInteiro(arquivoDetalhes(listaHost), conteudo)) return false;
    std::string ultima = arquivoUltimaPesquisa();
    criaPastaDe(ultima);
    return gravaInteiro(ultima, listaHost + "\n");
}

bool detalhesDaEstacao(const std::string& enderecoAnsi, DetalhesEstacao& d) {
    // Cleared before anything can fail, so a false return leaves the default values and not those
    // of another station.
    d = {};
    std::string endereco = apara(enderecoAnsi);
    if (endereco.empty()) return false;
    std::string lista;
    {
        std::ifstream f(arquivoUltimaPesquisa(), std::ios::binary);
        if (!std::getline(f, lista) || lista.empty()) return false;
    }
    std::ifstream f(arquivoDetalhes(lista), std::ios::binary);
    if (!f) return false;
    std::string conteudo;
    std::vector<char> buf(64 * 1024);
    // Reading stops at most one block past the limit, which is enough for the test below to refuse
    // the file. The last read comes short and sets the failure state, but gcount still gives its
    // bytes.
    while (f && static_cast<std::streamsize>(conteudo.size()) <= maiorArquivo) {
        f.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        conteudo.append(buf.data(), static_cast<size_t>(f.gcount()));
    }
    if (static_cast<std::streamsize>(conteudo.size()) > maiorArquivo) return false;
    // With exceptions off, bad JSON comes back as a discarded value, tested on the next line.
    json doc = json::parse(conteudo, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return false;
    // The key must go through the same ANSI to UTF-8 conversion that gravaDetalhes used, or
    // accented addresses would not match.
    auto it = doc.find(ansiParaUtf8(endereco));
    if (it == doc.end() || !it->is_object()) return false;
    const json& o = *it;
    d.uuid = texto(o, "uuid");
    d.nome = texto(o, "nome");
    d.codec = texto(o, "codec");
    d.bitrate = inteiro(o, "bitrate");
    auto hls = o.find("hls");
    d.hls = hls != o.end() && hls->is_boolean() && hls->get<bool>();
    d.pais = texto(o, "pais");
    d.codigoPais = texto(o, "codigoPais");
    d.estado = texto(o, "estado");
    d.idioma = texto(o, "idioma");
    d.votos = inteiro(o, "votos");
    d.cliques = inteiro(o, "cliques");
    d.ultimaVerificacaoOk = inteiro(o, "ultimaVerificacaoOk");
    d.paginaInicial = texto(o, "paginaInicial");
    return true;
}

std::vector<std::string> frasesDosDetalhes(const DetalhesEstacao& d, std::time_t agora) {
    std::vector<std::string> r;
    std::string codec = ansiDe(d.codec);
    if (maiusculas(codec) == "UNKNOWN") codec.clear();
    std::string formato = codec;
    // The comma appears only after a codec: "MP3" with 128 gives "MP3, 128 kbit/s", and an unknown
    // codec gives "128 kbit/s".
    if (d.bitrate > 0) formato += (formato.empty() ? "" : ", ") + std::to_string(d.bitrate) + " kbit/s";
    if (!formato.empty()) r.push_back(formato);
    if (d.hls) r.push_back("HLS");

    std::string lugar;
    const char* pais = nomePaisEmPortugues(d.codigoPais);
    // The order of this list is the order spoken. The Portuguese country name found by code comes
    // first, with the directory's own name as the fallback.
    for (const std::string& parte : {pais ? ansi(pais) : ansiDe(d.pais), ansiDe(d.estado), linguasFaladas(d.idioma)}) {
        if (parte.empty()) continue;
        if (!lugar.empty()) lugar += ", ";
        lugar += parte;
    }
    if (!lugar.empty()) r.push_back(lugar);

    // This phrase is added even with zero counts, so the result has at least one entry.
    r.push_back(conta(d.votos, "voto", "votos", "nenhum voto") + ", " +
                conta(d.cliques, "clique", "cliques", "nenhum clique"));
    if (d.ultimaVerificacaoOk > 0) r.push_back(quandoFuncionou(d.ultimaVerificacaoOk, agora));
    std::string pagina = ansiDe(d.paginaInicial);
    if (!pagina.empty()) r.push_back(ansi("página: ") + pagina);
    return r;
}

int64_t horaDoDiretorio(const std::string& t) {
    int ano = 0, mes = 0, dia = 0, hora = 0, minuto = 0, segundo = 0;
    char separador = 0;
    // %c takes the separator and counts as a conversion, hence the seven expected below. Whatever
    // follows the seconds, such as "Z", is not looked at.
    int lidos = std::sscanf(t.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d", &ano, &mes, &dia, &separador, &hora, &minuto,
                            &segundo);
    // Second 60 is let through for leap seconds. The day is checked only against 31, and timegm
    // carries the excess over: 2024-02-31 becomes 2 March.
    if (lidos != 7 || (separador != ' ' && separador != 'T') || ano < 1970 || mes < 1 || mes > 12 || dia < 1 ||
        dia > 31 || hora > 23 || minuto > 59 || segundo > 60)
        return 0;
    std::tm tm{};
    tm.tm_year = ano - 1900;
    tm.tm_mon = mes - 1;
    tm.tm_mday = dia;
    tm.tm_hour = hora;
    tm.tm_min = minuto;
    tm.tm_sec = segundo;
    // timegm reads the fields as UTC; mktime would shift the result by the machine's time zone.
    return static_cast<int64_t>(timegm(&tm));
}
