// midia: o tocador genérico. Cada mídia é um playbin cujo som sai por um
// appsink em amostras de 16 bits e entra num fluxo contínuo da nossa saída de
// áudio; o barramento de cada uma é lido aqui, e as falhas viram textos
// faláveis (e a próxima entrada de uma lista, antes de qualquer som).
//
// As linhas do GStreamer (midiaLinhas) só marcam átomos e postam msgMidia; o
// tratador, na linha principal, lê o barramento de cada mídia e avisa quem a
// abriu. Uma linha de relógio posta msgMidia a cada 250 ms enquanto há mídia
// aberta, para os limites de tempo (conexão e parada). A cópia dos bytes
// codificados (a gravação) é escrita pelas sondas de midiaCopia; aqui ela é
// ligada, desligada, e quem a ligou fica sabendo quando ela acaba.
#include "automation/midia.h"

#include <dlfcn.h>
#include <gst/gst.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "automation/midiaCopia.h"
#include "automation/midiaDiagnostico.h"
#include "automation/midiaLinhas.h"
#include "automation/midiaListas.h"
#include "automation/midiaTextos.h"
#include "platform/audio/audio.h"
#include "platform/eventos/eventos.h"
#include "platform/laco/laco.h"
#include "platform/registro/registro.h"
#include "platform/relogio/relogio.h"
#include "platform/texto/texto.h"

namespace {

namespace textos = textosMidia;

// --- limites -----------------------------------------------------------------------------
constexpr int limiteConexaoPadraoMs = 15000;  // do pedido de tocar até a primeira amostra
constexpr int limiteParadaPadraoMs = 10000;   // tocando, sem amostra nova
int limiteConexaoMs = limiteConexaoPadraoMs;
int limiteParadaMs = limiteParadaPadraoMs;
constexpr int intervaloRelogioMs = 250;
constexpr int limiteFonteMs = 9500;  // a fonte HTTP desiste em 10 s sem dados (midiaLinhas)

// Etiquetas e nomes do GStreamer (UTF-8, ou Latin-1 de uma rádio antiga) ->
// ANSI, sem caracteres de controle (viram brancos, como no LIMPA).
std::string ansiDeEtiqueta(const char* s) {
    std::string r;
    if (!s) return r;
    if (!utf8ParaAnsi(s, r)) r = s;
    for (char& c : r) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127) c = ' ';
    }
    return apara(r);
}

// --- as mídias (linha principal) -------------------------------------------------------------

using Modo = ModoMidia;

struct Midia {
    int id = 0;
    AoAvisoMidia aoAviso = nullptr;    // de quem abriu
    bool autoFecha = false;            // fecha no fim e numa falha
    std::vector<std::string> candidatas;  // endereços (URI) a tentar, em ordem
    size_t indice = 0;
    bool rede = false;
    bool listaTentada = false;
    GstElement* playbin = nullptr;
    uint64_t geracao = 0;              // muda a cada playbin montado
    RefCompartilhado c;
    Modo modo = Modo::parado;
    bool fim = false;
    int64_t inicioMs = 0;              // quando pediu para tocar (até a primeira amostra)
    int64_t montadaMs = 0;             // quando o playbin atual foi montado
    bool diagnosticando = false;       // a outra pergunta de uma falha está em curso
    bool avisouTocando = false;
    std::string erro;                  // ANSI
    std::string faltaPlugin;           // formato (caps) de um plugin que falta
    std::string titulo, emissora;      // ANSI
    double volume = 1.0;
    bool mudo = false;
    // a cópia dos bytes codificados: passa de um playbin ao seguinte
    std::shared_ptr<DestinoCopia> copia = std::make_shared<DestinoCopia>();
    bool copiando = false;
    AoFimCopia aoFimCopia = nullptr;
};

std::map<int, std::unique_ptr<Midia>> midias;
int proximoId = 1;
std::vector<void (*)()> limpezas;  // de quem guarda estado das mídias
bool gstPronto = false;
bool gstFalhou = false;
bool tratadorInstalado = false;

