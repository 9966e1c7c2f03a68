// Medidas da voz gravada:
// - do fala de uma frase de dez palavras até o primeiro bloco entregue ao tocador;
// - velocidade de síntese (segundos de som por segundo de CPU) da voz de difones
//   e, no mesmo texto, do espeak-ng;
// - lacunas (silêncios de 15 ms ou mais) por segundo de fala em 20 frases, da
//   voz de difones e do espeak-ng nas mesmas frases;
// - concordância das transcrições das regras com as do espeak-ng (-x) em 2000
//   palavras do wbrazilian, em símbolos comuns;
// - tempo do gera-voz gerando o kit inteiro.
#include <benchmark/benchmark.h>
#include <espeak-ng/speak_lib.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/OvCrt.h"
#include "platform/caminhos/caminhos.h"
#include "platform/texto/texto.h"
#include "speech/ovfala.h"
#include "tools/fonemasComuns.h"
#include "tts/ovRegras.h"
#include "tts/ovTradut.h"

extern char** environ;

namespace {

const char* const frase = "Entre com os dados para a pesquisa de r\xE1" "dios do Brasil agora";

// Textos dos avisos do programa (o mesmo texto nas duas vozes).
const char* const avisos =
    "Entre com os dados para a pesquisa de r\xE1" "dios. At\xE9 logo. Aguarde. Erro ao realizar a pesquisa. "
    "Verifique sua conex\xE3o com a internet. Nenhum resultado foi encontrado. Aguarde o processamento das "
    "informa\xE7\xF5" "es. Pronto. Deseja gerar m tr\xEAs u das r\xE1" "dios encontradas? Mostrando resultado.";

using Relogio = std::chrono::steady_clock;
Relogio::time_point primeiroBloco;
bool chegou = false;
size_t bytesTocados = 0;
std::vector<double>* gravacao = nullptr;  // quando não nulo, as amostras tocadas

int arquivoNada(const std::string&) { return 0; }
int memoria(const uint8_t* img, size_t n) {
    if (!chegou) {
        primeiroBloco = Relogio::now();
        chegou = true;
    }
    bytesTocados += n > 44 ? n - 44 : 0;
    if (gravacao)
        for (size_t i = 44; i < n; ++i) gravacao->push_back((img[i] - 128.0) * 256.0);
    return 0;
}
bool tocando() { return false; }
void para() {}
const TocadorFala medidor = {arquivoNada, memoria, tocando, para};

void preparaKit() {
    static bool feito = false;
    if (feito) return;
    feito = true;
    setenv("XDG_CONFIG_HOME", "/nonexistent", 1);
    defineRaiz(SINTONIZA_KIT_C);
    defineTocadorFala(&medidor);
    iniciaFala(3, "");
}

double cpuSegundos() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

void BM_FalaAtePrimeiroBloco(benchmark::State& state) {
    preparaKit();
    for (auto _ : state) {
        chegou = false;
        auto inicio = Relogio::now();
        fala(frase);
        state.SetIterationTime(std::chrono::duration<double>(primeiroBloco - inicio).count());
    }
}
BENCHMARK(BM_FalaAtePrimeiroBloco)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_SinteseDifones(benchmark::State& state) {
    preparaKit();
    double cpu = 0, audio = 0;
    for (auto _ : state) {
        bytesTocados = 0;
        double c0 = cpuSegundos();
        falaTranscricao(transcreve(avisos), false);
        cpu += cpuSegundos() - c0;
        audio += bytesTocados / 11025.0;
    }
    state.counters["som_s_por_cpu_s"] = audio / cpu;
}
BENCHMARK(BM_SinteseDifones)->Unit(benchmark::kMillisecond);

// O espeak-ng em processo: conta as amostras e, quando pedido, as guarda.
int taxaEspeakBench = 0;
std::vector<short>* destinoEspeak = nullptr;
size_t amostrasEspeak = 0;
int recebeEspeak(short* w, int n, espeak_EVENT*) {
    amostrasEspeak += static_cast<size_t>(n);
    if (w && n > 0 && destinoEspeak) destinoEspeak->insert(destinoEspeak->end(), w, w + n);
    return 0;
}

void iniciaEspeak() {
    if (taxaEspeakBench) return;
    taxaEspeakBench = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    espeak_SetVoiceByName("pt-br");
    espeak_SetSynthCallback(recebeEspeak);
}

void BM_SinteseEspeak(benchmark::State& state) {
    iniciaEspeak();
    const int taxa = taxaEspeakBench;
    std::string utf8 = ansiParaUtf8(avisos);
    double cpu = 0, audio = 0;
    for (auto _ : state) {
        amostrasEspeak = 0;
        double c0 = cpuSegundos();
        espeak_Synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
        espeak_Synchronize();
        cpu += cpuSegundos() - c0;
        audio += static_cast<double>(amostrasEspeak) / taxa;
    }
    state.counters["som_s_por_cpu_s"] = audio / cpu;
}
BENCHMARK(BM_SinteseEspeak)->Unit(benchmark::kMillisecond);

// Vinte frases (UTF-8), sem números: a voz de difones e o espeak-ng dizem o mesmo.
const char* const frases[] = {
    "Entre com os dados para a pesquisa de rádios do Brasil agora",
    "Verifique sua conexão com a internet e tente outra vez",
    "Nenhum resultado foi encontrado para esta pesquisa",
    "Aguarde o processamento das informações",
    "Deseja gerar as listas das rádios encontradas",
    "A rádio escolhida toca música popular brasileira",
    "O programa escreveu o relatório na pasta de trabalho",
    "Mostrando o resultado da busca por estações de notícias",
    "Pressione a tecla de espaço para ouvir a próxima rádio",
    "As emissoras da cidade transmitem jogos de futebol",
    "Este computador não encontrou o endereço da estação",
    "A voz gravada fala cada palavra com clareza",
    "Quando a janela abrir escolha uma das opções do menu",
    "O servidor respondeu devagar mas a lista chegou inteira",
    "Sua pesquisa trouxe muitas rádios de São Paulo",
    "Feche o editor de texto para voltar ao programa",
    "O arquivo da lista foi gravado com sucesso",
    "Nossa equipe agradece a sua atenção e paciência",
    "O volume do som pode ser ajustado no painel",
    "Até logo e obrigado por usar o sintonizador",
};

// Lacunas de 15 ms ou mais (quadros de 5 ms a mais de 40 dB abaixo do mais
// forte) entre o primeiro e o último som, e a duração desse trecho em segundos.
std::pair<int, double> lacunas(const std::vector<double>& x, int taxa) {
    const size_t q = static_cast<size_t>(taxa / 200);
    std::vector<double> e;
    for (size_t i = 0; i + q <= x.size(); i += q) {
        double s = 0;
        for (size_t k = 0; k < q; ++k) s += x[i + k] * x[i + k];
        e.push_back(10 * std::log10(s / static_cast<double>(q) + 1e-9));
    }
    if (e.empty()) return {0, 0.0};
    const double limite = *std::max_element(e.begin(), e.end()) - 40;
    size_t a = 0, b = e.size();
    while (a < b && e[a] < limite) ++a;
    while (b > a && e[b - 1] < limite) --b;
    int n = 0;
    for (size_t i = a; i < b;) {
        if (e[i] >= limite) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < b && e[j] < limite) ++j;
        if (j - i >= 3) ++n;
        i = j;
    }
    return {n, static_cast<double>(b - a) * 0.005};
}

