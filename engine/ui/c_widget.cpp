// Script class Widget: the constructor and its keywords, the properties, the tree operators,
// the iterators of children, descendants, controllers and classes, and the events.
#include <boost/python.hpp>
#include <boost/python/raw_function.hpp>
#include <vector>
#include "IMaterial.h"
#include "core/Controller.h"
#include "core/EventBinding.h"
#include "core/FlagProperties.h"
#include "core/ScriptObject.h"
#include "core/ScriptSystem.h"
#include "core/TreeBindings.h"
#include "foundation/framework.h"
#include "foundation/strings.h"
#include "core/CoreModule.h"
#include "ui/Widget.h"

namespace bp = boost::python;
using client::Controller;
using client::Widget;
using Flags = Widget::Flags;

namespace {

// The tag the widget's classes are recorded with.
const char* const kSource = "c_widget";

math::Vector2 Corner() { return math::Vector2(0, 0); }
std::shared_ptr<const IMaterial> NoImage() { return nullptr; }
// Left out, a widget's position is its parent's top left and it shows no image.
using WidgetPosition = client::Keyword<math::Vector2, &Corner>;
using WidgetImage = client::Keyword<std::shared_ptr<const IMaterial>, &NoImage, std::shared_ptr<IMaterial>>;

}  // namespace

