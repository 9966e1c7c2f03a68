// A fachada da GLib, da GObject e da GIO: abertas no primeiro uso (a ponte do
// MPRIS, o banco de autoridades do TLS da mídia, os objetos acessíveis), não na
// partida. Quando o GStreamer ou o AT-SPI já as carregaram, dlopen devolve as
// mesmas. As funções de argumentos variáveis repassam às suas formas va_list.
#include <gio/gio.h>

#include <cstdarg>

#include "platform/tardia/tardia.h"

#define BIB_GLIB "libglib-2.0.so.0"
#define BIB_GOBJECT "libgobject-2.0.so.0"
#define BIB_GIO "libgio-2.0.so.0"

FUNCAO_TARDIA(BIB_GLIB, gint, 0, g_ascii_strncasecmp, (const gchar* s1, const gchar* s2, gsize n), (s1, s2, n))
PROCEDIMENTO_TARDIO(BIB_GLIB, g_clear_error, (GError** err), (err))
PROCEDIMENTO_TARDIO(BIB_GLIB, g_error_free, (GError* error), (error))
PROCEDIMENTO_TARDIO(BIB_GLIB, g_free, (gpointer mem), (mem))
FUNCAO_TARDIA(BIB_GLIB, GSource*, nullptr, g_idle_source_new, (void), ())
FUNCAO_TARDIA(BIB_GLIB, gboolean, FALSE, g_main_context_iteration, (GMainContext* context, gboolean may_block), (context, may_block))
FUNCAO_TARDIA(BIB_GLIB, GMainContext*, nullptr, g_main_context_new, (void), ())
PROCEDIMENTO_TARDIO(BIB_GLIB, g_main_context_pop_thread_default, (GMainContext* context), (context))
PROCEDIMENTO_TARDIO(BIB_GLIB, g_main_context_push_thread_default, (GMainContext* context), (context))
PROCEDIMENTO_TARDIO(BIB_GLIB, g_main_context_unref, (GMainContext* context), (context))
FUNCAO_TARDIA(BIB_GLIB, GMainLoop*, nullptr, g_main_loop_new, (GMainContext* context, gboolean is_running), (context, is_running))
PROCEDIMENTO_TARDIO(BIB_GLIB, g_main_loop_quit, (GMainLoop* loop), (loop))
PROCEDIMENTO_TARDIO(BIB_GLIB, g_main_loop_run, (GMainLoop* loop), (loop))
PROCEDIMENTO_TARDIO(BIB_GLIB, g_main_loop_unref, (GMainLoop* loop), (loop))
FUNCAO_TARDIA(BIB_GLIB, guint, 0, g_source_attach, (GSource* source, GMainContext* context), (source, context))
PROCEDIMENTO_TARDIO(BIB_GLIB, g_source_set_callback, (GSource* source, GSourceFunc func, gpointer data, GDestroyNotify notify), (source, func, data, notify))
PROCEDIMENTO_TARDIO(BIB_GLIB, g_source_set_priority, (GSource* source, gint priority), (source, priority))
PROCEDIMENTO_TARDIO(BIB_GLIB, g_source_unref, (GSource* source), (source))
FUNCAO_TARDIA(BIB_GLIB, gboolean, FALSE, g_str_has_prefix, (const gchar* str, const gchar* prefix), (str, prefix))
FUNCAO_TARDIA(BIB_GLIB, gchar*, nullptr, g_utf8_make_valid, (const gchar* str, gssize len), (str, len))
FUNCAO_TARDIA(BIB_GLIB, gboolean, FALSE, g_utf8_validate, (const gchar* str, gssize max_len, const gchar** end), (str, max_len, end))
PROCEDIMENTO_TARDIO(BIB_GLIB, g_variant_builder_clear, (GVariantBuilder* builder), (builder))
FUNCAO_TARDIA(BIB_GLIB, GVariant*, nullptr, g_variant_builder_end, (GVariantBuilder* builder), (builder))
PROCEDIMENTO_TARDIO(BIB_GLIB, g_variant_builder_init, (GVariantBuilder* builder, const GVariantType* type), (builder, type))
FUNCAO_TARDIA(BIB_GLIB, gdouble, 0, g_variant_get_double, (GVariant* value), (value))
FUNCAO_TARDIA(BIB_GLIB, GVariant*, nullptr, g_variant_new_boolean, (gboolean value), (value))
FUNCAO_TARDIA(BIB_GLIB, GVariant*, nullptr, g_variant_new_double, (gdouble value), (value))
FUNCAO_TARDIA(BIB_GLIB, GVariant*, nullptr, g_variant_new_int64, (gint64 value), (value))
FUNCAO_TARDIA(BIB_GLIB, GVariant*, nullptr, g_variant_new_object_path, (const gchar* object_path), (object_path))
FUNCAO_TARDIA(BIB_GLIB, GVariant*, nullptr, g_variant_new_string, (const gchar* string), (string))
FUNCAO_TARDIA(BIB_GLIB, GVariant*, nullptr, g_variant_new_strv, (const gchar* const* strv, gssize length), (strv, length))
FUNCAO_TARDIA(BIB_GLIB, const GVariantType*, nullptr, g_variant_type_checked_, (const gchar* a0), (a0))
PROCEDIMENTO_TARDIO(BIB_GLIB, g_variant_unref, (GVariant* value), (value))
PROCEDIMENTO_TARDIO(BIB_GOBJECT, g_boxed_free, (GType boxed_type, gpointer boxed), (boxed_type, boxed))
FUNCAO_TARDIA(BIB_GOBJECT, GParamSpec*, nullptr, g_object_class_find_property, (GObjectClass* oclass, const gchar* property_name), (oclass, property_name))
#undef g_object_ref  // no cabeçalho é também uma macro que guarda o tipo
FUNCAO_TARDIA(BIB_GOBJECT, gpointer, nullptr, g_object_ref, (gpointer object), (object))
PROCEDIMENTO_TARDIO(BIB_GOBJECT, g_object_unref, (gpointer object), (object))
FUNCAO_TARDIA(BIB_GOBJECT, gulong, 0, g_signal_connect_data, (gpointer instance, const gchar* detailed_signal, GCallback c_handler, gpointer data, GClosureNotify destroy_data, GConnectFlags connect_flags), (instance, detailed_signal, c_handler, data, destroy_data, connect_flags))
FUNCAO_TARDIA(BIB_GOBJECT, GTypeInstance*, nullptr, g_type_check_instance_cast, (GTypeInstance* instance, GType iface_type), (instance, iface_type))
FUNCAO_TARDIA(BIB_GOBJECT, gboolean, FALSE, g_type_check_value_holds, (const GValue* value, GType type), (value, type))
FUNCAO_TARDIA(BIB_GOBJECT, gpointer, nullptr, g_value_get_boxed, (const GValue* value), (value))
FUNCAO_TARDIA(BIB_GOBJECT, gpointer, nullptr, g_value_get_object, (const GValue* value), (value))
PROCEDIMENTO_TARDIO(BIB_GIO, g_cancellable_cancel, (GCancellable* cancellable), (cancellable))
FUNCAO_TARDIA(BIB_GIO, GCancellable*, nullptr, g_cancellable_new, (void), ())
FUNCAO_TARDIA(BIB_GIO, gchar*, nullptr, g_dbus_address_escape_value, (const gchar* string), (string))
FUNCAO_TARDIA(BIB_GIO, GVariant*, nullptr, g_dbus_connection_call_sync, (GDBusConnection* connection, const gchar* bus_name, const gchar* object_path, const gchar* interface_name, const gchar* method_name, GVariant* parameters, const GVariantType* reply_type, GDBusCallFlags flags, gint timeout_msec, GCancellable* cancellable, GError** error), (connection, bus_name, object_path, interface_name, method_name, parameters, reply_type, flags, timeout_msec, cancellable, error))
FUNCAO_TARDIA(BIB_GIO, gboolean, FALSE, g_dbus_connection_close_sync, (GDBusConnection* connection, GCancellable* cancellable, GError** error), (connection, cancellable, error))
FUNCAO_TARDIA(BIB_GIO, gboolean, FALSE, g_dbus_connection_emit_signal, (GDBusConnection* connection, const gchar* destination_bus_name, const gchar* object_path, const gchar* interface_name, const gchar* signal_name, GVariant* parameters, GError** error), (connection, destination_bus_name, object_path, interface_name, signal_name, parameters, error))
FUNCAO_TARDIA(BIB_GIO, GDBusConnection*, nullptr, g_dbus_connection_new_for_address_sync, (const gchar* address, GDBusConnectionFlags flags, GDBusAuthObserver* observer, GCancellable* cancellable, GError** error), (address, flags, observer, cancellable, error))
FUNCAO_TARDIA(BIB_GIO, guint, 0, g_dbus_connection_register_object, (GDBusConnection* connection, const gchar* object_path, GDBusInterfaceInfo* interface_info, const GDBusInterfaceVTable* vtable, gpointer user_data, GDestroyNotify user_data_free_func, GError** error), (connection, object_path, interface_info, vtable, user_data, user_data_free_func, error))
PROCEDIMENTO_TARDIO(BIB_GIO, g_dbus_connection_set_exit_on_close, (GDBusConnection* connection, gboolean exit_on_close), (connection, exit_on_close))
FUNCAO_TARDIA(BIB_GIO, gboolean, FALSE, g_dbus_connection_unregister_object, (GDBusConnection* connection, guint registration_id), (connection, registration_id))
FUNCAO_TARDIA(BIB_GIO, GQuark, 0, g_dbus_error_quark, (void), ())
PROCEDIMENTO_TARDIO(BIB_GIO, g_dbus_method_invocation_return_value, (GDBusMethodInvocation* invocation, GVariant* parameters), (invocation, parameters))
FUNCAO_TARDIA(BIB_GIO, GDBusNodeInfo*, nullptr, g_dbus_node_info_new_for_xml, (const gchar* xml_data, GError** error), (xml_data, error))
PROCEDIMENTO_TARDIO(BIB_GIO, g_dbus_node_info_unref, (GDBusNodeInfo* info), (info))
FUNCAO_TARDIA(BIB_GIO, GType, G_TYPE_INVALID, g_tls_database_get_type, (void), ())
FUNCAO_TARDIA(BIB_GIO, GTlsDatabase*, nullptr, g_tls_file_database_new, (const gchar* anchors, GError** error), (anchors, error))