// Lacunas por segundo de fala nas vinte frases: a voz de difones (com o
// intervalo entre palavras da velocidade normal, ou o dado) e o espeak-ng.
void BM_LacunasPorSegundo(benchmark::State& state) {
    preparaKit();
    iniciaEspeak();
    const int intervalo = static_cast<int>(state.range(0));
    if (intervalo >= 0) ajustaDifones(400, 500, intervalo);
    int nossas = 0, deles = 0;
    double durNossa = 0, durDeles = 0;
    for (auto _ : state) {
        nossas = deles = 0;
        durNossa = durDeles = 0;
        for (const char* f : frases) {
            std::string ansi;
            utf8ParaAnsi(f, ansi);
            std::vector<double> som;
            gravacao = &som;
            fala(ansi);
            gravacao = nullptr;
            auto [n, d] = lacunas(som, 11025);
            nossas += n;
            durNossa += d;
            std::vector<short> pcm;
            destinoEspeak = &pcm;
            std::string t = f;
            espeak_Synth(t.c_str(), t.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
            espeak_Synchronize();
            destinoEspeak = nullptr;
            auto [m, e] = lacunas(std::vector<double>(pcm.begin(), pcm.end()), taxaEspeakBench);
            deles += m;
            durDeles += e;
        }
    }
    if (intervalo >= 0) iniciaFala(3, "");  // volta aos valores da velocidade
    state.counters["difones_lacunas_por_s"] = nossas / durNossa;
    state.counters["espeak_lacunas_por_s"] = deles / durDeles;
    state.counters["difones_s"] = durNossa;
    state.counters["espeak_s"] = durDeles;
}
// -1: o intervalo entre palavras da velocidade 3 (250 bytes); 100: o padrão do sintetizador
BENCHMARK(BM_LacunasPorSegundo)->Arg(-1)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

// Concordância das transcrições com o espeak-ng em 2000 palavras do
// wbrazilian (a palavra 0 e uma a cada 137, que as exceções não usaram), com
// as exceções e só com as regras.
void BM_ConcordanciaTranscricoes(benchmark::State& state) {
    iniciaEspeak();
    std::ifstream lista("/usr/share/dict/brazilian");
    std::vector<std::string> palavras;
    std::string l;
    for (long n = 0; std::getline(lista, l) && palavras.size() < 2000; ++n)
        if (n % 137 == 0 && !l.empty()) palavras.push_back(l);
    if (palavras.size() < 2000) {
        state.SkipWithError("sem /usr/share/dict/brazilian (pacote wbrazilian)");
        return;
    }
    std::vector<std::string> deles;
    for (const auto& p : palavras) {
        std::string t = p + ".";
        const void* ptr = t.c_str();
        const char* m = espeak_TextToPhonemes(&ptr, espeakCHARS_UTF8, 0);
        deles.push_back(textoFonemas(fonemasDoEspeak(m ? m : "")));
    }
    auto concorda = [&] {
        int iguais = 0;
        for (size_t i = 0; i < palavras.size(); ++i) {
            std::string ansi;
            utf8ParaAnsi(palavras[i], ansi);
            if (textoFonemas(fonemasDaTranscricao(transcreve(ansi))) == deles[i]) ++iguais;
        }
        return 100.0 * iguais / static_cast<double>(palavras.size());
    };
    const std::string dados = PASTA_DADOS;
    double comExcecoes = 0, soRegras = 0;
    for (auto _ : state) {
        carregaRegras("Z:" + dados + "/regras.rgr");
        carregaExcecoes("Z:" + dados + "/portug.exc");
        comExcecoes = concorda();
        carregaExcecoesTexto("");
        soRegras = concorda();
    }
    liberaRegras();
    state.counters["concordancia_pct"] = comExcecoes;
    state.counters["so_regras_pct"] = soRegras;
}
BENCHMARK(BM_ConcordanciaTranscricoes)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_GeraVozKitInteiro(benchmark::State& state) {
    std::string saida = std::filesystem::temp_directory_path() / "bench_voz_kit";
    for (auto _ : state) {
        std::string dados = PASTA_DADOS;
        const char* argv[] = {GERA_VOZ, "--dados", dados.c_str(), "--saida", saida.c_str(), "--forca", nullptr};
        pid_t pid;
        posix_spawn_file_actions_t acoes;
        posix_spawn_file_actions_init(&acoes);
        posix_spawn_file_actions_addopen(&acoes, 1, "/dev/null", O_WRONLY, 0);
        auto inicio = Relogio::now();
        if (posix_spawn(&pid, GERA_VOZ, &acoes, nullptr, const_cast<char**>(argv), environ) != 0) {
            state.SkipWithError("gera-voz não iniciou");
            break;
        }
        int st;
        waitpid(pid, &st, 0);
        state.SetIterationTime(std::chrono::duration<double>(Relogio::now() - inicio).count());
        posix_spawn_file_actions_destroy(&acoes);
    }
    std::error_code e;
    std::filesystem::remove_all(saida, e);
}
BENCHMARK(BM_GeraVozKitInteiro)->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
