// Acessibilidade pelo libatspi. Os avisos do barramento são tratados num
// contexto GLib próprio, só quando o interpretador pede (processaEventos), e
// na volta de cada chamada ao barramento (o libatspi os trata ali também).
#include "platform/automacao/acessivel.h"

#include <atspi/atspi.h>

#include <cstring>
#include <vector>

#include "platform/automacao/janelas.h"
#include "platform/texto/texto.h"

namespace {

// Translates AT-SPI objects and events into MSAA role numbers and Windows event codes. The first
// call that needs the bus runs iniciaAcessibilidade, and its outcome stays in these globals for
// later calls. Events go from the private GLib context to aoEvento, which drops repeats, and
// through entrega to the registered routine. A lookup by screen point chooses a top-level window
// and descends to the innermost object, which lePropriedades can then read. Names and values
// arrive as UTF-8, are cut to maxTextoAcessivel characters and leave as ANSI.
bool tentou = false;
// Becomes true only once contexto is installed in libatspi, so testing it also guarantees a
// non-null context.
bool pronta = false;
std::string motivo;
GMainContext* contexto = nullptr;

// Exists only while a routine is registered; escutaEventosAcessiveis creates and releases it.
AtspiEventListener* ouvinte = nullptr;
AoEventoAcessivel rotinaEventos = nullptr;
// O GTK manda o foco de um controle duas vezes, às vezes com o item ativo de
// uma lista no meio: o foco repetido é comparado com o último controle que
// recebeu o foco (esquecido quando outra janela vem para a frente) e o item
// ativo repetido, com o último evento entregue.
ObjetoAcessivel ultimoFocado;
// Zero equals neither event code, so after a reset nothing is taken for a repeat.
uint32_t ultimoEvento = 0;
ObjetoAcessivel ultimoObjeto;

// Used both to register and to deregister, so the two stay paired. aoEvento tests these same
// strings as prefixes; a new entry here also needs a branch there.
const char* eventosEscutados[] = {"object:state-changed:focused", "object:active-descendant-changed",
                                  "window:activate"};

// The pointer is borrowed: no reference is added, so it is valid only while the ObjetoAcessivel
// holds it.
AtspiAccessible* ptr(const ObjetoAcessivel& o) { return static_cast<AtspiAccessible*>(o.ponteiro()); }

// The event is recorded before the routine runs, so anything delivered while the routine is still
// running is compared with this event and not with an older one.
void entrega(uint32_t evento, const ObjetoAcessivel& o) {
    ultimoEvento = evento;
    ultimoObjeto = o;
    if (rotinaEventos) rotinaEventos(evento, o);
}

// The callback owns ev and frees it on the last line, so a branch must not return early.
void aoEvento(AtspiEvent* ev, void*) {
    // The event's own references go away when it is freed. An extra one is taken here and handed
    // to ObjetoAcessivel, whose assume does not count again.
    auto objeto = [](AtspiAccessible* a) { return a ? ObjetoAcessivel::assume(g_object_ref(a)) : ObjetoAcessivel(); };
    if (g_str_has_prefix(ev->type, "object:state-changed:focused")) {
        ObjetoAcessivel o = objeto(ev->source);
        // detail1 is nonzero when the state is gained and zero when it is lost, so losing focus is
        // ignored. With focus on A, then active item I, then focus on A again, the third event is
        // dropped: ultimoFocado is still A although ultimoObjeto is already I.
        if (ev->detail1 && o && !(o == ultimoFocado)) {
            ultimoFocado = o;
            entrega(eventoFoco, o);
        }
    } else if (g_str_has_prefix(ev->type, "object:active-descendant-changed")) {
        // o item que ficou ativo vem nos dados do evento
        if (G_VALUE_HOLDS(&ev->any_data, ATSPI_TYPE_ACCESSIBLE)) {
            ObjetoAcessivel o = objeto(static_cast<AtspiAccessible*>(g_value_get_object(&ev->any_data)));
            // ultimoFocado is left alone, since the list keeps the real focus. The item is dropped
            // only if the very last delivery was focus on that same item; a window activation in
            // between lets it through again.
            if (o && !(ultimoEvento == eventoFoco && o == ultimoObjeto)) entrega(eventoFoco, o);
        }
    } else if (g_str_has_prefix(ev->type, "window:activate")) {
        ObjetoAcessivel o = objeto(ev->source);
        // Cleared even when the event has no source, so that coming back to a window whose same
        // control regains focus is reported again.
        ultimoFocado = ObjetoAcessivel();
        if (o) entrega(eventoPrimeiroPlano, o);
    }
    g_boxed_free(ATSPI_TYPE_EVENT, ev);
}

// Null gives an empty string. When the exact conversion fails, the whole text is converted again
// by approximation, from the original UTF-8.
std::string ansiDe(const char* u) {
    if (!u) return "";
    std::string a;
    if (!utf8ParaAnsi(u, a)) a = utf8ParaAnsiAproximado(u);
    return a;
}

// Texto de no máximo maxTextoAcessivel caracteres (UTF-8 em caracteres).
std::string ansiLimitado(const char* u) {
    if (!u) return "";
    const char* fim = u;
    // Cuts only between characters: "né" is the bytes 6E C3 A9, so the first turn advances one
    // byte, the second two, and n ends at 2. The terminator is not a continuation byte, so the
    // inner loop stops there too.
    for (int n = 0; *fim && n < maxTextoAcessivel; ++n) {
        do ++fim;  // os bytes de continuação (10xxxxxx) são do mesmo caractere
        while ((static_cast<unsigned char>(*fim) & 0xC0) == 0x80);
    }
    std::string s(u, static_cast<size_t>(fim - u));
    return ansiDe(s.c_str());
}

// Papéis do AT-SPI -> números do MSAA.
struct PapelMsaa {
    AtspiRole atspi;
    int32_t msaa;
};
// Several roles share one number (LABEL and HEADING are both 41), so the table cannot be inverted.
// INVALID and UNKNOWN give 0, which makes lePropriedades stop before state and value.
constexpr PapelMsaa papeis[] = {
    {ATSPI_ROLE_INVALID, 0},             {ATSPI_ROLE_ACCELERATOR_LABEL, 41}, {ATSPI_ROLE_ALERT, 8},
    {ATSPI_ROLE_ANIMATION, 54},          {ATSPI_ROLE_ARROW, 40},             {ATSPI_ROLE_CALENDAR, 24},
    {ATSPI_ROLE_CANVAS, 10},             {ATSPI_ROLE_CHECK_BOX, 44},         {ATSPI_ROLE_CHECK_MENU_ITEM, 12},
    {ATSPI_ROLE_COLOR_CHOOSER, 18},      {ATSPI_ROLE_COLUMN_HEADER, 25},     {ATSPI_ROLE_COMBO_BOX, 46},
    {ATSPI_ROLE_DATE_EDITOR, 42},        {ATSPI_ROLE_DESKTOP_ICON, 34},      {ATSPI_ROLE_DESKTOP_FRAME, 9},
    {ATSPI_ROLE_DIAL, 49},               {ATSPI_ROLE_DIALOG, 18},            {ATSPI_ROLE_DIRECTORY_PANE, 16},
    {ATSPI_ROLE_DRAWING_AREA, 40},       {ATSPI_ROLE_FILE_CHOOSER, 18},      {ATSPI_ROLE_FILLER, 16},
    {ATSPI_ROLE_FOCUS_TRAVERSABLE, 10},  {ATSPI_ROLE_FONT_CHOOSER, 18},      {ATSPI_ROLE_FRAME, 9},
    {ATSPI_ROLE_GLASS_PANE, 16},         {ATSPI_ROLE_HTML_CONTAINER, 15},    {ATSPI_ROLE_ICON, 40},
    {ATSPI_ROLE_IMAGE, 40},              {ATSPI_ROLE_INTERNAL_FRAME, 9},     {ATSPI_ROLE_LABEL, 41},
    {ATSPI_ROLE_LAYERED_PANE, 16},       {ATSPI_ROLE_LIST, 33},              {ATSPI_ROLE_LIST_ITEM, 34},
    {ATSPI_ROLE_MENU, 12},               {ATSPI_ROLE_MENU_BAR, 2},           {ATSPI_ROLE_MENU_ITEM, 12},
    {ATSPI_ROLE_OPTION_PANE, 16},        {ATSPI_ROLE_PAGE_TAB, 37},          {ATSPI_ROLE_PAGE_TAB_LIST, 60},
    {ATSPI_ROLE_PANEL, 16},              {ATSPI_ROLE_PASSWORD_TEXT, 42},     {ATSPI_ROLE_POPUP_MENU, 11},
    {ATSPI_ROLE_PROGRESS_BAR, 48},       {ATSPI_ROLE_PUSH_BUTTON, 43},       {ATSPI_ROLE_RADIO_BUTTON, 45},
    {ATSPI_ROLE_RADIO_MENU_ITEM, 12},    {ATSPI_ROLE_ROOT_PANE, 16},         {ATSPI_ROLE_ROW_HEADER, 26},
    {ATSPI_ROLE_SCROLL_BAR, 3},          {ATSPI_ROLE_SCROLL_PANE, 16},       {ATSPI_ROLE_SEPARATOR, 21},
    {ATSPI_ROLE_SLIDER, 51},             {ATSPI_ROLE_SPIN_BUTTON, 52},       {ATSPI_ROLE_SPLIT_PANE, 16},
    {ATSPI_ROLE_STATUS_BAR, 23},         {ATSPI_ROLE_TABLE, 24},             {ATSPI_ROLE_TABLE_CELL, 29},
    {ATSPI_ROLE_TABLE_COLUMN_HEADER, 25}, {ATSPI_ROLE_TABLE_ROW_HEADER, 26}, {ATSPI_ROLE_TEAROFF_MENU_ITEM, 12},
    {ATSPI_ROLE_TERMINAL, 42},           {ATSPI_ROLE_TEXT, 42},              {ATSPI_ROLE_TOGGLE_BUTTON, 43},
    {ATSPI_ROLE_TOOL_BAR, 22},           {ATSPI_ROLE_TOOL_TIP, 13},          {ATSPI_ROLE_TREE, 35},
    {ATSPI_ROLE_TREE_TABLE, 35},         {ATSPI_ROLE_UNKNOWN, 0},            {ATSPI_ROLE_VIEWPORT, 16},
    {ATSPI_ROLE_WINDOW, 9},              {ATSPI_ROLE_EXTENDED, 10},          {ATSPI_ROLE_HEADER, 16},
    {ATSPI_ROLE_FOOTER, 16},             {ATSPI_ROLE_PARAGRAPH, 41},         {ATSPI_ROLE_RULER, 40},
    {ATSPI_ROLE_APPLICATION, 14},        {ATSPI_ROLE_AUTOCOMPLETE, 46},      {ATSPI_ROLE_EDITBAR, 42},
    {ATSPI_ROLE_EMBEDDED, 10},           {ATSPI_ROLE_ENTRY, 42},             {ATSPI_ROLE_CHART, 17},
    {ATSPI_ROLE_CAPTION, 41},            {ATSPI_ROLE_DOCUMENT_FRAME, 15},    {ATSPI_ROLE_HEADING, 41},
    {ATSPI_ROLE_PAGE, 38},               {ATSPI_ROLE_SECTION, 20},           {ATSPI_ROLE_REDUNDANT_OBJECT, 10},
    {ATSPI_ROLE_FORM, 20},               {ATSPI_ROLE_LINK, 30},              {ATSPI_ROLE_INPUT_METHOD_WINDOW, 9},
    {ATSPI_ROLE_TABLE_ROW, 28},          {ATSPI_ROLE_TREE_ITEM, 36},         {ATSPI_ROLE_DOCUMENT_SPREADSHEET, 15},
    {ATSPI_ROLE_DOCUMENT_PRESENTATION, 15}, {ATSPI_ROLE_DOCUMENT_TEXT, 15}, {ATSPI_ROLE_DOCUMENT_WEB, 15},
    {ATSPI_ROLE_DOCUMENT_EMAIL, 15},     {ATSPI_ROLE_COMMENT, 41},           {ATSPI_ROLE_LIST_BOX, 33},
    {ATSPI_ROLE_GROUPING, 20},           {ATSPI_ROLE_IMAGE_MAP, 40},         {ATSPI_ROLE_NOTIFICATION, 8},
    {ATSPI_ROLE_INFO_BAR, 8},            {ATSPI_ROLE_LEVEL_BAR, 48},         {ATSPI_ROLE_TITLE_BAR, 1},
    {ATSPI_ROLE_BLOCK_QUOTE, 20},        {ATSPI_ROLE_AUDIO, 5},              {ATSPI_ROLE_VIDEO, 54},
    {ATSPI_ROLE_DEFINITION, 41},         {ATSPI_ROLE_ARTICLE, 20},           {ATSPI_ROLE_LANDMARK, 20},
    {ATSPI_ROLE_LOG, 20},                {ATSPI_ROLE_MARQUEE, 41},           {ATSPI_ROLE_MATH, 55},
    {ATSPI_ROLE_RATING, 51},             {ATSPI_ROLE_TIMER, 61},             {ATSPI_ROLE_STATIC, 41},
    {ATSPI_ROLE_MATH_FRACTION, 55},      {ATSPI_ROLE_MATH_ROOT, 55},         {ATSPI_ROLE_SUBSCRIPT, 41},
    {ATSPI_ROLE_SUPERSCRIPT, 41},        {ATSPI_ROLE_DESCRIPTION_LIST, 33},  {ATSPI_ROLE_DESCRIPTION_TERM, 34},
    {ATSPI_ROLE_DESCRIPTION_VALUE, 41},  {ATSPI_ROLE_FOOTNOTE, 41},          {ATSPI_ROLE_CONTENT_DELETION, 20},
    {ATSPI_ROLE_CONTENT_INSERTION, 20},  {ATSPI_ROLE_MARK, 41},              {ATSPI_ROLE_SUGGESTION, 20},
    {ATSPI_ROLE_PUSH_BUTTON_MENU, 57},
};

int32_t papelMsaa(AtspiRole r) {
    for (const auto& p : papeis)
        if (p.atspi == r) return p.msaa;
    // Unlike 0, this number lets lePropriedades go on to read the state and the value.
    return 10;  // um papel novo do AT-SPI: um controle sem nome no MSAA
}

// Textos dos papéis 1 a 64 do MSAA.
const char* const textosPapeis[] = {
    "barra de título",        "barra de menus",      "barra de rolagem",
    "alça",                   "som",                 "cursor",
    "cursor de texto",        "alerta",              "janela",
    "cliente",                "menu suspenso",       "item de menu",
    "dica de ferramenta",     "aplicativo",          "documento",
    "painel",                 "gráfico",             "caixa de diálogo",
    "borda",                  "agrupamento",         "separador",
    "barra de ferramentas",   "barra de status",     "tabela",
    "cabeçalho de coluna",    "cabeçalho de linha",  "coluna",
    "linha",                  "célula",              "link",
    "balão de ajuda",         "caractere",           "lista",
    "item de lista",          "estrutura de tópicos", "item de estrutura de tópicos",
    "guia",                   "página de propriedades", "indicador",
    "imagem",                 "texto",               "texto editável",
    "botão",                  "caixa de seleção",    "botão de opção",
    "caixa de combinação",    "lista suspensa",      "barra de progresso",
    "mostrador",              "campo de tecla de atalho", "controle deslizante",
    "botão de rotação",       "diagrama",            "animação",
    "equação",                "botão suspenso",      "botão de menu",
    "botão de grade suspensa", "espaço em branco",   "lista de guias",
    "relógio",                "botão de divisão",    "endereço IP",
    "botão de estrutura de tópicos",
};

bool temEstado(AtspiStateSet* s, AtspiStateType t) { return s && atspi_state_set_contains(s, t); }

// O valor do MSAA: o texto de um campo, a posição de um controle de faixa,
// o item escolhido de uma caixa de combinação. Senha não tem valor.
std::string valorDe(AtspiAccessible* a, AtspiRole papel) {
    // Shared by the calls below and cleared after each use, because GLib expects the error pointer
    // to be null when a call starts.
    GError* e = nullptr;
    std::string v;
    // Leaves before any request, so the password text is not even asked for.
    if (papel == ATSPI_ROLE_PASSWORD_TEXT) return v;
    // For these roles the text comes before the numeric value, so a spin button gives what its
    // field shows. A combo box without a text interface falls through to the value and then to the
    // selected item.
    bool campo = papel == ATSPI_ROLE_TEXT || papel == ATSPI_ROLE_ENTRY || papel == ATSPI_ROLE_SPIN_BUTTON ||
                 papel == ATSPI_ROLE_COMBO_BOX || papel == ATSPI_ROLE_DATE_EDITOR || papel == ATSPI_ROLE_EDITBAR ||
                 papel == ATSPI_ROLE_TERMINAL || papel == ATSPI_ROLE_AUTOCOMPLETE ||
                 papel == ATSPI_ROLE_DOCUMENT_TEXT;
    if (campo) {
        if (AtspiText* t = atspi_accessible_get_text_iface(a)) {
            gint n = atspi_text_get_character_count(t, &e);
            g_clear_error(&e);
            // Only the allowed range is requested: a document of 200000 characters is asked for 0
            // to 65536 instead of being transferred whole.
            gchar* s = atspi_text_get_text(t, 0, n < maxTextoAcessivel ? n : maxTextoAcessivel, &e);
            g_clear_error(&e);
            v = ansiLimitado(s);
            g_free(s);
            g_object_unref(t);
            // Returns even when the text is empty, so an empty field does not end up showing a
            // number from the value interface.
            return v;
        }
    }
    if (AtspiValue* val = atspi_accessible_get_value_iface(a)) {
        gchar* s = atspi_value_get_text(val, &e);
        g_clear_error(&e);
        if (s && *s) {
            v = ansiLimitado(s);
        } else {
            double d = atspi_value_get_current_value(val, &e);
            g_clear_error(&e);
            char buf[64];
            // Whole numbers avoid the %g exponent: 3000000 prints as "3000000" and not "3e+06",
            // while 0.5 goes to the other branch and prints "0.5".
            if (d == static_cast<double>(static_cast<long long>(d)))
                std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(d));
            else
                std::snprintf(buf, sizeof buf, "%g", d);
            v = buf;
        }
        g_free(s);
        g_object_unref(val);
        return v;
    }
    if (papel == ATSPI_ROLE_COMBO_BOX) {
        if (AtspiSelection* sel = atspi_accessible_get_selection_iface(a)) {
            // Index 0 counts among the selected children, not all children, so this is the first
            // chosen item.
            if (AtspiAccessible* item = atspi_selection_get_selected_child(sel, 0, &e)) {
                gchar* n = atspi_accessible_get_name(item, nullptr);
                v = ansiLimitado(n);
                g_free(n);
                g_object_unref(item);
            }
            g_clear_error(&e);
            g_object_unref(sel);
        }
    }
    return v;
}

