// mbrola: a ligação com o sintetizador MBROLA (o programa mbrola ou o substituto psola).
#include "tts/mbrola.h"

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>

#include "platform/caminhos/caminhos.h"
#include "platform/processos/processos.h"
#include "platform/texto/texto.h"
#include "tts/psola.h"

// Fills the library's function pointers and runs speech synthesis behind them, with either an
// in-process synthesizer (psola) or an external mbrola program fed through pipes. carregaMbrola
// sets the pointers; init_MBR then inspects the bank file and picks the engine, and write, flush,
// read and reset branch on that choice. With the external program, phoneme lines go to its input,
// and recebe collects its output, which converteBytes turns into 16 kHz samples queued for
// reading. Engine, process, error and volume are globals of this file with no locking, so one bank
// is open at a time and calls must not overlap.
int (*init_MBR)(const char*) = nullptr;
int (*init_rename_MBR)(const char*, const char*, const char*) = nullptr;
int (*write_MBR)(const char*) = nullptr;
int (*flush_MBR)() = nullptr;
int (*read_MBR)(short*, int) = nullptr;
int (*readtype_MBR)(void*, int, int) = nullptr;
void (*close_MBR)() = nullptr;
int (*reset_MBR)() = nullptr;
int (*lastError_MBR)() = nullptr;
int (*lastErrorStr_MBR)(char*, int) = nullptr;
void (*setNoError_MBR)(int) = nullptr;
int (*getNoError_MBR)() = nullptr;
void (*setFreq_MBR)(int) = nullptr;
int (*getFreq_MBR)() = nullptr;
void (*setVolumeRatio_MBR)(float) = nullptr;
float (*getVolumeRatio_MBR)() = nullptr;
int (*getVersion_MBR)(char*, int) = nullptr;
int (*getDatabaseInfo_MBR)(char*, int, int) = nullptr;
void (*setParser_MBR)(void*) = nullptr;
tFoneMbrola* (*init_Phone)(const char*, float) = nullptr;
void (*reset_Phone)(tFoneMbrola*) = nullptr;
void (*close_Phone)(tFoneMbrola*) = nullptr;
void (*appendf0_Phone)(tFoneMbrola*, float, float) = nullptr;

// Opaque to callers, who see only the declaration in the header. Each pair in alvos holds a
// position and a frequency, in the order they were appended.
struct tFoneMbrola {
    std::string nome;
    float duracao = 0;
    std::vector<std::pair<float, float>> alvos;
};

