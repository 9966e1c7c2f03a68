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

constexpr const char* versaoGerador = "gera-voz 19";
constexpr int taxaSaida = 11025;
constexpr double nivelAlvo = 24.0;   // RMS da fala ativa, em passos de 8 bits
constexpr double picoMaximo = 124.0;
constexpr int velocidadeNormal = 175, velocidadeRapida = 290;
// Altura dos sons de letras, números e avisos: com a entoação, a mediana fica
// perto dos 110 Hz fixos das unidades do banco de difones.
constexpr int tomFala = 60;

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

// As exceções em ordem de palavra, a ordem em que a partida as procura (assim
// ela só confere a ordem, sem ordenar); os comentários vêm antes. Com mais
// exceções do que a partida lê, a ordem do arquivo decide quais ficam: fica
// como está.
std::string excecoesEmOrdem(const std::string& texto) {
    std::string comentarios;
    std::vector<std::pair<std::string, std::string>> entradas;  // palavra, linha
    size_t i = 0;
    while (i < texto.size()) {
        size_t j = texto.find('\n', i);
        if (j == std::string::npos) j = texto.size();
        std::string linha = texto.substr(i, j - i);
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        i = j + 1;
        std::string l = linha.substr(0, 255);
        if (l.empty()) continue;
        if (l[0] == ';') {
            comentarios += linha + "\n";
            continue;
        }
        l += "|=|";
        entradas.emplace_back(l.substr(0, l.find('=')), linha);
    }
    if (entradas.size() > 15000) return texto;
    std::stable_sort(entradas.begin(), entradas.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string r = comentarios;
    for (const auto& e : entradas) r += e.second + "\n";
    return r;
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

// --- difones: símbolos, palavras-suporte e cortes no meio dos fonemas -------------------------
//
// Cada unidade vai do meio de um fonema ao meio do seguinte, cortada de uma
// palavra-suporte sem sentido dita pelo espeak-ng (altura fixa), com as
// fronteiras dos eventos de fonema da mesma síntese. As junções caem assim
// nas partes estáveis e as transições ficam dentro das unidades. Nos fonemas
// sonoros contínuos a junção cai num período escolhido pela correlação com
// um período padrão do fonema (exatamente 100 amostras: 110,25 Hz), e o
// primeiro e o último período de cada unidade passam suavemente a esse
// período padrão: as duas unidades de uma junção se encontram na mesma onda.
// Nas oclusivas a junção cai no meio da oclusão. As unidades que o
// sintetizador encurta (nomes de mais de dois caracteres fora da tônica)
// levam no fim uma sobra de 400 amostras (o CORTEFON da velocidade normal):
// períodos padrão repetidos, ruído do próprio fonema ou silêncio; a tônica,
// que toca inteira, fica mais longa com ela.

enum class Classe { vogal, semivogal, oclusiva, fricativa, nasal, liquida, tepe };

struct Simbolo {
    std::string fonema;  // do espeak-ng
    Classe classe = Classe::vogal;
    bool sonora = true;
};

std::map<std::string, Simbolo> simbolos;  // pelo nome em maiúsculas

constexpr int periodo = 100;  // amostras a 11025 Hz
constexpr int sobraUnidade = 400;

std::string emMaiusculas(std::string s) {
    for (auto& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

bool leSimbolos(const std::string& arq, std::string& erro) {
    simbolos.clear();
    for (const auto& [nome, texto] : leTabela(arq)) {
        std::istringstream in(texto);
        std::string fon, classe, voz;
        in >> fon >> classe >> voz;
        Simbolo s;
        s.fonema = fon;
        static const std::map<std::string, Classe> classes = {
            {"vogal", Classe::vogal},         {"semivogal", Classe::semivogal}, {"oclusiva", Classe::oclusiva},
            {"fricativa", Classe::fricativa}, {"nasal", Classe::nasal},         {"liquida", Classe::liquida},
            {"tepe", Classe::tepe}};
        auto c = classes.find(classe);
        if (fon.empty() || c == classes.end() || (voz != "sonora" && voz != "surda")) {
            erro = "símbolo mal descrito: " + nome + " = " + texto;
            return false;
        }
        s.classe = c->second;
        s.sonora = voz == "sonora";
        simbolos[emMaiusculas(nome)] = s;
    }
    if (simbolos.empty()) erro = "nenhum símbolo";
    return !simbolos.empty();
}

// Contínuo sonoro: junções num período padrão (o tepe é só um toque: não tem).
bool periodico(const Simbolo& s) {
    return s.sonora && s.classe != Classe::oclusiva && s.classe != Classe::tepe;
}
// Quanto o fonema aguenta ser esticado sem mudar: vogais mais, oclusões e toques menos.
int estabilidade(const Simbolo& s) {
    switch (s.classe) {
        case Classe::vogal: return 4;
        case Classe::semivogal:
        case Classe::nasal:
        case Classe::liquida: return 3;
        case Classe::fricativa: return 2;
        case Classe::tepe: return 1;
        case Classe::oclusiva: return 0;
    }
    return 0;
}
bool ehVogalSimb(const Simbolo& s) { return s.classe == Classe::vogal; }
bool nasalada(const std::string& nome) { return nome.size() == 2 && nome[1] == '*'; }

enum class Tipo { difone, inicio, fim };
struct Pedido {
    Tipo tipo = Tipo::difone;
    std::string x, y;  // símbolos (y só no difone)
};

bool interpreta(const std::string& nome, Pedido& p) {
    if (nome.size() < 2 || nome[0] != '$') return false;
    std::string corpo = nome.substr(1);
    size_t traco = corpo.find('-');
    if (traco == std::string::npos) {
        p = {Tipo::inicio, corpo, ""};
    } else if (traco + 1 == corpo.size()) {
        p = {Tipo::fim, corpo.substr(0, traco), ""};
    } else {
        p = {Tipo::difone, corpo.substr(0, traco), corpo.substr(traco + 1)};
    }
    if (!simbolos.count(p.x)) return false;
    return p.tipo != Tipo::difone || simbolos.count(p.y);
}

// Um elemento da palavra-suporte: o fonema do espeak-ng e a quem pertence
// (0: x, 1: y, -1: contexto).
struct Elemento {
    std::string fonema;
    int dono = -1;
    bool tonico = false;
};

std::vector<Elemento> portadora(const Pedido& p) {
    const Simbolo& sx = simbolos[p.x];
    std::vector<Elemento> e;
    auto poe = [&](const std::string& f, int dono = -1, bool tonico = false) { e.push_back({f, dono, tonico}); };
    auto fechoTonico = [&] {  // ...t'ata: a tônica longe do difone
        poe("t");
        poe("a", -1, true);
        poe("t");
        poe("&");
    };
    if (p.tipo == Tipo::fim) {
        poe("t");
        poe("a", -1, true);
        if (ehVogalSimb(sx)) poe("t");
        poe(sx.fonema, 0);
        return e;
    }
    if (p.tipo == Tipo::inicio) {
        poe(sx.fonema, 0);
        if (!ehVogalSimb(sx)) poe("a");
        fechoTonico();
        return e;
    }
    const Simbolo& sy = simbolos[p.y];
    poe("t");
    if (!ehVogalSimb(sx)) poe("a");
    poe(sx.fonema, 0);
    bool yConsoante = !ehVogalSimb(sy) && sy.classe != Classe::semivogal;
    // o espeak-ng põe a ressonância nasal entre a vogal nasal e a consoante,
    // e um apoio depois do tepe antes de consoante
    if (nasalada(p.x) && yConsoante && sy.classe != Classe::nasal) poe("N");
    if (p.x == "R" && yConsoante) poe("@-");
    poe(sy.fonema, 1);
    if (!ehVogalSimb(sy)) poe("a");
    fechoTonico();
    return e;
}

struct Sintese {
    std::vector<float> y;     // 11025 Hz
    std::vector<long> inicio;  // início de cada elemento, em amostras a 11025 Hz
};

bool sintetizaPortadora(std::vector<Elemento>& els, int velocidade, int tom, Sintese& s, std::string& aviso) {
    std::string texto = "[[";
    for (size_t i = 0; i < els.size(); ++i) {
        if (i) texto += '|';
        if (els[i].tonico && i > 0) {
            // a marca vem antes da consoante da sílaba tônica
            texto.insert(texto.size() - 1 - els[i - 1].fonema.size(), "'");
        }
        texto += els[i].fonema;
    }
    texto += "]]";
    sintetiza(texto, velocidade, tom, 0);
    // o espeak-ng põe um ";" (i assilábico) entre o i e outra vogal: entra como contexto
    std::vector<Elemento> vistos;
    size_t k = 0;
    bool confere = true;
    for (const auto& f : fonemasAtuais) {
        if (k < els.size() && f.nome == els[k].fonema) {
            vistos.push_back(els[k++]);
        } else if (f.nome == ";") {
            vistos.push_back({";", -1, false});
        } else {
            confere = false;
        }
    }
    if (!confere || k != els.size()) {
        aviso = texto + " deu";
        for (const auto& f : fonemasAtuais) aviso += " " + f.nome;
        return false;
    }
    els = std::move(vistos);
    s.y = reamostra(pcmAtual, 0, pcmAtual.size());
    s.inicio.clear();
    double razao = static_cast<double>(taxaSaida) / taxaEspeak;
    for (const auto& f : fonemasAtuais) s.inicio.push_back(std::lround(std::max(0, f.amostra) * razao));
    s.inicio.push_back(static_cast<long>(s.y.size()));
    return true;
}

double energiaMedia(const std::vector<float>& y, long a, long b) {
    a = std::max(0L, a);
    b = std::min(static_cast<long>(y.size()), b);
    if (b <= a) return 0;
    double s = 0;
    for (long i = a; i < b; ++i) s += double(y[static_cast<size_t>(i)]) * y[static_cast<size_t>(i)];
    return s / static_cast<double>(b - a);
}

// Oclusão de uma oclusiva: o trecho mais fraco entre 40 ms antes do seu
// evento (a oclusão das surdas vem antes dele) e 5 ms antes do fonema seguinte.
std::pair<long, long> oclusao(const Sintese& s, size_t i) {
    const long q = taxaSaida / 400;  // 2,5 ms
    long ini = s.inicio[i] - taxaSaida * 40 / 1000;
    if (i > 0) ini = std::max(ini, (s.inicio[i - 1] + s.inicio[i]) / 2);
    long fim = s.inicio[i + 1] - taxaSaida * 5 / 1000;
    if (fim - ini < 2 * q) return {s.inicio[i], s.inicio[i]};
    std::vector<double> e;
    for (long a = ini; a + q <= fim; a += q) e.push_back(energiaMedia(s.y, a, a + q));
    size_t m = static_cast<size_t>(std::min_element(e.begin(), e.end()) - e.begin());
    double limite = std::max(e[m] * 4.0, 1e-3);  // até 6 dB acima do mínimo
    size_t a = m, b = m;
    while (a > 0 && e[a - 1] <= limite) --a;
    while (b + 1 < e.size() && e[b + 1] <= limite) ++b;
    return {ini + static_cast<long>(a) * q, ini + static_cast<long>(b + 1) * q};
}

// Meio do elemento i: no meio da oclusão (oclusivas) ou do trecho entre o seu
// início e o do seguinte (ou a oclusão do seguinte, quando é oclusiva surda).
long meioDe(const Sintese& s, const std::vector<Elemento>& els, size_t i, const Simbolo& sim) {
    if (sim.classe == Classe::oclusiva) {
        auto [a, b] = oclusao(s, i);
        return (a + b) / 2;
    }
    long a = s.inicio[i], b = s.inicio[i + 1];
    if (i + 1 < els.size()) {
        for (const auto& [n, t] : simbolos)
            if (t.fonema == els[i + 1].fonema && t.classe == Classe::oclusiva) {
                b = std::min(b, oclusao(s, i + 1).first);
                break;
            }
    }
    // nasais, líquidas e semivogais (no meio da palavra): o alvo é o trecho mais fraco
    bool murmurio = sim.classe == Classe::nasal || sim.classe == Classe::liquida ||
                    sim.classe == Classe::semivogal || sim.classe == Classe::tepe;
    if (murmurio && i + 1 < els.size() && b - a > taxaSaida / 50) {
        // o murmúrio: o meio do trecho mais fraco (janelas de 10 ms), a menos
        // de 1,5 dB do mínimo
        const long jan = taxaSaida / 100, passo = taxaSaida / 1000;
        std::vector<double> e;
        for (long t = a + jan / 2; t + jan / 2 <= b; t += passo) e.push_back(energiaMedia(s.y, t - jan / 2, t + jan / 2));
        size_t m = static_cast<size_t>(std::min_element(e.begin(), e.end()) - e.begin());
        size_t i0 = m, i1 = m;
        while (i0 > 0 && e[i0 - 1] <= e[m] * 1.4) --i0;
        while (i1 + 1 < e.size() && e[i1 + 1] <= e[m] * 1.4) ++i1;
        return a + jan / 2 + static_cast<long>((i0 + i1) / 2) * passo;
    }
    if (i + 1 == els.size()) {
        // último: o fim do som
        long f = b;
        double pico = 0;
        for (long k = a; k < f; ++k) pico = std::max(pico, double(std::fabs(s.y[static_cast<size_t>(k)])));
        while (f > a && std::fabs(s.y[static_cast<size_t>(f - 1)]) < pico * 0.05) --f;
        b = f;
    }
    return (a + std::max(a + 1, b)) / 2;
}

// Amostra com interpolação cúbica.
float amostraEm(const std::vector<float>& y, double t) {
    long i = static_cast<long>(std::floor(t));
    double f = t - static_cast<double>(i);
    auto v = [&](long k) {
        k = std::clamp(k, 0L, static_cast<long>(y.size()) - 1);
        return double(y[static_cast<size_t>(k)]);
    };
    double p0 = v(i - 1), p1 = v(i), p2 = v(i + 1), p3 = v(i + 2);
    return static_cast<float>(p1 + 0.5 * f *
                                       (p2 - p0 + f * (2 * p0 - 5 * p1 + 4 * p2 - p3 + f * (3 * (p1 - p2) + p3 - p0))));
}

// Período local (amostras, fracionário) pela autocorrelação perto de t.
double periodoEm(const std::vector<float>& y, long t) {
    const long jan = 2 * periodo;
    long a = std::max(0L, t - jan / 2);
    if (a + jan + 130 > static_cast<long>(y.size())) a = std::max(0L, static_cast<long>(y.size()) - jan - 130);
    auto r = [&](long l) {
        double s = 0, e0 = 0, e1 = 0;
        for (long k = 0; k < jan && a + k + l < static_cast<long>(y.size()); ++k) {
            double u = y[static_cast<size_t>(a + k)], w = y[static_cast<size_t>(a + k + l)];
            s += u * w;
            e0 += u * u;
            e1 += w * w;
        }
        return s / std::sqrt(e0 * e1 + 1e-9);
    };
    long melhor = periodo;
    double rm = -2;
    for (long l = 80; l <= 125; ++l) {
        double v = r(l);
        if (v > rm) {
            rm = v;
            melhor = l;
        }
    }
    double r0 = r(melhor - 1), r2 = r(melhor + 1), den = r0 - 2 * rm + r2;
    return static_cast<double>(melhor) + (std::fabs(den) > 1e-9 ? 0.5 * (r0 - r2) / den : 0.0);
}

// Período padrão: o período que começa em t, esticado a 100 amostras (um só:
// a média de vários, com a flutuação da altura, abafaria os agudos).
std::vector<float> periodoPadrao(const std::vector<float>& y, long t) {
    double p = periodoEm(y, t);
    std::vector<float> c(periodo);
    for (int n = 0; n < periodo; ++n)
        c[static_cast<size_t>(n)] = amostraEm(y, static_cast<double>(t) + n * p / periodo);
    // a emenda do fim com o começo: o resto da diferença espalhado pelo período
    double d = amostraEm(y, static_cast<double>(t) + p) - c[0];
    for (int n = 0; n < periodo; ++n) c[static_cast<size_t>(n)] -= static_cast<float>(d * n / periodo);
    return c;
}

double rms(const std::vector<float>& v, size_t a, size_t b) {
    b = std::min(b, v.size());
    if (b <= a) return 0;
    double s = 0;
    for (size_t i = a; i < b; ++i) s += double(v[i]) * v[i];
    return std::sqrt(s / static_cast<double>(b - a));
}

// Desloca t (até meio período) para onde a onda mais se parece com o período padrão.
long alinha(const std::vector<float>& y, long t, const std::vector<float>& c) {
    long melhor = t;
    double rm = -2;
    for (long d = -periodo / 2; d < periodo / 2; ++d) {
        long a = t + d;
        if (a < 0 || a + 2 * periodo > static_cast<long>(y.size())) continue;
        double s = 0, e = 0;
        for (long k = 0; k < 2 * periodo; ++k) {
            double u = y[static_cast<size_t>(a + k)];
            s += u * c[static_cast<size_t>(k % periodo)];
            e += u * u;
        }
        double r = s / std::sqrt(e + 1e-9);
        if (r > rm) {
            rm = r;
            melhor = a;
        }
    }
    return melhor;
}

struct Padrao {
    std::vector<float> periodo;  // contínuos sonoros
    double nivel = 0;            // RMS no meio do fonema
};
std::map<std::string, Padrao> padroes;
int tomUnidades = 69;
int velocidadeDifones = 175;

// Altura do espeak-ng cujo período a 11025 Hz fica mais perto de 100 amostras.
int calibraTom() {
    int melhor = 69;
    double erro = 1e9;
    for (int tom = 55; tom <= 85; ++tom) {
        sintetiza("[[t|a|m|a|'n|a|m|a]]", velocidadeDifones, tom, 0);
        std::vector<float> y = reamostra(pcmAtual, 0, pcmAtual.size());
        std::vector<double> ps;
        for (long t = 2000; t + 400 < static_cast<long>(y.size()); t += 400) ps.push_back(periodoEm(y, t));
        if (ps.empty()) continue;
        std::sort(ps.begin(), ps.end());
        double e = std::fabs(ps[ps.size() / 2] - periodo);
        if (e < erro) {
            erro = e;
            melhor = tom;
        }
    }
    return melhor;
}

// O padrão de cada símbolo: do meio do fonema numa palavra-suporte comum
// (consoante entre vogais, vogal entre oclusivas).
bool calculaPadroes(std::string& aviso) {
    padroes.clear();
    for (const auto& [nome, s] : simbolos) {
        Pedido p{Tipo::difone, nome, ehVogalSimb(s) ? "T" : "A"};
        auto els = portadora(p);
        Sintese sin;
        if (!sintetizaPortadora(els, velocidadeDifones, tomUnidades, sin, aviso)) return false;
        size_t i = 0;
        while (els[i].dono != 0) ++i;
        long t = meioDe(sin, els, i, s);
        Padrao pd;
        if (periodico(s)) {
            pd.periodo = periodoPadrao(sin.y, t - periodo / 2);
            pd.nivel = rms(pd.periodo, 0, pd.periodo.size());
        } else if (s.classe == Classe::fricativa || s.classe == Classe::tepe) {
            long q = taxaSaida / 100;
            pd.nivel = std::sqrt(energiaMedia(sin.y, t - q, t + q));
        }
        padroes[nome] = pd;
    }
    return true;
}

// Ganho que leva o trecho [a, b) da unidade ao nível padrão do símbolo (1 quando não há).
double ganhoBorda(const std::vector<float>& u, size_t a, size_t b, const std::string& simb) {
    const Padrao& p = padroes[simb];
    double r = rms(u, a, b);
    if (p.nivel <= 0 || r <= 1e-3) return 0;
    return std::clamp(p.nivel / r, 0.5, 2.0);
}

// Passa o começo (ou o fim) da unidade ao período padrão: um período inteiro
// dele na ponta e a mistura nos dois seguintes.
void fundeComPadrao(std::vector<float>& u, const std::vector<float>& c, bool noFim) {
    const size_t n = u.size();
    const size_t zona = std::min(n, static_cast<size_t>(3 * periodo));
    for (size_t k = 0; k < zona; ++k) {
        // k: distância à ponta
        double w = k < periodo ? 1.0 : 1.0 - double(k - periodo) / (2.0 * periodo);
        size_t i = noFim ? n - 1 - k : k;
        // no fim, a amostra n corresponde ao início do período (fase 0)
        size_t fase = noFim ? (periodo - 1 - (k % periodo)) : (k % periodo);
        u[i] = static_cast<float>(w * c[fase] + (1 - w) * u[i]);
    }
}

struct Unidade {
    std::vector<float> amostras;
    bool ok = false;
};

Unidade montaUnidade(const std::string& nome, std::string& aviso) {
    Unidade r;
    Pedido p;
    if (!interpreta(nome, p)) {
        aviso = "nome de unidade desconhecido: " + nome;
        return r;
    }
    const Simbolo& sx = simbolos[p.x];
    const bool comSobra = nome.size() > 2;
    std::vector<float> u;
    if (p.tipo == Tipo::inicio && sx.classe == Classe::oclusiva) {
        // começo de palavra numa oclusiva: só um instante de oclusão
        r.amostras.assign(taxaSaida / 1000, 0.0f);
        if (comSobra) r.amostras.insert(r.amostras.end(), sobraUnidade, 0.0f);
        r.ok = true;
        return r;
    }
    auto els = portadora(p);
    Sintese s;
    if (!sintetizaPortadora(els, velocidadeDifones, tomUnidades, s, aviso)) return r;
    size_t ix = 0;
    while (els[ix].dono != 0) ++ix;
    long a, b;
    if (p.tipo == Tipo::inicio) {
        // do começo do som ao meio do fonema
        a = 0;
        double pico = 0;
        for (float v : s.y) pico = std::max(pico, double(std::fabs(v)));
        while (a < static_cast<long>(s.y.size()) && std::fabs(s.y[static_cast<size_t>(a)]) < pico * 0.01) ++a;
        a = std::max(0L, a - taxaSaida / 500);
        b = meioDe(s, els, ix, sx);
        if (periodico(sx)) b = alinha(s.y, b, padroes[p.x].periodo);
    } else {
        a = meioDe(s, els, ix, sx);
        if (periodico(sx)) a = alinha(s.y, a, padroes[p.x].periodo);
        if (p.tipo == Tipo::fim) {
            // até o fim do som, com 5 ms de folga
            b = static_cast<long>(s.y.size());
            double pico = 0;
            for (long k = a; k < b; ++k) pico = std::max(pico, double(std::fabs(s.y[static_cast<size_t>(k)])));
            while (b > a && std::fabs(s.y[static_cast<size_t>(b - 1)]) < pico * 0.03) --b;
            b = std::min(static_cast<long>(s.y.size()), b + taxaSaida / 500);
        } else {
            size_t iy = ix + 1;
            while (els[iy].dono != 1) ++iy;
            const Simbolo& sy = simbolos[p.y];
            b = meioDe(s, els, iy, sy);
            if (periodico(sy)) b = alinha(s.y, b, padroes[p.y].periodo);
        }
    }
    // pares que o português não junta (dZ e d) podem cair um sobre o outro
    if (b - a < taxaSaida / 100) b = std::min(static_cast<long>(s.y.size()), a + taxaSaida / 20);
    u.assign(s.y.begin() + a, s.y.begin() + b);
    // o silêncio digital que o espeak-ng põe entre a explosão do k e a vogal:
    // fora (dentro da palavra só a oclusão cala, e ela fica nas pontas)
    {
        const size_t minimo = taxaSaida * 3 / 1000;
        size_t i = 0;
        while (i < u.size() && std::fabs(u[i]) < 2.0f) ++i;
        while (i < u.size()) {
            if (std::fabs(u[i]) >= 2.0f) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < u.size() && std::fabs(u[j]) < 2.0f) ++j;
            if (j < u.size() && j - i >= minimo) {
                u.erase(u.begin() + static_cast<long>(i + 5), u.begin() + static_cast<long>(j));
                j = i + 5;
            }
            i = j;
        }
    }
    const size_t n = u.size();
    // níveis das pontas ao padrão de cada fonema, numa rampa
    const size_t borda = std::min(n / 2, static_cast<size_t>(periodo));
    double g0 = p.tipo == Tipo::inicio ? 0 : ganhoBorda(u, 0, borda, p.x);
    double g1 = p.tipo == Tipo::difone ? ganhoBorda(u, n - borda, n, p.y)
                : p.tipo == Tipo::inicio ? ganhoBorda(u, n - borda, n, p.x)
                                         : 0;
    if (g0 == 0) g0 = g1 == 0 ? 1.0 : g1;
    if (g1 == 0) g1 = g0;
    for (size_t k = 0; k < n; ++k) u[k] *= static_cast<float>(g0 + (g1 - g0) * double(k) / double(n));
    // ondas das pontas
    if (p.tipo != Tipo::inicio && periodico(sx)) fundeComPadrao(u, padroes[p.x].periodo, false);
    std::string simbFim = p.tipo == Tipo::difone ? p.y : p.tipo == Tipo::inicio ? p.x : "";
    if (!simbFim.empty() && periodico(simbolos[simbFim])) fundeComPadrao(u, padroes[simbFim].periodo, true);
    if (p.tipo == Tipo::inicio) suaviza(u, 3, 0);
    // uma unidade encurtada toca ao menos a sobra mínima (500 amostras na
    // velocidade normal): a mais curta que isso estica o fonema mais estável
    // das pontas, sem chegar à sobra (que é do fonema seguinte ou silêncio)
    const size_t minimo = 500;
    if (comSobra && u.size() < minimo) {
        bool noFim = p.tipo == Tipo::difone && estabilidade(simbolos[p.y]) > estabilidade(sx);
        if (p.tipo == Tipo::inicio) noFim = true;
        const Simbolo& se = noFim ? simbolos[simbFim] : sx;
        const std::string& nomeSe = noFim ? simbFim : p.x;
        size_t falta = minimo - u.size();
        std::vector<float> extra;
        size_t ponto;
        if (periodico(se)) {
            // períodos inteiros do padrão, encaixados na fase 0
            const auto& c = padroes[nomeSe].periodo;
            falta = (falta + periodo - 1) / periodo * periodo;
            for (size_t k = 0; k < falta; ++k) extra.push_back(c[k % periodo]);
            ponto = noFim ? u.size() - std::min(u.size(), static_cast<size_t>(periodo))
                          : std::min(u.size(), static_cast<size_t>(periodo));
        } else if (se.classe == Classe::oclusiva) {
            extra.assign(falta, 0.0f);  // mais oclusão
            ponto = noFim ? u.size() : 0;
        } else {
            // ruído (ou toque) do próprio fonema, espelhado
            for (size_t k = 0; k < falta; ++k)
                extra.push_back(noFim ? u[u.size() - 1 - k % u.size()] : u[k % u.size()]);
            if (!noFim) std::reverse(extra.begin(), extra.end());
            ponto = noFim ? u.size() : 0;
        }
        u.insert(u.begin() + static_cast<long>(ponto), extra.begin(), extra.end());
    }
    if (p.tipo == Tipo::fim) suaviza(u, 0, 5);
    // a sobra que o corte tira
    if (comSobra) {
        if (simbFim.empty()) {
            u.insert(u.end(), sobraUnidade, 0.0f);
        } else if (periodico(simbolos[simbFim])) {
            const auto& c = padroes[simbFim].periodo;
            for (int k = 0; k < sobraUnidade; ++k) u.push_back(c[static_cast<size_t>(k % periodo)]);
        } else if (simbolos[simbFim].classe == Classe::fricativa || simbolos[simbFim].classe == Classe::tepe) {
            // ruído do próprio fonema: o fim da unidade espelhado
            const size_t m = u.size();
            for (int k = 0; k < sobraUnidade; ++k) u.push_back(u[m - 1 - static_cast<size_t>(k) % m]);
        } else {
            u.insert(u.end(), sobraUnidade, 0.0f);  // oclusão
        }
    }
    r.amostras = std::move(u);
    r.ok = true;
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
    sintetiza(texto, velocidade, tomFala, 50);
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
    std::string erro;
    if (!leSimbolos(op.dados + "/fonemas.txt", erro)) {
        std::fprintf(stderr, "gera-voz: fonemas.txt: %s\n", erro.c_str());
        return 1;
    }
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
    tomUnidades = calibraTom();
    std::string aviso;
    if (!calculaPadroes(aviso)) {
        std::fprintf(stderr, "gera-voz: padrões dos fonemas: %s\n", aviso.c_str());
        return 1;
    }
    std::map<std::string, std::vector<float>> unidades;
    int avisos_ = 0;
    for (const auto& n : nomes) {
        aviso.clear();
        Unidade u = montaUnidade(n, aviso);
        if (!aviso.empty()) {
            ++avisos_;
            std::fprintf(stderr, "gera-voz: aviso: %s\n", aviso.c_str());
        }
        if (u.ok) unidades[n] = std::move(u.amostras);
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
    excecoes = excecoesEmOrdem(excecoes);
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
