// ovTradut: o sintetizador de difones (o banco DIFONES2 e a junção das unidades).
#include "tts/ovTradut.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <cstdio>
#include <cstring>
#include <random>

#include "platform/audio/wav.h"
#include "platform/caminhos/caminhos.h"
#include "platform/config/config.h"
#include "tts/ovRegras.h"
#include "tts/saidaVoz.h"

namespace {

// Turns a transcription into 8-bit mono sound at 11025 Hz by joining recorded units from a bank
// held in memory. percorre cuts the text into groups, tocaGrupo splits a group into units,
// tocaUnidade builds the bank names, and tocaNome finds the samples and appends them to one
// buffer, which is played whenever it fills up. The position, the unit mode and the buffer are
// globals shared by all these steps. When pedidos is set, the same path only records what would be
// played. iniciaDifones has to succeed before falaTranscricao has any effect.
constexpr size_t tamBuffer = 64000;
// This space at the front of the buffer is kept for the WAV header, so header and samples go out
// as one block.
constexpr size_t tamCabecalho = 44;
// Measured in samples: 4000 at 11025 Hz is about 0.36 seconds.
constexpr int pausaVirgula = 4000, pausaPonto = 8000, pausaDoisPontos = 8000, pausaPontoVirgula = 6000;

// With 8-bit mono sound one sample is one byte, so amostras is also the length in dados, counted
// from deslocamento.
struct RegistroIndice {
    std::string nome;  // como está no arquivo
    uint16_t amostras;
    uint32_t deslocamento;
};

bool iniciado = false;
std::string nomeBanco = "DIFONES2";
std::string pastaLetrasDif, pastaBanco;
std::vector<RegistroIndice> indice;
std::vector<uint8_t> dados;        // o .DIF inteiro
std::vector<uint8_t> buffer;       // 44 bytes de cabeçalho + amostras
// Next free byte of the buffer; at tamCabecalho there is nothing waiting to be played.
size_t posicao = tamCabecalho;
// The value 2 tells tocaNome to keep the full length of the unit. It is 1 after "[", becomes 2 at
// an uppercase (stressed) vowel, and goes back to 0 after each unit.
int modoUnidade = 1;
// All in samples: how much is cut from the end of a unit, the least that must remain, and the
// pause after a group.
int corte = 400, sobra = 0, intervalo = 100;
// The fixed seed makes the noise sequence repeat from one run to the next.
std::minstd_rand aleatorio(12345);

// Em análise, os pedidos vão para cá em vez de virar som.
std::vector<PedidoUnidade>* pedidos = nullptr;
// Onde começou cada pedaço da fala em curso (para as análises).
std::vector<PedacoFalado> pedacos;
size_t amostrasDescarregadas = 0;

// Call it before the samples are added. The sum does not change when the buffer is played, because
// descarrega moves the same count from one term to the other.
void anotaPedaco(const std::string& nome) {
    pedacos.push_back({amostrasDescarregadas + (posicao - tamCabecalho), nome});
}

// strchr also finds the closing zero of the list, hence the extra test on c.
bool ehVogal(char c) { return std::strchr("AEIOUaeiou", c) && c; }
bool ehVogalMaiuscula(char c) { return c && std::strchr("AEIOU", c); }
// h, w and y are left out on purpose of the splitting in tocaGrupo: "nh" does not count as two
// consonants, and w and y have their own case there.
bool ehConsoanteMinuscula(char c) { return c && std::strchr("bcdfgjklmnpqrstvxz", c); }

std::string maiusculasAscii(std::string_view s) {
    std::string r(s);
    for (auto& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return r;
}

bool existePasta(const std::string& ansi) {
    std::string h = caminhoHost(ansi);
    struct stat st;
    return !h.empty() && stat(h.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool leTudo(const std::string& ansi, std::vector<uint8_t>& saida) {
    std::string h = caminhoHost(ansi);
    std::FILE* f = h.empty() ? nullptr : std::fopen(h.c_str(), "rb");
    if (!f) return false;
    saida.clear();
    // de uma vez, do tamanho do arquivo (e o que vier além dele, em blocos)
    if (std::fseek(f, 0, SEEK_END) == 0) {
        long tamanho = std::ftell(f);
        std::rewind(f);
        if (tamanho > 0) {
            std::unique_ptr<uint8_t[]> tudo(new uint8_t[static_cast<size_t>(tamanho)]);
            size_t lidos = std::fread(tudo.get(), 1, static_cast<size_t>(tamanho), f);
            saida.assign(tudo.get(), tudo.get() + lidos);
        }
    }
    uint8_t buf[16384];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) saida.insert(saida.end(), buf, buf + n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

std::string comBarra(std::string s) {
    if (!s.empty() && s.back() != '\\') s += '\\';
    return s;
}

// --- buffer de saída ------------------------------------------------------------------

void descarrega() {
    if (posicao <= tamCabecalho) return;
    amostrasDescarregadas += posicao - tamCabecalho;
    escreveCabecalhoWav(buffer.data(), 11025, 8, 1, static_cast<uint32_t>(posicao - tamCabecalho));
    saidaVoz().tocaEEspera(buffer.data(), posicao);
    posicao = tamCabecalho;
}

// Antes de acrescentar n bytes: descarrega quando não cabem.
void garante(size_t n) {
    // A block of the largest size, 63956 bytes, also meets this test when the buffer is empty, but
    // descarrega then does nothing and the block fits exactly.
    if (posicao + n >= tamBuffer) descarrega();
}

void acrescenta(const uint8_t* p, size_t n) {
    // The index allows units of up to 65535 samples, more than the 63956 that fit; the excess is
    // dropped.
    n = std::min(n, tamBuffer - tamCabecalho);
    if (n == 0) return;
    garante(n);
    std::memcpy(buffer.data() + posicao, p, n);
    posicao += n;
}

void silencio(int n) {
    if (n <= 0) return;
    if (pedidos) {
        PedidoUnidade p;
        // Same rounding as for real sound: silence is made in blocks of 100 samples, so 250
        // becomes 200 and less than 100 becomes nothing.
        p.silencio = n / 100 * 100;
        if (p.silencio > 0) pedidos->push_back(p);
        return;
    }
    uint8_t bloco[100];
    // In unsigned 8-bit sound 128 is the middle level, that is, silence.
    std::memset(bloco, 128, sizeof bloco);
    if (n >= 100) {
        garante(100);
        anotaPedaco("");
    }
    for (int i = 0; i < n / 100; ++i) acrescenta(bloco, sizeof bloco);
}

void ruido() {
    uint8_t r[300];
    // Values run from 88 to 167, a moderate swing around the silent level.
    for (auto& b : r) b = static_cast<uint8_t>(88 + aleatorio() % 80);
    acrescenta(r, sizeof r);
}

// The key is uppercased, so names in the index must be uppercase to be found. "$kA" and "$ka"
// reach the same unit, and stress changes the length used, not the recording.
const RegistroIndice* procura(std::string_view nome) {
    std::string chave = maiusculasAscii(nome);
    auto it = std::lower_bound(indice.begin(), indice.end(), chave,
                               [](const RegistroIndice& r, const std::string& k) { return r.nome < k; });
    return (it != indice.end() && it->nome == chave) ? &*it : nullptr;
}

// Amostras do trecho "data" de um som de letra; falso quando não há arquivo válido.
bool leSomLetra(const std::string& nome, std::vector<uint8_t>& amostras) {
    std::vector<uint8_t> w;
    if (!leTudo(pastaLetrasDif + nome + ".wav", w)) return false;
    auto u32 = [&](size_t i) { return w[i] | (w[i + 1] << 8) | (w[i + 2] << 16) | (uint32_t(w[i + 3]) << 24); };
    if (w.size() < 20 || std::memcmp(w.data(), "RIFF", 4) != 0 || std::memcmp(w.data() + 12, "fmt ", 4) != 0)
        return false;
    // The size of the "fmt " chunk is at offset 16 and its body starts at 20; with the usual 16
    // bytes the next chunk begins at 36.
    size_t p = 20 + static_cast<size_t>(u32(16));
    while (p + 8 <= w.size()) {
        uint32_t tam = u32(p + 4);
        if (std::memcmp(w.data() + p, "data", 4) == 0) {
            // The declared size may exceed what the file really holds, so it is limited to the
            // bytes present and then to the buffer.
            size_t n = std::min<size_t>(tam, w.size() - (p + 8));
            n = std::min(n, tamBuffer - tamCabecalho);
            amostras.assign(w.begin() + static_cast<long>(p + 8), w.begin() + static_cast<long>(p + 8 + n));
            return true;
        }
        // Stops at an impossible size before it is added to p.
        if (tam > w.size()) return false;
        p += 8 + tam;
    }
    return false;
}

bool ehVogalLetra(char c) { return ehVogal(c); }

void tocaNome(std::string nome, int modo, double fator, int profundidade = 0) {
    if (nome.size() > 12) nome.resize(12);
    // The request is recorded before any lookup, so the list shows the name asked for even when
    // the bank lacks it, and not the pieces it would be broken into.
    if (pedidos) {
        pedidos->push_back({nome, modo, fator, 0});
        return;
    }
    // Bounds the recursion of the decomposition below.
    if (profundidade > 8 || nome.empty()) return;
    // Names with "_" are separate WAV files, read from disk at each use; the others come from the
    // bank in memory.
    if (nome[0] == '_') {
        std::vector<uint8_t> a;
        if (leSomLetra(nome, a)) {
            if (!a.empty()) {
                garante(std::min(a.size(), tamBuffer - tamCabecalho));
                anotaPedaco(nome);
            }
            acrescenta(a.data(), a.size());
            return;
        }
    } else if (const RegistroIndice* r = procura(nome)) {
        long comprimento = r->amostras;
        // Units that are not stressed lose their tail. With corte 400, 1500 samples become 1100.
        // With sobra 0, a unit of 300 drops to 0 and is not played. Names of two characters, "$"
        // and one letter, are exempt.
        if (modo != 2 && nome.size() > 2) {
            comprimento -= corte;
            if (comprimento < sobra) comprimento = sobra;
            // Needed when sobra is larger than the unit itself; otherwise samples of the next unit
            // would be played.
            if (comprimento > r->amostras) comprimento = r->amostras;
        }
        long n = static_cast<long>(comprimento * fator);
        if (n <= 0) return;
        size_t ini = r->deslocamento;
        if (ini >= dados.size()) return;
        // Keeps the copy inside dados when an index entry points too near its end.
        size_t qtd = std::min<size_t>(static_cast<size_t>(n), dados.size() - ini);
        garante(std::min(qtd, tamBuffer - tamCabecalho));
        anotaPedaco(nome);
        acrescenta(dados.data() + ini, qtd);
        return;
    }
    // não achada: curta vira ruído; longa é decomposta
    if (nome.size() <= 2) {
        ruido();
        return;
    }
    char ult = nome.back();
    char ultMin = (ult >= 'A' && ult <= 'Z') ? static_cast<char>(ult + 32) : ult;
    auto termina = [&](const char* s) {
        size_t k = std::strlen(s);
        return nome.size() >= k && nome.compare(nome.size() - k, k, s) == 0;
    };
    // Takes off the last sound and plays two parts: "$bra" becomes "$br", slightly shortened, and
    // "$a". Each part may be broken up again.
    if (ehVogalLetra(ult) || ultMin == 'w' || ultMin == 'y') {
        tocaNome(nome.substr(0, nome.size() - 1), modo, fator * 0.9, profundidade + 1);
        tocaNome(std::string("$") + ult, modo, fator, profundidade + 1);
    } else if (nome.size() >= 7 && termina("CIRC")) {
        // Five characters go together, the vowel and its mark: "$kaCIRC" becomes "$k" and
        // "$aCIRC".
        tocaNome(nome.substr(0, nome.size() - 5), modo, fator * 0.9, profundidade + 1);
        tocaNome("$" + nome.substr(nome.size() - 5), modo, fator, profundidade + 1);
    } else if (termina("TIL")) {
        std::string base = nome.substr(0, nome.size() - 3);
        char b = base.empty() ? 0 : base.back();
        // A missing nasal is imitated with another vowel unit followed by "$NN". "$kaTIL" uses
        // "$kaCIRC", while i and u keep the plain vowel, as in "$mi". Mode 2 avoids the tail cut.
        if (b == 'I' || b == 'U' || b == 'i' || b == 'u') tocaNome(base, 2, fator * 0.9, profundidade + 1);
        else tocaNome(base + "CIRC", 2, fator * 0.9, profundidade + 1);
        tocaNome("$NN", 1, fator * 0.9, profundidade + 1);
    }
}

void tocaUnidade(std::string_view u, double fator) {
    if (u.empty()) return;
    if (u[0] == '_') {
        // "_" e um caractere: o som dessa letra; um nome mais longo (_TRACO) é o próprio som
        if (u.size() == 2) tocaNome("_" + std::to_string(static_cast<unsigned char>(u[1])), modoUnidade, fator);
        else tocaNome(std::string(u), modoUnidade, fator);
        modoUnidade = 0;
        return;
    }
    std::string nome = "$";
    for (char c : u) {
        // Stays in force until the end of the unit, so every name built after the stressed vowel
        // is also played without the cut.
        if (ehVogalMaiuscula(c)) {
            modoUnidade = 2;
        }
        // The accent closes the name and becomes a suffix: "ka^" gives "$kaCIRC". What follows
        // starts a new name.
        if (c == '^') {
            tocaNome(nome + "CIRC", modoUnidade, fator);
            nome = "$";
        } else if (c == '~') {
            tocaNome(nome + "TIL", modoUnidade, fator);
            nome = "$";
        } else {
            nome += c;
        }
    }
    if (nome != "$") tocaNome(nome, modoUnidade, fator);
    modoUnidade = 0;
}

// Each split passes on shorter pieces, so the recursion ends. The order of the tests matters:
// initial clusters first, then final consonants, then glides, and what remains is played as one
// unit. fator shortens the pieces that are followed by another sound.
void tocaGrupo(std::string g, double fator) {
    if (g.size() > 40) g.resize(40);
    const size_t n = g.size();
    if (n == 0) return;
    if (n == 1) {
        tocaUnidade(g, fator);
        return;
    }
    if (n > 2) {
        bool comeca2 = ehConsoanteMinuscula(g[0]) && ehConsoanteMinuscula(g[1]);
        bool digrafo = g.rfind("dj", 0) == 0 || g.rfind("nh", 0) == 0 || g.rfind("rr", 0) == 0 ||
                       g.rfind("ks", 0) == 0 || g.rfind("tch", 0) == 0;
        // "pra" is played as "p" and "ra". The listed pairs stand for one sound and stay together.
        if (comeca2 && !digrafo) {
            tocaGrupo(g.substr(0, 1), 1.0);
            tocaGrupo(g.substr(1), fator);
            return;
        }
        // Must come before the test for a single final consonant, which would cut "arr" into "ar"
        // and "r".
        if (g.compare(n - 2, 2, "rr") == 0) {
            tocaGrupo(g.substr(0, n - 2), fator);
            tocaGrupo("rr", fator);
            return;
        }
        if (ehConsoanteMinuscula(g[n - 1])) {
            tocaGrupo(g.substr(0, n - 1), fator);
            tocaGrupo(g.substr(n - 1), fator);
            return;
        }
    }
    char ult = g[n - 1];
    if (ult == 'w' || ult == 'y') {
        // The vowel is used twice: "kaw" plays a shortened "ka" and then the glide "aw".
        if (n > 2 && ehVogal(g[n - 2])) {
            tocaGrupo(g.substr(0, n - 1), fator * 0.6);
            tocaUnidade(g.substr(n - 2), fator);
            return;
        }
        if (n > 3 && (g[n - 2] == '^' || g[n - 2] == '~')) {
            std::string sem = g.substr(0, n - 1);
            if (sem.back() == '~') sem.back() = '^';
            tocaGrupo(sem, fator * 0.6);
            // Moves the accent to the end so that tocaUnidade builds one name. "ma~w" plays "ma^"
            // shortened and then "aw~", which becomes "$awTIL".
            std::string u{g[n - 3], g[n - 1], g[n - 2]};
            tocaUnidade(u, fator);
            return;
        }
    }
    // Longer groups that end in s were split above, so this serves pairs such as "as". "_s" is the
    // letter sound and must stay whole.
    if (g != "_s" && ult == 's') {
        tocaGrupo(g.substr(0, n - 1), fator * 0.7);
        tocaUnidade("s", fator);
        return;
    }
    tocaUnidade(g, fator);
}

// Lê e toca a transcrição inteira (ou só registra os pedidos, em análise).
void percorre(std::string_view t, bool semPausas) {
    // Anything still waiting in the buffer is discarded here, so each speech starts clean.
    posicao = tamCabecalho;
    modoUnidade = 1;
    size_t i = 0;
    const size_t n = t.size();
    while (i < n) {
        if (t[i] == '[') {
            modoUnidade = 1;
            ++i;
        }
        std::string g;
        char fim = 0;  // o caractere que fechou o grupo (0: fechado sem caractere)
        while (i < n) {
            char c = t[i];
            if (c == ' ' || c == ']') {
                fim = c;
                ++i;
                break;
            }
            if (c == '/') {
                ++i;
                // The bar does not end a short group: the pieces around it are joined until there
                // are at least 9 characters, and the group closes at the next bar.
                if (g.size() >= 9) {
                    fim = '/';
                    break;
                }
                continue;
            }
            if (c == '_' || c == '|') {
                // um som de letra é sempre um grupo só seu
                if (!g.empty()) break;
                if (c == '|') {
                    g = "_TRACO";
                    ++i;
                } else {
                    g += c;
                    if (i + 1 < n) g += t[i + 1];
                    // May go past the end when "_" is the last character; the loops test i < n, so
                    // that is harmless.
                    i += 2;
                }
                break;
            }
            g += c;
            ++i;
        }
        if (!semPausas && g.size() == 2 && g[0] == '_') {
            int pausa = 0;
            switch (g[1]) {
                case ',': pausa = pausaVirgula; break;
                case '.': pausa = pausaPonto; break;
                case ':': pausa = pausaDoisPontos; break;
                case ';': pausa = pausaPontoVirgula; break;
            }
            if (pausa) {
                // An empty group makes tocaGrupo do nothing, so the pause replaces the sound of
                // the mark. With semPausas the mark is played as a letter sound.
                g.clear();
                silencio(pausa);
            }
        }
        tocaGrupo(g, 1.0);
        // The gap follows groups closed by "]" or "/". A space, a letter sound or the end of the
        // text adds none.
        if (i < n && fim != ' ' && fim != 0) silencio(intervalo);
    }
}

}  // namespace

// Returns 0 on success, 1 when a folder or bank file is missing, and 2 when the rules or
// exceptions cannot be read. A failure leaves iniciado false.
int iniciaDifones() {
    if (iniciado) terminaDifones();
    nomeBanco = "DIFONES2";
    pastaLetrasDif = leConfig(Config::dirLetrasDifones);
    if (pastaLetrasDif.empty()) pastaLetrasDif = padraoConfig(Config::dirLetrasDifones);
    if (!existePasta(pastaLetrasDif)) return 1;
    pastaLetrasDif = comBarra(pastaLetrasDif);
    pastaBanco = leConfig(Config::dirDifones);
    if (pastaBanco.empty()) pastaBanco = padraoConfig(Config::dirDifones);
    if (!existePasta(pastaBanco)) return 1;
    pastaBanco = comBarra(pastaBanco);
    std::vector<uint8_t> ind;
    if (!leTudo(pastaBanco + nomeBanco + ".IND", ind) || !leTudo(pastaBanco + nomeBanco + ".DIF", dados)) {
        dados.clear();
        return 1;
    }
    indice.clear();
    // Each record has 15 bytes: name length, 8 for the name, 2 for the sample count and 4 for the
    // offset, both low byte first. An incomplete record at the end is ignored.
    for (size_t p = 0; p + 15 <= ind.size(); p += 15) {
        RegistroIndice r;
        size_t len = std::min<size_t>(ind[p], 8);
        r.nome.assign(reinterpret_cast<const char*>(&ind[p + 1]), len);
        r.amostras = static_cast<uint16_t>(ind[p + 9] | (ind[p + 10] << 8));
        r.deslocamento = ind[p + 11] | (ind[p + 12] << 8) | (ind[p + 13] << 16) | (uint32_t(ind[p + 14]) << 24);
        indice.push_back(std::move(r));
    }
    // a busca é binária: a ordem do arquivo é conferida, não suposta
    auto antes = [](const RegistroIndice& a, const RegistroIndice& b) { return a.nome < b.nome; };
    if (!std::is_sorted(indice.begin(), indice.end(), antes)) std::stable_sort(indice.begin(), indice.end(), antes);
    if (!carregaRegras(pastaBanco + "regras.rgr") || !carregaExcecoes(pastaBanco + "portug.exc")) {
        // The rules may have loaded before the exceptions failed, so both are released.
        liberaRegras();
        indice.clear();
        dados.clear();
        return 2;
    }
    buffer.assign(tamBuffer, 128);
    posicao = tamCabecalho;
    // Set last, so speech stays off until everything is loaded.
    iniciado = true;
    return 0;
}

void terminaDifones() {
    buffer.clear();
    buffer.shrink_to_fit();
    liberaRegras();
    dados.clear();
    dados.shrink_to_fit();
    indice.clear();
    iniciado = false;
}

// The values are kept as given and survive a new start. An intervalo of zero or less adds no
// pause, and a sobra that is too large is limited in tocaNome.
void ajustaDifones(int c, int s, int i) {
    corte = c;
    sobra = s;
    intervalo = i;
}

void falaTranscricao(std::string_view transcricao, bool semPausas) {
    if (!iniciado) return;
    // Both are reset together, because the offsets in pedacos count from the start of this speech.
    pedacos.clear();
    amostrasDescarregadas = 0;
    percorre(transcricao, semPausas);
    // Plays the last part, which did not fill the buffer.
    descarrega();
}

bool difonesIniciados() { return iniciado; }
const std::string& nomeBancoDifones() { return nomeBanco; }
const std::string& pastaLetrasDifones() { return pastaLetrasDif; }
const std::string& pastaBancoDifones() { return pastaBanco; }

// Runs percorre without sound and needs no loaded bank. percorre overwrites the position and the
// mode, so they are saved and put back.
std::vector<PedidoUnidade> unidadesPedidas(std::string_view transcricao, bool semPausas) {
    std::vector<PedidoUnidade> saida;
    pedidos = &saida;
    size_t guardaPos = posicao;
    int guardaModo = modoUnidade;
    percorre(transcricao, semPausas);
    posicao = guardaPos;
    modoUnidade = guardaModo;
    // Has to be cleared before returning: it points to a local list, and while it is set nothing
    // is played.
    pedidos = nullptr;
    return saida;
}

// The name must carry its "$" as in the index; case does not matter.
bool unidadeNoBanco(std::string_view nome) { return procura(nome) != nullptr; }

// The reference is to the live list, which the next falaTranscricao empties and fills again.
const std::vector<PedacoFalado>& pedacosDaUltimaFala() { return pedacos; }

std::vector<std::string> unidadesDoBanco() {
    std::vector<std::string> r;
    for (const auto& e : indice) r.push_back(e.nome);
    return r;
}
