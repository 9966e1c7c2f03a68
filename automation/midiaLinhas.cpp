// midiaLinhas: os retornos que as linhas do GStreamer chamam num playbin do
// tocador, e o TLS da fonte HTTP. Nada aqui decide o que o usuário vê ou
// ouve: só amostras entregues à saída, átomos marcados e msgMidia postada.
#include "automation/midiaLinhas.h"

#include <gio/gio.h>
#include <gst/app/gstappsink.h>

#include <cstdlib>
#include <cstring>

#include "platform/audio/audio.h"
#include "platform/eventos/eventos.h"
#include "platform/relogio/relogio.h"

void acordaLinhaPrincipal(Compartilhado& c) {
    if (!c.avisoPendente.exchange(true)) postaMensagem(msgMidia, c.id);
}

namespace {

RefCompartilhado& deDados(gpointer u) { return *static_cast<RefCompartilhado*>(u); }
gpointer novaRef(const RefCompartilhado& c) { return new RefCompartilhado(c); }
void soltaRef(gpointer u, GClosure* = nullptr) { delete static_cast<RefCompartilhado*>(u); }
void soltaRefSimples(gpointer u) { delete static_cast<RefCompartilhado*>(u); }

GstBusSyncReply aoMensagemBarramento(GstBus*, GstMessage*, gpointer u) {
    acordaLinhaPrincipal(*deDados(u));
    return GST_BUS_PASS;
}

// Entrega as amostras de um buffer à saída; devolve os bytes aceitos.
size_t entrega(Compartilhado& c, GstBuffer* b) {
    size_t aceitos = 0;
    GstMapInfo mapa;
    if (b && gst_buffer_map(b, &mapa, GST_MAP_READ)) {
        c.ultimoDadoMs = relogioMs();
        aceitos = escreveFluxoAudio(c.fluxo.load(), mapa.data, mapa.size);
        c.ultimoDadoMs = relogioMs();
        gst_buffer_unmap(b, &mapa);
    }
    if (aceitos > 0 && !c.primeira.exchange(true)) acordaLinhaPrincipal(c);
    return aceitos;
}

GstFlowReturn aoAmostra(GstAppSink* sink, gpointer u) {
    Compartilhado& c = *deDados(u);
    GstSample* a = gst_app_sink_pull_sample(sink);
    if (!a) return GST_FLOW_OK;
    GstBuffer* b = gst_sample_get_buffer(a);
    // o primeiro buffer tocado é o da pré-rolagem: já foi entregue
    if (c.preRolado.exchange(0) != reinterpret_cast<uintptr_t>(b)) entrega(c, b);
    gst_sample_unref(a);
    return GST_FLOW_OK;
}

// Pré-rolagem com ordem de tocar: o primeiro buffer vai para a saída já, sem
// esperar a troca de estado do pipeline inteiro.
GstFlowReturn aoPreRolagem(GstAppSink* sink, gpointer u) {
    Compartilhado& c = *deDados(u);
    if (!c.tocar.load()) return GST_FLOW_OK;
    GstSample* a = gst_app_sink_pull_preroll(sink);
    if (!a) return GST_FLOW_OK;
    GstBuffer* b = gst_sample_get_buffer(a);
    if (entrega(c, b) > 0) c.preRolado = reinterpret_cast<uintptr_t>(b);
    gst_sample_unref(a);
    return GST_FLOW_OK;
}

// Títulos que os demultiplexadores mandam rio abaixo (o título ICY se perde
// antes do fim da cadeia de decodificação): guardados e avisados.
GstPadProbeReturn aoEventoDemux(GstPad*, GstPadProbeInfo* info, gpointer u) {
    GstEvent* e = GST_PAD_PROBE_INFO_EVENT(info);
    if (e && GST_EVENT_TYPE(e) == GST_EVENT_TAG) {
        GstTagList* t = nullptr;
        gst_event_parse_tag(e, &t);
        gchar* s = nullptr;
        if (t && gst_tag_list_get_string(t, GST_TAG_TITLE, &s)) {
            Compartilhado& c = *deDados(u);
            bool novo;
            {
                std::lock_guard<std::mutex> g(c.trava);
                novo = c.tituloDemux != s;
                if (novo) {
                    c.tituloDemux = s;
                    c.tituloNovo = true;
                }
            }
            if (novo) acordaLinhaPrincipal(c);
        }
        g_free(s);
    }
    return GST_PAD_PROBE_OK;
}

void aoPadDemux(GstElement*, GstPad* pad, gpointer u) {
    if (GST_PAD_IS_SRC(pad))
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, aoEventoDemux, novaRef(deDados(u)),
                          soltaRefSimples);
}

