// OvCrt: a grade de 80 x 25, a frente que a mostra, a janela e o fim do programa.
#include "console/OvCrt.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "console/OvCrtInterno.h"
#include "console/braille.h"
#include "console/escritaFalada.h"
#include "console/ovAmplia.h"
#include "platform/ambiente/ambiente.h"
#include "platform/audio/audio.h"
#include "platform/caminhos/caminhos.h"
#include "platform/eventos/eventos.h"
#include "platform/config/config.h"
#include "platform/laco/laco.h"
#include "platform/registro/registro.h"
#include "platform/saida/saida.h"
#include "platform/teclas/teclas.h"
#include "platform/texto/texto.h"
#include "speech/telaFala.h"

namespace {

// Cells are stored row by row, so zero-based row 2, column 5 is index 2 * 80 + 5 = 165 in both
// arrays. An attribute holds the background in its high four bits and the letter colour in the low
// four.
struct EstadoTela {
    uint8_t caracteres[colunasTela * linhasTela];
    uint8_t atributos[colunasTela * linhasTela];
    int coluna = 0, linha = 0;  // coluna 80 = além da última
    uint8_t atributo = 0x0F;
    uint8_t tabelaCores[16];
    bool coresFixas = false;
    bool rolagemRapida = false;
    bool maximizada = false;
    std::string titulo;
    std::string tituloExtra;  // o que o título mostra depois do do programa (a rádio que toca)
    // trecho tocado na linha atual
    int tocadoMin = -1, tocadoMax = -1;
};

// The one screen of the process. leConfigJanela hands its arrays to the front end by address, so
// they must stay where they are while a front end lives.
EstadoTela tela;
// Owned here and null before creation, after closing, or when no front end could be opened; that
// is why each use tests it first.
std::unique_ptr<FrenteTela> frente;
TipoConsole tipoFrente = TipoConsole::texto;
TipoConsole tipoEmUso = TipoConsole::texto;  // a frente que de fato abriu
// While false, iniciaJanela takes the type from the process options instead of tipoFrente.
bool tipoEscolhido = false;
bool criada = false;
bool erroPendente = false;
ImagemRgba imagemSobreposta;
bool temImagem = false;
int imagemX = 0, imagemY = 0;

void tabelaIdentidade() {
    for (int i = 0; i < 16; ++i) tela.tabelaCores[i] = static_cast<uint8_t>(i);
}

// Paints the columns written since the last flush, then empties the range. The range carries no
// row number, so this must run before tela.linha changes.
void pintaTocado() {
    if (tela.tocadoMin >= 0 && frente) frente->pintaTrecho(tela.linha, tela.tocadoMin, tela.tocadoMax);
    tela.tocadoMin = tela.tocadoMax = -1;
}

// Widens the pending range to include col. Writing columns 5, 6 and 7 leaves 5..7, which costs one
// paint instead of three.
void toca(int col) {
    if (tela.tocadoMin < 0 || col < tela.tocadoMin) tela.tocadoMin = col;
    if (col > tela.tocadoMax) tela.tocadoMax = col;
}

// Moves down one row and leaves the column to the caller. On the last row the grid scrolls
// instead: 24 rows (1920 bytes) move up and the freed row is blanked with the current attribute.
void novaLinha() {
    pintaTocado();
    if (tela.linha < linhasTela - 1) {
        ++tela.linha;
        return;
    }
    std::memmove(tela.caracteres, tela.caracteres + colunasTela, colunasTela * (linhasTela - 1));
    std::memmove(tela.atributos, tela.atributos + colunasTela, colunasTela * (linhasTela - 1));
    std::memset(tela.caracteres + colunasTela * (linhasTela - 1), ' ', colunasTela);
    std::memset(tela.atributos + colunasTela * (linhasTela - 1), tela.atributo, colunasTela);
    if (frente) frente->rolou(tela.rolagemRapida);
}

// Lê as configurações de VIDEO (lidas direto do Ouvira.ini).
ConfigJanela leConfigJanela() {
    ConfigJanela c;
    // Start from the identity so that entries the configuration does not supply keep their own
    // index as colour.
    tabelaIdentidade();
    std::string tab = leConfig(Config::tabCores);
    size_t pos = 0;
    // Reads up to 16 comma-separated numbers and stops at the first item that does not convert.
    // With "0,4" only entries 0 and 1 are set, and 2 to 15 stay as the identity.
    for (int i = 0; i < 16 && pos <= tab.size(); ++i) {
        size_t virg = tab.find(',', pos);
        std::string item = tab.substr(pos, virg == std::string::npos ? std::string::npos : virg - pos);
        int32_t v;
        if (!textoParaInteiro(item, v)) break;
        tela.tabelaCores[i] = static_cast<uint8_t>(v);
        if (virg == std::string::npos) break;
        pos = virg + 1;
    }
    tela.coresFixas = leConfigSim(Config::coresFixas);
    tela.rolagemRapida = leConfigSim(Config::lento);
    int fundo = numeroConfig(leConfig(Config::corFundoTela));
    int letra = numeroConfig(leConfig(Config::corLetraTela));
    // Background 1 and letter 15 give 0x1F. iniciaJanela blanks the grid with this value, so it
    // has to be read first.
    tela.atributo = static_cast<uint8_t>((fundo * 16) | letra);
    c.fonte = leConfig(Config::fonte);
    c.larguraLetra = numeroConfig(leConfig(Config::larguraLetra));
    c.alturaLetra = numeroConfig(leConfig(Config::alturaLetra));
    std::string canto = leConfig(Config::cantoTela);
    // Maximized only when the setting is present and is not a yes; an empty setting leaves the
    // window at its normal size.
    tela.maximizada = !canto.empty() && !valorSim(canto);
    c.maximizada = tela.maximizada;
    c.titulo = tituloMostrado();
    // These are pointers into tela, not copies: the front end sees later writes to the grid
    // without being handed it again.
    c.caracteres = tela.caracteres;
    c.atributos = tela.atributos;
    c.tabelaCores = tela.tabelaCores;
    return c;
}

// O fechar (caixa de fechar, Ctrl+Break, um sinal, o fim da entrada): a
// janela some antes das rotinas de saída.
void destroiParaFechar() {
    // Without a window there is nothing to undo, so a second call is harmless.
    if (!criada) return;
    descartaTeclas();
    // Unhook the front end from the lower layers before destroying it, so neither is left using an
    // object that is gone.
    defineFrenteAtiva(nullptr);
    defineAcordador(nullptr);
    if (frente) frente->destroiParaSair();
    frente.reset();
    criada = false;
}

// A tela que a camada de fala usa para as suas falhas, os avisos e a lupa.
const TelaDaFala telaConsole = {escreveSaida, escreveLinhaSaida, leLinhaEntrada, escreveLinhaFala,
                                aplicaBaixaVisao};

// as esperas abrem a janela sob demanda; o fechar a destrói
[[maybe_unused]] const bool ganchos = (defineIniciaFrente(iniciaJanela), defineFechamento(destroiParaFechar),
                                       defineTelaDaFala(&telaConsole), true);

}  // namespace

