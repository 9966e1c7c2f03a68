// O drive C: e a tradução dos caminhos do Windows para o hospedeiro e de volta.
#include "platform/caminhos/caminhos.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/texto/texto.h"

namespace {

std::string raiz;

bool existe(const std::string& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
}

bool ehPasta(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool criaPastas(const std::string& p) {
    if (p.empty() || ehPasta(p)) return true;
    auto barra = p.find_last_of('/');
    if (barra != std::string::npos && barra > 0 && !criaPastas(p.substr(0, barra))) return false;
    return mkdir(p.c_str(), 0755) == 0 || ehPasta(p);
}

std::string raizPadrao() { return pastaXdg("XDG_DATA_HOME", ".local/share") + "/sintoniza/c"; }

std::string semBarraFinal(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// Procura um componente (UTF-8) na pasta: o nome exato, senão um que case sem
// distinção de caixa (comparado em ANSI maiúsculo).
std::string achaComponente(const std::string& pasta, const std::string& nome) {
    if (existe(pasta + "/" + nome)) return nome;
    std::string alvo;
    if (!utf8ParaAnsi(nome, alvo)) alvo = nome;
    alvo = maiusculas(alvo);
    DIR* d = opendir(pasta.empty() ? "/" : pasta.c_str());
    if (!d) return nome;
    std::string achado = nome;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        std::string a;
        if (!utf8ParaAnsi(n, a)) a = n;
        if (maiusculas(a) == alvo) {
            achado = n;
            break;
        }
    }
    closedir(d);
    return achado;
}

// O maior nome de um componente no disco (bytes UTF-8), como nos sistemas de
// arquivos do Linux.
constexpr size_t maiorNome = 255;

// Pasta atual do processo no hospedeiro.
std::string cwdHost() {
    char buf[4096];
    if (getcwd(buf, sizeof buf)) return buf;
    return "/";
}

}  // namespace

std::string pastaXdg(const char* variavel, const char* relativaAoHome) {
    const char* xdg = std::getenv(variavel);
    if (xdg && *xdg) return xdg;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/" + relativaAoHome;
}

// Componente ANSI -> nome UTF-8 no disco, sem os pontos e brancos do fim.
// Comprido demais, é encurtado para
// caber: o começo, "~", um resumo do nome inteiro (nomes diferentes continuam
// diferentes) e a extensão. O resumo ignora a caixa, como a busca dos
// componentes, então quem lê acha o que foi gravado.
std::string nomeNoDisco(std::string_view componenteAnsi) {
    // o Windows ignora pontos e brancos no fim de um componente
    std::string ansi(componenteAnsi);
    while (!ansi.empty() && (ansi.back() == '.' || ansi.back() == ' ')) ansi.pop_back();
    std::string u = ansiParaUtf8(ansi);
    if (u.size() <= maiorNome) return u;
    uint32_t h = 2166136261u;  // FNV-1a
    for (unsigned char c : maiusculas(ansi)) h = (h ^ c) * 16777619u;
    char resumo[10];
    std::snprintf(resumo, sizeof resumo, "~%08x", h);
    std::string ext;
    size_t ponto = u.rfind('.');
    if (ponto != std::string::npos && ponto > 0 && u.size() - ponto <= 16) ext = u.substr(ponto);
    size_t cabe = maiorNome - ext.size() - 9;
    // corta numa fronteira de caractere UTF-8
    while (cabe > 0 && (static_cast<unsigned char>(u[cabe]) & 0xC0) == 0x80) --cabe;
    return u.substr(0, cabe) + resumo + ext;
}

bool defineRaiz(const std::string& pastaHost) {
    std::string p = pastaHost.empty() ? raizPadrao() : pastaHost;
    if (p[0] != '/') p = cwdHost() + "/" + p;
    p = semBarraFinal(p);
    if (!criaPastas(p)) return false;
    char real[4096];
    raiz = realpath(p.c_str(), real) ? real : p;
    return true;
}

const std::string& raizC() {
    if (raiz.empty()) defineRaiz("");
    return raiz;
}

bool pareceCaminhoWindows(std::string_view t) {
    return t.size() >= 3 && ((t[0] >= 'A' && t[0] <= 'Z') || (t[0] >= 'a' && t[0] <= 'z')) && t[1] == ':' &&
           (t[2] == '\\' || t[2] == '/');
}

std::string caminhoWindows(std::string_view hostUtf8) {
    std::string host(hostUtf8);
    if (host.empty() || host[0] != '/') host = cwdHost() + "/" + host;
    const std::string& r = raizC();
    std::string resto;
    char drive;
    if (host == r || host.rfind(r + "/", 0) == 0) {
        drive = 'C';
        resto = host.substr(r.size());
    } else {
        drive = 'Z';
        resto = host;
    }
    std::string ansi;
    if (!utf8ParaAnsi(resto, ansi)) ansi = resto;
    std::string w;
    w += drive;
    w += ':';
    for (char c : ansi) w += c == '/' ? '\\' : c;
    if (w.size() == 2) w += '\\';
    while (w.size() > 3 && w.back() == '\\') w.pop_back();
    return w;
}

std::string pastaAtual() { return caminhoWindows(cwdHost()); }

std::string caminhoHost(std::string_view caminhoAnsi) {
    std::string c(caminhoAnsi);
    for (auto& ch : c) if (ch == '/') ch = '\\';
    std::string atual = pastaAtual();
    char drive;
    std::string resto;  // sempre começa em "\" (absoluto no drive)
    if (c.size() >= 2 && c[1] == ':' && ((c[0] >= 'A' && c[0] <= 'Z') || (c[0] >= 'a' && c[0] <= 'z'))) {
        drive = static_cast<char>(maiuscula(static_cast<unsigned char>(c[0])));
        resto = c.substr(2);
        if (resto.empty() || resto[0] != '\\') {
            // "C:nome": relativo à pasta atual daquele drive (só conhecemos a do drive atual)
            std::string base = (drive == atual[0]) ? atual.substr(2) : "\\";
            if (base.empty() || base.back() != '\\') base += '\\';
            resto = base + resto;
        }
    } else if (!c.empty() && c[0] == '\\') {
        drive = atual[0];
        resto = c;
    } else {
        drive = atual[0];
        std::string base = atual.substr(2);
        if (base.empty() || base.back() != '\\') base += '\\';
        resto = base + c;
    }
    std::string pasta;
    if (drive == 'C') pasta = raizC();
    else if (drive == 'Z') pasta = "";
    else return {};
    // componentes: ".", ".." e vazios tratados como o Windows faz
    std::vector<std::string> partes;
    size_t i = 0;
    while (i <= resto.size()) {
        size_t j = resto.find('\\', i);
        if (j == std::string::npos) j = resto.size();
        std::string comp = resto.substr(i, j - i);
        // caracteres de controle não cabem num nome do Windows (nem o zero,
        // que cortaria o nome no meio)
        for (unsigned char ch : comp)
            if (ch < 32) return {};
        if (comp == "..") {
            if (!partes.empty()) partes.pop_back();
        } else if (comp != "." && !nomeNoDisco(comp).empty()) {
            partes.push_back(comp);
        }
        i = j + 1;
    }
    std::string atualHost = pasta;
    for (const auto& p : partes) {
        std::string u = nomeNoDisco(p);
        atualHost += "/" + achaComponente(atualHost, u);
    }
    return atualHost.empty() ? "/" : atualHost;
}

bool trocaPasta(std::string_view caminhoAnsi) {
    std::string h = caminhoHost(caminhoAnsi);
    if (h.empty() || !ehPasta(h)) return false;
    return chdir(h.c_str()) == 0;
}

std::string pastaWindowsHost() { return caminhoHost("C:\\windows"); }

std::FILE* abreSemEsperar(const std::string& caminho, const char* modo, struct stat* info) {
    if (caminho.empty()) return nullptr;
    bool leitura = modo[0] == 'r';
    int flags = O_CLOEXEC | O_NONBLOCK;
    if (leitura) flags |= O_RDONLY;
    else flags |= O_WRONLY | O_CREAT | (modo[0] == 'a' ? O_APPEND : O_TRUNC);
    int fd = ::open(caminho.c_str(), flags, 0666);
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || (leitura && !S_ISREG(st.st_mode))) {
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* f = ::fdopen(fd, modo);
    if (!f) ::close(fd);
    else if (info) *info = st;
    return f;
}
