// diretorioAberto: a pesquisa no diretório aberto de rádios e a contagem dos cliques.
#include "net/diretorioAberto.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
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

constexpr const char* nomeDescoberta = "all.api.radio-browser.info";
// Uma resposta de pesquisa com 100 rádios tem uns 100 kB; nada real passa disso.
constexpr std::streamsize maiorResposta = 16 * 1024 * 1024;
// O clique de uma rádio tocada espera no máximo isto (conexão e resposta).
constexpr int limiteCliqueMs = 3000;

// Nomes dos países em português (o diretório os dá em inglês).
const std::map<std::string, const char*>& paisesEmPortugues() {
    static const std::map<std::string, const char*> t = {
        {"AD", "Andorra"}, {"AO", "Angola"}, {"AR", "Argentina"}, {"AT", "Áustria"}, {"AU", "Austrália"},
        {"BE", "Bélgica"}, {"BO", "Bolívia"}, {"BR", "Brasil"}, {"CA", "Canadá"}, {"CH", "Suíça"},
        {"CL", "Chile"}, {"CN", "China"}, {"CO", "Colômbia"}, {"CR", "Costa Rica"}, {"CU", "Cuba"},
        {"CV", "Cabo Verde"}, {"CZ", "Tchéquia"}, {"DE", "Alemanha"}, {"DK", "Dinamarca"},
        {"DO", "República Dominicana"}, {"EC", "Equador"}, {"EG", "Egito"}, {"ES", "Espanha"},
        {"FI", "Finlândia"}, {"FR", "França"}, {"GB", "Reino Unido"}, {"GR", "Grécia"}, {"GT", "Guatemala"},
        {"GW", "Guiné-Bissau"}, {"HN", "Honduras"}, {"HU", "Hungria"}, {"IE", "Irlanda"}, {"IL", "Israel"},
        {"IN", "Índia"}, {"IT", "Itália"}, {"JM", "Jamaica"}, {"JP", "Japão"}, {"KR", "Coreia do Sul"},
        {"MA", "Marrocos"}, {"MO", "Macau"}, {"MX", "México"}, {"MZ", "Moçambique"}, {"NI", "Nicarágua"},
        {"NL", "Países Baixos"}, {"NO", "Noruega"}, {"NZ", "Nova Zelândia"}, {"PA", "Panamá"}, {"PE", "Peru"},
        {"PL", "Polônia"}, {"PT", "Portugal"}, {"PY", "Paraguai"}, {"RO", "Romênia"}, {"RU", "Rússia"},
        {"SE", "Suécia"}, {"ST", "São Tomé e Príncipe"}, {"SV", "El Salvador"}, {"TL", "Timor-Leste"},
        {"TR", "Turquia"}, {"UA", "Ucrânia"}, {"US", "Estados Unidos"}, {"UY", "Uruguai"}, {"VE", "Venezuela"},
        {"ZA", "África do Sul"},
    };
    return t;
}

// Texto do programa (UTF-8 no fonte) em ANSI.
std::string ansiDe(std::string_view u) {
    std::string a;
    if (!utf8ParaAnsi(u, a)) a = std::string(u);
    return a;
}