// --- criação -------------------------------------------------------------------

void escolheFrente(TipoConsole tipo) {
    // Only records the choice; iniciaJanela reads it when it creates the front end, so a call made
    // while one is open does not replace it.
    tipoFrente = tipo;
    tipoEscolhido = true;
    if (tipo == TipoConsole::janela) adiantaJanela(ansiParaUtf8(leConfig(Config::fonte)));
}

FrenteTela* frenteAtual() { return frente.get(); }
TipoConsole tipoFrenteAtual() {
    // The fallbacks are resolved only on opening, so the window is opened first to give a true
    // answer.
    iniciaJanela();
    return tipoEmUso;
}
bool janelaCriada() { return criada; }

// Opens the console on demand. The routines that need a screen call it first, and criada turns the
// repeated calls into a quick return.
void iniciaJanela() {
    if (criada) return;
    if (!tipoEscolhido) tipoFrente = opcoes().console;
    instalaSinaisTermino();
    ConfigJanela cfg = leConfigJanela();
    // The grid is filled after leConfigJanela because the blank cells take the attribute
    // configured there.
    std::memset(tela.caracteres, ' ', sizeof tela.caracteres);
    std::memset(tela.atributos, tela.atributo, sizeof tela.atributos);
    tela.coluna = tela.linha = 0;
    tela.tocadoMin = tela.tocadoMax = -1;
    // With no title set yet, the program path serves, cut to 79 bytes. cfg was filled while the
    // title was still empty, so its copy is refreshed too.
    if (tela.titulo.empty()) {
        std::string t = caminhoWindows(opcoes().caminhoPrograma);
        tela.titulo = t.substr(0, 79);
        cfg.titulo = tituloMostrado();
    }
    ProcedimentoJanela proc = procedimentoConsole();
    // Creates the front end of one type and tries to open it. On failure frente goes back to null,
    // ready for the next attempt.
    auto tenta = [&](TipoConsole tipo) -> bool {
        switch (tipo) {
            case TipoConsole::janela: frente = criaFrenteJanela(); break;
            case TipoConsole::terminal: frente = criaFrenteTerminal(); break;
            case TipoConsole::texto: frente = criaFrenteTexto(); break;
        }
        if (frente && frente->cria(cfg, proc)) {
            tipoEmUso = tipo;
            return true;
        }
        frente.reset();
        return false;
    };
    // A window that fails falls back to the terminal if both standard input and output are
    // terminals, then to text. A terminal that fails goes straight to text.
    if (!tenta(tipoFrente)) {
        // sem tela gráfica: o terminal, quando há um; senão a frente texto. Avisa uma vez.
        // (o aviso sai antes de entrar na tela alternativa do terminal)
        bool haTerminal = tipoFrente == TipoConsole::janela && isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
        if (haTerminal) std::fprintf(stderr, "%s: não foi possível abrir a janela; usando o terminal\n", nomeExecutavel().c_str());
        if (!haTerminal || !tenta(TipoConsole::terminal)) {
            std::fprintf(stderr, "%s: não foi possível abrir o console pedido; usando a saída de texto\n",
                         nomeExecutavel().c_str());
            tenta(TipoConsole::texto);
        }
    }
    // Set before painting and braille setup, so a call that comes back into iniciaJanela returns
    // at once instead of creating a second front end.
    criada = true;
    defineFrenteAtiva(frente.get());
    defineAcordador([] {
        if (frente) frente->acorda();
    });
    if (frente) frente->pintaTudo();
    aplicaModoBrailleInicial();
}

