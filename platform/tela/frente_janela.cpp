// Frente janela: uma janela SDL2 com a grade de 80 x 25 desenhada com
// SDL2_ttf. Cada caractere é um retalho de um atlas de letras brancas do
// tamanho exato da célula, tingido com a cor da frente; a grade é pintada
// numa textura-alvo que persiste, e a janela mostra essa textura (mais o
// cursor e a lente) quando as mensagens são drenadas.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <SDL2/SDL_ttf.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>

#include "platform/ambiente/ambiente.h"
#include "platform/relogio/relogio.h"
#include "platform/tela/atlasLetras.h"
#include "platform/tela/fonte.h"
#include "platform/tela/frente.h"
#include "platform/texto/texto.h"

namespace {

// Limites das células (valores absurdos de LARGURALETRA/ALTURALETRA).
constexpr int larguraMinima = 4, larguraMaxima = 100;
constexpr int alturaMinima = 8, alturaMaxima = 200;

// A face procurada de antemão (adiantaJanela) e o nome pedido então.
std::mutex travaAdiantada;
std::future<FaceEncontrada> faceAdiantada;
std::string nomeAdiantado;

bool haTelaGrafica() {
    auto definida = [](const char* v) {
        const char* s = std::getenv(v);
        return s && *s;
    };
    return definida("DISPLAY") || definida("WAYLAND_DISPLAY") || definida("SDL_VIDEODRIVER");
}

// A linha que adianta a janela acaba antes de o vídeo partir: o SDL pode criar
// processos (o D-Bus da sessão), e um fork enquanto outra linha está no meio de
// uma chamada (o dlopen, o malloc) pode deixar o filho preso para sempre.
void esperaAdiantada() {
    std::lock_guard<std::mutex> g(travaAdiantada);
    if (faceAdiantada.valid()) faceAdiantada.wait();
}

// A face pedida: a adiantada, quando foi procurada com o mesmo nome.
FaceEncontrada faceDaJanela(const std::string& nome) {
    std::future<FaceEncontrada> adiantada;
    {
        std::lock_guard<std::mutex> g(travaAdiantada);
        if (faceAdiantada.valid() && nomeAdiantado == nome) adiantada = std::move(faceAdiantada);
    }
    return adiantada.valid() ? adiantada.get() : achaFace(nome);
}

// Teclado numérico sem NumLock: as teclas de movimento.
int teclaDoNumerico(SDL_Keycode k) {
    switch (k) {
        case SDLK_KP_0: return tv::insere;
        case SDLK_KP_PERIOD: return tv::apaga;
        case SDLK_KP_1: return tv::fim;
        case SDLK_KP_2: return tv::abaixo;
        case SDLK_KP_3: return tv::paginaAbaixo;
        case SDLK_KP_4: return tv::esquerda;
        case SDLK_KP_6: return tv::direita;
        case SDLK_KP_7: return tv::inicio;
        case SDLK_KP_8: return tv::acima;
        case SDLK_KP_9: return tv::paginaAcima;
        default: return 0;
    }
}

// Tecla do SDL para o código neutro (tecla virtual do Windows).
int teclaDe(const SDL_Keysym& k) {
    SDL_Keycode s = k.sym;
    if (s >= SDLK_a && s <= SDLK_z) return 'A' + (s - SDLK_a);
    if (s >= SDLK_0 && s <= SDLK_9) return s;
    if (s >= SDLK_F1 && s <= SDLK_F12) return tv::f1 + (s - SDLK_F1);
    if (!(k.mod & KMOD_NUM)) {
        int t = teclaDoNumerico(s);
        if (t) return t;
    }
    switch (s) {
        case SDLK_RETURN: case SDLK_KP_ENTER: return tv::enter;
        case SDLK_ESCAPE: return tv::esc;
        case SDLK_TAB: return tv::tab;
        case SDLK_BACKSPACE: return tv::retrocesso;
        case SDLK_SPACE: return tv::espaco;
        case SDLK_INSERT: return tv::insere;
        case SDLK_DELETE: return tv::apaga;
        case SDLK_HOME: return tv::inicio;
        case SDLK_END: return tv::fim;
        case SDLK_PAGEUP: return tv::paginaAcima;
        case SDLK_PAGEDOWN: return tv::paginaAbaixo;
        case SDLK_UP: return tv::acima;
        case SDLK_DOWN: return tv::abaixo;
        case SDLK_LEFT: return tv::esquerda;
        case SDLK_RIGHT: return tv::direita;
        case SDLK_LSHIFT: case SDLK_RSHIFT: return tv::shift;
        case SDLK_LCTRL: case SDLK_RCTRL: return tv::ctrl;
        case SDLK_LALT: return tv::alt;
        case SDLK_CANCEL: return tv::cancela;
        case SDLK_PAUSE: return (k.mod & KMOD_CTRL) ? tv::cancela : 0x13;
        default: break;
    }
    // outras teclas: um código fora das letras, que nenhuma tabela usa
    return 0x100 + static_cast<int>(k.scancode);
}

// Modificadores: o Alt da direita é o AltGr dos teclados internacionais e
// não conta como Alt (ele produz caracteres, não atalhos).
uint8_t modsDe(Uint16 m) {
    uint8_t r = 0;
    if (m & KMOD_SHIFT) r |= modShift;
    if (m & KMOD_CTRL) r |= modCtrl;
    if (m & KMOD_LALT) r |= modAlt;
    return r;
}

// Os caracteres que a tecla produz e que o SDL não manda como texto.
int controleDe(int tecla, SDL_Keycode s, uint8_t mods) {
    bool ctrl = mods & modCtrl, alt = mods & modAlt;
    if (alt && !ctrl) return -1;  // combinação de sistema: nenhum caractere
    switch (tecla) {
        case tv::enter: return 13;
        case tv::esc: return 27;
        case tv::tab: return 9;
        case tv::retrocesso: return 8;
        default: break;
    }
    if (ctrl && !alt) {
        if (tecla >= 'A' && tecla <= 'Z') return tecla - 64;
        if (s == SDLK_LEFTBRACKET) return 27;
        if (s == SDLK_BACKSLASH) return 28;
        if (s == SDLK_RIGHTBRACKET) return 29;
    }
    return -1;
}

Uint32 eventoAcorda = 0;

// O SDL acorda a espera mandando um evento à janela por uma segunda conexão
// com o servidor X; se a janela é destruída logo depois, o servidor pode
// responder BadWindow a esse envio, e o tratador padrão da Xlib encerraria o
// programa. Esse erro (e só ele) é ignorado.
XErrorHandler tratadorXAnterior = nullptr;
bool tratadorXInstalado = false;

int aoErroX(Display* d, XErrorEvent* e) {
    if (e->error_code == BadWindow && e->request_code == X_SendEvent) return 0;
    return tratadorXAnterior ? tratadorXAnterior(d, e) : 0;
}

class FrenteJanela : public FrenteTela {
public:
    ~FrenteJanela() override { destroi(); }

