// visualizador: o texto que o redato mostra e as teclas com que ele é lido.
#include "app/visualizador.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "app/escolhaNaTela.h"
#include "app/listaRadios.h"
#include "automation/estacoesSalvas.h"
#include "automation/radioFalada.h"
#include "console/OvCrt.h"
#include "console/ovEditor.h"
#include "net/diretorioAberto.h"
#include "platform/laco/laco.h"
#include "platform/teclas/codigos.h"
#include "platform/teclas/teclas.h"
#include "platform/texto/texto.h"
#include "speech/ovfala.h"

namespace {

bool branca(std::string_view s) { return aparaVista(s).empty(); }
bool ehDigito(unsigned char c) { return c >= '0' && c <= '9'; }
bool ehLetra(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 128; }

// --- o relatório ---------------------------------------------------------------------

// "N. nome": dígitos, ponto e branco; inicioNome aponta o nome.
bool ehLinhaNome(std::string_view s, size_t& inicioNome) {
    size_t i = 0;
    while (i < s.size() && ehDigito(static_cast<unsigned char>(s[i]))) ++i;
    if (i == 0 || i + 1 >= s.size() || s[i] != '.' || s[i + 1] != ' ') return false;
    inicioNome = i + 2;
    return true;
}

bool ehMarca(std::string_view s) {
    std::string_view t = aparaVista(s);
    return t == "+" || t == "-";
}

// Um registro de rádio começa na linha do nome n: vazia antes, a marca em
// n + 3 e o endereço em n + 4.
template <class Linhas>
bool ehRegistro(const Linhas& l, int n) {
    size_t x;
    int total = static_cast<int>(l.size());
    return n >= 0 && n + 4 < total && ehLinhaNome(l[static_cast<size_t>(n)], x) &&
           (n == 0 || branca(l[static_cast<size_t>(n - 1)])) && ehMarca(l[static_cast<size_t>(n + 3)]);
}

// O registro que contém a linha i e os começos de parágrafo, nas linhas de
// um vetor (a interface) ou do documento (o que o visualizador guarda).
template <class Linhas>
EstacaoRelatorio estacaoNa(const Linhas& l, int i) {
    EstacaoRelatorio e;
    // a linha vazia antes do nome já é do registro
    int candidatos[] = {i, i - 1, i - 2, i - 3, i - 4, i + 1};
    for (int n : candidatos) {
        if (!ehRegistro(l, n) || i < n - 1 || i > n + 4) continue;
        if (i == n - 1 && !branca(l[static_cast<size_t>(i)])) continue;
        size_t inicio = 0;
        std::string_view nome = l[static_cast<size_t>(n)];
        ehLinhaNome(nome, inicio);
        e.achou = true;
        e.linhaNome = n;
        e.nome = apara(nome.substr(inicio));
        e.encontrada = aparaVista(l[static_cast<size_t>(n + 3)]) == "+";
        e.endereco = apara(l[static_cast<size_t>(n + 4)]);
        return e;
    }
    return e;
}

template <class Marca, class Linhas>
std::vector<Marca> iniciosDe(const Linhas& l) {
    int n = static_cast<int>(l.size());
    std::vector<Marca> inicios(static_cast<size_t>(n), 0);
    std::vector<bool> dentro(static_cast<size_t>(n), false);  // linhas de um registro depois do nome
    for (int i = 0; i < n; ++i) {
        if (!ehRegistro(l, i)) continue;
        for (int k = i + 1; k <= i + 4; ++k) dentro[static_cast<size_t>(k)] = true;
        // o rodapé colado ao último registro começa outro parágrafo
        if (i + 5 < n && !branca(l[static_cast<size_t>(i + 5)])) inicios[static_cast<size_t>(i + 5)] = 1;
    }
    for (int i = 0; i < n; ++i) {
        size_t k = static_cast<size_t>(i);
        if (!branca(l[k]) && !dentro[k] && (i == 0 || branca(l[k - 1]))) inicios[k] = 1;
    }
    return inicios;
}


// --- palavras (como no editor de linha: dígitos, ou um caractere e as letras seguintes)

size_t fimItem(const std::string& s, size_t i) {
    if (ehDigito(static_cast<unsigned char>(s[i]))) {
        while (i < s.size() && ehDigito(static_cast<unsigned char>(s[i]))) ++i;
        return i;
    }
    ++i;
    while (i < s.size() && ehLetra(static_cast<unsigned char>(s[i]))) ++i;
    return i;
}

std::vector<size_t> iniciosItens(const std::string& s) {
    std::vector<size_t> r;
    size_t i = 0;
    for (;;) {
        while (i < s.size() && s[i] == ' ') ++i;
        if (i >= s.size()) break;
        r.push_back(i);
        i = fimItem(s, i);
    }
    return r;
}

// Uma sequência longa do mesmo sinal (uma linha de hífens) é dita como três.
std::string resumeRepeticoes(const std::string& s) {
    std::string r;
    r.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t j = i;
        while (j < s.size() && s[j] == s[i]) ++j;
        bool sinal = c != ' ' && !ehLetra(c) && !ehDigito(c);
        r.append(sinal ? std::min<size_t>(j - i, 3) : j - i, s[i]);
        i = j;
    }
    return r;
}