// Campo de texto de um objeto (vazio quando falta ou não é texto).
std::string texto(const json& o, const char* campo) {
    auto it = o.find(campo);
    return (it != o.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

int64_t numero(const json& o, const char* campo, int64_t padrao) {
    auto it = o.find(campo);
    if (it == o.end()) return padrao;
    if (it->is_number_integer()) return it->get<int64_t>();
    if (it->is_number()) return static_cast<int64_t>(it->get<double>());
    if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
    if (it->is_string()) {
        int32_t v;
        if (textoParaInteiro(it->get<std::string>(), v)) return v;
    }
    return padrao;
}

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

void criaPastaDe(const std::string& arquivo) {
    for (size_t p = arquivo.find('/', 1); p != std::string::npos; p = arquivo.find('/', p + 1))
        mkdir(arquivo.substr(0, p).c_str(), 0755);
}

// Baixa o endereço para um arquivo temporário e devolve o corpo; falso
// quando o download não ficou completo.
bool baixa(const std::string& url, const std::string& temporarioWin, std::string& corpo) {
    std::string host = caminhoHost(temporarioWin);
    if (host.empty()) return false;
    std::remove(host.c_str());
    bool ok = trazDaRede(url, temporarioWin, false, agenteDiretorio(), "");
    corpo.clear();
    if (ok) {
        std::ifstream f(host, std::ios::binary);
        std::vector<char> buf(64 * 1024);
        while (f && static_cast<std::streamsize>(corpo.size()) <= maiorResposta) {
            f.read(buf.data(), static_cast<std::streamsize>(buf.size()));
            corpo.append(buf.data(), static_cast<size_t>(f.gcount()));
        }
        if (static_cast<std::streamsize>(corpo.size()) > maiorResposta) ok = false;
    }
    std::remove(host.c_str());
    return ok;
}

// O temporário de um download: ao lado da lista, ou na pasta temporária.
std::string temporarioPara(const std::string& arquivoListaWin) {
    if (!arquivoListaWin.empty()) return arquivoListaWin + ".json";
    const char* t = std::getenv("TMPDIR");
    std::string pasta = t && *t ? t : "/tmp";
    return caminhoWindows(pasta + "/sintoniza-clique-" + std::to_string(getpid()) + ".json");
}

// O país padrão da pesquisa (PAIS): duas letras viram o filtro countrycode;
// vazio, "TODOS" ou outra coisa: todos os países.
std::string filtroPais(const std::string& valor) {
    std::string v = maiusculas(apara(valor));
    if (v.size() != 2 || !std::isalpha(static_cast<unsigned char>(v[0])) || !std::isalpha(static_cast<unsigned char>(v[1])))
        return {};
    return "&countrycode=" + v;
}

}  // namespace

std::string agenteDiretorio() { return "Sintoniza/2020.1"; }

bool leEstacoesJson(std::string_view doc, std::vector<EstacaoAberta>& estacoes) {
    estacoes.clear();
    json j = json::parse(doc.begin(), doc.end(), nullptr, false);
    if (j.is_discarded() || !j.is_array()) return false;
    for (const json& o : j) {
        if (!o.is_object()) return false;
        EstacaoAberta e;
        e.uuid = texto(o, "stationuuid");
        e.nome = texto(o, "name");
        if (e.uuid.empty() || !o.contains("name")) return false;
        e.estado = texto(o, "state");
        e.pais = texto(o, "country");
        e.codigoPais = texto(o, "countrycode");
        e.etiquetas = texto(o, "tags");
        e.endereco = texto(o, "url_resolved");
        if (e.endereco.empty()) e.endereco = texto(o, "url");
        e.paginaInicial = texto(o, "homepage");
        e.cliques = numero(o, "clickcount", 0);
        e.votos = numero(o, "votes", 0);
        e.funciona = numero(o, "lastcheckok", 1) != 0;
        estacoes.push_back(std::move(e));
    }
    return true;
}

std::vector<EstacaoAberta> juntaEstacoes(const std::vector<EstacaoAberta>& porNome,
                                         const std::vector<EstacaoAberta>& porEtiqueta, size_t maximo) {
    std::vector<EstacaoAberta> r;
    std::set<std::string> vistas;
    for (const auto* lista : {&porNome, &porEtiqueta})
        for (const auto& e : *lista)
            if (e.funciona && vistas.insert(e.uuid).second) r.push_back(e);
    std::stable_sort(r.begin(), r.end(), [](const EstacaoAberta& a, const EstacaoAberta& b) {
        if (a.cliques != b.cliques) return a.cliques > b.cliques;
        return a.votos > b.votos;
    });
    if (r.size() > maximo) r.resize(maximo);
    return r;
}

std::string ansiDoDiretorio(std::string_view u) { return apara(utf8ParaAnsiAproximado(u)); }

std::vector<std::string> registroDaEstacao(const EstacaoAberta& e, int numero) {
    std::string pais = e.pais;
    auto it = paisesEmPortugues().find(maiusculas(e.codigoPais));
    if (it != paisesEmPortugues().end()) pais = it->second;
    std::string lugar;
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
    bool achada = e.funciona && !ansiDoDiretorio(e.endereco).empty();
    std::string endereco = ansiDoDiretorio(achada ? e.endereco : e.paginaInicial);
    if (endereco.empty()) endereco = "https://www.radio-browser.info/history/" + ansiDoDiretorio(e.uuid);
    return {"", std::to_string(numero) + ". " + ansiDoDiretorio(e.nome), lugar, generos, achada ? "+" : "-",
            endereco};
}

std::vector<std::string> servidoresAbertos() {
    std::vector<std::string> r;
    for (const auto& s : partesAparadas(leConfig(Config::servidorAberto), ',')) {
        std::string u = ansiParaUtf8(s);
        while (!u.empty() && u.back() == '/') u.pop_back();
        r.push_back(u);
    }
    if (!r.empty()) return r;
    // os servidores são os nomes dos endereços de all.api.radio-browser.info
    addrinfo dica{};
    dica.ai_socktype = SOCK_STREAM;
    addrinfo* lista = nullptr;
    std::set<std::string> nomes;
    if (getaddrinfo(nomeDescoberta, "443", &dica, &lista) == 0) {
        for (addrinfo* a = lista; a; a = a->ai_next) {
            char nome[NI_MAXHOST];
            if (getnameinfo(a->ai_addr, a->ai_addrlen, nome, sizeof nome, nullptr, 0, NI_NAMEREQD) == 0)
                nomes.insert(nome);
        }
        freeaddrinfo(lista);
    }
    for (const auto& n : nomes) r.push_back("https://" + n);
    std::shuffle(r.begin(), r.end(), std::mt19937(std::random_device{}()));
    if (r.empty()) r.push_back(std::string("https://") + nomeDescoberta);
    return r;
}

ErroDiretorio pesquisaDiretorioAberto(const std::string& textoAnsi, const std::string& arquivoLista, int& total) {
    total = 0;
    std::vector<std::string> servidores = servidoresAbertos();
    const std::string consulta = codificaUrl(ansiParaUtf8(textoAnsi));
    const std::string pais = filtroPais(leConfig(Config::pais));
    const std::string temporario = temporarioPara(arquivoLista);
    size_t atual = 0;
    bool respondeuMal = false;
    // uma pergunta: de servidor em servidor até um responder uma lista de rádios
    auto pergunta = [&](const std::string& campo, std::vector<EstacaoAberta>& estacoes) {
        for (; atual < servidores.size(); ++atual) {
            std::string corpo;
            std::string url = servidores[atual] + "/json/stations/search?" + campo + "=" + consulta +
                              pais + "&hidebroken=true&order=clickcount&reverse=true&limit=" +
                              std::to_string(maximoEstacoesAbertas);
            if (!baixa(url, temporario, corpo)) continue;
            if (leEstacoesJson(corpo, estacoes)) return true;
            respondeuMal = true;
        }
        return false;
    };
    std::vector<EstacaoAberta> porNome, porEtiqueta;
    if (!pergunta("name", porNome) || !pergunta("tag", porEtiqueta))
        return respondeuMal ? ErroDiretorio::respostaInvalida : ErroDiretorio::semResposta;
    std::vector<EstacaoAberta> estacoes = juntaEstacoes(porNome, porEtiqueta, maximoEstacoesAbertas);

    std::string lista = caminhoHost(arquivoLista);
    std::FILE* f = lista.empty() ? nullptr : std::fopen(lista.c_str(), "wb");
    if (!f) return ErroDiretorio::semResposta;
    std::string cliques;
    int n = 0;
    for (const auto& e : estacoes) {
        auto linhas = registroDaEstacao(e, ++n);
        for (const auto& l : linhas) {
            std::fwrite(l.data(), 1, l.size(), f);
            std::fwrite("\r\n", 1, 2, f);
        }
        if (linhas[4] == "+") cliques += linhas[5] + "\t" + e.uuid + "\t" + servidores[atual] + "\n";
    }
    bool escrito = std::fclose(f) == 0;
    if (!escrito) return ErroDiretorio::semResposta;
    std::string mapa = arquivoCliques();
    criaPastaDe(mapa);
    std::ofstream(mapa, std::ios::binary | std::ios::trunc) << cliques;
    total = n;
    return ErroDiretorio::nenhum;
}

std::string mensagemErroDiretorio(ErroDiretorio erro) {
    switch (erro) {
        case ErroDiretorio::semResposta:
            return ansiDe("Não foi possível consultar o diretório de rádios. Verifique sua conexão com a internet.");
        case ErroDiretorio::respostaInvalida:
            return ansiDe("O diretório de rádios não respondeu como esperado. Tente de novo mais tarde.");
        default: return {};
    }
}

namespace {

// A linha de cliques.txt do endereço: o uuid e o servidor que o deu.
bool cliqueDoEndereco(const std::string& enderecoAnsi, std::string& uuid, std::string& servidor) {
    std::ifstream f(arquivoCliques(), std::ios::binary);
    std::string linha;
    while (std::getline(f, linha)) {
        size_t a = linha.find('\t');
        size_t b = a == std::string::npos ? a : linha.find('\t', a + 1);
        if (b == std::string::npos || a != enderecoAnsi.size() || linha.compare(0, a, enderecoAnsi) != 0) continue;
        uuid = linha.substr(a + 1, b - a - 1);
        servidor = linha.substr(b + 1);
        return true;
    }
    return false;
}

// O clique não pode segurar quem toca a rádio: prazo curto, nada falado.
void pedeClique(const std::string& servidor, const std::string& uuid) {
    std::string temporario = temporarioPara("");
    trazDaRedeCalado(servidor + "/json/url/" + codificaUrl(uuid), temporario, agenteDiretorio(), limiteCliqueMs);
    std::remove(caminhoHost(temporario).c_str());
}

}  // namespace

void contaCliqueAberto(const std::string& enderecoAnsi) {
    std::string uuid, servidor;
    if (cliqueDoEndereco(enderecoAnsi, uuid, servidor)) pedeClique(servidor, uuid);
}

std::string uuidAberto(const std::string& enderecoAnsi) {
    std::string uuid, servidor;
    return cliqueDoEndereco(enderecoAnsi, uuid, servidor) ? uuid : std::string();
}

void contaCliquePorUuid(const std::string& uuid) {
    if (uuid.empty()) return;
    for (unsigned char c : uuid)
        if (!std::isxdigit(c) && c != '-') return;
    std::vector<std::string> servidores = servidoresAbertos();
    if (!servidores.empty()) pedeClique(servidores.front(), uuid);
}
