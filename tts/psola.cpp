// psola: o sintetizador substituto do MBROLA, difones juntados com TD-PSOLA.
#include "tts/psola.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace psola {

namespace {

// Stores a diphone bank as a little-endian block and turns phoneme lines into 16-bit sound by
// adding overlapping windowed grains. escreve queues phonemes on a sample timeline; le runs
// sintetizaAte, which steps from one synthesis mark to the next, picks a recorded mark and has
// poeGrao add its grain to saida_. The counters keep baseSaida_ <= entregue_ <= pronto_ <=
// fimPedidos_, and samples before pronto_ no longer change. Synthesis waits for the next phoneme
// and a later pitch target, so a phrase's end comes out only after descarrega. Sintetizador refers
// to the Banco without copying it, so the bank must outlive it.
constexpr char assinatura[16] = {'S', 'I', 'N', 'T', 'O', 'N', 'I', 'Z', 'A', '-', 'P', 'S', 'O', 'L', 'A', 0};
constexpr uint32_t versaoBanco = 1;
constexpr uint32_t maxAmostras = 64u << 20;  // 64 M amostras: muito além de qualquer banco
constexpr uint32_t maxMarcas = 16u << 20;
constexpr uint32_t maxDifones = 65536;
// poeGrao reaches no further than this from a grain's centre, and sintetizaAte holds back the same
// distance before the next mark. If the two uses differed, a grain could lose its start to samples
// already released.
constexpr int maxMeiaJanela = 512;  // meia janela de um grão, em amostras
constexpr double passoSurdo = 80;    // 5 ms entre marcas sem voz

// Low byte first on any machine, as Leitor::u32 expects: 16000 is 0x3E80 and becomes 80 3E 00 00.
void poe32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Leitor com limites de um bloco de bytes.
struct Leitor {
    std::string_view d;
    size_t p = 0;
    // Stays false after the first failure, so a caller can read a whole record and test once.
    // Reads past the end give 0 or an empty name.
    bool ok = true;
    uint32_t u32() {
        if (p + 4 > d.size()) {
            ok = false;
            return 0;
        }
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(d[p + i])) << (8 * i);
        p += 4;
        return v;
    }
    std::string nome() {
        if (p >= d.size()) {
            ok = false;
            return "";
        }
        size_t n = static_cast<unsigned char>(d[p++]);
        // leLinhaFonema has the same limit of 7 bytes, so a longer name in the bank could not be
        // requested.
        if (n == 0 || n > 7 || p + n > d.size()) {
            ok = false;
            return "";
        }
        std::string s(d.substr(p, n));
        p += n;
        for (unsigned char c : s)
            if (c <= ' ' || c >= 127) ok = false;
        return s;
    }
};

}  // namespace

// --- banco -----------------------------------------------------------------------------

void Banco::indexa() {
    indice.clear();
    // emplace keeps the first entry, so of two diphones with the same pair the earlier one wins.
    // The values are positions in difones: rebuild the index whenever that vector changes.
    for (uint32_t i = 0; i < difones.size(); ++i) indice.emplace(difones[i].primeiro + "-" + difones[i].segundo, i);
}

// The pointer leads into difones and is invalid once that vector is resized or replaced; nullptr
// means the pair is not in the index.
const Difone* Banco::acha(std::string_view a, std::string_view b) const {
    std::string chave;
    chave.reserve(a.size() + b.size() + 1);
    chave.append(a).append("-").append(b);
    auto it = indice.find(chave);
    return it == indice.end() ? nullptr : &difones[it->second];
}

bool ehArquivoBanco(const std::string& caminhoHost) {
    std::FILE* f = std::fopen(caminhoHost.c_str(), "rb");
    if (!f) return false;
    char c[16];
    bool sim = std::fread(c, 1, 16, f) == 16 && std::memcmp(c, assinatura, 16) == 0;
    std::fclose(f);
    return sim;
}