// --- estado do visualizador ------------------------------------------------------------

Documento umaLinhaVazia() {
    Documento d;
    d.acrescenta("");
    return d;
}

struct Estado {
    Documento linhas = umaLinhaVazia();
    std::vector<bool> inicios{true};
    std::string nome;
    int atual = 0;   // linha atual, base 0
    int coluna = 1;  // cursor na linha, base 1
    int topo = 0;    // primeira linha da página mostrada
    std::string procurado;
    bool sair = false;
};
Estado V;

// A tecla que o visualizador tomou do campo do editor.
struct TeclaTomada {
    uint8_t codigo = 0;
    bool estendida = false;
    uint8_t mods = 0;
};
TeclaTomada tomada;
bool houveTomada = false;

int total() { return V.linhas.size(); }
std::string linha(int i) { return std::string(V.linhas.linha(i)); }
int linhaNaTela() { return V.atual - V.topo + 1; }
bool frenteTexto() { return tipoFrenteAtual() == TipoConsole::texto; }

// A página que contém a linha atual; as linhas de texto seguidas de fim de
// linha, de modo que a frente texto as mostra como linhas.
void desenhaPagina() {
    limpaTela();
    int fim = std::min(total(), V.topo + linhasPagina);
    for (int i = V.topo; i < fim; ++i) {
        const std::string& l = linha(i);
        escreveTela(l.data(), std::min<size_t>(l.size(), colunasTela));
        escreveTela("\r\n", 2);
    }
}

// Linha de estado (25.ª), em cores invertidas; a frente texto não a mostra
// (lá a saída é só o fluxo do texto).
void desenhaEstado(const std::string& mensagem = {}) {
    if (frenteTexto()) return;
    std::string t = " " + V.nome + " - " + ansi("linha ") + std::to_string(V.atual + 1) + " de " +
                    std::to_string(total());
    if (!mensagem.empty()) t += " - " + mensagem;
    if (std::string tocando = nomeTocando(); !tocando.empty()) t += " - " + tocando;
    t.resize(colunasTela, ' ');
    uint8_t a = atributoTexto();
    uint8_t invertido = static_cast<uint8_t>((a >> 4) | (a << 4));
    std::vector<uint8_t> atributos(t.size(), invertido);
    escreveCelulas(1, linhasTela, t, atributos.data());
}

void vaiPara(int l, int coluna = 1) {
    V.atual = std::clamp(l, 0, total() - 1);
    V.coluna = std::max(coluna, 1);
    int topo = V.atual / linhasPagina * linhasPagina;
    if (topo != V.topo) {
        V.topo = topo;
        desenhaPagina();
    }
    desenhaEstado();
    posicionaCursor(V.coluna, linhaNaTela());
}

void falaLinha(int i) {
    const std::string& l = linha(i);
    if (branca(l)) fala("em branco");
    else fala(resumeRepeticoes(l));
}

// Espera o fim da fala (o servidor de fala volta antes); uma tecla corta.
void esperaFim() {
    while (falando()) esperaMensagem(20);
}

// --- teclas ------------------------------------------------------------------------------

void linhaAnterior() {
    if (V.atual == 0) return bip();
    vaiPara(V.atual - 1);
    falaLinha(V.atual);
}

void linhaSeguinte() {
    if (V.atual + 1 >= total()) return bip();
    vaiPara(V.atual + 1);
    falaLinha(V.atual);
}