    bool cria(const ConfigJanela& cfg, const ProcedimentoJanela& proc) override;
    void destroi() override;
    // Na saída a janela não é destruída antes do fim do processo: um despertar
    // do SDL ainda em trânsito acharia a janela já destruída (BadWindow) e o
    // tratador de erros da Xlib derrubaria o programa no caminho da saída.
    void destroiParaSair() override {
        if (janela_) SDL_HideWindow(janela_);
        saindo_ = true;
    }
    bool criada() const override { return janela_ != nullptr && !saindo_; }

    void pintaTrecho(int linha, int col0, int col1) override;
    void pintaTudo() override;
    void rolou(bool) override { pintaTudo(); }
    void cursor(int coluna, int linha, bool visivel) override {
        if (coluna != cursorX_ || linha != cursorY_ || visivel != caret_) {
            // o cursor só é mostrado antes de dormir: ler os dois bytes de uma
            // tecla estendida não custa uma apresentação
            if (caret_ || visivel) caretSujo_ = true;
            cursorX_ = coluna;
            cursorY_ = linha;
            caret_ = visivel;
        }
    }
    void defineTitulo(const std::string& t) override {
        titulo_ = t;
        if (janela_) SDL_SetWindowTitle(janela_, ansiParaUtf8(t).c_str());
    }
    std::string tituloAtual() const override { return titulo_; }
    void minimiza() override {
        if (janela_) SDL_MinimizeWindow(janela_);
    }
    void restaura() override {
        if (!janela_) return;
        SDL_RestoreWindow(janela_);
        SDL_RaiseWindow(janela_);
    }
    bool temFoco() const override { return focado_; }

