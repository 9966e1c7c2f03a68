// corta-difones: o banco de difones do sintetizador substituto do MBROLA.
// Fala as palavras portadoras com o espeak-ng (português do Brasil, tom
// quase constante), marca as fronteiras dos fonemas pelos eventos de fonema
// da mesma síntese, traduz os fonemas do espeak-ng para os nomes da voz br4,
// corta cada par do meio de um fonema ao meio do seguinte e marca os
// períodos para o TD-PSOLA. Escreve o banco, a lista de difones (".dfn") e
// copia os outros arquivos do motor para a pasta do kit.
//
//   corta-difones --dados PASTA --saida PASTA [--portadores ARQ] [--base NOME]
//   corta-difones --escolhe LISTA_DE_PALAVRAS [--limite N]   (escreve portadoras)
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "tools/espeakBr4.h"
#include "tts/psola.h"

namespace fs = std::filesystem;

namespace {

// The cutting stage works in samples at this rate; at 16000 Hz, 16 samples make one millisecond.
constexpr int taxaSaida = psola::taxaBanco;
constexpr int margem = 320;       // amostras guardadas de cada lado do difone (20 ms)
constexpr int passoQuadro = 80;   // 5 ms
// The window is 32 ms at 16 kHz, centred on the frame. The longest lag tried is near 228 samples
// (70 Hz), so two periods of the lowest pitch still fit inside.
constexpr int janelaQuadro = 512;

// --- síntese com o espeak-ng -------------------------------------------------------------

int taxaEspeak = 22050;
// Shared by the callback and its readers: recebe appends, fala clears. The samples are at
// taxaEspeak, so they must go through reamostra before any cut.
std::vector<short> audio;
// An event holds just its start in ms; traduz derives the end from the start of the next event.
struct Evento {
    std::string nome;
    int ms;
};
std::vector<Evento> eventos;

// The engine can call this several times during one synthesis, so both lists grow by appending.
// The phoneme name sits in a field of 8 bytes that may lack a terminator when full, hence strnlen
// instead of a plain string copy.
int recebe(short* w, int n, espeak_EVENT* e) {
    if (w && n > 0) audio.insert(audio.end(), w, w + n);
    for (; e && e->type != espeakEVENT_LIST_TERMINATED; ++e)
        if (e->type == espeakEVENT_PHONEME) eventos.push_back({std::string(e->id.string, strnlen(e->id.string, 8)), e->audio_position});
    // Zero tells espeak-ng to go on; a nonzero value would stop the synthesis halfway.
    return 0;
}

bool iniciaEspeak() {
    // The call returns the sample rate, or a value that is not positive on failure. Without the
    // phoneme flag no boundaries would reach recebe, and the other flag keeps a failed start from
    // ending the process, so main can report it.
    taxaEspeak = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr,
                                   espeakINITIALIZE_PHONEME_EVENTS | espeakINITIALIZE_DONT_EXIT);
    if (taxaEspeak <= 0) return false;
    espeak_SetSynthCallback(recebe);
    // voz feminina, perto da altura da br4; tom quase constante para o PSOLA
    if (espeak_SetVoiceByName("pt-br+f2") != EE_OK && espeak_SetVoiceByName("pt-br") != EE_OK) return false;
    espeak_SetParameter(espeakRATE, 150, 0);
    espeak_SetParameter(espeakPITCH, 65, 0);
    espeak_SetParameter(espeakRANGE, 0, 0);
    return true;
}

constexpr int silencioAntes = 40;  // ms de silêncio postos antes de cada portadora

