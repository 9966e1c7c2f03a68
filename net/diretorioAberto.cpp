// diretorioAberto: a pesquisa no diretório aberto de rádios, a contagem dos
// cliques e o voto.
#include "net/diretorioAberto.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>

#include "net/ovhttp.h"
#include "platform/caminhos/caminhos.h"
#include "platform/texto/texto.h"
#include "platform/config/config.h"

namespace {

using json = nlohmann::json;

// Serves twice in servidoresAbertos: as the name to look up and, when the lookup yields nothing,
// as the server itself.
constexpr const char* nomeDescoberta = "all.api.radio-browser.info";
// Uma resposta de pesquisa com 100 rádios tem uns 100 kB; nada real passa disso.
constexpr std::streamsize maiorResposta = 16 * 1024 * 1024;
// O clique de uma rádio tocada espera no máximo isto (conexão e resposta); o voto também.
constexpr int limiteCliqueMs = 3000;
// Uma resposta de voto tem uns 60 bytes.
constexpr std::streamsize maiorRespostaVoto = 64 * 1024;

// Texto do programa (UTF-8 no fonte) em ANSI.
std::string ansiDe(std::string_view u) {
    // When the conversion fails the text is kept as it came, so a message is never lost.
    std::string a;
    if (!utf8ParaAnsi(u, a)) a = std::string(u);
    return a;
}

// Campo de texto de um objeto (vazio quando falta ou não é texto).
std::string texto(const json& o, const char* campo) {
    auto it = o.find(campo);
    return (it != o.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

// Accepts the same quantity as a number, a boolean or text: 1, true and "1" all give 1. A missing
// field, null, NaN or text that is not an integer gives padrao, so the caller chooses what absence
// means. Text goes through a 32-bit reader, so it has a narrower range than a JSON number.
int64_t numero(const json& o, const char* campo, int64_t padrao) {
    auto it = o.find(campo);
    if (it == o.end()) return padrao;
    // Unsigned is tested before the general integer case: a value above the int64_t maximum would
    // turn negative in a plain conversion, so it is held at that maximum.
    if (it->is_number_unsigned())
        return static_cast<int64_t>(std::min<uint64_t>(it->get<uint64_t>(), std::numeric_limits<int64_t>::max()));
    if (it->is_number_integer()) return it->get<int64_t>();
    if (it->is_number()) {
        // 1e300 ou NaN não cabem num inteiro: os extremos valem
        double d = it->get<double>();
        if (std::isnan(d)) return padrao;
        // The limit sits a little below 2^63 (about 9.22e18), because converting a double outside
        // the range of int64_t is undefined behaviour.
        if (d >= 9.2e18) return std::numeric_limits<int64_t>::max();
        if (d <= -9.2e18) return std::numeric_limits<int64_t>::min();
        return static_cast<int64_t>(d);
    }
    if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
    if (it->is_string()) {
        int32_t v;
        if (textoParaInteiro(it->get<std::string>(), v)) return v;
    }
    return padrao;
}

// Pieces that are empty after trimming vanish: "rock, ,pop," gives "rock" and "pop".
std::vector<std::string> partesAparadas(const std::string& s, char separador) {
    std::vector<std::string> r;
    std::stringstream ss(s);
    std::string p;
    while (std::getline(ss, p, separador)) {
        p = apara(p);
        if (!p.empty()) r.push_back(p);
    }
    return r;
}

// Mapa dos cliques: endereço ANSI, uuid e servidor da última pesquisa.
std::string arquivoCliques() {
    return pastaXdg("XDG_CACHE_HOME", ".cache") + "/sintoniza/cliques.txt";
}

// Creates only the folders above the file. mkdir's result is ignored because an existing folder
// also makes it fail.
void criaPastaDe(const std::string& arquivo) {
    for (size_t p = arquivo.find('/', 1); p != std::string::npos; p = arquivo.find('/', p + 1))
        mkdir(arquivo.substr(0, p).c_str(), 0755);
}

// Written only by baixa, on an HTTP error, and read by mensagemErroDiretorio and
// statusErroDiretorio. It is not cleared between searches, so it means something only when the
// error in hand is erroHttp.
int statusDoErro = 0;

// A falha de um download em erro do diretório.
ErroDiretorio erroDoDownload(FalhaDownload f) {
    // The failures grouped at the end of the switch have no message of their own and leave as
    // semResposta, the error guardaErro weighs least. A new FalhaDownload value without a case
    // would end there too.
    switch (f) {
        case FalhaDownload::nenhuma: return ErroDiretorio::nenhum;
        case FalhaDownload::endereco: return ErroDiretorio::enderecoInvalido;
        case FalhaDownload::nomeNaoAchado: return ErroDiretorio::nomeNaoAchado;
        case FalhaDownload::certificadoDeOutroNome: return ErroDiretorio::certificadoDeOutroNome;
        case FalhaDownload::certificadoInvalido: return ErroDiretorio::certificadoInvalido;
        case FalhaDownload::conexaoSegura: return ErroDiretorio::conexaoSegura;
        case FalhaDownload::statusHttp: return ErroDiretorio::erroHttp;
        case FalhaDownload::respostaInvalida: return ErroDiretorio::respostaInvalida;
        case FalhaDownload::grandeDemais: return ErroDiretorio::grandeDemais;
        case FalhaDownload::redirecionamentos: return ErroDiretorio::redirecionamentos;
        case FalhaDownload::redirecionamentoRecusado: return ErroDiretorio::redirecionamentoRecusado;
        case FalhaDownload::semEspaco: return ErroDiretorio::semEspaco;
        case FalhaDownload::gravacao: return ErroDiretorio::gravacao;
        case FalhaDownload::interrompida: return ErroDiretorio::interrompida;
        case FalhaDownload::semConexao:
        case FalhaDownload::tempoConexao:
        case FalhaDownload::semProgresso:
        case FalhaDownload::demorada:
        case FalhaDownload::prazoEsgotado:
        case FalhaDownload::incompleta: break;
    }
    return ErroDiretorio::semResposta;
}

// De servidor em servidor, o erro que mais diz fica: a conexão perdida é o
// que menos diz, o nome não achado vem logo acima, os outros valem o último.
void guardaErro(ErroDiretorio& guardado, ErroDiretorio novo) {
    // Weights go from 0 to 3, and a tie goes to the newer error. For example, certificadoInvalido
    // (3) followed by semResposta (1) stays, while a later erroHttp (3) replaces it.
    auto peso = [](ErroDiretorio e) {
        return e == ErroDiretorio::nenhum ? 0 : e == ErroDiretorio::semResposta ? 1 : e == ErroDiretorio::nomeNaoAchado ? 2 : 3;
    };
    if (peso(novo) >= peso(guardado)) guardado = novo;
}

// Baixa o endereço para um arquivo temporário, no máximo maiorResposta
// bytes, e devolve o corpo; sem o corpo inteiro, o erro diz por quê.
ErroDiretorio baixa(const std::string& url, const std::string& temporarioWin, std::string& corpo) {
    // The body passes through a file: trazDaRedeAte writes it to the Windows path, and this
    // function reads it back and removes it through the matching host path. corpo is complete only
    // when the result is nenhum.
    corpo.clear();
    std::string host = caminhoHost(temporarioWin);
    if (host.empty()) return ErroDiretorio::gravacao;
    // A leftover from an earlier run is removed first, so that its bytes can't be taken for this
    // answer.
    std::remove(host.c_str());
    ErroDiretorio erro = ErroDiretorio::nenhum;
    if (!trazDaRedeAte(url, temporarioWin, false, agenteDiretorio(), "", maiorResposta)) {
        // The cause is asked for right after the failed call, while it still belongs to this
        // download.
        erro = erroDoDownload(ultimaFalhaDownload());
        if (erro == ErroDiretorio::erroHttp) statusDoErro = ultimoStatusHttp();
    } else {
        std::ifstream f(host, std::ios::binary);
        std::vector<char> buf(64 * 1024);
        // The loop may go one block past the limit; that excess is what the test after it
        // recognises as too large.
        while (f && static_cast<std::streamsize>(corpo.size()) <= maiorResposta) {
            f.read(buf.data(), static_cast<std::streamsize>(buf.size()));
            corpo.append(buf.data(), static_cast<size_t>(f.gcount()));
        }
        if (static_cast<std::streamsize>(corpo.size()) > maiorResposta) erro = ErroDiretorio::grandeDemais;
    }
    std::remove(host.c_str());
    return erro;
}

// O temporário de um download: ao lado da lista, ou na pasta temporária
// (o clique e o voto, cada um com o seu nome).
std::string temporarioPara(const std::string& arquivoListaWin, const char* pedido = "clique") {
    // With a list, the temporary is the list's path plus ".json". Without one, the process number
    // keeps two running programs apart, and pedido keeps a click and a vote of the same process
    // apart. The result is a Windows path in both cases, so callers pass it through caminhoHost
    // before touching the file.
    if (!arquivoListaWin.empty()) return arquivoListaWin + ".json";
    const char* t = std::getenv("TMPDIR");
    std::string pasta = t && *t ? t : "/tmp";
    return caminhoWindows(pasta + "/sintoniza-" + pedido + "-" + std::to_string(getpid()) + ".json");
}

// O país padrão da pesquisa (PAIS): duas letras viram o filtro countrycode;
// vazio, "TODOS" ou outra coisa: todos os países.
std::string paisPadrao(const std::string& valor) {
    // " br " becomes "BR", while "Brasil" has six letters and gives no filter. Only the shape is
    // checked, not whether the country exists. The casts matter because isalpha is undefined for
    // negative char values, which accented ANSI letters can be.
    std::string v = maiusculas(apara(valor));
    if (v.size() != 2 || !std::isalpha(static_cast<unsigned char>(v[0])) || !std::isalpha(static_cast<unsigned char>(v[1])))
        return {};
    return v;
}

// Um uuid vai num endereço só com [0-9a-fA-F-].
bool uuidAceitavel(const std::string& uuid) {
    // Only the characters are checked, not the length or where the hyphens fall.
    if (uuid.empty()) return false;
    for (unsigned char c : uuid)
        if (!std::isxdigit(c) && c != '-') return false;
    return true;
}

}  // namespace

std::string agenteDiretorio() { return "Sintoniza/2020.1"; }

bool leEstacoesJson(std::string_view doc, std::vector<EstacaoAberta>& estacoes) {
    estacoes.clear();
    json j = json::parse(doc.begin(), doc.end(), nullptr, false);
    // An error answer can be valid JSON too, but as an object; only an array counts as a list of
    // stations.
    if (j.is_discarded() || !j.is_array()) return false;
    for (const json& o : j) {
        // One bad element rejects the whole answer, and pergunta then tries the next server. The
        // stations read before it stay in estacoes, so its content counts only when the result is
        // true.
        if (!o.is_object()) return false;
        EstacaoAberta e;
        e.uuid = texto(o, "stationuuid");
        e.nome = texto(o, "name");
        // The uuid must have text because juntaEstacoes tells stations apart by it. The name may
        // be empty, but the field has to exist.
        if (e.uuid.empty() || !o.contains("name")) return false;
        e.estado = texto(o, "state");
        e.pais = texto(o, "country");
        e.codigoPais = texto(o, "countrycode");
        e.etiquetas = texto(o, "tags");
        // The resolved address is preferred; the one originally registered serves only when it is
        // missing.
        e.endereco = texto(o, "url_resolved");
        if (e.endereco.empty()) e.endereco = texto(o, "url");
        e.paginaInicial = texto(o, "homepage");
        e.cliques = numero(o, "clickcount", 0);
        e.votos = numero(o, "votes", 0);
        // The default is 1: a station whose answer lacks this field counts as working and is not
        // filtered out by juntaEstacoes.
        e.funciona = numero(o, "lastcheckok", 1) != 0;
        e.codec = apara(texto(o, "codec"));
        // Negative rates become 0, the value that stands for unknown.
        e.bitrate = std::max<int64_t>(0, numero(o, "bitrate", 0));
        e.hls = numero(o, "hls", 0) != 0;
        e.idioma = texto(o, "language");
        // The ISO field is tried first and the plain one only when it gives 0; with neither
        // readable, 0 stays and no phrase about it is spoken.
        e.ultimaVerificacaoOk = horaDoDiretorio(texto(o, "lastcheckoktime_iso8601"));
        if (!e.ultimaVerificacaoOk) e.ultimaVerificacaoOk = horaDoDiretorio(texto(o, "lastcheckoktime"));
        estacoes.push_back(std::move(e));
    }
    return true;
}

std::vector<EstacaoAberta> juntaEstacoes(const std::vector<EstacaoAberta>& porNome,
                                         const std::vector<EstacaoAberta>& porEtiqueta, size_t maximo) {
    std::vector<EstacaoAberta> r;
    std::set<std::string> vistas;
    // The order of the two lists matters: a station found by both name and tag enters once, in its
    // place among the names. insert().second is true only the first time a uuid is seen, and
    // funciona is tested before it, so a broken copy does not block a working one.
    for (const auto* lista : {&porNome, &porEtiqueta})
        for (const auto& e : *lista)
            if (e.funciona && vistas.insert(e.uuid).second) r.push_back(e);
    // Clicks decide and votes break the tie: with 50 clicks each, 9 votes come before 3. Being
    // stable, the sort leaves full ties with name matches ahead of tag matches.
    std::stable_sort(r.begin(), r.end(), [](const EstacaoAberta& a, const EstacaoAberta& b) {
        if (a.cliques != b.cliques) return a.cliques > b.cliques;
        return a.votos > b.votos;
    });
    // The cut comes after the sort, so the stations dropped are the least clicked.
    if (r.size() > maximo) r.resize(maximo);
    return r;
}

// Trimming here lets callers treat a field of only spaces as empty.
std::string ansiDoDiretorio(std::string_view u) { return apara(utf8ParaAnsiAproximado(u)); }

std::vector<std::string> registroDaEstacao(const EstacaoAberta& e, int numero) {
    const char* emPortugues = nomePaisEmPortugues(e.codigoPais);
    std::string pais = emPortugues ? emPortugues : e.pais;
    std::string lugar;
    // State comes before country and empty parts leave no comma: "Bahia, Brasil", or just
    // "Brasil".
    for (const std::string& p : {e.estado, pais}) {
        std::string a = ansiDoDiretorio(p);
        if (a.empty()) continue;
        if (!lugar.empty()) lugar += ", ";
        lugar += a;
    }
    std::string generos;
    for (const auto& g : partesAparadas(e.etiquetas, ',')) {
        std::string a = ansiDoDiretorio(g);
        if (a.empty()) continue;
        if (!generos.empty()) generos += ", ";
        generos += a;
    }
    // The address is tested after conversion, since that is the text the list will carry; if
    // nothing is left of it, the station is marked "-".
    bool achada = e.funciona && !ansiDoDiretorio(e.endereco).empty();
    // A station without a usable address gives its home page, and failing that its page in the
    // directory built from the uuid, so the sixth line is not left blank.
    std::string endereco = ansiDoDiretorio(achada ? e.endereco : e.paginaInicial);
    if (endereco.empty()) endereco = "https://www.radio-browser.info/history/" + ansiDoDiretorio(e.uuid);
    return {"", std::to_string(numero) + ". " + ansiDoDiretorio(e.nome), lugar, generos, achada ? "+" : "-",
            endereco};
}

std::vector<std::string> servidoresAbertos() {
    std::vector<std::string> r;
    // Servers from the configuration replace the discovery completely: they keep their written
    // order, and no name is looked up.
    for (const auto& s : partesAparadas(leConfig(Config::servidorAberto), ',')) {
        std::string u = ansiParaUtf8(s);
        while (!u.empty() && u.back() == '/') u.pop_back();
        r.push_back(u);
    }
    if (!r.empty()) return r;
    // os servidores são os nomes dos endereços de all.api.radio-browser.info
    addrinfo dica{};
    // Without a socket type, getaddrinfo would repeat each address once for every type.
    dica.ai_socktype = SOCK_STREAM;
    addrinfo* lista = nullptr;
    std::set<std::string> nomes;
    if (getaddrinfo(nomeDescoberta, "443", &dica, &lista) == 0) {
        for (addrinfo* a = lista; a; a = a->ai_next) {
            char nome[NI_MAXHOST];
            // NI_NAMEREQD makes an address without a name fail instead of coming back as digits;
            // the https address needs the name, since the certificate is checked against it. The
            // set joins the several addresses of one server, such as IPv4 and IPv6.
            if (getnameinfo(a->ai_addr, a->ai_addrlen, nome, sizeof nome, nullptr, 0, NI_NAMEREQD) == 0)
                nomes.insert(nome);
        }
        freeaddrinfo(lista);
    }
    for (const auto& n : nomes) r.push_back("https://" + n);
    // The set is in alphabetical order; shuffling keeps the same server from being asked first
    // each time.
    std::shuffle(r.begin(), r.end(), std::mt19937(std::random_device{}()));
    // If the lookup fails or gives no names, the discovery name itself is used, so the list
    // returned has at least one entry.
    if (r.empty()) r.push_back(std::string("https://") + nomeDescoberta);
    return r;
}

// Texts stay in UTF-8 here; frasesDosDetalhes converts them later. A new detail has to be copied
// here and also written by gravaDetalhes and read by detalhesDaEstacao.
DetalhesEstacao detalhesDe(const EstacaoAberta& e) {
    DetalhesEstacao d;
    d.uuid = e.uuid;
    d.nome = e.nome;
    d.codec = e.codec;
    d.bitrate = e.bitrate;
    d.hls = e.hls;
    d.pais = e.pais;
    d.codigoPais = e.codigoPais;
    d.estado = e.estado;
    d.idioma = e.idioma;
    d.votos = e.votos;
    d.cliques = e.cliques;
    d.ultimaVerificacaoOk = e.ultimaVerificacaoOk;
    d.paginaInicial = e.paginaInicial;
    return d;
}

// Both the search and avisoNadaEncontrado get their filters here, so the notice describes the same
// filters the search used as long as the configuration has not changed in between.
FiltrosPesquisa filtrosDaPesquisa(const std::string& textoAnsi) {
    FiltrosPesquisa f;
    f.lugar = analisaLugar(textoAnsi);
    // A country found in the typed text wins over the configured one.
    f.codigoPais = f.lugar.codigoPais.empty() ? paisPadrao(leConfig(Config::pais)) : f.lugar.codigoPais;
    // A negative setting becomes 0, which means no minimum.
    f.bitrateMinimo = std::max(0, numeroConfig(leConfig(Config::bitrateMinimo)));
    f.codec = apara(leConfig(Config::codec));
    if (maiusculas(f.codec) == "TODOS") f.codec.clear();
    return f;
}

// Each parameter starts with "&" because it normally follows the name or tag field: BR with a
// minimum of 64 gives "&countrycode=BR&bitrateMin=64". The codec comes from the configuration in
// ANSI, so it turns into UTF-8 before being encoded.
std::string parametrosDosFiltros(const FiltrosPesquisa& f) {
    std::string r;
    if (!f.lugar.estado.empty()) r += "&state=" + codificaUrl(f.lugar.estado);
    if (!f.codigoPais.empty()) r += "&countrycode=" + f.codigoPais;
    if (f.bitrateMinimo > 0) r += "&bitrateMin=" + std::to_string(f.bitrateMinimo);
    if (!f.codec.empty()) r += "&codec=" + codificaUrl(ansiParaUtf8(f.codec));
    return r;
}

// Asks by name and then by tag, joins the answers, and writes the list, the click map and the
// details, in that order. total stays 0 unless the list was written; with nenhum it may still be
// 0, when no station matched.
ErroDiretorio pesquisaDiretorioAberto(const std::string& textoAnsi, const std::string& arquivoLista, int& total) {
    total = 0;
    std::vector<std::string> servidores = servidoresAbertos();
    const FiltrosPesquisa filtros = filtrosDaPesquisa(textoAnsi);
    // sem lugar, o texto vai como veio; com lugar, só as palavras que sobram
    const bool soFiltros = filtros.lugar.achou() && apara(filtros.lugar.palavras).empty();
    const std::string consulta = codificaUrl(ansiParaUtf8(filtros.lugar.palavras));
    const std::string parametros = parametrosDosFiltros(filtros);
    const std::string temporario = temporarioPara(arquivoLista);
    // Shared by both questions: the tag question starts at the server that answered the name
    // question, and servers that failed are not tried again. After success it points to the server
    // recorded in the click map.
    size_t atual = 0;
    ErroDiretorio erro = ErroDiretorio::nenhum;
    // uma pergunta: de servidor em servidor até um responder uma lista de rádios
    auto pergunta = [&](const std::string& campo, std::vector<EstacaoAberta>& estacoes) {
        for (; atual < servidores.size(); ++atual) {
            std::string corpo;
            // Without a field, the leading "&" is dropped: "&countrycode=BR" becomes
            // "countrycode=BR". The inner test is needed because substr(1) on empty text throws.
            std::string busca = campo.empty() ? parametros.substr(parametros.empty() ? 0 : 1)
                                              : campo + "=" + consulta + parametros;
            // The descending order by clicks goes with the limit: when there are more matches than
            // fit, the server sends the most clicked.
            std::string url = servidores[atual] + "/json/stations/search?" + busca +
                              "&hidebroken=true&order=clickcount&reverse=true&limit=" +
                              std::to_string(maximoEstacoesAbertas);
            if (ErroDiretorio e = baixa(url, temporario, corpo); e != ErroDiretorio::nenhum) {
                guardaErro(erro, e);
                // sem disco ou com o usuário pedindo para parar, outro servidor não muda nada
                if (e == ErroDiretorio::semEspaco || e == ErroDiretorio::gravacao || e == ErroDiretorio::interrompida)
                    return false;
                continue;
            }
            // An answer that arrives but is not a list of stations also moves on to the next
            // server.
            if (leEstacoesJson(corpo, estacoes)) return true;
            guardaErro(erro, ErroDiretorio::respostaInvalida);
        }
        return false;
    };
    std::vector<EstacaoAberta> porNome, porEtiqueta;
    // && skips the tag question when the name question failed. Both must be answered, even if by
    // an empty list.
    bool respondeu = soFiltros ? pergunta("", porNome) : pergunta("name", porNome) && pergunta("tag", porEtiqueta);
    // erro may hold failures from servers passed over along the way, so it is looked at only when
    // no answer came.
    if (!respondeu) return erro == ErroDiretorio::nenhum ? ErroDiretorio::semResposta : erro;
    std::vector<EstacaoAberta> estacoes = juntaEstacoes(porNome, porEtiqueta, maximoEstacoesAbertas);

    std::string lista = caminhoHost(arquivoLista);
    // The list is opened only now, after the answers, so a failed search leaves the previous list
    // as it was.
    std::FILE* f = lista.empty() ? nullptr : std::fopen(lista.c_str(), "wb");
    if (!f) return ErroDiretorio::gravacao;
    std::string cliques;
    std::vector<std::pair<std::string, DetalhesEstacao>> detalhes;
    int n = 0;
    for (const auto& e : estacoes) {
        auto linhas = registroDaEstacao(e, ++n);
        for (const auto& l : linhas) {
            std::fwrite(l.data(), 1, l.size(), f);
            std::fwrite("\r\n", 1, 2, f);
        }
        // Only playable stations enter the map, one per line: address, uuid and server, split by
        // tabs. The address is the text of the sixth line of the list, since cliqueDoEndereco
        // compares it byte for byte.
        if (linhas[4] == "+") cliques += linhas[5] + "\t" + e.uuid + "\t" + servidores[atual] + "\n";
        detalhes.emplace_back(linhas[5], detalhesDe(e));
    }
    bool escrito = std::fclose(f) == 0;
    if (!escrito) return ErroDiretorio::gravacao;
    std::string mapa = arquivoCliques();
    criaPastaDe(mapa);
    // The map is replaced whole, so clicks by address are counted only for stations of the latest
    // search.
    std::ofstream(mapa, std::ios::binary | std::ios::trunc) << cliques;
    // os detalhes são um extra: sem eles, a lista vale do mesmo jeito
    gravaDetalhes(lista, detalhes);
    total = n;
    return ErroDiretorio::nenhum;
}

int statusErroDiretorio() { return statusDoErro; }

// For erroHttp the text uses the current statusDoErro, so ask for it before another search changes
// that number. nenhum gives empty text.
std::string mensagemErroDiretorio(ErroDiretorio erro) {
    // a primeira frase é a de sempre; a segunda diz a causa
    const std::string consulta = ansiDe("Não foi possível consultar o diretório de rádios. ");
    switch (erro) {
        case ErroDiretorio::nenhum: return {};
        case ErroDiretorio::semResposta: return consulta + ansiDe("Verifique sua conexão com a internet.");
        case ErroDiretorio::respostaInvalida:
            return ansiDe("O diretório de rádios não respondeu como esperado. Tente de novo mais tarde.");
        case ErroDiretorio::nomeNaoAchado:
            return consulta + ansiDe("O nome do servidor não foi achado: verifique sua conexão com a internet.");
        case ErroDiretorio::erroHttp:
            return consulta + ansiDe("O servidor respondeu com o erro ") + std::to_string(statusDoErro) + ".";
        // The size in this sentence is written by hand and must follow maiorResposta.
        case ErroDiretorio::grandeDemais: return consulta + ansiDe("A resposta passou de 16 MB.");
        case ErroDiretorio::certificadoDeOutroNome: return consulta + ansiDe("O certificado do servidor é de outro nome.");
        case ErroDiretorio::certificadoInvalido: return consulta + ansiDe("O certificado do servidor não é confiável.");
        case ErroDiretorio::conexaoSegura: return consulta + ansiDe("A conexão segura falhou.");
        case ErroDiretorio::redirecionamentos: return consulta + ansiDe("O servidor redireciona sem fim.");
        case ErroDiretorio::redirecionamentoRecusado:
            return consulta + ansiDe("O servidor redirecionou para um endereço recusado.");
        case ErroDiretorio::semEspaco: return consulta + ansiDe("Falta espaço em disco.");
        case ErroDiretorio::gravacao: return consulta + ansiDe("A resposta não pôde ser gravada no disco.");
        case ErroDiretorio::interrompida: return ansiDe("A pesquisa foi interrompida.");
        case ErroDiretorio::enderecoInvalido: return consulta + ansiDe("O endereço do servidor não é válido.");
    }
    return {};
}

// With the words "jazz", no place or country, the codec MP3 and a minimum of 128, the result is
// "Nenhuma rádio encontrada para jazz, em MP3, com pelo menos 128 kbit/s."
std::string avisoNadaEncontrado(const std::string& textoAnsi) {
    FiltrosPesquisa f = filtrosDaPesquisa(textoAnsi);
    if (!f.algum()) return {};
    std::string m = ansiDe("Nenhuma rádio encontrada");
    std::string palavras = apara(f.lugar.palavras);
    if (!palavras.empty()) m += " para " + palavras;
    // The place as found in the text takes precedence; the country, which may come from the
    // configuration, is named only without it.
    if (!f.lugar.ondeFalado.empty()) m += " " + f.lugar.ondeFalado;
    else if (!f.codigoPais.empty()) m += " " + ondePais(f.codigoPais);
    if (!f.codec.empty()) m += ", em " + f.codec;
    if (f.bitrateMinimo > 0) m += ", com pelo menos " + std::to_string(f.bitrateMinimo) + " kbit/s";
    return m + ".";
}

namespace {

// A linha de cliques.txt do endereço: o uuid e o servidor que o deu.
bool cliqueDoEndereco(const std::string& enderecoAnsi, std::string& uuid, std::string& servidor) {
    // A map that does not exist reads as empty and gives false. If an address appears twice, the
    // first line wins.
    std::ifstream f(arquivoCliques(), std::ios::binary);
    std::string linha;
    while (std::getline(f, linha)) {
        size_t a = linha.find('\t');
        size_t b = a == std::string::npos ? a : linha.find('\t', a + 1);
        // Comparing the length as well as the text keeps an address that is only the beginning of
        // a longer one from matching. Lines without two tabs are skipped.
        if (b == std::string::npos || a != enderecoAnsi.size() || linha.compare(0, a, enderecoAnsi) != 0) continue;
        uuid = linha.substr(a + 1, b - a - 1);
        servidor = linha.substr(b + 1);
        return true;
    }
    return false;
}

// O clique não pode segurar quem toca a rádio: prazo curto, nada falado.
void pedeClique(const std::string& servidor, const std::string& uuid) {
    // The answer is thrown away: the request itself is what counts the click, and a failure
    // changes nothing for the caller.
    std::string temporario = temporarioPara("");
    trazDaRedeCalado(servidor + "/json/url/" + codificaUrl(uuid), temporario, agenteDiretorio(), limiteCliqueMs);
    std::remove(caminhoHost(temporario).c_str());
}

}  // namespace

// Uses the server recorded with the station, so no server discovery is needed. An address from
// elsewhere does nothing.
void contaCliqueAberto(const std::string& enderecoAnsi) {
    std::string uuid, servidor;
    if (cliqueDoEndereco(enderecoAnsi, uuid, servidor)) pedeClique(servidor, uuid);
}

// Empty text means the address is not in the map of the latest search.
std::string uuidAberto(const std::string& enderecoAnsi) {
    std::string uuid, servidor;
    return cliqueDoEndereco(enderecoAnsi, uuid, servidor) ? uuid : std::string();
}

// For a station known only by its uuid: no server is recorded, so the first from servidoresAbertos
// is asked, with no second attempt.
void contaCliquePorUuid(const std::string& uuid) {
    if (!uuidAceitavel(uuid)) return;
    std::vector<std::string> servidores = servidoresAbertos();
    if (!servidores.empty()) pedeClique(servidores.front(), uuid);
}

namespace {

// O que dizer da resposta de /json/vote/ ({"ok": ..., "message": "..."}).
// O "ok" vem como booleano ou como texto, conforme a versão do servidor.
bool leRespostaDoVoto(std::string_view corpo, std::string& resposta) {
    // resposta is filled on every path, so the caller has something to say whether the vote
    // counted or not.
    json j = json::parse(corpo.begin(), corpo.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        resposta = mensagemErroDiretorio(ErroDiretorio::respostaInvalida);
        return false;
    }
    auto ok = j.find("ok");
    // Only true, or the text "true" in any case, counts as a vote; a missing "ok" is a refusal.
    bool votou = ok != j.end() && ((ok->is_boolean() && ok->get<bool>()) ||
                                   (ok->is_string() && maiusculas(ok->get<std::string>()) == "TRUE"));
    std::string mensagem = texto(j, "message");
    if (votou) {
        resposta = ansiDe("Voto registrado no diretório de rádios.");
        return true;
    }
    // The directory explains itself in English, so the known reasons are recognised by a piece of
    // the sentence, in capitals to ignore case. An unknown reason is repeated in the directory's
    // own words, cut at 200 characters, and an empty one gets a general sentence.
    std::string m = maiusculas(mensagem);
    if (m.find("TOO OFTEN") != std::string::npos)
        resposta = ansiDe("Você já votou nesta rádio nos últimos 10 minutos.");
    else if (m.find("COULD NOT FIND STATION") != std::string::npos)
        resposta = ansiDe("O diretório de rádios não conhece esta rádio.");
    else if (!ansiDoDiretorio(mensagem).empty())
        resposta = ansiDe("O diretório de rádios recusou o voto: ") + ansiDoDiretorio(mensagem).substr(0, 200);
    else
        resposta = ansiDe("O diretório de rádios recusou o voto.");
    return false;
}

}  // namespace

// Returns true only when the directory accepted the vote; respostaAnsi is filled in both cases.
bool votaNaEstacao(const std::string& uuid, std::string& respostaAnsi) {
    if (!uuidAceitavel(uuid)) {
        respostaAnsi = ansiDe("Esta rádio não veio do diretório aberto.");
        return false;
    }
    std::vector<std::string> servidores = servidoresAbertos();
    std::string temporario = temporarioPara("", "voto");
    std::string host = caminhoHost(temporario);
    // ok says only that an answer arrived; whether the vote counted is decided by
    // leRespostaDoVoto. Just the first server is asked.
    bool ok = !servidores.empty() &&
              trazDaRedeCalado(servidores.front() + "/json/vote/" + codificaUrl(uuid), temporario, agenteDiretorio(),
                               limiteCliqueMs);
    std::string corpo;
    if (ok) {
        std::ifstream f(host, std::ios::binary);
        std::vector<char> buf(4096);
        // Reading stops once past 64 kB; a JSON cut in the middle then fails to parse and is
        // reported as an unexpected answer.
        while (f && static_cast<std::streamsize>(corpo.size()) <= maiorRespostaVoto) {
            f.read(buf.data(), static_cast<std::streamsize>(buf.size()));
            corpo.append(buf.data(), static_cast<size_t>(f.gcount()));
        }
    }
    // Removed before ok is tested, so a partial file from a failed request goes away too.
    std::remove(host.c_str());
    if (!ok) {
        respostaAnsi = ansiDe("Não foi possível votar: o diretório de rádios não respondeu.");
        return false;
    }
    return leRespostaDoVoto(corpo, respostaAnsi);
}
