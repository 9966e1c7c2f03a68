// ovinet: os sockets TCP sem bloquear a janela: conexão com prazo e nome
// resolvido à parte, escuta, envio e o leitor de linhas com buffer.
#include "net/ovinet.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "net/avisosRede.h"
#include "net/ovssl.h"
#include "platform/laco/laco.h"
#include "platform/registro/registro.h"
#include "platform/teclas/teclas.h"

namespace {
using Relogio = std::chrono::steady_clock;

// None of these variables has a lock: the name-resolving thread below writes only to its own
// Resolucao, and its lambda must keep out of them.
int contagemIniciacoes = 0;
Vigia vigiaAtual = nullptr;
int tempoMaximoConexaoMs = tempoMaximoConexaoPadrao;
// Cleared at the start of each conectaTcp and set when the deadline passes, either while resolving
// or while connecting. A stop by the vigia leaves it false, which is how callers tell the two
// apart.
bool conexaoEsgotada = false;
bool nomeFalhou = false;    // o último conectaTcp não achou o nome
bool apertoFalhou = false;  // o último conectaSsl conectou, mas o aperto de mão TLS falhou

constexpr const char* textoLinhaLonga = "Linha recebida maior que 16 MB: a conex\xE3o foi abandonada.";

// Writing to a socket whose peer has closed raises SIGPIPE, which by default ends the process;
// ignored, the write fails with EPIPE instead. The setting holds for the whole process, so once is
// enough.
void ignoraSigpipe() {
    static bool feito = false;
    if (!feito) {
        signal(SIGPIPE, SIG_IGN);
        feito = true;
    }
}

void semAtraso(int s) {
    int um = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &um, sizeof um);
}

// Time left until the deadline, cut to 100 ms so that waiting loops get back to the window and the
// vigia often: 2500 ms left gives 100, 40 gives 40, a past deadline gives 0.
int msAte(Relogio::time_point prazo) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(prazo - Relogio::now()).count();
    return ms <= 0 ? 0 : static_cast<int>(std::min<long long>(ms, 100));
}

// Conecta sem bloquear a janela: o connect não bloqueia e a espera é por
// esperaSocket, até o prazo.
int32_t conectaEndereco(const sockaddr* endereco, socklen_t tamanho, Relogio::time_point prazo) {
    int s = socket(endereco->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (s < 0) return -1;
    if (connect(s, endereco, tamanho) != 0) {
        if (errno != EINPROGRESS) {
            close(s);
            return -1;
        }
        for (;;) {
            pollfd p{s, POLLOUT, 0};
            // Readiness is tested before the deadline, so a connection that completes just in time
            // still counts.
            if (poll(&p, 1, 0) > 0) break;
            if (Relogio::now() >= prazo) {
                conexaoEsgotada = true;
                close(s);
                return -1;
            }
            if (!esperaSocket(s, true, msAte(prazo))) {
                close(s);
                return -1;
            }
        }
        int erro = 0;
        socklen_t t = sizeof erro;
        // A writable socket only means the attempt has ended, well or badly; SO_ERROR holds the
        // outcome.
        if (getsockopt(s, SOL_SOCKET, SO_ERROR, &erro, &t) != 0 || erro != 0) {
            close(s);
            return -1;
        }
    }
    semAtraso(s);
    return s;
}

// Resolução de um nome numa linha de execução própria, para que a espera
// drene a janela, respeite o prazo e o vigia. Quem desiste deixa o resultado
// para a linha de execução liberar.
struct Resolucao {
    // Guards the three fields below, which decide who owns the list: with terminou set it belongs
    // to resolve, with abandonada set the thread frees it.
    std::mutex trava;
    std::condition_variable pronta;
    bool terminou = false;
    bool abandonada = false;
    addrinfo* lista = nullptr;
};

// Tries the name as a numeric address first, then hands it to a thread and polls for the answer.
// The caller must release the returned list with freeaddrinfo; nullptr means failure, timeout or a
// stop by the vigia.
addrinfo* resolve(const std::string& nome, Relogio::time_point prazo) {
    addrinfo dicas{};
    dicas.ai_family = AF_UNSPEC;
    dicas.ai_socktype = SOCK_STREAM;
    addrinfo* lista = nullptr;
    // um endereço numérico não precisa esperar ninguém
    dicas.ai_flags = AI_NUMERICHOST;
    if (getaddrinfo(nome.c_str(), nullptr, &dicas, &lista) == 0) return lista;
    dicas.ai_flags = 0;
    // getaddrinfo cannot be cancelled, so the detached thread may outlive this call. Shared
    // ownership keeps the state alive for whichever side finishes last, and the lambda copies nome
    // and dicas for the same reason.
    auto r = std::make_shared<Resolucao>();
    try {
        std::thread([r, nome, dicas] {
            addrinfo* l = nullptr;
            if (getaddrinfo(nome.c_str(), nullptr, &dicas, &l) != 0) l = nullptr;
            std::lock_guard<std::mutex> g(r->trava);
            if (r->abandonada) {
                if (l) freeaddrinfo(l);
                return;
            }
            r->lista = l;
            r->terminou = true;
            r->pronta.notify_one();
        }).detach();
    } catch (const std::system_error&) {
        return nullptr;
    }
    for (;;) {
        {
            std::unique_lock<std::mutex> g(r->trava);
            // The lock is held only for this short wait and is dropped before esperaSocket, so the
            // thread can deliver its result while window messages are being handled.
            r->pronta.wait_for(g, std::chrono::milliseconds(20), [&] { return r->terminou; });
            if (r->terminou) {
                nomeFalhou = !r->lista;
                return r->lista;
            }
        }
        bool esgotou = Relogio::now() >= prazo;
        if (esgotou || !esperaSocket(-1, false, 0)) {
            std::lock_guard<std::mutex> g(r->trava);
            // The answer may have arrived since the wait above. Marking it abandoned now would
            // leak the list, because the thread has already passed its own check.
            if (r->terminou) return r->lista;
            r->abandonada = true;
            conexaoEsgotada = esgotou;
            return nullptr;
        }
    }
}
}  // namespace