// An object without the component interface has no screen area and counts as not covering the
// point; a failed call does too.
bool contem(AtspiAccessible* a, int x, int y) {
    AtspiComponent* c = atspi_accessible_get_component_iface(a);
    if (!c) return false;
    GError* e = nullptr;
    bool r = atspi_component_contains(c, x, y, ATSPI_COORD_TYPE_SCREEN, &e);
    g_clear_error(&e);
    g_object_unref(c);
    return r;
}

// Desce pelos filhos sob o ponto até o mais interno.
AtspiAccessible* desce(AtspiAccessible* a, int x, int y) {
    // Holding a reference of its own lets each step release the current object the same way, and
    // the caller receives one reference to release.
    AtspiAccessible* atual = static_cast<AtspiAccessible*>(g_object_ref(a));
    // The limit ends the descent even if an application describes a tree that loops.
    for (int prof = 0; prof < 64; ++prof) {
        AtspiComponent* c = atspi_accessible_get_component_iface(atual);
        if (!c) break;
        GError* e = nullptr;
        AtspiAccessible* filho = atspi_component_get_accessible_at_point(c, x, y, ATSPI_COORD_TYPE_SCREEN, &e);
        g_clear_error(&e);
        g_object_unref(c);
        // Either result means there is nothing deeper. When the object returns itself, that answer
        // carries an additional reference, which must be released.
        if (!filho || filho == atual) {
            if (filho) g_object_unref(filho);
            break;
        }
        g_object_unref(atual);
        atual = filho;
    }
    return atual;
}

}  // namespace