namespace {
template <typename F>
F formaVa(const char* biblioteca, const char* nome) {
    return reinterpret_cast<F>(simboloTardio(biblioteca, nome));
}
}  // namespace

extern "C" void g_object_get(gpointer objeto, const gchar* primeira, ...) {
    static const auto f = formaVa<void (*)(GObject*, const gchar*, va_list)>(BIB_GOBJECT, "g_object_get_valist");
    if (!f) return;
    va_list ap;
    va_start(ap, primeira);
    f(static_cast<GObject*>(objeto), primeira, ap);
    va_end(ap);
}

extern "C" void g_object_set(gpointer objeto, const gchar* primeira, ...) {
    static const auto f = formaVa<void (*)(GObject*, const gchar*, va_list)>(BIB_GOBJECT, "g_object_set_valist");
    if (!f) return;
    va_list ap;
    va_start(ap, primeira);
    f(static_cast<GObject*>(objeto), primeira, ap);
    va_end(ap);
}

extern "C" void g_set_error(GError** erro, GQuark dominio, gint codigo, const gchar* formato, ...) {
    static const auto f = formaVa<GError* (*)(GQuark, gint, const gchar*, va_list)>(BIB_GLIB, "g_error_new_valist");
    if (!erro || !f) return;
    va_list ap;
    va_start(ap, formato);
    GError* novo = f(dominio, codigo, formato, ap);
    va_end(ap);
    if (*erro) g_error_free(novo);  // como a GLib: o primeiro erro fica
    else *erro = novo;
}

