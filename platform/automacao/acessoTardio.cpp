// As fachadas do AT-SPI e do XTest: abertos quando o programa lê objetos
// acessíveis ou injeta teclas e cliques na tela X, não na partida.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <atspi/atspi.h>

#include "platform/tardia/tardia.h"

#define XTST "libXtst.so.6"
// The name carries the ABI number because the plain .so link usually comes only with development
// packages. The macro replaces just the whole word ATSPI, so constants such as ATSPI_ROLE_INVALID
// in the entries below are untouched.
#define ATSPI "libatspi.so.0"

// Parentheses keep the commas of a parameter list inside one macro argument; the last group
// repeats the names in the same order. A fallback must be a value the caller reads as failure:
// False here means no XTEST, and atspi_init uses 2 because iniciaAcessibilidade accepts 0 and 1 as
// success. The two get_type entries at the end are needed because ATSPI_TYPE_ACCESSIBLE and
// ATSPI_TYPE_EVENT expand to those calls.
FUNCAO_TARDIA(XTST, Bool, False, XTestQueryExtension, (Display * d, int* evento, int* erro, int* maior, int* menor),
              (d, evento, erro, maior, menor))
FUNCAO_TARDIA(XTST, int, 0, XTestFakeKeyEvent, (Display * d, unsigned int tecla, Bool desce, unsigned long espera),
              (d, tecla, desce, espera))
FUNCAO_TARDIA(XTST, int, 0, XTestFakeButtonEvent,
              (Display * d, unsigned int botao, Bool desce, unsigned long espera), (d, botao, desce, espera))
FUNCAO_TARDIA(XTST, int, 0, XTestFakeMotionEvent, (Display * d, int tela, int x, int y, unsigned long espera),
              (d, tela, x, y, espera))

// sem a biblioteca o barramento "não responde" e nada mais é chamado
FUNCAO_TARDIA(ATSPI, DBusConnection*, nullptr, atspi_get_a11y_bus, (), ())
FUNCAO_TARDIA(ATSPI, int, 2, atspi_init, (), ())
PROCEDIMENTO_TARDIO(ATSPI, atspi_set_main_context, (GMainContext * contexto), (contexto))
FUNCAO_TARDIA(ATSPI, AtspiAccessible*, nullptr, atspi_get_desktop, (gint i), (i))
FUNCAO_TARDIA(ATSPI, AtspiEventListener*, nullptr, atspi_event_listener_new,
              (AtspiEventListenerCB chamada, gpointer dados, GDestroyNotify solta), (chamada, dados, solta))
FUNCAO_TARDIA(ATSPI, gboolean, FALSE, atspi_event_listener_register,
              (AtspiEventListener * ouvinte, const gchar* evento, GError** erro), (ouvinte, evento, erro))
FUNCAO_TARDIA(ATSPI, gboolean, FALSE, atspi_event_listener_deregister,
              (AtspiEventListener * ouvinte, const gchar* evento, GError** erro), (ouvinte, evento, erro))
FUNCAO_TARDIA(ATSPI, AtspiAccessible*, nullptr, atspi_accessible_get_child_at_index,
              (AtspiAccessible * obj, gint indice, GError** erro), (obj, indice, erro))
FUNCAO_TARDIA(ATSPI, gint, 0, atspi_accessible_get_child_count, (AtspiAccessible * obj, GError** erro), (obj, erro))
FUNCAO_TARDIA(ATSPI, gchar*, nullptr, atspi_accessible_get_name, (AtspiAccessible * obj, GError** erro), (obj, erro))
FUNCAO_TARDIA(ATSPI, guint, 0, atspi_accessible_get_process_id, (AtspiAccessible * obj, GError** erro), (obj, erro))
FUNCAO_TARDIA(ATSPI, AtspiRole, ATSPI_ROLE_INVALID, atspi_accessible_get_role, (AtspiAccessible * obj, GError** erro),
              (obj, erro))
FUNCAO_TARDIA(ATSPI, AtspiComponent*, nullptr, atspi_accessible_get_component_iface, (AtspiAccessible * obj), (obj))
FUNCAO_TARDIA(ATSPI, AtspiSelection*, nullptr, atspi_accessible_get_selection_iface, (AtspiAccessible * obj), (obj))
FUNCAO_TARDIA(ATSPI, AtspiStateSet*, nullptr, atspi_accessible_get_state_set, (AtspiAccessible * obj), (obj))
FUNCAO_TARDIA(ATSPI, AtspiText*, nullptr, atspi_accessible_get_text_iface, (AtspiAccessible * obj), (obj))
FUNCAO_TARDIA(ATSPI, AtspiValue*, nullptr, atspi_accessible_get_value_iface, (AtspiAccessible * obj), (obj))
FUNCAO_TARDIA(ATSPI, gboolean, FALSE, atspi_component_contains,
              (AtspiComponent * obj, gint x, gint y, AtspiCoordType tipo, GError** erro), (obj, x, y, tipo, erro))
FUNCAO_TARDIA(ATSPI, AtspiAccessible*, nullptr, atspi_component_get_accessible_at_point,
              (AtspiComponent * obj, gint x, gint y, AtspiCoordType tipo, GError** erro), (obj, x, y, tipo, erro))
FUNCAO_TARDIA(ATSPI, AtspiRect*, nullptr, atspi_component_get_extents,
              (AtspiComponent * obj, AtspiCoordType tipo, GError** erro), (obj, tipo, erro))
FUNCAO_TARDIA(ATSPI, AtspiAccessible*, nullptr, atspi_selection_get_selected_child,
              (AtspiSelection * obj, gint indice, GError** erro), (obj, indice, erro))
FUNCAO_TARDIA(ATSPI, gboolean, FALSE, atspi_state_set_contains, (AtspiStateSet * conjunto, AtspiStateType estado),
              (conjunto, estado))
FUNCAO_TARDIA(ATSPI, gint, 0, atspi_text_get_character_count, (AtspiText * obj, GError** erro), (obj, erro))
FUNCAO_TARDIA(ATSPI, gchar*, nullptr, atspi_text_get_text,
              (AtspiText * obj, gint inicio, gint fim, GError** erro), (obj, inicio, fim, erro))
FUNCAO_TARDIA(ATSPI, gdouble, 0, atspi_value_get_current_value, (AtspiValue * obj, GError** erro), (obj, erro))
FUNCAO_TARDIA(ATSPI, gchar*, nullptr, atspi_value_get_text, (AtspiValue * obj, GError** erro), (obj, erro))
FUNCAO_TARDIA(ATSPI, GType, G_TYPE_INVALID, atspi_accessible_get_type, (void), ())
FUNCAO_TARDIA(ATSPI, GType, G_TYPE_INVALID, atspi_event_get_type, (void), ())
