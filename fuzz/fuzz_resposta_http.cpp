// O leitor de respostas HTTP (status, cabeçalhos, corpo em pedaços ou não,
// faixas) com qualquer resposta, entregue por um par de sockets. O primeiro
// byte escolhe se já existe um arquivo parcial (pedido de faixa), o clique e
// um limite pequeno para corpos sem tamanho.
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "console/OvCrt.h"
#include "net/ovhttp.h"

namespace {
std::string arquivo;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    escolheFrente(TipoConsole::texto);
    // as mensagens ao usuário iriam para a saída padrão
    std::FILE* nulo = std::fopen("/dev/null", "w");
    if (nulo) dup2(fileno(nulo), 1);
    arquivo = "/tmp/fuzz-resposta-" + std::to_string(getpid()) + ".bin";
    tLimitesHttp limites;
    limites.janelaProgressoMs = 100;
    limites.prazoRespostaMs = 100;
    limites.reservaDisco = 0;
    defineLimitesHttp(limites);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t n) {
    if (n == 0) return 0;
    uint8_t escolha = dados[0];
    ++dados;
    --n;
    if (n > 60000) n = 60000;  // cabe no buffer do par de sockets
    int par[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, par) != 0) return 0;
    int tamanho = 1 << 18;
    setsockopt(par[1], SOL_SOCKET, SO_SNDBUF, &tamanho, sizeof tamanho);
    size_t feito = 0;
    while (feito < n) {
        ssize_t r = send(par[1], dados + feito, n - feito, MSG_NOSIGNAL);
        if (r <= 0) break;
        feito += static_cast<size_t>(r);
    }
    shutdown(par[1], SHUT_WR);

    int64_t existente = -1;
    std::remove(arquivo.c_str());
    if (escolha & 1) {
        std::FILE* f = std::fopen(arquivo.c_str(), "wb");
        if (f) {
            std::fwrite("parcial", 1, 7, f);
            std::fclose(f);
            existente = 7;
        }
    }
    bool clique = escolha & 2;
    tLimitesHttp limites = limitesHttp();
    limites.tamanhoSemComprimento = (escolha & 4) ? 1000 : tamanhoMaximoSemComprimento;
    defineLimitesHttp(limites);
    tResultadoResposta r = recebeRespostaHttp(par[0], "C:\\fuzz.bin", arquivo, clique, existente);
    if (r.redireciona && r.local.empty()) __builtin_trap();
    // o arquivo nunca passa do que chegou (mais o parcial que já existia)
    struct stat st {};
    if (stat(arquivo.c_str(), &st) == 0 && st.st_size > static_cast<off_t>(n) + 7) __builtin_trap();
    close(par[0]);
    close(par[1]);
    std::remove(arquivo.c_str());
    return 0;
}
