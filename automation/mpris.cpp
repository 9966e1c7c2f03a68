// mpris: o tocador MPRIS 2 da rádio. A linha do GLib responde às leituras
// pelo retrato (sob a trava) e avisa as mudanças com PropertiesChanged; os
// métodos e a escrita do volume viram msgMpris, tratada na linha principal.
#include "automation/mpris.h"

#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "automation/estacoesSalvas.h"
#include "automation/radio.h"
#include "automation/radioFalada.h"
#include "console/OvCrt.h"
#include "platform/eventos/eventos.h"
#include "platform/registro/registro.h"
#include "platform/saida/saida.h"
#include "platform/texto/texto.h"

namespace {

// Both interfaces are registered on this same path, as MPRIS requires.
constexpr const char* caminhoObjeto = "/org/mpris/MediaPlayer2";
constexpr const char* interfaceRaiz = "org.mpris.MediaPlayer2";
constexpr const char* interfaceTocador = "org.mpris.MediaPlayer2.Player";
constexpr const char* entradaDesktop = "br.sintoniza.Sintoniza";  // pacote/br.sintoniza.Sintoniza.desktop
// The path MPRIS reserves for the absence of a track; metadados uses it when faixa is 0.
constexpr const char* semFaixa = "/org/mpris/MediaPlayer2/TrackList/NoTrack";
// Without a queue the bus refuses at once when the name is taken, which lets pedeNome go on to its
// second name.
constexpr guint32 nomeSemFila = 4;         // DBUS_NAME_FLAG_DO_NOT_QUEUE
constexpr guint32 nomeObtidoPrimeiro = 1;  // DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER

// GDBus checks calls against this description before reaching the handlers, so escreveProp can
// read Volume as a double without testing its type. The two interfaces are registered by their
// position here.
const char descricao[] =
    "<node>"
    " <interface name='org.mpris.MediaPlayer2'>"
    "  <method name='Raise'/><method name='Quit'/>"
    "  <property name='CanQuit' type='b' access='read'/>"
    "  <property name='CanRaise' type='b' access='read'/>"
    "  <property name='HasTrackList' type='b' access='read'/>"
    "  <property name='Identity' type='s' access='read'/>"
    "  <property name='DesktopEntry' type='s' access='read'/>"
    "  <property name='SupportedUriSchemes' type='as' access='read'/>"
    "  <property name='SupportedMimeTypes' type='as' access='read'/>"
    " </interface>"
    " <interface name='org.mpris.MediaPlayer2.Player'>"
    "  <method name='Next'/><method name='Previous'/><method name='Pause'/><method name='PlayPause'/>"
    "  <method name='Stop'/><method name='Play'/>"
    "  <method name='Seek'><arg direction='in' name='Offset' type='x'/></method>"
    "  <method name='SetPosition'><arg direction='in' name='TrackId' type='o'/>"
    "   <arg direction='in' name='Position' type='x'/></method>"
    "  <method name='OpenUri'><arg direction='in' name='Uri' type='s'/></method>"
    "  <signal name='Seeked'><arg name='Position' type='x'/></signal>"
    "  <property name='PlaybackStatus' type='s' access='read'/>"
    "  <property name='Rate' type='d' access='readwrite'/>"
    "  <property name='Metadata' type='a{sv}' access='read'/>"
    "  <property name='Volume' type='d' access='readwrite'/>"
    "  <property name='Position' type='x' access='read'/>"
    "  <property name='MinimumRate' type='d' access='read'/>"
    "  <property name='MaximumRate' type='d' access='read'/>"
    "  <property name='CanGoNext' type='b' access='read'/>"
    "  <property name='CanGoPrevious' type='b' access='read'/>"
    "  <property name='CanPlay' type='b' access='read'/>"
    "  <property name='CanPause' type='b' access='read'/>"
    "  <property name='CanSeek' type='b' access='read'/>"
    "  <property name='CanControl' type='b' access='read'/>"
    " </interface>"
    "</node>";

// O que a linha principal faz por um pedido (o "a" de msgMpris).
enum AcaoMpris : intptr_t { acaoTocar = 1, acaoPausar, acaoAlternar, acaoParar, acaoVolume };
// Messages carry integers, so the volume travels multiplied by this: 0.35 is posted as 3500 and
// divided back in trataPedido.
constexpr double escalaVolume = 10000;  // o "b" de msgMpris: o volume em décimos de milésimo

// A rádio como o barramento a vê; textos em UTF-8.
struct Retrato {
    std::string estado = "Stopped";
    int faixa = 0;  // 0: nenhuma estação
    std::string titulo, artista;
    double volume = 1;
    // Compares just what goes into Metadata; state and volume are properties of their own. The
    // track number makes two stations with equal texts count as different.
    bool mesmosMetadados(const Retrato& r) const {
        return faixa == r.faixa && titulo == r.titulo && artista == r.artista;
    }
};

std::mutex trava;
// Written by the main thread and read by the GLib one. Readers copy it under the lock and build
// their replies from the copy, so the lock is held briefly.
Retrato retrato;          // sob a trava
std::string nomeObtido;   // sob a trava
std::string semBarramento;  // sob a trava: por que não há MPRIS (vazio: há, ou ainda não se sabe)

// --- linha principal ---
bool iniciado = false;
// Kept apart from iniciado because fimMpris clears that one, and a later start must not register
// fimMpris with aoTerminar again.
bool fimRegistrado = false;
int acompanhante = 0;
// Not reset by fimMpris, so a restart does not reuse track numbers.
int contadorFaixas = 0;
bool tinhaFaixa = false;
std::string enderecoDaFaixa;
std::thread linhaGlib;

// --- as duas linhas: criados e destruídos pela principal, com a do GLib parada ---
GMainContext* contexto = nullptr;
GMainLoop* laco = nullptr;
GCancellable* cancelamento = nullptr;  // solta a conexão e os pedidos presos (um barramento mudo)
std::atomic<bool> parando{false};
// Joins changes that come close together: while one announcement is waiting, others do not
// schedule another.
std::atomic<bool> emissaoPendente{false};

// --- linha do GLib ---
GDBusConnection* conexao = nullptr;
// The last state announced, against which emiteMudancas looks for differences.
Retrato emitido;

std::string utf8(const std::string& ansiTexto) {
    std::string s = ansiParaUtf8(ansiTexto);
    // D-Bus strings must be valid UTF-8, and GVariant refuses others; text that fails the test is
    // repaired instead of being dropped.
    if (g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr)) return s;
    gchar* v = g_utf8_make_valid(s.data(), static_cast<gssize>(s.size()));
    std::string r = v;
    g_free(v);
    return r;
}

