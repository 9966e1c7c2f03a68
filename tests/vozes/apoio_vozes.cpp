/*
 * Gives the speech tests a shared temporary folder, two speech servers to talk to and measurements
 * on recorded sound. One server is a real Speech Dispatcher, started and stopped by an external
 * command and found through SPEECHD_ADDRESS. The other is an imitation on a Unix socket, run by a
 * thread of its own, that answers or goes quiet according to its mode. What happened is then
 * checked through the log files, the fake server's counters, or the level and pitch of a WAV file.
 */
#include "tests/vozes/apoio_vozes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/caminhos/caminhos.h"
#include "platform/registro/registro.h"
#include "platform/texto/texto.h"
#include "tests/comum/pasta_teste.h"

namespace {

std::string leArquivo(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace

// The first call creates the folder and opens the log in it. Later calls return the same path, so
// helpers can call it in any order.
const std::string& pastaTeste() {
    static std::string pasta = [] {
        std::string p = criaPastaTeste("testes_vozes");
        std::filesystem::create_directories(p + "/c");
        abreRegistro(p + "/registro.txt");
        return p;
    }();
    return pasta;
}

// Nos dois lugares: o da construção atual (configurações do usuário) e o da
// anterior (a pasta do Windows no drive C:).
void escreveOuvira(const std::string& conteudo) {
    std::ofstream(pastaTeste() + "/config/Ouvira/Ouvira.ini", std::ios::binary) << conteudo;
    std::filesystem::create_directories(pastaTeste() + "/c/windows");
    std::ofstream(pastaTeste() + "/c/windows/Ouvira.ini", std::ios::binary) << conteudo;
}

// Rereads the whole log on each call and strips the prefix: with type "x", the line "x: abc" comes
// back as "abc".
std::vector<std::string> linhasRegistro(const std::string& tipo) {
    std::vector<std::string> r;
    std::istringstream s(leArquivo(pastaTeste() + "/registro.txt"));
    std::string linha, prefixo = tipo + ": ";
    while (std::getline(s, linha))
        if (linha.rfind(prefixo, 0) == 0) r.push_back(linha.substr(prefixo.size()));
    return r;
}

bool registroTem(const std::string& tipo, const std::string& trechoAnsi) {
    std::string trecho = ansiParaUtf8(trechoAnsi);  // o registro é UTF-8
    for (const auto& l : linhasRegistro(tipo))
        if (l.find(trecho) != std::string::npos) return true;
    return false;
}

// --- o Speech Dispatcher do teste ----------------------------------------------------------

ServidorDeFala::ServidorDeFala() {
    pasta_ = pastaTeste() + "/spd";
    std::string comando = std::string(SERVIDOR_FALA) + " inicia " + pasta_;
    if (std::FILE* p = popen(comando.c_str(), "r")) {
        char linha[512] = {};
        if (std::fgets(linha, sizeof linha, p)) endereco_ = linha;
        // A non-zero exit status discards whatever address was printed, so a failed start never
        // sets SPEECHD_ADDRESS.
        if (pclose(p) != 0) endereco_.clear();
    }
    while (!endereco_.empty() && (endereco_.back() == '\n' || endereco_.back() == '\r')) endereco_.pop_back();
    if (!endereco_.empty()) setenv("SPEECHD_ADDRESS", endereco_.c_str(), 1);
}

ServidorDeFala::~ServidorDeFala() {
    std::string comando = std::string(SERVIDOR_FALA) + " para " + pasta_;
    std::system(comando.c_str());
    unsetenv("SPEECHD_ADDRESS");
}

std::string ServidorDeFala::registro() const { return leArquivo(pasta_ + "/log/speech-dispatcher.log"); }

// Polls up to 500 times with 10 ms pauses, so it gives up after about 5 seconds plus the reading
// time.
bool ServidorDeFala::esperaNoRegistro(const std::string& trecho) const {
    for (int i = 0; i < 500; ++i) {
        if (registro().find(trecho) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void ServidorDeFala::derruba() {
    std::ifstream f(pasta_ + "/run/pid");
    int pid = 0;
    // The pid must be positive because kill() with zero or a negative number signals whole groups
    // of processes. SIGKILL leaves the server no chance to shut down in order.
    if (f >> pid && pid > 0) kill(pid, SIGKILL);
}

// --- o servidor falso ------------------------------------------------------------------------

ServidorFalso::ServidorFalso(Modo modo) : modo_(modo) {
    caminho_ = pastaTeste() + "/falso-" + std::to_string(static_cast<int>(modo)) + ".sock";
    // bind() fails if the path already exists, so a socket left by an earlier run is removed
    // first.
    unlink(caminho_.c_str());
    escuta_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, caminho_.c_str(), sizeof a.sun_path - 1);
    bind(escuta_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(escuta_, 4);
    if (pipe(pare_) != 0) pare_[0] = pare_[1] = -1;
    // The thread starts last, when the socket is already listening and the pipe exists, since
    // roda() uses both at once.
    linha_ = std::thread([this] { roda(); });
}

// Closing the write end of the pipe wakes both poll() calls with a hang-up, which ends the thread.
// The read end and the listening socket are closed only after the join, because the thread uses
// them until then.
ServidorFalso::~ServidorFalso() {
    if (pare_[1] >= 0) close(pare_[1]);
    if (linha_.joinable()) linha_.join();
    close(escuta_);
    if (pare_[0] >= 0) close(pare_[0]);
    unlink(caminho_.c_str());
}

void ServidorFalso::roda() {
    for (;;) {
        pollfd p[2] = {{escuta_, POLLIN, 0}, {pare_[0], POLLIN, 0}};
        if (poll(p, 2, -1) < 0) return;
        if (p[1].revents) return;
        int cliente = accept(escuta_, nullptr, nullptr);
        // Clients are served one at a time on this thread; another one waits in the listen queue
        // until atende() returns.
        if (cliente >= 0) atende(cliente);
    }
}

// Lê linhas (CR LF) e responde como o modo manda, até o cliente sair ou o fim do teste.
void ServidorFalso::atende(int cliente) {
    std::string entrada;
    bool calado = modo_ == mudo, dados = false;
    int id = 100;
    auto responde = [&](const std::string& s) {
        if (!calado) (void)!write(cliente, s.data(), s.size());
    };
    for (;;) {
        pollfd p[2] = {{cliente, POLLIN, 0}, {pare_[0], POLLIN, 0}};
        if (poll(p, 2, -1) < 0 || p[1].revents) break;
        char buf[4096];
        ssize_t n = read(cliente, buf, sizeof buf);
        if (n <= 0) break;
        entrada.append(buf, static_cast<size_t>(n));
        size_t fim;
        // One read may bring several lines or part of one. With "SPEAK\r\nHel", SPEAK is handled
        // now and "Hel" stays in the buffer for the next read.
        while ((fim = entrada.find("\r\n")) != std::string::npos) {
            std::string linha = entrada.substr(0, fim);
            entrada.erase(0, fim + 2);
            std::string cabeca = linha.substr(0, 6);
            for (char& c : cabeca) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            // Message text is tested before the commands, so a spoken line reading "CANCEL" is not
            // counted as a cancellation. Only a lone dot ends the message.
            if (dados) {
                if (linha == ".") {
                    dados = false;
                    ++falas_;
                    ++id;
                    responde("225-" + std::to_string(id) + "\r\n225 OK MESSAGE QUEUED\r\n");
                    // Announces the beginning of the speech but never its end, leaving the client
                    // waiting for an event that does not come.
                    if (modo_ == semFim) responde("701-" + std::to_string(id) + "\r\n701-1\r\n701 BEGIN\r\n");
                }
            } else if (cabeca == "SPEAK") {
                // Silence starts before the reply to SPEAK itself and lasts for the rest of the
                // connection. Lines are still read and counted.
                if (modo_ == calaNaFala) calado = true;
                dados = true;
                responde("230 OK RECEIVING DATA\r\n");
            } else if (cabeca.rfind("CANCEL", 0) == 0) {
                ++cancelamentos_;
                responde("210 OK CANCELED\r\n");
            } else {
                responde("200 OK\r\n");
            }
        }
    }
    close(cliente);
}

// --- WAV ------------------------------------------------------------------------------------------

Wav leWav(const std::string& caminho) {
    Wav w;
    std::string d = leArquivo(caminho);
    // Each byte goes through uint8_t first; a signed char of 0x80 or more would otherwise spread
    // its sign over the higher bytes.
    auto u32 = [&](size_t o) {
        return static_cast<uint32_t>(static_cast<uint8_t>(d[o]) | static_cast<uint8_t>(d[o + 1]) << 8 |
                                     static_cast<uint8_t>(d[o + 2]) << 16 |
                                     static_cast<uint32_t>(static_cast<uint8_t>(d[o + 3])) << 24);
    };
    auto u16 = [&](size_t o) { return static_cast<int>(static_cast<uint8_t>(d[o]) | static_cast<uint8_t>(d[o + 1]) << 8); };
    if (d.size() < 44 || d.compare(0, 4, "RIFF") != 0 || d.compare(8, 4, "WAVE") != 0) return w;
    size_t pos = 12;
    while (pos + 8 <= d.size()) {
        std::string id = d.substr(pos, 4);
        uint32_t n = u32(pos + 4);
        if (id == "fmt ") {
            w.canais = u16(pos + 10);
            w.taxa = static_cast<int>(u32(pos + 12));
            w.bits = u16(pos + 22);
        } else if (id == "data") {
            // The declared size is limited to the bytes really present, so a truncated file still
            // yields its samples.
            size_t bytes = std::min<size_t>(n, d.size() - pos - 8);
            // Samples are filled in only for 16 bits, and the format must come before the data.
            // Other depths return the format with no samples.
            if (w.bits == 16 && bytes >= 2) {
                w.amostras.resize(bytes / 2);
                std::memcpy(w.amostras.data(), d.data() + pos + 8, w.amostras.size() * 2);
            }
            return w;
        }
        // RIFF chunks are padded to an even length: a 5-byte body advances 8 + 5 + 1 = 14 bytes.
        pos += 8 + n + (n & 1);
    }
    return w;
}

// Root mean square in sample units, or 0 without samples.
double energia(const Wav& w) {
    if (w.amostras.empty()) return 0;
    double e = 0;
    for (int16_t s : w.amostras) e += static_cast<double>(s) * s;
    return std::sqrt(e / static_cast<double>(w.amostras.size()));
}

// Averages the pitch of the louder windows by normalised autocorrelation, searching from about 50
// to 400 Hz. At 22050 Hz the lags run from 55 to 441 samples. Returns 0 if no window gives a peak.
double frequenciaFundamental(const Wav& w) {
    const int janela = 1024;
    const int menor = w.taxa / 400, maior = w.taxa / 50;
    double soma = 0;
    int contadas = 0;
    // Two extra places make index maior + 1 valid, since the peak test at the longest lag also
    // looks at its right neighbour.
    std::vector<double> c(static_cast<size_t>(maior) + 2);
    for (size_t ini = 0; ini + janela + maior + 1 < w.amostras.size(); ini += janela) {
        const int16_t* s = w.amostras.data() + ini;
        double e0 = 0;
        for (int i = 0; i < janela; ++i) e0 += static_cast<double>(s[i]) * s[i];
        if (e0 / janela < 1e6) continue;  // silêncio
        double melhor = 0;
        for (int atraso = menor; atraso <= maior + 1; ++atraso) {
            double x = 0, e1 = 0;
            for (int i = 0; i < janela; ++i) {
                x += static_cast<double>(s[i]) * s[i + atraso];
                e1 += static_cast<double>(s[i + atraso]) * s[i + atraso];
            }
            c[static_cast<size_t>(atraso)] = x / std::sqrt(e0 * e1 + 1e-9);
            if (atraso <= maior) melhor = std::max(melhor, c[static_cast<size_t>(atraso)]);
        }
        // o primeiro pico perto do maior: o período (não um múltiplo dele)
        for (int atraso = menor + 1; atraso <= maior; ++atraso) {
            size_t a = static_cast<size_t>(atraso);
            // A period of 100 samples also correlates well at 200 and 300. Taking the first local
            // peak above 90% of the best picks 100, which at 22050 Hz gives 220.5 Hz.
            if (c[a] > 0.9 * melhor && c[a] >= c[a - 1] && c[a] >= c[a + 1]) {
                soma += static_cast<double>(w.taxa) / atraso;
                ++contadas;
                break;
            }
        }
    }
    return contadas ? soma / contadas : 0;
}