void pagina(int sentido) {
    int alvo = V.atual + sentido * linhasPagina;
    if ((sentido < 0 && V.atual == 0) || (sentido > 0 && V.atual + 1 >= total())) return bip();
    vaiPara(alvo);
    falaLinha(V.atual);
}

// As primeiras linhas (não vazias) de um parágrafo, uma depois da outra.
void falaInicioParagrafo(int p) {
    constexpr int linhasFaladas = 3;
    int faladas = 0;
    for (int k = p; k < total() && faladas < linhasFaladas; ++k) {
        if (k > p && V.inicios[static_cast<size_t>(k)]) break;
        if (branca(linha(k))) continue;
        fala(resumeRepeticoes(linha(k)));
        ++faladas;
        if (teclaPronta()) break;
    }
}

void paragrafoSeguinte() {
    for (int k = V.atual + 1; k < total(); ++k)
        if (V.inicios[static_cast<size_t>(k)]) {
            vaiPara(k);
            falaInicioParagrafo(k);
            return;
        }
    bip();
}

int inicioAte(int k) {
    for (; k >= 0; --k)
        if (V.inicios[static_cast<size_t>(k)]) return k;
    return -1;
}

// No meio de um parágrafo: o começo dele; no começo: o parágrafo anterior.
void paragrafoAnterior() {
    int p = inicioAte(V.atual);
    int alvo = (p >= 0 && p < V.atual) ? p : (p > 0 ? inicioAte(p - 1) : -1);
    if (alvo < 0) return bip();
    vaiPara(alvo);
    falaInicioParagrafo(alvo);
}

void palavra(int sentido) {
    const std::string& l = linha(V.atual);
    std::vector<size_t> inicios = iniciosItens(l);
    size_t cursor = static_cast<size_t>(V.coluna - 1);
    long alvo = -1;
    if (sentido > 0) {
        for (size_t s : inicios)
            if (s > cursor) {
                alvo = static_cast<long>(s);
                break;
            }
    } else {
        for (auto it = inicios.rbegin(); it != inicios.rend(); ++it)
            if (*it < cursor) {
                alvo = static_cast<long>(*it);
                break;
            }
    }
    if (alvo < 0) return bip();
    size_t a = static_cast<size_t>(alvo);
    V.coluna = static_cast<int>(a) + 1;
    fala(l.substr(a, fimItem(l, a) - a));
}

void inicioOuFimLinha(bool fim) {
    const std::string& l = linha(V.atual);
    size_t ultimo = l.find_last_not_of(' ');
    if (ultimo == std::string::npos) return bip();
    size_t p = fim ? ultimo : 0;
    V.coluna = static_cast<int>(p) + 1;
    falaLetra(static_cast<uint8_t>(l[p]));
}

void posicao() {
    fala(ansi("linha ") + std::to_string(V.atual + 1) + " de " + std::to_string(total()) + ", coluna " +
         std::to_string(V.coluna));
}

// Lê da linha atual até o fim; uma tecla só para a leitura.
void leAteOFim() {
    for (int i = V.atual; i < total(); ++i) {
        if (i != V.atual) vaiPara(i);
        falaLinha(i);
        esperaFim();
        if (teclaPronta()) {
            descartaTeclas();
            return;
        }
    }
}

void procura() {
    std::string chave = chaveBusca(V.procurado);
    for (int i = V.atual; i < total(); ++i) {
        size_t inicio = i == V.atual ? static_cast<size_t>(V.coluna) : 0;
        std::string l = chaveBusca(linha(i));
        size_t p = inicio <= l.size() ? l.find(chave, inicio) : std::string::npos;
        if (p != std::string::npos) {
            vaiPara(i, static_cast<int>(p) + 1);
            falaLinha(i);
            return;
        }
    }
    std::string aviso = ansi("Não encontrado.");
    desenhaEstado(aviso);
    fala(aviso);
}

// Pede o texto na linha de estado, com o editor de linha.
void novaBusca() {
    std::string texto = V.procurado;
    posicionaCursor(1, linhasTela);
    limpaFimLinha();
    escreveSaida("Procurar: ");
    fala("Procurar");
    if (!texto.empty()) fala(texto);  // a última procura, que já vem no campo
    uint8_t fim = editaLinha(texto, 11, linhasTela, true, 255);
    // a pergunta sai da tela: a página volta inteira
    escreveTela("\r\n", 2);
    desenhaPagina();
    vaiPara(V.atual, V.coluna);
    if (fim != teclaControle::enter || texto.empty()) return;
    V.procurado = texto;
    procura();
}

