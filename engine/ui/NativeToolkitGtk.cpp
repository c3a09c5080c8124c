// The native widgets on GTK 3: the only file of the engine that calls GTK.
//
// A window is a fixed-size utility window with a GtkLayout in it; controls sit at their x, y
// (GTK may grow one to its theme's minimum). The layout asks the window for its own size only,
// whatever its controls ask, and a control that shows script text shows what fits its size: a
// window never asks the display for more than the script gave it, where a row of thousands of
// characters asked for a window wider than the X server makes. Handles are numbers into a
// table, never pointers, so a call with a handle whose window went away finds nothing and does
// nothing.
//
// A widget of ours can go without Destroy: another program destroys a window's X window, or a
// part of a window is torn down with what holds it. Every widget the table points at tells its
// destruction before GTK frees it: the window's owner reads its controls back (Destroy), and
// the entries go, so no call ever reaches a freed widget. A window whose X window went is taken
// down here before GDK hears of it (LoseXWindow).
//
// An X error of the native windows is logged and survived: GDK would end the process at one
// it did not expect, and no tool window is worth the game.
//
// So is the loss of their connection to the X server (another program killed it, as xkill
// does, while the game's window lives on): GDK's handler ends the process where it stands, with
// no line in the log and nothing saved. Here every window is closed as a window destroyed by
// another program is, its controls keeping what GTK still holds of them, and nothing calls GTK
// on that connection again. The game's own window keeps what its owner set up for its
// connection before GTK came: a line in the log, Xlib's message, and the end.
//
// Programmatic changes run with the handlers quiet: the system's own messages notify nothing,
// and GTK would. User actions come back as the system's notifications:
//   button, check box, radio button   clicked        -> Command, Clicked
//   edit                              changed        -> Command, EditUpdate (also for a set text)
//   combo box, list box               user selection -> Command, SelChange
//   track bar                         dragging       -> HScroll, ThumbTrack; at release
//                                                       ThumbPosition, then EndTrack
//                                     key or wheel   -> HScroll, LineDown, then EndTrack
//   window                            close box      -> Close (the window stays)
//   window or control                 destroyed by   -> Destroy (lparam: the control, or 0 for
//                                     someone else      the window with all its controls)
// A sorted combo box or list box gets each entry already at its sorted place from the engine,
// so the lists here never reorder. A track bar with automatic ticks shows them as scale marks.
// GTK's radio groups always keep one button active; here each radio button has a hidden
// partner that takes the active state when the button is unchecked, and a user's click
// unchecks the window's other radio buttons, as one automatic group does.
//
// Sections:
//   the table
//   texts that fit
//   signals
//   X errors
//   the connection
//   start and pump
//   windows
//   buttons
//   combo and list boxes
//   track bars
//   progress bars
#include <gtk/gtk.h>
#include <gdk/gdkx.h>
#include <X11/Xlibint.h>  // a dead display's request buffer (the connection)
#undef min  // Xlibint.h's own, which would take std::min's place
#undef max
#include <algorithm>
#include <atomic>
#include <bitset>
#include <climits>
#include <cmath>
#include <iterator>
#include <map>
#include <string>
#include <vector>
#include "ui/NativeToolkit.h"

namespace client {
namespace system {

namespace {

// --- the table -----------------------------------------------------------------------------------

enum class Kind { Window, Label, GroupBox, Button, CheckBox, RadioButton, Edit, Combo, List, Track, Progress };

struct Native {
    Kind kind;
    GtkWidget* widget = nullptr;   // what is placed (and destroyed)
    GtkWidget* content = nullptr;  // what holds the state: the list inside its scrolled window
    GtkWidget* layout = nullptr;   // windows: the layout of the controls
    GtkWidget* partner = nullptr;  // radio buttons: the hidden button that is active when unchecked
    Handle parent = 0;
    int control_id = 0;
    std::string text;  // the whole text the engine gave (a window's title); the display may have
                       // been handed its start
    bool enabled = true;  // as the engine set it, which GTK never changes by itself
    int width = 0;     // controls: the width the engine gave, which bounds the text handed on
    int lines = 1;     // labels: the lines their height holds
    int tab = 0;       // labels: the width of a tab, in pixels
    Dispatch dispatch;  // windows
    int count = 0;     // combo boxes
    std::vector<std::string> combo_texts;  // combo boxes: each entry whole, as its row shows the start
    int selected = -1;  // list boxes: the selection last known, so only a change notifies
    bool pressed = false;
    int track_min = 0, track_max = 100, thumb = 20, sel_start = 0, sel_end = 0;
    bool auto_ticks = false;  // track bars: a mark at every value, redrawn with the range
    int progress_min = 0, progress_max = 100, progress_pos = 0;
};

// A size GTK takes without complaint: -1 would mean "natural", less is refused.
int Extent(int v) {
    return std::clamp(v, 0, 32767);
}

// A list box's rows, and the one selected (-1: none).
GtkTreeModel* ListRows(const Native& n) {
    return gtk_tree_view_get_model(GTK_TREE_VIEW(n.content));
}
int SelectedRow(const Native& n) {
    GtkTreeModel* model = nullptr;
    GtkTreeIter row;
    if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(n.content)), &model, &row))
        return -1;
    GtkTreePath* path = gtk_tree_model_get_path(model, &row);
    const int index = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    return index;
}

