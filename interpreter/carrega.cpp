// A carga de um script em linhas.
#include "interpreter/carrega.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/texto/texto.h"

std::vector<std::string> divideLinhasScript(std::string_view original) {
    // This copy must outlive the loop, because conteudo is only a view into it.
    const std::string ansi = textoAnsiDoArquivo(original);
    std::string_view conteudo = ansi;
    std::vector<std::string> linhas;
    size_t i = 0;
    // Text ending in LF gains no extra empty line: "a\r\n\r\nb\n" gives "a", "" and "b". Empty
    // text gives no lines.
    while (i < conteudo.size()) {
        size_t lf = conteudo.find('\n', i);
        size_t fim = lf == std::string_view::npos ? conteudo.size() : lf;
        size_t n = fim - i;
        // Drops a single CR, so "a\r\r\n" keeps one; testing n first prevents an empty line from
        // looking at the byte before it.
        if (n > 0 && conteudo[i + n - 1] == '\r') --n;
        linhas.emplace_back(conteudo.substr(i, n));
        if (lf == std::string_view::npos) break;
        i = lf + 1;
    }
    return linhas;
}

namespace {
std::string motivo(int e) {
    switch (e) {
        case ENOENT: return "o arquivo não existe";
        case EACCES: return "sem permissão para ler o arquivo";
        case EISDIR: return "é uma pasta, não um arquivo";
        case ENOTDIR: return "uma parte do caminho não é pasta";
        case ENAMETOOLONG: return "o nome é longo demais";
        default: return std::strerror(e);
    }
}
}  // namespace

bool carregaScript(const std::string& caminho, std::vector<std::string>& linhas, std::string& erro) {
    int fd = open(caminho.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        erro = "não foi possível ler " + caminho + ": " + motivo(errno);
        return false;
    }
    struct stat st;
    // Opening a folder read-only succeeds on POSIX systems, so it has to be detected here to get
    // its own message. If fstat fails, reading is still attempted.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        erro = "não foi possível ler " + caminho + ": " + motivo(EISDIR);
        return false;
    }
    std::string conteudo;
    char buf[65536];
    for (;;) {
        ssize_t r = read(fd, buf, sizeof buf);
        if (r < 0) {
            // A signal interrupted the read before any data arrived; repeat it.
            if (errno == EINTR) continue;
            // The message is built before close, which could change errno.
            erro = "não foi possível ler " + caminho + ": " + motivo(errno);
            close(fd);
            return false;
        }
        if (r == 0) break;
        // um dispositivo sem fim (/dev/zero) não enche a memória
        if (conteudo.size() + static_cast<size_t>(r) > maxArquivoScript) {
            erro = "não foi possível ler " + caminho + ": o arquivo passa de 64 MB";
            close(fd);
            return false;
        }
        // The limit was checked before appending, so conteudo never exceeds it; exactly 64 MB is
        // still accepted.
        conteudo.append(buf, static_cast<size_t>(r));
    }
    close(fd);
    // The caller's lines are replaced only here, after a complete read; every failure return
    // leaves them as they were.
    linhas = divideLinhasScript(conteudo);
    return true;
}
