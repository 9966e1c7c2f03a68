// Uma pesquisa inteira de 47 rádios (três páginas de resultados e 47 páginas
// de player) contra o diretório de exemplo, com --audio=nulo; ao lado, na
// mesma execução, um encadeamento de curl que traz as mesmas 50 páginas uma
// depois da outra.
// Uma pesquisa de 100 rádios no diretório aberto (a imitação local da API),
// do Enter à lista gravada, ao lado de curl | jq que tiram os mesmos campos
// das mesmas duas perguntas (nome e etiqueta).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "console/OvCrt.h"
#include "net/diretorioAberto.h"
#include "platform/caminhos/caminhos.h"

namespace {

std::string tmp;
std::string porta;
pid_t servidor = 0;
std::string portaAberto;
pid_t servidorAberto = 0;

std::string executa(const std::string& cmd) {
    std::string saida;
    if (std::FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) saida.append(buf, n);
        pclose(p);
    }
    return saida;
}

// Lê "porta N" do arquivo que o servidor escreve ao partir.
std::string esperaPorta(const std::string& arquivo) {
    std::string palavra, p;
    for (int i = 0; i < 100 && p.empty(); ++i) {
        usleep(50000);
        std::ifstream f(arquivo);
        f >> palavra >> p;
    }
    return p;
}

void prepara() {
    if (!tmp.empty()) return;
    char modelo[] = "/tmp/sintoniza-bench-app-XXXXXX";
    tmp = mkdtemp(modelo);
    executa(std::string(REPO "/demo/certificados.sh ") + tmp + "/cert");
    std::string cmd = "python3 " REPO "/demo/servidor.py --pasta " REPO "/demo/site --certificado " + tmp +
                      "/cert/servidor.pem --chave " + tmp + "/cert/servidor.key > " + tmp + "/porta 2>/dev/null & echo $!";
    servidor = std::atoi(executa(cmd).c_str());
    porta = esperaPorta(tmp + "/porta");
    executa("mkdir -p " + tmp + "/config/Ouvira");
    // a pausa depois da volta do relatório (TEMPOESPERAPROGVOLTAR) não é parte da pesquisa
    std::ofstream(tmp + "/config/Ouvira/Ouvira.ini") << "[SINTONIZA]\r\nSITE=127.0.0.1:" << porta
                                                     << "\r\n[OUVIRA]\r\nTEMPOESPERAPROGVOLTAR=0\r\n";
}

// Uma pesquisa do programa inteiro, sem gerar m3u, saindo do redato com Esc;
// o relatório tem de trazer a marca.
void rodaSintoniza(benchmark::State& estado, const std::string& pesquisa, const std::string& config,
                   const std::string& marca) {
    std::string cmd = "cd " + tmp + " && printf '" + pesquisa + "\\nn\\n\\033[27u\\n\\n' | HOME=" + tmp +
                      " XDG_CONFIG_HOME=" + tmp + "/" + config + " XDG_DATA_HOME=" + tmp + "/dados SSL_CERT_FILE=" +
                      tmp + "/cert/ac.pem " SINTONIZA " --console=texto --audio=nulo --raiz=" + tmp + "/c > " + tmp +
                      "/saida.txt 2>&1";
    for (auto _ : estado) {
        if (std::system(cmd.c_str()) != 0) estado.SkipWithError("o sintoniza falhou");
    }
    std::ifstream f(tmp + "/c/sintoniza/temp/radios.info");
    std::stringstream s;
    s << f.rdbuf();
    if (s.str().find(marca) == std::string::npos) estado.SkipWithError("relatório incompleto");
}