// A combo box drops down a list, as the system's does, instead of a menu: the menu holds a
// widget per entry and sizes them all again at each change of the selection, so a long list
// would take seconds per frame.
void DropDownAsList(GtkWidget* combo) {
    static GtkCssProvider* const as_list = [] {
        GtkCssProvider* css = gtk_css_provider_new();
        gtk_css_provider_load_from_data(css, "combobox { -GtkComboBox-appears-as-list: 1; }", -1, nullptr);
        return css;
    }();
    gtk_style_context_add_provider(gtk_widget_get_style_context(combo), GTK_STYLE_PROVIDER(as_list),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

class GtkToolkit : public NativeToolkit {
public:
    GtkToolkit() { the = this; }
    ~GtkToolkit() override {
        if (the == this)
            the = nullptr;
    }

    bool Start() override;
    void Pump() override;
    bool Connected() override;
    Handle CreateTopLevel(const std::string& title, std::uint32_t style, int x, int y, int width, int height,
                          Dispatch dispatch) override;
    Handle CreateControl(Handle parent, const std::string& class_name, std::uint32_t style, int x, int y,
                         int width, int height, int control_id) override;
    void Destroy(Handle handle) override;
    int GetControlId(Handle handle) override;
    std::string GetText(Handle handle) override;
    void SetText(Handle handle, const std::string& text) override;
    void SetBounds(Handle handle, int x, int y, int width, int height) override;
    bool IsEnabled(Handle handle) override;
    void SetEnabled(Handle handle, bool enabled) override;
    void Show(Handle handle) override;
    void Raise(Handle handle) override;
    bool IsChecked(Handle parent, int control_id) override;
    void SetChecked(Handle parent, int control_id, bool checked) override;
    void InsertString(Handle handle, int position, const std::string& text) override;
    void DeleteString(Handle handle, int index) override;
    void ResetContent(Handle handle) override;
    void SetCurSel(Handle handle, int index) override;
    int GetCurSel(Handle handle) override;
    void SetTrackPos(Handle handle, int value) override;
    int GetTrackPos(Handle handle) override;
    void SetTrackRangeMin(Handle handle, int minimum) override;
    void SetTrackRangeMax(Handle handle, int maximum) override;
    int GetTrackRangeMin(Handle handle) override;
    int GetTrackRangeMax(Handle handle) override;
    void SetThumbLength(Handle handle, int length) override;
    int GetThumbLength(Handle handle) override;
    void SetSelStart(Handle handle, int start) override;
    void SetSelEnd(Handle handle, int end) override;
    int GetSelStart(Handle handle) override;
    int GetSelEnd(Handle handle) override;
    void SetProgressRange(Handle handle, int minimum, int maximum) override;
    int GetProgressRange(Handle handle, bool low_limit) override;
    void SetProgressPos(Handle handle, int value) override;
    int GetProgressPos(Handle handle) override;

    static GtkToolkit* the;

private:
    friend struct Signals;

    Native* Find(Handle handle, Kind kind) {
        auto it = entries.find(handle);
        return it != entries.end() && it->second.kind == kind ? &it->second : nullptr;
    }
    Native* Find(Handle handle) {
        auto it = entries.find(handle);
        return it != entries.end() ? &it->second : nullptr;
    }
    // The entry, for a call that reaches the display: none once the connection went. What GTK
    // holds can still be read; a change would be a request on a dead connection.
    Native* Live(Handle handle, Kind kind) { return Connected() ? Find(handle, kind) : nullptr; }
    Native* Live(Handle handle) { return Connected() ? Find(handle) : nullptr; }
    // The check box or radio button of that id in the window, as the dialog calls find it.
    Native* FindButton(Handle parent, int control_id) {
        for (auto& entry : entries) {
            Native& native = entry.second;
            if (parent && native.parent == parent && native.control_id == control_id &&
                (native.kind == Kind::CheckBox || native.kind == Kind::RadioButton))
                return &native;
        }
        return nullptr;
    }
    // Sends a notification of the control to its window's dispatch.
    void Notify(Handle control, std::uint32_t message, std::uint32_t wparam) {
        Native* native = Find(control);
        if (!native)
            return;
        Native* window = Find(native->parent, Kind::Window);
        if (!window || !window->dispatch)
            return;
        Dispatch dispatch = window->dispatch;  // the handler may destroy the window
        dispatch(message, wparam, control);
    }
    void Command(Handle control, std::uint16_t code) {
        Native* native = Find(control);
        if (native)
            Notify(control, Message::Command, (std::uint32_t(code) << 16) | (native->control_id & 0xFFFF));
    }
    void Forget(Handle handle);
    void Lose(Handle handle, GtkWidget* widget);
    void LoseXWindow(unsigned long xid);
    void LoseConnection();
    void ReadBackAndForget(Handle window, Handle control);
    void WatchDestruction(GtkWidget* widget, Handle handle);
    void SelectRow(Native& n, int index);
    void ShowTrackRange(Native& n);
    void ShowProgress(Native& n);
    void LogXError(int code);

    std::map<Handle, Native> entries;
    GdkDisplay* display = nullptr;  // once started: its requests run under a trap of ours
    std::bitset<256> errors_logged;  // the X error codes that have had their line
    bool loss_logged = false;
    Handle next = 1;
    int quiet = 0;  // > 0 while the engine itself changes a control

    struct Quiet {
        explicit Quiet(GtkToolkit& t) : t(t) { ++t.quiet; }
        ~Quiet() { --t.quiet; }
        GtkToolkit& t;
    };
};

GtkToolkit* GtkToolkit::the = nullptr;

Handle HandleOf(gpointer data) {
    return Handle(reinterpret_cast<std::intptr_t>(data));
}
gpointer DataOf(Handle handle) {
    return reinterpret_cast<gpointer>(handle);
}

// --- texts that fit ------------------------------------------------------------------------------

// A control shows the start of a text too long for it, ending in "…". Laid out whole on one
// line, a text of thousands of characters asks for more width than any window the X server
// makes, and a combo box's dropped-down list is a window of its own.
// A text of many lines stays on that one line too, its line breaks shown as marks: laid out
// as lines, it made the control thousands of pixels high.
void OneLine(GtkWidget* label) {
    if (label && GTK_IS_LABEL(label)) {
        gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
        gtk_label_set_single_line_mode(GTK_LABEL(label), TRUE);
    }
}

// A control is handed no more of a text than it can show: a character is at least a pixel
// wide, so a line holds no more characters than the control has pixels, or than a row of
// the widest window. Pango lays out a line of tabs in time that grows with the square of their
// number, and a text of tens of thousands of them held up the game for minutes.
constexpr std::size_t kLeastPerLine = 256;
constexpr std::size_t kMostRowChars = 512;  // rows of lists and combo boxes, whatever their width

// The start of text, at most that many characters, cut where a character starts.
std::string Shown(const std::string& text, std::size_t most) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && characters++ == most)
            return text.substr(0, i);
    return text;
}

// The characters of a control's text that it is handed: a line's worth, or a label's lines.
std::size_t ShownChars(const Native& n) {
    const std::size_t per_line = std::max<std::size_t>(kLeastPerLine, std::size_t(std::max(n.width, 0)));
    return per_line * std::size_t(std::max(n.lines, 1));
}

// The text of a button, check box, radio button or group box. GTK makes a new label at each
// change of the text, so this follows every change.
void FitButtonText(const Native& n) {
    if (n.kind == Kind::GroupBox)
        OneLine(gtk_frame_get_label_widget(GTK_FRAME(n.widget)));
    else if (n.kind == Kind::Button || n.kind == Kind::CheckBox || n.kind == Kind::RadioButton)
        OneLine(gtk_bin_get_child(GTK_BIN(n.widget)));
}