    void copiaTexto(const std::string& ansi) override { SDL_SetClipboardText(ansiParaUtf8(ansi).c_str()); }
    bool colaTexto(std::string& ansi) override {
        ansi.clear();
        if (!SDL_HasClipboardText()) return true;
        char* s = SDL_GetClipboardText();
        if (!s) return false;
        if (!utf8ParaAnsi(s, ansi)) ansi = s;
        SDL_free(s);
        return true;
    }

    void imagem(const ImagemRgba* img, int x, int y) override;

    void espera(int ms) override;
    void bombeia() override;
    void acorda() override {
        // um só despertar pendente basta
        if (acordaPendente_.exchange(true)) return;
        if (tubo_[1] >= 0) {
            // a espera dorme num poll da conexão X e deste tubo: nenhum evento
            // precisa cruzar o servidor X (o despertar do SDL manda um evento
            // à janela por outra conexão, e ele chega depois da janela sumir)
            char c = 1;
            if (write(tubo_[1], &c, 1) < 0) acordaPendente_ = false;
            return;
        }
        SDL_Event e{};
        e.type = eventoAcorda;
        if (SDL_PushEvent(&e) <= 0) acordaPendente_ = false;
    }

    int larguraCelula() const override { return cw_; }
    int alturaCelula() const override { return ch_; }
    void atualiza() override {
        if (sujo_ || caretSujo_) apresenta();
    }
    bool teclasSoltas() const override { return true; }
    bool botaoMouseAbaixo() const override { return cliqueAtivador_; }

    void desenhaLupa(int linha, int fator, const std::string& texto, int indiceCursor, int corTexto, int corFundo,
                     int corCursor) override;
    void apagaLupa() override;
    void lenteZoom(bool ligada, int x, int y, int fator) override;

private:
    void trata(const SDL_Event& e);
    void apresenta();
    void pintaImagem();
    void pintaCelulas(int linha, int col0, int col1);
    void pintaLupa();
    bool sobALupa(int linha) const;
    void ganhaFoco(bool botaoAbaixo);
    SDL_Color cor(int indice) const {
        CorRgb c = corDaPaleta(indice, cfg_.tabelaCores);
        return {c.r, c.g, c.b, 255};
    }

