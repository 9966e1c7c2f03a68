// ovjpeg: decodificação com a libjpeg (libjpeg-turbo) linha a linha, cada
// linha gravada no seu lugar do BMP (de baixo para cima); o cabeçalho vai por
// último, de modo que um BMP sem cabeçalho nunca passa por bom.
//
// Os erros da libjpeg terminariam o processo: o tratador daqui volta por
// longjmp à função que chamou setjmp, e só quadros da libjpeg (C) ficam pelo
// caminho. O estado que muda depois do setjmp mora fora dessa função.
#include "automation/ovjpeg.h"

#include <fcntl.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/caminhos/caminhos.h"

namespace {

struct ErroJpeg {
    jpeg_error_mgr pub;
    std::jmp_buf volta;
};

[[noreturn]] void saiComErro(j_common_ptr c) { std::longjmp(reinterpret_cast<ErroJpeg*>(c->err)->volta, 1); }

// Avisos de dados corrompidos são tolerados (a imagem sai com defeitos, como
// num visualizador qualquer); o fim prematuro do arquivo é falha. Nada é
// escrito na saída de erro.
void avisa(j_common_ptr c, int nivel) {
    if (nivel >= 0) return;
    if (c->err->msg_code == JWRN_JPEG_EOF) saiComErro(c);
    ++c->err->num_warnings;
}

void calado(j_common_ptr) {}

// Um JPEG progressivo com milhares de varreduras levaria minutos.
void monitora(j_common_ptr c) {
    if (c->is_decompressor && reinterpret_cast<j_decompress_ptr>(c)->input_scan_number > limiteVarredurasJpeg) {
        c->err->msg_code = JERR_NOT_COMPILED;  // qualquer erro: só a volta importa
        saiComErro(c);
    }
}

void poe16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void poe32(uint8_t* p, uint32_t v) {
    poe16(p, v);
    poe16(p + 2, v >> 16);
}

class Destino {
public:
    virtual ~Destino() = default;
    virtual bool prepara(size_t tamanho) = 0;
    virtual bool escreve(size_t posicao, const uint8_t* d, size_t n) = 0;
};

class DestinoMemoria : public Destino {
public:
    explicit DestinoMemoria(std::vector<uint8_t>& v) : v_(v) {}
    bool prepara(size_t tamanho) override {
        v_.assign(tamanho, 0);
        return true;
    }
    bool escreve(size_t posicao, const uint8_t* d, size_t n) override {
        if (posicao > v_.size() || v_.size() - posicao < n) return false;
        std::memcpy(v_.data() + posicao, d, n);
        return true;
    }

private:
    std::vector<uint8_t>& v_;
};

class DestinoDescritor : public Destino {
public:
    explicit DestinoDescritor(int fd) : fd_(fd) {}
    bool prepara(size_t) override { return true; }
    bool escreve(size_t posicao, const uint8_t* d, size_t n) override {
        while (n > 0) {
            ssize_t k = pwrite(fd_, d, n, static_cast<off_t>(posicao));
            if (k <= 0) return false;
            d += k;
            n -= static_cast<size_t>(k);
            posicao += static_cast<size_t>(k);
        }
        return true;
    }

private:
    int fd_;
};

// Tudo o que muda depois do setjmp.
struct Conversao {
    jpeg_decompress_struct d;
    ErroJpeg erro;
    jpeg_progress_mgr progresso;
    bool criada = false;
    std::vector<uint8_t> linha;     // uma linha decodificada
    std::vector<uint8_t> linhaBmp;  // a mesma linha no formato do BMP
};

// Linha decodificada -> linha do BMP (cinza: como está; cor: BGR).
void linhaParaBmp(Conversao& c) {
    const jpeg_decompress_struct& d = c.d;
    const uint8_t* s = c.linha.data();
    uint8_t* o = c.linhaBmp.data();
    JDIMENSION w = d.output_width;
    if (d.out_color_space == JCS_GRAYSCALE) {
        std::memcpy(o, s, w);
    } else if (d.out_color_space == JCS_CMYK) {
        // o Adobe grava CMYK invertido (0 = tinta cheia)
        bool invertido = d.saw_Adobe_marker;
        for (JDIMENSION x = 0; x < w; ++x, s += 4, o += 3) {
            int ci = invertido ? s[0] : 255 - s[0], mi = invertido ? s[1] : 255 - s[1];
            int yi = invertido ? s[2] : 255 - s[2], ki = invertido ? s[3] : 255 - s[3];
            o[0] = static_cast<uint8_t>(yi * ki / 255);
            o[1] = static_cast<uint8_t>(mi * ki / 255);
            o[2] = static_cast<uint8_t>(ci * ki / 255);
        }
    } else {
        for (JDIMENSION x = 0; x < w; ++x, s += 3, o += 3) {
            o[0] = s[2];
            o[1] = s[1];
            o[2] = s[0];
        }
    }
}

bool decodifica(Conversao& c, std::FILE* f, const uint8_t* dados, size_t n, Destino& destino) {
    c.d.err = jpeg_std_error(&c.erro.pub);
    if (!c.d.err) return false;  // a libjpeg não abriu
    c.erro.pub.error_exit = saiComErro;
    c.erro.pub.emit_message = avisa;
    c.erro.pub.output_message = calado;
    if (setjmp(c.erro.volta)) return false;
    c.criada = true;
    jpeg_create_decompress(&c.d);
    c.progresso.progress_monitor = monitora;
    c.d.progress = &c.progresso;
    if (f) jpeg_stdio_src(&c.d, f);
    else jpeg_mem_src(&c.d, dados, static_cast<unsigned long>(n));
    jpeg_read_header(&c.d, TRUE);
    uint64_t w = c.d.image_width, h = c.d.image_height;
    if (w == 0 || h == 0 || w > limiteLadoJpeg || h > limiteLadoJpeg || w * h > limitePixelsJpeg) return false;
    J_COLOR_SPACE origem = c.d.jpeg_color_space;
    bool cinza = origem == JCS_GRAYSCALE;
    c.d.out_color_space = cinza ? JCS_GRAYSCALE : (origem == JCS_CMYK || origem == JCS_YCCK) ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&c.d);