// A static label wraps its text at its width and shows the lines its height holds, the last
// one ending in "…" when there is more, as the system's clips it to its rectangle.
void FitLabelLines(Native& n, int height) {
    PangoLayout* one = gtk_widget_create_pango_layout(n.widget, "X");
    int width = 0, line = 0;
    pango_layout_get_pixel_size(one, &width, &line);
    g_object_unref(one);
    n.lines = std::max(1, line > 0 ? height / line : 1);
    gtk_label_set_lines(GTK_LABEL(n.widget), n.lines);
    PangoLayout* tab = gtk_widget_create_pango_layout(n.widget, "\t");
    pango_layout_get_pixel_size(tab, &n.tab, &line);
    g_object_unref(tab);
}

// What a label can show of a text: the lines its height holds (each line of the text is a
// paragraph, which the limit on lines leaves whole: thousands of short lines made the label
// thousands of pixels high), and no run of tabs wider than the label (a run is never broken,
// and the label asked for its width whatever its own).
std::string LabelShown(const Native& n, std::string text) {
    int breaks = 0;
    std::size_t run = 0;
    const std::size_t most_run = std::size_t(std::max(1, n.tab > 0 ? n.width / n.tab : 1));
    for (std::size_t i = 0; i < text.size(); ++i) {
        run = text[i] == '\t' ? run + 1 : 0;
        if ((text[i] == '\n' && ++breaks == n.lines) || run > most_run) {
            text.resize(i);
            break;
        }
    }
    return text;
}

// Hands the display the part of the control's text that it can show.
void ShowText(const Native& n) {
    std::string shown = Shown(n.text, ShownChars(n));
    if (n.kind == Kind::Label)
        shown = LabelShown(n, std::move(shown));
    switch (n.kind) {
    case Kind::Label: gtk_label_set_text(GTK_LABEL(n.widget), shown.c_str()); break;
    case Kind::GroupBox: gtk_frame_set_label(GTK_FRAME(n.widget), shown.c_str()); break;
    case Kind::Button:
    case Kind::CheckBox:
    case Kind::RadioButton: gtk_button_set_label(GTK_BUTTON(n.widget), shown.c_str()); break;
    default: return;
    }
    FitButtonText(n);
}

// The rows of a combo box or list box, each on one line of the control's width.
void OneLineCells(GtkCellLayout* layout) {
    GList* cells = gtk_cell_layout_get_cells(layout);
    for (GList* cell = cells; cell; cell = cell->next)
        if (GTK_IS_CELL_RENDERER_TEXT(cell->data))
            g_object_set(cell->data, "ellipsize", PANGO_ELLIPSIZE_END, "single-paragraph-mode", TRUE, nullptr);
    g_list_free(cells);
}

// --- signals -------------------------------------------------------------------------------------

struct Signals {
    static GtkToolkit* Listening() {
        GtkToolkit* t = GtkToolkit::the;
        return t && t->quiet == 0 ? t : nullptr;
    }
    // Heard also while quiet: a widget destroyed under a change of ours is gone all the same.
    static void OnDestroyed(GtkWidget* widget, gpointer data) {
        if (GtkToolkit* t = GtkToolkit::the)
            t->Lose(HandleOf(data), widget);
    }
    // Every X event, before GDK makes its own of it.
    static GdkFilterReturn OnXEvent(GdkXEvent* xevent, GdkEvent*, gpointer) {
        const XEvent* event = static_cast<const XEvent*>(xevent);
        if (event->type == DestroyNotify)
            if (GtkToolkit* t = GtkToolkit::the)
                t->LoseXWindow(event->xdestroywindow.window);
        return GDK_FILTER_CONTINUE;
    }
    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
        GtkToolkit* t = GtkToolkit::the;
        if (t)
            if (Native* window = t->Find(HandleOf(data), Kind::Window))
                if (window->dispatch) {
                    Dispatch dispatch = window->dispatch;
                    dispatch(Message::Close, 0, 0);
                }
        return TRUE;  // the window stays; its owner decides
    }
    static void OnClicked(GtkButton*, gpointer data) {
        if (GtkToolkit* t = Listening())
            t->Command(HandleOf(data), Notify::Clicked);
    }
    static void OnRadioClicked(GtkButton*, gpointer data) {
        GtkToolkit* t = Listening();
        if (!t)
            return;
        const Handle clicked = HandleOf(data);
        Native* native = t->Find(clicked, Kind::RadioButton);
        if (!native)
            return;
        {
            GtkToolkit::Quiet quiet(*t);
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(native->widget), TRUE);
            for (auto& [handle, other] : t->entries)
                if (handle != clicked && other.kind == Kind::RadioButton && other.parent == native->parent)
                    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(other.partner), TRUE);
        }
        t->Command(clicked, Notify::Clicked);
    }
    static void OnEditChanged(GtkEditable*, gpointer data) {
        if (GtkToolkit* t = Listening())
            t->Command(HandleOf(data), Notify::EditUpdate);
    }
    static void OnComboChanged(GtkComboBox*, gpointer data) {
        if (GtkToolkit* t = Listening())
            t->Command(HandleOf(data), Notify::SelChange);
    }
    // GTK signals a selection that may have changed; the system notifies a change.
    static void OnListSelection(GtkTreeSelection*, gpointer data) {
        GtkToolkit* t = Listening();
        Native* native = t ? t->Find(HandleOf(data), Kind::List) : nullptr;
        if (!native)
            return;
        const int now = SelectedRow(*native);
        if (now == native->selected)
            return;
        native->selected = now;
        t->Command(HandleOf(data), Notify::SelChange);
    }
    // A list that takes the focus with no cursor selects its first row, and the system's list
    // box selects nothing until the user picks: the cursor goes on the first row unselected.
    static void OnListFocus(GtkWidget* widget, gpointer) {
        GtkTreeView* view = GTK_TREE_VIEW(widget);
        GtkTreeSelection* selection = gtk_tree_view_get_selection(view);
        GtkTreePath* cursor = nullptr;
        gtk_tree_view_get_cursor(view, &cursor, nullptr);
        GtkTreeIter first;
        const bool place = !cursor && gtk_tree_selection_count_selected_rows(selection) == 0 &&
                           gtk_tree_model_get_iter_first(gtk_tree_view_get_model(view), &first);
        gtk_tree_path_free(cursor);
        if (!place)
            return;
        GtkTreePath* path = gtk_tree_path_new_first();
        gtk_tree_selection_set_mode(selection, GTK_SELECTION_NONE);
        gtk_tree_view_set_cursor(view, path, nullptr, FALSE);
        gtk_tree_selection_set_mode(selection, GTK_SELECTION_SINGLE);
        gtk_tree_path_free(path);
    }
    static gboolean OnTrackPress(GtkWidget*, GdkEventButton*, gpointer data) {
        if (GtkToolkit* t = GtkToolkit::the)
            if (Native* native = t->Find(HandleOf(data), Kind::Track))
                native->pressed = true;
        return FALSE;
    }
    static gboolean OnTrackRelease(GtkWidget*, GdkEventButton*, gpointer data) {
        GtkToolkit* t = GtkToolkit::the;
        Native* native = t ? t->Find(HandleOf(data), Kind::Track) : nullptr;
        if (!native || !native->pressed)
            return FALSE;
        native->pressed = false;
        const Handle handle = HandleOf(data);
        t->Notify(handle, Message::HScroll, Scroll::ThumbPosition);
        t->Notify(handle, Message::HScroll, Scroll::EndTrack);
        return FALSE;
    }
    static void OnTrackValue(GtkRange*, gpointer data) {
        GtkToolkit* t = Listening();
        Native* native = t ? t->Find(HandleOf(data), Kind::Track) : nullptr;
        if (!native)
            return;
        const Handle handle = HandleOf(data);
        if (native->pressed) {
            t->Notify(handle, Message::HScroll, Scroll::ThumbTrack);
        } else {
            t->Notify(handle, Message::HScroll, Scroll::LineDown);
            t->Notify(handle, Message::HScroll, Scroll::EndTrack);
        }
    }
};

