// O diálogo do script com o usuário: LE (linha, tecla, edição, senha, console,
// mouse), FALA, SOLETRA, FALAHORA, BIPA, ALARME, MENSAGEM, ESPERA, TELA, COR,
// FUNDO e TÍTULO. A forma de canal de LE fica com os arquivos.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "automation/pipe.h"
#include "console/OvCrt.h"
#include "console/escritaFalada.h"
#include "console/ovEditor.h"
#include "interpreter/interno.h"
#include "platform/laco/laco.h"
#include "platform/teclas/codigos.h"
#include "platform/texto/texto.h"
#include "speech/ovHora.h"
#include "speech/ovfala.h"
#include "speech/ovwav.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace rx {

namespace {

// Command handlers that take operands off the argument string, then speak, read keys, play sounds
// or change the console, returning false when the arguments do not parse. registraComandosDialogo
// ties the command names to them. Values go back to the script through atribui, while LE and
// ESPERA also clear E.codigoStatus at the start. Pointer position and foreground title share the
// one X connection kept by telaX, and both fall back when there is none. Commands that wait for
// speech call esperaFimFala, which keeps running esperaMensagem until falando turns false.
void esperaFimFala() {
    while (falando()) esperaMensagem(50);
}

// rfind with start 0 can only match at position 0, so this is a prefix test that does not search
// the rest of the string. The case must already agree, hence the upper-cased copy passed in.
bool comeca(const std::string& maiusc, std::string_view prefixo) { return maiusc.rfind(prefixo, 0) == 0; }

// --- X11: janela ativa e ponteiro ----------------------------------------------------

Display* telaX() {
    // The open is tried once and its result kept, a failure included: with DISPLAY unset or empty,
    // or after a failed open, later calls return the same null at once. Callers must test for it.
    static Display* d = nullptr;
    static bool tentou = false;
    if (!tentou) {
        tentou = true;
        const char* v = std::getenv("DISPLAY");
        if (v && *v) d = XOpenDisplay(nullptr);
    }
    return d;
}

// Yields 0 when the property is absent, empty or of another format, so callers test the window
// before using it.
Window janelaAtiva(Display* d) {
    Atom ativa = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    Atom tipo;
    int formato;
    unsigned long n, resto;
    unsigned char* dados = nullptr;
    Window w = 0;
    // Xlib delivers format 32 data as an array of long, even where long has 64 bits, so reading it
    // through a Window pointer fits. The buffer is read only after the count and format are
    // confirmed.
    if (XGetWindowProperty(d, DefaultRootWindow(d), ativa, 0, 1, False, XA_WINDOW, &tipo, &formato, &n, &resto,
                           &dados) == Success &&
        dados && n == 1 && formato == 32)
        w = *reinterpret_cast<Window*>(dados);
    if (dados) XFree(dados);
    return w;
}

// Título da janela em primeiro plano (ANSI, até 250 caracteres). Sem tela
// gráfica, o título do nosso console.
std::string tituloPrimeiroPlano() {
    std::string titulo;
    if (Display* d = telaX()) {
        if (Window w = janelaAtiva(d)) {
            Atom nome = XInternAtom(d, "_NET_WM_NAME", False), utf8 = XInternAtom(d, "UTF8_STRING", False);
            Atom tipo;
            int formato;
            unsigned long n, resto;
            unsigned char* dados = nullptr;
            if (XGetWindowProperty(d, w, nome, 0, 1024, False, utf8, &tipo, &formato, &n, &resto, &dados) ==
                    Success &&
                dados && formato == 8) {
                if (!utf8ParaAnsi(std::string_view(reinterpret_cast<char*>(dados), n), titulo)) titulo.clear();
            } else {
                char* velho = nullptr;
                if (XFetchName(d, w, &velho) && velho) titulo = velho;
                if (velho) XFree(velho);
            }
            if (dados) XFree(dados);
        }
    } else {
        titulo = tituloMostrado();
    }
    if (titulo.size() > 250) titulo.resize(250);
    return titulo;
}

// Posição do ponteiro na tela e o canto da janela ativa (0 sem tela gráfica).
void posicaoPonteiro(int& x, int& y, int& janelaX, int& janelaY) {
    // All four are zeroed first, so the early return and a missing active window still leave
    // defined values.
    x = y = janelaX = janelaY = 0;
    Display* d = telaX();
    if (!d) return;
    Window raiz, filha;
    int wx, wy;
    unsigned int botoes;
    XQueryPointer(d, DefaultRootWindow(d), &raiz, &filha, &x, &y, &wx, &wy, &botoes);
    if (Window w = janelaAtiva(d)) {
        Window f;
        // Maps the window's own (0,0) to root coordinates, which gives its corner on the screen.
        XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &janelaX, &janelaY, &f);
    }
}

