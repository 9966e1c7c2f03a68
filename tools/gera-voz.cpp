// gera-voz: gera o kit da voz gravada com o espeak-ng (voz pt-br).
//
//   gera-voz --dados PASTA_DATA --saida PASTA_C [--forca]
//
// Escreve em PASTA_C (o drive C: do programa):
//   ovbase/som/letras/   os sons de letras, símbolos, palavras dos números,
//                        horas e datas, sons nomeados, tons DTMF e, em rapido/,
//                        as versões ligeiras;
//   ovbase/som/difones/  DIFONES2.IND e DIFONES2.DIF (unidades tiradas de
//                        palavras-suporte nas fronteiras dos fonemas que o
//                        espeak-ng informa), regras.rgr e portug.exc;
//   sintoniza/som/       os avisos do programa.
// Tudo em WAV canônico de 8 bits mono a 11025 Hz (as unidades, amostras cruas),
// sem silêncio nas pontas e no mesmo nível de volume. Quando as entradas não
// mudaram desde a última geração, nada é refeito.
#include <espeak-ng/speak_lib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/texto/texto.h"
#include "tools/inventario.h"
#include "tts/ovRegras.h"

namespace {

constexpr const char* versaoGerador = "gera-voz 6";
constexpr int taxaSaida = 11025;
constexpr double nivelAlvo = 24.0;   // RMS da fala ativa, em passos de 8 bits
constexpr double picoMaximo = 124.0;
constexpr int velocidadeNormal = 175, velocidadeRapida = 290, velocidadeUnidades = 230;

// --- arquivos -----------------------------------------------------------------------

void criaPastas(const std::string& p) {
    for (size_t i = 1; i <= p.size(); ++i)
        if (i == p.size() || p[i] == '/') mkdir(p.substr(0, i).c_str(), 0755);
}

bool leTexto(const std::string& arq, std::string& saida) {
    std::ifstream f(arq, std::ios::binary);
    if (!f) return false;
    std::ostringstream s;
    s << f.rdbuf();
    saida = s.str();
    return true;
}

bool escreveBytes(const std::string& arq, const std::vector<uint8_t>& d) {
    std::FILE* f = std::fopen(arq.c_str(), "wb");
    if (!f) return false;
    bool ok = d.empty() || std::fwrite(d.data(), 1, d.size(), f) == d.size();
    return std::fclose(f) == 0 && ok;
}

void poe32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back((x >> (8 * i)) & 0xFF);
}
void poe16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(x & 0xFF);
    v.push_back(x >> 8);
}

std::vector<uint8_t> wav(const std::vector<uint8_t>& pcm, int taxa, int bits) {
    std::vector<uint8_t> w;
    w.insert(w.end(), {'R', 'I', 'F', 'F'});
    poe32(w, static_cast<uint32_t>(pcm.size() + 36));
    w.insert(w.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    poe32(w, 16);
    poe16(w, 1);
    poe16(w, 1);
    poe32(w, static_cast<uint32_t>(taxa));
    poe32(w, static_cast<uint32_t>(taxa * bits / 8));
    poe16(w, static_cast<uint16_t>(bits / 8));
    poe16(w, static_cast<uint16_t>(bits));
    w.insert(w.end(), {'d', 'a', 't', 'a'});
    poe32(w, static_cast<uint32_t>(pcm.size()));
    w.insert(w.end(), pcm.begin(), pcm.end());
    return w;
}

// Linhas "nome = texto" (comentários com #).
std::vector<std::pair<std::string, std::string>> leTabela(const std::string& arq) {
    std::vector<std::pair<std::string, std::string>> r;
    std::string t;
    if (!leTexto(arq, t)) return r;
    std::istringstream in(t);
    std::string l;
    while (std::getline(in, l)) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (l.empty() || l[0] == '#') continue;
        size_t igual = l.find(" = ");
        if (igual == std::string::npos) continue;
        r.push_back({l.substr(0, igual), l.substr(igual + 3)});
    }
    return r;
}

// Impressão digital das entradas (FNV-1a de 64 bits).
uint64_t impressao(const std::vector<std::string>& arquivos, const std::string& extra) {
    uint64_t h = 1469598103934665603ULL;
    auto mistura = [&](const std::string& s) {
        for (unsigned char c : s) {
            h ^= c;
            h *= 1099511628211ULL;
        }
    };
    mistura(versaoGerador);
    mistura(espeak_Info(nullptr));
    mistura(extra);
    for (const auto& a : arquivos) {
        std::string t;
        leTexto(a, t);
        mistura(a.substr(a.find_last_of('/') + 1));
        mistura(t);
    }
    return h;
}