// Each non-empty copy holds its own GObject reference, paired with the unref in the destructor.
ObjetoAcessivel::ObjetoAcessivel(const ObjetoAcessivel& o) : p_(o.p_ ? g_object_ref(o.p_) : nullptr) {}

ObjetoAcessivel::~ObjetoAcessivel() {
    if (p_) g_object_unref(p_);
}

bool iniciaAcessibilidade() {
    // The first outcome is final: after a failure, later calls return false without trying the bus
    // again, and motivo keeps its text.
    if (tentou) return pronta;
    tentou = true;
    // o libatspi encerra o processo quando não acha o barramento: antes,
    // pergunta-se por ele do jeito que o próprio libatspi pergunta
    if (!atspi_get_a11y_bus()) {
        motivo = "o barramento de acessibilidade (AT-SPI) não responde";
        return false;
    }
    // atspi_init returns 0 on success and 1 when already initialised, so only larger values are
    // failures.
    if (atspi_init() > 1) {
        motivo = "não foi possível ligar ao registro de acessibilidade (AT-SPI)";
        return false;
    }
    // With a context of its own, notices are not dispatched by other code that iterates the
    // default GLib context.
    contexto = g_main_context_new();
    atspi_set_main_context(contexto);
    pronta = true;
    return true;
}