namespace {

// The rate at which the external engine's samples are queued; converteBytes resamples banks with
// another rate to it.
constexpr int taxaSaida = 16000;
constexpr int esperaMaximaMs = 5000;  // o mbrola não responde: erro

// --- estado da "biblioteca" ----------------------------------------------------------------

enum class Motor { nenhum, substituto, externo };
// Set only once a bank has opened completely, so a failed init_MBR leaves it at nenhum and the
// later calls are refused instead of reaching a missing bank.
Motor motor = Motor::nenhum;
bool carregada = false;
// Codes used here: 0 no error, -1 the bank or program could not be opened, 1 a complaint about the
// input or from mbrola, 2 no running engine, 3 no answer in time.
int erro = 0;
std::string textoErro;
int semErro = 0;
float volume = 1.0f;
int frequencia = taxaSaida;

std::vector<std::string> pastasBancos;
std::string programa;

// o substituto
std::unique_ptr<psola::Banco> banco;
// Built from a reference to *banco, so it must be released before the bank. eInit and eClose reset
// it first, and its declaration after banco gives the same order at program exit.
std::unique_ptr<psola::Sintetizador> sintetizador;

// o programa mbrola
struct Processo {
    pid_t pid = -1;
    // Minus one means closed. These descriptors are owned here and are released through fechaFd,
    // which puts the mark back so that a second close does nothing.
    int entrada = -1, saida = -1, erros = -1;  // nossos lados dos canos
    std::string bancoHost;
    std::string bytes;           // bytes lidos ainda não convertidos
    bool cabecalhoLido = false;
    // The bank's own rate, taken from the WAV header. The counts esperadas and recebidas are in
    // samples at this rate, before resampling, so they can be compared directly.
    uint32_t taxa = taxaSaida;
    std::deque<int16_t> amostras;
    double esperadas = 0;        // amostras que a frase em curso deve dar
    double recebidas = 0;
    bool descarregando = false;  // "#" enviado, resposta incompleta
    bool pendente = false;       // algo escrito desde a última frase completa
    double fracao = 0;           // posição da reamostragem (bancos fora de 16 kHz)
    int16_t anteriorAmostra = 0;
} proc;

void defineErro(int codigo, const std::string& texto) {
    erro = codigo;
    textoErro = texto;
}

// A path set by defineProgramaMbrola replaces the PATH search altogether: if it is not executable
// the result is empty, with no fallback to PATH.
std::string programaMbrola() {
    if (!programa.empty()) return access(programa.c_str(), X_OK) == 0 ? programa : "";
    return procuraNoPath("mbrola");
}

// --- o programa mbrola por canos -------------------------------------------------------------

void fechaFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// Also works when nothing is running, so callers need not check. The bank path is kept on purpose:
// reiniciaExterno needs it to start the same voice again.
void terminaProcesso() {
    fechaFd(proc.entrada);
    if (proc.pid > 0) {
        // fim da entrada: o mbrola sai sozinho; senão, é parado
        int st;
        bool saiu = false;
        // Up to 50 checks 2 ms apart, about 100 ms, before SIGKILL. Both ways out go through
        // waitpid, so no zombie process is left behind.
        for (int i = 0; i < 50 && !saiu; ++i) {
            if (waitpid(proc.pid, &st, WNOHANG) == proc.pid) saiu = true;
            else usleep(2000);
        }
        if (!saiu) {
            kill(proc.pid, SIGKILL);
            waitpid(proc.pid, &st, 0);
        }
    }
    proc.pid = -1;
    fechaFd(proc.saida);
    fechaFd(proc.erros);
    // Bytes and samples of the old process must not leak into the next one, whose output starts
    // with a new header.
    proc.bytes.clear();
    proc.amostras.clear();
    proc.cabecalhoLido = false;
    proc.descarregando = proc.pendente = false;
    proc.esperadas = proc.recebidas = 0;
}

// Lê o que o mbrola escreveu na saída de erro; "Fatal" ou "Error" é erro.
void leErros() {
    if (proc.erros < 0) return;
    char buf[2048];
    while (true) {
        ssize_t n = read(proc.erros, buf, sizeof buf);
        if (n <= 0) break;
        std::string t(buf, static_cast<size_t>(n));
        if (t.find("Fatal") != std::string::npos || t.find("Error") != std::string::npos ||
            t.find("error") != std::string::npos) {
            // Keeps the first line of the chunk as the message; without a line break the whole
            // chunk is taken. A later chunk that matches replaces the earlier error.
            size_t fim = t.find('\n');
            defineErro(1, apara(t.substr(0, fim)));
        }
    }
}

// Converte os bytes recebidos em amostras de 16 kHz.
void converteBytes() {
    if (!proc.cabecalhoLido) {
        // A pipe can deliver the header in pieces, so nothing is converted until all 44 bytes are
        // here; recebe calls again when more arrive.
        if (proc.bytes.size() < 44) return;
        const unsigned char* h = reinterpret_cast<const unsigned char*>(proc.bytes.data());
        if (std::memcmp(h, "RIFF", 4) == 0 && std::memcmp(h + 8, "WAVE", 4) == 0) {
            // Little-endian rate at offset 24: bytes 0x22 0x56 0 0 give 34 + 86 * 256 = 22050. A
            // value outside 4000 to 96000 is ignored and the current rate stays.
            uint32_t taxa = h[24] | (h[25] << 8) | (h[26] << 16) | (static_cast<uint32_t>(h[27]) << 24);
            if (taxa >= 4000 && taxa <= 96000) proc.taxa = taxa;
            proc.bytes.erase(0, 44);
        }
        proc.cabecalhoLido = true;
    }
    size_t pares = proc.bytes.size() / 2;
    for (size_t i = 0; i < pares; ++i) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(proc.bytes.data() + 2 * i);
        int16_t v = static_cast<int16_t>(p[0] | (p[1] << 8));
        proc.recebidas += 1;
        if (proc.taxa == taxaSaida) {
            proc.amostras.push_back(v);
            continue;
        }
        // outra taxa: interpolação linear para 16 kHz
        const double passo = static_cast<double>(proc.taxa) / taxaSaida;
        // fracao is the position between the previous sample (0) and this one (1). For an 8000 Hz
        // bank passo is 0.5: a first sample of 100 gives 0, 50 and 100 at positions 0, 0.5 and 1.
        // The position is then 1.5, and subtracting 1 leaves 0.5 for the next sample, which gives
        // two outputs.
        while (proc.fracao <= 1.0) {
            double s = proc.anteriorAmostra + (v - proc.anteriorAmostra) * proc.fracao;
            proc.amostras.push_back(static_cast<int16_t>(std::lround(s)));
            proc.fracao += passo;
        }
        proc.fracao -= 1.0;
        proc.anteriorAmostra = v;
    }
    // Removes whole pairs only. An odd last byte stays and becomes the low half of the next
    // sample; dropping it would shift all the sound that follows by one byte.
    proc.bytes.erase(0, pares * 2);
}