// O diretório aberto com 100 rádios que casam com "estacao": 60 pelo nome,
// 60 pela etiqueta, 20 pelos dois.
void preparaAberto() {
    prepara();
    if (!portaAberto.empty()) return;
    std::ofstream d(tmp + "/cem.json");
    d << "[";
    for (int i = 0; i < 100; ++i) {
        bool nome = i < 60, etiqueta = i >= 40;
        d << (i ? "," : "") << "{\"stationuuid\": \"u" << i << "\", \"name\": \"" << (nome ? "Estação " : "Rádio ")
          << i << "\", \"url\": \"http://fluxo/" << i << "\", \"url_resolved\": \"http://fluxo/" << i
          << "\", \"homepage\": \"\", \"tags\": \"" << (etiqueta ? "estacao,pop" : "pop")
          << "\", \"country\": \"Brazil\", \"countrycode\": \"BR\", \"state\": \"Bahia\", \"votes\": 1, "
          << "\"lastcheckok\": 1, \"clickcount\": " << 1000 - i << "}";
    }
    d << "]";
    d.close();
    std::string cmd = "python3 " REPO "/demo/diretorio.py --dados " + tmp + "/cem.json --certificado " + tmp +
                      "/cert/servidor.pem --chave " + tmp + "/cert/servidor.key > " + tmp +
                      "/porta-aberto 2>/dev/null & echo $!";
    servidorAberto = std::atoi(executa(cmd).c_str());
    portaAberto = esperaPorta(tmp + "/porta-aberto");
    executa("mkdir -p " + tmp + "/config-aberto/Ouvira");
    std::ofstream(tmp + "/config-aberto/Ouvira/Ouvira.ini")
        << "[SINTONIZA]\r\nSERVIDORABERTO=https://127.0.0.1:" << portaAberto
        << "\r\n[OUVIRA]\r\nTEMPOESPERAPROGVOLTAR=0\r\n";
}

// Do Enter ao relatório: as duas perguntas ao diretório, a leitura do JSON e a
// lista de rádios gravada (o relatório é uma cópia dela linha a linha); no
// próprio processo, sem a partida do programa nem a fala das perguntas.
void pesquisaAberta(benchmark::State& estado) {
    preparaAberto();
    setenv("XDG_CONFIG_HOME", (tmp + "/config-aberto").c_str(), 1);
    setenv("SSL_CERT_FILE", (tmp + "/cert/ac.pem").c_str(), 1);
    defineRaiz(tmp + "/c");
    escolheFrente(TipoConsole::texto);
    for (auto _ : estado) {
        int total = 0;
        if (pesquisaDiretorioAberto("estacao", "C:\\lista.txt", total) != ErroDiretorio::nenhum || total != 100)
            estado.SkipWithError("a pesquisa falhou");
    }
}

void curlJq(benchmark::State& estado) {
    preparaAberto();
    std::string base = "https://127.0.0.1:" + portaAberto + "/json/stations/search?";
    std::string fim = "=estacao&hidebroken=true&order=clickcount&reverse=true&limit=100";
    std::string jq = " | jq -r '.[] | .name, .state, .country, .tags, .url_resolved'";
    std::string cmd = "cd " + tmp + " && { curl -s --cacert cert/ac.pem '" + base + "name" + fim + "'" + jq +
                      " > j1 && curl -s --cacert cert/ac.pem '" + base + "tag" + fim + "'" + jq + " > j2; }";
    for (auto _ : estado) {
        if (std::system(cmd.c_str()) != 0) estado.SkipWithError("curl | jq falhou");
    }
}

void pesquisaSintoniza(benchmark::State& estado) {
    prepara();
    rodaSintoniza(estado, "jazz", "config", "num total de 47");
}

void encadeamentoCurl(benchmark::State& estado) {
    prepara();
    std::string base = "127.0.0.1:" + porta;
    std::string cmd = "cd " + tmp + " && { ";
    cmd += "curl -s --cacert cert/ac.pem -o r0 'https://" + base + "/busca?q=jazz&qfilter=completo'; ";
    cmd += "curl -s --cacert cert/ac.pem -o r1 'https://" + base + "/busca?q=jazz&qfilter=completo&pg=1'; ";
    cmd += "curl -s --cacert cert/ac.pem -o r2 'https://" + base + "/busca?q=jazz&qfilter=completo&pg=2'; ";
    for (int i = 1; i <= 47; ++i) {
        char slug[16];
        std::snprintf(slug, sizeof slug, "jazz-%02d", i);
        cmd += "curl -s -o p 'http://" + base + "/play/" + slug + "'; ";
    }
    cmd += "}";
    for (auto _ : estado) {
        if (std::system(cmd.c_str()) != 0) estado.SkipWithError("curl falhou");
    }
}

}  // namespace

BENCHMARK(pesquisaSintoniza)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(encadeamentoCurl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(pesquisaAberta)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(curlJq)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (servidor > 0) kill(servidor, 15);
    if (servidorAberto > 0) kill(servidorAberto, 15);
    executa("rm -rf " + tmp);
    return 0;
}
