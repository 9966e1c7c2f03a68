// Os comandos que dirigem outros programas: DIGITA, ACIONA e CLICA (teclas e
// mouse), JANELA, CAPTURA, TRANSFERE e HANDLE (janelas e área de
// transferência) e MSAA (os objetos acessíveis).
#include <string>

#include "automation/ovjanelas.h"
#include "automation/ovmacro.h"
#include "automation/ovmsaa.h"
#include "console/escritaFalada.h"
#include "interpreter/interno.h"
#include "platform/texto/texto.h"
#include "speech/ovfala.h"

namespace rx {

namespace {

// Sem tela gráfica o comando não tem o que fazer: diz por quê e falha.
bool exigeTela() {
    if (podeInjetar()) return true;
    std::string mensagem = ansi("Sem tela gráfica: ") + motivoSemInjecao() + ".";
    escreveLinhaFala(mensagem);
    return falhaCom(mensagem);
}

// Ignores case in texto only, so prefixo must be given in upper case. It compares just the leading
// characters and does not require a word boundary after them.
bool comecaCom(const std::string& texto, std::string_view prefixo) {
    return texto.size() >= prefixo.size() &&
           maiusculas(std::string_view(texto).substr(0, prefixo.size())) == prefixo;
}

// Tira a palavra do começo (já sabida) e apara.
void tira(std::string& args, size_t n) { args = apara(std::string_view(args).substr(n)); }

// Número decimal (sinal opcional e dígitos) de 32 bits.
bool ehDecimal(const std::string& v, int32_t& n) {
    size_t i = (!v.empty() && (v[0] == '-' || v[0] == '+')) ? 1 : 0;
    // Rejects both the empty text and a lone sign: for "-" i is 1 and equals the size, for "" both
    // are 0.
    if (i == v.size()) return false;
    for (size_t j = i; j < v.size(); ++j)
        if (v[j] < '0' || v[j] > '9') return false;
    return textoParaInteiro(v, n);
}

// Takes one operand off args and accepts it only when its value is a plain decimal number; args is
// then trimmed so callers can test it for emptiness or a comma.
bool leDecimal(std::string& args, int32_t& n) {
    std::string v;
    if (!leOperando(args, v) || !ehDecimal(v, n)) return false;
    args = apara(args);
    return true;
}

// Como leDecimal, mas a falha diz o que faltou (o quê: "a coordenada x"...).
bool leDecimalOuDiz(std::string& args, int32_t& n, const char* oQue) {
    std::string v, copia = args;
    if (!leOperando(copia, v)) return falhaCom(ansi("falta ") + ansi(oQue) + ": " + trecho(args, 40));
    if (!ehDecimal(v, n)) {
        size_t i = (!v.empty() && (v[0] == '-' || v[0] == '+')) ? 1 : 0;
        bool soDigitos = i < v.size() && v.find_first_not_of("0123456789", i) == std::string::npos;
        return falhaCom(ansi(oQue) + " " + trecho(v, 40) +
                        ansi(soDigitos ? " não cabe em 32 bits" : " não é um número inteiro"));
    }
    args = apara(copia);
    return true;
}

// --- teclas e mouse ----------------------------------------------------------------

bool cmdDigita(std::string& args) {
    // A "&" in the arguments suppresses the Enter sent after the text. It is taken out first so
    // that the later check for leftover text does not see it.
    bool semEnter = tiraEComercial(args);
    std::string texto;
    if (!leOperando(args, texto) || !apara(args).empty()) return false;
    // The screen is checked only after the arguments parse, so a malformed command fails without
    // the message about the missing screen.
    if (!exigeTela()) return false;
    comecaMacro();
    digitaTexto(texto, 100);
    // Key code 13 is Enter; it is sent before terminaMacro so that it belongs to the same macro as
    // the text.
    if (!semEnter) acionaTecla(13, false, false, false, 100);
    terminaMacro();
    return true;
}

bool cmdAciona(std::string& args) {
    std::string tecla;
    if (!leOperando(args, tecla) || tecla.empty()) return falhaCom(ansi("ACIONA precisa do nome de uma tecla"));
    if (!apara(args).empty()) return falhaCom(ansi("texto sobrando depois da tecla: ") + trecho(args, 40));
    if (tecla.size() == 1) {
        if (!exigeTela()) return false;
        acionaCaractere(static_cast<uint8_t>(tecla[0]));
        return true;
    }
    std::string resto = maiusculas(tecla);
    bool ctrl = false, shift = false, alt = false;
    auto prefixo = [&](std::string_view p) {
        if (resto.rfind(p, 0) != 0) return false;
        resto.erase(0, p.size());
        return true;
    };
    ctrl = prefixo("CTRL+");
    shift = prefixo("SHIFT+");
    alt = prefixo("ALT+");
    auto desconhecida = [&] { return falhaCom(ansi("tecla desconhecida: ") + trecho(tecla, 40)); };
    if (resto.empty()) return desconhecida();
    int vk = teclaDoNome(resto);
    if (vk < 0) {
        if (resto[0] == '#') {
            int32_t n;
            if (resto.size() < 2 || resto[1] == '-' || resto[1] == '+' || !ehDecimal(resto.substr(1), n) || n > 255)
                return falhaCom(ansi("código de tecla fora de #0 a #255: ") + trecho(tecla, 40));
            vk = n;
        } else {
            if (resto.size() != 1) return desconhecida();
            vk = static_cast<uint8_t>(resto[0]);
        }
    }
    if (!exigeTela()) return false;
    acionaTecla(vk, ctrl, shift, alt, 100);
    return true;
}

bool cmdClica(std::string& args) {
    enum { simples, duplo, nulo, roda } acao = simples;
    args = apara(args);
    if (comecaCom(args, "DUPLO")) {
        acao = duplo;
        tira(args, 5);
    } else if (comecaCom(args, "NULO")) {
        acao = nulo;
        tira(args, 4);
    } else if (comecaCom(args, "RODA")) {
        // acréscimo: CLICA RODA n gira a roda n passos (negativo: para baixo)
        tira(args, 4);
        int32_t passos;
        if (!leDecimalOuDiz(args, passos, "o número de passos")) return false;
        if (passos < -1000 || passos > 1000)
            return falhaCom(ansi("CLICA RODA vai de -1000 a 1000 passos, não ") + std::to_string(passos));
        if (!args.empty()) return falhaCom(ansi("texto sobrando depois dos passos: ") + trecho(args, 40));
        if (!exigeTela()) return false;
        rodaMouse(passos);
        return true;
    }
    bool tela = comecaCom(args, "TELA");
    if (tela) tira(args, 4);
    int32_t x, y;
    if (!leDecimalOuDiz(args, x, "a coordenada x")) return false;
    if (!args.empty() && args[0] == ',') tira(args, 1);
    if (!leDecimalOuDiz(args, y, "a coordenada y")) return false;
    if (!exigeTela()) return false;
    int ox = 0, oy = 0;
    // a origem é o canto da área da janela da frente, a mesma de LE MOUSE
    if (!tela) origemJanelaFrente(ox, oy);
    int px = static_cast<int>(somaVolta(ox, x)), py = static_cast<int>(somaVolta(oy, y));
    switch (acao) {
        case duplo: cliqueDuplo(px, py); break;
        case nulo: posicionaMouse(px, py); break;
        default: cliqueMouse(px, py); break;
    }
    if (args.empty()) return true;
    return falhaCom(ansi("texto sobrando depois das coordenadas: ") + trecho(args, 40));
}

// --- janelas e área de transferência ---------------------------------------------------

bool cmdJanela(std::string& args) {
    // The status starts at 0 and becomes 1 when no window matches the title. That case still
    // returns true, so the script can go on and test the status rather than have the command fail.
    codigoStatus() = 0;
    args = apara(args);
    if (args.empty()) return false;
    size_t b = args.find(' ');
    std::string acao = maiusculas(std::string_view(args).substr(0, b));
    // Without a space there is only the action word, and resto is left empty for the operand read
    // that follows.
    std::string resto = b == std::string::npos ? std::string() : apara(std::string_view(args).substr(b + 1));
    std::string padrao;
    if (!leOperando(resto, padrao)) return false;
    if (!exigeTela()) return false;
    unsigned long j = janelaPorTitulo(padrao);
    if (!j) {
        codigoStatus() = 1;
        return true;
    }
    if (acao == "FECHA") ageNaJanela(j, AcaoJanela::fecha);
    else if (acao == "NORMAL") ageNaJanela(j, AcaoJanela::normal);
    else if (acao == "MAXIMIZA") ageNaJanela(j, AcaoJanela::maximiza);
    else if (acao == "MINIMIZA") ageNaJanela(j, AcaoJanela::minimiza);
    else return false;
    return true;
}

bool cmdCaptura(std::string& args) {
    args = apara(args);
    size_t b = args.find(' ');
    if (args.empty() || b == std::string::npos) return false;
    std::string palavra = maiusculas(std::string_view(args).substr(0, b));
    std::string resto = args.substr(b + 1);
    Variavel v;
    // The destination is parsed before the word is looked at, but it is assigned only at the end,
    // so an unknown word or a missing screen leaves the variable unchanged.
    if (!leDestino(resto, v)) return false;
    std::string texto;
    if (palavra == "TITULO" || palavra == "T\xCDTULO" || palavra == "ATIVA") {
        if (!exigeTela()) return false;
        texto = tituloPrimeiroPlano();
    } else if (palavra == "FOCO") {
        texto = textoDoFoco();
    } else if (palavra == "CAMPO") {
        if (!exigeTela()) return false;
        texto = capturaCampo();
    } else {
        return false;
    }
    atribui(v, texto);
    return true;
}

bool cmdTransfere(std::string& args) {
    bool paraArea;
    if (comecaCom(args, "DE ")) {
        paraArea = true;
        tira(args, 3);
    } else if (comecaCom(args, "PARA ")) {
        paraArea = false;
        tira(args, 5);
    } else {
        return falhaCom(ansi("TRANSFERE precisa de DE ou PARA: ") + trecho(args, 40));
    }
    Variavel v;
    if (!leDestino(args, v)) return falhaCom(ansi("TRANSFERE precisa de uma variável, não ") + trecho(args, 40));
    if (!args.empty()) return falhaCom(ansi("texto sobrando depois da variável: ") + trecho(args, 40));
    if (paraArea)
        poeNaArea(valorVariavel(v));
    else
        atribui(v, textoDaArea(maxDaArea));
    return true;
}

bool cmdHandle(std::string& args) {
    Variavel v;
    if (!leDestino(args, v)) return false;
    atribui(v, std::to_string(identificadorConsole()));
    return true;
}

// --- MSAA ------------------------------------------------------------------------------

bool msaaVariavel(std::string& args, const std::string& valor) {
    Variavel v;
    if (!leDestino(args, v)) return false;
    atribui(v, valor);
    return true;
}

// Dispatches on the first word. MONITORA and FIM switch event monitoring on and off, CHECA asks
// for the next event, CAPTURA picks the object at a point, and the remaining words copy fields
// from camposMsaa into variables.
bool cmdMsaa(std::string& args) {
    args = apara(args);
    const CamposMsaa& c = camposMsaa();
    if (comecaCom(args, "MONITORA")) {
        monitoraEventos(true);
        return true;
    }
    if (comecaCom(args, "FIM")) {
        monitoraEventos(false);
        return true;
    }
    if (comecaCom(args, "CHECA")) {
        tira(args, 5);
        Variavel v;
        if (!leDestino(args, v)) return false;
        // The variable receives "1" when proximoEvento reports an event and "0" otherwise; having
        // no event is not a failure of the command.
        atribui(v, proximoEvento() ? "1" : "0");
        return true;
    }
    if (comecaCom(args, "CAPTURA")) {
        tira(args, 7);
        int32_t x, y;
        if (!leDecimal(args, x) || !leDecimal(args, y)) return false;
        objetoNoPonto(x, y);
        return true;
    }
    if (comecaCom(args, "AREA")) {
        tira(args, 4);
        // The order here fixes the order of the four destinations: left, top, width, height. Each
        // is assigned as soon as it is read, so if the third is missing the first two already hold
        // their new values.
        const int32_t valores[4] = {c.esquerda, c.topo, c.largura, c.altura};
        for (int32_t n : valores) {
            Variavel v;
            if (!leDestino(args, v)) return false;
            atribui(v, std::to_string(n));
        }
        return true;
    }
    if (comecaCom(args, "NOME")) {
        tira(args, 4);
        return msaaVariavel(args, c.nome);
    }
    // The literal is split because a hex escape takes every hex digit that follows: joined, the D
    // of "DIGO" would become part of the escape. The accented letter is one byte, so both
    // spellings are six long and tira removes the same amount.
    if (comecaCom(args, "CODIGO") || comecaCom(args, "C\xD3" "DIGO")) {
        tira(args, 6);
        return msaaVariavel(args, std::to_string(c.papel));
    }
    if (comecaCom(args, "TIPO")) {
        tira(args, 4);
        return msaaVariavel(args, c.textoPapel);
    }
    if (comecaCom(args, "ESTADO")) {
        tira(args, 6);
        return msaaVariavel(args, c.estado);
    }
    if (comecaCom(args, "VALOR")) {
        tira(args, 5);
        return msaaVariavel(args, c.valor);
    }
    return false;
}

void reiniciaAutomacao() { reiniciaMsaa(); }

}  // namespace

void registraComandosAutomacao() {
    registraComando("DIGITA", cmdDigita);
    registraComando("ACIONA", cmdAciona);
    registraComando("CLICA", cmdClica);
    registraComando("JANELA", cmdJanela);
    registraComando("CAPTURA", cmdCaptura);
    registraComando("TRANSFERE", cmdTransfere);
    registraComando("HANDLE", cmdHandle);
    registraComando("MSAA", cmdMsaa);
    // Registers the MSAA reset with the interpreter's other restart handlers, so this unit's state
    // is cleared along with theirs.
    registraReinicio(reiniciaAutomacao);
}

}  // namespace rx