bool iniciaRede() {
    ignoraSigpipe();
    ++contagemIniciacoes;
    return true;
}

void terminaRede() {
    if (contagemIniciacoes > 0) --contagemIniciacoes;
}

int contagemRede() { return contagemIniciacoes; }

// Hands back the previous vigia so that a caller can restore it afterwards; nullptr means that
// waits are never interrupted.
Vigia defineVigia(Vigia vigia) {
    Vigia anterior = vigiaAtual;
    vigiaAtual = vigia;
    return anterior;
}

void defineTempoMaximoConexao(int ms) { tempoMaximoConexaoMs = ms > 0 ? ms : tempoMaximoConexaoPadrao; }
bool conexaoEsgotouTempo() { return conexaoEsgotada; }
bool nomeNaoResolvido() { return nomeFalhou; }
bool apertoTlsFalhou() { return apertoFalhou; }

// One deadline covers the name lookup and all the addresses tried, not each of them. The socket
// returned is non-blocking and belongs to the caller; -1 means failure, with the flags cleared
// here telling some of the causes apart.
int32_t conectaTcp(const std::string& host, uint16_t porta) {
    ignoraSigpipe();
    conexaoEsgotada = false;
    nomeFalhou = false;
    apertoFalhou = false;
    if (host.empty() || porta == 0) return -1;
    const auto prazo = Relogio::now() + std::chrono::milliseconds(tempoMaximoConexaoMs);
    std::string nome = host;
    // getaddrinfo does not take the brackets that surround an IPv6 address in a URL, so they are
    // removed.
    if (nome.size() > 2 && nome.front() == '[' && nome.back() == ']') nome = nome.substr(1, nome.size() - 2);
    addrinfo* lista = resolve(nome, prazo);
    if (!lista) return -1;
    // IPv4 primeiro, na ordem da resposta; IPv6 só quando o nome não tem IPv4
    std::vector<sockaddr_storage> v4, v6;
    for (addrinfo* a = lista; a; a = a->ai_next) {
        sockaddr_storage e{};
        // Copying each address lets the list be freed before the connection attempts, which may
        // take long.
        std::memcpy(&e, a->ai_addr, std::min<size_t>(a->ai_addrlen, sizeof e));
        if (a->ai_family == AF_INET) {
            auto* e4 = reinterpret_cast<sockaddr_in*>(&e);
            if (e4->sin_addr.s_addr == 0) continue;
            e4->sin_port = htons(porta);
            v4.push_back(e);
        } else if (a->ai_family == AF_INET6) {
            reinterpret_cast<sockaddr_in6*>(&e)->sin6_port = htons(porta);
            v6.push_back(e);
        }
    }
    freeaddrinfo(lista);
    const auto& candidatos = v4.empty() ? v6 : v4;
    for (const auto& e : candidatos) {
        socklen_t t = e.ss_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
        int32_t s = conectaEndereco(reinterpret_cast<const sockaddr*>(&e), t, prazo);
        if (s >= 0) return s;
        // A refused address leads to the next one, but once the shared deadline is spent no other
        // could succeed.
        if (conexaoEsgotada) break;
    }
    return -1;
}

