// O texto de um arquivo nas linhas que o redato mostra: a conversão de
// UTF-8, os fins de linha, as tabulações e as linhas longas. O arquivo é lido
// em blocos duas vezes (a primeira só decide se é UTF-8 com acentos), sem
// ficar inteiro na memória ao lado das linhas.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "app/visualizador.h"
#include "platform/texto/texto.h"

namespace {

// Uma linha do arquivo (sem o fim de linha) vira uma ou mais linhas mostradas.
void acrescentaLinha(Documento& linhas, std::string_view l) {
    bool simples = l.size() <= static_cast<size_t>(maximoLinha) &&
                   std::none_of(l.begin(), l.end(), [](char c) {
                       unsigned char u = static_cast<unsigned char>(c);
                       return u < 32 || u == 127;
                   });
    if (simples) {
        linhas.acrescenta(l);
        return;
    }
    std::string atual;
    for (char ch : l) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\t') {
            do atual += ' ';
            while (atual.size() % 8 != 0 && atual.size() < static_cast<size_t>(maximoLinha));
        } else {
            atual += (c < 32 || c == 127) ? ' ' : ch;
        }
        if (atual.size() >= static_cast<size_t>(maximoLinha)) {
            linhas.acrescenta(atual);
            atual.clear();
        }
    }
    if (!atual.empty() || linhas.empty()) linhas.acrescenta(atual);
}

constexpr size_t tamanhoBloco = 65536;
constexpr char marcaUtf8[] = "\xEF\xBB\xBF";

// Lê o próximo bloco para buf; 0 no fim, -1 num erro (errno).
ssize_t leBloco(int fd, char* buf, size_t n) {
    for (;;) {
        ssize_t r = read(fd, buf, n);
        if (r < 0 && errno == EINTR) continue;
        return r;
    }
}

// Primeira passada: os bytes que valem (até o limite, como uma leitura
// inteira pararia) e se o texto, sem a marca, é UTF-8 bem formado com acentos.
bool examina(int fd, size_t& usados, bool& converte, std::string& motivo) {
    char buf[4 + tamanhoBloco];
    size_t guardados = 0;  // começo de uma sequência cortada pelo fim do bloco
    bool valido = true, acento = false, primeiro = true;
    usados = 0;
    for (;;) {
        ssize_t r = leBloco(fd, buf + guardados, tamanhoBloco);
        if (r < 0) {
            motivo = ansi(std::strerror(errno));
            return false;
        }
        if (r == 0 || usados + static_cast<size_t>(r) > static_cast<size_t>(maximoArquivo)) break;
        usados += static_cast<size_t>(r);
        size_t n = guardados + static_cast<size_t>(r), i = 0;
        if (primeiro && n >= 3 && std::memcmp(buf, marcaUtf8, 3) == 0) i = 3;
        primeiro = false;
        while (valido && i < n) {
            unsigned char c = static_cast<unsigned char>(buf[i]);
            size_t precisa = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
            if (i + precisa > n) break;
            size_t j = i;
            char32_t u;
            if (!leCaractereUtf8(std::string_view(buf, i + precisa), j, u)) valido = false;
            else if (u >= 0x80) acento = true;
            i = j;
        }
        guardados = valido ? n - i : 0;
        std::memmove(buf, buf + i, guardados);
    }
    converte = valido && guardados == 0 && acento;
    return true;
}

