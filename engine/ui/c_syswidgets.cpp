// The submodule core.system: native tool windows and their ten controls. Every class is held
// by std::shared_ptr, and the objects a script makes remember their Python object, so a child
// found through its window, a sender and an item are the very objects the script made.
#include <boost/python.hpp>
#include <boost/python/raw_function.hpp>
#include "LogLevel.h"
#include "core/EventBinding.h"
#include "core/ScriptObject.h"
#include "core/ScriptSystem.h"
#include "foundation/framework.h"
#include "ui/SysControls.h"

namespace bp = boost::python;
using namespace client::system;

namespace {

const char* const kSource = "c_syswidgets";

// Registers a bound class under this module's source name as a submodule class; each class below
// is passed through here once its members and events are all defined.
void Record(const bp::object& bound) {
    RegisterScriptClass(kSource, bound.ptr(), client::SubmoduleClass);
}

// Attach(child, **keywords): appends the child, then sets each keyword as its attribute.
bp::object Attach(bp::tuple args, bp::dict keywords) {
    // The raw function gets self as args[0], so a Widget reference is pulled from it before
    // anything else; raw_function(…, 2) means at least self and one more positional argument reach
    // here.
    Widget& self = bp::extract<Widget&>(args[0]);
    // The control to attach is whichever object client::AttachedObject picks out of args; it is
    // used only if it converts to a shared_ptr<Widget>.
    bp::object object = client::AttachedObject(args);
    bp::extract<std::shared_ptr<Widget>> as_widget(object);
    // A non-widget is logged and the call returns None, so the keywords are not applied to it and
    // nothing is appended.
    if (!as_widget.check()) {
        client::LogUnsupportedAttach(args[0], object);
        return bp::object();
    }
    // The child is appended before the keywords are set, so an attribute setter that reads the
    // parent already sees the control in place.
    self.AddChild(as_widget());
    // Each keyword is set with setattr on the child, so a name the class does not bind becomes a
    // plain instance attribute rather than an error.
    bp::list keys = keywords.keys();
    for (bp::ssize_t i = 0, n = bp::len(keys); i < n; ++i)
        bp::setattr(object, keys[i], keywords[keys[i]]);
    return bp::object();
}

// Bound as __getattr__, which Python calls only after normal lookup fails; that is why members
// such as text or Show win over a child of the same id.
bp::object WindowGetAttr(Window& self, const std::string& name) {
    // A found child is returned through ToPython, so the script gets back the object it attached
    // rather than a new wrapper.
    if (std::shared_ptr<Widget> child = self.FindChild(name))
        return child->ToPython();
    const std::string message =
        "'" + self.GetId() + "' object has no attribute or child object '" + name + "'.";
    // Raising AttributeError keeps hasattr and getattr with a default working for missing ids;
    // throw_error_already_set throws, so the return after it is never reached.
    PyErr_SetString(PyExc_AttributeError, message.c_str());
    bp::throw_error_already_set();
    return bp::object();
}

// The "items" of a combo or list box: the item objects, first to last, as they are when read.
// It holds the box's script object, which owns the box.
class ItemIterator {
public:
    // The box's item vector is held by address, not copied, so items added or removed before the
    // next call show up in the iteration.
    ItemIterator(bp::object owner, const ItemsControl& box) : owner(owner), items(&box.GetItems()) {}
    bp::object Next() {
        // With two items, Next returns items 0 and 1, then at is 2 and StopIteration ends the
        // loop.
        if (at >= items->size()) {
            PyErr_SetNone(PyExc_StopIteration);
            bp::throw_error_already_set();
        }
        return (*items)[at++];
    }

private:
    // Holding the box's script object keeps the box, and so the vector behind items, alive for as
    // long as the iterator lives.
    bp::object owner;
    const std::vector<bp::object>* items;
    std::size_t at = 0;
};

// The iterator's own __iter__ returns it unchanged, as the iterator protocol requires.
bp::object Self(bp::object self) {
    return self;
}

template <class T>
using Bound = client::ScriptClass<T, Widget>;

// Binds T with a constructor that takes no arguments; position, size and text are then set as
// attributes.
template <class T>
Bound<T> Control(const char* name, const char* doc) {
    return Bound<T>(name, doc, bp::init<>());
}

// A member of a C++ base that scripts don't see (ItemsControl, CheckButton), bound on the
// script class T: the call converts self as T.
template <class T, class R, class C, class... A>
bp::object On(R (C::*f)(A...)) {
    // The signature names T& as the first argument, so Boost.Python converts self as the script
    // class T; the call still goes through C's member, which works because T derives from C.
    return bp::make_function(f, bp::default_call_policies(), boost::mpl::vector<R, T&, A...>());
}
template <class T, class R, class C, class... A>
bp::object On(R (C::*f)(A...) const) {
    return bp::make_function(f, bp::default_call_policies(), boost::mpl::vector<R, T&, A...>());
}

// The pointer-to-member template parameter picks which ItemsControl event a single instantiation
// reads, so one pair of functions serves both events.
template <class T, client::Event ItemsControl::*M>
client::Event& GetEvent(T& self) {
    return self.*M;
}
template <class T, client::Event ItemsControl::*M>
void SetEvent(T& self, const client::Event& e) {
    self.*M = e;
}
template <class T, client::Event ItemsControl::*M>
void DefItemsEvent(Bound<T>& bound, const char* name, const char* doc) {
    // return_internal_reference ties the returned Event to its box, so the box cannot be freed
    // while a script still holds the event.
    bound.add_property(name, bp::make_function(&GetEvent<T, M>, bp::return_internal_reference<>()),
                       &SetEvent<T, M>, doc);
}

template <class T>
ItemIterator ItemsOf(bp::object self) {
    // Extracting T& fails with a TypeError when self is not a T; the box is only borrowed here,
    // and self is stored in the iterator.
    const T& box = bp::extract<T&>(self);
    return ItemIterator(self, box);
}

// The members a combo box and a list box share, in the order each registers them.
template <class T>
void DefItems(Bound<T>& bound, bool list_box) {
    // make_function is given keyword names and a default, so AddItem(x) appends, while AddItem(x,
    // 0) or AddItem(x, position=0) inserts at the front.
    bound.def("AddItem", bp::make_function(&ItemsControl::AddItem, bp::default_call_policies(),
                                           (bp::arg("item"), bp::arg("position") = -1),
                                           boost::mpl::vector<void, T&, const bp::object&, int>()),
              "AddItem(item, position=-1): adds an item at position, or at the end. Any object will do: the box shows its str() as it is now, and a later change of the object leaves that line as it was until the item is put in its place again (box[i] = item).");
    // Only list boxes get RemoveItem; a combo box can only be emptied with Clear. The list_box
    // tests before each group keep each class's registration order.
    if (list_box)
        bound.def("RemoveItem", On<T>(&ItemsControl::RemoveItem), "RemoveItem(index): removes the item at index; an index past the items removes nothing, without a word.");
    if (!list_box)
        bound.def("Clear", On<T>(&ItemsControl::Clear), "Removes every item.");
    bound.def("__getitem__", On<T>(&ItemsControl::GetItem), "box[i]: the item at i as it was given; None, without a word, past the items or for a negative i (which does not count from the end).")
        .def("__setitem__", On<T>(&ItemsControl::SetItem))
        .def("__len__", On<T>(&ItemsControl::GetCount));
    if (list_box)
        bound.def("Clear", On<T>(&ItemsControl::Clear), "Removes every item.");
    // sort is bound on both boxes, with a getter and a setter taken from ItemsControl.
    bound.add_property("sort", On<T>(&ItemsControl::GetSort), On<T>(&ItemsControl::SetSort), "Whether the items are kept sorted by their text.");
    if (!list_box)
        bound.add_property("items", &ItemsOf<T>, "The items, first to last (an iterator).");
    bound.add_property("selectedindex", On<T>(&ItemsControl::GetSelectedIndex),
                       On<T>(&ItemsControl::SetSelectedIndex), "The index of the selected item; starts at 0; so, while the box has no control (before its window is shown, or without a display), the first item added reads as selected (selecteditem gives it) until -1 is set, which selects none (selecteditem None); a shown box reads its control's selection.")
        .add_property("selecteditem", On<T>(&ItemsControl::GetSelectedItem),
                      On<T>(&ItemsControl::SetSelectedItem), "The selected item, or None.");
    if (list_box)
        bound.add_property("items", &ItemsOf<T>, "The items, first to last (an iterator).");
    // __getitem__ answers None past the end, so iteration by index would never stop.
    bound.def("__iter__", &ItemsOf<T>, "Iterates over the items.");
    // Each call makes a read-write property named after the event, whose getter returns the event
    // object held in the box itself.
    DefItemsEvent<T, &ItemsControl::SelectedIndexChanged>(bound, "SelectedIndexChanged",
        "Fires when the user changes the selection: handler(sender, e), e the new index (an int, -1 when nothing is selected).");
    DefItemsEvent<T, &ItemsControl::SelectedItemChanged>(bound, "SelectedItemChanged",
        "Fires right after SelectedIndexChanged: handler(sender, e), e the item now selected as AddItem was given it "
        "(the object itself, not its text), or None.");
}

template <class T>
void DefChecked(Bound<T>& bound) {
    // RadioButton and CheckBox share these members of CheckButton, bound on each script class
    // through On<T>.
    bound.add_property("checked", On<T>(&CheckButton::IsChecked), On<T>(&CheckButton::SetChecked), "Whether the button is checked.")
        .add_property("pushlike", On<T>(&CheckButton::GetPushLike), On<T>(&CheckButton::SetPushLike),
                      "Whether the button looks like a push button.");
}

}  // namespace