bool leBancoMemoria(std::string_view dados, Banco& b, std::string& erro) {
    // The caller's bank is emptied before the first check, so a failed load loses the old contents
    // and may leave it half filled and unindexed.
    b = Banco{};
    if (dados.size() < 16 || std::memcmp(dados.data(), assinatura, 16) != 0) {
        erro = "n\xE3o \xE9 um banco de difones";
        return false;
    }
    Leitor l{dados, 16};
    uint32_t versao = l.u32();
    b.taxa = l.u32();
    b.f0Natural = l.u32();
    uint32_t nDifones = l.u32(), nAmostras = l.u32(), nMarcas = l.u32();
    // These counts come from the file and are bounded here, before they size a vector.
    if (!l.ok || versao != versaoBanco || b.taxa != taxaBanco || b.f0Natural < 40 || b.f0Natural > 600 ||
        nDifones > maxDifones || nAmostras > maxAmostras || nMarcas > maxMarcas) {
        erro = "cabe\xE7""alho do banco errado";
        return false;
    }
    b.difones.resize(nDifones);
    for (auto& d : b.difones) {
        d.primeiro = l.nome();
        d.segundo = l.nome();
        d.inicio = l.u32();
        d.tamanho = l.u32();
        d.util = l.u32();
        d.fronteira = l.u32();
        d.fimUtil = l.u32();
        d.primeiraMarca = l.u32();
        d.numMarcas = l.u32();
        // The sums use 64 bits because two 32-bit values could wrap around and pass. The order
        // util <= fronteira <= fimUtil lets sintetizaAte subtract the unsigned bounds without
        // going below zero.
        if (!l.ok || uint64_t{d.inicio} + d.tamanho > nAmostras || d.util > d.fronteira || d.fronteira > d.fimUtil ||
            d.fimUtil > d.tamanho || uint64_t{d.primeiraMarca} + d.numMarcas > nMarcas) {
            erro = "difone errado no banco";
            return false;
        }
    }
    // The rest must be exactly the samples and marks: 1000 samples and 10 marks need 2040 bytes.
    // This is why the loops below can read without checking each item.
    if (l.p + uint64_t{nAmostras} * 2 + uint64_t{nMarcas} * 4 != dados.size()) {
        erro = "tamanho do banco errado";
        return false;
    }
    b.amostras.resize(nAmostras);
    for (uint32_t i = 0; i < nAmostras; ++i) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(dados.data() + l.p + 2 * i);
        b.amostras[i] = static_cast<int16_t>(p[0] | (p[1] << 8));
    }
    l.p += size_t{nAmostras} * 2;
    b.marcas.resize(nMarcas);
    for (auto& m : b.marcas) m = l.u32();
    // as marcas de cada difone: dentro dele e em ordem
    for (const auto& d : b.difones) {
        uint32_t antes = 0;
        for (uint32_t k = 0; k < d.numMarcas; ++k) {
            uint32_t m = b.marcas[d.primeiraMarca + k] & ~marcaVozeada;
            // Strictly rising marks are required twice later: sintetizaAte does a binary search on
            // them, and poeGrao takes their distances as window widths.
            if (m >= d.tamanho || (k > 0 && m <= antes)) {
                erro = "marcas erradas no banco";
                return false;
            }
            antes = m;
        }
    }
    b.indexa();
    return true;
}

bool leBanco(const std::string& caminhoHost, Banco& banco, std::string& erro) {
    std::ifstream f(caminhoHost, std::ios::binary);
    if (!f) {
        erro = "banco de difones n\xE3o encontrado";
        return false;
    }
    std::ostringstream s;
    s << f.rdbuf();
    return leBancoMemoria(s.str(), banco, erro);
}

