# Reads what the engine's GTK controls really hold and draw, from inside the game's process:
# the toolkit is already loaded and running on this thread, so its own calls see the live
# widgets. Only for tests; besides dropping a combo box's list down and back up, moving the
# focus, and what a user or GTK itself does (a click, a row picked, a selection signalled, a
# widget destroyed), nothing here changes a widget.
import ctypes

# Loaded to be called with the interpreter's lock held: a call may make GTK signal the engine,
# which runs the game's handlers on this thread.
_gtk = ctypes.PyDLL("libgtk-3.so.0")
_gobject = ctypes.CDLL("libgobject-2.0.so.0")
_glib = ctypes.CDLL("libglib-2.0.so.0")
_cairo = ctypes.CDLL("libcairo.so.2")
_P = ctypes.c_void_p


class _GList(ctypes.Structure):
    pass


_GList._fields_ = [("data", _P), ("next", ctypes.POINTER(_GList)), ("prev", ctypes.POINTER(_GList))]


def _fn(lib, name, restype, *argtypes):
    f = getattr(lib, name)
    f.restype = restype
    f.argtypes = list(argtypes)
    return f


_list_toplevels = _fn(_gtk, "gtk_window_list_toplevels", ctypes.POINTER(_GList))
_window_title = _fn(_gtk, "gtk_window_get_title", ctypes.c_char_p, _P)
_bin_child = _fn(_gtk, "gtk_bin_get_child", _P, _P)
_container_children = _fn(_gtk, "gtk_container_get_children", ctypes.POINTER(_GList), _P)
_list_free = _fn(_glib, "g_list_free", None, ctypes.POINTER(_GList))
_type_name = _fn(_gobject, "g_type_name", ctypes.c_char_p, ctypes.c_size_t)
_combo_model = _fn(_gtk, "gtk_combo_box_get_model", _P, _P)
_iter_first = _fn(_gtk, "gtk_tree_model_get_iter_first", ctypes.c_int, _P, _P)
_iter_next = _fn(_gtk, "gtk_tree_model_iter_next", ctypes.c_int, _P, _P)
_model_value = _fn(_gtk, "gtk_tree_model_get_value", None, _P, _P, ctypes.c_int, _P)
_value_string = _fn(_gobject, "g_value_get_string", ctypes.c_char_p, _P)
_value_unset = _fn(_gobject, "g_value_unset", None, _P)
_tree_model = _fn(_gtk, "gtk_tree_view_get_model", _P, _P)
_tree_column = _fn(_gtk, "gtk_tree_view_get_column", _P, _P, ctypes.c_int)
_layout_cells = _fn(_gtk, "gtk_cell_layout_get_cells", ctypes.POINTER(_GList), _P)
_combo_popup = _fn(_gtk, "gtk_combo_box_popup", None, _P)
_combo_popdown = _fn(_gtk, "gtk_combo_box_popdown", None, _P)
_window_type = _fn(_gtk, "gtk_window_get_window_type", ctypes.c_int, _P)
_widget_mapped = _fn(_gtk, "gtk_widget_get_mapped", ctypes.c_int, _P)
_signal_connect = _fn(_gobject, "g_signal_connect_data", ctypes.c_ulong, _P, ctypes.c_char_p, _P, _P, _P,
                      ctypes.c_int)
_signal_disconnect = _fn(_gobject, "g_signal_handler_disconnect", None, _P, ctypes.c_ulong)
_gdk = ctypes.CDLL("libgdk-3.so.0")
_default_display = _fn(_gdk, "gdk_display_get_default", _P)
_xdisplay = _fn(_gdk, "gdk_x11_display_get_xdisplay", _P, _P)
_style_context = _fn(_gtk, "gtk_widget_get_style_context", _P, _P)
_has_class = _fn(_gtk, "gtk_style_context_has_class", ctypes.c_int, _P, ctypes.c_char_p)
_allocated_width = _fn(_gtk, "gtk_widget_get_allocated_width", ctypes.c_int, _P)
_allocated_height = _fn(_gtk, "gtk_widget_get_allocated_height", ctypes.c_int, _P)
_widget_draw = _fn(_gtk, "gtk_widget_draw", None, _P, _P)
_surface_create = _fn(_cairo, "cairo_image_surface_create", _P, ctypes.c_int, ctypes.c_int, ctypes.c_int)
_cairo_create = _fn(_cairo, "cairo_create", _P, _P)
_cairo_destroy = _fn(_cairo, "cairo_destroy", None, _P)
_surface_flush = _fn(_cairo, "cairo_surface_flush", None, _P)
_surface_data = _fn(_cairo, "cairo_image_surface_get_data", ctypes.POINTER(ctypes.c_ubyte), _P)
_surface_stride = _fn(_cairo, "cairo_image_surface_get_stride", ctypes.c_int, _P)
_surface_destroy = _fn(_cairo, "cairo_surface_destroy", None, _P)