const std::string& motivoSemAcessibilidade() { return motivo; }

bool escutaEventosAcessiveis(AoEventoAcessivel rotina) {
    if (!iniciaAcessibilidade()) return false;
    // When a listener already exists, a new routine merely replaces the old pointer below, without
    // registering the events twice.
    if (rotina && !ouvinte) {
        ouvinte = atspi_event_listener_new(aoEvento, nullptr, nullptr);
        for (const char* e : eventosEscutados) {
            GError* erro = nullptr;
            atspi_event_listener_register(ouvinte, e, &erro);
            g_clear_error(&erro);
        }
    } else if (!rotina && ouvinte) {
        for (const char* e : eventosEscutados) atspi_event_listener_deregister(ouvinte, e, nullptr);
        g_object_unref(ouvinte);
        ouvinte = nullptr;
    }
    rotinaEventos = rotina;
    // The history starts over with each routine, so a new one gets the first focus even if the
    // previous one had already received it.
    ultimoEvento = 0;
    ultimoObjeto = ObjetoAcessivel();
    ultimoFocado = ObjetoAcessivel();
    return true;
}

void processaEventosAcessiveis() {
    // Before initialisation contexto is null, and GLib would take null to mean the default
    // context.
    if (!pronta) return;
    // um limite: uma enxurrada de avisos não prende o interpretador
    for (int i = 0; i < 10000 && g_main_context_iteration(contexto, FALSE); ++i) {
    }
}