// Field order and sizes must mirror leBancoMemoria. Nothing is validated here, so a name over 7
// bytes gives a file that the reader refuses.
bool gravaBanco(const std::string& caminhoHost, const Banco& b) {
    std::string s(assinatura, 16);
    poe32(s, versaoBanco);
    poe32(s, b.taxa);
    poe32(s, b.f0Natural);
    poe32(s, static_cast<uint32_t>(b.difones.size()));
    poe32(s, static_cast<uint32_t>(b.amostras.size()));
    poe32(s, static_cast<uint32_t>(b.marcas.size()));
    for (const auto& d : b.difones) {
        s += static_cast<char>(d.primeiro.size());
        s += d.primeiro;
        s += static_cast<char>(d.segundo.size());
        s += d.segundo;
        for (uint32_t v : {d.inicio, d.tamanho, d.util, d.fronteira, d.fimUtil, d.primeiraMarca, d.numMarcas}) poe32(s, v);
    }
    for (int16_t a : b.amostras) {
        s += static_cast<char>(a & 0xFF);
        s += static_cast<char>((a >> 8) & 0xFF);
    }
    for (uint32_t m : b.marcas) poe32(s, m);
    std::ofstream f(caminhoHost, std::ios::binary | std::ios::trunc);
    f.write(s.data(), static_cast<std::streamsize>(s.size()));
    return static_cast<bool>(f);
}

// --- linhas de fonema ----------------------------------------------------------------------

int leLinhaFonema(std::string_view linha, Fonema& f) {
    while (!linha.empty() && (linha.back() == '\r' || linha.back() == '\n')) linha.remove_suffix(1);
    size_t i = 0;
    auto pulaBrancos = [&] {
        while (i < linha.size() && (linha[i] == ' ' || linha[i] == '\t')) ++i;
    };
    auto palavra = [&] {
        pulaBrancos();
        size_t j = i;
        while (j < linha.size() && linha[j] != ' ' && linha[j] != '\t') ++j;
        std::string_view w = linha.substr(i, j - i);
        i = j;
        return w;
    };
    auto numero = [](std::string_view w, double& v) {
        if (w.empty() || w.size() > 30) return false;
        std::string s(w);
        char* fim = nullptr;
        v = std::strtod(s.c_str(), &fim);
        // The whole word must be used up, so "12x" fails; isfinite also refuses "inf" and "nan",
        // which strtod accepts.
        return fim == s.c_str() + s.size() && std::isfinite(v);
    };
    std::string_view nome = palavra();
    if (nome.empty() || nome[0] == ';') return 0;
    if (nome == "#") return 2;
    if (nome.size() > 7) return -1;
    f = Fonema{};
    f.nome = std::string(nome);
    if (!numero(palavra(), f.ms) || f.ms < 0 || f.ms > 60000) return -1;
    while (true) {
        std::string_view p = palavra();
        if (p.empty()) break;
        double pos, hz;
        // A position without a frequency makes palavra return an empty word, which numero refuses,
        // so the line is rejected. By then f is partly filled and should not be used.
        if (!numero(p, pos) || !numero(palavra(), hz) || hz < 0 || hz > 2000) return -1;
        f.alvos.emplace_back(std::clamp(pos, 0.0, 100.0), hz);
    }
    return 1;
}

// --- síntese -------------------------------------------------------------------------------

