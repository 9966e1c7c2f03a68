/*
 * Gives the device tests their input and their measurements: it writes files and settings, runs a
 * script command inside the test process, and turns the results into values that can be compared.
 * Sound is read from a WAV into samples, and the searches for sounding stretches and for the
 * strongest frequency rest on the simpler level and correlation measures. For images, a pixel
 * callback is encoded as JPEG or BMP, and single pixels of a BMP are read back. The command runner
 * swaps descriptor 1 while the command runs, so anything else written to standard output meanwhile
 * lands in the captured text.
 */
#include "tests/dispositivos/apoio.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <sstream>

#include <jpeglib.h>

#include "interpreter/rxplus.h"
#include "platform/texto/texto.h"

namespace {
void criaPastas(const std::string& p) {
    // Starting at 1 skips the leading slash. For "/a/b" this makes "/a" at i = 2 and "/a/b" at i =
    // 4; the error for a folder that already exists is ignored.
    for (size_t i = 1; i <= p.size(); ++i)
        if (i == p.size() || p[i] == '/') mkdir(p.substr(0, i).c_str(), 0755);
}
uint32_t le32(const std::vector<uint8_t>& d, size_t p) {
    // The top byte is widened first because shifting a value of 128 or more by 24 would overflow a
    // signed int. The caller must have checked that p + 3 is inside the data.
    return d[p] | d[p + 1] << 8 | d[p + 2] << 16 | static_cast<uint32_t>(d[p + 3]) << 24;
}
}  // namespace