// Relógio dos limites: posta msgMidia (a = 0) enquanto houver mídia aberta.
class Relogio {
public:
    ~Relogio() { para(); }
    void inicia() {
        // A joinable thread means the clock is already running, so criaMidia can call this for
        // each new media. parar_ can be written without the lock at this point because no clock
        // thread exists yet.
        if (linha_.joinable()) return;
        parar_ = false;
        linha_ = std::thread([this] {
            std::unique_lock<std::mutex> g(trava_);
            while (!parar_) {
                // The lock is released during the wait, which lets para set the flag. There is no
                // predicate: an early wake-up at most posts one extra tick, and the flag is
                // checked again before posting.
                acordar_.wait_for(g, std::chrono::milliseconds(intervaloRelogioMs));
                if (!parar_) postaMensagem(msgMidia, 0);
            }
        });
    }
    void para() {
        {
            // The flag is set under the lock, but the lock is released before the join. Joining
            // while holding it would deadlock, since the clock thread must take it back to leave
            // its wait. When no thread is running this does nothing harmful, so repeated calls are
            // fine.
            std::lock_guard<std::mutex> g(trava_);
            parar_ = true;
        }
        acordar_.notify_all();
        if (linha_.joinable()) linha_.join();
    }

private:
    std::thread linha_;
    std::mutex trava_;
    std::condition_variable acordar_;
    bool parar_ = false;
} relogio;

void avisa(Midia& m, TipoAvisoMidia tipo, const std::string& texto) {
    if (m.aoAviso) m.aoAviso(m.id, tipo, texto);
}

void trataMensagemMidia(intptr_t a, intptr_t);

bool iniciaGst() {
    if (gstPronto) return true;
    if (gstFalhou) return false;
    // A fonte HTTP do GStreamer usa a libsoup já carregada no processo e, sem
    // nenhuma, a 3 (que o pacote do HLS traz); com a 3, o GStreamer 1.22 não diz
    // por que a conexão falhou (recusada, certificado). Carregada a 2.4 antes,
    // as falhas seguem com o motivo; com a 3 já carregada, nada muda (as duas
    // não convivem no mesmo processo).
    if (void* tres = dlopen("libsoup-3.0.so.0", RTLD_NOW | RTLD_NOLOAD)) dlclose(tres);
    else dlopen("libsoup-2.4.so.1", RTLD_NOW | RTLD_GLOBAL);  // fica carregada até o fim
    GError* e = nullptr;
    if (!gst_init_check(nullptr, nullptr, &e)) {
        registra("midia", std::string("GStreamer indispon\xEDvel: ") + (e ? e->message : ""));
        if (e) g_error_free(e);
        gstFalhou = true;
        return false;
    }
    gstPronto = true;
    if (!tratadorInstalado) {
        instalaTratador(msgMidia, trataMensagemMidia);
        tratadorInstalado = true;
    }
    return true;
}

Midia* achaPorId(int id) {
    auto it = midias.find(id);
    return it == midias.end() ? nullptr : it->second.get();
}

// --- o playbin ---------------------------------------------------------------------------------

void desmonta(Midia& m) {
    // The stream must close first. Going to the NULL state waits for the streaming threads, and
    // one of them may be blocked writing to the output; in the opposite order both sides would
    // wait for each other. It can be called again at no cost, since the stream number and the
    // playbin are cleared.
    if (m.c) {
        int f = m.c->fluxo.exchange(0);
        if (f) fechaFluxoAudio(f);  // quem escreve é solto antes de parar as linhas
    }
    if (m.playbin) {
        gst_element_set_state(m.playbin, GST_STATE_NULL);
        GstBus* bus = gst_element_get_bus(m.playbin);
        // Removing the handler also frees the reference it held to the shared state. Flushing then
        // discards messages still queued, so nothing from this playbin is handled after it is
        // gone.
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_bus_set_flushing(bus, TRUE);
        gst_object_unref(bus);
        gst_object_unref(m.playbin);
        m.playbin = nullptr;
    }
}

void abreFluxo(Midia& m) {
    // Does nothing if a stream is already open, so both monta and comeca can call it; the second
    // call gives another chance when the first could not open one. Volume and mute are applied
    // again here, which is how they survive a change of playbin.
    if (!m.c || m.c->fluxo.load()) return;
    int f = abreFluxoAudio();
    if (f) volumeFluxoAudio(f, m.mudo ? 0 : m.volume);
    m.c->fluxo = f;
}

