// gravacao: a gravação da rádio sobre a cópia do tocador de mídia. Aqui se
// escolhem a pasta e o nome do arquivo (nunca por cima de um que existe) e se
// fazem as frases; a duração dita é a do próprio fluxo gravado (a soma dos
// quadros, ou as posições das páginas Ogg), e o relógio só quando o fluxo
// não a dá.
#include "automation/gravacao.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>

#include "automation/midia.h"
#include "automation/radio.h"
#include "platform/caminhos/caminhos.h"
#include "platform/registro/registro.h"
#include "platform/relogio/relogio.h"
#include "platform/saida/saida.h"
#include "platform/texto/texto.h"

namespace {

constexpr size_t maximoNome = 100;
constexpr size_t maximoAvisos = 16;
constexpr int maximoRepetidos = 99;  // "NOME ... (2).mp3" até "(99)"

struct Gravacao {
    int midia = 0;
    std::string caminho;   // UTF-8
    std::string pasta;     // curta, ANSI
    int64_t inicioMs = 0;
};
Gravacao atual;
bool ligada = false;
std::deque<RetornoGravacao> avisos;

std::string pastaPessoal() {
    const char* h = std::getenv("HOME");
    return h && *h ? h : "/tmp";
}

std::string semBarraFinal(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

// Uma linha XDG_MUSIC_DIR="..." de user-dirs.dirs: "$HOME/..." ou um caminho
// absoluto, entre aspas, a barra invertida valendo o caractere seguinte.
// Vazio quando a linha é de outra chave, malformada, ou "$HOME" (desligada).
std::string musicaDaLinha(std::string_view l) {
    constexpr std::string_view chave = "XDG_MUSIC_DIR";
    l = aparaVista(l);
    if (l.substr(0, chave.size()) != chave) return "";
    l = aparaVista(l.substr(chave.size()));
    if (l.empty() || l[0] != '=') return "";
    l = aparaVista(l.substr(1));
    if (l.empty() || l[0] != '"') return "";
    l.remove_prefix(1);
    bool relativa = l.substr(0, 5) == "$HOME" && (l.size() == 5 || l[5] == '/' || l[5] == '"');
    if (relativa) l.remove_prefix(5);
    else if (l.empty() || l[0] != '/') return "";
    std::string v;
    bool fechou = false;
    for (size_t i = 0; i < l.size() && !fechou; ++i) {
        if (l[i] == '\\' && i + 1 < l.size()) v += l[++i];
        else if (l[i] == '"') fechou = true;
        else v += l[i];
    }
    v = semBarraFinal(v);
    if (!fechou || (relativa && (v.empty() || v == "/"))) return "";
    return relativa ? pastaPessoal() + v : v;
}

// A pasta curta para dizer: relativa à pasta pessoal quando está nela.
std::string pastaFalada(const std::string& pasta) {
    std::string casa = semBarraFinal(pastaPessoal()) + "/";
    std::string p = pasta.rfind(casa, 0) == 0 ? pasta.substr(casa.size()) : pasta;
    std::string a;
    return utf8ParaAnsi(p, a) ? a : utf8ParaAnsiAproximado(p);
}

// Cria o arquivo novo "base AAAA-MM-DD HHhMM.ext" (ou com " (2)"... quando
// já existe) na pasta; -1 quando não dá. O_EXCL: nunca por cima de um
// arquivo, nem através de um link que esteja no lugar.
int criaArquivo(const std::string& pasta, const std::string& baseAnsi, const char* extensao, std::string& caminho) {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char data[32];
    std::strftime(data, sizeof data, " %Y-%m-%d %Hh%M", &local);
    std::string base = pasta + "/" + ansiParaUtf8(baseAnsi) + data;
    for (int i = 1; i <= maximoRepetidos; ++i) {
        caminho = base + (i > 1 ? " (" + std::to_string(i) + ")" : "") + "." + extensao;
        int fd = open(caminho.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool discoCheio(int erro) { return erro == ENOSPC || erro == EDQUOT || erro == EFBIG; }

// O fim de uma gravação: o que ficou e a frase.
RetornoGravacao conclui(const CopiaMidia& c) {
    RetornoGravacao r;
    r.caminho = atual.caminho;
    r.pasta = atual.pasta;
    r.bytes = c.bytes;
    r.duracaoMs = c.duracaoMs > 0 || c.bytes == 0 ? c.duracaoMs : relogioMs() - atual.inicioMs;
    r.falhaDeEscrita = c.erroEscrita != 0;
    ligada = false;
    atual = {};
    std::string antes;
    if (r.falhaDeEscrita)
        antes = ansi(discoCheio(c.erroEscrita) ? "Disco cheio: a gravação parou. "
                                               : "Erro ao gravar no disco: a gravação parou. ");
    registra("gravacao", "fim: " + std::to_string(r.bytes) + " bytes, " + std::to_string(r.duracaoMs) + " ms" +
                             (r.falhaDeEscrita ? std::string(", erro ") + std::strerror(c.erroEscrita) : ""));
    if (c.bytes == 0) {
        unlink(r.caminho.c_str());
        r.frase = antes + ansi("Nada foi gravado.");
        return r;
    }
    r.ok = true;
    r.frase = antes + ansi("Gravação salva: ") + duracaoFalada(r.duracaoMs) + ", em " + r.pasta + ".";
    return r;
}

// A cópia terminou sem terminaGravacao (o disco, a rádio): vira aviso.
void aoFimCopia(int id, const CopiaMidia& c) {
    if (!ligada || id != atual.midia) return;
    if (avisos.size() >= maximoAvisos) avisos.pop_front();
    avisos.push_back(conclui(c));
}

void limpa() { avisos.clear(); }

RetornoGravacao recusa(const char* fraseUtf8) {
    RetornoGravacao r;
    r.frase = ansi(fraseUtf8);
    return r;
}

}  // namespace

std::string pastaGravacoes() {
    std::ifstream f(pastaXdg("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs");
    std::string linha, musica;
    while (std::getline(f, linha))
        if (std::string m = musicaDaLinha(linha); !m.empty()) musica = m;
    if (musica.empty()) musica = semBarraFinal(pastaPessoal()) + "/Music";
    return musica + "/Sintoniza";
}

std::string nomeParaArquivo(const std::string& nomeAnsi) {
    std::string r;
    for (unsigned char ch : nomeAnsi) {
        bool recusado = ch < 32 || ch == 127 || std::strchr("/\\:*?\"<>|", ch);
        char c = recusado ? ' ' : static_cast<char>(ch);
        if (c == ' ' && (r.empty() || r.back() == ' ')) continue;
        r += c;
    }
    auto aparaPontas = [&r] {
        while (!r.empty() && (r.back() == ' ' || r.back() == '.')) r.pop_back();
        size_t i = r.find_first_not_of(" .");
        r.erase(0, i == std::string::npos ? r.size() : i);
    };
    aparaPontas();
    if (r.size() > maximoNome) {
        r.resize(maximoNome);
        aparaPontas();
    }
    return r.empty() ? ansi("Rádio") : r;
}

std::string duracaoFalada(int64_t ms) {
    auto conta = [](int64_t n, const char* um, const char* varios) {
        return std::to_string(n) + " " + (n == 1 ? um : varios);
    };
    int64_t s = ms / 1000;
    if (s < 1) return "menos de 1 segundo";
    if (s < 60) return conta(s, "segundo", "segundos");
    int64_t minutos = s / 60;
    if (minutos < 60) return conta(minutos, "minuto", "minutos");
    std::string r = conta(minutos / 60, "hora", "horas");
    if (minutos % 60) r += " e " + conta(minutos % 60, "minuto", "minutos");
    return r;
}

RetornoGravacao iniciaGravacao() {
    if (ligada) return recusa("A gravação já está ligada.");
    int id = midiaDaRadio();
    if (!id || !radioAtiva()) return recusa("Nenhuma rádio tocando.");
    FormatoCodificado formato = formatoCodificadoMidia(id);
    if (formato == FormatoCodificado::desconhecido) return recusa("A rádio ainda não começou a tocar.");
    const char* extensao = extensaoDoFormato(formato);
    if (!*extensao) return recusa("O formato desta rádio não pode ser gravado.");
    std::string nome = apara(estacaoTocando().nome);
    if (nome.empty()) nome = apara(emissoraRadio());
    RetornoGravacao r;
    std::string pasta = pastaGravacoes();
    r.pasta = pastaFalada(pasta);
    std::error_code e;
    std::filesystem::create_directories(pasta, e);
    int fd = criaArquivo(pasta, nomeParaArquivo(nome), extensao, r.caminho);
    if (fd < 0) {
        r.frase = ansi("Não foi possível criar o arquivo da gravação em ") + r.pasta + ".";
        return r;
    }
    if (!iniciaCopiaMidia(id, fd, aoFimCopia)) {
        close(fd);
        unlink(r.caminho.c_str());
        return recusa("A gravação não pôde começar.");
    }
    static bool instalada = false;
    if (!instalada) {
        instalada = true;
        // o fim do programa termina a gravação; o arquivo fica
        aoTerminar([] { terminaGravacao(); });
        aoReiniciarMidia(limpa);
    }
    ligada = true;
    atual = {id, r.caminho, r.pasta, relogioMs()};
    registra("gravacao", "grava " + utf8ParaAnsiAproximado(r.caminho));
    r.ok = true;
    r.frase = ansi("Gravando ") + (nome.empty() ? ansi("a rádio") : nome) + ".";
    return r;
}

bool gravando() { return ligada; }

RetornoGravacao terminaGravacao() {
    if (!ligada) return recusa("Nenhuma gravação ligada.");
    return conclui(terminaCopiaMidia(atual.midia));
}

RetornoGravacao alternaGravacao() { return ligada ? terminaGravacao() : iniciaGravacao(); }

bool proximoAvisoGravacao(RetornoGravacao& aviso) {
    if (avisos.empty()) return false;
    aviso = std::move(avisos.front());
    avisos.pop_front();
    return true;
}
