// MIDI (notas pelo sintetizador), SENSOR (chaves na porta paralela) e
// IMAGEM (um bitmap ou JPEG sobre a janela do console).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "automation/midi.h"
#include "automation/ovjpeg.h"
#include "automation/sensor.h"
#include "console/OvCrt.h"
#include "console/escritaFalada.h"
#include "interpreter/interno.h"
#include "platform/caminhos/caminhos.h"
#include "platform/texto/texto.h"
#include "speech/ovfala.h"

namespace rx {

namespace {

// --- MIDI ---------------------------------------------------------------------------------

// Lê os operandos inteiros que seguem o código, cada um na sua faixa; nada
// pode sobrar.
bool leFaixas(std::string& args, std::initializer_list<std::pair<int, int>> faixas, int* valores) {
    // Values are stored as they pass, so a failure midway leaves the earlier ones written. The
    // caller's array needs room for as many values as there are ranges; cmdMidi passes three
    // slots, its longest list.
    for (const auto& [minimo, maximo] : faixas) {
        std::string t;
        int32_t v = 0;
        if (!leOperando(args, t) || !textoParaInteiro(t, v) || v < minimo || v > maximo) return false;
        *valores++ = v;
    }
    return args.empty();
}

// Works on an upper-cased copy and depends on whether MIDI is open: while closed only INICIA is
// accepted, and once open INICIA falls through to the unknown codes and fails.
bool cmdMidi(std::string& args) {
    std::string a = maiusculas(apara(args));
    if (a.empty()) return false;
    if (!midiAberto()) {
        if (a != "INICIA") return false;
        std::string erro;
        if (abreMidi(erro)) return true;
        escreveLinhaFala(erro);
        return false;
    }
    if (a == "TERMINA") {
        fechaMidi();
        return true;
    }
    if (a == "PANE") {
        // Sends value 0 for 16 * 128 = 2048 channel and note pairs, the same call ND makes for one
        // note.
        for (int canal = 0; canal < 16; ++canal)
            for (int nota = 0; nota < 128; ++nota) notaMidi(canal, nota, 0);
        return true;
    }
    // The first two characters are the code and the rest its operands. Scripts count channels from
    // 1 and the calls from 0, so NL with 1, 60 and 100 becomes notaMidi(0, 60, 100).
    std::string codigo = a.substr(0, 2);
    std::string resto = apara(std::string_view(a).substr(std::min<size_t>(2, a.size())));
    if (resto.empty()) return false;
    int v[3] = {};
    if (codigo == "NL") {
        if (!leFaixas(resto, {{1, 16}, {0, 127}, {0, 127}}, v)) return false;
        notaMidi(v[0] - 1, v[1], v[2]);
    } else if (codigo == "ND") {
        if (!leFaixas(resto, {{1, 16}, {0, 127}}, v)) return false;
        notaMidi(v[0] - 1, v[1], 0);
    } else if (codigo == "TT") {
        if (!leFaixas(resto, {{1, 16}, {0, 127}}, v)) return false;
        // A refused program change is only written to the console; the command still returns true.
        if (!programaMidi(v[0] - 1, v[1])) escreveLinhaSaida("erro em ProgramChange");
    } else {
        return false;
    }
    return true;
}

// --- SENSOR -------------------------------------------------------------------------------

bool cmdSensor(std::string& args) {
    // Initialisation runs on each call, before the reading. The destination is parsed ahead of
    // leSensores, so a bad variable fails without one.
    iniciaSensor();
    Variavel v;
    if (!leDestino(args, v)) return false;
    leSensores();
    std::string valor;
    poeDecimal(valor, primeiroSensorFechado());
    atribui(v, valor);
    return true;
}

// --- IMAGEM -------------------------------------------------------------------------------

bool avisouSemJanela = false;

// The length test must come first, or the unsigned subtraction would wrap on names shorter than
// the ending. Both strings must already share the same case.
bool terminaCom(const std::string& nomeMaiusculo, std::string_view fim) {
    return nomeMaiusculo.size() >= fim.size() && nomeMaiusculo.compare(nomeMaiusculo.size() - fim.size(), fim.size(), fim) == 0;
}

// stat follows symbolic links, so a link to a regular file counts; folders and devices do not.
bool arquivoExiste(const std::string& host) {
    struct stat st {};
    return !host.empty() && stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Pasta temporária do usuário: $TMPDIR quando é uma pasta, senão /tmp.
std::string pastaTemporariaUsuario() {
    const char* t = std::getenv("TMPDIR");
    struct stat st {};
    if (t && t[0] == '/' && stat(t, &st) == 0 && S_ISDIR(st.st_mode)) return t;
    return "/tmp";
}

// O JPEG convertido para um BMP temporário e carregado dele; o temporário é
// apagado em seguida, carregando ou não.
bool carregaJpeg(const std::string& jpegHost) {
    std::string modelo = pastaTemporariaUsuario() + "/sintoniza-imagem-XXXXXX.bmp";
    // The 4 is the length of ".bmp", which mkstemps leaves in place while filling in the X
    // characters. It writes the final name into modelo, which unlink needs later.
    int fd = mkstemps(modelo.data(), 4);
    if (fd < 0) return false;
    bool ok = jpegParaBmpDescritor(jpegHost, fd);
    std::vector<uint8_t> bmp;
    if (ok) {
        struct stat st {};
        ok = fstat(fd, &st) == 0 && st.st_size > 0;
        if (ok) {
            bmp.resize(static_cast<size_t>(st.st_size));
            // pread starts at offset 0 wherever the conversion left the file position, and a short
            // read counts as failure.
            ok = pread(fd, bmp.data(), bmp.size(), 0) == static_cast<ssize_t>(bmp.size());
        }
    }
    close(fd);
    unlink(modelo.c_str());
    return ok && carregaBmpMemoria(bmp.data(), bmp.size());
}

// With no arguments it just removes the picture. A trailing ampersand makes a failed load, or a
// console that is not a window, count as success, but argument errors still fail.
bool cmdImagem(std::string& args) {
    if (args.empty()) {
        removeImagem();
        return true;
    }
    bool semErro = tiraEComercial(args);
    std::string arquivo;
    if (!leOperando(args, arquivo)) return false;
    int32_t x = 0, y = 0;
    if (!args.empty()) {
        std::string tx, ty;
        if (!leOperando(args, tx) || !leOperando(args, ty) || !args.empty()) return false;
        if (!textoParaInteiro(tx, x) || !textoParaInteiro(ty, y)) return false;
    }
    // The old picture goes only after the arguments have parsed, so a malformed command leaves it
    // on screen. A blank name stops here, having only removed it.
    removeImagem();
    arquivo = apara(arquivo);
    if (arquivo.empty()) return true;
    if (tipoFrenteAtual() != TipoConsole::janela) {
        // o terminal e o texto não mostram figuras: uma vez por execução
        if (!avisouSemJanela) escreveLinhaFala(ansi("Não é possível mostrar imagens neste console."));
        avisouSemJanela = true;
        return semErro;
    }
    std::string maiusculo = maiusculas(arquivo);
    std::string host = caminhoHost(arquivo);
    // JPEG conversion needs both the extension and an existing regular file. Anything else, a
    // missing .JPG included, goes to carregaBmp under the name the script gave.
    bool carregou = (terminaCom(maiusculo, ".JPG") || terminaCom(maiusculo, ".JPEG")) && arquivoExiste(host)
                        ? carregaJpeg(host)
                        : carregaBmp(arquivo);
    if (carregou) {
        // longe da janela a figura não aparece; o limite só evita contas que transbordam
        constexpr int32_t limite = 1 << 20;
        mostraImagem(std::clamp(x, -limite, limite), std::clamp(y, -limite, limite));
    }
    return carregou || semErro;
}

// Closes MIDI, resets the sensor and rearms the image notice, so one run's state does not carry
// into the next.
void reiniciaDispositivos() {
    fechaMidi();
    reiniciaSensor();
    avisouSemJanela = false;
}

}  // namespace

void registraComandosDispositivos() {
    registraComando("MIDI", cmdMidi);
    registraComando("SENSOR", cmdSensor);
    registraComando("IMAGEM", cmdImagem);
    // Without this hook the MIDI connection and the notice flag would outlive a restart.
    registraReinicio(reiniciaDispositivos);
}

}  // namespace rx