// Monta o playbin para a candidata atual. Falso com o erro quando não dá.
bool monta(Midia& m) {
    desmonta(m);
    m.c = std::make_shared<Compartilhado>();
    m.c->id = m.id;
    m.c->copia = m.copia;
    m.faltaPlugin.clear();
    m.avisouTocando = false;
    m.fim = false;
    GstElement* pb = gst_element_factory_make("playbin", nullptr);
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    if (!pb || !sink) {
        if (pb) gst_object_unref(pb);
        if (sink) gst_object_unref(sink);
        m.erro = ansi(textos::semTocador);
        return false;
    }
    abreFluxo(m);
    FormatoAudio f = formatoFluxoAudio();
    std::string descricao = "audio/x-raw,format=S16LE,layout=interleaved,rate=" + std::to_string(f.taxa) +
                            ",channels=" + std::to_string(f.canais);
    GstCaps* caps = gst_caps_from_string(descricao.c_str());
    // no dispositivo de verdade o anel dá o ritmo; nas outras saídas, o relógio
    bool ritmado = fluxoAudioRitmado(m.c->fluxo.load());
    g_object_set(sink, "caps", caps, "sync", ritmado ? FALSE : TRUE, "max-buffers", 8u, "drop", FALSE, nullptr);
    gst_caps_unref(caps);
    // só o som: sem vídeo nem legendas; o volume é o nosso
    g_object_set(pb, "audio-sink", sink, "flags", 0x2, "uri", m.candidatas[m.indice].c_str(), nullptr);
    ligaLinhas(pb, sink, m.c);
    m.playbin = GST_ELEMENT(gst_object_ref_sink(pb));
    ++m.geracao;
    m.rede = ehRede(m.candidatas[m.indice]);
    m.montadaMs = relogioMs();
    registra("midia", "abre " + semSegredos(m.candidatas[m.indice]));
    return true;
}

void comeca(Midia& m) {
    if (!m.playbin) return;
    // The order matters: the stream is open and released, and tocar is on, before the playbin
    // changes state. The pre-roll callback may run during that change and would otherwise hold
    // back the first sound.
    abreFluxo(m);
    pausaFluxoAudio(m.c->fluxo.load(), false);
    m.c->tocar = true;
    m.modo = Modo::tocando;
    m.fim = false;
    // The connection limit counts from the request until the first sample, so it is not restarted
    // once sound has been heard. ultimoDadoMs is renewed on each start, so time spent paused does
    // not count as a stall.
    if (!m.c->primeira.load()) m.inicioMs = relogioMs();
    m.c->ultimoDadoMs = relogioMs();
    // as mensagens de buffer da rede não pausam o playbin: a linha principal
    // pode estar ocupada (ESPERA) e o anel da saída já dá folga
    gst_element_set_state(m.playbin, GST_STATE_PLAYING);
}

void fecha(int id);

// A cópia termina (a escrita falhou, a mídia fechou, falhou ou acabou) e quem
// a ligou fica sabendo.
void acabaCopia(Midia& m) {
    if (!m.copiando) return;
    m.copiando = false;
    CopiaMidia r = desligaDestino(*m.copia);
    registra("midia", "c\xF3pia terminada: " + std::to_string(r.bytes) + " bytes");
    if (m.aoFimCopia) m.aoFimCopia(m.id, r);
}

// Uma falha: tenta a próxima entrada da lista (antes de qualquer som), senão para e avisa.
void falha(Midia& m, const std::string& texto) {
    registra("midia", "falha: " + texto);
    bool semSom = !m.c || !m.c->primeira.load();
    if (semSom && m.indice + 1 < m.candidatas.size()) {
        ++m.indice;
        bool tocava = m.modo == Modo::tocando;
        if (monta(m)) {
            if (tocava) comeca(m);
            else gst_element_set_state(m.playbin, GST_STATE_PAUSED);
            return;
        }
    }
    desmonta(m);
    acabaCopia(m);
    m.erro = texto;
    m.modo = Modo::parado;
    avisa(m, TipoAvisoMidia::erro, texto);
    if (m.autoFecha) fecha(m.id);
}

