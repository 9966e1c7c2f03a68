// midiaListas: endereços e listas do tocador de mídia. Um endereço do usuário
// vira uma URI (os arquivos passam pelo drive C: do hospedeiro); uma lista
// .m3u/.pls, local ou baixada, vira as URIs das suas primeiras entradas
// tocáveis, e uma lista HLS vai inteira ao playbin; nos endereços do registro
// não vão segredos.
#include "automation/midiaListas.h"

#include <gst/gst.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "automation/midiaTextos.h"
#include "net/diretorioAberto.h"
#include "net/ovhttp.h"
#include "platform/caminhos/caminhos.h"
#include "platform/texto/texto.h"

namespace {

constexpr int limiteListaMs = 10000;     // download inteiro de uma lista .m3u/.pls
// Counts the URIs accepted into saida, not the lines read, so entries that are skipped or refused
// do not use up a place.
constexpr size_t maximoEntradasLista = 5;   // entradas de uma lista tentadas, em ordem
// Serves twice: as the byte cap given to the download and as the size check before reading. A file
// of exactly 262144 bytes still passes.
constexpr uintmax_t tamanhoMaximoLista = 256 * 1024;

bool comecaSemCaixa(std::string_view t, std::string_view prefixo) {
    return t.size() >= prefixo.size() && maiusculas(t.substr(0, prefixo.size())) == maiusculas(prefixo);
}

// Bytes acima de 127 (e o que não pode ir numa URI) viram %XX.
std::string escapaUri(std::string_view utf8) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string r;
    // The unsigned type matters: a signed char would make bytes above 127 negative, breaking both
    // the comparison and the indexes into hex.
    for (unsigned char ch : utf8) {
        // The percent sign is left alone, so an address that already carries %XX sequences is not
        // escaped a second time.
        if (ch > 127 || ch == '"' || ch == '<' || ch == '>' || ch == '\\' || ch == '^' || ch == '`' || ch == '{' ||
            ch == '|' || ch == '}') {
            r += '%';
            // The high four bits give the first digit and the low four the second: byte 0xC3
            // becomes %C3.
            r += hex[ch >> 4];
            r += hex[ch & 15];
        } else {
            r += static_cast<char>(ch);
        }
    }
    return r;
}

// Caminho do endereço (sem consulta nem fragmento), em maiúsculas.
std::string caminhoMaiusculo(const std::string& endereco) {
    std::string c = endereco.substr(0, endereco.find_first_of("?#"));
    return maiusculas(c);
}

// The comparison is exact, so callers pass text already in capitals. The size test comes first to
// keep the subtraction from wrapping around on a short text.
bool terminaCom(const std::string& t, std::string_view fim) {
    return t.size() >= fim.size() && t.compare(t.size() - fim.size(), fim.size(), fim) == 0;
}

// Lê um arquivo pequeno do hospedeiro; falso quando falta ou é grande demais.
bool leArquivoPequeno(const std::string& caminho, std::string& texto) {
    // With an error_code the filesystem calls report failure instead of throwing. Folders and
    // devices are refused here, before anything is opened.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(caminho, ec)) return false;
    uintmax_t tamanho = std::filesystem::file_size(caminho, ec);
    if (ec || tamanho > tamanhoMaximoLista) return false;
    std::FILE* f = std::fopen(caminho.c_str(), "rb");
    if (!f) return false;
    texto.resize(static_cast<size_t>(tamanho));
    size_t n = std::fread(texto.data(), 1, texto.size(), f);
    std::fclose(f);
    // Trims to what was really read, in case the file shrank after being measured. An empty file
    // is a success with empty text.
    texto.resize(n);
    return true;
}

// Baixa a lista com o nosso HTTP para uma pasta temporária.
bool baixaLista(const std::string& url, std::string& texto) {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char modelo[] = "/tmp/sintoniza-lista-XXXXXX";
    if (!mkdtemp(modelo)) return false;
    std::string pasta = modelo;
    std::string arquivo = pasta + "/lista";
    // The download takes a Windows path and the reader below a host path; both name the same file.
    bool ok = trazDaRedeCalado(url, caminhoWindows(arquivo), agenteDiretorio(), limiteListaMs,
                               static_cast<int64_t>(tamanhoMaximoLista));
    ok = ok && leArquivoPequeno(arquivo, texto);
    std::error_code ec;
    // Runs on success and on failure alike, so no folder stays behind in /tmp. An error in the
    // removal goes to ec and does not change ok.
    std::filesystem::remove_all(pasta, ec);
    return ok;
}

}  // namespace

std::string enderecoAparado(const std::string& enderecoAnsi) {
    std::string e = apara(enderecoAnsi);
    // The size test keeps a lone quote from counting as both the opening and the closing one. The
    // second apara removes blanks that were inside the quotes.
    if (e.size() >= 2 && e.front() == '"' && e.back() == '"') e = apara(std::string_view(e).substr(1, e.size() - 2));
    return e;
}