// --- X errors ------------------------------------------------------------------------------------

// The names of the core protocol's error codes; an extension's errors go by their number.
const char* XErrorName(int code) {
    static const char* const names[] = {
        "Success",  "BadRequest", "BadValue",    "BadWindow", "BadPixmap", "BadAtom",
        "BadCursor", "BadFont",   "BadMatch",    "BadDrawable", "BadAccess", "BadAlloc",
        "BadColor", "BadGC",      "BadIDChoice", "BadName",   "BadLength", "BadImplementation"};
    return code >= 0 && code < int(std::size(names)) ? names[code] : "an extension's error";
}

// One line per kind of error: a window that fails once tends to fail at every frame.
void GtkToolkit::LogXError(int code) {
    if (code <= 0 || code >= int(errors_logged.size()) || errors_logged[code])
        return;
    errors_logged[code] = true;
    LogToolkitWarning(std::string("Native windows: the X server refused a request (") + XErrorName(code) +
                      ", code " + std::to_string(code) + "); the game goes on");
}

// --- the connection ------------------------------------------------------------------------------

// Xlib has one handler for a broken connection, whichever display broke, for the whole process,
// and GDK's ends the process on the spot (_exit: no message, no exit hooks). Ours takes over
// once GTK has started.
struct Connection {
    static inline Display* tools = nullptr;  // GDK's display: the native windows'
    // The launcher's, when the game's window is on X (it logs why the game ends, then calls
    // Xlib's own); Xlib's own otherwise. SDL sets none.
    static inline XIOErrorHandler before_gtk = nullptr;
    static inline std::atomic<bool> lost{false};  // the native windows' connection broke
    static inline int (*after_gtk)(Display*) = nullptr;  // what GDK had Xlib call after a request

    static void Watch(Display* x, XIOErrorHandler before) {
        tools = x;
        before_gtk = before;
        XSetIOErrorHandler(OnBroken);
        XSetIOErrorExitHandler(x, OnExit, nullptr);
        after_gtk = XSetAfterFunction(x, AfterRequest);
    }
    // Runs inside Xlib, deep in a call of GDK's or SDL's: no GTK here. The native windows'
    // connection is only marked; the pump closes the windows once GDK has returned. Any other
    // is the game's window's: what was there before GTK came logs why, if the window's owner
    // set it, and Xlib's own says on standard error what broke and ends the process.
    static int OnBroken(Display* x) {
        if (x == tools) {
            lost = true;
            return 0;
        }
        return before_gtk(x);
    }
    // Returning from here, Xlib marks the display dead and returns to its caller; every later
    // call on that display returns at once, sends nothing and calls no handler again.
    static void OnExit(Display*, void*) {}
    // Called by Xlib after every request of GDK's display. A dead display's requests go into
    // its buffer, never sent, and once it is full Xlib hands the next request no room: the
    // core's requests survive that, the extensions' (XRender, which cairo paints with) write
    // through the null. GDK goes on with what it was doing when the connection broke, painting
    // the rest of a window, and that filled the buffer and crashed the game. Emptied after
    // every request, the buffer of the dead display never fills.
    static int AfterRequest(Display* x) {
        if (lost)
            x->bufptr = x->buffer;
        return after_gtk ? after_gtk(x) : 0;
    }
};

// --- start and pump ------------------------------------------------------------------------------

bool GtkToolkit::Start() {
    gdk_set_allowed_backends("x11");
    // Number parsing everywhere else in the process stays in the C locale.
    gtk_disable_setlocale();
    // Asked before GTK replaces it: setting none puts Xlib's own back, and answers what was set.
    XIOErrorHandler before_gtk = XSetIOErrorHandler(nullptr);
    XSetIOErrorHandler(before_gtk);
    // GDK's hidden leader window (it groups the program's windows) is titled with the
    // application's name, which defaults to the program's: "Lanternmoor", the game's window's
    // title, so searching the windows by that title found both. Named once: GLib warns at a
    // second time.
    static const bool untitled = (g_set_application_name(""), true);
    (void)untitled;
    int argc = 0;
    char** argv = nullptr;
    if (!gtk_init_check(&argc, &argv))
        return false;
    // GDK ends the process at an X error that none of its own traps expects. This trap is open
    // under all of them from now on, so such an error lands here; the pump reads it.
    display = gdk_display_get_default();
    gdk_x11_display_error_trap_push(display);
    Connection::Watch(GDK_DISPLAY_XDISPLAY(display), before_gtk);
    gdk_window_add_filter(nullptr, Signals::OnXEvent, nullptr);
    return true;
}

bool GtkToolkit::Connected() {
    return !Connection::lost;
}

void GtkToolkit::Pump() {
    // Once the connection broke GTK is not iterated again: every source of GDK's would ask
    // the dead display.
    while (Connected() && gtk_events_pending())
        gtk_main_iteration_do(FALSE);
    if (display && Connected()) {
        // Closing the trap waits for the server to answer what was sent (a round trip at most,
        // none when it has answered everything); a new one takes over at once.
        const int code = gdk_x11_display_error_trap_pop(display);
        gdk_x11_display_error_trap_push(display);
        LogXError(code);
    }
    if (!Connected())
        LoseConnection();
}