// Número do estado HTTP no texto de depuração da fonte ("Not Found (404), URL: ...").
int estadoHttp(const char* depuracao) {
    if (!depuracao) return 0;
    const char* p = std::strstr(depuracao, "), URL:");
    if (!p) return 0;
    // Walks back from the marker to the character after the opening parenthesis. In "Not Found
    // (404), URL:" the pointer stops at the first 4 and atoi reads 404, ending at the parenthesis.
    // Text without the marker gives 0, which trataErro treats as no HTTP status.
    const char* a = p;
    while (a > depuracao && a[-1] != '(') --a;
    return std::atoi(a);
}

bool ehFormatoDeLista(const std::string& caps) {
    return caps.find("text/uri-list") != std::string::npos || caps.find("mpegurl") != std::string::npos ||
           caps.find("scpls") != std::string::npos;
}

void resolveComoLista(Midia& m);

void trataErro(Midia& m, GstMessage* msg) {
    GError* e = nullptr;
    gchar* dep = nullptr;
    gst_message_parse_error(msg, &e, &dep);
    int http = estadoHttp(dep);
    registra("midia", std::string("erro do GStreamer: ") + (e ? e->message : "") + " (" + std::to_string(http) + ")");
    std::string texto;
    // a fonte HTTP parou sem dizer por quê (ou com um código do libsoup, sem
    // resposta HTTP), antes de qualquer som: a causa vem de outra pergunta
    bool fonteMuda = m.rede && m.faltaPlugin.empty() && e && m.c && !m.c->primeira.load() && dep &&
                     std::strstr(dep, "SoupHTTPSrc") &&
                     ((e->domain == GST_STREAM_ERROR && e->code == GST_STREAM_ERROR_FAILED) ||
                      (e->domain == GST_RESOURCE_ERROR && http > 0 && http < 100));
    std::string causa;  // ANSI
    if (fonteMuda) {
        // a fonte desiste em 10 s de silêncio: passou disso, a rádio não respondeu
        if (relogioMs() - m.montadaMs >= limiteFonteMs) {
            causa = ansi(textos::semResposta);
        } else {
            std::string url;
            if (!utf8ParaAnsi(m.candidatas[m.indice], url)) url = m.candidatas[m.indice];
            // a pergunta drena as mensagens: esta mídia não é atendida enquanto isso,
            // e pode ter sido fechada ou trocada quando ela volta
            const int id = m.id;
            const uint64_t geracao = m.geracao;
            Midia* antes = &m;
            m.diagnosticando = true;
            causa = diagnosticaRadio(url);
            if (achaPorId(id) != antes || antes->geracao != geracao) {
                if (e) g_error_free(e);
                g_free(dep);
                return;
            }
            m.diagnosticando = false;
        }
    }
    if (!causa.empty()) {
        // dita pela outra pergunta
    } else if (!m.faltaPlugin.empty()) {
        if (ehFormatoDeLista(m.faltaPlugin) && !m.listaTentada && m.rede) {
            g_error_free(e);
            g_free(dep);
            resolveComoLista(m);
            return;
        }
        texto = (m.faltaPlugin.rfind("audio/", 0) == 0 || m.faltaPlugin.rfind("application/ogg", 0) == 0)
                    ? textos::semPlugin
                    : textos::naoEhSom;
    } else if (e && e->domain == GST_RESOURCE_ERROR && m.rede) {
        if (http == 404 || http == 410) texto = textos::naoEncontrada;
        else if (http >= 400) texto = std::string(textos::erroHttp) + std::to_string(http) + ".";
        else if (dep && (std::strstr(dep, "TLS") || std::strstr(dep, "certificate") || std::strstr(dep, "ssl")))
            texto = textos::seguranca;
        else texto = textos::semConexao;
    } else if (e && e->domain == GST_RESOURCE_ERROR) {
        texto = e->code == GST_RESOURCE_ERROR_NOT_FOUND ? textos::arquivoAusente : textos::arquivoInvalido;
    } else if (e && e->domain == GST_CORE_ERROR && e->code == GST_CORE_ERROR_MISSING_PLUGIN) {
        texto = textos::semPlugin;
    } else if (e && e->domain == GST_STREAM_ERROR &&
               (e->code == GST_STREAM_ERROR_TYPE_NOT_FOUND || e->code == GST_STREAM_ERROR_WRONG_TYPE)) {
        texto = textos::naoEhSom;
    } else if (e && e->domain == GST_STREAM_ERROR && e->code == GST_STREAM_ERROR_CODEC_NOT_FOUND) {
        texto = textos::semPlugin;
    } else {
        texto = textos::decodificacao;
    }
    if (e) g_error_free(e);
    g_free(dep);
    falha(m, causa.empty() ? ansi(texto) : causa);
}