namespace {

using WidgetPtr = std::shared_ptr<Widget>;
using Material = std::shared_ptr<IMaterial>;

// The style classes: a snapshot, as the tree's iterators are.
using ClassIterator = client::SequenceIterator<Widget, 3, std::string>;
// Builds the iterator at once from the begin and end of GetClasses(). The classes property calls
// this on every read, so each read starts a fresh pass over the names as they are at that moment.
ClassIterator Classes(Widget& w) { return ClassIterator{{w.GetClasses().begin(), w.GetClasses().end()}}; }

// --- the tree ------------------------------------------------------------------------------------

void AttachWidget(Widget& self, WidgetPtr child) { self.AddChild(child); }

// Gives back self, the same Python object, so w << c1 << c2 chains. This is the __lshift__ defined
// first, so it is tried only after AddChildOperator. It is reached when the right operand does not
// convert to a Widget pointer, and an operand that is neither a widget nor a Controller gets
// Boost.Python's argument error.
bp::object AddControllerOperator(bp::object self, std::shared_ptr<Controller> controller) {
    // self is the left operand of a Widget's operator, so the extraction finds the C++ widget it
    // wraps.
    Widget& owner = bp::extract<Widget&>(self);
    owner.AddController(controller);
    return self;
}

// parent << child: attaches, and gives back the parent, so parent << a << b attaches both.
bp::object AddChildOperator(bp::object self, WidgetPtr child) {
    Widget& parent = bp::extract<Widget&>(self);
    parent.AddChild(child);
    // Returning self, not a new wrapper of parent, hands back the very object the script holds,
    // along with its Python subclass and its attributes.
    return self;
}

// child >> parent: attaches, and gives back the child.
bp::object AttachTo(bp::object self, WidgetPtr parent) {
    // As the __rshift__ defined last, this one is tried first. A widget or None on the right
    // attaches, while a str fails the WidgetPtr conversion and falls through to FindByText.
    Widget& child = bp::extract<Widget&>(self);
    // None as the parent arrives as an empty pointer: nothing is attached, and the child still
    // comes back. SharedFromThis hands AddChild a shared owner of the child rather than a
    // reference.
    if (parent) parent->AddChild(child.SharedFromThis());
    return self;
}

// Serves both FindEntity and widget >> 'id'. An id that no descendant has gives an empty pointer,
// which is returned here as None explicitly.
bp::object FindByText(Widget& w, const std::string& id) {
    WidgetPtr found = w.FindEntity(id);
    return found ? bp::object(found) : bp::object();
}


// --- properties ----------------------------------------------------------------------------------

std::string Id(Widget& w) { return w.GetId(); }
// A localised text ("*KEY") is shown as the bytes its file holds, which need not be UTF-8; a
// script reads it as a str, the bytes that do not decode replaced as Python does.
std::string GetText(Widget& w) {
    std::string text = w.GetText();
    // The replacement works on the local copy only. The widget keeps its original bytes, so every
    // read repeats the replacement and the drawn text is unaffected.
    shared::ReplaceUndecodable(text);
    return text;
}
// const_pointer_cast shares ownership with the widget's own pointer. The script therefore gets the
// same material object the widget holds, typed as the mutable Material the bindings convert. An
// empty pointer reaches the script as None.
Material GetImage(Widget& w) { return std::const_pointer_cast<IMaterial>(w.GetImage()); }
// Typed, so that the binding layer converts the value (None, a Material, a name) and a value it
// cannot take is refused before the call, in the words every property's refusal has.
void SetImage(Widget& w, const Material& image) { w.SetImage(image); }
math::Color GetColor(Widget& w) { return w.GetColor(); }
math::Color WorldColor(Widget& w) { return w.GetWorldColor(); }
math::Vector2 Position(Widget& w) { return w.GetPosition(); }
// Only the roll of GetRotation() is read back. The setter takes the plain float through
// Widget::SetRotation.
float Rotation(Widget& w) { return w.GetRotation().GetRoll(); }
// Splits the Vector2 into the two floats Widget::SetPosition takes. SetScale and SetSize below do
// the same for the scale and for width and height.
void SetPosition(Widget& w, const math::Vector2& p) { w.SetPosition(p.x, p.y); }
math::Vector2 Scale(Widget& w) { return w.GetScale(); }
void SetScale(Widget& w, const math::Vector2& s) { w.SetScale(s.x, s.y); }
math::Matrix Matrix(Widget& w) { return w.GetWorldMatrix(); }
void SetMatrix(Widget& w, const math::Matrix& m) { w.SetWorldMatrix(m); }
math::Box3 BoundingBox(Widget& w) { return w.GetBoundingBox(); }
int Width(Widget& w) { return w.GetWidth(); }
int Height(Widget& w) { return w.GetHeight(); }
dim_t Size(Widget& w) { return w.GetSize(); }
void SetSize(Widget& w, const dim_t& d) { w.SetSize(d.width, d.height); }
dim_t FrameSize(Widget& w) { return w.GetFrameSize(); }
int TextWidth(Widget& w) { return w.GetTextWidth(); }
int TextHeight(Widget& w) { return w.GetTextHeight(); }
math::Box2 GetUV(Widget& w) { return w.GetUV(); }
rect_t GetIUV(Widget& w) { return w.GetIUV(); }
// GetWindow gives a raw pointer. A null one becomes an empty pointer, which is None to the script;
// any other becomes a shared owner of that widget through SharedFromThis.
WidgetPtr Window(Widget& w) {
    Widget* window = w.GetWindow();
    return window ? window->SharedFromThis() : nullptr;
}
// The owning parent pointer is passed on as it is, and an empty one reads as None.
WidgetPtr Parent(Widget& w) { return w.GetParentPtr(); }
// True exactly when GetChildren() is empty, without building a list for the script.
bool Childless(Widget& w) { return w.GetChildren().empty(); }
std::string ClassName(Widget& w) { return w.GetClassName(); }
// Typed as client::FilePath, so the binding layer converts the script's argument before the call.
void LoadStyle(Widget& w, const client::FilePath& file_name) { w.LoadStyle(file_name); }
int Uid(Widget& w) { return w.GetUid(); }
// The selected property reads the Selected bit here but writes through Widget::SetSelected, not by
// setting the bit directly.
bool IsSelected(Widget& w) { return w.HasFlag(Flags::Selected); }

}  // namespace