extern "C" GVariant* g_variant_new(const gchar* formato, ...) {
    static const auto f = formaVa<GVariant* (*)(const gchar*, const gchar**, va_list*)>(BIB_GLIB, "g_variant_new_va");
    if (!f) return nullptr;
    va_list ap;
    va_start(ap, formato);
    GVariant* v = f(formato, nullptr, &ap);
    va_end(ap);
    return v;
}

extern "C" void g_variant_get(GVariant* valor, const gchar* formato, ...) {
    static const auto f =
        formaVa<void (*)(GVariant*, const gchar*, const gchar**, va_list*)>(BIB_GLIB, "g_variant_get_va");
    if (!f) return;
    va_list ap;
    va_start(ap, formato);
    f(valor, formato, nullptr, &ap);
    va_end(ap);
}

extern "C" void g_variant_builder_add(GVariantBuilder* construtor, const gchar* formato, ...) {
    static const auto f = formaVa<GVariant* (*)(const gchar*, const gchar**, va_list*)>(BIB_GLIB, "g_variant_new_va");
    static const auto junta =
        formaVa<void (*)(GVariantBuilder*, GVariant*)>(BIB_GLIB, "g_variant_builder_add_value");
    if (!f || !junta) return;
    va_list ap;
    va_start(ap, formato);
    GVariant* v = f(formato, nullptr, &ap);
    va_end(ap);
    junta(construtor, v);
}