// Each call replaces the audio and the events of the previous one, so a caller must finish with
// both before speaking the next text. The size passed on includes the terminating zero.
void fala(const std::string& texto) {
    audio.clear();
    eventos.clear();
    espeak_Synth(texto.c_str(), texto.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    // Waits until the synthesis is finished, so that the edits below work on complete lists.
    espeak_Synchronize();
    // o espeak-ng começa direto no primeiro fonema: um silêncio na frente dá os difones "_-X"
    audio.insert(audio.begin(), static_cast<size_t>(taxaEspeak * silencioAntes / 1000), 0);
    // The inserted silence delays the sound by 40 ms, so the events move by the same amount;
    // otherwise the cuts would fall early.
    for (auto& e : eventos) e.ms += silencioAntes;
    eventos.insert(eventos.begin(), Evento{"_", 0});
}

// Eventos de uma síntese -> segmentos na br4.
bool traduz(const std::vector<Evento>& ev, double fimAudio, std::vector<SegmentoBr4>& saida, std::string* desconhecido) {
    std::vector<SegmentoBr4> entrada;
    for (size_t k = 0; k < ev.size(); ++k) {
        // A phoneme lasts until the next one starts, and the last runs to the end of the audio.
        // Events at 40 and 120 ms give the first one the span 40 to 120.
        double fim = k + 1 < ev.size() ? ev[k + 1].ms : fimAudio;
        // The maximum keeps a span from turning negative when the following time is earlier than
        // the start; it becomes empty instead.
        entrada.push_back({ev[k].nome, static_cast<double>(ev[k].ms), std::max(fim, static_cast<double>(ev[k].ms))});
    }
    return traduzEspeakBr4(entrada, saida, desconhecido);
}

// --- sinal -----------------------------------------------------------------------------------

// 22050 -> 16000 com seno cardinal janelado, em fases (a razão 441/320 se
// repete a cada 320 saídas: os coeficientes de cada fase são calculados uma vez).
std::vector<float> reamostra(const std::vector<short>& x, int de) {
    std::vector<float> y;
    if (x.empty()) return y;
    const int meia = 24;
    // Reducing by the common divisor keeps the table small: 22050 and 16000 share 50, which leaves
    // 441 and 320.
    const long g = std::gcd(static_cast<long>(de), static_cast<long>(taxaSaida));
    const long num = de / g, den = taxaSaida / g;  // entrada avança num/den por saída
    // The cutoff is 7200 Hz for a 16 kHz output, a little under its 8 kHz limit, to leave the
    // filter room to fall before aliasing begins.
    const double corte = 0.45 * taxaSaida / de;     // ciclos por amostra de entrada
    static std::vector<float> coef;
    static long denFeito = 0, numFeito = 0;
    // The table survives between calls and is rebuilt when the ratio changes, so a run over many
    // words at one rate pays for the sines once.
    if (denFeito != den || numFeito != num) {
        coef.assign(static_cast<size_t>(den) * 2 * meia, 0.0f);
        for (long f = 0; f < den; ++f) {
            // This is how far the output falls past an input sample. Phase 1 advances 441/320
            // samples, which is one whole sample and a fraction of 121/320.
            const double frac = static_cast<double>((f * num) % den) / den;
            for (int j = 0; j < 2 * meia; ++j) {
                // Distance from the output instant to tap j, running from frac + 23 down to frac -
                // 24. It never exceeds 24 in size, so the cosine window fades to zero at the ends
                // without rising again.
                const double d = frac - (j - meia + 1);
                const double arg = 2 * corte * d;
                // The limit at zero is 1; dividing there would give NaN.
                const double sinc = std::fabs(arg) < 1e-9 ? 1.0 : std::sin(M_PI * arg) / (M_PI * arg);
                const double w = 0.5 * (1 + std::cos(M_PI * d / meia));
                coef[static_cast<size_t>(f) * 2 * meia + j] = static_cast<float>(2 * corte * sinc * w);
            }
        }
        denFeito = den;
        numFeito = num;
    }
    const size_t n = static_cast<size_t>(x.size() * den / num);
    y.resize(n);
    for (size_t k = 0; k < n; ++k) {
        const long c = static_cast<long>(k * num / den);
        const float* h = coef.data() + (k % den) * 2 * meia;
        double s = 0;
        for (int j = 0; j < 2 * meia; ++j) {
            const long i = c - meia + 1 + j;
            // Input beyond either end counts as silence, so the first and last outputs need no
            // special case.
            if (i >= 0 && i < static_cast<long>(x.size())) s += x[i] * h[j];
        }
        y[k] = static_cast<float>(s);
    }
    return y;
}

// Autocorrelação normalizada de x[a, b) com atraso lag.
double correlacao(const std::vector<float>& x, long a, long b, int lag) {
    // Both energies are summed over the same overlap as the product, so loudness cancels out and a
    // perfect repeat gives nearly 1. The small constant makes pure silence return 0 instead of
    // dividing by zero.
    double s = 0, e1 = 0, e2 = 0;
    for (long i = a; i + lag < b; ++i) {
        s += x[i] * x[i + lag];
        e1 += x[i] * x[i];
        e2 += x[i + lag] * x[i + lag];
    }
    return s / std::sqrt(e1 * e2 + 1e-9);
}

// Marcas de período: picos positivos de uma versão suavizada, um por período
// nos trechos vozeados; passos de 5 ms nos surdos.
std::vector<uint32_t> marcaPeriodos(const std::vector<float>& x, std::vector<double>& f0s) {
    const size_t n = x.size();
    std::vector<float> suave(n, 0);
    for (size_t i = 0; i < n; ++i) {
        double s = 0, w = 0;
        for (int k = -4; k <= 4; ++k) {
            long j = static_cast<long>(i) + k;
            if (j < 0 || j >= static_cast<long>(n)) continue;
            double p = 5 - std::abs(k);
            s += p * x[j];
            w += p;
        }
        // Triangular weights of 1 to 5 and back to 1 soften small ripples that could pull a mark
        // off the main peak. Dividing by the weights really used keeps the level right at the
        // edges.
        suave[i] = static_cast<float>(s / w);
    }
    std::vector<float> x4(n / 4 + 1, 0);
    for (size_t i = 0; i + 3 < n; i += 4) x4[i / 4] = 0.25f * (x[i] + x[i + 1] + x[i + 2] + x[i + 3]);
    // quadros: tom por autocorrelação normalizada
    const size_t quadros = n / passoQuadro + 1;
    std::vector<double> f0(quadros, 0), energia(quadros, 0);
    double maxEnergia = 1e-9;
    for (size_t q = 0; q < quadros; ++q) {
        const long c = static_cast<long>(q * passoQuadro);
        const long a = std::max(0L, c - janelaQuadro / 2), b = std::min(static_cast<long>(n), c + janelaQuadro / 2);
        double e = 0;
        for (long i = a; i < b; ++i) e += x[i] * x[i];
        energia[q] = e / std::max(1L, b - a);
        maxEnergia = std::max(maxEnergia, energia[q]);
        // Near the ends the clipped window is too short for a pitch estimate, so the frame stays
        // unvoiced; its energy has already been counted.
        if (b - a < 300) continue;
        // primeiro num sinal a 4 kHz (média de 4 amostras), depois refinado a 16 kHz
        double melhor = 0;
        int lagMelhor = 0;
        const long a4 = a / 4, b4 = b / 4;
        // At 4 kHz the lags run from 9 to 57 samples, or about 444 down to 70 Hz. This coarse
        // search costs far less than trying the whole range at 16 kHz.
        for (int lag = taxaSaida / 4 / 420; lag <= taxaSaida / 4 / 70; ++lag) {
            double r = correlacao(x4, a4, b4, lag);
            if (r > melhor) {
                melhor = r;
                lagMelhor = lag;
            }
        }
        if (lagMelhor == 0) continue;
        // The coarse score is dropped so that the voicing decision rests on the full-rate
        // correlation alone.
        melhor = 0;
        const int centro = 4 * lagMelhor;
        // A coarse lag of 20 is searched again from 76 to 84; if 80 wins, the pitch is 200 Hz.
        for (int lag = std::max(2, centro - 4); lag <= centro + 4; ++lag) {
            double r = correlacao(x, a, b, lag);
            if (r > melhor) {
                melhor = r;
                lagMelhor = lag;
            }
        }
        // Weaker periodicity leaves the frame at 0, which means unvoiced in the rest of this
        // function.
        if (melhor > 0.6) f0[q] = static_cast<double>(taxaSaida) / lagMelhor;
    }
    // This needs the loudest frame of the whole word, so it waits for the first loop to end.
    // Frames about 27 dB below it are taken as unvoiced, since faint noise can still correlate
    // well.
    for (size_t q = 0; q < quadros; ++q)
        if (energia[q] < maxEnergia * 0.002) f0[q] = 0;
    // um quadro vozeado isolado não conta
    for (size_t q = 1; q + 1 < quadros; ++q)
        if (f0[q] > 0 && f0[q - 1] == 0 && f0[q + 1] == 0) f0[q] = 0;
    std::vector<uint32_t> marcas;
    double t = 0;
    long anterior = -1;
    bool anteriorVozeada = false;
    while (t < n) {
        // Takes the nearest frame centre; the clamp covers positions close to the end of the
        // signal.
        const size_t q = std::min(quadros - 1, static_cast<size_t>(t / passoQuadro + 0.5));
        if (f0[q] > 0) {
            // The list goes on growing across words, with one value per voiced period, and main
            // takes its median as the natural pitch.
            f0s.push_back(f0[q]);
            const double periodo = taxaSaida / f0[q];
            long a, b;
            if (anteriorVozeada) {
                // Inside a voiced run the next peak is sought 0.75 to 1.25 periods after the last
                // mark. At 200 Hz that is 60 to 100 samples, which prevents a jump to a second
                // peak of the same period or a skipped one.
                a = anterior + static_cast<long>(0.75 * periodo);
                b = anterior + static_cast<long>(1.25 * periodo);
            } else {
                // With no earlier voiced mark to measure from, the first peak is sought over one
                // full period.
                a = static_cast<long>(t);
                b = static_cast<long>(t + periodo);
            }
            b = std::min(b, static_cast<long>(n) - 1);
            // No room is left for another peak, so marking ends here.
            if (a >= b) break;
            long m = a;
            for (long i = a; i <= b; ++i)
                if (suave[i] > suave[m]) m = i;
            marcas.push_back(static_cast<uint32_t>(m) | psola::marcaVozeada);
            anterior = m;
            anteriorVozeada = true;
            t = m + periodo;  // o quadro do próximo período
        } else {
            marcas.push_back(static_cast<uint32_t>(t));
            anterior = static_cast<long>(t);
            anteriorVozeada = false;
            t += passoQuadro;
        }
    }
    // em ordem e sem repetição
    std::sort(marcas.begin(), marcas.end(), [](uint32_t a, uint32_t b) {
        // The voiced flag shares the integer with the position; comparing without masking would
        // sort by the flag as well.
        return (a & ~psola::marcaVozeada) < (b & ~psola::marcaVozeada);
    });
    std::vector<uint32_t> unicas;
    // When two marks share a position, the first one in the sorted list stays.
    for (uint32_t m : marcas)
        if (unicas.empty() || (m & ~psola::marcaVozeada) > (unicas.back() & ~psola::marcaVozeada)) unicas.push_back(m);
    return unicas;
}

// --- corte -----------------------------------------------------------------------------------

struct Candidato {
    std::vector<float> amostras;
    std::vector<uint32_t> marcas;
    // Offsets into amostras, in the order start of use, phoneme boundary, end of use. The samples
    // outside the used part are the margin.
    uint32_t util, fronteira, fimUtil;
    double nota;
};

// Meio de um segmento (ms); as pausas cedem só 30 ms junto do fonema.
double meio(const SegmentoBr4& s, bool antesDoFonema) {
    if (s.nome == "_") return antesDoFonema ? std::max(s.inicio, s.fim - 30) : std::min(s.fim, s.inicio + 30);
    return 0.5 * (s.inicio + s.fim);
}

// Keeps the best cut found so far for each pair, across all the words. A diphone runs from the
// middle of one phoneme to the middle of the next, and nomes holds its two names apart for the
// final bank.
void cortaPalavra(const std::vector<SegmentoBr4>& seg, const std::vector<float>& x, const std::vector<uint32_t>& marcas,
                  std::map<std::string, Candidato>& banco, std::map<std::string, std::pair<std::string, std::string>>& nomes) {
    const long n = static_cast<long>(x.size());
    for (size_t k = 0; k + 1 < seg.size(); ++k) {
        const SegmentoBr4& a = seg[k];
        const SegmentoBr4& b = seg[k + 1];
        // Silence against silence is built by hand in main.
        if (a.nome == "_" && b.nome == "_") continue;
        const long c0 = static_cast<long>(meio(a, true) * taxaSaida / 1000);
        const long fr = static_cast<long>(b.inicio * taxaSaida / 1000);
        const long c1 = static_cast<long>(meio(b, false) * taxaSaida / 1000);
        // Both halves need at least one sample, and the end must lie inside the audio; otherwise
        // the pair waits for another word.
        if (c0 >= fr || fr >= c1 || c1 > n) continue;
        // The score is the shorter half, capped at 480 samples (30 ms). Halves of 200 and 700
        // score 200, and beyond the cap extra length wins nothing.
        const double nota = std::min({fr - c0, c1 - fr, 480L});  // metades curtas valem menos
        const std::string chave = a.nome + "-" + b.nome;
        auto it = banco.find(chave);
        // On a tie the earlier word stays, so the order of the carrier list affects the result.
        if (it != banco.end() && it->second.nota >= nota) continue;
        // The margin shrinks at the ends of the audio. A cut starting at sample 160 gets ini 0 and
        // util 160 instead of 320.
        const long ini = std::max(0L, c0 - margem), fim = std::min(n, c1 + margem);
        Candidato c;
        c.amostras.assign(x.begin() + ini, x.begin() + fim);
        c.util = static_cast<uint32_t>(c0 - ini);
        c.fronteira = static_cast<uint32_t>(fr - ini);
        c.fimUtil = static_cast<uint32_t>(c1 - ini);
        c.nota = nota;
        for (uint32_t m : marcas) {
            long p = static_cast<long>(m & ~psola::marcaVozeada);
            // Positions become relative to the piece while the voiced flag is carried over
            // unchanged.
            if (p >= ini && p < fim) c.marcas.push_back(static_cast<uint32_t>(p - ini) | (m & psola::marcaVozeada));
        }
        banco[chave] = std::move(c);
        nomes[chave] = {a.nome, b.nome};
    }
}

// Blank lines and lines starting with "#" are skipped. A file that cannot be opened gives an empty
// list, which main reports for the carriers.
std::vector<std::string> leLinhas(const std::string& arquivo) {
    std::vector<std::string> r;
    std::ifstream f(arquivo);
    std::string l;
    while (std::getline(f, l)) {
        while (!l.empty() && (l.back() == '\r' || l.back() == ' ')) l.pop_back();
        if (l.empty() || l[0] == '#') continue;
        r.push_back(l);
    }
    return r;
}

bool copia(const fs::path& de, const fs::path& para) {
    std::error_code e;
    fs::copy_file(de, para, fs::copy_options::overwrite_existing, e);
    if (e) std::cerr << "corta-difones: n\xC3\xA3o copiei " << de << ": " << e.message() << "\n";
    return !e;
}

// Escolhe portadoras numa lista de palavras: cada palavra nova tem de trazer
// pares ainda não vistos.
int escolhe(const std::string& lista, size_t limite) {
    std::vector<std::string> palavras = leLinhas(lista);
    std::set<std::string> vistos;
    // The limit sets the stride through the list: 20000 words with a limit of 5000 means reading
    // every fourth word. Both maxima guard against a zero divisor and a stride of zero, which
    // would loop forever.
    size_t escolhidas = 0, passo = std::max<size_t>(1, palavras.size() / std::max<size_t>(limite, 1));
    for (size_t k = 0; k < palavras.size(); k += passo) {
        fala(palavras[k]);
        std::vector<SegmentoBr4> seg;
        if (!traduz(eventos, 1000.0 * audio.size() / taxaEspeak, seg, nullptr)) continue;
        bool novo = false;
        // The loop does not stop at the first new pair, because the remaining pairs of the word
        // must be recorded as seen too.
        for (size_t i = 0; i + 1 < seg.size(); ++i)
            if (vistos.insert(seg[i].nome + "-" + seg[i + 1].nome).second) novo = true;
        if (novo) {
            // Words go to standard output and the totals to standard error, so the output can be
            // saved directly as a carrier file.
            std::cout << palavras[k] << "\n";
            ++escolhidas;
        }
    }
    std::cerr << escolhidas << " portadoras, " << vistos.size() << " pares\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dados, saida, portadores, base = "portug", listaEscolha;
    size_t limite = 5000;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto valor = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--dados")
            dados = valor();
        else if (a == "--saida")
            saida = valor();
        else if (a == "--portadores")
            portadores = valor();
        else if (a == "--base")
            base = valor();
        else if (a == "--escolhe")
            listaEscolha = valor();
        else if (a == "--limite")
            limite = std::stoul(valor());
        else {
            std::cerr << "uso: corta-difones --dados PASTA --saida PASTA [--portadores ARQ] [--base NOME]\n"
                         "     corta-difones --escolhe PALAVRAS [--limite N]\n";
            return 2;
        }
    }
    if (!iniciaEspeak()) {
        std::cerr << "corta-difones: o espeak-ng n\xC3\xA3o partiu\n";
        return 1;
    }
    // This mode needs the synthesiser but no folders, so it branches off before they are checked.
    if (!listaEscolha.empty()) return escolhe(listaEscolha, limite);
    if (dados.empty() || saida.empty()) {
        std::cerr << "corta-difones: faltam --dados e --saida\n";
        return 2;
    }
    if (portadores.empty()) portadores = dados + "/portadoras.txt";
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<std::string> textos = leLinhas(portadores);
    if (textos.empty()) {
        std::cerr << "corta-difones: nenhuma portadora em " << portadores << "\n";
        return 1;
    }
    std::map<std::string, Candidato> cortes;
    std::map<std::string, std::pair<std::string, std::string>> nomes;
    std::vector<double> f0s;
    std::map<std::string, int> desconhecidos;
    for (const auto& texto : textos) {
        fala(texto);
        std::vector<SegmentoBr4> seg;
        std::string estranho;
        if (!traduz(eventos, 1000.0 * audio.size() / taxaEspeak, seg, &estranho)) {
            // One untranslatable phoneme discards the whole word; the count per phoneme is printed
            // after the loop.
            ++desconhecidos[estranho];
            continue;
        }
        // The segments are in milliseconds, so they still fit after the rate changes.
        std::vector<float> x = reamostra(audio, taxaEspeak);
        std::vector<uint32_t> marcas = marcaPeriodos(x, f0s);
        cortaPalavra(seg, x, marcas, cortes, nomes);
    }
    for (const auto& [n, q] : desconhecidos) std::cerr << "corta-difones: fonema sem nome na br4: " << n << " (" << q << ")\n";

    // volume comum: o pico típico em 16000
    std::vector<float> picos;
    for (const auto& [k, c] : cortes)
        for (float v : c.amostras) picos.push_back(std::fabs(v));
    float ganho = 1;
    if (!picos.empty()) {
        // The 99.9th percentile ignores a few stray peaks that would make the whole bank quiet. Of
        // 1000000 samples it takes index 999000, and the index always stays below the size.
        size_t p = picos.size() * 999 / 1000;
        std::nth_element(picos.begin(), picos.begin() + p, picos.end());
        // One gain for the whole bank preserves the loudness differences between diphones; near
        // silence it stays at 1 instead of blowing up noise.
        if (picos[p] > 1) ganho = 16000.0f / picos[p];
    }
    psola::Banco banco;
    if (!f0s.empty()) {
        std::nth_element(f0s.begin(), f0s.begin() + f0s.size() / 2, f0s.end());
        banco.f0Natural = static_cast<uint32_t>(std::lround(f0s[f0s.size() / 2]));
    }
    // The start positions are read before anything is appended, so they point at this diphone's
    // first sample and mark. The three cut offsets and the marks stay relative to that start.
    auto poe = [&](const std::string& a, const std::string& b, const Candidato& c) {
        psola::Difone d;
        d.primeiro = a;
        d.segundo = b;
        d.inicio = static_cast<uint32_t>(banco.amostras.size());
        d.tamanho = static_cast<uint32_t>(c.amostras.size());
        d.util = c.util;
        d.fronteira = c.fronteira;
        d.fimUtil = c.fimUtil;
        d.primeiraMarca = static_cast<uint32_t>(banco.marcas.size());
        d.numMarcas = static_cast<uint32_t>(c.marcas.size());
        for (float v : c.amostras)
            banco.amostras.push_back(static_cast<int16_t>(std::lround(std::clamp(v * ganho, -32767.0f, 32767.0f))));
        banco.marcas.insert(banco.marcas.end(), c.marcas.begin(), c.marcas.end());
        banco.difones.push_back(d);
    };
    for (const auto& [chave, c] : cortes) poe(nomes[chave].first, nomes[chave].second, c);
    // silêncio com silêncio
    Candidato silencio;
    // This makes 1120 samples: 480 of use (30 ms) between two full margins, with the boundary
    // halfway.
    silencio.amostras.assign(2 * margem + 480, 0.0f);
    silencio.util = margem;
    silencio.fronteira = margem + 240;
    silencio.fimUtil = margem + 480;
    for (uint32_t t = 0; t < silencio.amostras.size(); t += passoQuadro) silencio.marcas.push_back(t);
    poe("_", "_", silencio);
    banco.indexa();

    std::error_code e;
    fs::create_directories(saida, e);
    const std::string arquivoBanco = saida + "/br4";
    if (!psola::gravaBanco(arquivoBanco, banco)) {
        std::cerr << "corta-difones: n\xC3\xA3o gravei " << arquivoBanco << "\n";
        return 1;
    }
    // a lista do que o banco tem
    {
        std::ofstream f(saida + "/" + base + ".dfn", std::ios::trunc);
        f << "; difones do banco substituto, cortados do espeak-ng pelo corta-difones\n";
        for (const auto& d : banco.difones) f << d.primeiro << "-" << d.segundo << "\n";
        if (!f) return 1;
    }
    bool ok = true;
    // The &= keeps copying after a failure, so one run reports each file that could not be copied,
    // and the exit code still shows the error.
    for (const char* ext : {".nrl", ".exc", ".abr", ".pro"}) ok &= copia(fs::path(dados) / (base + ext), fs::path(saida) / (base + ext));
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::cerr << "corta-difones: " << banco.difones.size() << " difones de " << textos.size() << " portadoras em " << s
              << " s; tom natural " << banco.f0Natural << " Hz; " << banco.amostras.size() * 2 / 1024 << " KiB\n";
    espeak_Terminate();
    return ok ? 0 : 1;
}