bool ehRede(std::string_view t) { return comecaSemCaixa(t, "http://") || comecaSemCaixa(t, "https://"); }

bool ehM3u8(const std::string& endereco) { return terminaCom(caminhoMaiusculo(endereco), ".M3U8"); }

bool pareceLista(const std::string& endereco) {
    std::string c = caminhoMaiusculo(endereco);
    return terminaCom(c, ".M3U") || terminaCom(c, ".M3U8") || terminaCom(c, ".PLS");
}

// Handles a network address, refuses other schemes, and treats the rest as a host file. On
// success, an empty caminho means the URI is a network one; erro is written only on failure.
bool uriDe(const std::string& enderecoAnsi, std::string& uri, std::string& caminho, std::string& erro) {
    std::string e = enderecoAparado(enderecoAnsi);
    uri.clear();
    caminho.clear();
    if (e.empty()) {
        erro = ansi(textosMidia::enderecoVazio);
        return false;
    }
    if (ehRede(e)) {
        tUrlHttp u;
        if (!urlAceitavel(e) || !analisaUrl(e, u)) {
            erro = ansi(textosMidia::enderecoInvalido);
            return false;
        }
        // Conversion to UTF-8 comes before escaping so that the escapes carry UTF-8 bytes: an ANSI
        // ã (E3) becomes C3 A3 and then %C3%A3.
        uri = escapaUri(ansiParaUtf8(e));
        if (!gst_uri_is_valid(uri.c_str())) {
            erro = ansi(textosMidia::enderecoInvalido);
            return false;
        }
        return true;
    }
    // outro esquema (ftp, rtsp, fd...) não é aceito
    size_t p = e.find("://");
    if (p != std::string::npos && p > 1) {
        erro = ansi(textosMidia::enderecoInvalido);
        return false;
    }
    caminho = caminhoHost(e);
    struct stat st {};
    // Any stat failure, not just a missing file, ends in the same absent message.
    if (caminho.empty() || stat(caminho.c_str(), &st) != 0) {
        erro = ansi(textosMidia::arquivoAusente);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        erro = ansi(textosMidia::arquivoInvalido);
        return false;
    }
    gchar* u = gst_filename_to_uri(caminho.c_str(), nullptr);
    if (!u) {
        erro = ansi(textosMidia::enderecoInvalido);
        return false;
    }
    uri = u;
    g_free(u);
    return true;
}

// Splits the text into trimmed lines, lets the first nonblank one decide between PLS and M3U, then
// collects the entries. A PLS list returns with hls false.
std::vector<std::string> entradasLista(const std::string& texto, bool& hls) {
    std::vector<std::string> linhas;
    size_t i = 0;
    while (i < texto.size()) {
        size_t f = texto.find_first_of("\r\n", i);
        if (f == std::string::npos) f = texto.size();
        // Each CR or LF ends a line, so a CRLF pair leaves an empty line in between, which the
        // loops below skip.
        linhas.push_back(apara(std::string_view(texto).substr(i, f - i)));
        i = f + 1;
    }
    hls = false;
    bool pls = false;
    for (auto& l : linhas) {
        if (l.empty()) continue;
        std::string m = maiusculas(l);
        if (m.rfind("\xEF\xBB\xBF", 0) == 0) m = m.substr(3);  // marca de ordem de bytes
        pls = m == "[PLAYLIST]";
        break;
    }
    std::vector<std::string> r;
    if (pls) {
        // The numeric key puts entries in FileN order whatever their order in the text, with
        // File10 after File2.
        std::map<long, std::string> arquivos;
        for (auto& l : linhas) {
            std::string m = maiusculas(l);
            if (m.rfind("FILE", 0) != 0) continue;
            size_t igual = l.find('=');
            if (igual == std::string::npos) continue;
            char* fim = nullptr;
            long n = std::strtol(l.c_str() + 4, &fim, 10);
            // The number must run right up to the equals sign: File2= passes and File2x= does not.
            // File= does reach the sign, but with n at 0, so it is refused too.
            if (fim != l.c_str() + igual || n <= 0) continue;
            std::string v = apara(std::string_view(l).substr(igual + 1));
            // For a repeated number, the first value that is not empty wins.
            if (!v.empty() && !arquivos.count(n)) arquivos[n] = v;
        }
        for (auto& [n, v] : arquivos) r.push_back(v);
        return r;
    }
    for (auto& l : linhas) {
        std::string v = l;
        // Without this, a byte order mark before #EXTM3U would make that first line look like an
        // entry instead of a comment.
        if (v.rfind("\xEF\xBB\xBF", 0) == 0) v = v.substr(3);
        // A single tag of this kind on any line is enough. #EXTM3U and #EXTINF do not count, since
        // ordinary lists use them too.
        if (v.rfind("#EXT-X-", 0) == 0) hls = true;
        if (v.empty() || v[0] == '#') continue;
        r.push_back(v);
    }
    return r;
}