// --- escrita -------------------------------------------------------------------

void escreveTela(const char* s, size_t n) {
    iniciaJanela();
    // The front end receives the raw bytes, control codes included, before the grid interprets
    // them. Painting of the changed cells comes separately, through pintaTrecho.
    if (frente) frente->fluxo(s, n);
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        switch (c) {
            case 7:
                if (frente) frente->campainha();
                else std::fputc('\a', stderr);
                break;
            case 8:
                // Backspace erases the cell it steps back onto and stops at the left edge, never
                // climbing to the row above. From column 80 it erases the last cell, 79.
                if (tela.coluna > 0) {
                    --tela.coluna;
                    int p = tela.linha * colunasTela + tela.coluna;
                    tela.caracteres[p] = ' ';
                    tela.atributos[p] = tela.atributo;
                    toca(tela.coluna);
                }
                break;
            case 10:
                // A line feed also returns to the first column, so LF alone and CR LF end at the
                // same place.
                novaLinha();
                tela.coluna = 0;
                break;
            case 13:
                // The pending range survives a carriage return: "abc", CR, "X" is painted once as
                // columns 0 to 2.
                tela.coluna = 0;
                break;
            default:
                if (c < 32) break;  // códigos de controle ignorados; tab não expande
                // The wrap waits for the next printable character. Exactly 80 characters leave the
                // column at 80, so a CR LF after them goes down one row, not two; the 81st
                // character wraps.
                if (tela.coluna >= colunasTela) {
                    tela.coluna = 0;
                    novaLinha();
                }
                {
                    int p = tela.linha * colunasTela + tela.coluna;
                    tela.caracteres[p] = c;
                    tela.atributos[p] = tela.atributo;
                    toca(tela.coluna);
                    ++tela.coluna;
                }
        }
    }
    pintaTocado();
    // Column 80 lies outside the grid, so the visible cursor rests on column 79.
    if (frente) frente->cursor(std::min(tela.coluna, colunasTela - 1), tela.linha, false);
}

void escreveCaractere(char c) { escreveTela(&c, 1); }

// Program output goes to the log, the screen and braille, in that order, and ends with
// teclaPronta. Empty text is not logged.
void escreveSaida(std::string_view texto) {
    if (!texto.empty()) registra("escreve", texto);
    escreveTela(texto.data(), texto.size());
    mensagemBraille(texto, false);
    teclaPronta();
}

