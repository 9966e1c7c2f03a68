// estacoesSalvas: os favoritos e os recentes em M3U estendido, lidos de
// qualquer tocador e gravados inteiros ou nada.
#include "automation/estacoesSalvas.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <unordered_set>

#include "automation/midiaListas.h"
#include "platform/caminhos/caminhos.h"
#include "platform/texto/texto.h"

namespace {

// Um temporário que sobrou de uma gravação interrompida (o programa morto no
// meio) é apagado quando passa desta idade: um mais novo pode ser de outro
// Sintoniza gravando agora.
constexpr time_t idadeTemporarioVelho = 3600;
constexpr size_t maiorUuid = 64;

// --- o formato ---------------------------------------------------------------------

bool ehControle(unsigned char c) { return c < 0x20 || c == 0x7F; }

// ANSI limpo: controles e os cinco códigos sem caractere viram brancos; sem
// brancos dos lados.
std::string limpaAnsi(std::string_view s) {
    std::string r(s);
    for (char& c : r) {
        unsigned char u = static_cast<unsigned char>(c);
        if (ehControle(u) || u == 0x81 || u == 0x8D || u == 0x8F || u == 0x90 || u == 0x9D) c = ' ';
    }
    return apara(r);
}

size_t tamanhoUtf8(unsigned char c) {
    if ((c & 0xE0) == 0xC0) return 2;
    if ((c & 0xF0) == 0xE0) return 3;
    if ((c & 0xF8) == 0xF0) return 4;
    return 1;
}

// Endereço UTF-8 -> ANSI. Num endereço da rede, um caractere que o
// Windows-1252 não tem vai como %XX dos seus bytes, que é o mesmo endereço
// para o servidor; num caminho, a letra mais próxima.
std::string enderecoDeUtf8(std::string_view u) {
    const bool rede = ehRede(u);
    std::string r;
    for (size_t i = 0; i < u.size();) {
        size_t n = std::min(tamanhoUtf8(static_cast<unsigned char>(u[i])), u.size() - i);
        std::string_view cp = u.substr(i, n);
        bool c1 = n == 2 && static_cast<unsigned char>(cp[0]) == 0xC2 && static_cast<unsigned char>(cp[1]) < 0xA0;
        std::string a;
        if (rede && n > 1 && !c1 && utf8ParaAnsi(cp, a) && a == "?") {
            for (unsigned char b : cp) {
                char x[4];
                std::snprintf(x, sizeof x, "%%%02X", b);
                r += x;
            }
        } else {
            r += utf8ParaAnsiAproximado(cp);
        }
        i += n;
    }
    return limpaAnsi(r);
}

std::string textoDe(std::string_view s, bool utf8) { return limpaAnsi(utf8 ? utf8ParaAnsiAproximado(s) : s); }

bool comecaSemCaixa(std::string_view linha, std::string_view prefixo) {
    return linha.size() >= prefixo.size() && maiusculas(linha.substr(0, prefixo.size())) == prefixo;
}

// O nome de "#EXTINF:duração atributos,Nome": o que vem depois da primeira
// vírgula fora de aspas (vazio sem vírgula).
std::string_view nomeDoExtinf(std::string_view resto) {
    bool aspas = false;
    for (size_t i = 0; i < resto.size(); ++i) {
        if (resto[i] == '"') aspas = !aspas;
        else if (resto[i] == ',' && !aspas) return resto.substr(i + 1);
    }
    return {};
}

// Começa como um endereço: esquema://, um caminho absoluto ou relativo, ou
// um drive do Windows.
bool pareceEndereco(std::string_view e) {
    if (e.empty()) return false;
    if (e[0] == '/' || e[0] == '\\' || e[0] == '~' || e[0] == '.') return true;
    if (e.size() >= 3 && std::isalpha(static_cast<unsigned char>(e[0])) && e[1] == ':' &&
        (e[2] == '\\' || e[2] == '/'))
        return true;
    size_t i = 0;
    while (i < e.size() && (std::isalnum(static_cast<unsigned char>(e[i])) || e[i] == '+' || e[i] == '-' ||
                            e[i] == '.'))
        ++i;
    return i > 0 && std::isalpha(static_cast<unsigned char>(e[0])) && e.substr(i, 3) == "://";
}

bool uuidValido(std::string_view u) {
    if (u.empty() || u.size() > maiorUuid) return false;
    for (unsigned char c : u)
        if (!std::isxdigit(c) && c != '-') return false;
    return true;
}

size_t posicaoDe(const std::vector<EstacaoSalva>& v, const std::string& endereco) {
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].endereco == endereco) return i;
    return std::string::npos;
}