// Builds the Widget script class in a fixed order. The steps are: the constructor, the methods,
// the shared tree members, the flag properties, the other properties and the events. Then come
// registration with the script system and the iterator types, and last the converters for const
// widget pointers.
void export_Widget() {
    using Bound = client::ScriptClass<Widget>;
    // position and image default to None rather than to a value, which leaves their defaults to
    // the Keyword types and the Corner and NoImage factories. Every argument has a default, so
    // Widget() with no arguments is a valid call. The nine template types follow the order of the
    // nine argument names.
    Bound widget("Widget",
                 "A piece of the interface on the scene's Desktop: placed and drawn by its style sheet's rules, which name its Python class, its id and its classes.",
                 bp::init<std::string, WidgetPosition, float, float, float, std::string, WidgetImage,
                          client::FilePath, std::string>(
                     (bp::arg("id") = "Widget#", bp::arg("position") = bp::object(),
                      bp::arg("width") = 0.0f, bp::arg("height") = 0.0f, bp::arg("rotation") = 0.0f,
                      bp::arg("text") = std::string(), bp::arg("image") = bp::object(),
                      bp::arg("stylefilename") = std::string(), bp::arg("classes") = std::string()),
                     "Makes a widget: position (Vector2, pixels from its parent's top left), width and height (pixels; 0 leaves them to the style and the parent's column, so the default 0.0 reads 9999 as the width of a widget alone, with no parent, style, image or text), rotation (degrees), text, image (a material or its name), stylefilename (a style sheet to load), classes (style classes, separated by blanks)."));

    // For a name bound more than once below, Boost.Python tries the definitions from the last one
    // back and calls the first whose arguments convert. This is what settles Attach, __rshift__
    // and __lshift__.
    widget.def("LoadStyle", &LoadStyle, "Loads a style sheet (a .css file name) for this widget and everything under it. A widget under it whose style was already applied (a size read, a frame drawn) keeps its sizes until the next frame, or UpdateStyle().")
        .def("UpdateStyle", &Widget::UpdateStyle, "Applies the style sheet again at once.")
        .def("AddTimeHandler", &Widget::AddTimeHandler, "AddTimeHandler(seconds, code): runs the code text once the widget's clock reaches seconds (code indented as AddEventHandler's). False when seconds is negative or NaN; a text that does not read as a number raises RuntimeError (one that does, such as \"1\", counts as that number); a syntax error raises SyntaxError and adds nothing.")
        .def("AddEventHandler", &Widget::AddEventHandler,
             (bp::arg("name"), bp::arg("code"), bp::arg("with_params") = true), "AddEventHandler(name, code, with_params=True): compiles code into a handler of the event name (a widget without that event gets a new one). code is the body of the handler, every line indented, as in '    print(e)'; it sees sender and e when with_params is True and the widget already had that event; otherwise, and always for an event the call makes, it gets the keyword arguments as the dict kwargs (kwargs['e']); it also sees core and the built-ins. A syntax error raises SyntaxError and adds nothing (an entity's AddEventHandler logs it instead): False comes only from a widget no script object wraps.")
        .def("Attach", bp::raw_function(&client::AttachWithKeywords<Widget, &Widget::AddController>, 2), "Attach(object, **keywords): attaches a widget or a controller; show='Event' or hide='Event' shows or hides it on that event of this widget, any other keyword sets its attribute. The widget becomes a child laid out at this widget's own place unless it is placed elsewhere (position=(0, 100)): shown over its parent it takes the pointer, and the parent's Click with it.")
        // Declared last, so tried first: one widget and no keywords.
        .def("Attach", &AttachWidget, "Attach(widget): makes the widget a child of this one.")
        .def("Show", bp::raw_function(&client::ShowOrHide<Widget, true>, 1), "Show(name=''): shows the widget (or its descendant of that id); True when found. Takes sender and e, so it can be a handler.")
        .def("Hide", bp::raw_function(&client::ShowOrHide<Widget, false>, 1), "Hide(name=''): hides the widget (or its descendant of that id); True when found. Takes sender and e, so it can be a handler.")
        .def("FindEntity", &FindByText, "The descendant of that id, or None.")
        .def("Dispose", &Widget::Dispose, "Disposes of the widget: its parent drops it at its next update.")
        .def("Undispose", &Widget::Undispose, "Takes back a Dispose not yet carried out.")
        .def("Clear", &Widget::DisposeChildren, "Disposes of every child.")
        .def("ClearControllers", &Widget::ClearControllers, "Removes every controller attached to the widget.")
        .def("Animate", &Widget::Animate, "Animate(dt): runs the widget's and its children's controllers and clocks dt seconds on.")
        .def("__rshift__", &FindByText, "widget >> 'id': the descendant of that id, or None, as FindEntity('id').")
        .def("__rshift__", &AttachTo, "child >> parent: attaches the child to the parent widget; gives the child.")
        .def("__lshift__", &AddControllerOperator)
        .def("__lshift__", &AddChildOperator);
    // The members shared by the tree-bound classes come from this template, instantiated for
    // Widget and added to the same class object as the methods above.
    client::DefTreeMembers<Widget>(widget);

    // Holds only the documentation texts. DefFlagProperties reads the filled struct, so every
    // field is set before that call at the end of this block.
    client::FlagPropertyDocs flag_docs;
    flag_docs.visible = "Whether the widget is drawn and can be hovered; a change fires VisibleChanged.";
    flag_docs.enabled = "Whether the widget takes input; a disabled one has the state disabled and is never hovered.";
    flag_docs.nopause = "A flag kept for scripts; widgets do not use it.";
    flag_docs.nohover = "True keeps the widget and everything under it from being hovered.";
    flag_docs.noclip = "A flag carried on the widget's surfaces: they are not clipped.";
    flag_docs.notime = "True stops the widget's clock and its time handlers.";
    flag_docs.noevents = "A flag kept for scripts; widgets do not use it.";
    flag_docs.nosignals = "On the root: only the root gets MouseEnter and MouseLeave, not the widget under the pointer.";
    flag_docs.noscissor = "True draws the widget and its children without cutting them to their parents.";
    flag_docs.nocamframe = "True hit-tests with the window's pointer position, without the camera's offset.";
    flag_docs.norender = "True leaves the widget's own drawing out; its children are still drawn.";
    flag_docs.nosort = "True gives the widget's surfaces a fixed place in the drawing order.";
    flag_docs.workspace = "True makes the widget the window its descendants report.";
    flag_docs.norotation = "A flag kept for scripts; widgets do not use it.";
    flag_docs.noposition = "A flag kept for scripts; widgets do not use it.";
    flag_docs.noscale = "A flag kept for scripts; widgets do not use it.";
    flag_docs.nocolor = "True takes the widget's colour as it is, not times its parent's.";
    flag_docs.noupdate = "True stops the updates of the widget and its children.";
    flag_docs.nohoversolo = "True keeps the widget itself from being hovered; its children still can be.";
    flag_docs.hovered = "Whether the pointer is on the widget (read-only).";
    flag_docs.disposed = "Whether the widget was disposed of (read-only).";
    client::DefFlagProperties<Widget>(widget, flag_docs);

    // A property given only a getter is read-only to scripts. class and class_ bind the same
    // getter and setter pair, so both names read and write the same state. time reads the field
    // directly but writes through Widget::SetTime.
    widget.add_property("selected", &IsSelected, &Widget::SetSelected, "Whether the widget has the keyboard focus (the state focus; GotFocus and LostFocus).")
        .add_property("parent", &Parent, "The parent widget, or None (read-only).")
        .add_property("childless", &Childless, "Whether the widget has no children (read-only).")
        .add_property("classes", &Classes, "The widget's style classes (a one-pass iterator of texts, str; a new one at each read).")
        .add_property("class", &ClassName, &Widget::SetClasses, "Reads the element name the style sheet matches (the Python class); setting it sets the style classes (blank-separated).")
        .add_property("class_", &ClassName, &Widget::SetClasses, "The same as class, for code where class is a keyword.")
        .add_property("id", &Id, &Widget::SetId, "The widget's id: #id in style sheets, FindEntity.")
        .add_property("text", &GetText, &Widget::SetText, "The text the widget shows. A text that starts with '*' is a key of the language's texts, looked up when it is set; a name in braces follows that variable of Lib.vars. '~' takes the character after it as a code and neither draws: ~i italic, ~b bold, ~c the highlight-color (each on or off), any other character dropped ('100~%' draws 100), so no text draws a '~'; '\\x01' hides the glyphs after it, which keep their room.")
        .add_property("image", &GetImage, &SetImage, "The picture the widget shows (a Material or its name), or None.")
        .add_property("color", &GetColor, &Widget::SetColor, "The widget's colour (a Color or colour text: a name, '#AARRGGBB', '#RRGGBB'), times its parent's.")
        .add_property("world_color", &WorldColor, "The colour drawn: the widget's times its parents' (read-only).")
        .add_property("transparency", &Widget::GetTransparency, &Widget::SetTransparency, "How opaque the widget is: its colour's alpha, from 0 (invisible) to 1 (opaque), default 1; kept in 256 steps, so 0.25 reads back 63/255 (about 0.247); values outside are held to 0..1.")
        .add_property("position", &Position, &SetPosition, "The position (Vector2, pixels) from the parent's top left.")
        .add_property("rotation", &Rotation, &Widget::SetRotation, "The rotation in degrees, read back as a turn from -180 to 180 (270 reads -90, and a widget an animator spins never reads past 180).")
        .add_property("scale", &Scale, &SetScale, "The scale (Vector2; 1, 1 as laid out).")
        .add_property("matrix", &Matrix, &SetMatrix, "The widget's world matrix (Matrix). Its translation is the top left of the widget's margin box (its cell's corner, plus position and the sheet's left and top), not of what it draws: the border box starts the left and top margins further in.")
        .add_property("bbox", &BoundingBox, "An empty Box3: widgets have no bounding box (read-only).")
        .add_property("width", &Width, &Widget::SetWidth, "The width in pixels; setting it fixes it over the style's.")
        .add_property("height", &Height, &Widget::SetHeight, "The height in pixels; setting it fixes it over the style's.")
        .add_property("size", &Size, &SetSize, "Width and height in pixels (Size).")
        .add_property("framesize", &FrameSize, "The size with the margins, border and padding (Size, read-only): width plus the left and right margins, borders and paddings, height likewise; an auto margin counts what it fills, so a widget centred by auto margins is as wide as its cell. The widget draws from matrix.translation plus its left and top margins.")
        .add_property("text_width", &TextWidth, "The width in pixels of the text's widest line in the style's font and size, broken at the style's max-width: without a max-width the whole text on one line, even where the drawing wraps it at width, but a line past 9999 pixels broken after the glyph that passes them (at most 9999 and a glyph); never squeezed by white-space: nowrap; 0 without a text or a font (read-only).")
        .add_property("text_height", &TextHeight, "The height of the laid-out text in pixels, as drawn: wrapped at the width with white-space: normal, where a word wider than the width that starts a paragraph stands on its own line under an empty one (read-only).")
        .add_property("uv", &GetUV, &Widget::SetUV, "The part of the image shown (Box2, texture coordinates 0 to 1).")
        .add_property("iuv", &GetIUV, &Widget::SetIUV, "The part of the image shown in pixels of the image (Rectangle).")
        .add_property("columns", &Widget::GetColumns, &Widget::SetColumns, "How many columns the children are laid out in (at least 1).")
        .add_property("window", &Window, "The nearest of the widget and its ancestors marked workspace; without one, its ancestor right under the root (the widget itself when it is there; the root for the root) (read-only).")
        .add_property("time", bp::make_getter(&Widget::time), &Widget::SetTime, "The widget's clock in seconds; setting it also clears notime.")
        .def_readwrite("textshuffle", &Widget::textshuffle, "A value the text layout reads to shuffle the text (0: plain).")
        .add_property("uid", &Uid, "The widget's unique number (read-only).")
        .def_readwrite("updaterate", &Widget::updaterate, "A factor on the time the widget's updates see.")
        .def_readwrite("flags", &Widget::flags, "A free number for scripts (default 0).")
        .def_readwrite("xdelay", &Widget::xdelay, "Seconds during which the widget neither updates nor draws.");

    // The events are added after the properties, on the same class object.
    client::DefNodeEvents<Widget>(widget);

    // Records the finished class object under the tag kSource, in the CoreClass group, once all
    // its members are defined.
    RegisterScriptClass(kSource, widget.ptr(), client::CoreClass);
    // Declares the tree's iterator types for Widget under the same tag. The class iterator follows
    // separately in the block below.
    client::DeclareTreeIterators<Widget>(widget, kSource, "Widget", "classes");
    {
        // While this scope object lives, new Python classes are created inside the Widget class
        // rather than the module. The class iterator type therefore becomes an attribute of
        // Widget, and the scope ends with the block.
        bp::scope inside(widget);
        client::DeclareIterator<ClassIterator>(
            kSource,
            client::IteratorDoc("Widget", "classes", "the widget's style classes, as texts (str)",
                                "linked, nodes and controllers"),
            "The next class name: a str; StopIteration after the last.");
    }

    // The kit converts the widget pointers; engine code that hands out const widgets needs
    // its own pair.
    bp::register_ptr_to_python<std::shared_ptr<const Widget>>();
    // The from-Python half of the pair: a script's Widget is accepted where C++ takes
    // std::shared_ptr<const Widget>. register_ptr_to_python above is the to-Python half.
    bp::converter::shared_ptr_from_python<const Widget, std::shared_ptr>();
}