    ConfigJanela cfg_;
    ProcedimentoJanela proc_;
    std::string titulo_;
    FaceEncontrada face_;
    SDL_Window* janela_ = nullptr;
    SDL_Renderer* ren_ = nullptr;
    SDL_Texture* alvo_ = nullptr;      // a grade pintada
    SDL_Texture* imagemTex_ = nullptr; // imagem sobreposta
    SDL_Texture* copiaLente_ = nullptr;
    AtlasLetras atlas_;
    AtlasLetras atlasLupa_;
    int fatorLupa_ = 0;
    // a lupa de linha mostrada (linha de cima da faixa, base 0)
    struct Lupa {
        bool ativa = false;
        int linha = 0;
        std::string texto;
        int indiceCursor = -1;
        int corTexto = 15, corFundo = 0, corCursor = 14;
    } lupa_;
    int imagemX_ = 0, imagemY_ = 0, imagemL_ = 0, imagemA_ = 0;
    int cw_ = 0, ch_ = 0, larguraGrade_ = 0, alturaGrade_ = 0;
    Uint32 formato_ = SDL_PIXELFORMAT_RGB888;
    int cursorX_ = 0, cursorY_ = 0;
    bool caret_ = false;
    bool focado_ = false;
    bool cliqueAtivador_ = false;
    uint8_t modsTeclado_ = 0;
    bool sujo_ = false;       // a grade mudou: mostrar na próxima drenagem
    bool caretSujo_ = false;  // só o cursor mudou: mostrar antes de dormir
    bool iniciouVideo_ = false, iniciouTtf_ = false;
    bool lente_ = false;
    int lenteX_ = 0, lenteY_ = 0, lenteFator_ = 2;
    int64_t ultimaApresentacao_ = 0;
    SDL_Event pendente_{};
    bool temPendente_ = false;
    std::atomic<bool> acordaPendente_{false};
    bool saindo_ = false;
    int fdX_ = -1;               // conexão com o servidor X (espera por poll)
    int tubo_[2] = {-1, -1};     // despertar da espera
};

bool FrenteJanela::cria(const ConfigJanela& cfg, const ProcedimentoJanela& proc) {
    cfg_ = cfg;
    proc_ = proc;
    titulo_ = cfg.titulo;
    // os sinais são do console; o protetor de tela continua valendo
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // a grade é desenhada por software: a superfície da janela vai direto ao
    // servidor (XShm), sem passar por uma textura OpenGL
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // sem tela gráfica (nem um driver pedido pelo usuário) não há janela
    const char* pedidoDriver = std::getenv("SDL_VIDEODRIVER");
    bool driverPedido = pedidoDriver && *pedidoDriver;
    if (!haTelaGrafica()) return false;
    esperaAdiantada();
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        iniciouVideo_ = true;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driverPedido && (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        destroi();
        return false;
    }
    if (driver && std::strcmp(driver, "x11") == 0 && !tratadorXInstalado) {
        tratadorXAnterior = XSetErrorHandler(aoErroX);
        tratadorXInstalado = true;
    }
    if (!TTF_WasInit()) {
        if (TTF_Init() != 0) {
            destroi();
            return false;
        }
        iniciouTtf_ = true;
    }
    face_ = faceDaJanela(ansiParaUtf8(cfg.fonte));
    if (face_.arquivo.empty()) {
        std::fprintf(stderr, "%s: nenhuma face de letra encontrada pelo fontconfig\n", nomeExecutavel().c_str());
        destroi();
        return false;
    }
    // célula: da configuração ou da área útil da tela
    SDL_Rect area{0, 0, 1024, 734};
    if (SDL_GetDisplayUsableBounds(0, &area) != 0 || area.w <= 0 || area.h <= 0) area = {0, 0, 1024, 734};
    cw_ = cfg.larguraLetra > 0 ? cfg.larguraLetra : area.w * 13 / 1024;
    ch_ = cfg.alturaLetra > 0 ? cfg.alturaLetra : area.h * 28 / 734;
    cw_ = std::clamp(cw_, larguraMinima, larguraMaxima);
    ch_ = std::clamp(ch_, alturaMinima, alturaMaxima);
    larguraGrade_ = colunasTela * cw_;
    alturaGrade_ = linhasTela * ch_;

    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
    janela_ = SDL_CreateWindow(ansiParaUtf8(titulo_).c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                               larguraGrade_, alturaGrade_, flags);
    if (!janela_) {
        destroi();
        return false;
    }
    SDL_SetWindowMinimumSize(janela_, 16 * cw_, 4 * ch_);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(janela_, &info) && info.subsystem == SDL_SYSWM_X11 && tubo_[0] < 0 && pipe(tubo_) == 0) {
        fcntl(tubo_[0], F_SETFL, O_NONBLOCK);
        fcntl(tubo_[1], F_SETFL, O_NONBLOCK);
        fdX_ = ConnectionNumber(info.info.x11.display);
    }
    SDL_SetWindowMaximumSize(janela_, larguraGrade_, alturaGrade_);
    // o desenho é por software, a menos que o usuário peça outro (SDL_RENDER_DRIVER)
    const char* pedido = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    ren_ = SDL_CreateRenderer(janela_, -1, (pedido && *pedido) ? 0 : SDL_RENDERER_SOFTWARE);
    if (!ren_) ren_ = SDL_CreateRenderer(janela_, -1, 0);
    if (!ren_ || !SDL_RenderTargetSupported(ren_)) {
        destroi();
        return false;
    }
    // a textura da grade no formato da janela e sem mistura: mostrar é copiar
    formato_ = SDL_GetWindowPixelFormat(janela_);
    if (formato_ == SDL_PIXELFORMAT_UNKNOWN) formato_ = SDL_PIXELFORMAT_RGB888;
    alvo_ = SDL_CreateTexture(ren_, formato_, SDL_TEXTUREACCESS_TARGET, larguraGrade_, alturaGrade_);
    if (!alvo_) alvo_ = SDL_CreateTexture(ren_, formato_ = SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                          larguraGrade_, alturaGrade_);
    if (!alvo_ || !atlas_.cria(ren_, face_, cw_, ch_)) {
        destroi();
        return false;
    }
    SDL_SetTextureBlendMode(alvo_, SDL_BLENDMODE_NONE);
    if (eventoAcorda == 0) eventoAcorda = SDL_RegisterEvents(1);
    pintaTudo();
    SDL_ShowWindow(janela_);
    if (cfg.maximizada) SDL_MaximizeWindow(janela_);
    focado_ = (SDL_GetWindowFlags(janela_) & SDL_WINDOW_INPUT_FOCUS) != 0;
    SDL_StartTextInput();
    apresenta();
    return true;
}