bool Sintetizador::escreve(std::string_view linha) {
    Fonema f;
    int r = leLinhaFonema(linha, f);
    if (r < 0) return false;
    if (r == 2) {
        descarrega();
        return true;
    }
    if (r == 0) return true;
    if (descarregado_) {
        // uma frase nova depois da descarga: a anterior termina toda antes
        sintetizaAte(true);
        pedidos_.clear();
        anteriorFeito_ = "_";
        alvos_.clear();
        descarregado_ = false;
        proximaMarca_ = static_cast<double>(fimPedidos_);
    }
    Pedido p;
    p.f = std::move(f);
    const double ms = p.f.ms * fatorTempo;
    p.inicio = fimPedidos_;
    msAcumulado_ += ms;
    // Rounding the running total avoids drift. At 16000 Hz, three phonemes of 10.03 ms end at
    // samples 160, 321 and 481, while rounding each alone would end at 480.
    fimPedidos_ = std::max<int64_t>(fimPedidos_, std::llround(msAcumulado_ * banco_.taxa / 1000.0));
    p.tamanho = fimPedidos_ - p.inicio;
    for (const auto& [pos, hz] : p.f.alvos) {
        double t = static_cast<double>(p.inicio) + pos / 100.0 * static_cast<double>(p.tamanho);
        double v = hz * fatorFrequencia;
        // A target of 0 Hz is dropped, so a phrase with no other target falls back to f0Natural in
        // tomEm.
        if (v <= 0) continue;
        // Keeps the list sorted for tomEm. An equal time goes after the existing one, so 100% of
        // one phoneme and 0% of the next form a pitch step in the order written.
        auto it = std::upper_bound(alvos_.begin(), alvos_.end(), t,
                                   [](double x, const std::pair<double, double>& a) { return x < a.first; });
        alvos_.insert(it, {t, v});
    }
    pedidos_.push_back(std::move(p));
    return true;
}

// Only raises the flag: the sound is made by the next le, or by the next phoneme line, which
// starts a new phrase.
void Sintetizador::descarrega() { descarregado_ = true; }

// Drops sound not yet read and restarts time at zero; fatorFrequencia and fatorTempo keep their
// values.
void Sintetizador::reinicia() {
    pedidos_.clear();
    anteriorFeito_ = "_";
    fimPedidos_ = 0;
    msAcumulado_ = 0;
    alvos_.clear();
    proximaMarca_ = 0;
    saida_.clear();
    baseSaida_ = pronto_ = entregue_ = 0;
    descarregado_ = false;
}

// Linear between targets and flat outside them: with 100 Hz at sample 0 and 200 Hz at 1600, sample
// 400 gives 125 Hz. The exact match returns early, so the division below never has a zero divisor.
double Sintetizador::tomEm(double t) const {
    if (alvos_.empty()) return banco_.f0Natural;
    auto it = std::lower_bound(alvos_.begin(), alvos_.end(), t,
                               [](const std::pair<double, double>& a, double x) { return a.first < x; });
    if (it == alvos_.end()) return alvos_.back().second;
    if (it == alvos_.begin() || it->first == t) return it->second;
    auto antes = it - 1;
    double k = (t - antes->first) / (it->first - antes->first);
    return antes->second + k * (it->second - antes->second);
}

// Until a target at or after t arrives, a later line could still change the pitch there. Phonemes
// without targets therefore wait for descarrega.
bool Sintetizador::tomConhecido(double t) const { return descarregado_ || (!alvos_.empty() && alvos_.back().first >= t); }

Sintetizador::Metade Sintetizador::metadeEsquerda(const std::string& anterior, const std::string& atual) const {
    // o fim do difone (anterior, atual); sem ele, outro difone que termina no fonema
    const Difone* d = banco_.acha(anterior, atual);
    if (!d) d = banco_.acha("_", atual);
    if (!d)
        for (const auto& x : banco_.difones)
            if (x.segundo == atual) {
                d = &x;
                break;
            }
    Metade m;
    if (d) m = {d, d->fronteira, d->fimUtil};
    return m;
}

// Mirror of metadeEsquerda: takes the first phoneme's side, util to fronteira, trying the exact
// pair, then the pair with silence, then the first diphone that starts with the phoneme. d stays
// null if none does.
Sintetizador::Metade Sintetizador::metadeDireita(const std::string& atual, const std::string& seguinte) const {
    const Difone* d = banco_.acha(atual, seguinte);
    if (!d) d = banco_.acha(atual, "_");
    if (!d)
        for (const auto& x : banco_.difones)
            if (x.primeiro == atual) {
                d = &x;
                break;
            }
    Metade m;
    if (d) m = {d, d->util, d->fronteira};
    return m;
}