// O servidor mandou uma lista sem extensão no endereço: baixa e toca a primeira entrada.
void resolveComoLista(Midia& m) {
    // Marked before the download so that an answer which is again a list ends in an error and is
    // not followed.
    m.listaTentada = true;
    std::string url;
    if (!utf8ParaAnsi(m.candidatas[m.indice], url)) url = m.candidatas[m.indice];
    std::vector<std::string> entradas;
    std::string erro;
    bool tocava = m.modo == Modo::tocando;
    desmonta(m);
    if (!resolveLista(url, "", entradas, erro)) {
        // Puts the index past the end, so falha finds no next candidate and goes straight to the
        // final report.
        m.indice = m.candidatas.size();
        falha(m, erro);
        return;
    }
    // The entries take the place of the whole previous candidate list, and the count starts again
    // at the first one.
    m.candidatas = std::move(entradas);
    m.indice = 0;
    if (!monta(m)) {
        falha(m, m.erro);
        return;
    }
    if (tocava) comeca(m);
    else gst_element_set_state(m.playbin, GST_STATE_PAUSED);
}

void trataEtiquetas(Midia& m, GstTagList* t) {
    gchar* s = nullptr;
    if (gst_tag_list_get_string(t, GST_TAG_ORGANIZATION, &s)) {
        std::string v = ansiDeEtiqueta(s);
        if (!v.empty() && v != m.emissora) {
            m.emissora = v;
            avisa(m, TipoAvisoMidia::emissora, v);
        }
    }
    g_free(s);
    s = nullptr;
    if (gst_tag_list_get_string(t, GST_TAG_TITLE, &s)) {
        std::string v = ansiDeEtiqueta(s);
        if (!v.empty() && v != m.titulo) {
            m.titulo = v;
            avisa(m, TipoAvisoMidia::titulo, v);
        }
    }
    g_free(s);
}

void trataBarramento(Midia& m) {
    if (!m.playbin) return;
    GstBus* bus = gst_element_get_bus(m.playbin);
    const int id = m.id;
    const uint64_t geracao = m.geracao;
    while (GstMessage* msg = gst_bus_pop(bus)) {
        switch (GST_MESSAGE_TYPE(msg)) {
            case GST_MESSAGE_ERROR:
                trataErro(m, msg);
                break;
            case GST_MESSAGE_EOS:
                registra("midia", "fim");
                m.fim = true;
                m.modo = Modo::parado;
                acabaCopia(m);
                avisa(m, TipoAvisoMidia::fim, "");
                if (m.autoFecha) fecha(id);
                break;
            case GST_MESSAGE_TAG: {
                GstTagList* t = nullptr;
                gst_message_parse_tag(msg, &t);
                if (t) {
                    trataEtiquetas(m, t);
                    gst_tag_list_unref(t);
                }
                break;
            }
            case GST_MESSAGE_ELEMENT: {
                const GstStructure* s = gst_message_get_structure(msg);
                if (s && gst_structure_has_name(s, "missing-plugin")) {
                    const GValue* v = gst_structure_get_value(s, "detail");
                    const GstCaps* caps = v && G_VALUE_HOLDS(v, gst_caps_get_type()) ? gst_value_get_caps(v) : nullptr;
                    if (caps) {
                        gchar* c = gst_caps_to_string(caps);
                        m.faltaPlugin = c ? c : "?";
                        g_free(c);
                    } else if (m.faltaPlugin.empty()) {
                        m.faltaPlugin = "?";
                    }
                }
                break;
            }
            default:
                break;
        }
        gst_message_unref(msg);
        // o tratamento pode ter fechado a mídia ou trocado o playbin
        if (!achaPorId(id) || m.geracao != geracao || !m.playbin) break;
    }
    gst_object_unref(bus);
}