void aoElementoNovo(GstBin*, GstBin*, GstElement* elemento, gpointer u) {
    GstElementFactory* f = gst_element_get_factory(elemento);
    const gchar* classe = f ? gst_element_factory_get_metadata(f, GST_ELEMENT_METADATA_KLASS) : nullptr;
    if (classe && std::strstr(classe, "Demux"))
        g_signal_connect_data(elemento, "pad-added", G_CALLBACK(aoPadDemux), novaRef(deDados(u)), soltaRef,
                              GConnectFlags(0));
    ligaCopia(elemento, deDados(u));
}

// As autoridades de SSL_CERT_FILE, lidas uma vez por arquivo (o do sistema
// tem centenas de certificados). nullptr: as do sistema. Chamado pelas
// linhas do GStreamer.
GTlsDatabase* autoridadesTls() {
    static std::mutex trava;
    static std::string lido;
    static GTlsDatabase* banco = nullptr;
    const char* arquivo = std::getenv("SSL_CERT_FILE");
    std::string agora = arquivo ? arquivo : "";
    std::lock_guard<std::mutex> g(trava);
    if (agora != lido) {
        if (banco) g_object_unref(banco);
        banco = nullptr;
        lido = agora;
        GError* e = nullptr;
        if (!agora.empty()) banco = g_tls_file_database_new(agora.c_str(), &e);
        if (e) g_error_free(e);
    }
    return banco ? G_TLS_DATABASE(g_object_ref(banco)) : nullptr;
}

// A fonte HTTP: nosso nome, os limites dela abaixo dos nossos, e o TLS
// verificado com as mesmas autoridades do nosso TLS (SSL_CERT_FILE, quando
// definido, como no OpenSSL; senão as do sistema).
void aoFonte(GstElement*, GstElement* fonte, gpointer) {
    GObjectClass* k = G_OBJECT_GET_CLASS(fonte);
    if (g_object_class_find_property(k, "user-agent")) g_object_set(fonte, "user-agent", "Sintoniza", nullptr);
    if (g_object_class_find_property(k, "timeout")) g_object_set(fonte, "timeout", 10u, nullptr);
    if (!g_object_class_find_property(k, "tls-database")) return;
    g_object_set(fonte, "ssl-strict", TRUE, nullptr);
    gchar* local = nullptr;
    g_object_get(fonte, "location", &local, nullptr);
    bool seguro = local && g_ascii_strncasecmp(local, "https:", 6) == 0;
    g_free(local);
    if (GTlsDatabase* b = seguro ? autoridadesTls() : nullptr) {
        g_object_set(fonte, "tls-database", b, nullptr);
        g_object_unref(b);
    }
}

}  // namespace

void ligaLinhas(GstElement* playbin, GstElement* sink, const RefCompartilhado& c) {
    GstAppSinkCallbacks cb{};
    cb.new_sample = aoAmostra;
    cb.new_preroll = aoPreRolagem;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &cb, novaRef(c), soltaRefSimples);
    g_signal_connect_data(playbin, "deep-element-added", G_CALLBACK(aoElementoNovo), novaRef(c), soltaRef,
                          GConnectFlags(0));
    g_signal_connect(playbin, "source-setup", G_CALLBACK(aoFonte), nullptr);
    GstBus* bus = gst_element_get_bus(playbin);
    gst_bus_set_sync_handler(bus, aoMensagemBarramento, novaRef(c), soltaRefSimples);
    gst_object_unref(bus);
}