// Uma rádio como fica numa lista: textos limpos, sem nome o endereço, só um
// uuid válido.
EstacaoSalva normalizada(const EstacaoSalva& e) {
    EstacaoSalva r{limpaAnsi(e.nome), limpaAnsi(e.endereco), uuidValido(e.uuid) ? e.uuid : std::string()};
    if (r.nome.empty()) r.nome = r.endereco;
    return r;
}

// --- os arquivos -------------------------------------------------------------------

// O que identifica o arquivo lido: mudou qualquer um, ele é relido.
struct Identidade {
    bool existe = false;
    dev_t dispositivo = 0;
    ino_t inode = 0;
    off_t tamanho = 0;
    timespec modificado{}, mudado{};
    bool operator==(const Identidade& o) const {
        return existe == o.existe && dispositivo == o.dispositivo && inode == o.inode && tamanho == o.tamanho &&
               modificado.tv_sec == o.modificado.tv_sec && modificado.tv_nsec == o.modificado.tv_nsec &&
               mudado.tv_sec == o.mudado.tv_sec && mudado.tv_nsec == o.mudado.tv_nsec;
    }
};

Identidade identidadeDe(const struct stat& st) {
    Identidade i;
    i.existe = true;
    i.dispositivo = st.st_dev;
    i.inode = st.st_ino;
    i.tamanho = st.st_size;
    i.modificado = st.st_mtim;
    i.mudado = st.st_ctim;
    return i;
}

struct Lista {
    const char* arquivo;    // nome na pasta
    const char* descricao;  // "A lista de ...", para os textos falados
    size_t maximo;
    std::vector<EstacaoSalva> itens{};
    bool carregada = false;
    Identidade vista{};         // o arquivo como estava quando foi lido ou gravado
    bool bloqueada = false;     // ilegível e não pôde ser posta de lado: nada se grava
    bool avisada = false;       // o aviso de ilegível já foi dado nesta execução
    bool falhaAvisada = false;  // o de gravação também
};

Lista listaFavoritos{"favoritos.m3u", "A lista de favoritos", maximoEstacoesLista};
Lista listaRecentes{"recentes.m3u", "A lista de rádios recentes", maximoRecentes};
std::string avisos;  // ANSI, à espera de quem chama

std::string pastaListas() { return pastaXdg("XDG_DATA_HOME", ".local/share") + "/sintoniza"; }
std::string caminhoDe(const Lista& l) { return pastaListas() + "/" + l.arquivo; }

// Junta o aviso (ANSI) aos que esperam, uma vez só.
void avisa(bool& dado, const std::string& texto) {
    if (dado || texto.empty()) return;
    dado = true;
    if (!avisos.empty()) avisos += ' ';
    avisos += texto;
}

enum class Leitura { ausente, lida, ilegivel };

// Lê o arquivo inteiro (até o limite). Ilegível: não é arquivo comum, não
// abre, passa do limite ou falha no meio.
Leitura leArquivo(const std::string& caminho, std::string& conteudo, Identidade& id) {
    // sem esperar: um cano no lugar da lista não trava o programa
    int fd = open(caminho.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return (errno == ENOENT || errno == ENOTDIR) ? Leitura::ausente : Leitura::ilegivel;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > static_cast<off_t>(maiorArquivoLista)) {
        close(fd);
        return Leitura::ilegivel;
    }
    id = identidadeDe(st);
    conteudo.clear();
    char buf[64 * 1024];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || conteudo.size() + static_cast<size_t>(n) > maiorArquivoLista) {
            close(fd);
            return Leitura::ilegivel;
        }
        if (n == 0) break;
        conteudo.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return Leitura::lida;
}