// Segunda passada: as linhas, cada uma convertida (UTF-8 bem formado não tem
// fim de linha dentro de um caractere) e acrescentada ao documento.
bool monta(int fd, size_t usados, bool converte, Documento& linhas, std::string& motivo) {
    if (lseek(fd, 0, SEEK_SET) != 0) {
        motivo = ansi(std::strerror(errno));
        return false;
    }
    linhas = Documento();
    // as linhas mostradas ocupam quase o mesmo que o arquivo (um fim de linha
    // por linha; tabulações e linhas longas crescem um pouco)
    linhas.reserva(usados + usados / 16 + 1);
    std::string parcial, convertida;
    auto emite = [&](std::string_view l) {
        if (converte && utf8ParaAnsi(l, convertida)) l = convertida;
        acrescentaLinha(linhas, l);
    };
    char buf[tamanhoBloco];
    bool pulaLF = false, primeiro = true;
    size_t resta = usados;
    while (resta > 0) {
        ssize_t r = leBloco(fd, buf, std::min(resta, tamanhoBloco));
        if (r < 0) {
            motivo = ansi(std::strerror(errno));
            return false;
        }
        if (r == 0) break;  // o arquivo encolheu entre as passadas
        resta -= static_cast<size_t>(r);
        std::string_view bloco(buf, static_cast<size_t>(r));
        size_t i = 0;
        if (primeiro && bloco.substr(0, 3) == std::string_view(marcaUtf8, 3)) i = 3;
        primeiro = false;
        while (i < bloco.size()) {
            if (pulaLF) {
                pulaLF = false;
                if (bloco[i] == '\n') {
                    ++i;
                    continue;
                }
            }
            size_t fim = bloco.find_first_of("\r\n", i);
            if (fim == std::string_view::npos) {
                parcial.append(bloco.substr(i));
                break;
            }
            if (parcial.empty()) {
                emite(bloco.substr(i, fim - i));
            } else {
                parcial.append(bloco.substr(i, fim - i));
                emite(parcial);
                parcial.clear();
            }
            pulaLF = bloco[fim] == '\r';
            i = fim + 1;
        }
    }
    if (!parcial.empty()) emite(parcial);
    if (linhas.empty()) linhas.acrescenta("");
    return true;
}

}  // namespace

Documento documentoDoTexto(std::string_view original) {
    Documento linhas;
    documentoDoTexto(textoAnsiDoArquivo(original), linhas);
    return linhas;
}
void documentoDoTexto(std::string ansi, Documento& linhas) {
    linhas = Documento();
    std::string_view conteudo = ansi;
    size_t i = 0;
    while (i < conteudo.size()) {
        size_t fim = conteudo.find_first_of("\r\n", i);
        if (fim == std::string_view::npos) fim = conteudo.size();
        acrescentaLinha(linhas, conteudo.substr(i, fim - i));
        i = fim + 1;
        if (fim + 1 < conteudo.size() && conteudo[fim] == '\r' && conteudo[fim + 1] == '\n') ++i;
    }
    if (linhas.empty()) linhas.acrescenta("");
}

std::vector<std::string> linhasDoTexto(std::string_view original) { return documentoDoTexto(original).linhas(); }

bool leArquivoTexto(const std::string& caminhoHost, std::vector<std::string>& linhas, std::string& motivo) {
    Documento d;
    if (!leArquivoDocumento(caminhoHost, d, motivo)) return false;
    linhas = d.linhas();
    return true;
}

bool leArquivoDocumento(const std::string& caminhoHost, Documento& linhas, std::string& motivo) {
    // sem bloquear: um FIFO não prende o programa
    int fd = open(caminhoHost.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        int e = errno;
        motivo = e == ENOENT    ? ansi("o arquivo não existe")
                 : e == EACCES ? ansi("sem permissão para ler o arquivo")
                               : ansi(std::strerror(e));
        return false;
    }
    struct stat st;
    bool ok = fstat(fd, &st) == 0;
    if (ok && S_ISDIR(st.st_mode)) motivo = ansi("é uma pasta, não um arquivo");
    else if (ok && !S_ISREG(st.st_mode)) motivo = ansi("não é um arquivo comum");
    else if (ok && st.st_size > maximoArquivo) motivo = ansi("é grande demais para mostrar (mais de 64 MB)");
    if (!ok || !motivo.empty()) {
        if (motivo.empty()) motivo = ansi(std::strerror(errno));
        close(fd);
        return false;
    }
    size_t usados = 0;
    bool converte = false;
    bool leu = examina(fd, usados, converte, motivo) && monta(fd, usados, converte, linhas, motivo);
    close(fd);
    return leu;
}