// Text and line end reach the screen in a single write. Braille gets the text without the CR LF
// and is told by the flag that the line ended; the log gets the line end as an entry of its own,
// even for empty text.
void escreveLinhaSaida(std::string_view texto) {
    std::string s(texto);
    s += "\r\n";
    if (!texto.empty()) registra("escreve", texto);
    registra("escreve", "\n");
    escreveTela(s.data(), s.size());
    mensagemBraille(texto, true);
    teclaPronta();
}

void posicionaCursor(int coluna, int linha) {
    iniciaJanela();
    // Base 1 becomes base 0 and out-of-range values stick to the edge: column 0, row 30 becomes
    // column 0, row 24.
    tela.coluna = std::clamp(coluna - 1, 0, colunasTela - 1);
    tela.linha = std::clamp(linha - 1, 0, linhasTela - 1);
    if (frente) frente->cursor(tela.coluna, tela.linha, false);
}

// Returns 81 right after a full row, while the wrap is still pending.
int colunaCursor() { return tela.coluna + 1; }
int linhaCursor() { return tela.linha + 1; }

void limpaTela() {
    iniciaJanela();
    std::memset(tela.caracteres, ' ', sizeof tela.caracteres);
    std::memset(tela.atributos, tela.atributo, sizeof tela.atributos);
    tela.coluna = tela.linha = 0;
    tela.tocadoMin = tela.tocadoMax = -1;
    if (frente) {
        frente->pintaTudo();
        frente->cursor(0, 0, false);
    }
}

void limpaFimLinha() {
    iniciaJanela();
    int c0 = std::min(tela.coluna, colunasTela - 1);
    // With the wrap pending there is nothing to the right of the cursor, and the last character
    // written must not be erased.
    if (tela.coluna >= colunasTela) return;
    int p = tela.linha * colunasTela;
    for (int c = c0; c < colunasTela; ++c) {
        tela.caracteres[p + c] = ' ';
        tela.atributos[p + c] = tela.atributo;
    }
    if (frente) frente->pintaTrecho(tela.linha, c0, colunasTela - 1);
}

void corLetra(int indice) {
    iniciaJanela();
    if (tela.coresFixas) return;
    // Replaces only the low four bits: index 12 over 0x1F gives 0x1C.
    tela.atributo = static_cast<uint8_t>((tela.atributo & 0xF0) | (indice & 0x0F));
}

void corFundo(int indice) {
    iniciaJanela();
    if (tela.coresFixas) return;
    // Only the low four bits of the index survive the mask, and the letter colour is kept: index 4
    // over 0x1F gives 0x4F.
    tela.atributo = static_cast<uint8_t>((tela.atributo & 0x0F) | ((indice * 16) & 0xFF));
}

uint8_t atributoTexto() { return tela.atributo; }
void defineAtributoTexto(uint8_t a) { tela.atributo = a; }

char caractereNaTela(int linha, int coluna) {
    // Positions are base 1. Outside the grid, or with no window, the answer is a space, and asking
    // does not open the window.
    if (linha < 1 || linha > linhasTela || coluna < 1 || coluna > colunasTela || !criada) return ' ';
    return static_cast<char>(tela.caracteres[(linha - 1) * colunasTela + coluna - 1]);
}

uint8_t atributoNaTela(int linha, int coluna) {
    if (linha < 1 || linha > linhasTela || coluna < 1 || coluna > colunasTela || !criada) return 0;
    return tela.atributos[(linha - 1) * colunasTela + coluna - 1];
}

const uint8_t* tabelaCoresAtual() { return tela.tabelaCores; }
const uint8_t* gradeCaracteres() { return tela.caracteres; }
const uint8_t* gradeAtributos() { return tela.atributos; }

// --- janela ---------------------------------------------------------------------

void defineTitulo(std::string_view t) {
    // Keeps at most 299 bytes of the program title. The extra is stored apart and joined only in
    // tituloMostrado, so tituloJanela still returns the program's own.
    tela.titulo = std::string(t.substr(0, 299));
    registra("titulo", tituloMostrado());
    if (frente) frente->defineTitulo(tituloMostrado());
}

void defineTituloExtra(std::string_view extra) {
    // An unchanged extra causes no new log entry or title update.
    if (extra == tela.tituloExtra) return;
    tela.tituloExtra = std::string(extra.substr(0, 200));
    // Sets the same program title again, so that the log and the front end receive it with the new
    // extra.
    defineTitulo(std::string(tela.titulo));
}