// --- espeak-ng ----------------------------------------------------------------------------

struct Fonema {
    std::string nome;
    int amostra;
};

std::vector<int16_t> pcmAtual;
std::vector<Fonema> fonemasAtuais;

int recebe(short* w, int n, espeak_EVENT* e) {
    for (; e && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
        if (e->type != espeakEVENT_PHONEME) continue;
        std::string nome(e->id.string, strnlen(e->id.string, 8));
        if (nome.empty() || nome[0] == '_') continue;  // pausas
        fonemasAtuais.push_back({nome, e->sample});
    }
    if (w && n > 0) pcmAtual.insert(pcmAtual.end(), w, w + n);
    return 0;
}

int taxaEspeak = 22050;

void sintetiza(const std::string& texto, int velocidade, int tom, int faixa) {
    pcmAtual.clear();
    fonemasAtuais.clear();
    espeak_SetParameter(espeakRATE, velocidade, 0);
    espeak_SetParameter(espeakPITCH, tom, 0);
    espeak_SetParameter(espeakRANGE, faixa, 0);
    espeak_Synth(texto.c_str(), texto.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8 | espeakPHONEMES, nullptr,
                 nullptr);
    espeak_Synchronize();
}

// --- sinal ----------------------------------------------------------------------------------

// 22050 -> 11025: passa-baixas (seno janelado, corte em 4,8 kHz) e uma amostra em duas.
std::vector<float> reamostra(const std::vector<int16_t>& x, size_t ini, size_t fim) {
    static std::vector<float> h = [] {
        const int n = 31;
        std::vector<float> c(n);
        double soma = 0;
        for (int i = 0; i < n; ++i) {
            double t = i - (n - 1) / 2.0;
            double fc = 4800.0 / 22050.0;
            double s = t == 0 ? 2 * fc : std::sin(2 * M_PI * fc * t) / (M_PI * t);
            double janela = 0.54 - 0.46 * std::cos(2 * M_PI * i / (n - 1));
            c[i] = static_cast<float>(s * janela);
            soma += c[i];
        }
        for (auto& v : c) v = static_cast<float>(v / soma);
        return c;
    }();
    const int meio = static_cast<int>(h.size() / 2);
    std::vector<float> y;
    if (taxaEspeak == taxaSaida) {
        for (size_t i = ini; i < fim; ++i) y.push_back(x[i]);
        return y;
    }
    for (size_t i = ini; i < fim; i += 2) {
        double a = 0;
        for (size_t k = 0; k < h.size(); ++k) {
            long j = static_cast<long>(i) + static_cast<long>(k) - meio;
            if (j >= 0 && j < static_cast<long>(x.size())) a += h[k] * x[static_cast<size_t>(j)];
        }
        y.push_back(static_cast<float>(a));
    }
    return y;
}

// Nível da fala ativa: RMS dos quadros de 10 ms a menos de 30 dB do mais forte.
double nivelAtivo(const std::vector<float>& y) {
    const size_t q = taxaSaida / 100;
    std::vector<double> quadros;
    for (size_t i = 0; i + q <= y.size(); i += q) {
        double s = 0;
        for (size_t k = 0; k < q; ++k) s += double(y[i + k]) * y[i + k];
        quadros.push_back(s / q);
    }
    if (quadros.empty()) return 0;
    double maior = *std::max_element(quadros.begin(), quadros.end());
    double soma = 0;
    int n = 0;
    for (double e : quadros)
        if (e > maior * 0.001) {
            soma += e;
            ++n;
        }
    return n ? std::sqrt(soma / n) : 0;
}

