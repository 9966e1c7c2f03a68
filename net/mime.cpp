// mime: base64 e quoted-printable.
#include "net/mime.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "platform/caminhos/caminhos.h"

namespace {
// Converts bytes to and from base64, in memory or from file to file, and to and from
// quoted-printable escapes. Both base64 directions go through a small streaming machine that takes
// one unit at a time and hands finished characters to a callback, so the string and file versions
// differ only in where the callback puts them. Padding stays outside the machines: the encoding
// functions add "=" and the decoding ones stop at it. The quoted-printable pair shares no state
// with the rest.
constexpr char alfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int8_t foraDoAlfabeto = -1;

// valor de cada byte no alfabeto; "=" vale 0; o resto fica fora
constexpr std::array<int8_t, 256> tabelaDecodificacao = [] {
    std::array<int8_t, 256> t{};
    t.fill(foraDoAlfabeto);
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(alfabeto[i])] = static_cast<int8_t>(i);
    t['='] = 0;
    return t;
}();

// Codificador em fluxo: seis bits por vez, o mais significativo primeiro.
struct Codificador {
    uint32_t acumulado = 0;
    int bits = 0;
    template <typename Emite>
    void byte(unsigned char b, Emite&& emite) {
        // At most 4 bits are pending when a byte arrives, so 12 bits are live and the mask only
        // drops bits already emitted.
        acumulado = ((acumulado << 8) | b) & 0xFFFFu;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            emite(alfabeto[(acumulado >> bits) & 63]);
        }
    }
    // O grupo parcial pendente, completado com zeros.
    template <typename Emite>
    void fim(Emite&& emite) {
        // For the single byte 0x4D, byte() emits 19 ("T") and leaves the bits 01; shifted left by
        // 4 they give 16 ("Q"), and the caller pads to "TQ==".
        if (bits > 0) emite(alfabeto[(acumulado << (6 - bits)) & 63]);
        bits = 0;
    }
};

// Decodificador em fluxo: ciclo de quatro valores de 6 bits.
struct Decodificador {
    int passo = 0;
    unsigned guardado = 0;
    template <typename Emite>
    void valor(unsigned v, Emite&& emite) {
        switch (passo) {
            case 0: guardado = v; break;
            // Values 19 and 16 give 76 | 1 = 77, the byte 0x4D; the low 4 bits of v wait for the
            // next value. Bits still held when the input ends are dropped.
            case 1: emite(static_cast<char>((guardado << 2) | (v >> 4))); guardado = v & 15; break;
            case 2: emite(static_cast<char>((guardado << 4) | (v >> 2))); guardado = v & 3; break;
            default: emite(static_cast<char>((guardado << 6) | v)); break;
        }
        passo = (passo + 1) & 3;
    }
};

int valorHex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

struct FechaArquivo {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using Arquivo = std::unique_ptr<std::FILE, FechaArquivo>;
}  // namespace

std::string codificaBase64(std::string_view bytes) {
    std::string saida;
    // Exact final size, padding included: 4 bytes give (4 + 2) / 3 * 4 = 8.
    saida.reserve((bytes.size() + 2) / 3 * 4);
    auto emite = [&](char c) { saida += c; };
    Codificador cod;
    for (unsigned char b : bytes) cod.byte(b, emite);
    cod.fim(emite);
    while (saida.size() % 4 != 0) saida += '=';
    return saida;
}

std::string decodificaBase64(std::string_view texto) {
    std::string saida;
    saida.reserve(texto.size() / 4 * 3);
    auto emite = [&](char c) { saida += c; };
    Decodificador dec;
    for (unsigned char c : texto) {
        if (c == '=') break;
        int8_t v = tabelaDecodificacao[c];
        // Line breaks and other foreign bytes are skipped without advancing the decoder's cycle.
        if (v == foraDoAlfabeto) continue;
        dec.valor(static_cast<unsigned>(v), emite);
    }
    return saida;
}