void repeteBusca() {
    if (V.procurado.empty()) return novaBusca();
    procura();
}

// Enter: a rádio do registro em que o cursor está começa a tocar e segue
// tocando enquanto o usuário anda pelo texto, e depois de ele sair.
void trataEnter() {
    EstacaoRelatorio e = estacaoNa(V.linhas, V.atual);
    if (!e.achou) return fala(ansi("Nenhuma rádio nesta linha."));
    if (!e.encontrada || e.endereco.empty()) return fala(e.nome + ansi(": streaming não encontrado."));
    tocaEstacaoFalada({e.nome, e.endereco, uuidAberto(e.endereco)});
}

// Ctrl+I (Tab): o que o diretório disse da rádio do registro, dito e mostrado
// numa lista que se percorre; Esc volta ao texto.
void detalhes() {
    EstacaoRelatorio e = estacaoNa(V.linhas, V.atual);
    if (!e.achou) return fala(ansi("Nenhuma rádio nesta linha."));
    DetalhesEstacao d;
    if (!detalhesDaEstacao(e.endereco, d)) return fala(e.nome + ansi(": o diretório não deu detalhes desta rádio."));
    std::vector<std::string> frases = {e.nome};
    for (std::string& f : frasesDosDetalhes(d, std::time(nullptr))) frases.push_back(std::move(f));
    for (const std::string& f : frases) {
        if (teclaPronta()) break;
        fala(f);
    }
    escolheNaTela(frases, 1, {}, false);
    desenhaEstado();
}

// Ctrl+D: a rádio do registro entra nos favoritos, ou sai quando já está lá.
void favorita() {
    EstacaoRelatorio e = estacaoNa(V.linhas, V.atual);
    if (!e.achou) return fala(ansi("Nenhuma rádio nesta linha."));
    if (!e.encontrada || e.endereco.empty()) return fala(e.nome + ansi(": streaming não encontrado."));
    MudancaFavoritos m = alternaFavorito({e.nome, e.endereco, uuidAberto(e.endereco)});
    if (!m.gravou) return fala(m.erro);
    fala(e.nome + ansi(m.acrescentada ? " adicionada aos favoritos." : " retirada dos favoritos."));
}

void trata(const TeclaTomada& t) {
    if (t.estendida) {
        switch (t.codigo) {
            case teclaEstendida::acima: return linhaAnterior();
            case teclaEstendida::abaixo: return linhaSeguinte();
            case teclaEstendida::paginaAcima: return pagina(-1);
            case teclaEstendida::paginaAbaixo: return pagina(1);
            case teclaEstendida::ctrlInicio: vaiPara(0); return falaLinha(V.atual);
            case teclaEstendida::ctrlFim: vaiPara(total() - 1); return falaLinha(V.atual);
            case teclaEstendida::ctrlAcima: return paragrafoAnterior();
            case teclaEstendida::ctrlAbaixo: return paragrafoSeguinte();
            case teclaEstendida::ctrlEsquerda: return palavra(-1);
            case teclaEstendida::ctrlDireita: return palavra(1);
            case teclaEstendida::inicio: return inicioOuFimLinha(false);
            case teclaEstendida::fim: return inicioOuFimLinha(true);
            case teclaEstendida::f3:
            case teclaEstendida::ctrlF5: return repeteBusca();
            case teclaEstendida::f5: return novaBusca();
            case teclaEstendida::apaga:
            case teclaEstendida::shiftInsere: return bip();  // só leitura: nada se apaga nem se cola
            default: return;
        }
    }
    switch (t.codigo) {
        case teclaControle::enter: return trataEnter();
        case teclaControle::esc: V.sair = true; return;
        case teclaControle::ctrl('F'): return novaBusca();
        case teclaControle::ctrl('D'): return favorita();
        case teclaControle::ctrl('O'): return dizOQueToca();
        case teclaControle::tab: return detalhes();
        case teclaControle::ctrl('K'):
        case teclaControle::ctrl('L'): return posicao();
        case teclaControle::ctrl('P'):
            // com a rádio tocando a tecla é dela (e não chega aqui)
            if (!paraRadioFalada()) fala(ansi("Nenhuma rádio tocando."));
            return;
        case teclaControle::ctrl('T'):
        case '+': return leAteOFim();
        case teclaControle::retrocesso:
        case teclaControle::ctrl('V'): return bip();
        default: return;
    }
}