// Since conectaTcp clears apertoFalhou, a true value after a failure means that TCP connected and
// only the TLS handshake went wrong.
int32_t conectaSsl(const std::string& host, uint16_t porta) {
    iniciaSsl();
    int32_t s = conectaTcp(host, porta);
    if (s >= 0 && !ligaSsl(s, host)) {
        apertoFalhou = true;
        close(s);
        return -1;
    }
    return s;
}

int32_t escutaPorta(uint16_t porta) {
    ignoraSigpipe();
    int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (s < 0) return -1;
    int um = 1;
    // Lets the port be bound again while connections from an earlier run are still in TIME_WAIT.
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
    sockaddr_in e{};
    e.sin_family = AF_INET;
    e.sin_addr.s_addr = htonl(INADDR_ANY);
    e.sin_port = htons(porta);
    if (bind(s, reinterpret_cast<sockaddr*>(&e), sizeof e) != 0 || listen(s, 3) != 0) {
        close(s);
        return -1;
    }
    return s;
}

// Waits with no deadline of its own: only a connection, a real error or the vigia ends it.
int32_t aceitaConexao(int32_t escuta) {
    if (escuta < 0) return -1;
    for (;;) {
        int s = accept4(escuta, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (s >= 0) {
            semAtraso(s);
            return s;
        }
        // A signal or a client that gave up before being accepted does not harm the listening
        // socket, so it just tries again.
        if (errno == EINTR || errno == ECONNABORTED) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
        if (!esperaSocket(escuta, false, 100)) return -1;
    }
}

void fechaSocket(int32_t socket) {
    if (socket < 0) return;
    if (socket == socketSsl()) desligaSsl();  // o close_notify sai antes do fechamento
    close(socket);
}

// A hang-up or an error also counts as data, so that the caller goes on to read and finds out that
// the connection ended.
bool temDados(int32_t socket) {
    bool resposta = true;
    if (!sslPendente()) {
        pollfd p{socket, POLLIN, 0};
        resposta = socket >= 0 && poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR));
    }
    teclaPronta();  // mantém a janela viva; a resposta não importa
    return resposta;
}

bool enviaTexto(int32_t socket, std::string_view texto) {
    return envia(socket, reinterpret_cast<const uint8_t*>(texto.data()), static_cast<int32_t>(texto.size())) > 0;
}

bool enviaLinha(int32_t socket, std::string_view texto) {
    std::string linha(texto);
    // Text and line ending go out in a single send; with TCP_NODELAY on, two sends could become
    // two packets.
    linha += "\r\n";
    return enviaTexto(socket, linha);
}

tLeitor* criaLeitor(int32_t socket, int32_t capacidade) {
    auto* l = new tLeitor;
    l->socket = socket;
    l->capacidade = capacidade > 0 ? capacidade : tamanhoBufferLeitor;
    l->buffer = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(l->capacidade));
    // Starting at the end marks the buffer as used up, so abastece fills it before its
    // uninitialised bytes can be read.
    l->posicao = l->capacidade;
    return l;
}

void liberaLeitor(tLeitor* leitor) { delete leitor; }

// Bytes already in the buffer have left the socket and poll cannot see them, so they are checked
// first.
bool leitorTemDados(tLeitor* leitor) {
    return leitor && !leitor->estragado && (leitor->posicao < leitor->contagem || temDados(leitor->socket));
}

namespace {
// Reabastece o buffer quando ele acabou; falso quando a conexão terminou.
bool abastece(tLeitor* l) {
    if (l->estragado) return false;
    if (l->posicao < l->contagem) return true;
    l->posicao = 0;
    l->contagem = recebe(l->socket, l->buffer.get(), l->capacidade);
    return l->contagem > 0;
}
}  // namespace

bool leByte(tLeitor* leitor, uint8_t& byte) {
    byte = 0;
    if (!leitor || !abastece(leitor)) return false;
    byte = leitor->buffer[leitor->posicao++];
    return true;
}

