// A fachada do GStreamer: aberto na primeira mídia (tocar, MCI, a rádio), não
// na partida; a maioria das execuções nunca toca nada.
#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include "platform/tardia/tardia.h"

// Binds the GStreamer calls used for playback to two shared libraries that are opened on demand,
// one macro line per function. Between them the lines cover a pipeline's whole life: initialising,
// making elements, changing state, seeking, reading the bus, pulling samples from an appsink and
// mapping their buffers. The file keeps no state; elements, messages and samples pass through as
// plain pointers, so GStreamer's usual reference rules still bind the caller. Parameter lists have
// to agree with the included GStreamer headers, and each argument list has to repeat its
// parameters in the same order.
#define GST "libgstreamer-1.0.so.0"
// The appsink functions live in a library apart from the GStreamer core, so the four gst_app_sink
// lines name this one and the others name GST. A function listed under the wrong library would not
// be found by its name there, so check where a symbol is exported before adding a line.
#define GSTAPP "libgstapp-1.0.so.0"

// Each fallback is a value callers already read as failure or nothing: FALSE, nullptr,
// G_TYPE_INVALID, GST_STATE_CHANGE_FAILURE, or 0 for a quark, a list length and a probe id, since
// gst_pad_add_probe gives no valid probe the id 0. Some entries are seldom written by name in
// calling code: macros such as GST_TYPE_ELEMENT and GST_CORE_ERROR expand to the get_type and
// quark functions, and the inline unref helpers for buffers, caps and messages end in
// gst_mini_object_unref. Removing a line because a text search finds no caller can therefore break
// the link.
FUNCAO_TARDIA(GST, gboolean, FALSE, gst_init_check, (int* argc, char*** argv, GError** erro), (argc, argv, erro))
FUNCAO_TARDIA(GSTAPP, GType, G_TYPE_INVALID, gst_app_sink_get_type, (void), ())
FUNCAO_TARDIA(GSTAPP, GstSample*, nullptr, gst_app_sink_pull_preroll, (GstAppSink* s), (s))
FUNCAO_TARDIA(GSTAPP, GstSample*, nullptr, gst_app_sink_pull_sample, (GstAppSink* s), (s))
PROCEDIMENTO_TARDIO(GSTAPP, gst_app_sink_set_callbacks,
                    (GstAppSink* s, GstAppSinkCallbacks* c, gpointer dados, GDestroyNotify solta), (s, c, dados, solta))
FUNCAO_TARDIA(GST, GstBuffer*, nullptr, gst_buffer_list_get, (GstBufferList* l, guint i), (l, i))
FUNCAO_TARDIA(GST, guint, 0, gst_buffer_list_length, (GstBufferList* l), (l))
FUNCAO_TARDIA(GST, GType, G_TYPE_INVALID, gst_buffer_get_type, (void), ())
FUNCAO_TARDIA(GST, gboolean, FALSE, gst_buffer_map, (GstBuffer* b, GstMapInfo* m, GstMapFlags f), (b, m, f))
PROCEDIMENTO_TARDIO(GST, gst_buffer_unmap, (GstBuffer* b, GstMapInfo* m), (b, m))
FUNCAO_TARDIA(GST, GstMessage*, nullptr, gst_bus_pop, (GstBus* b), (b))
PROCEDIMENTO_TARDIO(GST, gst_bus_set_flushing, (GstBus* b, gboolean f), (b, f))
PROCEDIMENTO_TARDIO(GST, gst_bus_set_sync_handler, (GstBus* b, GstBusSyncHandler h, gpointer dados, GDestroyNotify solta),
                    (b, h, dados, solta))
FUNCAO_TARDIA(GST, GstCaps*, nullptr, gst_caps_from_string, (const gchar* s), (s))
FUNCAO_TARDIA(GST, GType, G_TYPE_INVALID, gst_caps_get_type, (void), ())
FUNCAO_TARDIA(GST, GstStructure*, nullptr, gst_caps_get_structure, (const GstCaps* c, guint i), (c, i))
FUNCAO_TARDIA(GST, gchar*, nullptr, gst_caps_to_string, (const GstCaps* c), (c))
FUNCAO_TARDIA(GST, GQuark, 0, gst_core_error_quark, (void), ())
FUNCAO_TARDIA(GST, GQuark, 0, gst_resource_error_quark, (void), ())
FUNCAO_TARDIA(GST, GQuark, 0, gst_stream_error_quark, (void), ())
FUNCAO_TARDIA(GST, const gchar*, nullptr, gst_element_factory_get_metadata, (GstElementFactory* f, const gchar* k),
              (f, k))