// The connection broke (in this pump, or in a call since the last one): every window goes as a
// window destroyed by another program goes, and GTK's widgets are left as they are, since
// destroying one would ask the dead display. The controls of all windows read back first,
// while no script runs; then each window hears Destroy and is closed: a Disposed handler may
// set the controls of a window not closed yet, and they keep what it set.
void GtkToolkit::LoseConnection() {
    if (!loss_logged) {
        loss_logged = true;
        LogToolkitWarning("Native windows: the connection to the X server was lost; every tool window is closed "
                          "and the game goes on");
    }
    std::vector<std::pair<Handle, Handle>> controls;
    std::vector<Handle> windows;
    for (auto& [h, n] : entries) {
        if (n.kind == Kind::Window)
            windows.push_back(h);
        else
            controls.emplace_back(n.parent, h);
    }
    for (auto [window, control] : controls)
        ReadBackAndForget(window, control);
    for (Handle window : windows)
        ReadBackAndForget(window, 0);
}

// --- windows -------------------------------------------------------------------------------------

Handle GtkToolkit::CreateTopLevel(const std::string& title, std::uint32_t, int x, int y, int width, int height,
                                  Dispatch dispatch) {
    if (!Connected())
        return 0;
    const Handle handle = next++;
    Native n;
    n.kind = Kind::Window;
    n.widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    n.text = title;
    n.dispatch = std::move(dispatch);
    GtkWindow* window = GTK_WINDOW(n.widget);
    gtk_window_set_title(window, title.c_str());
    gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_UTILITY);
    gtk_window_set_resizable(window, FALSE);
    gtk_window_set_focus_on_map(window, FALSE);
    gtk_window_move(window, x, y);
    // Its size is the client area's, whatever the controls in it ask for.
    n.layout = gtk_layout_new(nullptr, nullptr);
    gtk_widget_set_size_request(n.layout, Extent(width), Extent(height));
    gtk_container_add(GTK_CONTAINER(n.widget), n.layout);
    gtk_widget_show(n.layout);
    g_signal_connect(n.widget, "delete-event", G_CALLBACK(Signals::OnDelete), DataOf(handle));
    WatchDestruction(n.widget, handle);
    WatchDestruction(n.layout, handle);
    entries.emplace(handle, std::move(n));
    return handle;
}

Handle GtkToolkit::CreateControl(Handle parent, const std::string& class_name, std::uint32_t style, int x,
                                 int y, int width, int height, int control_id) {
    Native* window = Live(parent, Kind::Window);
    if (!window || !window->layout)
        return 0;
    const Handle handle = next++;
    Native n;
    n.parent = parent;
    n.control_id = control_id;
    const bool pushlike = style & Style::PushLike;
    if (class_name == "STATIC") {
        n.kind = Kind::Label;
        n.widget = gtk_label_new("");
        gtk_label_set_xalign(GTK_LABEL(n.widget), 0.0f);
        gtk_label_set_yalign(GTK_LABEL(n.widget), 0.0f);
        gtk_label_set_line_wrap(GTK_LABEL(n.widget), TRUE);
        // A run of tabs breaks too: kept whole, it asked for a label thousands of pixels wide.
        gtk_label_set_line_wrap_mode(GTK_LABEL(n.widget), PANGO_WRAP_WORD_CHAR);
        gtk_label_set_ellipsize(GTK_LABEL(n.widget), PANGO_ELLIPSIZE_END);
        FitLabelLines(n, Extent(height));
    } else if (class_name == "BUTTON") {
        switch (style & Style::ButtonKind) {
        case 7:
            n.kind = Kind::GroupBox;
            n.widget = gtk_frame_new("");
            break;
        case 2: case 3: case 5: case 6:
            n.kind = Kind::CheckBox;
            n.widget = gtk_check_button_new_with_label("");
            gtk_toggle_button_set_mode(GTK_TOGGLE_BUTTON(n.widget), !pushlike);
            g_signal_connect(n.widget, "clicked", G_CALLBACK(Signals::OnClicked), DataOf(handle));
            break;
        case 4: case 9:
            n.kind = Kind::RadioButton;
            n.widget = gtk_radio_button_new_with_label(nullptr, "");
            n.partner = gtk_radio_button_new_from_widget(GTK_RADIO_BUTTON(n.widget));
            g_object_ref_sink(n.partner);
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(n.partner), TRUE);
            gtk_toggle_button_set_mode(GTK_TOGGLE_BUTTON(n.widget), !pushlike);
            g_signal_connect(n.widget, "clicked", G_CALLBACK(Signals::OnRadioClicked), DataOf(handle));
            break;
        default:
            n.kind = Kind::Button;
            n.widget = gtk_button_new_with_label("");
            g_signal_connect(n.widget, "clicked", G_CALLBACK(Signals::OnClicked), DataOf(handle));
            break;
        }
    } else if (class_name == "EDIT") {
        n.kind = Kind::Edit;
        n.widget = gtk_entry_new();
        gtk_entry_set_has_frame(GTK_ENTRY(n.widget), (style & Style::Border) != 0);
        gtk_entry_set_width_chars(GTK_ENTRY(n.widget), 1);
        g_signal_connect(n.widget, "changed", G_CALLBACK(Signals::OnEditChanged), DataOf(handle));
    } else if (class_name == "COMBOBOX") {
        n.kind = Kind::Combo;
        n.widget = gtk_combo_box_text_new();
        DropDownAsList(n.widget);
        // The box sized for the entry it shows, not for its widest: that measured every entry
        // at each change of the selection.
        if (GtkWidget* shown = gtk_bin_get_child(GTK_BIN(n.widget)); shown && GTK_IS_CELL_VIEW(shown))
            gtk_cell_view_set_fit_model(GTK_CELL_VIEW(shown), FALSE);
        OneLineCells(GTK_CELL_LAYOUT(n.widget));
        g_signal_connect(n.widget, "changed", G_CALLBACK(Signals::OnComboChanged), DataOf(handle));
    } else if (class_name == "LISTBOX") {
        n.kind = Kind::List;
        n.widget = gtk_scrolled_window_new(nullptr, nullptr);
        gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(n.widget), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
        gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(n.widget), GTK_SHADOW_IN);
        // A view of a list of texts draws a row when it comes into view, and every row is as
        // high as the first: an entry costs the same in a list of ten thousand as in a short
        // one, where a widget per row cost each entry more than the last.
        GtkListStore* rows = gtk_list_store_new(1, G_TYPE_STRING);
        n.content = gtk_tree_view_new_with_model(GTK_TREE_MODEL(rows));
        g_object_unref(rows);
        GtkTreeView* view = GTK_TREE_VIEW(n.content);
        gtk_tree_view_set_headers_visible(view, FALSE);
        gtk_tree_view_set_enable_search(view, FALSE);
        GtkTreeViewColumn* column = gtk_tree_view_column_new_with_attributes(
            "", gtk_cell_renderer_text_new(), "text", 0, nullptr);
        gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
        gtk_tree_view_column_set_expand(column, TRUE);
        gtk_tree_view_append_column(view, column);
        OneLineCells(GTK_CELL_LAYOUT(column));
        gtk_tree_view_set_fixed_height_mode(view, TRUE);
        GtkTreeSelection* selection = gtk_tree_view_get_selection(view);
        gtk_tree_selection_set_mode(selection, GTK_SELECTION_SINGLE);
        gtk_container_add(GTK_CONTAINER(n.widget), n.content);
        gtk_widget_show(n.content);
        g_signal_connect(selection, "changed", G_CALLBACK(Signals::OnListSelection), DataOf(handle));
        g_signal_connect(n.content, "grab-focus", G_CALLBACK(Signals::OnListFocus), nullptr);
    } else if (class_name == "msctls_trackbar32") {
        n.kind = Kind::Track;
        n.widget = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, 100, 1);
        gtk_scale_set_draw_value(GTK_SCALE(n.widget), FALSE);
        gtk_range_set_round_digits(GTK_RANGE(n.widget), 0);
        gtk_range_set_increments(GTK_RANGE(n.widget), 1, 10);
        n.auto_ticks = (style & Style::TrackAutoTicks) != 0;
        g_signal_connect(n.widget, "button-press-event", G_CALLBACK(Signals::OnTrackPress), DataOf(handle));
        g_signal_connect(n.widget, "button-release-event", G_CALLBACK(Signals::OnTrackRelease),
                         DataOf(handle));
        g_signal_connect(n.widget, "value-changed", G_CALLBACK(Signals::OnTrackValue), DataOf(handle));
    } else if (class_name == "msctls_progress32") {
        n.kind = Kind::Progress;
        n.widget = gtk_progress_bar_new();
    } else {
        return 0;
    }
    if (!n.content)
        n.content = n.widget;
    n.width = Extent(width);
    FitButtonText(n);
    gtk_widget_set_size_request(n.widget, Extent(width), Extent(height));
    gtk_layout_put(GTK_LAYOUT(window->layout), n.widget, x, y);
    WatchDestruction(n.widget, handle);
    if (n.content != n.widget)
        WatchDestruction(n.content, handle);
    Native& made = entries.emplace(handle, std::move(n)).first->second;
    if (made.kind == Kind::Track)
        ShowTrackRange(made);
    return handle;
}