ObjetoAcessivel objetoAcessivelNoPonto(int x, int y) {
    if (!iniciaAcessibilidade()) return {};
    // Pending notices come first so that libatspi can update its cached data; the listening
    // routine may therefore run inside this lookup.
    processaEventosAcessiveis();
    GError* e = nullptr;
    // Children of the desktop are applications, and their children are the top-level windows
    // searched below.
    AtspiAccessible* mesa = atspi_get_desktop(0);
    if (!mesa) return {};
    // as janelas mostradas que cobrem o ponto, de todos os aplicativos
    std::vector<AtspiAccessible*> candidatas;
    int napps = atspi_accessible_get_child_count(mesa, &e);
    g_clear_error(&e);
    for (int i = 0; i < napps; ++i) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(mesa, i, &e);
        g_clear_error(&e);
        // An application may close between the count and this request; it is skipped and the
        // search continues.
        if (!app) continue;
        int nj = atspi_accessible_get_child_count(app, &e);
        g_clear_error(&e);
        for (int j = 0; j < nj; ++j) {
            AtspiAccessible* jan = atspi_accessible_get_child_at_index(app, j, &e);
            g_clear_error(&e);
            if (!jan) continue;
            AtspiStateSet* s = atspi_accessible_get_state_set(jan);
            bool mostrada = temEstado(s, ATSPI_STATE_SHOWING) && !temEstado(s, ATSPI_STATE_ICONIFIED);
            if (s) g_object_unref(s);
            // A window that is kept passes its reference to candidatas, released after the
            // descent; the others are released at once.
            if (mostrada && contem(jan, x, y))
                candidatas.push_back(jan);
            else
                g_object_unref(jan);
        }
        g_object_unref(app);
    }
    g_object_unref(mesa);
    if (candidatas.empty()) return {};
    // janelas sobrepostas: vale a que o X mostra na frente
    size_t escolhida = 0;
    // X is consulted only to break a tie. If it finds no window, the first candidate stays chosen.
    if (candidatas.size() > 1) {
        if (unsigned long w = janelaNoPonto(x, y)) {
            long pid = processoDaJanela(w);
            std::string titulo = tituloDaJanela(w);
            int melhor = -1;
            for (size_t i = 0; i < candidatas.size(); ++i) {
                // The process is worth 2 and the title 1, so a title alone cannot beat the right
                // process but does separate two windows of one program. Scores 2, 3, 3 choose the
                // second: ties keep the earlier one, and starting from -1 accepts even a score of
                // 0.
                int nota = 0;
                if (pid && static_cast<long>(atspi_accessible_get_process_id(candidatas[i], nullptr)) == pid) nota += 2;
                gchar* n = atspi_accessible_get_name(candidatas[i], nullptr);
                if (n && ansiDe(n) == titulo) nota += 1;
                g_free(n);
                if (nota > melhor) {
                    melhor = nota;
                    escolhida = i;
                }
            }
        }
    }
    AtspiAccessible* achado = desce(candidatas[escolhida], x, y);
    // achado has its own reference, so the candidates can all be released, including the chosen
    // one.
    for (AtspiAccessible* c : candidatas) g_object_unref(c);
    return ObjetoAcessivel::assume(achado);
}