FUNCAO_TARDIA(GST, GstElement*, nullptr, gst_element_factory_make, (const gchar* f, const gchar* n), (f, n))
FUNCAO_TARDIA(GST, GstBus*, nullptr, gst_element_get_bus, (GstElement* e), (e))
FUNCAO_TARDIA(GST, GstElementFactory*, nullptr, gst_element_get_factory, (GstElement* e), (e))
FUNCAO_TARDIA(GST, GstStateChangeReturn, GST_STATE_CHANGE_FAILURE, gst_element_get_state,
              (GstElement* e, GstState* s, GstState* p, GstClockTime t), (e, s, p, t))
FUNCAO_TARDIA(GST, GstPad*, nullptr, gst_element_get_static_pad, (GstElement* e, const gchar* n), (e, n))
FUNCAO_TARDIA(GST, GType, G_TYPE_INVALID, gst_element_get_type, (void), ())
FUNCAO_TARDIA(GST, gboolean, FALSE, gst_element_query, (GstElement* e, GstQuery* q), (e, q))
FUNCAO_TARDIA(GST, gboolean, FALSE, gst_element_query_duration, (GstElement* e, GstFormat f, gint64* d), (e, f, d))
FUNCAO_TARDIA(GST, gboolean, FALSE, gst_element_query_position, (GstElement* e, GstFormat f, gint64* p), (e, f, p))
FUNCAO_TARDIA(GST, gboolean, FALSE, gst_element_seek_simple, (GstElement* e, GstFormat f, GstSeekFlags s, gint64 p),
              (e, f, s, p))
FUNCAO_TARDIA(GST, GstStateChangeReturn, GST_STATE_CHANGE_FAILURE, gst_element_set_state, (GstElement* e, GstState s),
              (e, s))
PROCEDIMENTO_TARDIO(GST, gst_event_parse_caps, (GstEvent* e, GstCaps** c), (e, c))
PROCEDIMENTO_TARDIO(GST, gst_event_parse_tag, (GstEvent* e, GstTagList** t), (e, t))
FUNCAO_TARDIA(GST, gchar*, nullptr, gst_filename_to_uri, (const gchar* f, GError** e), (f, e))
FUNCAO_TARDIA(GST, const GstStructure*, nullptr, gst_message_get_structure, (GstMessage* m), (m))
PROCEDIMENTO_TARDIO(GST, gst_message_parse_error, (GstMessage* m, GError** e, gchar** d), (m, e, d))
PROCEDIMENTO_TARDIO(GST, gst_message_parse_tag, (GstMessage* m, GstTagList** t), (m, t))
PROCEDIMENTO_TARDIO(GST, gst_mini_object_unref, (GstMiniObject* o), (o))
FUNCAO_TARDIA(GST, gpointer, nullptr, gst_object_ref_sink, (gpointer o), (o))
PROCEDIMENTO_TARDIO(GST, gst_object_unref, (gpointer o), (o))
FUNCAO_TARDIA(GST, gulong, 0, gst_pad_add_probe,
              (GstPad* p, GstPadProbeType t, GstPadProbeCallback f, gpointer dados, GDestroyNotify solta),
              (p, t, f, dados, solta))
FUNCAO_TARDIA(GST, GstQuery*, nullptr, gst_query_new_seeking, (GstFormat f), (f))
PROCEDIMENTO_TARDIO(GST, gst_query_parse_seeking, (GstQuery* q, GstFormat* f, gboolean* s, gint64* i, gint64* fim),
                    (q, f, s, i, fim))
FUNCAO_TARDIA(GST, GstBuffer*, nullptr, gst_sample_get_buffer, (GstSample* s), (s))
FUNCAO_TARDIA(GST, gboolean, FALSE, gst_structure_get_int, (const GstStructure* s, const gchar* c, gint* v), (s, c, v))
FUNCAO_TARDIA(GST, const gchar*, nullptr, gst_structure_get_name, (const GstStructure* s), (s))
FUNCAO_TARDIA(GST, const gchar*, nullptr, gst_structure_get_string, (const GstStructure* s, const gchar* c), (s, c))
FUNCAO_TARDIA(GST, const GValue*, nullptr, gst_structure_get_value, (const GstStructure* s, const gchar* c), (s, c))
FUNCAO_TARDIA(GST, gboolean, FALSE, gst_structure_has_name, (const GstStructure* s, const gchar* n), (s, n))
FUNCAO_TARDIA(GST, gboolean, FALSE, gst_tag_list_get_string, (const GstTagList* t, const gchar* n, gchar** v),
              (t, n, v))
FUNCAO_TARDIA(GST, gboolean, FALSE, gst_uri_is_valid, (const gchar* u), (u))
FUNCAO_TARDIA(GST, const GstCaps*, nullptr, gst_value_get_caps, (const GValue* v), (v))