void GtkToolkit::WatchDestruction(GtkWidget* widget, Handle handle) {
    g_signal_connect(widget, "destroy", G_CALLBACK(Signals::OnDestroyed), DataOf(handle));
}

// Takes the entry out of the table, a window's controls with it; the widgets are GTK's to destroy.
void GtkToolkit::Forget(Handle handle) {
    std::vector<Handle> gone{handle};
    for (auto& [h, n] : entries)
        if (n.parent == handle)
            gone.push_back(h);
    Quiet quiet(*this);
    for (Handle h : gone) {
        auto it = entries.find(h);
        if (it == entries.end())
            continue;
        // Once the connection went a partner stays: GTK would move the group's active state
        // onto a widget of the dead display.
        if (it->second.partner && Connected()) {
            gtk_widget_destroy(it->second.partner);
            g_object_unref(it->second.partner);
        }
        entries.erase(it);
    }
}

// A widget of the entry is being destroyed by somebody else than Destroy, which forgets first.
// It is freed once the signal is over. What a widget shows is still whole while the signal of
// a container of it runs; its own comes after its parts began to go (an entry has let go of its
// text by then), so the controls are read back at the signal of the widget that holds them.
void GtkToolkit::Lose(Handle handle, GtkWidget* widget) {
    Native* n = Find(handle);
    if (!n)
        return;
    if (n->kind != Kind::Window) {
        ReadBackAndForget(n->parent, handle);
    } else if (widget == n->layout) {
        n->layout = nullptr;  // the window stays, empty
        std::vector<Handle> controls;
        for (auto& [h, control] : entries)
            if (control.parent == handle)
                controls.push_back(h);
        for (Handle control : controls)
            ReadBackAndForget(handle, control);
    } else {
        ReadBackAndForget(handle, 0);
    }
}

// Another program destroyed the X window of one of ours. Left to GDK, it would say the window
// was "unexpectedly destroyed" and let GTK take the widgets down without the window's frame
// clock, which GTK complains of for every widget with a pending update. Taken down here first,
// GDK finds the window gone when the event reaches it, and says nothing.
void GtkToolkit::LoseXWindow(unsigned long xid) {
    if (!Connected())
        return;  // GDK tells what it had read before; the pump closes every window
    Handle lost = 0;
    GtkWidget* widget = nullptr;
    for (auto& [h, n] : entries) {
        GdkWindow* window = n.kind == Kind::Window ? gtk_widget_get_window(n.widget) : nullptr;
        if (window && GDK_IS_X11_WINDOW(window) && gdk_x11_window_get_xid(window) == xid) {
            lost = h;
            widget = n.widget;
            break;
        }
    }
    if (!lost)
        return;
    g_object_ref(widget);  // the owner's scripts run before it goes
    ReadBackAndForget(lost, 0);
    // GDK destroys the X window that is no longer there, and the server refuses: expected.
    gdk_x11_display_error_trap_push(display);
    gtk_widget_destroy(widget);
    gdk_x11_display_error_trap_pop_ignored(display);
    g_object_unref(widget);
}

// The window's owner hears Destroy for the control (0: the window and all its controls), then
// they leave the table.
void GtkToolkit::ReadBackAndForget(Handle window, Handle control) {
    if (Native* owner = Find(window, Kind::Window); owner && owner->dispatch) {
        Dispatch dispatch = owner->dispatch;  // the owner may run scripts that change the table
        dispatch(Message::Destroy, 0, control);
    }
    Forget(control ? control : window);
}

void GtkToolkit::Destroy(Handle handle) {
    Native* native = Find(handle);
    if (!native)
        return;
    Quiet quiet(*this);
    GtkWidget* widget = native->widget;
    // Out of the table first: nothing GTK emits while tearing down reaches anybody.
    Forget(handle);
    if (Connected())
        gtk_widget_destroy(widget);  // else left to GTK: destroying it would ask the dead display
}

int GtkToolkit::GetControlId(Handle handle) {
    const Native* n = Find(handle);
    return n && n->kind != Kind::Window ? n->control_id : -1;
}