void gravaArquivo(const std::string& host, const std::vector<uint8_t>& bytes) {
    criaPastas(host.substr(0, host.find_last_of('/')));
    std::ofstream f(host, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> leBytes(const std::string& host) {
    std::string s = leArquivo(host);
    return {s.begin(), s.end()};
}

void escreveOuvira(const std::string& conteudo) {
    const char* cfg = std::getenv("XDG_CONFIG_HOME");
    std::string texto;
    for (char c : conteudo) {
        // Pass plain "\n" line ends: a "\r\n" in the input would come out as "\r\r\n".
        if (c == '\n') texto += '\r';
        texto += c;
    }
    gravaArquivo(std::string(cfg ? cfg : "/tmp") + "/Ouvira/Ouvira.ini", {texto.begin(), texto.end()});
}

bool roda(const std::string& palavra, const std::string& args, std::string* saida) {
    std::string a;
    // Text that cannot be converted is passed on with its original bytes instead of failing here.
    if (!utf8ParaAnsi(args, a)) a = args;
    char modelo[] = "/tmp/saida-dispositivosXXXXXX";
    int fd = mkstemp(modelo);
    // Empties the stdio buffer while descriptor 1 is still the real output, so earlier text does
    // not end up in the capture.
    std::fflush(stdout);
    int antigo = dup(1);
    dup2(fd, 1);
    bool ok = despachaComando(palavra, a);
    // Must come before descriptor 1 is restored, or text still in the buffer would miss the file.
    std::fflush(stdout);
    dup2(antigo, 1);
    close(antigo);
    close(fd);
    if (saida) *saida = leArquivo(modelo);  // a frente texto já escreve UTF-8
    std::remove(modelo);
    return ok;
}

// Takes an uppercase letter: 'A' is variable 0, 'C' is 2.
std::string valorLetra(char letra) { return valorVariavel(Variavel{letra - 'A'}); }

std::vector<int16_t> amostrasWav(const std::string& caminho) {
    std::vector<uint8_t> d = leBytes(caminho);
    std::vector<int16_t> s;
    // Offset 24 of the header holds the sample rate. The samples are taken to start right after
    // the 44-byte header.
    if (d.size() < 44 || std::string(d.begin(), d.begin() + 4) != "RIFF" || le32(d, 24) != 22050) return s;
    for (size_t p = 44; p + 1 < d.size(); p += 2) s.push_back(static_cast<int16_t>(d[p] | d[p + 1] << 8));
    return s;
}

double rmsTrecho(const std::vector<int16_t>& s, size_t de, size_t ate) {
    ate = std::min(ate, s.size());
    // An empty or reversed range, or one past the end, counts as silence.
    if (ate <= de) return 0;
    double a = 0;
    for (size_t i = de; i < ate; ++i) a += static_cast<double>(s[i]) * s[i];
    return std::sqrt(a / static_cast<double>(ate - de));
}

std::vector<std::pair<size_t, size_t>> trechosComSom(const std::vector<int16_t>& s, double limiar, int silencioMs) {
    // A window of 220 samples is just under 10 ms. With silencioMs = 100 the pause is 2205
    // samples, so a gap of 10 silent windows (2200) still joins two stretches and one of 11 (2420)
    // splits them.
    const size_t janela = 220, pausa = static_cast<size_t>(silencioMs) * 22050 / 1000;
    std::vector<std::pair<size_t, size_t>> t;
    for (size_t i = 0; i + janela <= s.size(); i += janela) {
        if (rmsTrecho(s, i, i + janela) < limiar) continue;
        if (!t.empty() && i - t.back().second < pausa) t.back().second = i + janela;
        else t.push_back({i, i + janela});
    }
    return t;
}

double magnitude(const std::vector<int16_t>& s, size_t de, size_t ate, double f) {
    ate = std::min(ate, s.size());
    double re = 0, im = 0, n = static_cast<double>(ate - de);
    for (size_t i = de; i < ate; ++i) {
        double k = static_cast<double>(i - de);
        // The Hann weight goes from 0 at both ends to 1 in the middle, which keeps strong
        // neighbouring frequencies from leaking into f. With it, a steady tone of amplitude 1000
        // at f measures about 250.
        double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * k / (n - 1));
        re += s[i] * w * std::cos(2 * std::numbers::pi * f * k / 22050);
        im += s[i] * w * std::sin(2 * std::numbers::pi * f * k / 22050);
    }
    return std::sqrt(re * re + im * im) / n;
}

double frequenciaDominante(const std::vector<int16_t>& s, size_t de, size_t ate, double minimo, double maximo) {
    double melhor = 0, fm = 0;
    // Tries the range in steps of 1 Hz, so the answer is no finer than that; total silence gives
    // 0.
    for (double f = minimo; f <= maximo; f += 1) {
        double m = magnitude(s, de, ate, f);
        if (m > melhor) {
            melhor = m;
            fm = f;
        }
    }
    return fm;
}

std::vector<uint8_t> codificaJpeg(int w, int h, int comps, const PixelTeste& pixel, int qualidade, bool progressivo) {
    jpeg_compress_struct c{};
    jpeg_error_mgr e{};
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    unsigned char* saida = nullptr;
    unsigned long tamanho = 0;
    jpeg_mem_dest(&c, &saida, &tamanho);
    c.image_width = static_cast<JDIMENSION>(w);
    c.image_height = static_cast<JDIMENSION>(h);
    c.input_components = comps;
    c.in_color_space = comps == 4 ? JCS_CMYK : comps == 3 ? JCS_RGB : JCS_GRAYSCALE;
    // The defaults depend on in_color_space, so it is set before this call; quality, progression
    // and sampling come after it, or they would be overwritten.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, qualidade, TRUE);
    if (progressivo) jpeg_simple_progression(&c);
    // sem subamostragem de cor: as bordas entre cores ficam nítidas
    for (int i = 0; i < c.num_components; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> linha(static_cast<size_t>(w * comps));
    while (c.next_scanline < c.image_height) {
        for (int x = 0; x < w; ++x) pixel(x, static_cast<int>(c.next_scanline), linha.data() + x * comps);
        JSAMPROW r = linha.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    // The buffer was allocated by jpeg_mem_dest and is not released by jpeg_destroy_compress,
    // hence the copy here and the free below.
    std::vector<uint8_t> r(saida, saida + tamanho);
    jpeg_destroy_compress(&c);
    std::free(saida);
    return r;
}

std::vector<uint8_t> codificaBmp24(int w, int h, const PixelTeste& pixel) {
    // Rows are rounded up to a multiple of 4 bytes: w = 30 gives 90 bytes, stored as 92.
    size_t passo = (static_cast<size_t>(w) * 3 + 3) / 4 * 4;
    std::vector<uint8_t> b(54 + passo * static_cast<size_t>(h), 0);
    auto poe = [&](size_t p, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[p + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    poe(2, static_cast<uint32_t>(b.size()), 4);
    poe(10, 54, 4);
    poe(14, 40, 4);
    poe(18, static_cast<uint32_t>(w), 4);
    poe(22, static_cast<uint32_t>(h), 4);
    poe(26, 1, 2);
    poe(28, 24, 2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t rgb[3];
            pixel(x, y, rgb);
            // Row y = 0 is the top of the picture and goes last in the file; the bytes are stored
            // blue, green, red.
            uint8_t* p = b.data() + 54 + passo * static_cast<size_t>(h - 1 - y) + static_cast<size_t>(x) * 3;
            p[0] = rgb[2];
            p[1] = rgb[1];
            p[2] = rgb[0];
        }
    return b;
}

bool pixelBmp(const std::vector<uint8_t>& b, int x, int y, uint32_t& rgb) {
    if (b.size() < 54) return false;
    int w = static_cast<int>(le32(b, 18)), h = static_cast<int>(le32(b, 22)), bits = b[28];
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    // Same rounding to 4 bytes, counted in bits: a width of 30 takes 32 bytes at 8 bits and 92 at
    // 24 bits.
    size_t passo = (static_cast<size_t>(w) * static_cast<size_t>(bits) + 31) / 32 * 4;
    size_t p = le32(b, 10) + passo * static_cast<size_t>(h - 1 - y) + static_cast<size_t>(x) * static_cast<size_t>(bits / 8);
    if (p + static_cast<size_t>(bits / 8) > b.size()) return false;
    if (bits == 8) {
        // The palette follows the 54 bytes of headers, with 4 bytes per entry in the order blue,
        // green, red, unused.
        const uint8_t* c = b.data() + 54 + 4 * b[p];
        rgb = static_cast<uint32_t>(c[2] << 16 | c[1] << 8 | c[0]);
    } else {
        rgb = static_cast<uint32_t>(b[p + 2] << 16 | b[p + 1] << 8 | b[p]);
    }
    return true;
}