void Sintetizador::poeGrao(const Difone& d, uint32_t j, double centro) {
    const uint32_t* marcas = banco_.marcas.data() + d.primeiraMarca;
    const int m = static_cast<int>(marcas[j] & ~marcaVozeada);
    // Each side of the window is as wide as the gap to the neighbouring mark. An edge mark copies
    // its other side, and a lone mark uses passoSurdo.
    int esquerda = j > 0 ? m - static_cast<int>(marcas[j - 1] & ~marcaVozeada) : -1;
    int direita = j + 1 < d.numMarcas ? static_cast<int>(marcas[j + 1] & ~marcaVozeada) - m : -1;
    if (esquerda < 0) esquerda = direita > 0 ? direita : static_cast<int>(passoSurdo);
    if (direita < 0) direita = esquerda;
    esquerda = std::clamp(esquerda, 8, maxMeiaJanela);
    direita = std::clamp(direita, 8, maxMeiaJanela);
    // Applied after the minimum of 8 so that x[k] stays inside this diphone's samples, even for a
    // mark at its very edge.
    esquerda = std::min(esquerda, m);
    direita = std::min(direita, static_cast<int>(d.tamanho) - 1 - m);
    const int16_t* x = banco_.amostras.data() + d.inicio + m;
    const int64_t c = std::llround(centro);
    const int64_t fim = c + direita - baseSaida_ + 1;
    if (fim > static_cast<int64_t>(saida_.size())) saida_.resize(static_cast<size_t>(fim), 0.0f);
    for (int k = -esquerda; k <= direita; ++k) {
        const int64_t o = c + k;
        // Samples before pronto_ may already have been read, so they are not touched again.
        if (o < pronto_ || o < baseSaida_) continue;
        const double largura = k < 0 ? esquerda : direita;
        // Raised cosine: 1 at the centre, 0.5 halfway and 0 at the edge, so neighbouring grains
        // cross-fade. A zero width would divide by zero and uses weight 1.
        const double w = largura > 0 ? 0.5 * (1.0 + std::cos(M_PI * k / largura)) : 1.0;
        saida_[static_cast<size_t>(o - baseSaida_)] += static_cast<float>(w * x[k]);
    }
}

