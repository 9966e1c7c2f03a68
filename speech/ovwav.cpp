// ovwav: o tocador de WAV. Lê o arquivo de bloco em bloco (buffer de 8192
// bytes) e entrega as amostras ao dispositivo por um anel de 16 blocos de
// 8192 bytes; a volta de cada bloco chega pela fila de mensagens. Uma tecla
// esperando corta o som e fica no buffer para quem a ler.
#include "speech/ovwav.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/audio/audio.h"
#include "platform/caminhos/caminhos.h"
#include "platform/config/config.h"
#include "platform/eventos/eventos.h"
#include "platform/laco/laco.h"
#include "platform/perfil/perfil.h"
#include "platform/registro/registro.h"
#include "platform/teclas/teclas.h"
#include "platform/texto/texto.h"
#include "speech/telaFala.h"
#include "speech/tons.h"

namespace {

constexpr int numBlocos = 16;
constexpr size_t tamanhoBloco = 8192;

uint8_t blocos[numBlocos][tamanhoBloco];
bool blocoEmUso[numBlocos] = {};
int proximoBloco = 0;
int emVoo = 0;
uint8_t bufferLeitura[tamanhoBloco];
uint8_t bufferCorte[tamanhoBloco];  // o encurtamento não mexe na imagem de quem chamou

bool interrompe = true, rapido = false, corte = false;
int dispositivo = -1;
bool dispositivoLido = false;
bool tratadorInstalado = false;

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool mesmoId(const uint8_t* p, const char* id) {
    for (int i = 0; i < 4; ++i)
        if (maiuscula(p[i]) != static_cast<unsigned char>(id[i])) return false;
    return true;
}

bool teclaEsperando() { return interrompe && teclaPronta(); }

// --- fontes do leitor de formato -----------------------------------------------------

class FonteWav {
public:
    virtual ~FonteWav() = default;
    virtual size_t le(uint8_t* destino, size_t n) = 0;
    // Passa n bytes, que precisam existir.
    virtual bool pula(uint64_t n) = 0;
    // Próximo byte sem consumi-lo (-1 no fim).
    virtual int espia() = 0;
};

class FonteMemoria : public FonteWav {
public:
    FonteMemoria(const uint8_t* d, size_t n) : d_(d), n_(n) {}
    size_t le(uint8_t* destino, size_t n) override {
        size_t k = std::min(n, n_ - pos_);
        std::memcpy(destino, d_ + pos_, k);
        pos_ += k;
        return k;
    }
    bool pula(uint64_t n) override {
        if (n > n_ - pos_) return false;
        pos_ += static_cast<size_t>(n);
        return true;
    }
    int espia() override { return pos_ < n_ ? d_[pos_] : -1; }
    size_t posicao() const { return pos_; }

private:
    const uint8_t* d_;
    size_t n_, pos_ = 0;
};

class FonteArquivo : public FonteWav {
public:
    explicit FonteArquivo(std::FILE* f) : f_(f) {
        struct stat st;
        tamanho_ = fstat(fileno(f), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
    }
    size_t le(uint8_t* destino, size_t n) override { return std::fread(destino, 1, n, f_); }
    bool pula(uint64_t n) override {
        off_t pos = ftello(f_);
        if (pos < 0 || n > tamanho_ - std::min<uint64_t>(tamanho_, static_cast<uint64_t>(pos))) return false;
        return fseeko(f_, static_cast<off_t>(n), SEEK_CUR) == 0;
    }
    int espia() override {
        int c = std::fgetc(f_);
        if (c != EOF) std::ungetc(c, f_);
        return c == EOF ? -1 : c;
    }

private:
    std::FILE* f_;
    uint64_t tamanho_ = 0;
};

// Depois de um pedaço de tamanho ímpar, um byte 0 é o enchimento do RIFF.
void pulaEnchimento(FonteWav& f, uint32_t tamanho) {
    if ((tamanho & 1) && f.espia() == 0) f.pula(1);
}

// "RIFF" no início, "fmt " no byte 12 e os pedaços até "data". O corpo do
// "fmt " vai para o buffer de leitura (só os primeiros 8192 bytes); pedaços
// que não interessam são pulados sem passar pelo buffer.
bool achaDados(FonteWav& f, uint8_t* buffer, FormatoWav& formato, uint32_t& bytesDados) {
    uint8_t h[12];
    if (f.le(h, 12) != 12 || !mesmoId(h, "RIFF")) return false;
    if (f.le(h, 8) != 8 || !mesmoId(h, "FMT ")) return false;
    uint32_t tamanhoFmt = le32(h + 4);
    if (tamanhoFmt < 16) return false;  // sem canais, taxa e bits
    size_t k = std::min<size_t>(tamanhoFmt, tamanhoBloco);
    if (f.le(buffer, k) != k) return false;
    if (tamanhoFmt > k && !f.pula(tamanhoFmt - k)) return false;
    formato.canais = le16(buffer + 2);
    formato.taxa = le32(buffer + 4);
    formato.bits = le16(buffer + 14);
    pulaEnchimento(f, tamanhoFmt);
    for (;;) {
        if (f.le(h, 8) != 8) return false;
        uint32_t n = le32(h + 4);
        if (mesmoId(h, "DATA")) {
            bytesDados = n;
            return true;
        }
        if (!f.pula(n)) return false;
        pulaEnchimento(f, n);
    }
}

// --- dispositivo ---------------------------------------------------------------------

// SAIDADEAUDIO: o nome é comparado em maiúsculas (só a-z mudam).
std::string chaveNome(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return r;
}

void escolheDispositivo() {
    if (dispositivoLido) return;
    dispositivoLido = true;
    dispositivo = -1;
    if (perfil.dispositivoEscolhido) {
        std::string nome = apara(leConfig(Config::saidaDeAudio));
        if (!nome.empty()) {
            std::vector<std::string> nomes;
            listaDispositivos(nomes);
            for (size_t i = 0; i < nomes.size(); ++i) {
                if (chaveNome(nomes[i]) == chaveNome(nome)) {
                    dispositivo = static_cast<int>(i);
                    break;
                }
            }
        }
    }
    escolheDispositivoAudio(dispositivo);
}

// A volta de um bloco (a mensagem de "pronto" do dispositivo).
void blocoDevolvido(intptr_t indice, intptr_t erro) {
    int i = static_cast<int>(indice) - 1;
    if (i >= 0 && i < numBlocos && blocoEmUso[i]) {
        blocoEmUso[i] = false;
        if (emVoo > 0) --emVoo;
    }
    if (erro == 0) return;
    const char* texto = nullptr;
    switch (erro) {
        case erroAudioManipulador: texto = "Specified device handle is invalid."; break;
        case erroAudioSemDriver: texto = "No device driver is present."; break;
        case erroAudioMemoria: texto = "Unable to allocate or lock memory."; break;
        case erroAudioTocando: texto = "The data block pointed to by the pwh parameter is still in queue"; break;
        default: break;
    }
    if (texto) telaDaFala().escreve(texto);
    telaDaFala().leLinha();
}

uint8_t silencioDe(const FormatoAudio& f) { return f.bits == 8 ? 128 : 0; }

// Põe um pedaço de n bytes no próximo bloco livre e o entrega ao dispositivo.
void enfileira(const uint8_t* p, size_t n, const FormatoAudio& f) {
    if (n == 0) return;
    if (emVoo >= numBlocos) {
        for (int volta = 0; volta < 40 && emVoo >= numBlocos; ++volta) {
            processaMensagens();
            esperaMs(50);
        }
        if (emVoo >= numBlocos) return;  // nenhum bloco livre em 2 s: o pedaço cai
    }
    int i = proximoBloco;
    for (int k = 0; k < numBlocos && blocoEmUso[i]; ++k) i = (i + 1) % numBlocos;
    proximoBloco = (i + 1) % numBlocos;
    uint8_t* b = blocos[i];
    size_t tamanho = n;
    if (n < 256) {
        // pedaço curto: completa 256 bytes com o silêncio do formato
        std::memset(b, silencioDe(f), 256);
        tamanho = 256;
    }
    std::memcpy(b, p, n);
    if (f.bits == 8 && f.canais == 1 && n != tamanhoBloco) b[n - 1] = 128;  // sem estalo no fim
    blocoEmUso[i] = true;
    ++emVoo;
    if (!escreveBlocoAudio(b, tamanho, i + 1)) {
        blocoEmUso[i] = false;
        --emVoo;
    }
}

// Toca amostras PCM: ajusta o dispositivo ao formato e enfileira em pedaços.
int tocaPcm(const uint8_t* d, size_t n, const FormatoWav& w) {
    uint64_t taxa = rapido ? w.taxa * 3ull / 2 : w.taxa;
    bool encurta = corte && w.canais == 1 && (w.bits == 8 || w.bits == 16);
    FormatoAudio f;
    f.taxa = taxa > 1000000 ? 0 : static_cast<int>(taxa);
    f.bits = encurta ? 8 : w.bits;
    f.canais = w.canais;
    if (!formatoAudioValido(f)) return erroAudioFormato;
    if (audioAberto() && !(formatoAudioAberto() == f)) {
        while (tocandoWav()) esperaMensagem(100);
        fechaAudio();
    }
    if (!audioAberto()) {
        escolheDispositivo();
        if (!tratadorInstalado) {
            instalaTratador(msgBlocoAudio, blocoDevolvido);
            tratadorInstalado = true;
        }
        int e = abreAudio(f);
        if (e != 0) return e;
    }
    while (n > 0) {
        while (emVoo >= numBlocos) {
            if (teclaEsperando()) {
                paraWav();
                return 0;
            }
            esperaMs(10);
        }
        if (teclaEsperando()) {
            paraWav();
            break;
        }
        size_t peca = std::min(n, tamanhoBloco);
        if (encurta) {
            std::memcpy(bufferCorte, d, peca);
            enfileira(bufferCorte, encurtaFala(bufferCorte, peca, w.bits, w.taxa), f);
        } else {
            enfileira(d, peca, f);
        }
        d += peca;
        n -= peca;
    }
    return 0;
}

// Passos do tocaWav sem a pasta "rapido".
int tocaArquivo(const std::string& nome) {
    if (teclaEsperando()) {
        paraWav();
        return 0;
    }
    registra("som", nome);
    std::string host = caminhoHost(nome);
    std::FILE* f = abreSemEsperar(host, "rb");
    if (!f) return -1;
    FonteArquivo fonte(f);
    FormatoWav formato;
    uint32_t restante = 0;
    if (!achaDados(fonte, bufferLeitura, formato, restante)) {
        std::fclose(f);
        return -1;
    }
    int resultado = 0;
    bool leuAlgo = false;
    while (restante > 0) {
        // 7936 quando sobrariam menos de 256 bytes para o último bloco
        size_t bloco = (restante >= 8193 && restante <= 8447) ? 7936 : std::min<size_t>(restante, tamanhoBloco);
        size_t lidos = std::fread(bufferLeitura, 1, bloco, f);
        if (lidos == 0) {
            if (!leuAlgo) resultado = -1;  // "data" sem nenhuma amostra no arquivo
            break;
        }
        leuAlgo = true;
        int r = tocaPcm(bufferLeitura, lidos, formato);
        if (r != 0) {
            resultado = r;
            break;
        }
        if (teclaEsperando() || lidos < bloco) break;  // tecla, ou o arquivo acabou antes do prometido
        restante -= static_cast<uint32_t>(bloco);
    }
    std::fclose(f);
    if (resultado == -1) return -1;
    while (emVoo > 0) {
        esperaMensagem(100);
        tocandoWav();
    }
    return resultado;
}

}  // namespace

// --- leitor de formato ---------------------------------------------------------------

bool leImagemWav(const uint8_t* imagem, size_t tamanho, FormatoWav& formato, size_t& inicio, size_t& bytes) {
    if (!imagem) return false;
    uint8_t buffer[tamanhoBloco];
    FonteMemoria fonte(imagem, tamanho);
    uint32_t declarado = 0;
    if (!achaDados(fonte, buffer, formato, declarado)) return false;
    inicio = fonte.posicao();
    bytes = std::min<size_t>(declarado, tamanho - inicio);
    return declarado == 0 || bytes > 0;  // "data" sem nenhuma amostra: erro de leitura
}

size_t encurtaFala(uint8_t* s, size_t n, int bits, uint32_t taxa) {
    if (bits == 16) {
        // 16 bits com sinal -> 8 bits sem sinal: o byte alto com o bit de cima trocado
        n /= 2;
        for (size_t i = 0; i < n; ++i) s[i] = s[2 * i + 1] ^ 0x80;
    }
    if (n < 1000) return n;
    const size_t inicio = taxa == 11025 ? 200 : 800;
    const size_t salto = taxa == 11025 ? 80 : 320;
    const size_t janela = taxa == 11025 ? 50 : 200;
    // a primeira maior amostra de a até b (b limitado ao fim do pedaço)
    auto maior = [&](size_t a, size_t b) {
        b = std::min(b, n - 1);
        size_t m = a;
        for (size_t i = a + 1; i <= b; ++i)
            if (s[i] > s[m]) m = i;
        return m;
    };
    size_t leitura = maior(inicio, inicio + salto + janela);
    size_t escrita = leitura;
    while (n > 2 * (salto + janela) + leitura) {
        size_t q = maior(leitura + salto, leitura + salto + janela);
        size_t e = maior(q + salto, q + salto + janela);
        // cai o trecho de leitura até q (cerca de um período); fica o período de q até e
        std::memmove(s + escrita, s + q, e - q + 1);
        escrita += e - q + 1;
        leitura = e;
    }
    while (leitura < n && std::abs(static_cast<int>(s[escrita]) - 128) > 20) s[escrita++] = s[leitura++];
    return escrita;
}

// --- operações ------------------------------------------------------------------------

int tocaWav(const std::string& arquivo) {
    if (teclaEsperando()) {
        paraWav();
        return 0;
    }
    if (corte && perfil.dispositivoEscolhido) {
        // a versão rápida gravada ("rapido\" na pasta do arquivo) tem a preferência
        size_t barra = arquivo.find_last_of("\\/:");
        size_t corteNome = barra == std::string::npos ? 0 : barra + 1;
        std::string rapidoNome = arquivo.substr(0, corteNome) + "rapido\\" + arquivo.substr(corteNome);
        std::string host = caminhoHost(rapidoNome);
        struct stat st;
        if (!host.empty() && stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            corte = false;
            int r = tocaArquivo(rapidoNome);
            corte = true;
            return r;
        }
    }
    return tocaArquivo(arquivo);
}

int tocaWavMemoria(const uint8_t* imagem, size_t tamanho) {
    FormatoWav formato;
    size_t inicio = 0, bytes = 0;
    if (!leImagemWav(imagem, tamanho, formato, inicio, bytes)) return -1;
    registra("som", "memoria " + std::to_string(bytes) + " bytes");
    return tocaPcm(imagem + inicio, bytes, formato);
}

int tocaWavMemoria(const uint8_t* imagem) {
    // sem o tamanho: confia nos tamanhos da imagem, como o produtor a escreveu
    if (!imagem) return -1;
    size_t limite = std::numeric_limits<size_t>::max() - reinterpret_cast<uintptr_t>(imagem);
    return tocaWavMemoria(imagem, limite);
}

bool tocandoWav() {
    bool tecla = teclaPronta();  // drena as mensagens
    if ((interrompe && tecla) || emVoo == 0) paraWav();
    return emVoo > 0;
}

void paraWav() {
    if (!audioAberto()) return;
    if (emVoo > 0) reiniciaAudio();
    processaMensagens();
}

void listaDispositivos(std::vector<std::string>& nomes) {
    nomes.clear();
    for (const std::string& n : nomesDispositivosAudio()) {
        std::string ansi;
        if (!utf8ParaAnsi(n, ansi)) ansi = n;
        nomes.push_back(apara(ansi));
    }
}

int dispositivoSaida() {
    escolheDispositivo();
    return dispositivo;
}

bool teclaInterrompe() { return interrompe; }
void defineTeclaInterrompe(bool ligado) { interrompe = ligado; }
void defineModoRapido(bool ligado) { rapido = ligado; }
void defineModoCorte(bool ligado) { corte = ligado; }
bool modoRapido() { return rapido; }
bool modoCorte() { return corte; }

void tocaSomLaco(const uint8_t* imagem, size_t tamanho) {
    FormatoWav w;
    size_t inicio = 0, bytes = 0;
    paraSomLaco();
    if (!leImagemWav(imagem, tamanho, w, inicio, bytes)) return;
    FormatoAudio f;
    f.taxa = w.taxa > 1000000 ? 0 : static_cast<int>(w.taxa);
    f.bits = w.bits;
    f.canais = w.canais;
    registra("som", "la\xE7o " + std::to_string(bytes) + " bytes");  // texto ANSI
    tocaLacoAudio(f, imagem + inicio, bytes);
}

void paraSomLaco() { paraLacoAudio(); }

void tocaTom(int frequencia, int duracaoMs) {
    frequencia = std::clamp(frequencia, 0, 20000);
    duracaoMs = std::clamp(duracaoMs, 0, 20000);
    registra("som", "tom " + std::to_string(frequencia) + " Hz " + std::to_string(duracaoMs) + " ms");
    if (duracaoMs == 0) return;
    std::vector<uint8_t> img = imagemTom(frequencia, duracaoMs);
    FormatoWav w;
    size_t inicio = 0, bytes = 0;
    if (!leImagemWav(img.data(), img.size(), w, inicio, bytes)) return;
    // o tom soa inteiro, na taxa certa, sem encurtamento e sem ser cortado por teclas
    bool r = rapido, c = corte, t = interrompe;
    rapido = corte = interrompe = false;
    if (tocaPcm(img.data() + inicio, bytes, w) == 0) {
        while (tocandoWav()) esperaMensagem(100);
    }
    rapido = r;
    corte = c;
    interrompe = t;
}

void reiniciaWav() {
    paraSomLaco();
    paraWav();
    fechaAudio();
    reiniciaModuloAudio();
    processaMensagens();
    std::fill(std::begin(blocoEmUso), std::end(blocoEmUso), false);
    emVoo = 0;
    proximoBloco = 0;
    interrompe = true;
    rapido = corte = false;
    dispositivo = -1;
    dispositivoLido = false;
}

int blocosEmVoo() { return emVoo; }