// Atende uma mídia: barramento, primeira amostra, título dos demultiplexadores, limites de tempo.
void atende(Midia& m) {
    if (m.diagnosticando) return;
    int id = m.id;
    if (m.c) m.c->avisoPendente = false;
    if (m.copiando && m.copia->falhou.load()) acabaCopia(m);
    trataBarramento(m);
    if (!achaPorId(id) || !m.c) return;
    if (m.c->primeira.load() && !m.avisouTocando) {
        m.avisouTocando = true;
        registra("midia", "tocando");
        avisa(m, TipoAvisoMidia::tocando, "");
    }
    {
        std::string t;
        {
            std::lock_guard<std::mutex> g(m.c->trava);
            if (m.c->tituloNovo) t = m.c->tituloDemux;
            m.c->tituloNovo = false;
        }
        if (!t.empty()) {
            std::string v = ansiDeEtiqueta(t.c_str());
            if (v != m.titulo) {
                m.titulo = v;
                avisa(m, TipoAvisoMidia::titulo, v);
            }
        }
    }
    if (m.modo != Modo::tocando || !m.playbin || m.fim) return;
    int64_t agora = relogioMs();
    if (!m.c->primeira.load()) {
        if (agora - m.inicioMs > limiteConexaoMs) falha(m, ansi(m.rede ? textos::semResposta : textos::arquivoInvalido));
    } else if (agora - m.c->ultimoDadoMs.load() > limiteParadaMs) {
        falha(m, ansi(textos::parou));
    }
}

void trataMensagemMidia(intptr_t a, intptr_t) {
    if (a != 0) {
        if (Midia* m = achaPorId(static_cast<int>(a))) atende(*m);
        return;
    }
    // The ids are collected first because atende can close a media and erase it from the map,
    // which would break a loop over the map itself. Each id is looked up again for the same
    // reason.
    std::vector<int> ids;
    for (auto& [id, m] : midias) ids.push_back(id);
    for (int id : ids)
        if (Midia* m = achaPorId(id)) atende(*m);
}

void fecha(int id) {
    auto it = midias.find(id);
    if (it == midias.end()) return;
    std::unique_ptr<Midia> m = std::move(it->second);
    midias.erase(it);
    desmonta(*m);
    acabaCopia(*m);
    if (midias.empty()) relogio.para();
}

// Espera (drenando as mensagens) a pré-rolagem, um erro ou o limite da
// conexão; no limite, a mídia falha.
void esperaPreRolagem(int id) {
    // Works from the id because processaMensagens may close the media or move it to another
    // candidate between two turns. The state is queried with zero waiting time, so messages
    // continue to be handled. A live source counts as ready even though it has no pre-roll.
    int64_t limite = 0;
    uint64_t geracao = 0;
    for (;;) {
        Midia* m = achaPorId(id);
        if (!m || !m->playbin || !m->erro.empty()) return;
        if (m->geracao != geracao) {  // cada entrada de uma lista tem o seu tempo
            geracao = m->geracao;
            limite = relogioMs() + limiteConexaoMs;
        }
        GstState atual = GST_STATE_NULL;
        GstStateChangeReturn r = gst_element_get_state(m->playbin, &atual, nullptr, 0);
        if ((r == GST_STATE_CHANGE_SUCCESS || r == GST_STATE_CHANGE_NO_PREROLL) && atual >= GST_STATE_PAUSED) return;
        if (relogioMs() >= limite) {
            falha(*m, ansi(m->rede ? textos::semResposta : textos::arquivoInvalido));
            // Goes round again to see what falha did: a new candidate has a new generation and a
            // fresh limit, while a final failure has m->erro set and ends the wait.
            continue;
        }
        // uma falha chega pelo barramento
        esperaMensagem(20);
        processaMensagens();
    }
}

bool podeBuscar(Midia& m) {
    if (!m.playbin) return false;
    GstQuery* q = gst_query_new_seeking(GST_FORMAT_TIME);
    gboolean pode = FALSE;
    if (gst_element_query(m.playbin, q)) gst_query_parse_seeking(q, nullptr, &pode, nullptr, nullptr);
    gst_query_unref(q);
    return pode;
}