std::string tituloMostrado() {
    return tela.tituloExtra.empty() ? tela.titulo : tela.titulo + " - " + tela.tituloExtra;
}

CopiaTela copiaTela() {
    CopiaTela c;
    c.caracteres.assign(tela.caracteres, tela.caracteres + sizeof tela.caracteres);
    c.atributos.assign(tela.atributos, tela.atributos + sizeof tela.atributos);
    c.coluna = tela.coluna;
    c.linha = tela.linha;
    c.atributo = tela.atributo;
    c.titulo = tela.titulo;
    return c;
}

void restauraTela(const CopiaTela& c) {
    iniciaJanela();
    // Both vectors must hold exactly 2000 bytes. A CopiaTela that was never filled is ignored and
    // the screen stays as it is.
    if (c.caracteres.size() != sizeof tela.caracteres || c.atributos.size() != sizeof tela.atributos) return;
    std::memcpy(tela.caracteres, c.caracteres.data(), sizeof tela.caracteres);
    std::memcpy(tela.atributos, c.atributos.data(), sizeof tela.atributos);
    tela.coluna = c.coluna;
    tela.linha = c.linha;
    tela.atributo = c.atributo;
    // Pending columns belonged to the replaced grid; pintaTudo below repaints everything.
    tela.tocadoMin = tela.tocadoMax = -1;
    defineTitulo(c.titulo);
    if (frente) {
        frente->pintaTudo();
        frente->cursor(std::min(tela.coluna, colunasTela - 1), tela.linha, false);
    }
}

std::string tituloJanela() { return tela.titulo; }

void minimizaJanela() {
    iniciaJanela();
    if (frente) frente->minimiza();
}

void restauraJanela() {
    iniciaJanela();
    if (frente) frente->restaura();
}

// --- área de transferência ----------------------------------------------------------

void copiaTexto(std::string_view t) {
    iniciaJanela();
    if (frente) frente->copiaTexto(std::string(t));
}

std::string colaTexto(size_t capacidade) {
    // The capacity counts one byte beyond the text, so 10 returns at most 9. Zero must leave here,
    // since capacidade - 1 would wrap to a huge unsigned value.
    if (capacidade == 0) return {};
    iniciaJanela();
    std::string s;
    if (!frente || !frente->colaTexto(s)) return {};
    if (s.size() > capacidade - 1) s.resize(capacidade - 1);
    return s;
}

// --- imagem sobreposta ------------------------------------------------------------