// Tira o silêncio das pontas: quadros de 5 ms a mais de 50 dB abaixo do mais
// forte são silêncio (as fricativas fracas, como o f, ficam); folga de 10 ms.
void apara(std::vector<float>& y) {
    const size_t q = taxaSaida / 200;
    std::vector<double> e;
    for (size_t i = 0; i < y.size(); i += q) {
        double s = 0;
        size_t n = std::min(q, y.size() - i);
        for (size_t k = 0; k < n; ++k) s += double(y[i + k]) * y[i + k];
        e.push_back(s / n);
    }
    if (e.empty()) return;
    double maior = *std::max_element(e.begin(), e.end());
    double limiar = std::max(maior * 1e-5, 40.0 * 40.0);
    size_t a = 0, b = e.size();
    while (a < b && e[a] < limiar) ++a;
    while (b > a && e[b - 1] < limiar) --b;
    size_t ini = a * q, fim = std::min(y.size(), b * q);
    const size_t folga = taxaSaida / 100;
    ini = ini > folga ? ini - folga : 0;
    fim = std::min(y.size(), fim + folga);
    y = std::vector<float>(y.begin() + static_cast<long>(ini), y.begin() + static_cast<long>(fim));
}

void suaviza(std::vector<float>& y, double msEntrada, double msSaida) {
    size_t ne = std::min(y.size(), static_cast<size_t>(taxaSaida * msEntrada / 1000));
    size_t ns = std::min(y.size(), static_cast<size_t>(taxaSaida * msSaida / 1000));
    for (size_t i = 0; i < ne; ++i) y[i] *= static_cast<float>(i) / ne;
    for (size_t i = 0; i < ns; ++i) y[y.size() - 1 - i] *= static_cast<float>(i) / ns;
}

// Para 8 bits sem sinal com o ganho dado; os picos acima de 96 são dobrados
// suavemente para caber (um limitador, em vez de baixar o volume todo).
std::vector<uint8_t> oitoBits(const std::vector<float>& y, double ganho) {
    std::vector<uint8_t> r(y.size());
    const double joelho = 96, resto = picoMaximo - joelho;
    for (size_t i = 0; i < y.size(); ++i) {
        double v = y[i] * ganho / 256.0;
        double a = std::fabs(v);
        if (a > joelho) a = joelho + resto * std::tanh((a - joelho) / resto);
        v = std::round(v < 0 ? -a : a);
        r[i] = static_cast<uint8_t>(128 + v);
    }
    return r;
}

double ganhoPara(const std::vector<float>& y, double nivel) {
    double n = nivelAtivo(y);
    return n > 0 ? nivel * 256.0 / n : 1.0;
}

// --- unidades: nome -> fonemas do espeak-ng e palavra-suporte ---------------------------------

std::map<std::string, std::string> tabelaFonemas;

bool ehVogalNome(char c) { return std::strchr("AEIOU", c) && c; }

// Símbolos de um nome ("$KWACIRC" -> fonemas "k w &"). Falso quando algum falta.
bool fonemasDaUnidade(const std::string& nome, std::vector<std::string>& ataque, std::vector<std::string>& nucleo) {
    ataque.clear();
    nucleo.clear();
    std::string corpo = nome.substr(1), sufixo;
    for (const char* s : {"CIRC", "TIL"}) {
        size_t k = std::strlen(s);
        if (corpo.size() > k && corpo.compare(corpo.size() - k, k, s) == 0) {
            sufixo = s;
            corpo.resize(corpo.size() - k);
            break;
        }
    }
    auto poe = [](std::vector<std::string>& v, const std::string& fonemas) {
        std::istringstream in(fonemas);
        std::string f;
        while (in >> f) v.push_back(f);
    };
    size_t i = 0;
    while (i < corpo.size() && !ehVogalNome(corpo[i])) {
        size_t achou = 0;
        for (size_t k = std::min<size_t>(3, corpo.size() - i); k >= 1; --k) {
            auto it = tabelaFonemas.find(corpo.substr(i, k));
            if (it != tabelaFonemas.end() && !ehVogalNome(corpo[i + k - 1])) {
                poe(ataque, it->second);
                achou = k;
                break;
            }
        }
        if (!achou) return false;
        i += achou;
    }
    std::string vogais = corpo.substr(i);
    if (vogais.empty()) {
        // consoante sozinha: o r é o do fim de sílaba
        if (!sufixo.empty()) return false;
        if (corpo == "R") {
            ataque.clear();
            poe(ataque, tabelaFonemas["R_CODA"]);
        }
        return true;
    }
    auto it = tabelaFonemas.find(vogais + sufixo);
    if (it != tabelaFonemas.end()) {
        poe(nucleo, it->second);
        return true;
    }
    // vogal com o sufixo e as demais letras como estão
    auto v = tabelaFonemas.find(vogais.substr(0, 1) + sufixo);
    if (v == tabelaFonemas.end()) return false;
    poe(nucleo, v->second);
    for (size_t k = 1; k < vogais.size(); ++k) {
        auto o = tabelaFonemas.find(vogais.substr(k, 1));
        if (o == tabelaFonemas.end()) return false;
        poe(nucleo, o->second);
    }
    return true;
}