// Lê da saída do mbrola o que houver, esperando até espera ms pelo primeiro
// pedaço. Falso quando o processo morreu.
bool recebe(int esperaMs) {
    if (proc.saida < 0) return false;
    struct pollfd p[2] = {{proc.saida, POLLIN, 0}, {proc.erros, POLLIN, 0}};
    // The second entry is polled only while the error pipe is open; otherwise its revents stays 0
    // from the initializer and the test below skips it.
    int r = poll(p, proc.erros >= 0 ? 2 : 1, esperaMs);
    // A signal interrupting the wait is not a dead process, so callers simply try again. A timeout
    // also returns true: true means still alive, not that data came.
    if (r < 0) return errno == EINTR;
    if (p[1].revents & POLLIN) leErros();
    if (!(p[0].revents & (POLLIN | POLLHUP | POLLERR))) return true;
    char buf[65536];
    bool algo = false;
    // Empties the pipe in one go. The negative read that ends the loop depends on the pipe being
    // non-blocking.
    while (true) {
        ssize_t n = read(proc.saida, buf, sizeof buf);
        if (n > 0) {
            proc.bytes.append(buf, static_cast<size_t>(n));
            algo = true;
            continue;
        }
        if (n == 0) {
            // Converts before reporting the end, so the last samples are already queued when the
            // caller sees false.
            converteBytes();
            fechaFd(proc.saida);
            return false;  // fim da saída: o mbrola saiu
        }
        break;  // EAGAIN
    }
    if (algo) converteBytes();
    return true;
}

// Replaces any running process with a new one for this bank, and counts as successful only after
// the program has returned a header for a test phoneme. On failure the process is ended and the
// reason is left in erro and textoErro.
bool iniciaProcesso(const std::string& bancoHost) {
    terminaProcesso();
    std::string prog = programaMbrola();
    if (prog.empty()) {
        defineErro(-1, "programa mbrola n\xE3o encontrado");
        return false;
    }
    std::vector<std::string> args;
    // Read only at start-up, which is why eSetNoError restarts the program when the setting
    // changes.
    if (semErro) args.push_back("-e");
    args.push_back(bancoHost);
    args.push_back("-");
    args.push_back("-.wav");
    PedidoProcesso pedido;
    pedido.executavel = prog;
    pedido.argumentos = args;
    pedido.entradas = EntradasProcesso::canos;
    pedido.sessaoPropria = true;
    CanosProcesso canos;
    pid_t pid = iniciaProcesso(pedido, &canos);
    if (pid <= 0) {
        defineErro(-1, "o programa mbrola n\xE3o partiu");
        return false;
    }
    signal(SIGPIPE, SIG_IGN);  // escrever para um mbrola que saiu não derruba o programa
    proc.pid = pid;
    proc.entrada = canos.entrada;
    proc.saida = canos.saida;
    proc.erros = canos.erros;
    proc.bancoHost = bancoHost;
    // Resampling starts afresh; a position or sample from the previous process would distort the
    // first outputs.
    proc.fracao = 0;
    proc.anteriorAmostra = 0;
    // prova: um silêncio curto tem de voltar com o cabeçalho
    const char prova[] = "_ 10\n#\n";
    if (write(proc.entrada, prova, sizeof prova - 1) != static_cast<ssize_t>(sizeof prova - 1)) {
        terminaProcesso();
        defineErro(-1, "o programa mbrola n\xE3o aceita fonemas");
        return false;
    }
    auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(esperaMaximaMs);
    while (!proc.cabecalhoLido && std::chrono::steady_clock::now() < limite) {
        // Short 50 ms waits let the loop notice the time limit. After a break the header is still
        // tested, because recebe may have read it in the very call that reported the end.
        if (!recebe(50)) break;
    }
    if (!proc.cabecalhoLido) {
        // The error pipe must be read before terminaProcesso closes it, or mbrola's own
        // explanation would be lost.
        leErros();
        std::string motivo = textoErro.empty() ? "o mbrola n\xE3o abriu o banco" : textoErro;
        terminaProcesso();
        defineErro(-1, motivo);
        return false;
    }
    // o resto do silêncio de prova é descartado
    while (recebe(5) && proc.recebidas < 100) {
    }
    // The test silence must neither be heard nor count towards the length of the first phrase.
    proc.amostras.clear();
    proc.recebidas = proc.esperadas = 0;
    erro = 0;
    textoErro.clear();
    return true;
}