// Quais teclas o visualizador toma do campo do editor; as outras ficam com ele.
bool tomaTecla(uint8_t codigo, bool estendida, uint8_t mods) {
    bool quer = false;
    bool shift = mods & modShift;
    if (estendida) {
        switch (codigo) {
            case teclaEstendida::acima: case teclaEstendida::abaixo:
            case teclaEstendida::paginaAcima: case teclaEstendida::paginaAbaixo:
            case teclaEstendida::ctrlInicio: case teclaEstendida::ctrlFim:
            case teclaEstendida::ctrlAcima: case teclaEstendida::ctrlAbaixo:
            case teclaEstendida::f3: case teclaEstendida::f5: case teclaEstendida::ctrlF5:
            case teclaEstendida::apaga: case teclaEstendida::shiftInsere:
                quer = true;
                break;
            case teclaEstendida::ctrlEsquerda: case teclaEstendida::ctrlDireita:
            case teclaEstendida::inicio: case teclaEstendida::fim:
                quer = !shift;  // com Shift: a seleção do editor
                break;
            default:
                break;
        }
    } else {
        switch (codigo) {
            case teclaControle::enter: case teclaControle::esc:
            case teclaControle::ctrl('F'): case teclaControle::ctrl('K'): case teclaControle::ctrl('L'):
            case teclaControle::ctrl('D'): case teclaControle::ctrl('O'): case teclaControle::tab:
            case teclaControle::ctrl('P'): case teclaControle::ctrl('T'): case '+':
            case teclaControle::retrocesso: case teclaControle::ctrl('V'):
                quer = true;
                break;
            default:
                break;
        }
    }
    if (quer) {
        tomada = {codigo, estendida, mods};
        houveTomada = true;
    }
    return quer;
}

}  // namespace

EstacaoRelatorio estacaoNaLinha(const std::vector<std::string>& l, int i) { return estacaoNa(l, i); }
std::vector<char> iniciosParagrafo(const std::vector<std::string>& l) { return iniciosDe<char>(l); }

// --- o visualizador ----------------------------------------------------------------------

void defineTexto(std::vector<std::string> linhas, const std::string& nome) {
    if (linhas.empty()) linhas.emplace_back();
    defineDocumento(Documento(linhas), nome);
}

void defineDocumento(Documento linhas, const std::string& nome) {
    if (linhas.empty()) linhas.acrescenta("");
    V.inicios = iniciosDe<bool>(linhas);
    V.linhas = std::move(linhas);
    V.nome = nome;
    V.atual = 0;
    V.coluna = 1;
    V.topo = 0;
}

void visualiza() {
    V.sair = false;
    defineAoMudarRadio([] { desenhaEstado(); });
    TomaTecla teclasAntes = defineTeclasDoEditor(teclaListaRadios);
    V.topo = V.atual / linhasPagina * linhasPagina;
    desenhaPagina();
    vaiPara(V.atual, V.coluna);
    falaLinha(V.atual);
    while (!V.sair) {
        int cursor = V.coluna;
        houveTomada = false;
        const std::string& l = linha(V.atual);
        uint8_t fim = percorreCampo(l, 1, linhaNaTela(), colunasTela, std::max<int>(1, static_cast<int>(l.size())),
                                    cursor, tomaTecla);
        V.coluna = cursor;
        if (houveTomada) trata(tomada);
        else if (fim != 0) bip();  // tecla que nem o editor nem o visualizador usam
    }
    defineAoMudarRadio(nullptr);
    defineTeclasDoEditor(teclasAntes);
}

void trataTeclaVisualizador(uint8_t codigo, bool estendida, uint8_t mods) { trata({codigo, estendida, mods}); }

int linhaAtualVisualizador() { return V.atual; }
int colunaVisualizador() { return V.coluna; }

void reiniciaVisualizador() {
    V = Estado{};
    tomada = {};
    houveTomada = false;
}