def _walk(glist):
    out = []
    node = glist
    while node:
        out.append(node.contents.data)
        node = node.contents.next
    _list_free(glist)
    return out


def type_name(widget):
    """The GObject type of a widget: its class's first member is its type."""
    klass = ctypes.cast(widget, ctypes.POINTER(_P))[0]
    return _type_name(ctypes.cast(klass, ctypes.POINTER(ctypes.c_size_t))[0]).decode()


def controls(title):
    """The controls of the toplevel window with that title, in the order they were placed."""
    for window in _walk(_list_toplevels()):
        name = _window_title(window)
        if name is not None and name.decode() == title:
            return _walk(_container_children(_bin_child(window)))
    return []


def window(title):
    """The toplevel window with that title, or None."""
    for window in _walk(_list_toplevels()):
        name = _window_title(window)
        if name is not None and name.decode() == title:
            return window
    return None


def of_type(title, name):
    return [w for w in controls(title) if type_name(w) == name]


def combo_entries(combo):
    return _model_texts(_combo_model(combo))


def _model_texts(model):
    tree_iter = ctypes.create_string_buffer(64)
    value = ctypes.create_string_buffer(64)
    out = []
    more = _iter_first(model, tree_iter)
    while more:
        ctypes.memset(value, 0, ctypes.sizeof(value))
        _model_value(model, tree_iter, 0, value)
        out.append(_value_string(value).decode())
        _value_unset(value)
        more = _iter_next(model, tree_iter)
    return out


def list_view(scrolled):
    """The view of a list box's rows, inside its scrolled window."""
    return _bin_child(scrolled)


def list_entries(scrolled):
    """The rows' texts of a list box."""
    return _model_texts(_tree_model(list_view(scrolled)))


def allocated_size(widget):
    return (_allocated_width(widget), _allocated_height(widget))


def window_size(title):
    """The allocated size of the client area of the toplevel window with that title."""
    for window in _walk(_list_toplevels()):
        name = _window_title(window)
        if name is not None and name.decode() == title:
            return allocated_size(_bin_child(window))
    return None


def text_cells(widget):
    """The text cells a combo box, or a list box's view (its first column), draws its rows with."""
    layout = _tree_column(widget, 0) if type_name(widget) == "GtkTreeView" else widget
    return [c for c in _walk(_layout_cells(layout)) if type_name(c) == "GtkCellRendererText"]


_NOTIFY = ctypes.CFUNCTYPE(None, _P, _P, _P)


class RowCount:
    """Counts the rows GTK lays out through a text cell, measured or drawn: each one sets the
    cell's text. stop() ends the count."""

    def __init__(self, cell):
        self.rows = 0
        self._cell = cell

        def counted(_cell, _spec, _data):
            self.rows += 1
        self._callback = _NOTIFY(counted)
        self._id = _signal_connect(cell, b"notify::text", ctypes.cast(self._callback, _P), None, None, 0)

    def stop(self):
        if self._id:
            _signal_disconnect(self._cell, self._id)
            self._id = 0
        return self.rows


_toplevel = _fn(_gtk, "gtk_widget_get_toplevel", _P, _P)
_preferred_size = _fn(_gtk, "gtk_widget_get_preferred_size", None, _P, _P, _P)
_label_layout = _fn(_gtk, "gtk_label_get_layout", _P, _P)
_pango = ctypes.CDLL("libpango-1.0.so.0")
_line_count = _fn(_pango, "pango_layout_get_line_count", ctypes.c_int, _P)