bool reduzida(const std::vector<std::string>& nucleo) {
    return !nucleo.empty() && (nucleo[0] == "I" || nucleo[0] == "U");
}

std::string junta(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += x;
    return s;
}

struct Extraida {
    std::vector<float> amostras;
    bool avisou = false;
};

// Sintetiza a palavra-suporte e corta a unidade nas fronteiras dos fonemas.
Extraida extraiUnidade(const std::string& nome, std::string& aviso) {
    Extraida r;
    std::vector<std::string> ataque, nucleo;
    if (!fonemasDaUnidade(nome, ataque, nucleo)) {
        aviso = "sem fonemas para " + nome;
        return r;
    }
    std::vector<std::string> antes, depois, unidade = ataque;
    unidade.insert(unidade.end(), nucleo.begin(), nucleo.end());
    std::string texto;
    static const std::set<std::string> fimDeSilaba = {"s", "z", "S", "Z", "r", "l", "m", "n", "N", "w", "j"};
    if (nucleo.empty()) {
        if (unidade.size() == 1 && fimDeSilaba.count(unidade[0])) {
            antes = {"a"};
            depois = {"t", "a"};
            texto = "[['a" + junta(unidade) + "ta]]";
        } else if (unidade.size() == 1 && std::string("pbtdkgfv").find(unidade[0]) != std::string::npos) {
            antes = {"a"};
            depois = {"*", "a"};
            texto = "[[a'" + junta(unidade) + "*a]]";
        } else {
            antes = {"a"};
            depois = {"a"};
            texto = "[[a'" + junta(unidade) + "a]]";
        }
    } else if (reduzida(nucleo)) {
        // átona depois da tônica; sem consoante, uma pausa evita o ditongo com o "a"
        antes = {"a", "t", "a"};
        depois = {"t", "a"};
        texto = "[['ata" + std::string(ataque.empty() ? "_" : "") + junta(unidade) + "ta]]";
    } else if (ataque.empty()) {
        depois = {"t", "a"};
        texto = "[['" + junta(unidade) + "ta]]";
    } else {
        antes = {"a"};
        depois = {"t", "a"};
        texto = "[[a'" + junta(unidade) + "ta]]";
    }
    sintetiza(texto, velocidadeUnidades, 50, 0);
    size_t ini = antes.size(), fim = antes.size() + unidade.size();
    std::vector<std::string> esperado = antes;
    esperado.insert(esperado.end(), unidade.begin(), unidade.end());
    esperado.insert(esperado.end(), depois.begin(), depois.end());
    bool confere = fonemasAtuais.size() == esperado.size();
    for (size_t k = 0; confere && k < esperado.size(); ++k)
        if (fonemasAtuais[k].nome != esperado[k]) confere = false;
    if (!confere) {
        // o espeak-ng pode juntar dois fonemas num só (t e S em tS): vale se o
        // texto dos fonemas é o mesmo e as fronteiras da unidade caem entre fonemas
        std::string visto;
        std::vector<size_t> inicioDe;  // posição no texto onde cada fonema visto começa
        for (const auto& f : fonemasAtuais) {
            inicioDe.push_back(visto.size());
            visto += f.nome;
        }
        inicioDe.push_back(visto.size());
        size_t c0 = junta(antes).size(), c1 = c0 + junta(unidade).size();
        auto i0 = std::find(inicioDe.begin(), inicioDe.end(), c0);
        auto i1 = std::find(inicioDe.begin(), inicioDe.end(), c1);
        if (visto == junta(esperado) && i0 != inicioDe.end() && i1 != inicioDe.end()) {
            ini = static_cast<size_t>(i0 - inicioDe.begin());
            fim = static_cast<size_t>(i1 - inicioDe.begin());
        } else {
            std::string lista;
            for (const auto& f : fonemasAtuais) lista += f.nome + " ";
            aviso = nome + ": " + texto + " deu " + lista;
            r.avisou = true;
            if (fonemasAtuais.size() < fim || ini >= fonemasAtuais.size()) return r;
        }
    }
    size_t a = static_cast<size_t>(std::max(0, fonemasAtuais[ini].amostra));
    size_t b = fim < fonemasAtuais.size() ? static_cast<size_t>(fonemasAtuais[fim].amostra) : pcmAtual.size();
    b = std::min(b, pcmAtual.size());
    if (a >= b) return r;
    r.amostras = reamostra(pcmAtual, a, b);
    if (ataque.empty() && !nucleo.empty()) {
        // começo de vogal: sem o silêncio do início da frase
        size_t k = 0;
        while (k < r.amostras.size() && std::fabs(r.amostras[k]) < 150) ++k;
        r.amostras.erase(r.amostras.begin(), r.amostras.begin() + static_cast<long>(k));
    }
    suaviza(r.amostras, 2.0, 4.0);
    return r;
}

