// ovSapi5: a voz do lugar do SAPI 5, pelo Speech Dispatcher.
#include "speech/ovSapi5.h"

#include <libspeechd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/eventos/eventos.h"
#include "platform/laco/laco.h"
#include "platform/perfil/perfil.h"
#include "platform/registro/registro.h"
#include "platform/relogio/relogio.h"
#include "platform/saida/saida.h"
#include "platform/teclas/teclas.h"
#include "platform/texto/texto.h"
#include "speech/ovwav.h"
#include "speech/tons.h"

namespace {

int64_t agoraNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
constexpr int64_t nsPorMs = 1000000;

EventosVoz eventosVoz[2];
PrazosVoz prazos;

// As notificações chegam pela linha de eventos da libspeechd: só marcam.
template <int N>
void aoEvento(size_t mensagem, size_t, SPDNotificationType tipo) {
    EventosVoz& e = eventosVoz[N];
    int id = static_cast<int>(mensagem);
    int64_t t = agoraNs();
    // as contas e o instante antes da marca do id: quem vê a marca vê também as contas
    if (tipo == SPD_EVENT_BEGIN) {
        e.instanteInicio = t;
        ++e.inicios;
        e.ultimoInicio = id;
    } else if (tipo == SPD_EVENT_END || tipo == SPD_EVENT_CANCEL) {
        e.instanteFim = t;
        ++(tipo == SPD_EVENT_END ? e.fins : e.cancelamentos);
        int antes = e.ultimoFim.load();
        while (antes < id && !e.ultimoFim.compare_exchange_weak(antes, id)) {
        }
    }
}
const SPDCallback avisos[2] = {aoEvento<0>, aoEvento<1>};

std::string minusculas(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

// As vozes de português do servidor, as do Brasil primeiro.
std::vector<std::string> vozesPortugues(SPDVoice** lista) {
    std::vector<std::string> brasil, outras;
    for (int i = 0; lista && lista[i]; ++i) {
        if (!lista[i]->name || !lista[i]->language) continue;
        std::string l = minusculas(lista[i]->language);
        if (l == "pt-br" || l == "pt_br") brasil.push_back(lista[i]->name);
        else if (l == "pt" || l.rfind("pt-", 0) == 0 || l.rfind("pt_", 0) == 0) outras.push_back(lista[i]->name);
    }
    brasil.insert(brasil.end(), outras.begin(), outras.end());
    return brasil;
}

// As vozes de português de cada servidor, pedidas uma vez por processo.
std::mutex travaListas;
std::vector<std::pair<std::string, std::vector<std::string>>> listas;

bool listaGuardada(const std::string& onde, std::vector<std::string>& pt) {
    std::lock_guard<std::mutex> g(travaListas);
    for (const auto& [servidor, vozes] : listas)
        if (servidor == onde && !vozes.empty()) {
            pt = vozes;
            return true;
        }
    return false;
}

void guardaLista(const std::string& onde, const std::vector<std::string>& pt) {
    std::lock_guard<std::mutex> g(travaListas);
    listas.emplace_back(onde, pt);
}

std::string descreve(const SPDConnectionAddress* e) {
    if (e->method == SPD_METHOD_INET_SOCKET)
        return std::string(e->inet_socket_host ? e->inet_socket_host : "?") + ":" + std::to_string(e->inet_socket_port);
    return e->unix_socket_name ? e->unix_socket_name : "?";
}

// Um soquete Unix onde ninguém escuta é visto aqui, antes da libspeechd (que,
// sem servidor, perde a memória da mensagem de erro).
bool soqueteAtende(const SPDConnectionAddress* e) {
    if (e->method != SPD_METHOD_UNIX_SOCKET || !e->unix_socket_name) return true;
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    if (std::strlen(e->unix_socket_name) >= sizeof a.sun_path) return true;  // a libspeechd decide
    std::strcpy(a.sun_path, e->unix_socket_name);
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return true;
    bool atende = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    return atende;
}

void ignoraSigpipe() {
    // a libspeechd escreve no soquete sem MSG_NOSIGNAL: um servidor que caiu não derruba o programa
    static bool feito = false;
    if (!feito) {
        std::signal(SIGPIPE, SIG_IGN);
        feito = true;
    }
}

}  // namespace

PrazosVoz& prazosVoz() { return prazos; }

void EventosVoz::zera() {
    inicios = fins = cancelamentos = 0;
    ultimoInicio = ultimoFim = 0;
    instanteInicio = instanteFim = 0;
}

// --- a conexão e a sua linha ------------------------------------------------------------

struct ClienteFala::Conexao {
    struct Pedido {
        enum Tipo { falar, cancelar, fechar } tipo;
        std::string texto;
    };
    // dados do início (a linha do cliente só lê)
    std::string nomeConexao;
    int indice = 0, voz = 0, taxa = 0, tom = 0;
    PrazosVoz prazos;
    // entre as linhas, sob m
    std::mutex m;
    std::condition_variable cv;
    std::deque<Pedido> fila;
    bool dizendo = false;  // um spd_say em curso
    std::string motivo, onde, escolhida;
    std::vector<std::string> vozesPt;
    // estado: 0 partindo, 1 pronta, 2 não partiu, 3 fechada
    std::atomic<int> estado{0};
    std::atomic<bool> perdida{false}, abandonada{false};
    std::atomic<int64_t> prazo{0};  // ns em que vence a chamada em curso (0: nenhuma)
    std::atomic<int> ultimoId{0};
    std::atomic<int64_t> instanteId{0};
    std::atomic<int> falhasFala{0};