std::string GtkToolkit::GetText(Handle handle) {
    Native* n = Find(handle);
    if (!n)
        return std::string();
    const char* text = nullptr;
    switch (n->kind) {
    case Kind::Edit: text = gtk_entry_get_text(GTK_ENTRY(n->widget)); break;
    case Kind::Combo: {
        // A drop-down list's text is its selected entry.
        const int active = gtk_combo_box_get_active(GTK_COMBO_BOX(n->widget));
        return active >= 0 && active < int(n->combo_texts.size()) ? n->combo_texts[active] : std::string();
    }
    default: return n->text;
    }
    return text ? text : "";
}

void GtkToolkit::SetText(Handle handle, const std::string& text) {
    Native* n = Find(handle);
    if (!n)
        return;
    // Kept whole and read back from here (a window's title too), so it holds also what was set
    // after the connection went. A drop-down list takes no text of its own.
    if (n->kind != Kind::Edit && n->kind != Kind::Combo)
        n->text = text;
    if (!Connected())
        return;
    {
        Quiet quiet(*this);
        switch (n->kind) {
        case Kind::Window: gtk_window_set_title(GTK_WINDOW(n->widget), text.c_str()); break;
        case Kind::Edit: gtk_entry_set_text(GTK_ENTRY(n->widget), text.c_str()); break;
        case Kind::Combo: break;
        default: ShowText(*n); break;
        }
    }
    // The edit control's one notification for a change that no user made.
    if (n->kind == Kind::Edit)
        Command(handle, Notify::EditUpdate);
}

void GtkToolkit::SetBounds(Handle handle, int x, int y, int width, int height) {
    Native* n = Live(handle);
    if (!n)
        return;
    if (n->kind == Kind::Window) {
        gtk_window_move(GTK_WINDOW(n->widget), x, y);
        if (n->layout)
            gtk_widget_set_size_request(n->layout, Extent(width), Extent(height));
        return;
    }
    if (Native* window = Find(n->parent, Kind::Window); window && window->layout)
        gtk_layout_move(GTK_LAYOUT(window->layout), n->widget, x, y);
    gtk_widget_set_size_request(n->widget, Extent(width), Extent(height));
    const std::size_t shown = ShownChars(*n);
    const int was_width = n->width;
    n->width = Extent(width);
    if (n->kind == Kind::Label)
        FitLabelLines(*n, Extent(height));
    if (ShownChars(*n) != shown || (n->kind == Kind::Label && n->width != was_width)) {
        Quiet quiet(*this);
        ShowText(*n);
    }
}

bool GtkToolkit::IsEnabled(Handle handle) {
    Native* n = Find(handle);
    return n && (Connected() ? gtk_widget_get_sensitive(n->widget) : n->enabled);
}

void GtkToolkit::SetEnabled(Handle handle, bool enabled) {
    Native* n = Find(handle);
    if (!n)
        return;
    n->enabled = enabled;
    if (Connected())
        gtk_widget_set_sensitive(n->widget, enabled);
}

void GtkToolkit::Show(Handle handle) {
    if (Native* n = Live(handle))
        gtk_widget_show(n->widget);
}

void GtkToolkit::Raise(Handle handle) {
    Native* n = Live(handle, Kind::Window);
    if (!n)
        return;
    if (GdkWindow* window = gtk_widget_get_window(n->widget))
        gdk_window_raise(window);
}

// --- buttons -------------------------------------------------------------------------------------

bool GtkToolkit::IsChecked(Handle parent, int control_id) {
    Native* n = FindButton(parent, control_id);
    return n && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(n->widget));
}

void GtkToolkit::SetChecked(Handle parent, int control_id, bool checked) {
    Native* n = Connected() ? FindButton(parent, control_id) : nullptr;
    if (!n)
        return;
    Quiet quiet(*this);
    GtkWidget* target = n->kind == Kind::RadioButton && !checked ? n->partner : n->widget;
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(target), n->kind == Kind::RadioButton ? TRUE : checked);
}

// --- combo and list boxes ------------------------------------------------------------------------

void GtkToolkit::InsertString(Handle handle, int position, const std::string& text) {
    Native* n = Live(handle);
    if (!n)
        return;
    Quiet quiet(*this);
    if (n->kind == Kind::Combo) {
        if (position < 0 || position > n->count)
            position = -1;
        GtkListStore* store = GTK_LIST_STORE(gtk_combo_box_get_model(GTK_COMBO_BOX(n->widget)));
        // Inserted with its text in one step: a separate set would signal a change of the row
        // as well, and the combo box answers each such signal with work over all its rows.
        gtk_list_store_insert_with_values(store, nullptr, position, 0, Shown(text, kMostRowChars).c_str(), -1);
        n->combo_texts.insert(position < 0 ? n->combo_texts.end() : n->combo_texts.begin() + position, text);
        ++n->count;
    } else if (n->kind == Kind::List) {
        gtk_list_store_insert_with_values(GTK_LIST_STORE(ListRows(*n)), nullptr, position, 0,
                                          Shown(text, kMostRowChars).c_str(), -1);
        n->selected = SelectedRow(*n);
    }
}

void GtkToolkit::DeleteString(Handle handle, int index) {
    Native* n = Live(handle);
    if (!n || index < 0)
        return;
    Quiet quiet(*this);
    if (n->kind == Kind::Combo && index < n->count) {
        gtk_combo_box_text_remove(GTK_COMBO_BOX_TEXT(n->widget), index);
        n->combo_texts.erase(n->combo_texts.begin() + index);
        --n->count;
    } else if (n->kind == Kind::List) {
        GtkTreeIter row;
        if (!gtk_tree_model_iter_nth_child(ListRows(*n), &row, nullptr, index))
            return;
        // The view moves a cursor that was on the row to the next one, and selects that; the
        // system's list keeps the selection on its entry, or selects nothing when it goes.
        const int was = SelectedRow(*n);
        gtk_list_store_remove(GTK_LIST_STORE(ListRows(*n)), &row);
        SelectRow(*n, was == index ? -1 : was > index ? was - 1 : was);
    }
}

void GtkToolkit::ResetContent(Handle handle) {
    Native* n = Live(handle);
    if (!n)
        return;
    Quiet quiet(*this);
    if (n->kind == Kind::Combo) {
        gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(n->widget));
        n->combo_texts.clear();
        n->count = 0;
    } else if (n->kind == Kind::List) {
        gtk_list_store_clear(GTK_LIST_STORE(ListRows(*n)));
        n->selected = -1;
    }
}

void GtkToolkit::SetCurSel(Handle handle, int index) {
    Native* n = Live(handle);
    if (!n)
        return;
    Quiet quiet(*this);
    if (n->kind == Kind::Combo) {
        gtk_combo_box_set_active(GTK_COMBO_BOX(n->widget), index >= 0 && index < n->count ? index : -1);
    } else if (n->kind == Kind::List) {
        SelectRow(*n, index);
    }
}

