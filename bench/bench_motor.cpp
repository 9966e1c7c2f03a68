// Medidas do motor português, cada uma ao lado do espeak-ng no mesmo texto:
// - concordância da transcrição com a do espeak-ng -v pt-br -x em 2000 palavras
//   do wbrazilian, as duas em nomes da voz br4 (meta: 90 % ou mais);
// - do servidorFala de uma frase de dez palavras até o primeiro bloco entregue
//   ao tocador (meta: menos de 20 ms), com o substituto e com o MBROLA;
// - velocidade de síntese (segundos de som por segundo).
//
// BENCH_MOTOR_DIVERGENCIAS=N escreve as N palavras mais diferentes;
// BENCH_MOTOR_REGISTRO=ARQUIVO liga o registro de eventos.
#include <benchmark/benchmark.h>
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "console/OvCrt.h"
#include "platform/ambiente/ambiente.h"
#include "platform/caminhos/caminhos.h"
#include "platform/laco/laco.h"
#include "platform/registro/registro.h"
#include "platform/texto/texto.h"
#include "speech/ovsapi.h"
#include "speech/ovwav.h"
#include "tools/espeakBr4.h"
#include "tts/mbrola.h"
#include "tts/uttsMarela.h"
#include "tts/uttsPortug.h"
#include "tts/uttsPreproc.h"
#include "tts/uttsProsodia.h"

