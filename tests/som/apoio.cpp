/*
 * Sets up the surroundings of the sound tests and makes the samples they play. The fixture
 * prepares the text front end, empties keys and messages, writes an INI file and restarts the
 * player with block tracing on, so each test begins with a fresh trace. The sample generators
 * depend on their arguments alone, which lets tests compare the delivered blocks byte by byte. The
 * temporary folder is shared by the whole process, and TearDown closes the log and stops the
 * tracing even after a test that ended early.
 */
#include "tests/som/apoio.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>

#include "console/OvCrt.h"
#include "platform/ambiente/ambiente.h"
#include "platform/caminhos/caminhos.h"
#include "platform/eventos/eventos.h"
#include "platform/registro/registro.h"
#include "platform/teclas/teclas.h"
#include "speech/ovwav.h"
#include "tests/comum/pasta_teste.h"

namespace {
void criaPastas(const std::string& p) {
    // Creates each parent before its child: "/a/b" gives "/a" and then "/a/b". The result of mkdir
    // is ignored, so folders that already exist do no harm.
    for (size_t i = 1; i <= p.size(); ++i)
        if (i == p.size() || p[i] == '/') mkdir(p.substr(0, i).c_str(), 0755);
}
void escreveHost(const std::string& host, const std::vector<uint8_t>& bytes) {
    criaPastas(host.substr(0, host.find_last_of('/')));
    std::FILE* f = std::fopen(host.c_str(), "wb");
    // A failed ASSERT leaves only this function; the test that called it keeps running, already
    // marked as failed.
    ASSERT_NE(f, nullptr) << host;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}
}  // namespace

const std::string& pastaTemporaria() {
    static std::string pasta = criaPastaTeste("testes_som");
    return pasta;
}

void escreveArquivoWin(const std::string& caminhoWin, const std::vector<uint8_t>& bytes) {
    escreveHost(caminhoHost(caminhoWin), bytes);
}

std::vector<uint8_t> leArquivoHost(const std::string& caminho) {
    std::vector<uint8_t> d;
    std::FILE* f = std::fopen(caminho.c_str(), "rb");
    if (!f) return d;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) d.insert(d.end(), buf, buf + n);
    std::fclose(f);
    return d;
}

void defineSaidaDeAudio(const std::string& valor) {
    std::string ini = "[TRADUTOR]\r\nSAIDADEAUDIO=" + valor + "\r\n";
    std::vector<uint8_t> b(ini.begin(), ini.end());
    // The same text goes to both places, so a test gets the same setting whichever INI the build
    // reads.
    escreveHost(pastaTemporaria() + "/config/Ouvira/Ouvira.ini", b);
    escreveHost(raizC() + "/windows/Ouvira.ini", b);
}

std::vector<uint8_t> padrao8(size_t n, int deslocamento) {
    std::vector<uint8_t> a(n);
    // The cycle is 250 long: index 249 gives 250 and index 250 starts again at 1. An offset of 17
    // makes the first sample 18, which tells two files apart.
    for (size_t i = 0; i < n; ++i) a[i] = static_cast<uint8_t>(1 + (i + static_cast<size_t>(deslocamento)) % 250);
    return a;
}

std::vector<uint8_t> senoide16(size_t amostras, double frequencia, int taxa, double amplitude) {
    std::vector<uint8_t> a(amostras * 2);
    for (size_t i = 0; i < amostras; ++i) {
        // The amplitude must stay within 32767, or the rounded value no longer fits in 16 bits.
        auto v = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * frequencia * i / taxa)));
        a[2 * i] = static_cast<uint8_t>(v & 0xFF);
        a[2 * i + 1] = static_cast<uint8_t>((static_cast<uint16_t>(v) >> 8) & 0xFF);
    }
    return a;
}

std::vector<uint8_t> pulsos8(size_t n, size_t periodo) {
    std::vector<uint8_t> a(n);
    for (size_t i = 0; i < n; ++i) {
        size_t f = i % periodo;
        // pico no início do período, descida até o vale no meio, subida de volta
        size_t meio = periodo / 2;
        // With a period of 40 the values fall from 230 at 0 to 30 at 20, then climb to 201 at 39.
        // So 230 appears exactly once per period and marks the peak. The period must be at least
        // 2, because half of it is the divisor.
        int v = f <= meio ? 230 - static_cast<int>(200 * f / meio) : 30 + static_cast<int>(180 * (f - meio) / meio);
        a[i] = static_cast<uint8_t>(v);
    }
    return a;
}

std::vector<size_t> tamanhos(const std::vector<BlocoEntregue>& blocos) {
    std::vector<size_t> t;
    for (const auto& b : blocos) t.push_back(b.dados.size());
    return t;
}

size_t totalBytes(const std::vector<BlocoEntregue>& blocos) {
    size_t n = 0;
    for (const auto& b : blocos) n += b.dados.size();
    return n;
}

WavGravado leWavGravado(const std::string& caminho) {
    WavGravado w;
    // lido com a trava do arquivo, como quem escreve: nunca no meio de uma escrita
    std::vector<uint8_t> d;
    int fd = open(caminho.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return w;
    // The lock is advisory: it only holds back writers that also take it. Closing the descriptor
    // releases it.
    flock(fd, LOCK_SH);
    uint8_t bloco[65536];
    for (ssize_t n; (n = read(fd, bloco, sizeof bloco)) > 0;) d.insert(d.end(), bloco, bloco + n);
    close(fd);
    // Below 44 bytes the header offsets read next would fall outside the vector; the result stays
    // invalid and empty.
    if (d.size() < 44) return w;
    auto le32 = [&](size_t p) { return d[p] | d[p + 1] << 8 | d[p + 2] << 16 | static_cast<uint32_t>(d[p + 3]) << 24; };
    auto le16 = [&](size_t p) { return static_cast<uint16_t>(d[p] | d[p + 1] << 8); };
    // Both length fields must agree with the real file size, so a header that was not updated
    // after the last write counts as invalid. The samples are decoded even then.
    w.valido = std::equal(d.begin(), d.begin() + 4, "RIFF") && le32(4) == d.size() - 8 &&
               std::equal(d.begin() + 8, d.begin() + 16, "WAVEfmt ") && le16(20) == 1 && le16(22) == 1 &&
               le32(24) == 22050 && le16(34) == 16 && std::equal(d.begin() + 36, d.begin() + 40, "data") &&
               le32(40) == d.size() - 44;
    for (size_t p = 44; p + 1 < d.size(); p += 2) w.amostras.push_back(static_cast<int16_t>(le16(p)));
    return w;
}

void TesteSom::SetUp() {
    pastaTemporaria();
    escolheFrente(TipoConsole::texto);
    descartaTeclas();
    reiniciaMensagens();
    defineSaidaDeAudio("");
    // Comes last because it restarts the player, which must find the INI file already written.
    usaSaida("nulo");
}

void TesteSom::TearDown() {
    reiniciaWav();
    rastreiaBlocosAudio(false);
    descartaTeclas();
    fechaRegistro();
}

void TesteSom::usaSaida(const std::string& saida) {
    // The option is set before the restart so that the player starts over with the new output.
    opcoes().audio = saida;
    reiniciaWav();
    rastreiaBlocosAudio(true);
}