def measure(widget):
    """Has GTK size the widget's window now, as it does at its next frame: whatever a change
    queued is measured at once."""
    size = ctypes.create_string_buffer(16)
    _preferred_size(_toplevel(widget), size, size)


def label_lines(label):
    """The number of lines a label shows."""
    return _line_count(_label_layout(label))


_grab_focus = _fn(_gtk, "gtk_widget_grab_focus", None, _P)


def focus(widget):
    """Gives the widget the keyboard focus, as the Tab key would."""
    _grab_focus(widget)


def popup(combo):
    _combo_popup(combo)


def popdown(combo):
    _combo_popdown(combo)


def popup_sizes():
    """The allocated sizes of the popup windows on screen (a combo box's dropped-down list)."""
    return [allocated_size(w) for w in _walk(_list_toplevels())
            if _window_type(w) == 1 and _widget_mapped(w)]


def x_display():
    """The X connection the native windows use (an Xlib Display pointer)."""
    return _xdisplay(_default_display())


def has_marks_below(scale):
    """GTK marks a horizontal scale whose marks sit below its slider with this style class."""
    return bool(_has_class(_style_context(scale), b"marks-after"))


def ink_runs(widget):
    """Draws the widget into a transparent picture and returns, for the row that has the most,
    the number of separate runs of drawn pixels (tick marks are one run each)."""
    width, height = _allocated_width(widget), _allocated_height(widget)
    surface = _surface_create(0, width, height)  # ARGB32, all transparent
    cr = _cairo_create(surface)
    _widget_draw(widget, cr)
    _cairo_destroy(cr)
    _surface_flush(surface)
    data, stride = _surface_data(surface), _surface_stride(surface)
    most = 0
    for y in range(height):
        runs, inside = 0, False
        for x in range(width):
            ink = data[y * stride + 4 * x + 3] > 0x40  # alpha
            if ink and not inside:
                runs += 1
            inside = ink
        most = max(most, runs)
    _surface_destroy(surface)
    return most



_widget_destroy = _fn(_gtk, "gtk_widget_destroy", None, _P)
_button_clicked = _fn(_gtk, "gtk_button_clicked", None, _P)


def destroy(widget):
    """Destroys the widget, as GTK does to a window whose X window another program destroyed, and
    to every widget inside one that goes."""
    _widget_destroy(widget)


def click(button):
    """Clicks a button, check box or radio button as the user's click does."""
    _button_clicked(button)


def layout(title):
    """What holds the controls of the toplevel window with that title, or None."""
    found = window(title)
    return _bin_child(found) if found else None


_tree_selection = _fn(_gtk, "gtk_tree_view_get_selection", _P, _P)
_select_path = _fn(_gtk, "gtk_tree_selection_select_path", None, _P, _P)
_path_new = _fn(_gtk, "gtk_tree_path_new_from_indices", _P, ctypes.c_int, ctypes.c_int)
_path_free = _fn(_gtk, "gtk_tree_path_free", None, _P)
# Held like _gtk: the signal reaches the engine, which runs the game's handlers.
_emit = _fn(ctypes.PyDLL("libgobject-2.0.so.0"), "g_signal_emit_by_name", None, _P, ctypes.c_char_p)


def pick_row(view, index):
    """Selects the row of a list box's view as a user's pick does: GTK signals the change."""
    path = _path_new(index, -1)
    _select_path(_tree_selection(view), path)
    _path_free(path)


def signal_selection(view):
    """Signals a list box's view's selection as changed, as GTK may do when nothing changed."""
    _emit(_tree_selection(view), b"changed")


_DRAW = ctypes.CFUNCTYPE(ctypes.c_int, _P, _P, _P)
_queue_draw = _fn(_gtk, "gtk_widget_queue_draw", None, _P)
_drawing = []  # the callbacks GTK holds, kept alive


def at_next_draw(widget, action):
    """Calls action() once, when GTK next starts to paint the widget (before the widget and
    what it holds are drawn: the rest of the paint comes after it), and asks for that paint."""
    done = []

    def drawn(_widget, _cairo, _data):
        if not done:
            done.append(True)
            action()
        return 0
    _drawing.append(_DRAW(drawn))
    _signal_connect(widget, b"draw", ctypes.cast(_drawing[-1], _P), None, None, 0)
    _queue_draw(widget)