// O endereço do barramento de sessão, sem o autolaunch do GLib (que partiria
// um dbus-daemon que ficaria para trás); vazio quando não há.
std::string enderecoSessao() {
    const char* e = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (e && *e) return e;
    const char* r = std::getenv("XDG_RUNTIME_DIR");
    if (!r || !*r) return {};
    std::string soquete = std::string(r) + "/bus";
    struct stat st {};
    // The fallback is taken only if a socket really exists there. With XDG_RUNTIME_DIR at
    // /run/user/1000, the result is unix:path=/run/user/1000/bus.
    if (stat(soquete.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return {};
    // Some characters, such as commas and semicolons, separate parts of a D-Bus address, so the
    // path has to be escaped.
    gchar* v = g_dbus_address_escape_value(soquete.c_str());
    std::string endereco = std::string("unix:path=") + v;
    g_free(v);
    return endereco;
}

// --- o retrato (linha principal) ---------------------------------------------------------

Retrato leRetrato() {
    // Besides reading the radio, this advances the track counter, so it belongs to the main thread
    // alone and its calls are not free of effect.
    Retrato r;
    EstadoRadio estado = estadoRadio();
    r.estado = estado == EstadoRadio::tocando ? "Playing" : estado == EstadoRadio::pausada ? "Paused" : "Stopped";
    const EstacaoRadio& e = estacaoTocando();
    // A stopped radio still has a track while its station's address is known.
    bool temFaixa = estado != EstadoRadio::parada || !e.endereco.empty();
    // The number changes with the address, or when a track appears after there was none; a new
    // title keeps it. Playing A, then B, then A again gives three different numbers, while pausing
    // A changes nothing.
    if (temFaixa && (!tinhaFaixa || e.endereco != enderecoDaFaixa)) ++contadorFaixas;
    tinhaFaixa = temFaixa;
    enderecoDaFaixa = e.endereco;
    if (temFaixa) {
        r.faixa = contadorFaixas;
        r.artista = utf8(e.nome.empty() ? emissoraRadio() : e.nome);
        // Until the station sends a title, its name fills both fields.
        r.titulo = tituloRadio().empty() ? r.artista : utf8(tituloRadio());
    }
    r.volume = volumeRadio();
    return r;
}

gboolean emiteMudancas(gpointer);

// Põe uma função na linha do GLib. Uma fonte própria, e não
// g_main_context_invoke: esta nunca roda na linha de quem chama, mesmo antes
// de a linha do GLib tomar o contexto.
void agenda(GSourceFunc funcao) {
    GSource* s = g_idle_source_new();
    // Idle sources start with a lower priority, which would let bus traffic hold back the
    // announcements and the stop request.
    g_source_set_priority(s, G_PRIORITY_DEFAULT);
    g_source_set_callback(s, funcao, nullptr, nullptr);
    g_source_attach(s, contexto);
    // The context keeps its own reference from the attach on. The scheduled functions return
    // G_SOURCE_REMOVE, so each source runs once and is released.
    g_source_unref(s);
}

// Sem barramento, o registro diz por quê na primeira mudança da rádio (e não
// na partida, que fica como era); daí em diante ninguém acompanha.
bool disseSemBarramento() {
    std::string motivo;
    {
        // The reason is copied under the lock and logged outside it, because the GLib thread may
        // be writing it.
        std::lock_guard<std::mutex> g(trava);
        motivo = semBarramento;
    }
    if (motivo.empty()) return false;
    registra("mpris", motivo);
    deixaDeAcompanhar(acompanhante);
    acompanhante = 0;
    return true;
}

void aoMudarRadio() {
    if (disseSemBarramento()) return;
    // Read before taking the lock: the radio's state belongs to this thread, and just the exchange
    // of the snapshot needs protection.
    Retrato r = leRetrato();
    {
        std::lock_guard<std::mutex> g(trava);
        retrato = std::move(r);
    }
    // The snapshot is stored before this test, so an announcement already waiting will pick up the
    // newest values by itself.
    if (!emissaoPendente.exchange(true)) agenda(emiteMudancas);
}

// Play: retoma a pausada; parada, toca a rádio recente mais nova (se houver).
void toca() {
    // A radio that is already playing falls through both cases, and Play does nothing.
    EstadoRadio estado = estadoRadio();
    if (estado == EstadoRadio::pausada) {
        retomaRadio();
    } else if (estado == EstadoRadio::parada) {
        const std::vector<EstacaoSalva>& lista = recentes();
        if (lista.empty()) return;
        EstacaoRadio e{lista.front().nome, lista.front().endereco, lista.front().uuid};
        tocaEstacaoFalada(e);
    }
}

// Runs on the main thread, where the radio's state is looked up when the request is handled and
// not when it reached the bus. The valor argument matters just for the volume.
void trataPedido(intptr_t acao, intptr_t valor) {
    switch (acao) {
        case acaoTocar: toca(); break;
        case acaoPausar:
            if (estadoRadio() == EstadoRadio::tocando) pausaRadio();
            break;
        // A paused radio resumes and a stopped one starts the newest recent station, both through
        // toca.
        case acaoAlternar:
            if (estadoRadio() == EstadoRadio::tocando) pausaRadio();
            else toca();
            break;
        case acaoParar: paraRadio(); break;
        // Returns without touching the window title, since the volume does not change which
        // station plays.
        case acaoVolume: defineVolumeRadio(static_cast<double>(valor) / escalaVolume); return;
        default: return;
    }
    // o título da janela leva o nome da estação só enquanto ela toca
    defineTituloExtra(nomeTocando());
}

// --- a linha do GLib -----------------------------------------------------------------

GVariant* metadados(const Retrato& r) {
    // The result is a floating GVariant, taken over by the container or reply that receives it, so
    // callers do not release it.
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("a{sv}"));
    // The track id must be an object path, not a plain string: track 3 becomes
    // /br/sintoniza/estacao/3.
    std::string faixa = r.faixa ? "/br/sintoniza/estacao/" + std::to_string(r.faixa) : semFaixa;
    g_variant_builder_add(&b, "{sv}", "mpris:trackid", g_variant_new_object_path(faixa.c_str()));
    if (r.faixa) {
        if (!r.titulo.empty()) g_variant_builder_add(&b, "{sv}", "xesam:title", g_variant_new_string(r.titulo.c_str()));
        if (!r.artista.empty()) {
            // MPRIS defines the artist as a list of strings, so even a single name goes in a
            // null-terminated array.
            const char* artistas[] = {r.artista.c_str(), nullptr};
            g_variant_builder_add(&b, "{sv}", "xesam:artist", g_variant_new_strv(artistas, -1));
        }
    }
    return g_variant_builder_end(&b);
}

// PropertiesChanged com o que mudou desde o último aviso.
gboolean emiteMudancas(gpointer) {
    // Cleared before the snapshot is read. A change that lands after the copy then schedules a new
    // announcement; clearing it at the end could lose that change.
    emissaoPendente = false;
    // An announcement left over from the shutdown runs after the connection has been released and
    // ends here.
    if (!conexao) return G_SOURCE_REMOVE;
    Retrato r;
    {
        std::lock_guard<std::mutex> g(trava);
        r = retrato;
    }
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("a{sv}"));
    bool mudou = false;
    if (r.estado != emitido.estado) {
        g_variant_builder_add(&b, "{sv}", "PlaybackStatus", g_variant_new_string(r.estado.c_str()));
        mudou = true;
    }
    if (!r.mesmosMetadados(emitido)) {
        g_variant_builder_add(&b, "{sv}", "Metadata", metadados(r));
        mudou = true;
    }
    if (r.volume != emitido.volume) {
        g_variant_builder_add(&b, "{sv}", "Volume", g_variant_new_double(r.volume));
        mudou = true;
    }
    emitido = std::move(r);
    if (!mudou) {
        // The builder is normally consumed by g_variant_new below; on this path nothing takes it,
        // so its memory must be released by hand.
        g_variant_builder_clear(&b);
        return G_SOURCE_REMOVE;
    }
    // The null destination broadcasts the signal to whoever listens. The last null in the tuple is
    // the empty list of invalidated properties, since the new values go along.
    g_dbus_connection_emit_signal(conexao, nullptr, caminhoObjeto, "org.freedesktop.DBus.Properties",
                                  "PropertiesChanged", g_variant_new("(sa{sv}as)", interfaceTocador, &b, nullptr),
                                  nullptr);
    return G_SOURCE_REMOVE;
}