// --- tons DTMF ---------------------------------------------------------------------------

std::vector<uint8_t> dtmf(char tecla) {
    static const char* teclas = "123456789X0#";
    const char* p = std::strchr(teclas, tecla);
    int i = static_cast<int>(p - teclas);
    static const double linhas[4] = {697, 770, 852, 941}, colunas[3] = {1209, 1336, 1477};
    double f1 = linhas[i / 3], f2 = colunas[i % 3];
    const int n = taxaSaida * 150 / 1000;
    std::vector<float> y(n);
    for (int k = 0; k < n; ++k)
        y[k] = static_cast<float>(256 * 50 * (std::sin(2 * M_PI * f1 * k / taxaSaida) + std::sin(2 * M_PI * f2 * k / taxaSaida)));
    suaviza(y, 5, 5);
    return oitoBits(y, 1.0);
}

// --- geração ---------------------------------------------------------------------------------

struct Opcoes {
    std::string dados, saida;
    bool forca = false;
};

int uso() {
    std::fprintf(stderr, "uso: gera-voz --dados PASTA --saida PASTA_C [--forca]\n");
    return 2;
}

// Um texto falado, aparado e no nível comum, em 8 bits.
std::vector<uint8_t> falaTexto(const std::string& texto, int velocidade) {
    sintetiza(texto, velocidade, 50, 50);
    std::vector<float> y = reamostra(pcmAtual, 0, pcmAtual.size());
    apara(y);
    suaviza(y, 2, 5);
    return oitoBits(y, ganhoPara(y, nivelAlvo));
}

}  // namespace