// --- LE ------------------------------------------------------------------------------

std::string codigoComoTexto(uint8_t c, bool estendida, uint8_t segundo, bool comTecla) {
    // Without comTecla, 65 gives "A" and 13 gives "#13". With it, three digits for Shift, Ctrl and
    // Alt come first and even printable keys become codes: Shift with 65 gives "100#65". An
    // extended key whose second byte is 72 gives "#0#72".
    std::string prefixo;
    if (comTecla) {
        uint8_t m = modificadoresAtuais();
        prefixo = std::string(1, (m & modShift) ? '1' : '0') + ((m & modCtrl) ? '1' : '0') + ((m & modAlt) ? '1' : '0');
    }
    if (estendida) return prefixo + "#0#" + std::to_string(segundo);
    if (c >= 32 && !comTecla) return std::string(1, static_cast<char>(c));
    return prefixo + "#" + std::to_string(c);
}

// Both accepted prefixes lose five characters; apara then drops the blank left by the longer one.
// With the pointer at 500,300 and the window corner at 100,50, the script gets 400,250, or 500,300
// when TELA is given.
bool leMouse(std::string& args) {
    args = apara(std::string_view(args).substr(std::min<size_t>(5, args.size())));
    int x, y, jx, jy;
    posicaoPonteiro(x, y, jx, jy);
    if (maiusculas(std::string_view(args).substr(0, std::min<size_t>(4, args.size()))) == "TELA") {
        args = apara(std::string_view(args).substr(4));
    } else {
        x -= jx;  // a janela já dá a área útil: sem a borda do Windows
        y -= jy;
    }
    Variavel vx, vy;
    // The first variable is assigned before the second is parsed, so an error in the second leaves
    // the first already changed.
    if (!leDestino(args, vx)) return false;
    atribui(vx, std::to_string(x));
    if (!leDestino(args, vy)) return false;
    atribui(vy, std::to_string(y));
    return args.empty();
}

bool cmdLe(std::string& args) {
    E.codigoStatus = 0;
    args = apara(args);
    if (args.empty()) {
        char b[256];
        leLinhaEco(b, sizeof b);
        return true;
    }
    std::string m = maiusculas(args);
    if (comeca(m, "MOUSE ") || comeca(m, "RATO ")) return leMouse(args);
    bool comTecla = false;
    if (size_t p = m.find("TECLA "); p != std::string::npos) {
        comTecla = true;
        args = apara(args.erase(p, 6));
        if (args.empty() || args.back() != '&') args += " &";
    }
    bool umaTecla = tiraEComercial(args);
    if (umaTecla && args.empty()) {
        leTecla();
        return true;
    }
    if (!args.empty() && args[0] == '#') {
        if (TratadorComando canal = formaCanal("LE")) return canal(args);
        escreveLinhaFala("Erro no processamento de arquivo");
        return false;
    }
    m = maiusculas(args);
    enum { comum, edita, console, mudo, senha } modo = comum;
    if (comeca(m, "EDITA")) modo = edita, args.erase(0, 5);
    else if (comeca(m, "CONSOLE ")) modo = console, args.erase(0, 8);
    else if (comeca(m, "MUDO")) modo = mudo, args.erase(0, 4);
    else if (comeca(m, "SENHA")) modo = senha, args.erase(0, 5);
    args = apara(args);
    Variavel v;
    if (!leDestino(args, v)) return false;
    if (modo == console) {
        std::string texto;
        lePipe(texto);
        atribui(v, std::move(texto));
        return true;
    }
    std::string texto;
    if (umaTecla) {
        bool silencio = modo == mudo || modo == senha;
        uint8_t c = silencio ? leTecla() : leTeclaFala();
        bool estendida = c == teclaEstendida::prefixo;
        uint8_t segundo = estendida ? leTecla() : 0;
        texto = codigoComoTexto(c, estendida, segundo, comTecla);
    } else if (modo == mudo || modo == senha) {
        uint8_t atributo = atributoTexto();
        if (modo == senha) defineAtributoTexto(0);
        char b[1026];
        size_t n = leLinhaEco(b, sizeof b);
        if (modo == senha) defineAtributoTexto(atributo);
        texto.assign(b, n);
        while (!texto.empty() && (texto.back() == '\n' || texto.back() == '\r')) texto.pop_back();
    } else if (modo == edita) {
        texto = valorVariavel(v);
        if (editaLinha(texto, colunaCursor(), linhaCursor(), true, 1024) == teclaControle::esc) texto.clear();
    } else {
        leLinhaFala(texto);
    }
    atribui(v, std::move(texto));
    return true;
}

