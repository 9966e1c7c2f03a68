// A gravação de uma chave num arquivo INI, guardando o resto byte a byte.
#include "platform/ini/gravaIni.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <mutex>
#include <vector>

#include "platform/ini/ini.h"
#include "platform/texto/texto.h"

namespace {

constexpr std::string_view marcaUtf8 = "\xEF\xBB\xBF";

// Uma linha do arquivo: o texto [ini, fim) e o fim de linha [fim, depois).
struct Linha {
    size_t ini, fim, depois;
};

std::vector<Linha> separaLinhas(std::string_view t) {
    std::vector<Linha> linhas;
    size_t i = 0;
    while (i < t.size()) {
        size_t fim = t.find_first_of("\r\n", i);
        if (fim == std::string_view::npos) {
            linhas.push_back({i, t.size(), t.size()});
            break;
        }
        size_t depois = fim + 1;
        if (t[fim] == '\r' && depois < t.size() && t[depois] == '\n') ++depois;
        linhas.push_back({i, fim, depois});
        i = depois;
    }
    return linhas;
}

bool soAscii(std::string_view t) {
    for (unsigned char c : t)
        if (c >= 0x80) return false;
    return true;
}

// O nome como o leitor o compara: em ANSI, aparado, em maiúsculas.
std::string nomeComparado(std::string_view nome, bool utf8) {
    std::string convertido;
    if (utf8 && utf8ParaAnsi(nome, convertido)) nome = convertido;
    return maiusculas(aparaVista(nome));
}

bool nomeValido(std::string_view nome, bool chave) {
    std::string_view t = aparaVista(nome);
    if (t.empty() || (chave && (t[0] == '[' || t[0] == ';'))) return false;
    for (char c : nome)
        if (c == ']' || c == '=' || c == '\r' || c == '\n' || c == '\0') return false;
    return true;
}

// O valor como vai depois do "=": entre aspas quando o leitor o mudaria
// (brancos nas pontas, aspas em volta) ou quando o antigo vinha entre aspas.
std::string valorNaLinha(std::string_view valor, char aspasAntigas) {
    char aspas = aspasAntigas;
    if (!aspas && (aparaVista(valor).size() != valor.size() ||
                   (valor.size() >= 2 && (valor.front() == '"' || valor.front() == '\'') && valor.back() == valor.front())))
        aspas = '"';
    if (!aspas) return std::string(valor);
    return aspas + std::string(valor) + aspas;
}

// Monta o arquivo novo; valor e nomes já na codificação do arquivo.
std::string monta(std::string_view conteudo, std::string_view secao, std::string_view chave, bool lidoUtf8,
                  std::string_view valor, std::string_view secaoArquivo, std::string_view chaveArquivo) {
    size_t marca = conteudo.substr(0, 3) == marcaUtf8 ? 3 : 0;
    std::string_view corpo = conteudo.substr(marca);
    std::vector<Linha> linhas = separaLinhas(corpo);
    auto texto = [&](size_t i) { return corpo.substr(linhas[i].ini, linhas[i].fim - linhas[i].ini); };
    auto fimDe = [&](size_t i) { return corpo.substr(linhas[i].fim, linhas[i].depois - linhas[i].fim); };

    // o fim de linha do arquivo: o primeiro que aparece (nenhum: CR LF)
    std::string_view fimArquivo = "\r\n";
    for (size_t i = 0; i < linhas.size(); ++i)
        if (linhas[i].depois > linhas[i].fim) {
            fimArquivo = fimDe(i);
            break;
        }

    // a primeira seção que casa e, nela, a primeira chave (como o leitor)
    std::string alvoSecao = nomeComparado(secao, false), alvoChave = nomeComparado(chave, false);
    size_t cabecalho = linhas.size(), fimSecao = linhas.size(), linhaChave = linhas.size();
    for (size_t i = 0; i < linhas.size(); ++i) {
        std::string_view t = aparaVista(texto(i));
        if (t.empty()) continue;
        if (t[0] == '[') {
            if (cabecalho < linhas.size()) {
                fimSecao = i;
                break;
            }
            auto fecha = t.find(']');
            if (nomeComparado(t.substr(1, fecha == std::string_view::npos ? t.size() - 1 : fecha - 1), lidoUtf8) ==
                alvoSecao)
                cabecalho = i;
            continue;
        }
        if (cabecalho == linhas.size() || t[0] == ';') continue;
        auto igual = t.find('=');
        if (igual != std::string_view::npos && nomeComparado(t.substr(0, igual), lidoUtf8) == alvoChave) {
            linhaChave = i;
            break;
        }
    }

    std::string novo(conteudo.substr(0, marca));
    novo.reserve(conteudo.size() + chaveArquivo.size() + valor.size() + secaoArquivo.size() + 8);
    if (linhaChave < linhas.size()) {
        // só o valor muda: os brancos em volta do "=" e do valor ficam
        const Linha& l = linhas[linhaChave];
        std::string_view t = texto(linhaChave);
        size_t igual = t.find('=');
        std::string_view resto = t.substr(igual + 1);
        std::string_view antigo = aparaVista(resto);
        size_t antes = antigo.empty() ? resto.size() : static_cast<size_t>(antigo.data() - resto.data());
        std::string_view depois = resto.substr(antes + antigo.size());
        char aspas = antigo.size() >= 2 && (antigo.front() == '"' || antigo.front() == '\'') &&
                             antigo.back() == antigo.front()
                         ? antigo.front()
                         : '\0';
        novo.append(corpo.substr(0, l.ini));
        novo.append(t.substr(0, igual + 1 + antes));
        novo.append(valorNaLinha(valor, aspas));
        novo.append(depois);
        novo.append(corpo.substr(l.fim));
        return novo;
    }

    std::string linhaNova = std::string(aparaVista(chaveArquivo)) + "=" + valorNaLinha(valor, '\0');
    if (cabecalho < linhas.size()) {
        // no fim da seção: depois da última linha não vazia dela
        size_t ultima = cabecalho;
        for (size_t i = cabecalho + 1; i < fimSecao; ++i)
            if (!aparaVista(texto(i)).empty()) ultima = i;
        const Linha& l = linhas[ultima];
        std::string_view fim = l.depois > l.fim ? fimDe(ultima) : fimArquivo;
        novo.append(corpo.substr(0, l.fim));
        novo.append(fim);
        novo.append(linhaNova);
        novo.append(fim);
        novo.append(corpo.substr(l.depois));
        return novo;
    }

    // a seção nova no fim do arquivo, com uma linha em branco antes
    novo.append(corpo);
    std::string_view fim = fimArquivo;
    if (!linhas.empty()) {
        size_t ultima = linhas.size() - 1;
        if (linhas[ultima].depois > linhas[ultima].fim) fim = fimDe(ultima);
        else novo.append(fim);
        if (!aparaVista(texto(ultima)).empty()) novo.append(fim);
    }
    novo.append("[").append(aparaVista(secaoArquivo)).append("]").append(fim);
    novo.append(linhaNova).append(fim);
    return novo;
}

std::string nomeAnsi(const std::string& caminho) {
    std::string nome;
    if (!utf8ParaAnsi(caminho, nome)) nome = caminho;
    return nome;
}

std::string motivo(int erro) {
    switch (erro) {
        case ENOSPC: return "disco cheio";
        case EDQUOT: return ansi("cota do disco esgotada");
        case EFBIG: return ansi("arquivo grande demais para o disco");
        case EACCES:
        case EPERM: return ansi("sem permissão");
        case EROFS: return ansi("disco só de leitura");
        case ENOENT: return ansi("pasta não existe");
        case ENOTDIR: return ansi("parte do caminho não é pasta");
        case ELOOP: return "links demais";
        case EIO: return "erro de leitura ou escrita no disco";
        default: return "erro " + inteiroParaTexto(erro);
    }
}

std::string pastaDe(const std::string& caminho) {
    auto barra = caminho.find_last_of('/');
    if (barra == std::string::npos) return ".";
    return barra == 0 ? "/" : caminho.substr(0, barra);
}

// Segue os links simbólicos até o arquivo de verdade (que pode não existir).
bool segueLinks(const std::string& caminho, std::string& alvo, std::string& erro) {
    alvo = caminho;
    for (int voltas = 0; voltas < 40; ++voltas) {
        struct stat st;
        if (::lstat(alvo.c_str(), &st) != 0) {
            if (errno == ENOENT) return true;
            erro = nomeAnsi(alvo) + ": " + motivo(errno);
            return false;
        }
        if (!S_ISLNK(st.st_mode)) return true;
        std::string destino(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        ssize_t n = ::readlink(alvo.c_str(), destino.data(), destino.size());
        if (n <= 0 || static_cast<size_t>(n) >= destino.size()) {
            erro = nomeAnsi(alvo) + ": " + motivo(n < 0 ? errno : EIO);
            return false;
        }
        destino.resize(static_cast<size_t>(n));
        alvo = destino[0] == '/' ? destino : pastaDe(alvo) + "/" + destino;
    }
    erro = nomeAnsi(caminho) + ": " + motivo(ELOOP);
    return false;
}

bool criaPastas(const std::string& pasta, std::string& erro) {
    for (size_t i = 1; i <= pasta.size(); ++i) {
        if (i < pasta.size() && pasta[i] != '/') continue;
        std::string parte = pasta.substr(0, i);
        if (::mkdir(parte.c_str(), 0777) != 0 && errno != EEXIST) {
            erro = nomeAnsi(parte) + ": " + motivo(errno);
            return false;
        }
    }
    struct stat st;
    if (::stat(pasta.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        erro = nomeAnsi(pasta) + ": " + motivo(ENOTDIR);
        return false;
    }
    return true;
}

// Lê o arquivo inteiro; existe falso quando ele não existe.
bool leInteiro(const std::string& caminho, std::string& conteudo, bool& existe, struct stat& st, std::string& erro) {
    existe = false;
    int fd = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return true;
        erro = nomeAnsi(caminho) + ": " + motivo(errno);
        return false;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        erro = nomeAnsi(caminho) + ansi(": não é um arquivo comum");
        return false;
    }
    existe = true;
    conteudo.clear();
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            erro = nomeAnsi(caminho) + ": " + motivo(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        conteudo.append(buf, static_cast<size_t>(n));
        if (conteudo.size() > maxArquivoIni) {
            ::close(fd);
            erro = nomeAnsi(caminho) + ": passa de 16 MB";
            return false;
        }
    }
    ::close(fd);
    return true;
}

bool escreveTudo(int fd, std::string_view dados) {
    while (!dados.empty()) {
        ssize_t n = ::write(fd, dados.data(), dados.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        dados.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::atomic<unsigned> temporarios{0};

// Grava o conteúdo num temporário ao lado do arquivo e o põe por cima dele;
// original: o stat do arquivo que existe (as permissões passam ao novo).
bool trocaArquivo(const std::string& caminho, std::string_view conteudo, const struct stat* original,
                  std::string& erro) {
    std::string pasta = pastaDe(caminho);
    std::string base = caminho.substr(caminho.find_last_of('/') + 1);
    std::string temporario;
    int fd = -1;
    for (int tentativa = 0; tentativa < 100 && fd < 0; ++tentativa) {
        timespec agora{};
        clock_gettime(CLOCK_REALTIME, &agora);
        temporario = pasta + "/." + base + "." + inteiroParaTexto(getpid()) + "-" +
                     inteiroParaTexto(temporarios.fetch_add(1)) + "-" + inteiroParaTexto(agora.tv_nsec);
        fd = ::open(temporario.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        erro = ansi("não consegui gravar ") + nomeAnsi(caminho) + ": " + motivo(errno);
        return false;
    }
    bool certo = true;
    if (original) {
        // o dono pode não poder ser passado (sem privilégio): fica o de quem grava
        if ((original->st_uid != geteuid() || original->st_gid != getegid()) &&
            ::fchown(fd, original->st_uid, original->st_gid) != 0) {
        }
        certo = ::fchmod(fd, original->st_mode & 07777) == 0;
    }
    certo = certo && escreveTudo(fd, conteudo) && ::fsync(fd) == 0;
    int errnoEscrita = errno;
    if (::close(fd) != 0 && certo) {
        certo = false;
        errnoEscrita = errno;
    }
    if (certo && ::rename(temporario.c_str(), caminho.c_str()) != 0) {
        certo = false;
        errnoEscrita = errno;
    }
    if (!certo) {
        ::unlink(temporario.c_str());
        erro = ansi("não consegui gravar ") + nomeAnsi(caminho) + ": " + motivo(errnoEscrita);
        return false;
    }
    // a troca de nome também tem de chegar ao disco
    int dir = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace

bool gravaIniTexto(std::string_view conteudo, std::string_view secao, std::string_view chave,
                   std::string_view valorAnsi, std::string& novo, std::string& erro) {
    if (valorAnsi.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
        erro = ansi("o valor não pode ter quebra de linha nem o caractere zero");
        return false;
    }
    if (!nomeValido(secao, false)) {
        erro = ansi("nome de seção inválido: ") + std::string(secao);
        return false;
    }
    if (!nomeValido(chave, true)) {
        erro = ansi("nome de chave inválido: ") + std::string(chave);
        return false;
    }
    std::string_view corpo = conteudo.substr(0, 3) == marcaUtf8 ? conteudo.substr(3) : conteudo;
    bool lidoUtf8 = ehUtf8ComAcentos(corpo);
    bool ascii = soAscii(corpo);
    // UTF-8 quando o leitor o lê assim, ou com a marca e nada que o contradiga
    bool utf8 = lidoUtf8 || (ascii && corpo.size() != conteudo.size());
    // a outra codificação só num arquivo todo ASCII, que se lê igual nas duas:
    // um valor em Windows-1252 que por acaso é UTF-8 bem formado vai em UTF-8
    for (int vez = 0; vez < (ascii ? 2 : 1); ++vez, utf8 = !utf8) {
        auto codifica = [&](std::string_view t) { return utf8 ? ansiParaUtf8(t) : std::string(t); };
        std::string candidato =
            monta(conteudo, secao, chave, lidoUtf8, codifica(valorAnsi), codifica(secao), codifica(chave));
        // confere: o leitor acha o valor, e o resto se lê como antes
        std::string_view corpoNovo = std::string_view(candidato).substr(corpo.size() != conteudo.size() ? 3 : 0);
        if (leIniTexto(candidato, secao, chave, "\n", std::string::npos) != valorAnsi) continue;
        if (!ascii && ehUtf8ComAcentos(corpoNovo) != lidoUtf8) continue;
        if (candidato.size() > maxArquivoIni) {
            erro = "o arquivo passaria de 16 MB";
            return false;
        }
        novo = std::move(candidato);
        return true;
    }
    erro = ansi("o valor não seria lido de volta como foi dado (a codificação do arquivo não o permite)");
    return false;
}

bool gravaIni(const std::string& arquivoHost, std::string_view secao, std::string_view chave,
              std::string_view valorAnsi, std::string& erro) {
    if (arquivoHost.empty()) {
        erro = "sem arquivo";
        return false;
    }
    // duas gravações deste processo ao mesmo tempo: uma depois da outra
    static std::mutex trava;
    std::lock_guard<std::mutex> g(trava);
    std::string alvo, conteudo, novo;
    bool existe = false;
    struct stat st {};
    if (!gravaIniTexto({}, secao, chave, valorAnsi, novo, erro)) return false;  // recusa antes de tocar no disco
    if (!segueLinks(arquivoHost, alvo, erro) || !leInteiro(alvo, conteudo, existe, st, erro)) return false;
    if (!gravaIniTexto(conteudo, secao, chave, valorAnsi, novo, erro)) {
        erro = nomeAnsi(alvo) + ": " + erro;
        return false;
    }
    if (existe && novo == conteudo) return true;  // já estava assim
    if (!existe && !criaPastas(pastaDe(alvo), erro)) return false;
    if (!trocaArquivo(alvo, novo, existe ? &st : nullptr, erro)) return false;
    esqueceIni();  // a próxima leitura vê o arquivo novo
    return true;
}