// Amostras esperadas de uma linha de fonema.
double amostrasDaLinha(std::string_view linha) {
    psola::Fonema f;
    return psola::leLinhaFonema(linha, f) == 1 ? f.ms * proc.taxa / 1000.0 : 0.0;
}

// A pipe may accept only part of the text, so the pointer advances until all is written. An
// interrupted write is retried; other errors return false.
bool escreveTudo(const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = write(proc.entrada, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Sends the text to mbrola and adds up the sound it should produce, which leExterno later uses to
// recognize the end of the phrase. Returning 0 means the text was delivered, not that mbrola
// accepted it; complaints come through the error pipe and show up in eLastError.
int escreveExterno(const char* texto) {
    if (proc.pid <= 0 || proc.entrada < 0) {
        defineErro(2, "o mbrola n\xE3o est\xE1 rodando");
        return -1;
    }
    std::string t(texto);
    // linha a linha: as durações dizem quanto som virá
    size_t i = 0;
    bool descarga = false;
    while (i < t.size()) {
        size_t j = t.find_first_of("\r\n", i);
        if (j == std::string::npos) j = t.size();
        std::string_view l = std::string_view(t).substr(i, j - i);
        std::string_view a = aparaVista(l);
        if (a == "#")
            descarga = true;
        else
            proc.esperadas += amostrasDaLinha(l);
        // With CR LF endings the next line starts at the LF and is empty, which adds 0 to the sum.
        i = j + 1;
    }
    // Set before writing, so that even a write that fails halfway makes the next reset start a new
    // process.
    proc.pendente = true;
    // Completes the last line; without the break it would run into the first line of the next
    // write.
    if (!t.empty() && t.back() != '\n') t += '\n';
    if (!escreveTudo(t.data(), t.size())) {
        defineErro(2, "o mbrola parou");
        return -1;
    }
    if (descarga) proc.descarregando = true;
    // Takes whatever is ready without waiting, so that sound does not pile up in the pipe between
    // writes.
    recebe(0);
    return 0;
}

// Same effect as writing a "#" line through escreveExterno: from here on leExterno waits for the
// rest of the phrase.
int descarregaExterno() {
    if (proc.pid <= 0 || proc.entrada < 0) {
        defineErro(2, "o mbrola n\xE3o est\xE1 rodando");
        return -1;
    }
    if (!escreveTudo("#\n", 2)) {
        defineErro(2, "o mbrola parou");
        return -1;
    }
    proc.descarregando = true;
    return 0;
}

// Hands out queued samples first and goes to the pipe only when the queue is empty. Before a flush
// it does not wait, so 0 means nothing yet; after a flush it waits, and 0 means the phrase is over
// or failed, with the failure in erro.
int leExterno(short* destino, int n) {
    if (n <= 0) return 0;
    if (proc.amostras.empty()) {
        if (proc.descarregando) {
            // depois da descarga: espera o som que falta
            const double tolerancia = std::max(800.0, proc.esperadas / 50);
            auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(esperaMaximaMs);
            while (proc.amostras.empty()) {
                const bool completa = proc.recebidas >= proc.esperadas - tolerancia;
                // Once enough has arrived, 5 ms of silence on the pipe ends the phrase; until then
                // the wait goes on, up to esperaMaximaMs.
                if (!recebe(completa ? 5 : 50)) {
                    if (proc.amostras.empty()) defineErro(2, "o mbrola parou");
                    break;
                }
                if (proc.amostras.empty() && (completa || std::chrono::steady_clock::now() >= limite)) {
                    // fim da frase
                    if (!completa) defineErro(3, "o mbrola n\xE3o respondeu");
                    // The phrase is closed and the counts go back to zero, so the next one is
                    // measured on its own and a reset can keep the process.
                    proc.descarregando = proc.pendente = false;
                    proc.esperadas = proc.recebidas = 0;
                    break;
                }
            }
        } else {
            recebe(0);
        }
    }
    const int k = static_cast<int>(std::min<size_t>(static_cast<size_t>(n), proc.amostras.size()));
    for (int i = 0; i < k; ++i) {
        // Volume is applied on the way out, so a change also affects samples already queued.
        // Clamping comes before the conversion: 20000 at volume 2 is 40000 and comes out as 32767
        // instead of wrapping to a negative value.
        float v = proc.amostras.front() * volume;
        destino[i] = static_cast<int16_t>(std::lround(std::clamp(v, -32768.0f, 32767.0f)));
        proc.amostras.pop_front();
    }
    return k;
}

// Keeps the running process when it has no unfinished phrase, since a restart costs a new test.
// With no process it starts one for the remembered bank, so a reset can recover after a failed
// restart.
int reiniciaExterno() {
    if (proc.pid <= 0) return iniciaProcesso(proc.bancoHost) ? 0 : -1;
    if (proc.descarregando || proc.pendente) {
        // uma frase pela metade: um mbrola novo, limpo
        std::string b = proc.bancoHost;
        return iniciaProcesso(b) ? 0 : -1;
    }
    while (recebe(0) && !proc.amostras.empty()) proc.amostras.clear();
    proc.amostras.clear();
    proc.esperadas = proc.recebidas = 0;
    return 0;
}

// --- os pontos de entrada ----------------------------------------------------------------------

int eInit(const char* nomeBanco) {
    erro = 0;
    textoErro.clear();
    if (motor != Motor::nenhum) {
        terminaProcesso();
        sintetizador.reset();
        banco.reset();
        motor = Motor::nenhum;
    }
    std::string host = caminhoHost(nomeBanco ? nomeBanco : "");
    struct stat st;
    if (host.empty() || stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        defineErro(-1, "banco de voz n\xE3o encontrado");
        return -1;
    }
    if (psola::ehArquivoBanco(host)) {
        // Loaded into a local object first, so a bank that fails halfway is discarded and the
        // global stays empty.
        auto b = std::make_unique<psola::Banco>();
        std::string e;
        if (!psola::leBanco(host, *b, e)) {
            defineErro(-1, e);
            return -1;
        }
        banco = std::move(b);
        sintetizador = std::make_unique<psola::Sintetizador>(*banco);
        motor = Motor::substituto;
        return 0;
    }
    if (!iniciaProcesso(host)) return -1;
    motor = Motor::externo;
    return 0;
}

// The rename and clone lists are ignored; the bank opens with its own phoneme names.
int eInitRename(const char* nomeBanco, const char*, const char*) { return eInit(nomeBanco); }

// In the substitute, a bad line does not stop the rest: the good lines are still taken, the result
// is -1 and the message quotes at most 60 bytes of the last bad line.
int eWrite(const char* texto) {
    if (!texto) return -1;
    if (motor == Motor::externo) return escreveExterno(texto);
    if (motor != Motor::substituto) {
        defineErro(2, "nenhum banco aberto");
        return -1;
    }
    std::string_view t(texto);
    size_t i = 0;
    int r = 0;
    while (i < t.size()) {
        size_t j = t.find_first_of("\r\n", i);
        if (j == std::string_view::npos) j = t.size();
        if (!sintetizador->escreve(t.substr(i, j - i))) {
            defineErro(1, "linha de fonema errada: " + std::string(t.substr(i, std::min<size_t>(j - i, 60))));
            r = -1;
        }
        i = j + 1;
    }
    return r;
}

int eFlush() {
    if (motor == Motor::externo) return descarregaExterno();
    if (motor != Motor::substituto) return -1;
    sintetizador->descarrega();
    return 0;
}

// The count returned is in samples, not bytes. Volume is applied here for the substitute, while
// leExterno applies its own, so neither is scaled twice.
int eRead(short* destino, int n) {
    if (!destino) return -1;
    if (motor == Motor::externo) return leExterno(destino, n);
    if (motor != Motor::substituto) return -1;
    int k = sintetizador->le(destino, n);
    if (volume != 1.0f)
        for (int i = 0; i < k; ++i) destino[i] = static_cast<int16_t>(std::lround(std::clamp(destino[i] * volume, -32768.0f, 32767.0f)));
    return k;
}

int eReadType(void* destino, int n, int tipo) {
    // tipo 0: 16 bits lineares, o único que damos
    if (tipo != 0) return -1;
    return eRead(static_cast<short*>(destino), n);
}

// Can be called with nothing open. The process, the synthesizer and the bank go in that order, the
// synthesizer before the bank it refers to.
void eClose() {
    terminaProcesso();
    sintetizador.reset();
    banco.reset();
    motor = Motor::nenhum;
}

// Clears the error before resetting, so a failed restart of mbrola can leave its own. The bank
// stays open.
int eReset() {
    erro = 0;
    textoErro.clear();
    if (motor == Motor::externo) return reiniciaExterno();
    if (motor == Motor::substituto) sintetizador->reinicia();
    return 0;
}

int eLastError() {
    // mbrola reports errors at its own pace, so the error pipe is read now to include the latest
    // message.
    if (motor == Motor::externo) leErros();
    return erro;
}


// Any nonzero value counts as 1. Only a real change restarts the external program, and that
// discards queued sound and any phrase in progress, so it belongs between phrases.
void eSetNoError(int v) {
    const bool muda = (v != 0) != (semErro != 0);
    semErro = v != 0;
    if (muda && motor == Motor::externo) {
        std::string b = proc.bancoHost;
        iniciaProcesso(b);  // o -e vale na partida do programa
    }
}

int eGetNoError() { return semErro; }
// Only stored for eGetFreq; the rate that converteBytes produces remains taxaSaida.
void eSetFreq(int f) { frequencia = f; }
int eGetFreq() { return frequencia; }
void eSetVolumeRatio(float v) { volume = std::clamp(v, 0.0f, 8.0f); }
float eGetVolumeRatio() { return volume; }

// Copies what fits and ends it with a zero byte, returning the bytes copied without it. With
// tamanho 7, "mbrola (programa)" becomes "mbrola" and 6 is returned. A null or empty destination
// gives 0 and is not touched.
int copiaTexto(const std::string& v, char* texto, int tamanho) {
    if (!texto || tamanho <= 0) return 0;
    int n = std::min<int>(tamanho - 1, static_cast<int>(v.size()));
    std::memcpy(texto, v.data(), static_cast<size_t>(n));
    texto[n] = 0;
    return n;
}

int eLastErrorStr(char* texto, int tamanho) { return copiaTexto(textoErro, texto, tamanho); }

int eGetVersion(char* texto, int tamanho) {
    return copiaTexto(motor == Motor::externo ? "mbrola (programa)" : "substituto TD-PSOLA 1", texto, tamanho);
}

// Only index 0 has content: the number of diphones in the substitute, the bank path with mbrola.
// Another index, or no open bank, gives an empty string.
int eGetDatabaseInfo(char* texto, int tamanho, int indice) {
    std::string info;
    if (indice == 0) {
        if (motor == Motor::substituto) info = std::to_string(banco->difones.size()) + " difones";
        if (motor == Motor::externo) info = proc.bancoHost;
    }
    return copiaTexto(info, texto, tamanho);
}

void eSetParser(void*) {}

// The caller owns the result and must return it through close_Phone. A null name becomes "_", the
// symbol also used for silence in the start-up test.
tFoneMbrola* eInitPhone(const char* nome, float duracao) {
    auto* f = new tFoneMbrola;
    f->nome = nome ? nome : "_";
    f->duracao = duracao;
    return f;
}
// Drops only the pitch targets; name and duration stay, so the phoneme can be filled again.
void eResetPhone(tFoneMbrola* f) {
    if (f) f->alvos.clear();
}
void eClosePhone(tFoneMbrola* f) { delete f; }
void eAppendf0Phone(tFoneMbrola* f, float posicao, float freq) {
    if (f) f->alvos.emplace_back(posicao, freq);
}

}  // namespace

// Only connects the pointers. No bank is opened and no program started until init_MBR is called.
bool carregaMbrola() {
    init_MBR = eInit;
    init_rename_MBR = eInitRename;
    write_MBR = eWrite;
    flush_MBR = eFlush;
    read_MBR = eRead;
    readtype_MBR = eReadType;
    close_MBR = eClose;
    reset_MBR = eReset;
    lastError_MBR = eLastError;
    lastErrorStr_MBR = eLastErrorStr;
    setNoError_MBR = eSetNoError;
    getNoError_MBR = eGetNoError;
    setFreq_MBR = eSetFreq;
    getFreq_MBR = eGetFreq;
    setVolumeRatio_MBR = eSetVolumeRatio;
    getVolumeRatio_MBR = eGetVolumeRatio;
    getVersion_MBR = eGetVersion;
    getDatabaseInfo_MBR = eGetDatabaseInfo;
    setParser_MBR = eSetParser;
    init_Phone = eInitPhone;
    reset_Phone = eResetPhone;
    close_Phone = eClosePhone;
    appendf0_Phone = eAppendf0Phone;
    carregada = true;
    return true;
}

// Closes the engine before clearing the pointers, so no mbrola process stays behind. Callers must
// not use the pointers afterwards, and phonemes from init_Phone need close_Phone before this,
// while that pointer still exists.
void liberaMbrola() {
    if (motor != Motor::nenhum) eClose();
    init_MBR = nullptr;
    init_rename_MBR = nullptr;
    write_MBR = nullptr;
    flush_MBR = nullptr;
    read_MBR = nullptr;
    readtype_MBR = nullptr;
    close_MBR = nullptr;
    reset_MBR = nullptr;
    lastError_MBR = nullptr;
    lastErrorStr_MBR = nullptr;
    setNoError_MBR = nullptr;
    getNoError_MBR = nullptr;
    setFreq_MBR = nullptr;
    getFreq_MBR = nullptr;
    setVolumeRatio_MBR = nullptr;
    getVolumeRatio_MBR = nullptr;
    getVersion_MBR = nullptr;
    getDatabaseInfo_MBR = nullptr;
    setParser_MBR = nullptr;
    init_Phone = nullptr;
    reset_Phone = nullptr;
    close_Phone = nullptr;
    appendf0_Phone = nullptr;
    carregada = false;
    semErro = 0;
    volume = 1.0f;
}

bool mbrolaCarregada() { return carregada; }

// Finds an installed bank by name and returns its Windows path, the form init_MBR expects. Without
// an mbrola program the answer is empty even if the bank exists, because nothing could play it.
std::string bancoMbrolaRegistrado(const std::string& nome) {
    if (nome.empty() || programaMbrola().empty()) return "";
    std::string n;
    for (char c : nome) {
        if (c == '/' || c == '\\' || c == '.' || static_cast<unsigned char>(c) < 32) return "";  // um nome, não um caminho
        // Lowercases ASCII letters, since file names on the host distinguish case: "BR4" is looked
        // up as "br4".
        n += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    std::vector<std::string> pastas = pastasBancos;
    if (pastas.empty()) pastas = {"/usr/share/mbrola", "/usr/local/share/mbrola", "/usr/share/mbrola/voices"};
    for (const auto& p : pastas) {
        // For "br4" it tries /usr/share/mbrola/br4/br4, then /usr/share/mbrola/br4. The regular
        // file test keeps the second form from returning the bank's folder.
        for (const std::string& c : {p + "/" + n + "/" + n, p + "/" + n}) {
            struct stat st;
            if (stat(c.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return caminhoWindows(c);
        }
    }
    return "";
}

std::string sintetizadorMbrola() {
    switch (motor) {
        case Motor::substituto: return "substituto";
        case Motor::externo: return "mbrola";
        default: return "";
    }
}

// Takes effect at the next lookup; a bank already open is not affected.
void definePastasMbrola(const std::vector<std::string>& pastasHost) { pastasBancos = pastasHost; }
void defineProgramaMbrola(const std::string& programaHost) { programa = programaHost; }