// Returns fewer than n bytes only when the reader is null or spoiled, or the connection ends. With
// 4 bytes buffered and n = 10, it copies 4, refills and copies up to 6 more.
int32_t leBytes(tLeitor* leitor, uint8_t* destino, int32_t n) {
    int32_t lidos = 0;
    while (lidos < n && leitor && abastece(leitor)) {
        int32_t k = std::min(n - lidos, leitor->contagem - leitor->posicao);
        std::memcpy(destino + lidos, leitor->buffer.get() + leitor->posicao, static_cast<size_t>(k));
        leitor->posicao += k;
        lidos += k;
    }
    return lidos;
}

// esperasMaximas counts waits of up to 100 ms, and 0 means no limit. A line counts only once its
// LF arrives, so text cut off by the end of the connection returns false.
bool leLinhaLimitada(tLeitor* leitor, std::string& linha, int esperasMaximas, size_t tamanhoMaximo) {
    linha.clear();
    if (!leitor) return false;
    int esperas = 0;  // conta a linha inteira, não recomeça a cada byte
    for (;;) {
        while (!leitorTemDados(leitor)) {
            if (leitor->estragado || !esperaSocket(leitor->socket, false, 100)) return false;
            ++esperas;
            if (esperasMaximas != 0 && esperas > esperasMaximas) return false;
        }
        uint8_t b;
        if (!leByte(leitor, b)) return false;
        linha += static_cast<char>(b);
        if (b == '\n') {
            linha.pop_back();
            if (!linha.empty() && linha.back() == '\r') linha.pop_back();
            // The limit applies to the content without its ending: with a maximum of 5, "12345"
            // plus CR LF passes, while "123456" plus LF falls through to the block below.
            if (linha.size() <= tamanhoMaximo) return true;
        }
        // cabe ainda o conteúdo máximo e um CR antes do LF
        if (b == '\n' || linha.size() > tamanhoMaximo + 1) {
            // The rest of the long line is still to come and would be taken for a new one, so the
            // reader refuses every later read.
            leitor->estragado = true;
            linha.clear();
            linha.shrink_to_fit();
            return false;
        }
    }
}

bool leLinha(tLeitor* leitor, std::string& linha, int segundosEspera) {
    // Turns seconds into 100 ms waits: 30 becomes 300. Very large values are capped because
    // multiplying them by 10 would overflow an int.
    int esperas = segundosEspera <= 0 ? 0 : (segundosEspera > 100000000 ? 1000000000 : segundosEspera * 10);
    // Remembering the earlier state makes the warning come only from the call that spoiled the
    // reader, not from those after it.
    bool estragadoAntes = leitor && leitor->estragado;
    if (leLinhaLimitada(leitor, linha, esperas, tamanhoMaximoLinha)) return true;
    if (leitor && leitor->estragado && !estragadoAntes) {
        registra("rede", "linha recebida maior que o limite");
        if (const AvisosRede* avisos = avisosRede()) avisos->aviso(textoLinhaLonga);
    }
    return false;
}

// The result says whether to go on, not whether the socket is ready: false comes only from the
// vigia, so callers must test the socket again. A negative socket makes it a plain pause.
bool esperaSocket(int32_t socket, bool escrita, int ms) {
    if (socket < 0) {
        esperaMs(ms);
    } else {
        pollfd p{socket, static_cast<short>(escrita ? POLLOUT : POLLIN), 0};
        poll(&p, 1, ms);
        processaMensagens();
    }
    return !vigiaAtual || vigiaAtual();
}

std::string enderecoSocket(int32_t socket, bool remoto) {
    if (socket < 0) return {};
    sockaddr_storage e{};
    socklen_t t = sizeof e;
    auto* p = reinterpret_cast<sockaddr*>(&e);
    if ((remoto ? getpeername(socket, p, &t) : getsockname(socket, p, &t)) != 0) return {};
    char texto[INET6_ADDRSTRLEN] = "";
    if (e.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&e)->sin_addr, texto, sizeof texto);
    } else if (e.ss_family == AF_INET6) {
        auto* e6 = reinterpret_cast<sockaddr_in6*>(&e);
        // An IPv4 peer on an IPv6 socket appears as a mapped address whose last four of sixteen
        // bytes are the IPv4 one, so it is printed in the usual dotted form.
        if (IN6_IS_ADDR_V4MAPPED(&e6->sin6_addr)) inet_ntop(AF_INET, e6->sin6_addr.s6_addr + 12, texto, sizeof texto);
        else inet_ntop(AF_INET6, &e6->sin6_addr, texto, sizeof texto);
    }
    return texto;
}