namespace {
// The top byte is widened to unsigned before the shift, so a value of 128 or more does not shift
// into the sign bit of an int.
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

// Decodes a BMP with the 40-byte information header into imagemSobreposta. Sizes are checked
// against n before any pixel is read, and a refusal leaves the previous image in place. The
// smallest input is 14 + 40 = 54 bytes.
bool carregaBmpMemoria(const uint8_t* d, size_t n) {
    if (n < 54 || le32(d + 14) != 40) return false;
    uint32_t offsetPixels = le32(d + 10);
    int bits = le16(d + 28);
    uint32_t numCores = le32(d + 46);
    int32_t largura = static_cast<int32_t>(le32(d + 18)) & 0xFFFF;
    int32_t alturaBruta = static_cast<int32_t>(le32(d + 22));
    // A negative height marks rows stored from top to bottom; otherwise the first stored row is
    // the bottom one.
    bool deCimaParaBaixo = alturaBruta < 0;
    int32_t altura = (deCimaParaBaixo ? -alturaBruta : alturaBruta) & 0xFFFF;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    if (largura <= 0 || altura <= 0) return false;
    // A zero colour count means the full palette for the depth: 16 entries at 4 bits.
    if (bits <= 8 && numCores == 0) numCores = 1u << bits;
    if (bits <= 8 && numCores > 256) return false;
    size_t cabecalho = 40 + (bits <= 8 ? numCores * 4 : 0);
    if (14 + cabecalho > n) return false;
    const uint8_t* cores = d + 14 + 40;
    // Rows are padded to a multiple of 4 bytes. Ten pixels at 24 bits use 30 bytes and occupy (240
    // + 31) / 32 * 4 = 32.
    size_t linhaBytes = ((static_cast<size_t>(largura) * bits + 31) / 32) * 4;
    size_t tamanho = linhaBytes * altura;
    // The offset is compared first, so the unsigned subtraction that follows cannot wrap.
    if (offsetPixels > n || n - offsetPixels < tamanho) return false;
    ImagemRgba img;
    img.largura = largura;
    img.altura = altura;
    img.pixels.resize(static_cast<size_t>(largura) * altura);
    for (int y = 0; y < altura; ++y) {
        const uint8_t* lin = d + offsetPixels + linhaBytes * (deCimaParaBaixo ? y : altura - 1 - y);
        for (int x = 0; x < largura; ++x) {
            uint32_t rgb;
            if (bits <= 8) {
                int bitPos = x * bits;
                // Pixels are packed from the high bits down. At 4 bits, x = 3 starts at bit 12:
                // byte 1, shift 0, the low half; x = 2 takes the high half of the same byte.
                int idx = (lin[bitPos / 8] >> (8 - bits - bitPos % 8)) & ((1 << bits) - 1);
                // An index beyond the palette falls back to colour 0, keeping the read inside the
                // entries already checked.
                if (static_cast<uint32_t>(idx) >= numCores) idx = 0;
                const uint8_t* c = cores + idx * 4;
                rgb = (c[2] << 16) | (c[1] << 8) | c[0];
            } else if (bits == 16) {
                uint16_t v = le16(lin + x * 2);
                // Five bits per channel, stretched to 0..255: 31 becomes 255 and 16 becomes 131.
                // The top bit is ignored.
                rgb = (((v >> 10) & 31) * 255 / 31) << 16 | (((v >> 5) & 31) * 255 / 31) << 8 | ((v & 31) * 255 / 31);
            } else {
                const uint8_t* c = lin + x * (bits / 8);
                rgb = (c[2] << 16) | (c[1] << 8) | c[0];
            }
            // The file stores blue, green, red; the result is opaque, with red above green above
            // blue.
            img.pixels[static_cast<size_t>(y) * largura + x] = 0xFF000000u | rgb;
        }
    }
    imagemSobreposta = std::move(img);
    temImagem = true;
    imagemX = imagemY = 0;
    return true;
}

bool carregaBmp(const std::string& nome) {
    std::string host = caminhoHost(nome);
    std::FILE* f = abreSemEsperar(host, "rb");
    if (!f) return false;
    std::vector<uint8_t> dados;
    uint8_t buf[16384];
    size_t lidos;
    while ((lidos = std::fread(buf, 1, sizeof buf, f)) > 0) dados.insert(dados.end(), buf, buf + lidos);
    std::fclose(f);
    // An empty or short file is refused by the length test there, before its data is touched.
    return carregaBmpMemoria(dados.data(), dados.size());
}

void mostraImagem(int x, int y) {
    if (!temImagem) return;
    iniciaJanela();
    imagemX = x;
    imagemY = y;
    if (frente) frente->imagem(&imagemSobreposta, x, y);
}

void removeImagem() {
    temImagem = false;
    imagemSobreposta = ImagemRgba{};
    if (frente) {
        frente->imagem(nullptr, 0, 0);
        // The cells the image covered are redrawn from the grid, which kept receiving text while
        // it was shown.
        frente->pintaTudo();
    }
    processaMensagens();
}

// --- término --------------------------------------------------------------------------

void defineErroPendente(bool sim) { erroPendente = sim; }

void fechaJanela() { fechaPrograma(); }

void terminaPrograma(int codigo) {
    // Code 0 leaves alone an exit code set earlier.
    if (codigo != 0) defineCodigoSaida(codigo);
    // A pending error keeps the title as it was, and without a window there is no title to change.
    if (criada && !erroPendente) {
        defineTitulo("Programa terminado");
        defineVerificaInterrupcao(false);
    }
    defineFrenteAtiva(nullptr);
    defineAcordador(nullptr);
    if (frente) frente->destroiParaSair();
    frente.reset();
    criada = false;
    // Must not return: the header declares this function noreturn. It comes after the front end is
    // gone.
    encerraProcesso();
}

void reiniciaConsole() {
    defineFrenteAtiva(nullptr);
    defineAcordador(nullptr);
    // Uses destroi, not destroiParaSair, because the process goes on and may open another console.
    if (frente) frente->destroi();
    frente.reset();
    criada = false;
    tela = EstadoTela{};
    // The fresh state has a zeroed colour table, which would map every index to colour 0. The
    // front end type chosen earlier is kept for the next opening.
    tabelaIdentidade();
    temImagem = false;
    descartaTeclas();
    reiniciaTeclado();
}