void Sintetizador::sintetizaAte(bool tudo) {
    if (tudo) descarregado_ = true;
    while (true) {
        const double t = proximaMarca_;
        // Phonemes of zero length are also removed here, yet still become the left neighbour. The
        // one left in front ends after t, so its tamanho is above zero in the division below.
        while (!pedidos_.empty() && static_cast<double>(pedidos_.front().inicio + pedidos_.front().tamanho) <= t) {
            anteriorFeito_ = pedidos_.front().f.nome;
            pedidos_.pop_front();
        }
        if (pedidos_.empty()) break;
        const Pedido& p = pedidos_.front();
        std::string seguinte;
        if (pedidos_.size() >= 2)
            seguinte = pedidos_[1].f.nome;
        else if (descarregado_)
            seguinte = "_";
        else
            break;  // falta o fonema seguinte
        if (!tomConhecido(t)) break;  // falta um alvo de tom adiante

        double passo = passoSurdo;
        if (p.f.nome == "_") {
            // silêncio: pula para o fim do fonema
            passo = std::max(1.0, static_cast<double>(p.inicio + p.tamanho) - t);
        } else {
            const Metade e = metadeEsquerda(anteriorFeito_, p.f.nome);
            const Metade dir = metadeDireita(p.f.nome, seguinte);
            const double a = e.d ? e.ate - e.de : 0, b = dir.d ? dir.ate - dir.de : 0;
            const double u = (t - static_cast<double>(p.inicio)) / static_cast<double>(p.tamanho);
            // Maps output time onto the two halves joined end to end. With a = 800 and b = 600, a
            // quarter of the phoneme gives s = 350 in the left half, and three quarters give 1050,
            // which is 250 into the right half.
            const double s = u * (a + b);
            const Metade& h = (s < a || !dir.d) ? e : dir;
            if (h.d && h.d->numMarcas > 0 && a + b > 0) {
                const double origem = (&h == &e) ? h.de + s : h.de + (s - a);
                // a marca de análise mais perto, dentro da metade quando há
                const uint32_t* mk = banco_.marcas.data() + h.d->primeiraMarca;
                const uint32_t n = h.d->numMarcas;
                uint32_t lo = 0, hi = n;
                while (lo < hi) {
                    uint32_t meio = (lo + hi) / 2;
                    if ((mk[meio] & ~marcaVozeada) < origem)
                        lo = meio + 1;
                    else
                        hi = meio;
                }
                uint32_t j = lo;
                // lo is the first mark at or after origem; the previous one is taken if strictly
                // nearer, so a tie goes to the later mark. Past the last mark, the last is used.
                if (j >= n ||
                    (j > 0 && origem - (mk[j - 1] & ~marcaVozeada) < (mk[j] & ~marcaVozeada) - origem))
                    j = j > 0 ? j - 1 : 0;
                const uint32_t pos = mk[j] & ~marcaVozeada;
                if (pos < h.de && j + 1 < n && (mk[j + 1] & ~marcaVozeada) < h.ate) ++j;
                if (pos >= h.ate && j > 0 && (mk[j - 1] & ~marcaVozeada) >= h.de) --j;
                poeGrao(*h.d, j, t);
                if (mk[j] & marcaVozeada) {
                    // Voiced grains are spaced by the wanted pitch, not the recorded one: 100 Hz
                    // gives 160 samples. Since origem advances separately, long phonemes repeat
                    // periods and short ones skip them.
                    const double f0 = std::max(30.0, tomEm(t));
                    passo = banco_.taxa / f0;
                } else {
                    const uint32_t aqui = mk[j] & ~marcaVozeada;
                    passo = j + 1 < n ? (mk[j + 1] & ~marcaVozeada) - aqui : passoSurdo;
                }
            }
        }
        // The minimum guarantees that the loop advances; the maximum of four seconds only splits a
        // long silence into several steps.
        passo = std::clamp(passo, 16.0, 4.0 * banco_.taxa);
        proximaMarca_ = t + passo;
        // Later grains are centred at proximaMarca_ or beyond and reach back at most
        // maxMeiaJanela: with the next mark at 1000, samples before 488 are final.
        pronto_ = std::max<int64_t>(pronto_, static_cast<int64_t>(std::floor(proximaMarca_)) - maxMeiaJanela);
    }
    if (descarregado_ && pedidos_.empty()) pronto_ = std::max(pronto_, fimPedidos_);
    // Grain tails past the last phoneme stay in saida_, where a following phrase can overlap them.
    pronto_ = std::min(pronto_, fimPedidos_);
}

int Sintetizador::le(int16_t* destino, int n) {
    if (n <= 0) return 0;
    sintetizaAte(false);
    const int64_t disponivel = pronto_ - entregue_;
    const int k = static_cast<int>(std::min<int64_t>(n, disponivel));
    for (int i = 0; i < k; ++i) {
        const int64_t o = entregue_ + i - baseSaida_;
        // Silence adds no grains and does not grow saida_, so positions past its end read as zero.
        float v = (o >= 0 && o < static_cast<int64_t>(saida_.size())) ? saida_[static_cast<size_t>(o)] : 0.0f;
        destino[i] = static_cast<int16_t>(std::lround(std::clamp(v, -32768.0f, 32767.0f)));
    }
    entregue_ += k;
    // o que já saiu deixa a soma
    const int64_t sobra = entregue_ - baseSaida_;
    // Erasing shifts the remaining samples, so it waits for over 65536 read ones. The second test
    // keeps the erase within the vector when silence was read beyond its end.
    if (sobra > 65536 && sobra <= static_cast<int64_t>(saida_.size())) {
        saida_.erase(saida_.begin(), saida_.begin() + sobra);
        baseSaida_ = entregue_;
    }
    return k;
}

}  // namespace psola