void export_SysWidgets() {
    // The base is held by shared_ptr and has no_init, so a script cannot make a bare Widget; only
    // the subclasses below have constructors.
    bp::class_<Widget, std::shared_ptr<Widget>, boost::noncopyable> widget(
        "Widget", "A control of a native tool window (GTK): the base of the core.system classes.", bp::no_init);
    widget.def("Attach", bp::raw_function(&Attach, 2), "Attach(control, **keywords): puts a control in this one; keywords set its attributes, whatever their names (a misspelt one is kept as an attribute of its own). "
               "Only a window's own controls are made: one attached to a GroupBox or any other control is never shown and no attribute finds it.")
        .add_property("id", bp::make_function(&Widget::GetId, bp::return_value_policy<bp::copy_const_reference>()),
                      &Widget::SetId, "The control's id: the attribute of that name of the window it is attached to finds it.")
        .add_property("text", &Widget::GetText, &Widget::SetText, "The control's text or caption.")
        .add_property("position", &Widget::GetPosition, &Widget::SetPosition, "The position (Point, pixels) in its window.")
        .add_property("size", &Widget::GetSize, &Widget::SetSize, "The size (Size, pixels).")
        .add_property("enabled", &Widget::IsEnabled, &Widget::SetEnabled, "Whether the control takes input.")
        .add_property("disposed", &Widget::IsDisposed, "Whether the control was disposed of (read-only).");
    // DefEvent binds Widget::Click on the base, so every control class below inherits a Click
    // property.
    client::DefEvent(widget, "Click", &Widget::Click, "Fires when a Button or RadioButton is clicked: handler(sender, e), e the live control's handle "
                    "(an int, the same at each click of one control and no other's). A CheckBox's click fires only CheckStateChanged.");
    Record(widget);

    // The constructor takes text, position and size, each of which may also be passed by keyword.
    Bound<Window> window(
        "Window", "A native tool window; its controls are reached as its attributes by id (an id that names a member of the window, such as text or Show, finds the member). It goes from the screen when the script holds it no more.",
        bp::init<std::string, point_t, dim_t>((bp::arg("text"), bp::arg("position"), bp::arg("size")),
                                              "Window(text, position, size): a window titled text at position (Point, screen pixels) of size (Size)."));
    // Show and the other members bound after __getattr__ are still found first, because
    // __getattr__ only runs when normal attribute lookup fails.
    window.def("__getattr__", &WindowGetAttr, "window.ID: the control of that id in the window.")
        .def("Show", &Window::Show, "Show(): opens the window with its controls, made at the first call (a control attached afterwards is never made, so attach them all first); a later call shows it again and brings it to the front, "
             "or, once another program destroyed the window, makes it anew with what its controls showed; once the tool windows' "
             "connection to the X server was lost, opens nothing (as without a display).")
        .def("Raise", &Window::Raise, "Brings the window to the front.")
        .def("Dispose", &Window::Dispose, "Fires Disposed and marks the window disposed; the window stays on screen until the last reference to it goes (del it).");
    // Disposed is a member of Widget but is bound on Window alone, so only windows expose it to
    // scripts.
    client::DefEvent(window, "Disposed", &Widget::Disposed, "Fires at each click of the close box and each Dispose, the window staying on screen, "
                    "and once when another program destroys the window or kills its connection: handler(sender, e), e 0.");
    Record(window);

    Record(Control<Label>("Label", "A line of text."));
    Record(Control<GroupBox>("GroupBox", "A frame with a caption: controls attached to it are never shown, so attach them to the window, placed over the frame."));

    // TextBox adds only its TextChanged event to the members it inherits from Widget.
    Bound<TextBox> text_box = Control<TextBox>("TextBox", "A field the user types text into.");
    client::DefEvent(text_box, "TextChanged", &TextBox::TextChanged, "Fires when the text changes: handler(sender, e), e the text then (str).");
    Record(text_box);

    Record(Control<Button>("Button", "A push button: Click fires when it is pressed."));

    Bound<ComboBox> combo_box = Control<ComboBox>("ComboBox", "A drop-down list of items.");
    // false selects the combo box's order and members: Clear but no RemoveItem.
    DefItems(combo_box, false);
    Record(combo_box);

    Bound<ListBox> list_box = Control<ListBox>("ListBox", "A list of items.");
    // true gives the list box RemoveItem as well as Clear.
    DefItems(list_box, true);
    Record(list_box);

    Bound<RadioButton> radio_button = Control<RadioButton>("RadioButton", "One of a group of choices: all radio buttons of one window are one group. A user's click checks it and unchecks the others; "
        "setting checked from a script changes that button alone, shown or not.");
    DefChecked(radio_button);
    Record(radio_button);

    Bound<CheckBox> check_box = Control<CheckBox>("CheckBox", "A box that is checked or not.");
    DefChecked(check_box);
    client::DefEvent(check_box, "CheckStateChanged", &CheckBox::CheckStateChanged,
                    "Fires when the box is checked or unchecked: handler(sender, e).");
    Record(check_box);

    Bound<TrackBar> track_bar = Control<TrackBar>("TrackBar", "A slider over a range of whole numbers.");
    // Every TrackBar property is bound with both a getter and a setter, so a script can set any of
    // them.
    track_bar.add_property("value", &TrackBar::GetValue, &TrackBar::SetValue, "The slider's value. A shown slider keeps it within its range (500 on -90..90 reads 90); "
                           "before Show() or without a display it reads back as set.")
        .add_property("range", &TrackBar::GetRange, &TrackBar::SetRange, "The values it runs over (Range).")
        .add_property("thumblength", &TrackBar::GetThumbLength, &TrackBar::SetThumbLength, "The thumb's length in pixels (kept; GTK does not draw it).")
        .add_property("selectable", &TrackBar::GetSelectable, &TrackBar::SetSelectable, "Whether a selection range is shown (kept; GTK does not draw it).")
        .add_property("selection", &TrackBar::GetSelection, &TrackBar::SetSelection, "The selection range (Range; kept, not drawn).");
    client::DefEvent(track_bar, "ValueChanged", &TrackBar::ValueChanged, "Fires while the user drags the thumb and once more when the user lets go or a key or wheel step ends: "
                    "handler(sender, e), e the value then, which can be the value before (a click that moves nothing fires it too).");
    Record(track_bar);

    Bound<ProgressBar> progress_bar = Control<ProgressBar>("ProgressBar", "A bar that fills as a value goes through a range.");
    // ProgressBar binds no event, only value and range.
    progress_bar.add_property("value", &ProgressBar::GetValue, &ProgressBar::SetValue, "The value shown. A shown bar keeps it within its range; before Show() or without a display it reads back as set.")
        .add_property("range", &ProgressBar::GetRange, &ProgressBar::SetRange, "The values it runs over (a Range, or a (least, most) tuple, read as that Range).");
    Record(progress_bar);

    // no_init leaves scripts no way to build an iterator; ItemsOf, bound as items and __iter__, is
    // the only place one is made.
    bp::class_<ItemIterator> iterator("iterator", "An iterator over a box's items.", bp::no_init);
    // Binding __iter__ to Self and __next__ to Next makes it a complete Python iterator, usable
    // directly in a for loop.
    iterator.def("__iter__", &Self).def("__next__", &ItemIterator::Next);
    Record(iterator);
}