void chamaMetodo(GDBusConnection*, const gchar*, const gchar*, const gchar* interface, const gchar* metodo,
                 GVariant*, GDBusMethodInvocation* chamada, gpointer) {
    // Runs on the GLib thread and only posts the request, answering without waiting for the main
    // thread. The reply therefore means the call was received, not that the radio has already
    // changed.
    if (std::strcmp(interface, interfaceTocador) == 0) {
        // The actions start at 1, so the zero left by an unhandled method name means nothing to
        // post.
        AcaoMpris acao = std::strcmp(metodo, "Play") == 0        ? acaoTocar
                         : std::strcmp(metodo, "Pause") == 0     ? acaoPausar
                         : std::strcmp(metodo, "PlayPause") == 0 ? acaoAlternar
                         : std::strcmp(metodo, "Stop") == 0      ? acaoParar
                                                                 : AcaoMpris{};
        // Next, Previous, Seek, SetPosition e OpenUri não fazem nada numa rádio
        if (acao) postaMensagem(msgMpris, acao, 0);
    }
    // Raise e Quit: CanRaise e CanQuit são falsos
    g_dbus_method_invocation_return_value(chamada, nullptr);
}

GVariant* vazia() { return g_variant_new_strv(nullptr, 0); }

GVariant* leProp(GDBusConnection*, const gchar*, const gchar*, const gchar* interface, const gchar* nome,
                 GError** erro, gpointer) {
    auto e = [nome](const char* n) { return std::strcmp(nome, n) == 0; };
    if (std::strcmp(interface, interfaceRaiz) == 0) {
        if (e("Identity")) return g_variant_new_string("Sintoniza");
        if (e("DesktopEntry")) return g_variant_new_string(entradaDesktop);
        if (e("CanQuit") || e("CanRaise") || e("HasTrackList")) return g_variant_new_boolean(FALSE);
        if (e("SupportedUriSchemes") || e("SupportedMimeTypes")) return vazia();
    } else {
        // With two interfaces registered, anything that is not the root one is the player. The
        // copy gives a consistent set of values while the main thread goes on changing the radio.
        Retrato r;
        {
            std::lock_guard<std::mutex> g(trava);
            r = retrato;
        }
        if (e("PlaybackStatus")) return g_variant_new_string(r.estado.c_str());
        if (e("Metadata")) return metadados(r);
        if (e("Volume")) return g_variant_new_double(r.volume);
        if (e("Rate") || e("MinimumRate") || e("MaximumRate")) return g_variant_new_double(1);
        if (e("Position")) return g_variant_new_int64(0);
        if (e("CanPlay") || e("CanPause") || e("CanControl")) return g_variant_new_boolean(TRUE);
        if (e("CanGoNext") || e("CanGoPrevious") || e("CanSeek")) return g_variant_new_boolean(FALSE);
    }
    // GDBus requires the error to be set whenever a getter returns null.
    g_set_error(erro, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "sem a propriedade %s", nome);
    return nullptr;
}