    size_t largura = c.d.output_width, altura = c.d.output_height;
    int bits = cinza ? 8 : 24;
    size_t passo = (largura * static_cast<size_t>(bits) + 31) / 32 * 4;
    size_t paleta = cinza ? 256 * 4 : 0;
    size_t inicioPixels = 54 + paleta;
    size_t total = inicioPixels + passo * altura;
    if (!destino.prepara(total)) return false;
    c.linha.assign(largura * static_cast<size_t>(c.d.output_components), 0);
    c.linhaBmp.assign(passo, 0);
    while (c.d.output_scanline < altura) {
        size_t y = c.d.output_scanline;
        JSAMPROW r = c.linha.data();
        if (jpeg_read_scanlines(&c.d, &r, 1) != 1) return false;
        linhaParaBmp(c);
        if (!destino.escreve(inicioPixels + (altura - 1 - y) * passo, c.linhaBmp.data(), passo)) return false;
    }
    jpeg_finish_decompress(&c.d);

    std::vector<uint8_t> cab(inicioPixels, 0);
    uint8_t* p = cab.data();
    p[0] = 'B';
    p[1] = 'M';
    poe32(p + 2, static_cast<uint32_t>(total));
    poe32(p + 10, static_cast<uint32_t>(inicioPixels));
    poe32(p + 14, 40);
    poe32(p + 18, static_cast<uint32_t>(largura));
    poe32(p + 22, static_cast<uint32_t>(altura));
    poe16(p + 26, 1);
    poe16(p + 28, static_cast<uint32_t>(bits));
    poe32(p + 34, static_cast<uint32_t>(passo * altura));
    poe32(p + 38, 2835);  // 72 pontos por polegada
    poe32(p + 42, 2835);
    if (cinza) {
        poe32(p + 46, 256);
        for (int i = 0; i < 256; ++i) std::memset(p + 54 + 4 * i, i, 3);
    }
    return destino.escreve(0, cab.data(), cab.size());
}

bool converte(std::FILE* f, const uint8_t* dados, size_t n, Destino& destino) {
    Conversao c{};
    bool ok = decodifica(c, f, dados, n, destino);
    if (c.criada) jpeg_destroy_decompress(&c.d);
    return ok;
}

}  // namespace

bool jpegParaBmpMemoria(const uint8_t* dados, size_t n, std::vector<uint8_t>& bmp) {
    DestinoMemoria destino(bmp);
    bool ok = converte(nullptr, dados, n, destino);
    if (!ok) bmp.clear();
    return ok;
}

bool jpegParaBmpDescritor(const std::string& origemHost, int fd) {
    std::FILE* f = abreSemEsperar(origemHost, "rb");
    if (!f) return false;
    DestinoDescritor destino(fd);
    bool ok = converte(f, nullptr, 0, destino);
    std::fclose(f);
    return ok;
}

bool jpegParaBmp(const std::string& origemAnsi, const std::string& destinoAnsi) {
    std::string origem = caminhoHost(origemAnsi), destino = caminhoHost(destinoAnsi);
    if (origem.empty() || destino.empty()) return false;
    unlink(destino.c_str());
    int fd = open(destino.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = jpegParaBmpDescritor(origem, fd);
    close(fd);
    if (!ok) unlink(destino.c_str());
    return ok;
}