void FrenteJanela::destroi() {
    atlas_.destroi();
    atlasLupa_.destroi();
    fatorLupa_ = 0;
    lupa_.ativa = false;
    if (copiaLente_) SDL_DestroyTexture(copiaLente_);
    if (imagemTex_) SDL_DestroyTexture(imagemTex_);
    if (alvo_) SDL_DestroyTexture(alvo_);
    if (ren_) SDL_DestroyRenderer(ren_);
    if (janela_) SDL_DestroyWindow(janela_);
    copiaLente_ = imagemTex_ = alvo_ = nullptr;
    ren_ = nullptr;
    janela_ = nullptr;
    if (iniciouTtf_) TTF_Quit();
    if (iniciouVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    iniciouTtf_ = iniciouVideo_ = false;
    fdX_ = -1;
    if (tubo_[0] >= 0) {
        close(tubo_[0]);
        close(tubo_[1]);
        tubo_[0] = tubo_[1] = -1;
    }
}

// --- pintura -------------------------------------------------------------------

void FrenteJanela::pintaCelulas(int linha, int col0, int col1) {
    const uint8_t* car = cfg_.caracteres + linha * colunasTela;
    const uint8_t* atr = cfg_.atributos + linha * colunasTela;
    SDL_Texture* letras = atlas_.textura();
    int c = col0;
    while (c <= col1) {
        // um trecho de atributo igual
        int fim = c;
        while (fim + 1 <= col1 && atr[fim + 1] == atr[c]) ++fim;
        SDL_Color fundo = cor(atr[c] >> 4), frente = cor(atr[c] & 15);
        SDL_SetRenderDrawColor(ren_, fundo.r, fundo.g, fundo.b, 255);
        SDL_Rect r{c * cw_, linha * ch_, (fim - c + 1) * cw_, ch_};
        SDL_RenderFillRect(ren_, &r);
        SDL_SetTextureColorMod(letras, frente.r, frente.g, frente.b);
        for (int k = c; k <= fim; ++k) {
            if (car[k] <= 32) continue;
            SDL_Rect o = atlas_.retalho(car[k]);
            SDL_Rect d{k * cw_, linha * ch_, cw_, ch_};
            SDL_RenderCopy(ren_, letras, &o, &d);
        }
        c = fim + 1;
    }
}

void FrenteJanela::pintaTrecho(int linha, int col0, int col1) {
    if (!alvo_ || linha < 0 || linha >= linhasTela) return;
    col0 = std::max(col0, 0);
    col1 = std::min(col1, colunasTela - 1);
    if (col0 > col1) return;
    SDL_SetRenderTarget(ren_, alvo_);
    pintaCelulas(linha, col0, col1);
    SDL_SetRenderTarget(ren_, nullptr);
    sujo_ = true;
    // numa rajada de escritas sem drenagem, mostra de tempos em tempos
    if (relogioMs() - ultimaApresentacao_ >= 40) apresenta();
}

void FrenteJanela::pintaTudo() {
    if (!alvo_) return;
    SDL_SetRenderTarget(ren_, alvo_);
    for (int l = 0; l < linhasTela; ++l) pintaCelulas(l, 0, colunasTela - 1);
    pintaImagem();
    SDL_SetRenderTarget(ren_, nullptr);
    sujo_ = true;
}

void FrenteJanela::pintaImagem() {
    if (!imagemTex_) return;
    SDL_Rect d{imagemX_, imagemY_, imagemL_, imagemA_};
    SDL_RenderCopy(ren_, imagemTex_, nullptr, &d);
}

void FrenteJanela::imagem(const ImagemRgba* img, int x, int y) {
    if (imagemTex_) SDL_DestroyTexture(imagemTex_);
    imagemTex_ = nullptr;
    if (!img || !ren_ || img->largura <= 0 || img->altura <= 0) return;
    imagemTex_ = SDL_CreateTexture(ren_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, img->largura, img->altura);
    if (!imagemTex_) return;
    SDL_UpdateTexture(imagemTex_, nullptr, img->pixels.data(), img->largura * 4);
    SDL_SetTextureBlendMode(imagemTex_, SDL_BLENDMODE_NONE);
    imagemX_ = x;
    imagemY_ = y;
    imagemL_ = img->largura;
    imagemA_ = img->altura;
    SDL_SetRenderTarget(ren_, alvo_);
    pintaImagem();
    SDL_SetRenderTarget(ren_, nullptr);
    sujo_ = true;
}

void FrenteJanela::desenhaLupa(int linha, int fator, const std::string& texto, int indiceCursor, int corTexto,
                               int corFundo, int corCursor) {
    if (!alvo_ || fator <= 0 || linha < 0 || linha >= linhasTela) return;
    int lw = cw_ * fator, lh = ch_ * fator;
    if (lw > 4096 || lh > 4096) return;
    if (fatorLupa_ != fator || !atlasLupa_.pronto()) {
        fatorLupa_ = 0;
        if (!atlasLupa_.cria(ren_, face_, lw, lh)) return;
        fatorLupa_ = fator;
    }
    // a faixa é desenhada por cima da grade a cada apresentação: escrever na
    // grade não a apaga, e ela não estraga os pixels da grade
    lupa_ = {true, linha, texto, indiceCursor, corTexto, corFundo, corCursor};
    sujo_ = true;
}

void FrenteJanela::apagaLupa() {
    if (!lupa_.ativa) return;
    lupa_.ativa = false;
    sujo_ = true;
}

void FrenteJanela::pintaLupa() {
    if (!lupa_.ativa || !atlasLupa_.pronto()) return;
    int lw = cw_ * fatorLupa_, lh = ch_ * fatorLupa_;
    SDL_Color fundo = cor(lupa_.corFundo), letra = cor(lupa_.corTexto), destaque = cor(lupa_.corCursor);
    int y = lupa_.linha * ch_;
    int n = std::min<int>(static_cast<int>(lupa_.texto.size()), (larguraGrade_ + lw - 1) / lw);
    SDL_SetRenderDrawColor(ren_, fundo.r, fundo.g, fundo.b, 255);
    SDL_Rect r{0, y, n * lw, std::min(lh, alturaGrade_ - y)};
    SDL_RenderFillRect(ren_, &r);
    SDL_Texture* letras = atlasLupa_.textura();
    for (int i = 0; i < n; ++i) {
        uint8_t c = static_cast<uint8_t>(lupa_.texto[static_cast<size_t>(i)]);
        if (c <= 32) continue;
        SDL_Color k = i == lupa_.indiceCursor ? destaque : letra;
        SDL_SetTextureColorMod(letras, k.r, k.g, k.b);
        SDL_Rect o = atlasLupa_.retalho(c);
        SDL_Rect d{i * lw, y, lw, lh};
        SDL_RenderCopy(ren_, letras, &o, &d);
    }
}

// A célula está debaixo da faixa da lupa.
bool FrenteJanela::sobALupa(int linha) const {
    return lupa_.ativa && linha >= lupa_.linha && linha < lupa_.linha + fatorLupa_;
}

void FrenteJanela::lenteZoom(bool ligada, int x, int y, int fator) {
    if (!alvo_) return;
    if (ligada && !lente_) {
        // a cópia da janela no momento em que a lente liga
        if (!copiaLente_)
            copiaLente_ = SDL_CreateTexture(ren_, formato_, SDL_TEXTUREACCESS_TARGET, larguraGrade_, alturaGrade_);
        if (!copiaLente_) return;
        SDL_SetTextureBlendMode(copiaLente_, SDL_BLENDMODE_NONE);
        SDL_SetRenderTarget(ren_, copiaLente_);
        SDL_RenderCopy(ren_, alvo_, nullptr, nullptr);
        SDL_SetRenderTarget(ren_, nullptr);
    }
    if (!ligada && copiaLente_) {
        SDL_DestroyTexture(copiaLente_);
        copiaLente_ = nullptr;
    }
    lente_ = ligada;
    lenteX_ = x;
    lenteY_ = y;
    lenteFator_ = fator > 0 ? fator : 2;
    sujo_ = true;
    apresenta();
}

void FrenteJanela::apresenta() {
    if (!ren_) return;
    SDL_SetRenderTarget(ren_, nullptr);
    int lw = 0, lh = 0;
    SDL_GetRendererOutputSize(ren_, &lw, &lh);
    if (lw > larguraGrade_ || lh > alturaGrade_) {
        // janela maior que a grade (gerenciador que ignora o tamanho máximo): o resto é preto
        SDL_SetRenderDrawColor(ren_, 0, 0, 0, 255);
        SDL_RenderClear(ren_);
    }
    SDL_Rect grade{0, 0, larguraGrade_, alturaGrade_};
    if (lente_ && copiaLente_) {
        int f = lenteFator_;
        SDL_Rect o{std::max(0, lenteX_ - lenteX_ / f), std::max(0, lenteY_ - lenteY_ / f), larguraGrade_ / f,
                   alturaGrade_ / f};
        o.x = std::min(o.x, larguraGrade_ - o.w);
        o.y = std::min(o.y, alturaGrade_ - o.h);
        SDL_RenderCopy(ren_, copiaLente_, &o, &grade);
    } else {
        SDL_RenderCopy(ren_, alvo_, nullptr, &grade);
        pintaLupa();
        // o cursor debaixo da faixa seria um traço solto no meio das letras grandes
        if (caret_ && focado_ && cursorX_ >= 0 && cursorX_ < colunasTela && cursorY_ >= 0 && cursorY_ < linhasTela &&
            !sobALupa(cursorY_)) {
            // sublinhado de 2 pixels na linha de base, na cor da letra da célula
            SDL_Color c = cor(cfg_.atributos[cursorY_ * colunasTela + cursorX_] & 15);
            SDL_SetRenderDrawColor(ren_, c.r, c.g, c.b, 255);
            int y = std::min(atlas_.ascendente(), ch_ - 2);
            SDL_Rect r{cursorX_ * cw_, cursorY_ * ch_ + y, cw_, 2};
            SDL_RenderFillRect(ren_, &r);
        }
    }
    SDL_RenderPresent(ren_);
    sujo_ = caretSujo_ = false;
    ultimaApresentacao_ = relogioMs();
}

// --- eventos --------------------------------------------------------------------

void FrenteJanela::espera(int ms) {
    if (temPendente_) return;
    if (sujo_ || caretSujo_) apresenta();
    if (fdX_ < 0) {
        int r = ms < 0 ? SDL_WaitEvent(&pendente_) : SDL_WaitEventTimeout(&pendente_, ms);
        if (r) temPendente_ = true;
        return;
    }
    SDL_PumpEvents();
    if (SDL_PeepEvents(&pendente_, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        temPendente_ = true;
        return;
    }
    pollfd fds[2] = {{fdX_, POLLIN, 0}, {tubo_[0], POLLIN, 0}};
    poll(fds, 2, ms);
    char lixo[64];
    while (read(tubo_[0], lixo, sizeof lixo) > 0) {
    }
    acordaPendente_ = false;
}

void FrenteJanela::bombeia() {
    if (!janela_) return;
    if (temPendente_) {
        temPendente_ = false;
        SDL_Event e = pendente_;
        trata(e);
    }
    SDL_Event e;
    while (janela_ && SDL_PollEvent(&e)) trata(e);
    if (sujo_) apresenta();
}

void FrenteJanela::ganhaFoco(bool botaoAbaixo) {
    focado_ = true;
    cliqueAtivador_ = botaoAbaixo;
    if (proc_.foco) proc_.foco(true);
    cliqueAtivador_ = false;
    if (caret_) caretSujo_ = true;
}

void FrenteJanela::trata(const SDL_Event& e) {
    if (e.type == eventoAcorda) {
        acordaPendente_ = false;
        return;
    }
    switch (e.type) {
        case SDL_KEYDOWN: {
            uint8_t mods = modsDe(e.key.keysym.mod);
            modsTeclado_ = mods;
            int t = teclaDe(e.key.keysym);
            if (proc_.teclaDesce) proc_.teclaDesce(t, mods);
            int c = controleDe(t, e.key.keysym.sym, mods);
            if (c >= 0 && proc_.caractere) proc_.caractere(static_cast<uint8_t>(c), mods);
            break;
        }
        case SDL_KEYUP:
            modsTeclado_ = modsDe(e.key.keysym.mod);
            if (proc_.teclaSobe) proc_.teclaSobe(teclaDe(e.key.keysym), modsTeclado_);
            break;
        case SDL_TEXTINPUT: {
            // o texto vem logo depois da tecla que o produziu: os modificadores dela
            uint8_t mods = modsTeclado_;
            bool ctrl = mods & modCtrl, alt = mods & modAlt;
            if (alt && !ctrl) break;  // Alt sozinho: atalho do sistema, nenhum caractere
            std::string ansi;
            if (!utf8ParaAnsi(e.text.text, ansi)) break;
            for (unsigned char c : ansi) {
                if (c < 32 || c == 127) continue;
                if (ctrl && !alt && c != ' ') continue;  // Ctrl sozinho: só os de controle
                if (proc_.caractere) proc_.caractere(c, mods);
            }
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            BotaoMouse b;
            if (e.button.button == SDL_BUTTON_LEFT) b = BotaoMouse::esquerdo;
            else if (e.button.button == SDL_BUTTON_RIGHT) b = BotaoMouse::direito;
            else if (e.button.button == SDL_BUTTON_MIDDLE) b = BotaoMouse::meio;
            else break;
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                // clique numa janela sem foco: é o clique que a ativa
                if (!focado_) ganhaFoco(true);
                if (proc_.botaoDesce) proc_.botaoDesce(b, e.button.x, e.button.y);
            } else if (proc_.botaoSobe) {
                proc_.botaoSobe(b, e.button.x, e.button.y);
            }
            break;
        }
        case SDL_MOUSEMOTION:
            if (proc_.movimentoMouse) proc_.movimentoMouse(e.motion.x, e.motion.y);
            break;
        case SDL_MOUSEWHEEL: {
            int d = e.wheel.y;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) d = -d;
            if (d != 0 && proc_.roda) proc_.roda(d * 120);
            break;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    if (proc_.fechar) proc_.fechar();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    if (!focado_) {
                        Uint32 botoes = SDL_GetGlobalMouseState(nullptr, nullptr);
                        ganhaFoco((botoes & (SDL_BUTTON_LMASK | SDL_BUTTON_MMASK | SDL_BUTTON_RMASK)) != 0);
                    }
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    if (focado_) {
                        focado_ = false;
                        if (proc_.foco) proc_.foco(false);
                        if (caret_) caretSujo_ = true;
                    }
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESTORED:
                    pintaTudo();
                    break;
                default:
                    break;
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            pintaTudo();
            break;
        case SDL_QUIT:
            if (proc_.fechar) proc_.fechar();
            break;
        default:
            break;
    }
}

}  // namespace

std::unique_ptr<FrenteTela> criaFrenteJanela() { return std::make_unique<FrenteJanela>(); }

void adiantaJanela(const std::string& fonte) {
    if (!haTelaGrafica()) return;
    std::lock_guard<std::mutex> g(travaAdiantada);
    if (faceAdiantada.valid()) return;
    try {
        faceAdiantada = std::async(std::launch::async, [fonte] {
            SDL_WasInit(0);  // só abre a biblioteca (e as dela); o vídeo parte na linha principal
            TTF_WasInit();
            return achaFace(fonte);
        });
        nomeAdiantado = fonte;
    } catch (const std::system_error&) {
        // sem linha à parte: a janela procura a face quando abrir
    }
}