// TRUE tells GDBus that the write was accepted. The snapshot is not touched here, because it is
// filled on the main thread from the radio itself.
gboolean escreveProp(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* nome, GVariant* valor,
                     GError** erro, gpointer) {
    if (std::strcmp(nome, "Volume") == 0) {
        double v = g_variant_get_double(valor);
        // Tested before the clamp, which would let NaN through, and lround has no defined result
        // for it.
        if (std::isnan(v)) return TRUE;
        // Values out of range are brought to the nearest limit instead of being refused: 1.5
        // becomes 1 and -0.2 becomes 0.
        v = std::clamp(v, 0.0, 1.0);
        postaMensagem(msgMpris, acaoVolume, static_cast<intptr_t>(std::lround(v * escalaVolume)));
        return TRUE;
    }
    if (std::strcmp(nome, "Rate") == 0) return TRUE;  // só a velocidade normal
    g_set_error(erro, G_DBUS_ERROR, G_DBUS_ERROR_PROPERTY_READ_ONLY, "%s é só de leitura", nome);
    return FALSE;
}

// One table serves both interfaces; the handlers that need to tell them apart compare the
// interface name.
const GDBusInterfaceVTable tabela = {chamaMetodo, leProp, escreveProp, {nullptr}};

// Pede o nome no barramento, sem fila: o nosso, ou, quando outro programa
// nosso já o tem, o mesmo com .instanceN. Vazio quando nenhum deu.
std::string pedeNome() {
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        std::string nome = nomeBarramentoMpris;
        // The process id sets this name apart from that of another running copy: process 1234 asks
        // for the plain name followed by .instance1234.
        if (tentativa) nome += ".instance" + std::to_string(getpid());
        GError* erro = nullptr;
        // Blocks the GLib thread for at most five seconds, and less if fimMpris cancels it.
        GVariant* r = g_dbus_connection_call_sync(conexao, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "RequestName",
                                                  g_variant_new("(su)", nome.c_str(), nomeSemFila),
                                                  G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, cancelamento, &erro);
        // A failed call gives up at once; only a refusal by the bus leads to the second name.
        if (!r) {
            registra("mpris", "sem o nome " + nome + ": " + utf8ParaAnsiAproximado(erro ? erro->message : ""));
            if (erro) g_error_free(erro);
            return {};
        }
        guint32 resposta = 0;
        g_variant_get(r, "(u)", &resposta);
        g_variant_unref(r);
        if (resposta == nomeObtidoPrimeiro) return nome;
    }
    registra("mpris", std::string("sem o nome ") + nomeBarramentoMpris + " no barramento de sess\xE3o");
    return {};
}