namespace {

using Relogio = std::chrono::steady_clock;

// dez palavras
const char* const frase = "Entre com os dados para a pesquisa de r\xE1" "dios agora";
// Each literal is split after an accented byte followed by a letter from a to f: a hex escape
// takes every hex digit that comes next, so "\xE1" "dios" written as one piece would swallow the
// d. The bytes are ANSI, which is why the espeak-ng benchmarks convert them to UTF-8 first.
const char* const avisos =
    "Entre com os dados para a pesquisa de r\xE1" "dios. At\xE9 logo. Aguarde. Erro ao realizar a pesquisa. "
    "Verifique sua conex\xE3o com a internet. Nenhum resultado foi encontrado. Aguarde o processamento das "
    "informa\xE7\xF5" "es. Pronto. Deseja gerar m tr\xEAs u das r\xE1" "dios encontradas? Mostrando resultado.";

// --- o motor -------------------------------------------------------------------------------

double cpuSegundos() {
    timespec t;
    // This clock adds up the CPU time of all the threads of this process and leaves child
    // processes out.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// Only meaningful while chegou is true; the measuring loop lowers chegou before each sentence, and
// aoEntregar records the next block as the first.
Relogio::time_point primeiroBloco;
bool chegou = false;
size_t bytesEntregues = 0;

void aoEntregar(size_t bytes) {
    if (!chegou) {
        primeiroBloco = Relogio::now();
        chegou = true;
    }
    bytesEntregues += bytes;
}

void preparaAmbiente() {
    static bool feito = false;
    if (feito) return;
    feito = true;
    static std::string pasta = [] {
        // mkdtemp writes the final name over the X's, so the template has to be a writable array
        // and not a literal.
        char modelo[] = "/tmp/bench_motor_XXXXXX";
        return std::string(mkdtemp(modelo));
    }();
    // Registered after pasta is built, so at exit this runs before pasta is destroyed. The
    // error_code overload keeps a failed removal from throwing.
    std::atexit([] {
        std::error_code e;
        std::filesystem::remove_all(pasta, e);
    });
    setenv("XDG_CONFIG_HOME", (pasta + "/config").c_str(), 1);
    defineRaiz(pasta + "/c");
    opcoes().audio = "nulo";
    reiniciaWav();
    defineAoEntregarMotor(aoEntregar);
    if (const char* r = std::getenv("BENCH_MOTOR_REGISTRO")) abreRegistro(r);
}

// Parte o motor pelo despachante, com o substituto ou com o MBROLA instalado.
bool iniciaMotor(bool mbrolaDeVerdade) {
    preparaAmbiente();
    servidorTermina();
    reiniciaMarela();
    // preparaAmbiente does its work only on the first call, so the observer is set here on every
    // start, after reiniciaMarela.
    defineAoEntregarMotor(aoEntregar);
    // The substitute is selected by giving a folder that is not expected to exist, so that no
    // MBROLA is found in it; the empty list goes with the installed one.
    definePastasMbrola(mbrolaDeVerdade ? std::vector<std::string>{} : std::vector<std::string>{"/nao/existe"});
    if (!servidorInicia(0, 0, 0, "", 3)) return false;
    // Starting is not enough: the synthesizer in use must be the one asked for. If the substitute
    // answers when MBROLA was wanted, this returns false and the benchmark is skipped instead of
    // reporting the wrong engine.
    return sintetizadorMbrola() == (mbrolaDeVerdade ? "mbrola" : "substituto");
}

void primeiroBlocoMotor(benchmark::State& state, bool mbrolaDeVerdade) {
    if (!iniciaMotor(mbrolaDeVerdade)) {
        state.SkipWithError(mbrolaDeVerdade ? "MBROLA e br4 n\xC3\xA3o instalados" : "o motor n\xC3\xA3o partiu");
        return;
    }
    for (auto _ : state) {
        chegou = false;
        auto inicio = Relogio::now();
        servidorFala(frase);
        // No messages are processed between the call and this test, so the first block has to be
        // delivered before servidorFala returns.
        if (!chegou) {
            state.SkipWithError("nenhum bloco");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(primeiroBloco - inicio).count());
        // Stopping and draining the messages comes after SetIterationTime, so it does not count in
        // the manual time, and the next sentence starts with the previous one stopped.
        servidorPara();
        processaMensagens();
    }
}

void BM_PrimeiroBloco_Substituto(benchmark::State& state) { primeiroBlocoMotor(state, false); }
BENCHMARK(BM_PrimeiroBloco_Substituto)->UseManualTime()->Unit(benchmark::kMillisecond);
void BM_PrimeiroBloco_Mbrola(benchmark::State& state) { primeiroBlocoMotor(state, true); }
BENCHMARK(BM_PrimeiroBloco_Mbrola)->UseManualTime()->Unit(benchmark::kMillisecond);

// Só a síntese: as linhas prontas entram no MBROLA (ou no substituto), o som sai.
void sinteseMotor(benchmark::State& state, bool mbrolaDeVerdade) {
    if (!iniciaMotor(mbrolaDeVerdade)) {
        state.SkipWithError(mbrolaDeVerdade ? "MBROLA e br4 n\xC3\xA3o instalados" : "o motor n\xC3\xA3o partiu");
        return;
    }
    // The text is converted once, before the loop, so the measured time holds no transcription
    // work.
    const std::vector<std::string> linhas = linhasFonemas(avisos);
    // Room for 64000 samples, 4 s of sound at the 16000 per second used below; longer output just
    // takes more reads.
    std::vector<short> buf(64000);
    double som = 0, tempo = 0, cpu = 0;
    for (auto _ : state) {
        const double c0 = cpuSegundos();
        auto inicio = Relogio::now();
        reset_MBR();
        size_t amostras = 0;
        for (size_t i = 0; i < linhas.size(); ++i) {
            write_MBR((linhas[i] + "\r\n").c_str());
            // The flush follows the last line and precedes its reads, so that the sound still held
            // back is drained by the loop below and counted in this iteration.
            if (i + 1 == linhas.size()) flush_MBR();
            int n;
            while ((n = read_MBR(buf.data(), static_cast<int>(buf.size()))) > 0) amostras += static_cast<size_t>(n);
        }
        tempo += std::chrono::duration<double>(Relogio::now() - inicio).count();
        cpu += cpuSegundos() - c0;
        // Sound, clock and CPU time are summed over all iterations and divided once at the end.
        // For example, 32000 samples are 2 s of sound; made in 0.01 s, they give 200 s per second.
        som += amostras / 16000.0;
    }
    // por segundo de relógio e por segundo de CPU deste processo (o do
    // programa mbrola, outro processo, não entra nesta conta)
    state.counters["som_s_por_s"] = som / tempo;
    state.counters["som_s_por_cpu_s"] = som / cpu;
}
void BM_Sintese_Substituto(benchmark::State& state) { sinteseMotor(state, false); }
BENCHMARK(BM_Sintese_Substituto)->Unit(benchmark::kMillisecond);
void BM_Sintese_Mbrola(benchmark::State& state) { sinteseMotor(state, true); }
BENCHMARK(BM_Sintese_Mbrola)->Unit(benchmark::kMillisecond);

// --- o espeak-ng ---------------------------------------------------------------------------

int taxaEspeak = 0;
size_t amostrasEspeak = 0;
bool primeiroEspeak = false;
Relogio::time_point primeiroBlocoEspeak;

// espeak-ng calls this for each block of samples. A call with n equal to 0 carries no sound, so it
// must not stop the first-block clock. Returning 0 tells the library to go on; 1 would abort the
// synthesis.
int recebeEspeak(short*, int n, espeak_EVENT*) {
    if (n > 0 && !primeiroEspeak) {
        primeiroEspeak = true;
        primeiroBlocoEspeak = Relogio::now();
    }
    amostrasEspeak += static_cast<size_t>(std::max(n, 0));
    return 0;
}

void iniciaEspeak() {
    if (taxaEspeak > 0) return;
    // The returned sample rate also marks the library as started. On error it is -1, so a later
    // call tries again. In synchronous mode espeak_Synth runs the callback before returning, and
    // DONT_EXIT keeps missing data from ending the process.
    taxaEspeak = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    espeak_SetVoiceByName("pt-br");
    espeak_SetSynthCallback(recebeEspeak);
}

void BM_PrimeiroBloco_Espeak(benchmark::State& state) {
    iniciaEspeak();
    const std::string utf8 = ansiParaUtf8(frase);
    for (auto _ : state) {
        primeiroEspeak = false;
        auto inicio = Relogio::now();
        espeak_Synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
        espeak_Synchronize();
        state.SetIterationTime(std::chrono::duration<double>(primeiroBlocoEspeak - inicio).count());
    }
}
BENCHMARK(BM_PrimeiroBloco_Espeak)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Sintese_Espeak(benchmark::State& state) {
    iniciaEspeak();
    const std::string utf8 = ansiParaUtf8(avisos);
    double som = 0, tempo = 0, cpu = 0;
    for (auto _ : state) {
        amostrasEspeak = 0;
        const double c0 = cpuSegundos();
        auto inicio = Relogio::now();
        espeak_Synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
        espeak_Synchronize();
        tempo += std::chrono::duration<double>(Relogio::now() - inicio).count();
        cpu += cpuSegundos() - c0;
        // Uses the rate reported by espeak-ng, not the 16000 of the engine: at 22050, 44100
        // samples are 2 s.
        som += static_cast<double>(amostrasEspeak) / taxaEspeak;
    }
    state.counters["som_s_por_s"] = som / tempo;
    state.counters["som_s_por_cpu_s"] = som / cpu;
}
BENCHMARK(BM_Sintese_Espeak)->Unit(benchmark::kMillisecond);

// --- concordância da transcrição ----------------------------------------------------------------

// 2000 palavras do wbrazilian, espalhadas pela lista.
std::vector<std::string> palavrasAmostra() {
    std::vector<std::string> todas;
    std::ifstream f("/usr/share/dict/brazilian");
    std::string l;
    while (std::getline(f, l))
        if (!l.empty()) todas.push_back(l);
    std::vector<std::string> r;
    if (todas.empty()) return r;
    // With 4000 words the step is 2 and the indices are 1, 3, 5 up to 3999, exactly 2000 words.
    // Integer division can leave more candidates than that, hence the limit in the loop. A shorter
    // list is returned whole, and BM_Concordancia refuses it.
    const size_t passo = std::max<size_t>(1, todas.size() / 2000);
    for (size_t i = passo / 2; i < todas.size() && r.size() < 2000; i += passo) r.push_back(todas[i]);
    return r;
}

// A transcrição do espeak-ng (a mesma do -x), em nomes da br4, sem pausas.
std::vector<std::string> transcricaoEspeak(const std::string& palavraUtf8) {
    const void* p = palavraUtf8.c_str();
    std::string fonemas;
    while (p) {
        // Each call handles one clause and moves p forward, setting it to null at the end of the
        // text, which ends the loop. The character in bits 8 and up is the separator placed
        // between phoneme names.
        const char* r = espeak_TextToPhonemes(&p, espeakCHARS_UTF8, ' ' << 8);
        // The extra space keeps the last phoneme of a clause from joining the first of the next.
        if (r) fonemas += std::string(r) + " ";
    }
    std::vector<SegmentoBr4> entrada, saida;
    size_t i = 0;
    while (i < fonemas.size()) {
        size_t j = fonemas.find_first_of(" \n", i);
        if (j == std::string::npos) j = fonemas.size();
        std::string t = fonemas.substr(i, j - i);
        // Stress marks are removed because only phoneme names are compared: "'a" becomes "a", and
        // a token made only of marks becomes empty and is dropped.
        t.erase(std::remove_if(t.begin(), t.end(), [](char c) { return c == '\'' || c == ','; }), t.end());
        if (!t.empty()) entrada.push_back({t, 0, 0});
        i = j + 1;
    }
    traduzEspeakBr4(entrada, saida, nullptr);
    std::vector<std::string> r;
    for (const auto& s : saida)
        if (s.nome != "_") r.push_back(s.nome);
    return r;
}

// A transcrição do motor: as linhas de fonema, sem marcas nem pausas.
std::vector<std::string> transcricaoMotor(const std::string& palavraAnsi) {
    std::vector<std::string> r;
    for (std::string l : converteLista(aplicaEntoacao(classificaTexto(normalizaTexto(palavraAnsi))))) {
        // Comments (;) and pauses (_) are skipped whole, while leading marks are stripped below
        // and the rest of the line is kept. The cast there is needed because char may be signed,
        // and 0xA8 would then compare as negative.
        if (l.empty() || l[0] == ';' || l[0] == '_') continue;
        while (!l.empty() && (l[0] == '>' || static_cast<unsigned char>(l[0]) == 0xA8)) l.erase(0, 1);
        if (!l.empty()) r.push_back(l);
    }
    return r;
}

// Edit distance over whole phoneme names, with insertion, removal and exchange costing 1 each. "k
// a z a" against "k a s a" gives 1. Two rows are enough, since each cell needs only the current
// and the previous row.
size_t distancia(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::vector<size_t> antes(b.size() + 1), agora(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) antes[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        agora[0] = i;
        for (size_t j = 1; j <= b.size(); ++j)
            agora[j] = std::min({antes[j] + 1, agora[j - 1] + 1, antes[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
        std::swap(antes, agora);
    }
    // After the last swap the finished row is in antes; with a empty, it is still the initial row
    // and the result is the size of b.
    return antes[b.size()];
}

std::string junta(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += (s.empty() ? "" : " ") + x;
    return s;
}

void BM_Concordancia(benchmark::State& state) {
    if (!iniciaMotor(false)) {
        state.SkipWithError("o motor n\xC3\xA3o partiu");
        return;
    }
    iniciaEspeak();
    const std::vector<std::string> palavras = palavrasAmostra();
    if (palavras.size() < 2000) {
        state.SkipWithError("falta o wbrazilian (/usr/share/dict/brazilian)");
        return;
    }
    std::vector<std::vector<std::string>> referencia;
    std::vector<std::string> ansi;
    for (const auto& p : palavras) {
        referencia.push_back(transcricaoEspeak(p));
        std::string a;
        // A word that cannot be converted goes in unchanged, so ansi, referencia and palavras stay
        // aligned by index.
        if (!utf8ParaAnsi(p, a)) a = p;
        ansi.push_back(a);
    }
    size_t erros = 0, total = 0;
    struct Divergencia {
        size_t d;
        size_t i;
        std::vector<std::string> nossa;
    };
    std::vector<Divergencia> divergencias;
    for (auto _ : state) {
        // Reset on every pass, so the counters and the list describe one pass and not the sum of
        // all of them.
        erros = total = 0;
        divergencias.clear();
        for (size_t i = 0; i < ansi.size(); ++i) {
            std::vector<std::string> nossa = transcricaoMotor(ansi[i]);
            size_t d = distancia(referencia[i], nossa);
            erros += d;
            total += referencia[i].size();
            if (d) divergencias.push_back({d, i, std::move(nossa)});
        }
    }
    state.counters["palavras"] = static_cast<double>(palavras.size());
    // Errors are measured against the number of espeak-ng phonemes: 9 edits in 100 phonemes give
    // 91 %. Extra phonemes count as edits too, so the value can fall below zero.
    state.counters["concordancia_pct"] = total ? 100.0 * (1.0 - static_cast<double>(erros) / total) : 0;
    if (const char* n = std::getenv("BENCH_MOTOR_DIVERGENCIAS")) {
        // The stable sort keeps words with equal distance in sample order.
        std::stable_sort(divergencias.begin(), divergencias.end(),
                         [](const Divergencia& a, const Divergencia& b) { return a.d > b.d; });
        // Text that is not a number becomes 0 and lists nothing; a number above the size of the
        // list is cut to it.
        size_t quantas = std::min<size_t>(divergencias.size(), std::strtoul(n, nullptr, 10));
        for (size_t k = 0; k < quantas; ++k) {
            const auto& v = divergencias[k];
            std::cerr << palavras[v.i] << "\t" << v.d << "\tespeak: " << junta(referencia[v.i])
                      << "\tmotor: " << junta(v.nossa) << "\n";
        }
    }
}
BENCHMARK(BM_Concordancia)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