bool codificaArquivoBase64(const std::string& entrada, const std::string& saida) {
    Arquivo in(abreSemEsperar(entrada, "rb"));
    if (!in) return false;
    // Opened only after the input, so a missing input leaves the output path untouched.
    Arquivo out(abreSemEsperar(saida, "wb"));
    if (!out) return false;
    bool ok = true;
    std::string linha;
    auto escreveLinha = [&] {
        linha += "\r\n";
        if (std::fwrite(linha.data(), 1, linha.size(), out.get()) != linha.size()) ok = false;
        linha.clear();
    };
    auto emite = [&](char c) {
        linha += c;
        // 64 is a multiple of 4, so full lines never need padding and the length of the last line
        // alone decides how many "=" it gets.
        if (linha.size() == 64) escreveLinha();
    };
    Codificador cod;
    unsigned char bloco[1024];
    size_t n;
    while (ok && (n = std::fread(bloco, 1, sizeof bloco, in.get())) > 0)
        for (size_t i = 0; i < n; ++i) cod.byte(bloco[i], emite);
    if (std::ferror(in.get())) ok = false;
    cod.fim(emite);
    while (linha.size() % 4 != 0) linha += '=';
    // Padding bypasses emite, so a last line it fills to 64 is still written here; 48 input bytes
    // leave linha empty and add no blank line.
    if (!linha.empty()) escreveLinha();
    // fwrite may only have filled the stdio buffer, and FechaArquivo ignores the result of fclose,
    // so late write errors have to surface here.
    if (std::fflush(out.get()) != 0) ok = false;
    return ok;
}

bool decodificaArquivoBase64(const std::string& entrada, const std::string& saida) {
    Arquivo in(abreSemEsperar(entrada, "rb"));
    if (!in) return false;
    Arquivo out(abreSemEsperar(saida, "wb"));
    if (!out) return false;
    char buffer[1024];
    size_t cheio = 0;
    bool ok = true;
    auto emite = [&](char c) {
        if (!ok) return;
        buffer[cheio++] = c;
        if (cheio == sizeof buffer) {
            ok = std::fwrite(buffer, 1, cheio, out.get()) == cheio;
            cheio = 0;
        }
    };
    // Lives outside the read loop because a group of four characters may straddle two blocks.
    Decodificador dec;
    unsigned char bloco[1024];
    size_t n;
    bool igual = false;
    while (ok && !igual && (n = std::fread(bloco, 1, sizeof bloco, in.get())) > 0) {
        for (size_t i = 0; i < n && ok; ++i) {
            unsigned char c = bloco[i];
            if (c == '=') {  // nada depois do primeiro "=" é lido
                // The break leaves only the inner loop; this flag ends the reading.
                igual = true;
                break;
            }
            int8_t v = tabelaDecodificacao[c];
            if (v != foraDoAlfabeto) dec.valor(static_cast<unsigned>(v), emite);
        }
    }
    if (std::ferror(in.get())) ok = false;
    if (ok && cheio > 0) ok = std::fwrite(buffer, 1, cheio, out.get()) == cheio;
    if (ok && std::fflush(out.get()) != 0) ok = false;
    return ok;
}

std::string codificaQuoted(std::string_view bytes) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string saida;
    saida.reserve(bytes.size());
    // Unsigned, so that bytes from 128 up index hex correctly: 0xE9 becomes "=E9".
    for (unsigned char c : bytes) {
        if (c < 32 || c == '=' || c >= 127) {
            saida += '=';
            saida += hex[c >> 4];
            saida += hex[c & 15];
        } else {
            saida += static_cast<char>(c);
        }
    }
    return saida;
}

std::string decodificaQuoted(std::string_view texto) {
    // A single final "=" is a soft line break and yields no output.
    if (!texto.empty() && texto.back() == '=') texto.remove_suffix(1);
    std::string saida;
    saida.reserve(texto.size());
    for (size_t i = 0; i < texto.size(); ++i) {
        // Both digits must exist and be hexadecimal, in either case; otherwise the "=" is copied
        // as it is, as in "=4" at the end or "=ZZ".
        if (texto[i] == '=' && i + 2 < texto.size()) {
            int a = valorHex(texto[i + 1]), b = valorHex(texto[i + 2]);
            if (a >= 0 && b >= 0) {
                saida += static_cast<char>(a * 16 + b);
                i += 2;
                continue;
            }
        }
        saida += texto[i];
    }
    return saida;
}