// Scheduled by fimMpris, so it runs on the GLib thread, inside the loop that it ends.
gboolean paraLaco(gpointer) {
    g_main_loop_quit(laco);
    return G_SOURCE_REMOVE;
}

// The whole life of the GLib thread: connect, register the objects, ask for the name, serve until
// told to stop, and undo it all in reverse. The connection is created and released here, so no
// other thread uses it.
void rodaLinhaGlib(std::string endereco) {
    // GDBus delivers calls to the context that is the thread's default at registration. Without
    // this push they would go to the global context, which this loop does not run.
    g_main_context_push_thread_default(contexto);
    GError* erro = nullptr;
    conexao = g_dbus_connection_new_for_address_sync(
        endereco.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, cancelamento, &erro);
    if (!conexao) {
        std::string motivo = "sem barramento de sess\xE3o: " + utf8ParaAnsiAproximado(erro ? erro->message : "");
        {
            // The thread just leaves the reason and ends; the main thread logs it at the next
            // radio change, and fimMpris still joins the thread.
            std::lock_guard<std::mutex> g(trava);
            semBarramento = motivo;
        }
        if (erro) g_error_free(erro);
        g_main_context_pop_thread_default(contexto);
        return;
    }
    // Losing the session bus must not end the whole program.
    g_dbus_connection_set_exit_on_close(conexao, FALSE);
    GDBusNodeInfo* no = g_dbus_node_info_new_for_xml(descricao, nullptr);
    guint objetos[2] = {};
    {
        std::lock_guard<std::mutex> g(trava);
        // Starting from the current snapshot keeps the first announcement down to what changes
        // from here on; clients read the initial values directly.
        emitido = retrato;
    }
    for (int i = 0; i < 2; ++i) {
        // The objects exist before the name is requested, so a client that sees the name appear
        // already finds them in place.
        objetos[i] = g_dbus_connection_register_object(conexao, caminhoObjeto, no->interfaces[i], &tabela, nullptr,
                                                       nullptr, nullptr);
    }
    // o nome sai com a conexão
    if (std::string nome = pedeNome(); !nome.empty()) {
        std::lock_guard<std::mutex> g(trava);
        nomeObtido = nome;
    }
    // If the stop came during the connection or the name request, the loop is not entered. If it
    // comes just after this test, the scheduled paraLaco ends the loop as soon as it runs.
    if (!parando) g_main_loop_run(laco);
    // An id of zero is a registration that failed, with nothing to undo.
    for (guint o : objetos)
        if (o) g_dbus_connection_unregister_object(conexao, o);
    g_dbus_connection_close_sync(conexao, nullptr, nullptr);
    g_object_unref(conexao);
    // Has to be null before the pending sources are drained below, because emiteMudancas tests it.
    conexao = nullptr;
    g_dbus_node_info_unref(no);
    // o que ficou agendado (um aviso atrasado) sai com o contexto
    while (g_main_context_iteration(contexto, FALSE)) {
    }
    g_main_context_pop_thread_default(contexto);
}

}  // namespace