int main(int argc, char** argv) {
    Opcoes op;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--dados" && i + 1 < argc) op.dados = argv[++i];
        else if (a == "--saida" && i + 1 < argc) op.saida = argv[++i];
        else if (a == "--forca") op.forca = true;
        else return uso();
    }
    if (op.dados.empty() || op.saida.empty()) return uso();
    auto inicio = std::chrono::steady_clock::now();

    const std::string letras = op.saida + "/ovbase/som/letras";
    const std::string rapido = letras + "/rapido";
    const std::string difones = op.saida + "/ovbase/som/difones";
    const std::string avisos = op.saida + "/sintoniza/som";
    const std::vector<std::string> entradas = {op.dados + "/sons.txt", op.dados + "/avisos.txt",
                                               op.dados + "/fonemas.txt", op.dados + "/regras.rgr",
                                               op.dados + "/portug.exc"};
    for (const auto& e : entradas) {
        struct stat st;
        if (stat(e.c_str(), &st) != 0) {
            std::fprintf(stderr, "gera-voz: falta %s\n", e.c_str());
            return 1;
        }
    }

    taxaEspeak = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr,
                                   espeakINITIALIZE_PHONEME_EVENTS | espeakINITIALIZE_DONT_EXIT);
    if (taxaEspeak <= 0 || espeak_SetVoiceByName("pt-br") != EE_OK) {
        std::fprintf(stderr, "gera-voz: o espeak-ng ou a voz pt-br não estão disponíveis\n");
        return 1;
    }
    espeak_SetSynthCallback(recebe);

    // o inventário de unidades que as regras podem pedir entra na impressão digital
    for (const auto& [s, f] : leTabela(op.dados + "/fonemas.txt")) tabelaFonemas[s] = f;
    if (!carregaRegras("Z:" + op.dados + "/regras.rgr")) {
        std::fprintf(stderr, "gera-voz: regras.rgr ilegível\n");
        return 1;
    }
    std::vector<std::string> longos;
    std::set<std::string> nomes = inventarioDeUnidades(&longos);
    // nomes longos só vêm de junções que as regras não fazem (dígrafo e outra consoante)
    if (!longos.empty())
        std::printf("gera-voz: %zu nomes longos demais para o índice ficaram de fora (ex.: %s)\n", longos.size(),
                    longos[0].c_str());
    char marca[32];
    std::string todosNomes;
    for (const auto& n : nomes) todosNomes += n + " ";
    std::snprintf(marca, sizeof marca, "%016llx", static_cast<unsigned long long>(impressao(entradas, todosNomes)));
    const std::string arquivoMarca = op.saida + "/ovbase/som/kit.versao";
    std::string marcaAntiga;
    if (!op.forca && leTexto(arquivoMarca, marcaAntiga) && marcaAntiga == std::string(marca) + "\n") {
        std::printf("gera-voz: kit em dia (%s)\n", marca);
        return 0;
    }
    for (const auto& p : {letras, rapido, difones, avisos}) criaPastas(p);

    // 1. sons de letras e palavras, nas duas velocidades
    int nSons = 0;
    for (const auto& [nome, texto] : leTabela(op.dados + "/sons.txt")) {
        if (!escreveBytes(letras + "/" + nome + ".wav", wav(falaTexto(texto, velocidadeNormal), taxaSaida, 8)) ||
            !escreveBytes(rapido + "/" + nome + ".wav", wav(falaTexto(texto, velocidadeRapida), taxaSaida, 8))) {
            std::fprintf(stderr, "gera-voz: não consegui escrever %s\n", nome.c_str());
            return 1;
        }
        ++nSons;
    }
    for (char t : std::string("0123456789X#"))
        escreveBytes(letras + "/dtmf_" + t + ".wav", wav(dtmf(t), taxaSaida, 8));

    // 2. avisos do programa
    for (const auto& [nome, texto] : leTabela(op.dados + "/avisos.txt"))
        escreveBytes(avisos + "/" + nome + ".wav", wav(falaTexto(texto, velocidadeNormal), taxaSaida, 8));

    // 3. banco de difones: as unidades do inventário
    std::map<std::string, std::vector<float>> unidades;
    int avisos_ = 0;
    for (const auto& n : nomes) {
        std::string aviso;
        Extraida e = extraiUnidade(n, aviso);
        if (!aviso.empty()) {
            ++avisos_;
            std::fprintf(stderr, "gera-voz: aviso: %s\n", aviso.c_str());
        }
        if (!e.amostras.empty()) unidades[n] = std::move(e.amostras);
    }
    // um ganho só para o banco inteiro: a mediana do nível das sílabas fica no nível comum
    std::vector<double> niveis;
    for (const auto& [n, a] : unidades)
        if (n.size() >= 3) niveis.push_back(nivelAtivo(a));
    std::sort(niveis.begin(), niveis.end());
    double ganho = niveis.empty() ? 1.0 : nivelAlvo * 256.0 / niveis[niveis.size() / 2];
    std::vector<uint8_t> ind, dif;
    for (const auto& [n, a] : unidades) {  // o mapa está em ordem de bytes
        std::vector<uint8_t> s = oitoBits(a, ganho);
        if (s.size() > 65535) s.resize(65535);
        ind.push_back(static_cast<uint8_t>(n.size()));
        for (size_t k = 0; k < 8; ++k) ind.push_back(k < n.size() ? static_cast<uint8_t>(n[k]) : 0);
        poe16(ind, static_cast<uint16_t>(s.size()));
        poe32(ind, static_cast<uint32_t>(dif.size()));
        dif.insert(dif.end(), s.begin(), s.end());
    }
    std::string regras, excecoes;
    leTexto(op.dados + "/regras.rgr", regras);
    leTexto(op.dados + "/portug.exc", excecoes);
    if (!escreveBytes(difones + "/DIFONES2.IND", ind) || !escreveBytes(difones + "/DIFONES2.DIF", dif) ||
        !escreveBytes(difones + "/regras.rgr", std::vector<uint8_t>(regras.begin(), regras.end())) ||
        !escreveBytes(difones + "/portug.exc", std::vector<uint8_t>(excecoes.begin(), excecoes.end()))) {
        std::fprintf(stderr, "gera-voz: não consegui escrever o banco de difones\n");
        return 1;
    }
    std::ofstream(arquivoMarca) << marca << "\n";
    double seg = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    std::printf("gera-voz: %d sons, %zu unidades (%zu bytes), %d avisos, %.1f s\n", nSons, unidades.size(), dif.size(),
                avisos_, seg);
    espeak_Terminate();
    return 0;
}
