// urlHttp: os endereços que o download entende: esquema, host, porta e
// caminho de uma URL, o Location resolvido contra o endereço atual, o texto
// que pode ir num pedido e a codificação de uma consulta.
#include "net/urlHttp.h"

#include <cctype>
#include <vector>

#include "platform/texto/texto.h"

namespace {
// Parte "esquema://autoridade" de um endereço e onde começa o caminho.
size_t fimDaOrigem(const std::string& url) {
    size_t p = url.find("://");
    size_t inicio = p == std::string::npos ? 0 : p + 3;
    size_t fim = url.find_first_of("/?#", inicio);
    return fim == std::string::npos ? url.size() : fim;
}

bool temEsquema(const std::string& t) {
    size_t p = t.find("://");
    if (p == std::string::npos || p == 0) return false;
    if (!std::isalpha(static_cast<unsigned char>(t[0]))) return false;
    for (size_t i = 1; i < p; ++i) {
        unsigned char c = static_cast<unsigned char>(t[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

// Tira os segmentos "." e ".." de um caminho absoluto.
std::string semPontos(const std::string& caminho) {
    std::vector<std::string> partes;
    // Index 0 is the leading slash, which resolveLocal guarantees. The "<=" in the loop lets a
    // trailing slash yield one last empty segment, so "/a/" gives "a" and "" and comes out as
    // "/a/" again.
    size_t i = 1;
    bool barraFinal = false;
    while (i <= caminho.size()) {
        size_t f = caminho.find('/', i);
        if (f == std::string::npos) f = caminho.size();
        std::string seg = caminho.substr(i, f - i);
        barraFinal = false;
        if (seg == "..") {
            // A ".." at the root has nothing to remove and is dropped: "/../a" becomes "/a".
            if (!partes.empty()) partes.pop_back();
            barraFinal = true;
        } else if (seg == ".") {
            barraFinal = true;
        } else {
            partes.push_back(seg);
        }
        i = f + 1;
    }
    std::string r;
    for (auto& p : partes) r += "/" + p;
    // A path ending in a dot segment names a folder and keeps its slash: "/a/b/.." becomes "/a/",
    // and "/a/.." becomes "/".
    if (r.empty() || barraFinal) r += "/";
    return r;
}
}  // namespace

bool esquemaAceito(const std::string& url) {
    if (!temEsquema(url)) return true;
    std::string esquema = maiusculas(url.substr(0, url.find("://")));
    return esquema == "HTTP" || esquema == "HTTPS";
}

std::string codificaUrl(std::string_view texto) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string r;
    r.reserve(texto.size() * 3);
    // The unsigned type matters: a byte above 127 read as a negative char would index outside hex.
    // Byte 0xE7 gives 14 and 7, hence "%E7".
    for (unsigned char c : texto) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            r += static_cast<char>(c);
        } else {
            r += '%';
            r += hex[c >> 4];
            r += hex[c & 15];
        }
    }
    return r;
}

// A space would end the address inside an HTTP request line and a line break would end the line
// itself, so both are refused. Bytes above 127 pass.
bool urlAceitavel(std::string_view url) {
    for (unsigned char c : url)
        if (c <= 32 || c == 127) return false;
    return !url.empty();
}

// Unlike an address, a header value may be empty and may hold spaces and tabs; CR and LF are
// refused because they would start another header.
bool valorCabecalhoAceitavel(std::string_view valor) {
    for (unsigned char c : valor)
        if ((c < 32 && c != '\t') || c == 127) return false;
    return true;
}

bool analisaUrl(const std::string& url, tUrlHttp& u) {
    // Clears what an earlier call left in u, since the fields below are set only when their part
    // is present. After a false return u may be partly filled.
    u = tUrlHttp{};
    if (!esquemaAceito(url)) return false;
    // sem esquema é http; "://" mais adiante (numa consulta) não é esquema
    size_t p = temEsquema(url) ? url.find("://") : std::string::npos;
    u.seguro = p != std::string::npos && maiusculas(url.substr(0, p)) == "HTTPS";
    std::string resto = p == std::string::npos ? url : url.substr(p + 3);
    // Host, port, path and query share this limit of 999 characters; the scheme is already off.
    if (resto.size() > 999) resto.resize(999);
    // a autoridade vai até a primeira "/", "?" ou "#": dois-pontos no caminho não são porta
    size_t fim = resto.find_first_of("/?#");
    std::string autoridade = resto.substr(0, fim);
    std::string caminho = fim == std::string::npos ? "" : resto.substr(fim);
    // The fragment is for the client alone and is not sent to a server.
    size_t fragmento = caminho.find('#');
    if (fragmento != std::string::npos) caminho.resize(fragmento);
    if (caminho.empty() || caminho[0] != '/') caminho = "/" + caminho;
    u.caminho = caminho;
    // An IPv6 host has colons of its own, so the port is sought only after the bracket:
    // "[::1]:8080" gives host "[::1]" and port "8080".
    if (!autoridade.empty() && autoridade[0] == '[') {
        size_t f = autoridade.find(']');
        if (f == std::string::npos) return false;
        u.host = autoridade.substr(0, f + 1);
        std::string depois = autoridade.substr(f + 1);
        if (!depois.empty()) {
            if (depois[0] != ':') return false;
            u.porta = depois.substr(1);
        }
    } else {
        size_t d = autoridade.find(':');
        u.host = autoridade.substr(0, d);
        if (d != std::string::npos) u.porta = autoridade.substr(d + 1);
    }
    return !u.host.empty();
}

std::string resolveLocal(const std::string& base, const std::string& local) {
    if (local.empty() || temEsquema(local)) return local;
    size_t fimOrigem = fimDaOrigem(base);
    std::string origem = base.substr(0, fimOrigem);
    // Takes only the scheme of the base, with its colon. This test must come before the one for a
    // single slash, which would read the host as part of the path.
    if (local.rfind("//", 0) == 0) {
        size_t p = base.find("://");
        return (p == std::string::npos ? std::string("http:") : base.substr(0, p + 1)) + local;
    }
    std::string caminhoBase = base.substr(fimOrigem);
    caminhoBase = caminhoBase.substr(0, caminhoBase.find_first_of("?#"));
    if (caminhoBase.empty()) caminhoBase = "/";
    if (local[0] == '#') return origem + caminhoBase;
    if (local[0] == '?') return origem + caminhoBase + local;
    std::string caminho, consulta;
    // The query is set aside before semPontos runs, so dots and slashes inside it stay untouched.
    // The part before it cannot be empty here, because the cases above have already returned.
    size_t q = local.find_first_of("?#");
    std::string parte = local.substr(0, q);
    if (q != std::string::npos) consulta = local.substr(q);
    if (parte[0] == '/') caminho = parte;
    else caminho = caminhoBase.substr(0, caminhoBase.rfind('/') + 1) + parte;
    return origem + semPontos(caminho) + consulta;
}
