// Velocidade do download (trazDaRede) contra o curl, pelo mesmo servidor de
// 127.0.0.1 na mesma rodada, por HTTP e por HTTPS; e o pico de memória
// durante o download, que não pode crescer com o tamanho do corpo, nem numa
// página de 300 MB sem tamanho anunciado ou em pedaços.
//
// Contadores: nosso_MBps, curl_MBps, razao (nossa velocidade / a do curl) e
// pico_KB (quanto a memória residente subiu durante o nosso download).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "console/OvCrt.h"
#include "net/ovhttp.h"
#include "platform/caminhos/caminhos.h"
#include "tests/rede/autoridade_teste.h"
#include "tests/rede/servidor_teste.h"

extern char** environ;

namespace {

constexpr size_t megabyte = 1 << 20;

const std::string& blocoDeCorpo() {
    static const std::string bloco = [] {
        std::string b(megabyte, '\0');
        for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>((i * 131 + 7) & 0xFF);
        return b;
    }();
    return bloco;
}

// Corpo de tamanho dado, enviado de um bloco de 1 MB repetido.
ServidorTeste::Tratador corpoDe(size_t bytes) {
    return [bytes](ConexaoTeste& c) {
        const std::string& bloco = blocoDeCorpo();
        if (!c.envia("HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(bytes) + "\r\n\r\n")) return;
        for (size_t feito = 0; feito < bytes;) {
            size_t n = std::min(bloco.size(), bytes - feito);
            if (!c.envia(std::string_view(bloco.data(), n))) return;
            feito += n;
        }
    };
}

long kbDoStatus(const char* campo) {
    std::ifstream f("/proc/self/status");
    std::string linha;
    while (std::getline(f, linha))
        if (linha.rfind(campo, 0) == 0) return std::stol(linha.substr(std::string(campo).size()));
    return 0;
}

void zeraPicoDeMemoria() { std::ofstream("/proc/self/clear_refs") << "5"; }

double segundosDesde(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

bool rodaCurl(const std::string& url, const std::string& saida, const std::string& ca) {
    std::vector<std::string> args = {"curl", "-s", "-f", "-o", saida, url};
    if (!ca.empty()) args.insert(args.begin() + 1, {"--cacert", ca});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Ambiente {
    std::string pasta;
    Ambiente() {
        char modelo[] = "/dev/shm/sintoniza-bench-XXXXXX";
        pasta = mkdtemp(modelo) ? modelo : "/tmp";
        defineRaiz(pasta);
        escolheFrente(TipoConsole::texto);
        autoridadeDoProcesso();  // SSL_CERT_FILE antes da primeira conexão TLS
        blocoDeCorpo();          // a memória do servidor não entra no pico do cliente
    }
    ~Ambiente() {
        std::remove((pasta + "/nosso.bin").c_str());
        std::remove((pasta + "/curl.bin").c_str());
        rmdir(pasta.c_str());
    }
};

Ambiente& ambiente() {
    static Ambiente a;
    return a;
}

void BM_Download(benchmark::State& estado) {
    const bool seguro = estado.range(0) != 0;
    const size_t bytes = static_cast<size_t>(estado.range(1)) * megabyte;
    Ambiente& amb = ambiente();
    const std::string nosso = amb.pasta + "/nosso.bin", doCurl = amb.pasta + "/curl.bin";
    SSL_CTX* tls = seguro ? contextoServidor(autoridadeDoProcesso(), {"127.0.0.1"}) : nullptr;
    ServidorTeste servidor(corpoDe(bytes), tls);
    const std::string url = servidor.url("/corpo");

    double tempoNosso = 0, tempoCurl = 0;
    long pico = 0;
    for (auto _ : estado) {
        std::remove(nosso.c_str());
        std::remove(doCurl.c_str());
        long antes = kbDoStatus("VmRSS:");
        zeraPicoDeMemoria();
        auto t0 = std::chrono::steady_clock::now();
        bool ok = trazDaRede(url, "C:\\nosso.bin", false, "bench", "");
        double t = segundosDesde(t0);
        pico = std::max(pico, kbDoStatus("VmHWM:") - antes);
        if (!ok) {
            estado.SkipWithError("trazDaRede falhou");
            break;
        }
        auto t1 = std::chrono::steady_clock::now();
        if (!rodaCurl(url, doCurl, seguro ? autoridadeDoProcesso().arquivoCa : "")) {
            estado.SkipWithError("curl falhou");
            break;
        }
        double tc = segundosDesde(t1);
        estado.SetIterationTime(t);
        tempoNosso += t;
        tempoCurl += tc;
    }
    const double mb = static_cast<double>(bytes) / megabyte * static_cast<double>(estado.iterations());
    if (tempoNosso > 0 && tempoCurl > 0) {
        estado.counters["nosso_MBps"] = mb / tempoNosso;
        estado.counters["curl_MBps"] = mb / tempoCurl;
        estado.counters["razao"] = tempoCurl / tempoNosso;
    }
    estado.counters["pico_KB"] = static_cast<double>(pico);
    estado.SetBytesProcessed(static_cast<int64_t>(bytes) * estado.iterations());
    estado.SetLabel(seguro ? "https" : "http");
}

// (seguro, megabytes): 200 MB pelos dois caminhos; 20 MB mostra que o pico não cresce com o corpo
BENCHMARK(BM_Download)
    ->ArgNames({"tls", "MB"})
    ->Args({0, 20})
    ->Args({0, 200})
    ->Args({1, 20})
    ->Args({1, 200})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Página hostil de 300 MB: com tamanho, sem tamanho (até o fechamento) ou em
// pedaços de 1 MB. Só o nosso download: o que importa é o pico de memória.
void BM_PaginaEnorme(benchmark::State& estado) {
    const int modo = static_cast<int>(estado.range(0));
    const size_t bytes = 300 * megabyte;
    Ambiente& amb = ambiente();
    const std::string nosso = amb.pasta + "/nosso.bin";
    ServidorTeste servidor([&](ConexaoTeste& c) {
        const std::string& bloco = blocoDeCorpo();
        std::string cabeca = "HTTP/1.1 200 OK\r\n";
        if (modo == 0) cabeca += "Content-Length: " + std::to_string(bytes) + "\r\n";
        if (modo == 2) cabeca += "Transfer-Encoding: chunked\r\n";
        if (!c.envia(cabeca + "\r\n")) return;
        for (size_t feito = 0; feito < bytes; feito += bloco.size()) {
            if (modo == 2 && !c.envia("100000\r\n")) return;
            if (!c.envia(bloco)) return;
            if (modo == 2 && !c.envia("\r\n")) return;
        }
        if (modo == 2) c.envia("0\r\n\r\n");
    });
    long pico = 0;
    for (auto _ : estado) {
        std::remove(nosso.c_str());
        long antes = kbDoStatus("VmRSS:");
        zeraPicoDeMemoria();
        auto t0 = std::chrono::steady_clock::now();
        bool ok = trazDaRede(servidor.url("/busca"), "C:\\nosso.bin", false, "bench", "");
        estado.SetIterationTime(segundosDesde(t0));
        pico = std::max(pico, kbDoStatus("VmHWM:") - antes);
        if (!ok) {
            estado.SkipWithError("trazDaRede falhou");
            break;
        }
    }
    std::remove(nosso.c_str());
    estado.counters["pico_KB"] = static_cast<double>(pico);
    estado.SetBytesProcessed(static_cast<int64_t>(bytes) * estado.iterations());
    estado.SetLabel(modo == 0 ? "com tamanho" : modo == 1 ? "sem tamanho" : "em pedacos");
}

BENCHMARK(BM_PaginaEnorme)->ArgName("modo")->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->UseManualTime()->Unit(
    benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