// The row at index selected and in view, with the cursor on it; outside the rows, none.
void GtkToolkit::SelectRow(Native& n, int index) {
    GtkTreeView* view = GTK_TREE_VIEW(n.content);
    GtkTreeIter row;
    if (index >= 0 && gtk_tree_model_iter_nth_child(ListRows(n), &row, nullptr, index)) {
        GtkTreePath* path = gtk_tree_model_get_path(ListRows(n), &row);
        gtk_tree_view_set_cursor(view, path, nullptr, FALSE);
        gtk_tree_path_free(path);
    } else {
        gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(view));
    }
    n.selected = SelectedRow(n);
}

int GtkToolkit::GetCurSel(Handle handle) {
    Native* n = Find(handle);
    if (!n)
        return -1;
    if (n->kind == Kind::Combo)
        return gtk_combo_box_get_active(GTK_COMBO_BOX(n->widget));
    if (n->kind == Kind::List)
        return SelectedRow(*n);
    return -1;
}

// --- track bars ----------------------------------------------------------------------------------

// Automatic ticks: one mark per value, both ends included, below the slider as the system's
// default track bar has them. A wide range gets evenly spaced marks instead: past this many
// they would run together into a bar, and a huge range must not cost a mark per value.
constexpr std::int64_t kMostTickSteps = 200;

// GTK gets the range in order; the control keeps and reports the ends as they were given.
void GtkToolkit::ShowTrackRange(Native& n) {
    if (!Connected())
        return;
    const double low = std::min(n.track_min, n.track_max), high = std::max(n.track_min, n.track_max);
    GtkAdjustment* adjustment = gtk_range_get_adjustment(GTK_RANGE(n.widget));
    const double value = std::clamp(gtk_adjustment_get_value(adjustment), low, high);
    Quiet quiet(*this);
    gtk_adjustment_configure(adjustment, value, low, high, 1, std::max(1.0, (high - low) / 5), 0);
    if (!n.auto_ticks)
        return;
    GtkScale* scale = GTK_SCALE(n.widget);
    gtk_scale_clear_marks(scale);
    const std::int64_t first = std::min(n.track_min, n.track_max), last = std::max(n.track_min, n.track_max);
    const std::int64_t span = last - first;
    const std::int64_t step = std::max<std::int64_t>(1, (span + kMostTickSteps - 1) / kMostTickSteps);
    for (std::int64_t v = first; v < last; v += step)
        gtk_scale_add_mark(scale, double(v), GTK_POS_BOTTOM, nullptr);
    gtk_scale_add_mark(scale, double(last), GTK_POS_BOTTOM, nullptr);
}

void GtkToolkit::SetTrackPos(Handle handle, int value) {
    Native* n = Live(handle, Kind::Track);
    if (!n)
        return;
    Quiet quiet(*this);
    const double low = std::min(n->track_min, n->track_max), high = std::max(n->track_min, n->track_max);
    gtk_range_set_value(GTK_RANGE(n->widget), std::clamp(double(value), low, high));
}

int GtkToolkit::GetTrackPos(Handle handle) {
    Native* n = Find(handle, Kind::Track);
    return n ? int(std::lround(gtk_range_get_value(GTK_RANGE(n->widget)))) : 0;
}

void GtkToolkit::SetTrackRangeMin(Handle handle, int minimum) {
    if (Native* n = Find(handle, Kind::Track)) {
        n->track_min = minimum;
        ShowTrackRange(*n);
    }
}

void GtkToolkit::SetTrackRangeMax(Handle handle, int maximum) {
    if (Native* n = Find(handle, Kind::Track)) {
        n->track_max = maximum;
        ShowTrackRange(*n);
    }
}

int GtkToolkit::GetTrackRangeMin(Handle handle) {
    Native* n = Find(handle, Kind::Track);
    return n ? n->track_min : 0;
}

int GtkToolkit::GetTrackRangeMax(Handle handle) {
    Native* n = Find(handle, Kind::Track);
    return n ? n->track_max : 0;
}

// Thumb length and selection have no GTK form: the control keeps them.
void GtkToolkit::SetThumbLength(Handle handle, int length) {
    if (Native* n = Find(handle, Kind::Track))
        n->thumb = length;
}

int GtkToolkit::GetThumbLength(Handle handle) {
    Native* n = Find(handle, Kind::Track);
    return n ? n->thumb : 0;
}

void GtkToolkit::SetSelStart(Handle handle, int start) {
    if (Native* n = Find(handle, Kind::Track))
        n->sel_start = start;
}

void GtkToolkit::SetSelEnd(Handle handle, int end) {
    if (Native* n = Find(handle, Kind::Track))
        n->sel_end = end;
}

int GtkToolkit::GetSelStart(Handle handle) {
    Native* n = Find(handle, Kind::Track);
    return n ? n->sel_start : 0;
}

int GtkToolkit::GetSelEnd(Handle handle) {
    Native* n = Find(handle, Kind::Track);
    return n ? n->sel_end : 0;
}

// --- progress bars -------------------------------------------------------------------------------

void GtkToolkit::ShowProgress(Native& n) {
    const double low = std::min(n.progress_min, n.progress_max), high = std::max(n.progress_min, n.progress_max);
    n.progress_pos = int(std::clamp(double(n.progress_pos), low, high));
    if (!Connected())
        return;
    const double fraction = high > low ? (n.progress_pos - low) / (high - low) : 0.0;
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(n.widget), fraction);
}

void GtkToolkit::SetProgressRange(Handle handle, int minimum, int maximum) {
    if (Native* n = Find(handle, Kind::Progress)) {
        n->progress_min = minimum;
        n->progress_max = maximum;
        ShowProgress(*n);
    }
}

int GtkToolkit::GetProgressRange(Handle handle, bool low_limit) {
    Native* n = Find(handle, Kind::Progress);
    return n ? (low_limit ? n->progress_min : n->progress_max) : 0;
}

void GtkToolkit::SetProgressPos(Handle handle, int value) {
    if (Native* n = Find(handle, Kind::Progress)) {
        n->progress_pos = value;
        ShowProgress(*n);
    }
}

int GtkToolkit::GetProgressPos(Handle handle) {
    Native* n = Find(handle, Kind::Progress);
    return n ? n->progress_pos : 0;
}

}  // namespace

std::shared_ptr<NativeToolkit> MakeGtkToolkit() {
    return std::make_shared<GtkToolkit>();
}

}  // namespace system
}  // namespace client