// --- fala e sons ---------------------------------------------------------------------

bool cmdFala(std::string& args) {
    bool naoEspera = tiraEComercial(args);
    if (args.empty()) {
        paraFala();
        if (!naoEspera) esperaFimFala();
        return true;
    }
    std::string texto;
    if (!juntaOperandos(args, texto)) return false;
    fala(texto);
    if (!naoEspera) esperaFimFala();
    return args.empty();
}

// An operand that cannot be read is spelled as empty text; only a missing argument makes the
// command fail.
bool cmdSoletra(std::string& args) {
    if (args.empty()) return false;
    std::string texto;
    if (!leOperando(args, texto)) texto.clear();
    soletra(texto);
    escreveSaida(texto);
    esperaFimFala();
    return true;
}

// n is written only on success: "07" gives 0 * 10 + 7 = 7, while "7" or "+7" is refused.
bool doisDigitos(std::string_view t, int& n) {
    if (t.size() != 2 || t[0] < '0' || t[0] > '9' || t[1] < '0' || t[1] > '9') return false;
    n = (t[0] - '0') * 10 + (t[1] - '0');
    return true;
}

// Takes exactly HH:MM, so "07:45" passes and "7:45" fails. The length is tested first, which keeps
// the later index and substr calls within the text.
bool cmdFalaHora(std::string& args) {
    if (args.empty()) return false;
    std::string t;
    if (!leOperando(args, t)) return false;
    int h = 0, m = 0;
    // horas e minutos precisam ser dígitos, e uma hora que exista
    if (t.size() != 5 || t[2] != ':' || !doisDigitos(t.substr(0, 2), h) || !doisDigitos(t.substr(3, 2), m) || h > 23 ||
        m > 59)
        return false;
    falaHora(h, m);
    esperaFimFala();
    return true;
}

// Without an operand the value stays "0" and bip sounds; only "1" selects clique.
bool cmdBipa(std::string& args) {
    std::string valor = "0";
    if (!args.empty() && !leOperando(args, valor)) return false;
    if (valor == "1") clique();
    else bip();
    esperaFimFala();
    return true;
}

// Both numbers must parse and lie between 0 and 20000, ends included, before any tone is played.
bool cmdAlarme(std::string& args) {
    std::string a, b;
    if (!leOperando(args, a) || !leOperando(args, b)) return false;
    int32_t freq = 0, dur = 0;
    if (!textoParaInteiro(apara(a), freq) || !textoParaInteiro(apara(b), dur)) return false;
    if (freq < 0 || freq > 20000 || dur < 0 || dur > 20000) return false;
    tocaTom(freq, dur);
    return true;
}

// The extension is added only when ".WAV" appears nowhere in the upper-cased name: "aviso" becomes
// "AVISO.WAV".
bool cmdMensagem(std::string& args) {
    if (args.empty()) return false;
    std::string nome;
    if (!leOperando(args, nome)) return false;
    nome = maiusculas(nome);
    if (nome.find(".WAV") == std::string::npos) nome += ".WAV";
    tocaWav(nome);
    return true;
}

// Pausa longa em pedaços (o tempo inteiro não dá a volta).
void pausa(int64_t ms) {
    // 150000 ms is waited as 60000, 60000 and 30000. Zero or a negative value returns at once.
    while (ms > 0) {
        int pedaco = static_cast<int>(std::min<int64_t>(ms, 60000));
        esperaMs(pedaco);
        ms -= pedaco;
    }
}