// Renomeia para .ilegivel, .ilegivel.2, ...: nunca por cima de outro arquivo.
bool poeDeLado(const std::string& caminho, std::string& nomeGuardado) {
    for (int n = 1; n <= 1000; ++n) {
        std::string alvo = caminho + ".ilegivel" + (n > 1 ? "." + std::to_string(n) : "");
        int r = renameat2(AT_FDCWD, caminho.c_str(), AT_FDCWD, alvo.c_str(), RENAME_NOREPLACE);
        if (r != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // o sistema de arquivos não sabe renomear sem substituir
            struct stat st;
            if (lstat(alvo.c_str(), &st) == 0) continue;
            r = rename(caminho.c_str(), alvo.c_str());
        }
        if (r == 0) {
            nomeGuardado = alvo.substr(alvo.rfind('/') + 1);
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

bool ehTemporarioDe(const std::string& nome, const std::string& arquivo) {
    std::string prefixo = "." + arquivo + ".";
    return nome.size() > prefixo.size() && nome.compare(0, prefixo.size(), prefixo) == 0;
}

void apagaTemporariosVelhos(const Lista& l) {
    std::string pasta = pastaListas();
    DIR* d = opendir(pasta.c_str());
    if (!d) return;
    time_t agora = time(nullptr);
    while (dirent* e = readdir(d)) {
        std::string nome = e->d_name;
        if (!ehTemporarioDe(nome, l.arquivo)) continue;
        std::string c = pasta + "/" + nome;
        struct stat st;
        if (lstat(c.c_str(), &st) == 0 && S_ISREG(st.st_mode) && agora - st.st_mtime > idadeTemporarioVelho)
            unlink(c.c_str());
    }
    closedir(d);
}

// Traz a lista para a memória quando ainda não veio ou o arquivo mudou.
void sincroniza(Lista& l) {
    const std::string caminho = caminhoDe(l);
    if (!l.carregada) apagaTemporariosVelhos(l);
    Identidade agora;
    struct stat st;
    if (stat(caminho.c_str(), &st) == 0) agora = identidadeDe(st);
    else if (errno != ENOENT && errno != ENOTDIR) agora.existe = true;  // está lá, mas não se alcança
    if (l.carregada && agora == l.vista) return;
    l.carregada = true;
    l.bloqueada = false;
    l.itens.clear();
    l.vista = Identidade{};
    if (!agora.existe) return;
    std::string conteudo;
    Identidade lida;
    Leitura r = leArquivo(caminho, conteudo, lida);
    if (r == Leitura::ausente) return;
    std::vector<EstacaoSalva> itens{};
    if (r == Leitura::lida && leListaM3u(conteudo, itens, l.maximo)) {
        l.itens = std::move(itens);
        l.vista = lida;
        return;
    }
    std::string guardada;
    if (poeDeLado(caminho, guardada)) {
        avisa(l.avisada, ansi(std::string(l.descricao) + " não pôde ser lida e foi guardada como " + guardada + "."));
    } else {
        l.bloqueada = true;
        l.vista = agora;
        avisa(l.avisada, ansi(std::string(l.descricao) + " não pôde ser lida e ficou como estava."));
    }
}

std::string erroDeGravacao(const Lista& l, int erro) {
    std::string d = l.descricao;
    d[0] = 'a';
    std::string motivo = ".";
    if (erro == ENOSPC || erro == EDQUOT || erro == EFBIG) motivo = ": o disco está cheio.";
    else if (erro == EACCES || erro == EPERM || erro == EROFS) motivo = ": sem permissão para gravar.";
    return ansi("Não foi possível gravar " + d + motivo);
}

bool criaPastas(const std::string& pasta) {
    for (size_t p = pasta.find('/', 1); p != std::string::npos; p = pasta.find('/', p + 1))
        mkdir(pasta.substr(0, p).c_str(), 0700);
    if (mkdir(pasta.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    if (stat(pasta.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

bool escreveTudo(int fd, const std::string& texto) {
    size_t feito = 0;
    while (feito < texto.size()) {
        ssize_t n = write(fd, texto.data() + feito, texto.size() - feito);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        feito += static_cast<size_t>(n);
    }
    return true;
}

// O temporário novo ao lado do destino (criado com a máscara do usuário).
int criaTemporario(const std::string& destino, std::string& temporario) {
    size_t barra = destino.rfind('/');
    std::string base = "." + destino.substr(barra + 1) + ".";
    std::mt19937 sorteio(std::random_device{}());
    for (int tentativa = 0; tentativa < 100; ++tentativa) {
        char sufixo[16];
        std::snprintf(sufixo, sizeof sufixo, "%06x", static_cast<unsigned>(sorteio() & 0xFFFFFF));
        temporario = destino.substr(0, barra + 1) + base + sufixo;
        int fd = open(temporario.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Grava a lista inteira ou nada. Com sucesso, a lista na memória é a nova.
bool grava(Lista& l, std::vector<EstacaoSalva> novo, std::string& erro) {
    std::string d = l.descricao;
    if (l.bloqueada) {
        erro = ansi(d + " não pôde ser lida; para não perdê-la, nada foi gravado.");
        return false;
    }
    const std::string texto = textoListaM3u(novo);
    if (texto.size() > maiorArquivoLista) {
        erro = ansi(d + " ficou grande demais e não foi gravada.");
        return false;
    }
    const std::string caminho = caminhoDe(l);
    if (!criaPastas(pastaListas())) {
        erro = erroDeGravacao(l, errno);
        return false;
    }
    // um link simbólico fica link: grava-se o arquivo para onde ele aponta
    std::string destino = caminho;
    struct stat st;
    char real[PATH_MAX];
    if (lstat(caminho.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && realpath(caminho.c_str(), real)) destino = real;
    std::string temporario;
    int fd = criaTemporario(destino, temporario);
    if (fd < 0) {
        erro = erroDeGravacao(l, errno);
        return false;
    }
    bool ok = true;
    if (stat(destino.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ok = fchmod(fd, st.st_mode & 0777) == 0;
    ok = ok && escreveTudo(fd, texto) && fsync(fd) == 0;
    int e = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        e = errno;
    }
    if (ok && rename(temporario.c_str(), destino.c_str()) != 0) {
        ok = false;
        e = errno;
    }
    if (!ok) {
        unlink(temporario.c_str());
        erro = erroDeGravacao(l, e);
        return false;
    }
    // o rename só fica no disco com a pasta
    std::string pasta = destino.substr(0, destino.rfind('/'));
    int dfd = open(pasta.empty() ? "/" : pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    l.itens = std::move(novo);
    l.carregada = true;
    l.vista = stat(caminho.c_str(), &st) == 0 ? identidadeDe(st) : Identidade{};
    return true;
}

}  // namespace

bool leListaM3u(std::string_view c, std::vector<EstacaoSalva>& estacoes, size_t maximo) {
    estacoes.clear();
    if (c.find('\0') != std::string_view::npos) return false;
    if (c.substr(0, 3) == "\xEF\xBB\xBF") c.remove_prefix(3);
    // só ASCII é o mesmo texto nas duas leituras
    const bool utf8 = ehUtf8ComAcentos(c);
    std::unordered_set<std::string> vistos;
    std::string_view nome, uuid;
    bool comNome = false, lixo = false, comEndereco = false;
    size_t i = 0;
    while (i < c.size() && estacoes.size() < maximo) {
        size_t fim = c.find_first_of("\r\n", i);
        if (fim == std::string_view::npos) fim = c.size();
        const std::string_view crua = c.substr(i, fim - i);
        const std::string_view linha = aparaVista(crua);
        i = fim;
        if (i < c.size() && c[i] == '\r') {
            ++i;
            if (i < c.size() && c[i] == '\n') ++i;
        } else if (i < c.size()) {
            ++i;
        }
        if (linha.empty()) continue;
        if (linha[0] == '#') {
            if (comecaSemCaixa(linha, "#EXTINF:")) {
                nome = nomeDoExtinf(linha.substr(8));
                comNome = true;
            } else if (comecaSemCaixa(linha, "#RADIOBROWSERUUID:")) {
                uuid = aparaVista(linha.substr(18));
            }
            continue;
        }
        EstacaoSalva e;
        e.endereco = utf8 ? enderecoDeUtf8(linha) : limpaAnsi(linha);
        e.nome = comNome ? textoDe(nome, utf8) : std::string();
        if (uuidValido(uuid)) e.uuid = std::string(uuid);
        nome = uuid = {};
        comNome = false;
        // uma linha com controles que nem parece endereço é lixo (um pedaço de
        // binário), não uma rádio; os controles de um endereço viram brancos
        bool comControle = false;
        for (unsigned char b : crua) comControle = comControle || (ehControle(b) && b != '\t');
        if (comControle && !pareceEndereco(e.endereco)) {
            lixo = true;
            continue;
        }
        if (e.endereco.empty()) continue;
        if (e.nome.empty()) e.nome = e.endereco;
        comEndereco = comEndereco || pareceEndereco(e.endereco);
        if (vistos.insert(e.endereco).second) estacoes.push_back(std::move(e));
    }
    // lixo e nada com cara de endereço: não é uma lista (um binário)
    if (lixo && !comEndereco) {
        estacoes.clear();
        return false;
    }
    return true;
}

std::string textoListaM3u(const std::vector<EstacaoSalva>& estacoes) {
    std::string t = "#EXTM3U\n";
    for (const auto& e : estacoes) {
        t += "#EXTINF:-1," + ansiParaUtf8(e.nome.empty() ? e.endereco : e.nome) + "\n";
        if (!e.uuid.empty()) t += "#RADIOBROWSERUUID:" + e.uuid + "\n";
        t += ansiParaUtf8(e.endereco) + "\n";
    }
    return t;
}

std::string arquivoFavoritos() { return caminhoDe(listaFavoritos); }
std::string arquivoRecentes() { return caminhoDe(listaRecentes); }

const std::vector<EstacaoSalva>& favoritos() {
    sincroniza(listaFavoritos);
    return listaFavoritos.itens;
}

const std::vector<EstacaoSalva>& recentes() {
    sincroniza(listaRecentes);
    return listaRecentes.itens;
}

bool ehFavorita(const std::string& endereco) {
    std::string e = limpaAnsi(endereco);
    return !e.empty() && posicaoDe(favoritos(), e) != std::string::npos;
}

MudancaFavoritos alternaFavorito(const EstacaoSalva& estacao) {
    MudancaFavoritos r;
    EstacaoSalva e = normalizada(estacao);
    if (e.endereco.empty()) {
        r.erro = ansi("A rádio não tem endereço.");
        return r;
    }
    std::vector<EstacaoSalva> novo = favoritos();
    size_t i = posicaoDe(novo, e.endereco);
    r.acrescentada = i == std::string::npos;
    if (!r.acrescentada) {
        novo.erase(novo.begin() + static_cast<std::ptrdiff_t>(i));
    } else if (novo.size() >= maximoEstacoesLista) {
        r.erro = ansi("A lista de favoritos está cheia.");
        return r;
    } else {
        novo.push_back(std::move(e));
    }
    r.gravou = grava(listaFavoritos, std::move(novo), r.erro);
    return r;
}

bool tiraFavorito(size_t posicao, std::string& erro) {
    erro.clear();
    if (!listaFavoritos.carregada) sincroniza(listaFavoritos);
    if (posicao >= listaFavoritos.itens.size()) {
        erro = ansi("Não há favorito nessa posição.");
        return false;
    }
    // a rádio que quem chama viu; depois, a lista como está no disco agora
    const std::string endereco = listaFavoritos.itens[posicao].endereco;
    std::vector<EstacaoSalva> novo = favoritos();
    size_t i = posicaoDe(novo, endereco);
    if (i == std::string::npos) return true;  // já tinha saído
    novo.erase(novo.begin() + static_cast<std::ptrdiff_t>(i));
    return grava(listaFavoritos, std::move(novo), erro);
}

void tocouEstacao(const EstacaoSalva& estacao) {
    EstacaoSalva e = normalizada(estacao);
    if (e.endereco.empty()) return;
    const bool semNome = limpaAnsi(estacao.nome).empty();
    std::vector<EstacaoSalva> novo{e};
    for (const auto& r : recentes()) {
        if (r.endereco != e.endereco) {
            novo.push_back(r);
            continue;
        }
        // a mesma rádio de antes: o que ela já tinha e agora não veio fica
        if (semNome) novo[0].nome = r.nome;
        if (novo[0].uuid.empty()) novo[0].uuid = r.uuid;
    }
    if (novo.size() > maximoRecentes) novo.resize(maximoRecentes);
    std::string erro;
    if (!grava(listaRecentes, std::move(novo), erro)) avisa(listaRecentes.falhaAvisada, erro);
}

std::string avisoPendente() {
    sincroniza(listaFavoritos);
    sincroniza(listaRecentes);
    std::string a;
    a.swap(avisos);
    return a;
}

void reiniciaEstacoesSalvas() {
    for (Lista* l : {&listaFavoritos, &listaRecentes}) {
        l->itens.clear();
        l->carregada = l->bloqueada = l->avisada = l->falhaAvisada = false;
        l->vista = Identidade{};
    }
    avisos.clear();
}