void iniciaMpris() {
    if (iniciado) return;
    iniciado = true;
    if (!fimRegistrado) {
        fimRegistrado = true;
        aoTerminar(fimMpris);
    }
    // Done even without a bus, since the first radio change is what makes disseSemBarramento log
    // the reason.
    acompanhante = acompanhaRadio(aoMudarRadio);
    std::string endereco = enderecoSessao();
    if (endereco.empty()) {
        std::lock_guard<std::mutex> g(trava);
        semBarramento = "sem barramento de sess\xE3o";
        return;
    }
    // Makes leRetrato give a new number to a station that was already there before this start.
    tinhaFaixa = false;
    {
        Retrato r = leRetrato();
        std::lock_guard<std::mutex> g(trava);
        retrato = std::move(r);
    }
    // Installed before the thread starts, so a request arriving right away already has a handler.
    // The context, loop and cancellable are also created first because the thread uses them
    // without a lock.
    instalaTratador(msgMpris, trataPedido);
    contexto = g_main_context_new();
    laco = g_main_loop_new(contexto, FALSE);
    cancelamento = g_cancellable_new();
    parando = false;
    linhaGlib = std::thread(rodaLinhaGlib, std::move(endereco));
}

void fimMpris() {
    if (!iniciado) return;
    iniciado = false;
    // First the sources of new work are cut: after this no radio change schedules anything on the
    // context about to be destroyed.
    if (acompanhante) deixaDeAcompanhar(acompanhante);
    acompanhante = 0;
    instalaTratador(msgMpris, nullptr);
    if (linhaGlib.joinable()) {
        // Set before the cancel and the scheduled stop, so the thread notices the end at whatever
        // point it is: connecting, asking for the name, about to enter the loop or inside it.
        parando = true;
        g_cancellable_cancel(cancelamento);
        agenda(paraLaco);
        // The objects below are released only after the thread has ended, since it uses them until
        // its last step.
        linhaGlib.join();
        g_object_unref(cancelamento);
        cancelamento = nullptr;
        g_main_loop_unref(laco);
        laco = nullptr;
        g_main_context_unref(contexto);
        contexto = nullptr;
        // If the connection failed, a scheduled announcement never ran and left this set, which
        // would silence the next start.
        emissaoPendente = false;
    }
    std::lock_guard<std::mutex> g(trava);
    retrato = {};
    nomeObtido.clear();
    semBarramento.clear();
}

std::string nomeObtidoMpris() {
    // Returns a copy made under the lock. It is empty before the bus grants a name, when none was
    // granted, and after fimMpris.
    std::lock_guard<std::mutex> g(trava);
    return nomeObtido;
}
