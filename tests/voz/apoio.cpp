/*
 * Builds a small voice bank on disk and swaps the speech player for one that only takes notes, so
 * speech can be checked without sound. The write helpers turn Windows paths into host paths and
 * create the folders they need. Once usaTocadorObservador is called, each sound handed to the
 * player is added to a shared list, which tocados and nomesTocados read back. teclaNoSom can drop
 * a key press in the middle of the speech; it has to be called after usaTocadorObservador, which
 * turns that off.
 */
#include "tests/voz/apoio.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "console/OvCrt.h"
#include "platform/caminhos/caminhos.h"
#include "speech/ovfala.h"
#include "tests/comum/pasta_teste.h"

namespace {
// Makes each level in turn: "/a/b" gives "/a" and then "/a/b". Starting at 1 skips the root slash,
// and errors are ignored because a level may already exist.
void criaPastas(const std::string& p) {
    for (size_t i = 1; i <= p.size(); ++i)
        if (i == p.size() || p[i] == '/') mkdir(p.substr(0, i).c_str(), 0755);
}

std::vector<Tocado> anotados;
int somDaTecla = 0;
uint8_t teclaPendente = 0;
int contagem = 0;

void talvezTecla() {
    ++contagem;
    // Fires once, when the count equals the chosen sound; 0 means no key. The key enters the
    // buffer before that sound is noted.
    if (somDaTecla && contagem == somDaTecla) poeTecla(teclaPendente);
}

int observaArquivo(const std::string& arq) {
    talvezTecla();
    Tocado t;
    t.arquivo = arq;
    anotados.push_back(t);
    return 0;
}
int observaMemoria(const uint8_t* img, size_t n) {
    talvezTecla();
    Tocado t;
    t.memoria = true;
    // Only the samples after the 44-byte header are kept. A shorter image is still noted, with no
    // data.
    if (n >= 44) t.dados.assign(img + 44, img + n);
    anotados.push_back(t);
    return 0;
}
bool observaTocando() { return false; }
void observaPara() {}
const TocadorFala observador = {observaArquivo, observaMemoria, observaTocando, observaPara};
}  // namespace

const std::string& pastaTemporaria() {
    static std::string pasta = criaPastaTeste("testes_voz");
    return pasta;
}

void escreveArquivoWin(const std::string& caminhoWin, const std::vector<uint8_t>& bytes) {
    pastaTemporaria();
    std::string host = caminhoHost(caminhoWin);
    criaPastas(host.substr(0, host.find_last_of('/')));
    std::FILE* f = std::fopen(host.c_str(), "wb");
    ASSERT_NE(f, nullptr) << host;
    // An empty vector may have a null pointer, so the write is skipped; the file is still created,
    // with zero bytes.
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

void escreveArquivoWin(const std::string& caminhoWin, const std::string& bytes) {
    escreveArquivoWin(caminhoWin, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

void apagaArquivoWin(const std::string& caminhoWin) { unlink(caminhoHost(caminhoWin).c_str()); }

void escreveOuvira(const std::string& conteudo) {
    // Unlike escreveArquivoWin, this creates no folders: config/Ouvira must already exist or the
    // open fails.
    std::string p = pastaTemporaria() + "/config/Ouvira/Ouvira.ini";
    std::FILE* f = std::fopen(p.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(conteudo.data(), 1, conteudo.size(), f);
    std::fclose(f);
}

std::vector<uint8_t> wav8(const std::vector<uint8_t>& a) {
    std::vector<uint8_t> w(44 + a.size());
    cabecalhoWav8Mono(w.data(), static_cast<uint32_t>(a.size()));
    std::copy(a.begin(), a.end(), w.begin() + 44);
    return w;
}

std::vector<uint8_t> amostras(size_t n, uint8_t v) { return std::vector<uint8_t>(n, v); }

// Each index record has 15 bytes: name length, 8 bytes of name padded with zeros, a 2-byte size
// and a 4-byte offset, low byte first. Names must fit in 8 bytes and sizes in 16 bits.
void escreveBanco(const std::map<std::string, std::vector<uint8_t>>& unidades, const std::string& regras,
                  const std::string& excecoes) {
    std::vector<uint8_t> ind, dif;
    for (const auto& [nome, a] : unidades) {  // o mapa já está em ordem de bytes
        uint8_t r[15] = {};
        r[0] = static_cast<uint8_t>(nome.size());
        std::memcpy(r + 1, nome.data(), nome.size());
        r[9] = a.size() & 0xFF;
        r[10] = (a.size() >> 8) & 0xFF;
        // Taken before the samples are appended: after a first unit of 300 bytes, the second gets
        // offset 300, stored as 2C 01 00 00.
        uint32_t off = static_cast<uint32_t>(dif.size());
        for (int k = 0; k < 4; ++k) r[11 + k] = (off >> (8 * k)) & 0xFF;
        ind.insert(ind.end(), r, r + 15);
        dif.insert(dif.end(), a.begin(), a.end());
    }
    escreveArquivoWin("c:\\ovbase\\som\\difones\\DIFONES2.IND", ind);
    escreveArquivoWin("c:\\ovbase\\som\\difones\\DIFONES2.DIF", dif);
    escreveArquivoWin("c:\\ovbase\\som\\difones\\regras.rgr", regras);
    escreveArquivoWin("c:\\ovbase\\som\\difones\\portug.exc", excecoes);
    escreveArquivoWin("c:\\ovbase\\som\\letras\\_unknown.wav", wav8(amostras(10, 99)));
}

void escreveSomLetra(const std::string& nome, const std::vector<uint8_t>& a) {
    escreveArquivoWin("c:\\ovbase\\som\\letras\\" + nome + ".wav", wav8(a));
}

std::vector<Tocado>& tocados() { return anotados; }

std::vector<std::string> nomesTocados() {
    std::vector<std::string> r;
    for (const auto& t : anotados) {
        if (t.memoria) {
            // Sounds from memory have no name and are shown by size, so 10 samples read "<10>".
            r.push_back("<" + std::to_string(t.dados.size()) + ">");
        } else {
            // Keeps what follows the last backslash; with none, npos + 1 wraps to 0 and the whole
            // name stays.
            std::string n = t.arquivo.substr(t.arquivo.find_last_of('\\') + 1);
            if (n.size() > 4 && n.compare(n.size() - 4, 4, ".wav") == 0) n.resize(n.size() - 4);
            r.push_back(n);
        }
    }
    return r;
}

void usaTocadorObservador() {
    anotados.clear();
    somDaTecla = 0;
    contagem = 0;
    defineTocadorFala(&observador);
}

// Counting restarts here, so n is relative to this call: 1 means the next sound.
void teclaNoSom(int n, uint8_t tecla) {
    somDaTecla = n;
    teclaPendente = tecla;
    contagem = 0;
}