bool cmdEspera(std::string& args) {
    if (args.empty()) return false;
    E.codigoStatus = 0;
    bool ms = args.size() >= 2 && maiusculas(std::string_view(args).substr(0, 2)) == "MS";
    if (ms) args = apara(std::string_view(args).substr(2));
    std::string valor;
    int32_t n = 0;
    if (!leOperando(args, valor) || !textoParaInteiro(apara(valor), n)) return false;
    if (!args.empty()) {
        std::string titulo;
        if (!leOperando(args, titulo)) return true;
        titulo = maiusculas(titulo);
        bool achou = false;
        // Two checks per second: n = 10 gives up to 20 checks with 500 ms after each miss. The
        // 64-bit count keeps the doubling from overflowing. A title never found sets codigoStatus
        // to 1, yet the command itself succeeds.
        for (int64_t i = 0; i < 2 * static_cast<int64_t>(n); ++i) {
            if (maiusculas(tituloPrimeiroPlano()).find(titulo) != std::string::npos) {
                achou = true;
                break;
            }
            esperaMs(500);
        }
        if (!achou) E.codigoStatus = 1;
        return true;
    }
    // Widened before multiplying, since 3000000 seconds is 3000000000 ms, beyond 32 bits.
    pausa(ms ? static_cast<int64_t>(n) : static_cast<int64_t>(n) * 1000);
    return true;
}

// --- tela ------------------------------------------------------------------------------

bool cmdTela(std::string& args) {
    if (args.empty()) return false;
    std::string a = maiusculas(args);
    // A single letter names a variable, with A as index 0 and C as 2, and its value supplies the
    // command word.
    if (a.size() == 1 && a[0] >= 'A' && a[0] <= 'Z') a = valorVariavel(Variavel{a[0] - 'A'});
    if (a == "LIMPA") {
        limpaTela();
    } else if (a == "MINIMIZADA") {
        minimizaJanela();
    } else if (a == "NORMAL") {
        restauraJanela();
    } else if (!a.empty() && a[0] == '@') {
        // "@10,5" has its comma at index 3, so the two characters after the @ give x = 10 and the
        // rest gives y = 5.
        size_t virgula = a.find(',');
        if (virgula == std::string::npos) return false;
        int32_t x = 0, y = 0;
        if (!textoParaInteiro(apara(std::string_view(a).substr(1, virgula - 1)), x) ||
            !textoParaInteiro(apara(std::string_view(a).substr(virgula + 1)), y))
            return false;
        posicionaCursor(x, y);
    } else {
        return false;
    }
    return true;
}

// The empty test comes first, so COR and FUNDO without an operand fail before any colour changes.
bool leNumero(std::string& args, int32_t& n) {
    std::string valor;
    return !args.empty() && leOperando(args, valor) && textoParaInteiro(apara(valor), n);
}

bool cmdCor(std::string& args) {
    int32_t n = 0;
    if (!leNumero(args, n)) return false;
    corLetra(n);
    return true;
}

bool cmdFundo(std::string& args) {
    int32_t n = 0;
    if (!leNumero(args, n)) return false;
    corFundo(n);
    return true;
}

// An unreadable operand sets an empty title, and longer text is cut to 299 characters.
bool cmdTitulo(std::string& args) {
    if (args.empty()) return false;
    std::string titulo;
    if (!leOperando(args, titulo)) titulo.clear();
    if (titulo.size() > 299) titulo.resize(299);
    defineTitulo(titulo);
    return true;
}

}  // namespace

void registraComandosDialogo() {
    registraComando("LE", cmdLe);
    // The accented spelling is registered as its single ANSI byte, so both ways of writing the
    // command reach the same handler.
    registraComando("L\xCA", cmdLe);
    registraComando("FALA", cmdFala);
    registraComando("SOLETRA", cmdSoletra);
    registraComando("FALAHORA", cmdFalaHora);
    registraComando("BIPA", cmdBipa);
    registraComando("ALARME", cmdAlarme);
    registraComando("MENSAGEM", cmdMensagem);
    registraComando("ESPERA", cmdEspera);
    registraComando("TELA", cmdTela);
    registraComando("COR", cmdCor);
    registraComando("FUNDO", cmdFundo);
    registraComando("TITULO", cmdTitulo);
    // The hex escape ends at the T because T is not a hex digit; a letter from A to F there would
    // be absorbed into it.
    registraComando("T\xCDTULO", cmdTitulo);
}

}  // namespace rx