void busca(Midia& m, int64_t ms) {
    gst_element_seek_simple(m.playbin, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                            ms * GST_MSECOND);
}

}  // namespace

// --- as operações --------------------------------------------------------------------------------

int abreMidia(const std::string& enderecoAnsi, std::string& erro, AoAvisoMidia aoAviso, bool* erroDeLista) {
    if (erroDeLista) *erroDeLista = false;
    if (!iniciaGst()) {
        erro = ansi(textos::semTocador);
        return 0;
    }
    std::string uri, caminho;
    if (!uriDe(enderecoAnsi, uri, caminho, erro)) return 0;
    auto m = std::make_unique<Midia>();
    m->id = proximoId++;
    if (proximoId <= 0) proximoId = 1;
    m->aoAviso = aoAviso;
    std::string e = enderecoAparado(enderecoAnsi);
    if (pareceLista(e)) {
        m->listaTentada = true;
        if (!resolveLista(e, caminho, m->candidatas, erro)) {
            if (erroDeLista) *erroDeLista = true;
            return 0;
        }
    } else {
        m->candidatas.push_back(uri);
    }
    if (!monta(*m)) {
        erro = m->erro;
        return 0;
    }
    int id = m->id;
    midias[id] = std::move(m);
    relogio.inicia();
    return id;
}

bool existeMidia(int id) { return achaPorId(id) != nullptr; }

void fechaMidia(int id) { fecha(id); }

void fechaMidiaNoFim(int id) {
    if (Midia* m = achaPorId(id)) m->autoFecha = true;
}

bool preRolaMidia(int id, std::string& erro) {
    Midia* m = achaPorId(id);
    if (m && m->playbin) gst_element_set_state(m->playbin, GST_STATE_PAUSED);
    esperaPreRolagem(id);
    m = achaPorId(id);
    if (!m) {
        erro = ansi(textos::arquivoInvalido);
        return false;
    }
    erro = m->erro;
    return erro.empty();
}

bool rearmaMidia(int id, std::string& erro) {
    Midia* m = achaPorId(id);
    if (!m) return false;
    if (!m->playbin) {
        // uma falha anterior desmontou: tenta de novo desde a primeira entrada
        m->indice = 0;
        m->erro.clear();
        if (!monta(*m)) {
            erro = m->erro;
            return false;
        }
    }
    m->erro.clear();
    return true;
}

bool tocaMidia(int id, int64_t deMs) {
    Midia* m = achaPorId(id);
    if (!m) return false;
    if (deMs >= 0 || m->fim) {
        if (!podeBuscar(*m)) {
            if (deMs > 0) return false;
        } else {
            esvaziaFluxoAudio(m->c->fluxo.load());
            busca(*m, std::max<int64_t>(deMs, 0));
        }
    }
    comeca(*m);
    return true;
}

void pausaMidia(int id) {
    Midia* m = achaPorId(id);
    if (!m || m->modo != Modo::tocando || !m->playbin) return;
    m->c->tocar = false;
    pausaFluxoAudio(m->c->fluxo.load(), true);
    gst_element_set_state(m->playbin, GST_STATE_PAUSED);
    m->modo = Modo::pausado;
}

void paraMidia(int id) {
    Midia* m = achaPorId(id);
    if (!m || !m->playbin) return;
    int f = m->c ? m->c->fluxo.load() : 0;
    if (m->c) m->c->tocar = false;
    if (m->rede) {
        desmonta(*m);
        monta(*m);
    } else {
        esvaziaFluxoAudio(f);
        pausaFluxoAudio(f, true);
        gst_element_set_state(m->playbin, GST_STATE_PAUSED);
    }
    m->modo = Modo::parado;
}

void buscaMidia(int id, int64_t ms) {
    Midia* m = achaPorId(id);
    if (!m || !m->playbin) return;
    int f = m->c->fluxo.load();
    m->c->tocar = false;
    esvaziaFluxoAudio(f);
    // a busca para a mídia, como no Windows; o próximo tocar continua dali
    pausaFluxoAudio(f, true);
    gst_element_set_state(m->playbin, GST_STATE_PAUSED);
    busca(*m, ms);
    m->modo = Modo::parado;
    m->fim = false;
}