    // Roda uma chamada que espera o servidor, com o prazo à vista da linha principal.
    template <class F>
    void chama(int ms, F f) {
        prazo = agoraNs() + ms * nsPorMs;
        f();
        prazo = 0;
    }
    void termina(int novoEstado, const std::string& porque = {}) {
        {
            std::lock_guard<std::mutex> g(m);
            if (!porque.empty()) motivo = porque;
        }
        estado = novoEstado;
    }
};

namespace {

bool caiu(SPDConnection* c) { return c->stream == nullptr; }

void trabalha(std::shared_ptr<ClienteFala::Conexao> k) {
    using Pedido = ClienteFala::Conexao::Pedido;
    char* erro = nullptr;
    SPDConnectionAddress* endereco = spd_get_default_address(&erro);
    if (!endereco) {
        std::free(erro);
        k->termina(2, "SPEECHD_ADDRESS n\xE3o \xE9 um endere\xE7o do Speech Dispatcher");
        return;
    }
    {
        std::lock_guard<std::mutex> g(k->m);
        k->onde = utf8ParaAnsiAproximado(descreve(endereco));
    }
    // o servidor da sessão é posto em pé como o leitor de tela faz; um endereço dado não
    const int autoinicia = std::getenv("SPEECHD_ADDRESS") ? 0 : 1;
    if (!autoinicia && !soqueteAtende(endereco)) {
        SPDConnectionAddress__free(endereco);
        k->termina(2, "nenhum servidor de fala em " + k->onde);
        return;
    }
    SPDConnection* c = nullptr;
    k->chama(k->prazos.conexao, [&] {
        c = spd_open2("sintoniza", k->nomeConexao.c_str(), nullptr, SPD_MODE_THREADED, endereco, autoinicia, &erro);
    });
    SPDConnectionAddress__free(endereco);
    std::free(erro);
    auto fecha = [&](int estado, const std::string& porque) {
        if (c) spd_close(c);
        k->termina(estado, porque);
    };
    if (k->abandonada) return fecha(3, "");
    if (!c) return fecha(2, "nenhum servidor de fala em " + k->onde);

    c->callback_begin = c->callback_end = c->callback_cancel = avisos[k->indice];
    bool ok = true;
    k->chama(k->prazos.resposta, [&] {
        ok = spd_set_notification_on(c, SPD_BEGIN) == 0 && spd_set_notification_on(c, SPD_END) == 0 &&
             spd_set_notification_on(c, SPD_CANCEL) == 0 && spd_set_language(c, "pt-BR") == 0;
    });
    if (k->abandonada) return fecha(3, "");
    if (!ok) return fecha(2, "o servidor de fala em " + k->onde + " recusou os avisos ou o pt-BR");

    int voz = k->voz, taxa = k->taxa;
    std::string escolhida = "a do servidor para pt-BR";
    if (voz >= 2) {
        // só um número de voz além do primeiro pede a lista (segundos, com as variantes do
        // espeak-ng); ela fica guardada para os reinícios (a troca de velocidade no editor)
        std::vector<std::string> pt;
        if (!listaGuardada(k->onde, pt)) {
            SPDVoice** lista = nullptr;
            k->chama(k->prazos.lista, [&] { lista = spd_list_synthesis_voices(c); });
            pt = vozesPortugues(lista);
            if (lista) free_spd_voices(lista);
            if (k->abandonada) return fecha(3, "");
            guardaLista(k->onde, pt);
        }
        if (pt.empty()) return fecha(2, "o servidor de fala n\xE3o tem voz de portugu\xEAs");
        if (static_cast<size_t>(voz) > pt.size()) {
            voz = 1;
            taxa = 0;  // voz além da lista: a primeira, na velocidade normal
        }
        escolhida = pt[static_cast<size_t>(voz) - 1];
        k->chama(k->prazos.resposta, [&] { ok = spd_set_synthesis_voice(c, escolhida.c_str()) == 0; });
        if (k->abandonada) return fecha(3, "");
        if (!ok) return fecha(2, "o servidor de fala recusou a voz " + utf8ParaAnsiAproximado(escolhida));
        std::lock_guard<std::mutex> g(k->m);
        k->vozesPt = std::move(pt);
    } else if (voz < 1) {
        taxa = 0;  // sem número de voz: a primeira, na velocidade normal
    }
    // -10..10 nas faixas do servidor (-100..100); 0 e o que fica fora: o que o servidor já usa
    k->chama(k->prazos.resposta, [&] {
        if (taxa != 0 && taxa >= -10 && taxa <= 10) spd_set_voice_rate(c, taxa * 10);
        if (k->tom != 0 && k->tom >= -10 && k->tom <= 10) spd_set_voice_pitch(c, k->tom * 10);
    });
    if (k->abandonada) return fecha(3, "");
    {
        std::lock_guard<std::mutex> g(k->m);
        k->escolhida = escolhida;
    }
    k->estado = 1;

    for (;;) {
        Pedido p;
        {
            std::unique_lock<std::mutex> l(k->m);
            k->cv.wait(l, [&] { return !k->fila.empty() || k->abandonada; });
            if (k->abandonada) break;
            p = std::move(k->fila.front());
            k->fila.pop_front();
            k->dizendo = p.tipo == Pedido::falar;
        }
        if (p.tipo == Pedido::fechar) break;
        int id = 0;
        if (p.tipo == Pedido::falar) {
            k->chama(k->prazos.resposta, [&] { id = spd_say(c, SPD_TEXT, p.texto.c_str()); });
            if (id > 0) {
                k->instanteId = agoraNs();
                k->ultimoId = id;
            } else {
                ++k->falhasFala;
            }
            std::lock_guard<std::mutex> g(k->m);
            k->dizendo = false;
        } else {
            k->chama(k->prazos.resposta, [&] { spd_cancel(c); });
        }
        if (k->abandonada) break;
        if (caiu(c)) {
            k->termina(1, "a conex\xE3o com o servidor de fala caiu");
            k->perdida = true;
            break;
        }
    }
    spd_close(c);
    if (!k->perdida) k->estado = 3;
}

}  // namespace

// --- o cliente, na linha principal ------------------------------------------------------

namespace {
// No fim do programa: o servidor continua falando o que já recebeu (a última
// mensagem soa inteira), mas um cancelamento ainda na fila precisa chegar lá.
std::vector<ClienteFala*> clientesAbertos;
void fechaNoFim() {
    for (ClienteFala* c : clientesAbertos) c->fecha();
}
}  // namespace


ClienteFala::ClienteFala(const char* nomeConexao, const char* nomeTipo, int indice)
    : nomeConexao_(nomeConexao), nomeTipo_(nomeTipo), indice_(indice) {}

// No fim do processo a linha do cliente fica onde está (esperando pedidos):
// fechar a conexão enquanto o processo se desfaz não ganha nada.
ClienteFala::~ClienteFala() = default;

EventosVoz& ClienteFala::eventos() const { return eventosVoz[indice_]; }

bool ClienteFala::inicia(int voz, int velocidade, int tom, const std::string& arquivo) {
    termina();
    std::string rotulo = std::string("tipo ") + nomeTipo_ + " (Speech Dispatcher)";
    if (!arquivo.empty()) {
        registra("voz", rotulo + " n\xE3o partiu: o servidor de fala n\xE3o grava em arquivo");
        return false;
    }
    ignoraSigpipe();
    eventos().zera();
    perdaRegistrada_ = false;
    idEncerrado_ = 0;
    cancelando_ = false;
    auto k = std::make_shared<Conexao>();
    k->nomeConexao = nomeConexao_;
    k->indice = indice_;
    k->voz = voz;
    k->taxa = velocidade;
    k->tom = tom;
    k->prazos = prazos;
    std::thread(trabalha, k).detach();
    while (k->estado == 0) {
        int64_t p = k->prazo;
        if (p != 0 && agoraNs() > p) {
            k->abandonada = true;
            k->cv.notify_one();
            std::lock_guard<std::mutex> g(k->m);
            registra("voz", rotulo + " n\xE3o partiu: o servidor de fala em " + k->onde + " n\xE3o respondeu");
            return false;
        }
        esperaMs(2);
    }
    std::lock_guard<std::mutex> g(k->m);
    if (k->estado != 1) {
        registra("voz", rotulo + " n\xE3o partiu: " + k->motivo);
        return false;
    }
    con_ = k;
    if (std::find(clientesAbertos.begin(), clientesAbertos.end(), this) == clientesAbertos.end()) {
        if (clientesAbertos.empty()) aoTerminar(fechaNoFim);
        clientesAbertos.push_back(this);
    }
    escolhida_ = k->escolhida;
    vozesPt_ = k->vozesPt;
    registra("voz", rotulo + " em " + k->onde + ", voz " + utf8ParaAnsiAproximado(escolhida_));
    return true;
}

void ClienteFala::fala(std::string_view texto) {
    if (!con_ || perdido()) return;
    std::string t = texto.empty() ? std::string(" ") : std::string(texto);
    {
        std::lock_guard<std::mutex> g(con_->m);
        con_->fila.push_back({Conexao::Pedido::falar, ansiParaUtf8(t)});
    }
    con_->cv.notify_one();
    tamanhoUltima_ = t.size();
    cancelando_ = false;
}

void ClienteFala::perde(const std::string& motivo) {
    con_->abandonada = true;
    con_->perdida = true;
    con_->cv.notify_one();
    std::lock_guard<std::mutex> g(con_->m);
    con_->motivo = motivo;
}

bool ClienteFala::perdido() {
    if (!con_ || !con_->perdida) return false;
    if (!perdaRegistrada_) {
        perdaRegistrada_ = true;
        std::lock_guard<std::mutex> g(con_->m);
        registra("voz", std::string("tipo ") + nomeTipo_ + " (Speech Dispatcher) perdido: " + con_->motivo);
    }
    return true;
}

bool ClienteFala::ocupado() {
    Conexao& k = *con_;
    if (k.perdida) return false;
    int64_t agora = agoraNs();
    int64_t p = k.prazo;
    if (p != 0 && agora > p) {
        perde("o servidor de fala parou de responder");
        return false;
    }
    {
        std::lock_guard<std::mutex> g(k.m);
        if (k.dizendo) return true;
        for (const auto& pedido : k.fila)
            if (pedido.tipo == Conexao::Pedido::falar) return true;
    }
    int id = k.ultimoId;
    if (id <= 0 || id <= idEncerrado_ || eventos().ultimoFim >= id) return false;
    if (cancelando_) {
        if (agora - instanteParada_ > k.prazos.cancela * nsPorMs) {
            idEncerrado_ = id;  // o aviso de cancelamento não veio: dá por parada
            return false;
        }
        return true;
    }
    int64_t desde = k.instanteId;
    if (eventos().ultimoInicio == id) {
        desde = std::max(desde, eventos().instanteInicio.load());
    } else if (agora - desde > k.prazos.inicio * nsPorMs) {
        // um servidor sem saída de som aceita a fala e nunca começa (nem avisa o fim)
        perde("o servidor de fala n\xE3o come\xE7ou a falar em " + std::to_string(k.prazos.inicio / 1000) + " s");
        return false;
    }
    int64_t limite = k.prazos.fimBase + static_cast<int64_t>(k.prazos.fimPorLetra) * static_cast<int64_t>(tamanhoUltima_);
    if (agora - desde > limite * nsPorMs) {
        registra("voz", "o fim da fala n\xE3o veio em " + std::to_string(limite / 1000) + " s: dada por terminada");
        idEncerrado_ = id;
        para();
        cancelando_ = false;
        return false;
    }
    return true;
}

bool ClienteFala::falando() {
    if (!con_) return false;
    if (con_->falhasFala > 0) {
        // uma fala que o servidor não aceitou soa um bip curto
        con_->falhasFala = 0;
        static const std::vector<uint8_t> somBip = imagemBip();
        RegistroCalado calado;
        tocaWavMemoria(somBip.data(), somBip.size());
    }
    if (!ocupado()) return false;
    // espera o fim até 20 ms, olhando as marcas das notificações
    for (int i = 0; i < 10; ++i) {
        if (teclaPronta()) break;  // quem chamou vê a tecla e para
        dormeMs(2);
        if (!ocupado()) return false;
    }
    if (perfil.acordaSapi5) postaMensagem(msgSapi5);
    return true;
}

void ClienteFala::para() {
    if (!con_ || con_->perdida) return;
    {
        std::lock_guard<std::mutex> g(con_->m);
        // o que ainda não foi ao servidor cai; o que foi, é cancelado lá
        std::erase_if(con_->fila, [](const Conexao::Pedido& p) { return p.tipo == Conexao::Pedido::falar; });
        con_->fila.push_back({Conexao::Pedido::cancelar, {}});
    }
    con_->cv.notify_one();
    instanteParada_ = agoraNs();
    cancelando_ = true;
}

void ClienteFala::termina() {
    if (!con_) return;
    // espera, com prazo, a fala acabar
    while (!con_->perdida && ocupado()) esperaMs(20);
    fecha();
}

// Fecha a conexão depois de entregar o que está na fila (um cancelamento
// pedido pela tecla chega ao servidor), sem esperar a fala acabar.
void ClienteFala::fecha() {
    if (!con_) return;
    auto k = con_;
    con_.reset();
    {
        std::lock_guard<std::mutex> g(k->m);
        k->fila.push_back({Conexao::Pedido::fechar, {}});
    }
    k->cv.notify_one();
    int64_t limite = agoraNs() + k->prazos.resposta * nsPorMs;
    while (k->estado != 3 && !k->perdida && agoraNs() < limite) dormeMs(2);
    if (k->estado != 3) {
        k->abandonada = true;
        k->cv.notify_one();
    }
}

// --- o lugar do SAPI 5 ------------------------------------------------------------------

namespace ovSapi5 {

ClienteFala& cliente() {
    static ClienteFala c("sapi5", "5", 0);
    return c;
}

bool iniciaVoz(int voz, int velocidade, int tom, const std::string& arquivo) {
    return cliente().inicia(voz, velocidade, tom, arquivo);
}
void falaVoz(std::string_view texto) { cliente().fala(texto); }
bool falandoVoz(int) { return cliente().falando(); }
void paraVoz() { cliente().para(); }
void terminaVoz() { cliente().termina(); }
bool vozPerdida() { return cliente().perdido(); }

}  // namespace ovSapi5