bool lePropriedades(const ObjetoAcessivel& objeto, PropriedadesAcessiveis& p) {
    // Reset before the checks, so a false return leaves default values and not those of a previous
    // object.
    p = PropriedadesAcessiveis{};
    AtspiAccessible* a = ptr(objeto);
    if (!a || !pronta) return false;
    processaEventosAcessiveis();
    GError* e = nullptr;
    // This first read doubles as the test that the object still exists. Errors in the later reads
    // are cleared and do not make the function fail.
    AtspiRole papel = atspi_accessible_get_role(a, &e);
    if (e) {  // o programa fechou ou o objeto sumiu
        g_clear_error(&e);
        return false;
    }
    if (AtspiComponent* c = atspi_accessible_get_component_iface(a)) {
        if (AtspiRect* r = atspi_component_get_extents(c, ATSPI_COORD_TYPE_SCREEN, &e)) {
            p.esquerda = r->x;
            p.topo = r->y;
            p.largura = r->width;
            p.altura = r->height;
            g_free(r);
        }
        g_clear_error(&e);
        g_object_unref(c);
    }
    gchar* nome = atspi_accessible_get_name(a, &e);
    g_clear_error(&e);
    p.nome = ansiLimitado(nome);
    g_free(nome);
    p.papel = papelMsaa(papel);
    // An unknown role still counts as success, but only the rectangle and the name are filled in.
    if (p.papel == 0) return true;
    AtspiStateSet* s = atspi_accessible_get_state_set(a);
    p.marcado = temEstado(s, ATSPI_STATE_CHECKED);
    // Either state is enough to count as available, so both must be missing.
    p.indisponivel = !temEstado(s, ATSPI_STATE_ENABLED) && !temEstado(s, ATSPI_STATE_SENSITIVE);
    if (s) g_object_unref(s);
    p.valor = valorDe(a, papel);
    return true;
}

std::string textoDoPapel(int32_t papel) {
    // The bound follows the table's size. Roles start at 1 and the array at 0: role 43 reads index
    // 42, "botão".
    if (papel < 1 || papel > static_cast<int32_t>(sizeof textosPapeis / sizeof *textosPapeis)) return "";
    return ansiDe(textosPapeis[papel - 1]);
}