bool podeBuscarMidia(int id) {
    Midia* m = achaPorId(id);
    return m && podeBuscar(*m);
}

void volumeMidia(int id, double volume, bool mudo) {
    Midia* m = achaPorId(id);
    if (!m) return;
    m->volume = volume;
    m->mudo = mudo;
    if (m->c && m->c->fluxo.load()) volumeFluxoAudio(m->c->fluxo.load(), m->mudo ? 0 : m->volume);
}

bool estadoMidia(int id, EstadoMidia& e) {
    Midia* m = achaPorId(id);
    if (!m) return false;
    e.modo = m->modo;
    e.montada = m->playbin != nullptr;
    e.fim = m->fim;
    e.volume = m->volume;
    e.mudo = m->mudo;
    e.titulo = m->titulo;
    e.emissora = m->emissora;
    e.erro = m->erro;
    return true;
}

int64_t posicaoMidiaMs(int id) {
    Midia* m = achaPorId(id);
    if (!m || !m->playbin) return 0;
    gint64 p = 0;
    if (m->fim) {
        gint64 d = 0;
        if (gst_element_query_duration(m->playbin, GST_FORMAT_TIME, &d) && d > 0) return d / GST_MSECOND;
    }
    if (!gst_element_query_position(m->playbin, GST_FORMAT_TIME, &p) || p < 0) return 0;
    return p / GST_MSECOND;
}

int64_t duracaoMidiaMs(int id) {
    Midia* m = achaPorId(id);
    gint64 d = 0;
    if (!m || !m->playbin || !gst_element_query_duration(m->playbin, GST_FORMAT_TIME, &d) || d < 0) return 0;
    return d / GST_MSECOND;
}

FormatoCodificado formatoCodificadoMidia(int id) {
    Midia* m = achaPorId(id);
    if (!m || !m->c) return FormatoCodificado::desconhecido;
    auto f = static_cast<FormatoCodificado>(m->c->formatoCodificado.load());
    // tocando sem fonte da cópia: nenhum analisador deu um formato que ela saiba
    if (f == FormatoCodificado::desconhecido && m->c->primeira.load()) return FormatoCodificado::naoCopiavel;
    return f;
}

const char* extensaoDoFormato(FormatoCodificado f) {
    switch (f) {
        case FormatoCodificado::mp3: return "mp3";
        case FormatoCodificado::aac: return "aac";
        case FormatoCodificado::ogg: return "ogg";
        default: return "";
    }
}

bool iniciaCopiaMidia(int id, int descritor, AoFimCopia aoFim) {
    Midia* m = achaPorId(id);
    FormatoCodificado f = formatoCodificadoMidia(id);
    if (!m || m->copiando || !*extensaoDoFormato(f) || !ligaDestino(*m->copia, descritor, f)) return false;
    m->copiando = true;
    m->aoFimCopia = aoFim;
    registra("midia", std::string("c\xF3pia ligada: ") + extensaoDoFormato(f));
    return true;
}

bool copiandoMidia(int id) {
    Midia* m = achaPorId(id);
    return m && m->copiando;
}

CopiaMidia terminaCopiaMidia(int id) {
    Midia* m = achaPorId(id);
    if (!m || !m->copiando) return {};
    m->copiando = false;
    return desligaDestino(*m->copia);
}

void aoReiniciarMidia(void (*limpa)()) {
    if (std::find(limpezas.begin(), limpezas.end(), limpa) == limpezas.end()) limpezas.push_back(limpa);
}

void defineLimitesMidia(int conexaoMs, int paradaMs) {
    limiteConexaoMs = conexaoMs > 0 ? conexaoMs : limiteConexaoPadraoMs;
    limiteParadaMs = paradaMs > 0 ? paradaMs : limiteParadaPadraoMs;
}

void reiniciaMidia() {
    std::vector<int> ids;
    for (auto& [id, m] : midias) ids.push_back(id);
    for (int id : ids) fecha(id);
    for (auto limpa : limpezas) limpa();
    relogio.para();
}
