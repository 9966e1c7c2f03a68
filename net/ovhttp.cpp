#include "net/ovhttp.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "console/OvCrt.h"
#include "net/ovinet.h"
#include "platform/caminhos/caminhos.h"
#include "platform/registro/registro.h"
#include "platform/texto/texto.h"
#include "speech/ovfala.h"

namespace {
int esperaMaximaMs = 60000;
constexpr int32_t tamanhoBloco = 4096;
// o leitor do download recebe até 64 KB por vez; os blocos continuam de 4096
constexpr int32_t capacidadeLeitorDownload = 65536;
constexpr int64_t comprimentoSemFim = 999999999;

constexpr const char* textoSemRede = "Erro! provavelmente, n\xE3o haja conex\xE3o com a internet.";
constexpr const char* textoErro400 = "Erro http400:Requisi\xE7\xE3o http n\xE3o foi bem formulada.";
constexpr const char* textoErro404 = "Erro http404: P\xE1gina n\xE3o encontrada.";
constexpr const char* textoRetomando = "Retomando download";
constexpr const char* textoPergunta = "Deseja parar o download?";
constexpr const char* textoInterrompido = "O download foi interrompido.";

struct FechaArquivo {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using Arquivo = std::unique_ptr<std::FILE, FechaArquivo>;

int esperasMaximas() { return esperaMaximaMs <= 100 ? 1 : esperaMaximaMs / 100; }

// Inteiro decimal sem sinal, só dígitos, sem estourar.
bool leNatural(std::string_view t, int64_t& valor) {
    if (t.empty() || t.size() > 18) return false;
    valor = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return false;
        valor = valor * 10 + (c - '0');
    }
    return true;
}

bool lePorta(const std::string& texto, uint16_t& porta) {
    int64_t v;
    if (!leNatural(texto, v) || v < 1 || v > 65535) return false;
    porta = static_cast<uint16_t>(v);
    return true;
}

// Número sem expoente para o que se fala: o formato geral, mas um valor que
// pediria expoente vai inteiro (ou 0 quando é minúsculo).
std::string formataFalado(double v) {
    std::string t = formataGeral3(v);
    if (t.find('E') == std::string::npos) return t;
    if (v < 1) return "0";
    char b[64];
    std::snprintf(b, sizeof b, "%.0f", v);
    return b;
}

std::string comUnidade(int64_t total) {
    if (total >= 1073741824) return std::to_string(total / 1073741824) + "GB.";
    if (total >= 1048576) return std::to_string(total / 1048576) + "MB.";
    if (total >= 1024) return std::to_string(total / 1024) + "KB.";
    return std::to_string(total) + "Bytes.";
}

std::string gravados(double s) {
    if (s >= 1073741824) return formataFalado(s / 1073741824) + " GigaBytes gravados.";
    if (s >= 1048576) return formataFalado(s / 1048576) + " MegaBytes gravados.";
    if (s >= 1024) return formataFalado(s / 1024) + " KBytes gravados.";
    return formataFalado(s) + " Bytes gravados.";
}

struct Corpo {
    std::FILE* arquivo = nullptr;
    const std::string* nome = nullptr;
    int64_t comprimento = 0;
    int64_t inicioRetomada = 0;
    bool semFim = false;
};

void falaProgresso(const Corpo& c) {
    std::fflush(c.arquivo);
    struct stat st {};
    int64_t tamanho = fstat(fileno(c.arquivo), &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
    if (c.semFim) {
        fala(std::to_string(tamanho) + " bytes escritos em disco.");
    } else {
        fala("Recebidos: ");
        int64_t total = c.comprimento + c.inicioRetomada;
        double pct = total > 0 ? static_cast<double>(tamanho) / static_cast<double>(total) * 100.0 : 0.0;
        fala(formataFalado(pct) + "% de " + comUnidade(total));
    }
    fala(gravados(static_cast<double>(tamanho)));
    fala("Arquivo: " + *c.nome);
    fala("");
}

std::string semBrancos(std::string_view t) {
    size_t a = 0, b = t.size();
    while (a < b && (t[a] == ' ' || t[a] == '\t')) ++a;
    while (b > a && (t[b - 1] == ' ' || t[b - 1] == '\t')) --b;
    return std::string(t.substr(a, b - a));
}

// Início da faixa de um Content-Range "bytes A-B/C"; -1 quando não se lê.
int64_t inicioFaixa(const std::string& valor) {
    std::string v = maiusculas(valor);
    if (v.rfind("BYTES", 0) != 0) return -1;
    std::string resto = semBrancos(std::string_view(valor).substr(5));
    size_t traco = resto.find('-');
    int64_t a;
    if (traco == std::string::npos || !leNatural(resto.substr(0, traco), a)) return -1;
    return a;
}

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
    size_t i = 1;
    bool barraFinal = false;
    while (i <= caminho.size()) {
        size_t f = caminho.find('/', i);
        if (f == std::string::npos) f = caminho.size();
        std::string seg = caminho.substr(i, f - i);
        barraFinal = false;
        if (seg == "..") {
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
    if (r.empty() || barraFinal) r += "/";
    return r;
}
}  // namespace

void defineEsperaMaximaHttp(int ms) { esperaMaximaMs = ms > 0 ? ms : 60000; }
int esperaMaximaHttp() { return esperaMaximaMs; }

std::string codificaUrl(std::string_view texto) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string r;
    r.reserve(texto.size() * 3);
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

std::string formataGeral3(double v) {
    if (!std::isfinite(v)) return "0";
    if (v == 0) return "0";
    char b[64];
    std::snprintf(b, sizeof b, "%.2e", v);
    const char* e = std::strchr(b, 'e');
    int expoente = e ? std::atoi(e + 1) : 0;
    std::string t;
    if (expoente < 3 && std::fabs(v) >= 0.00001) {
        std::snprintf(b, sizeof b, "%.*f", 2 - expoente, v);
        t = b;
    } else {
        t.assign(b, e ? static_cast<size_t>(e - b) : std::strlen(b));
    }
    // tira os zeros finais da parte decimal (e a vírgula que sobrar)
    size_t ponto = t.find_first_of(".,");
    if (ponto != std::string::npos) {
        while (t.back() == '0') t.pop_back();
        if (t.back() == '.' || t.back() == ',') t.pop_back();
        if (t.size() > ponto) t[ponto] = ',';
    }
    if (expoente >= 3 || std::fabs(v) < 0.00001) t += "E" + std::to_string(expoente);
    return t;
}

bool urlAceitavel(std::string_view url) {
    for (unsigned char c : url)
        if (c <= 32 || c == 127) return false;
    return !url.empty();
}

bool valorCabecalhoAceitavel(std::string_view valor) {
    for (unsigned char c : valor)
        if ((c < 32 && c != '\t') || c == 127) return false;
    return true;
}

bool analisaUrl(const std::string& url, tUrlHttp& u) {
    u = tUrlHttp{};
    u.seguro = maiusculas(url.substr(0, 5)) == "HTTPS";
    size_t p = url.find("://");
    std::string resto = p == std::string::npos ? url : url.substr(p + 3);
    if (resto.size() > 999) resto.resize(999);
    // a autoridade vai até a primeira "/", "?" ou "#": dois-pontos no caminho não são porta
    size_t fim = resto.find_first_of("/?#");
    std::string autoridade = resto.substr(0, fim);
    std::string caminho = fim == std::string::npos ? "" : resto.substr(fim);
    size_t fragmento = caminho.find('#');
    if (fragmento != std::string::npos) caminho.resize(fragmento);
    if (caminho.empty() || caminho[0] != '/') caminho = "/" + caminho;
    u.caminho = caminho;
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
    size_t q = local.find_first_of("?#");
    std::string parte = local.substr(0, q);
    if (q != std::string::npos) consulta = local.substr(q);
    if (parte[0] == '/') caminho = parte;
    else caminho = caminhoBase.substr(0, caminhoBase.rfind('/') + 1) + parte;
    return origem + semPontos(caminho) + consulta;
}

tResultadoResposta recebeRespostaHttp(int32_t socket, const std::string& nome, const std::string& caminhoArquivo,
                                      bool& clique, int64_t tamanhoExistente) {
    tResultadoResposta r;
    std::unique_ptr<tLeitor, void (*)(tLeitor*)> leitor(criaLeitor(socket, capacidadeLeitorDownload), liberaLeitor);
    const int esperas = esperasMaximas();
    std::string linha;

    // linha de status: o código são os três caracteres depois do primeiro branco
    if (!leLinhaLimitada(leitor.get(), linha, esperas, tamanhoMaximoLinhaHttp)) return r;
    size_t branco = linha.find(' ');
    int64_t status;
    if (branco == std::string::npos || !leNatural(std::string_view(linha).substr(branco + 1, 3), status) ||
        linha.size() < branco + 4)
        return r;
    enum class Acao { substitui, retoma, nenhuma } acao = Acao::nenhuma;
    if (status == 200) {
        acao = Acao::substitui;
    } else if (status == 206) {
        escreveLinhaFala(textoRetomando);
        acao = Acao::retoma;
    } else if (status == 400) {
        escreveLinhaFala(textoErro400);
        return r;
    } else if (status == 404) {
        escreveLinhaFala(textoErro404);
        return r;
    }

    Corpo c;
    c.nome = &nome;
    for (;;) {
        if (!leLinhaLimitada(leitor.get(), linha, esperas, tamanhoMaximoLinhaHttp)) return r;
        if (linha.empty()) break;
        size_t dois = linha.find(':');
        if (dois == std::string::npos) continue;
        std::string campo = maiusculas(semBrancos(std::string_view(linha).substr(0, dois)));
        std::string valor = semBrancos(std::string_view(linha).substr(dois + 1));
        if (campo == "LOCATION") {
            if (valor.empty()) return r;
            r.redireciona = true;
            r.local = valor;
            return r;
        }
        if (campo == "CONTENT-LENGTH") {
            if (!leNatural(valor, c.comprimento)) return r;
        } else if (campo == "CONTENT-RANGE" && acao == Acao::retoma) {
            // uma faixa que não começa onde o arquivo termina estragaria o arquivo
            int64_t a = inicioFaixa(valor);
            if (a >= 0 && a != std::max<int64_t>(tamanhoExistente, 0)) return r;
        }
    }
    // outra resposta sem Location: o arquivo fica como estava
    if (acao == Acao::nenhuma) return r;

    std::vector<char> bufferArquivo(1 << 16);  // vive mais que o arquivo
    Arquivo arquivo;
    if (acao == Acao::retoma && tamanhoExistente >= 0) {
        arquivo.reset(std::fopen(caminhoArquivo.c_str(), "r+b"));
        c.inicioRetomada = tamanhoExistente;
        if (arquivo && fseeko(arquivo.get(), tamanhoExistente, SEEK_SET) != 0) return r;
    } else {
        arquivo.reset(std::fopen(caminhoArquivo.c_str(), "wb"));
    }
    if (!arquivo) return r;
    c.arquivo = arquivo.get();
    std::setvbuf(c.arquivo, bufferArquivo.data(), _IOFBF, bufferArquivo.size());

    if (c.comprimento == 0) {
        c.comprimento = comprimentoSemFim;
        c.semFim = true;
    }
    int64_t restante = c.comprimento;
    uint8_t bloco[tamanhoBloco];
    int32_t pendentes = 0;
    bool falhaEscrita = false;
    for (;;) {
        int32_t n = static_cast<int32_t>(std::min<int64_t>(restante, tamanhoBloco));
        int32_t k = leBytes(leitor.get(), bloco, n);
        if (k < n) {  // a conexão acabou no meio do bloco
            pendentes = k;
            break;
        }
        size_t escritos = n > 0 ? std::fwrite(bloco, 1, static_cast<size_t>(n), c.arquivo) : 0;
        if (escritos != static_cast<size_t>(n)) falhaEscrita = true;
        if (escritos == 0 || falhaEscrita) break;
        if (!c.semFim) restante -= n;
        if (clique) ::clique();
        if (teclaPronta()) {
            uint8_t t = leTecla();
            if (t == 13) {
                falaProgresso(c);
            } else if (t == 32) {
                clique = !clique;
            } else if (t == 27) {
                escreveFala(textoPergunta);
                uint8_t resposta = leTeclaFala();
                if (resposta >= 32) escreveSaida(std::string(1, static_cast<char>(resposta)));
                escreveLinhaSaida("");
                if (maiuscula(resposta) == 'S') {
                    escreveLinhaFala(textoInterrompido);
                    break;
                }
            }
        }
    }
    if (pendentes > 0) {
        if (std::fwrite(bloco, 1, static_cast<size_t>(pendentes), c.arquivo) != static_cast<size_t>(pendentes))
            falhaEscrita = true;
        if (!c.semFim) restante -= pendentes;
    }
    if (std::fflush(c.arquivo) != 0) falhaEscrita = true;
    if (std::fclose(arquivo.release()) != 0) falhaEscrita = true;
    r.completo = !falhaEscrita && !silencioEsgotado() && (restante <= 1 || c.semFim);
    return r;
}

bool trazDaRede(const std::string& url, const std::string& nomeArquivo, bool cliqueInicial, const std::string& agente,
                const std::string& cookie) {
    if (url.empty() || nomeArquivo.empty()) return false;
    // nada de fora pode acrescentar linhas ao pedido
    if (!urlAceitavel(url) || !valorCabecalhoAceitavel(agente) || !valorCabecalhoAceitavel(cookie)) {
        registra("http", "pedido recusado: controle ou branco no endere\xE7o ou nos cabe\xE7" "alhos");
        return false;
    }
    const std::string caminho = caminhoHost(nomeArquivo);
    if (caminho.empty()) return false;

    bool clique = cliqueInicial;
    std::string atual = url;
    int redirecionamentos = 0;
    const int limiteAnterior = limiteSilencio();
    bool resultado = false;
    for (;;) {
        tUrlHttp u;
        uint16_t porta = 0;
        if (!analisaUrl(atual, u)) break;
        if (u.porta.empty()) porta = u.seguro ? 443 : 80;
        else if (!lePorta(u.porta, porta)) break;

        if (!iniciaRede()) {
            escreveLinhaFala(textoSemRede);
            break;
        }
        defineLimiteSilencio(esperaMaximaMs);
        int32_t s = u.seguro ? conectaSsl(u.host, porta) : conectaTcp(u.host, porta);
        if (s < 0) {
            terminaRede();
            break;
        }
        // o arquivo que já existe é retomado a partir do seu tamanho
        int64_t existente = -1;
        struct stat st {};
        bool pedidoOk = true;
        if (stat(caminho.c_str(), &st) == 0) {
            if (!S_ISREG(st.st_mode)) pedidoOk = false;
            existente = static_cast<int64_t>(st.st_size);
        }
        pedidoOk = pedidoOk && enviaLinha(s, "GET " + u.caminho + " HTTP/1.0") &&
                   enviaLinha(s, "User-Agent: " + agente) && enviaLinha(s, "Accept: */*") &&
                   enviaLinha(s, "Host: " + u.host) && enviaLinha(s, "Connection: close");
        if (pedidoOk && existente >= 0) pedidoOk = enviaLinha(s, "Range: bytes=" + std::to_string(existente) + "-");
        if (pedidoOk && !cookie.empty()) pedidoOk = enviaLinha(s, "Cookie: " + cookie);
        if (pedidoOk) pedidoOk = enviaLinha(s, "");

        tResultadoResposta resposta;
        if (pedidoOk) resposta = recebeRespostaHttp(s, nomeArquivo, caminho, clique, existente);
        fechaSocket(s);
        terminaRede();
        if (!resposta.redireciona) {
            resultado = resposta.completo;
            break;
        }
        if (++redirecionamentos > maximoRedirecionamentos) break;
        atual = resolveLocal(atual, resposta.local);
        if (!urlAceitavel(atual)) break;
    }
    defineLimiteSilencio(limiteAnterior);
    return resultado;
}