// Appends to saida without emptying it; the limit and the final check count what it already holds,
// so it should arrive empty.
bool resolveLista(const std::string& enderecoAnsi, const std::string& caminhoLocal, std::vector<std::string>& saida,
                  std::string& erro) {
    std::string texto;
    bool remota = caminhoLocal.empty();
    if (remota ? !baixaLista(enderecoAnsi, texto) : !leArquivoPequeno(caminhoLocal, texto)) {
        // quem desistiu do download (Esc) não precisa ouvir que ele falhou
        bool desistiu = remota && ultimaFalhaDownload() == FalhaDownload::interrompida;
        erro = desistiu ? "" : ansi(remota ? textosMidia::listaFalhou : textosMidia::arquivoInvalido);
        return false;
    }
    bool hls = false;
    std::vector<std::string> entradas = entradasLista(texto, hls);
    if (hls) {
        // as partes de uma transmissão: o playbin (hlsdemux) lê a lista sozinho
        std::string uri, caminho;
        if (remota) {
            // Goes back through uriDe to get the same checks and escaping as an address typed by
            // the user.
            if (!uriDe(enderecoAnsi, uri, caminho, erro)) return false;
        } else {
            gchar* u = gst_filename_to_uri(caminhoLocal.c_str(), nullptr);
            if (!u) {
                erro = ansi(textosMidia::enderecoInvalido);
                return false;
            }
            uri = u;
            g_free(u);
        }
        saida.push_back(uri);
        return true;
    }
    // Keeps the final slash, so /a/b/l.m3u gives /a/b/ and a relative entry can simply be
    // appended.
    std::string pastaLista = remota ? "" : caminhoLocal.substr(0, caminhoLocal.find_last_of('/') + 1);
    for (std::string e : entradas) {
        if (saida.size() >= maximoEntradasLista) break;
        std::string ea;
        // The functions below work on ANSI text, so a UTF-8 entry is converted first. If it does
        // not fit in ANSI, its original bytes go on.
        if (ehUtf8ComAcentos(e) && utf8ParaAnsi(e, ea)) e = ea;
        std::string alvo;
        // A full network address is used as it is, and a relative entry is resolved against the
        // list's address or folder. Any other scheme leaves alvo empty, and the entry is skipped.
        if (ehRede(e)) alvo = e;
        else if (remota) alvo = e.find("://") == std::string::npos ? resolveLocal(enderecoAnsi, e) : "";
        else if (e.find("://") == std::string::npos)
            alvo = (e[0] == '/' || pareceCaminhoWindows(e)) ? e : caminhoWindows(pastaLista + ansiParaUtf8(e));
        // de uma lista da rede só vêm endereços da rede; listas dentro de listas não são
        // seguidas, menos uma .m3u8 da rede, que é quase sempre HLS e vai ao playbin
        if (alvo.empty() || (remota && !ehRede(alvo)) || (pareceLista(alvo) && !(ehRede(alvo) && ehM3u8(alvo))))
            continue;
        if (alvo[0] == '/') alvo = caminhoWindows(alvo);
        std::string uri, caminho, e2;
        // The entry's own error stays in e2 and is dropped: one missing file does not fail the
        // list while another entry can be used.
        if (uriDe(alvo, uri, caminho, e2)) saida.push_back(uri);
    }
    if (saida.empty()) {
        erro = ansi(textosMidia::listaVazia);
        return false;
    }
    return true;
}

std::string semSegredos(const std::string& texto) {
    std::string r;
    size_t i = 0;
    while (i < texto.size()) {
        size_t p = texto.find("://", i);
        if (p == std::string::npos) {
            r += texto.substr(i);
            break;
        }
        r += texto.substr(i, p + 3 - i);
        size_t fim = texto.find_first_of(" \t\"'<>", p + 3);
        if (fim == std::string::npos) fim = texto.size();
        std::string endereco = texto.substr(p + 3, fim - p - 3);
        size_t barra = endereco.find_first_of("/?#");
        // Searches backwards from the start of the path, so an @ inside the password goes too,
        // while one in the path does not count as a login.
        size_t arroba = endereco.rfind('@', barra == std::string::npos ? endereco.size() : barra);
        if (arroba != std::string::npos && (barra == std::string::npos || arroba < barra))
            endereco = endereco.substr(arroba + 1);
        endereco = endereco.substr(0, endereco.find_first_of("?#"));
        r += endereco;
        // Goes on after this address, since the same text may hold several.
        i = fim;
    }
    return r;
}
