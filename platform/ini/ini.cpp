// O leitor de arquivos INI com a semântica dos perfis do Windows.
#include "platform/ini/ini.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/registro/registro.h"
#include "platform/texto/texto.h"

namespace {

// Seções e chaves em maiúsculas; só a primeira seção e a primeira chave de
// cada nome entram.
using Chaves = std::unordered_map<std::string, std::string>;
using Perfil = std::unordered_map<std::string, Chaves>;

// Applied both when the parser stores a name and when procura looks it up; the two must stay the
// same or nothing would match.
std::string nomeMaiusculo(std::string_view nome) {
    std::string r(aparaVista(nome));
    for (char& c : r) c = static_cast<char>(maiuscula(static_cast<unsigned char>(c)));
    return r;
}

std::string corta(std::string v, size_t tamanho) {
    // tamanho counts the terminator of a Windows buffer, so 5 leaves at most 4 characters. Zero is
    // handled apart because tamanho - 1 would wrap around.
    if (tamanho == 0) return {};
    if (v.size() > tamanho - 1) v.resize(tamanho - 1);
    return v;
}

Perfil analisa(std::string_view conteudo) {
    std::string convertido;
    if (conteudo.substr(0, 3) == "\xEF\xBB\xBF") conteudo.remove_prefix(3);
    // From here on conteudo may be a view into convertido, which therefore has to live until the
    // parsing ends.
    if (ehUtf8ComAcentos(conteudo) && utf8ParaAnsi(conteudo, convertido)) conteudo = convertido;
    Perfil perfil;
    Chaves* atual = nullptr;  // nulo: antes da primeira seção ou numa seção repetida
    size_t i = 0;
    while (i < conteudo.size()) {
        size_t fim = conteudo.find_first_of("\r\n", i);
        if (fim == std::string_view::npos) fim = conteudo.size();
        std::string_view linha = aparaVista(conteudo.substr(i, fim - i));
        // In a CR LF pair this stops on the LF, which then yields an empty line and is skipped.
        i = fim + 1;
        if (linha.empty()) continue;
        if (linha[0] == '[') {
            auto fecha = linha.find(']');
            // Without a closing bracket the rest of the line is the name; with one, "[abc] x"
            // gives ABC.
            std::string nome = nomeMaiusculo(linha.substr(1, fecha == std::string_view::npos ? linha.size() - 1 : fecha - 1));
            auto [it, nova] = perfil.try_emplace(std::move(nome));
            atual = nova ? &it->second : nullptr;  // a primeira seção que casa é a que vale
            continue;
        }
        if (!atual || linha[0] == ';') continue;
        auto igual = linha.find('=');
        if (igual == std::string_view::npos) continue;
        std::string_view valor = aparaVista(linha.substr(igual + 1));
        // Both ends must carry the same quote: 'a' becomes a, while "a" b and a lone quote stay as
        // they are.
        if (valor.size() >= 2 && (valor.front() == '"' || valor.front() == '\'') && valor.back() == valor.front())
            valor = valor.substr(1, valor.size() - 2);
        // try_emplace leaves an existing key alone, which is what makes the first one win.
        atual->try_emplace(nomeMaiusculo(linha.substr(0, igual)), valor);
    }
    return perfil;
}

std::string procura(const Perfil& perfil, std::string_view secao, std::string_view chave, std::string_view padrao,
                    size_t tamanho) {
    auto s = perfil.find(nomeMaiusculo(secao));
    if (s != perfil.end()) {
        auto c = s->second.find(nomeMaiusculo(chave));
        if (c != s->second.end()) return corta(c->second, tamanho);
    }
    return corta(std::string(padrao), tamanho);
}

// O que identifica uma versão do arquivo no disco.
struct Identidade {
    dev_t dispositivo = 0;
    ino_t inode = 0;
    off_t tamanho = 0;
    // mudado is the inode change time; it moves even when a program sets the modification date
    // back after writing.
    timespec modificado{}, mudado{};
    bool operator==(const Identidade& o) const {
        return dispositivo == o.dispositivo && inode == o.inode && tamanho == o.tamanho &&
               modificado.tv_sec == o.modificado.tv_sec && modificado.tv_nsec == o.modificado.tv_nsec &&
               mudado.tv_sec == o.mudado.tv_sec && mudado.tv_nsec == o.mudado.tv_nsec;
    }
};

Identidade identidade(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// Um arquivo modificado há menos que isto pode mudar de novo sem mudar a data
// (o relógio dos arquivos anda aos saltos; em FAT, de 2 s): enquanto isso o
// conteúdo é comparado a cada consulta.
constexpr time_t margemData = 2;

struct Lido {
    Identidade id;
    bool recente = false;  // dentro da margem: guarda o conteúdo bruto para comparar
    std::string bruto;
    Perfil perfil;
};

// Guards lidos and leituras. perfilDe and leArquivo do not take it themselves: their caller must
// already hold it.
std::mutex trava;
std::map<std::string, Lido> lidos;
size_t leituras = 0;

// Lê até maxArquivoIni bytes de um arquivo comum, sem esperar por um cano.
bool leArquivo(const std::string& caminho, std::string& conteudo, Identidade& id) {
    int fd = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    // Checked again on the open descriptor, since the path may have come to name something else
    // after the caller's stat.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    ++leituras;
    // Taken before reading, so that a change made during the read differs from the stored identity
    // at the next lookup.
    id = identidade(st);
    conteudo.clear();
    char buf[65536];
    bool cortado = false;
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // A file of exactly maxArquivoIni bytes brings this to 0, but the next read returns 0 and
        // nothing is marked as cut.
        size_t cabe = maxArquivoIni - conteudo.size();
        if (static_cast<size_t>(n) > cabe) {
            conteudo.append(buf, cabe);
            cortado = true;
            break;
        }
        conteudo.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    if (cortado) {
        size_t fim = conteudo.find_last_of("\r\n");
        conteudo.resize(fim == std::string::npos ? 0 : fim + 1);
        std::string nome;
        if (!utf8ParaAnsi(caminho, nome)) nome = caminho;
        registra("ini", nome + ": passa de 16 MB; o resto foi ignorado");
    }
    return true;
}

bool ehRecente(const Identidade& id) {
    timespec agora{};
    clock_gettime(CLOCK_REALTIME, &agora);
    // With the clock at 100 s, a date of 98 or later is recent and 97 is not; dates in the future
    // count as recent too.
    return id.modificado.tv_sec >= agora.tv_sec - margemData;
}

// O perfil do arquivo: o guardado quando o arquivo não mudou; nulo quando ele
// não existe ou não é arquivo comum.
const Perfil* perfilDe(const std::string& caminho) {
    struct stat st;
    if (caminho.empty() || ::stat(caminho.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        lidos.erase(caminho);
        return nullptr;
    }
    auto it = lidos.find(caminho);
    // An equal identity is not enough while the entry is marked recent: the file is then read
    // again below.
    if (it != lidos.end() && it->second.id == identidade(st) && !it->second.recente) return &it->second.perfil;
    std::string conteudo;
    Identidade id;
    if (!leArquivo(caminho, conteudo, id)) {
        lidos.erase(caminho);
        return nullptr;
    }
    if (it != lidos.end() && it->second.recente && it->second.bruto == conteudo) {
        it->second.id = id;  // o mesmo conteúdo: a análise continua valendo
    } else {
        Lido novo;
        novo.id = id;
        novo.perfil = analisa(conteudo);
        it = lidos.insert_or_assign(caminho, std::move(novo)).first;
    }
    // The first lookup after the margin still reads once more, finds the same bytes, clears the
    // mark and drops the raw copy; later ones rely on the identity alone.
    it->second.recente = ehRecente(id);
    if (it->second.recente) it->second.bruto = std::move(conteudo);
    else it->second.bruto.clear();
    return &it->second.perfil;
}

}  // namespace

bool existeArquivoHost(const std::string& caminhoHost) {
    struct stat st;
    return !caminhoHost.empty() && stat(caminhoHost.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string leIniTexto(std::string_view conteudo, std::string_view secao, std::string_view chave,
                       std::string_view padrao, size_t tamanho) {
    return procura(analisa(conteudo), secao, chave, padrao, tamanho);
}

std::string leIni(const std::string& arquivoHost, std::string_view secao, std::string_view chave,
                  std::string_view padrao, size_t tamanho) {
    // Held until procura has copied the value out, because perfil points into lidos and another
    // thread could replace that entry.
    std::lock_guard<std::mutex> g(trava);
    const Perfil* perfil = perfilDe(arquivoHost);
    if (!perfil) return corta(std::string(padrao), tamanho);
    return procura(*perfil, secao, chave, padrao, tamanho);
}

size_t leiturasIni() {
    std::lock_guard<std::mutex> g(trava);
    return leituras;
}

void esqueceIni() {
    std::lock_guard<std::mutex> g(trava);
    lidos.clear();
}
