// Script class Widget: the constructor and its keywords, the properties, the tree operators,
// the iterators of children, descendants, controllers and classes, and the events.
#include <boost/python.hpp>
#include <boost/python/raw_function.hpp>
#include <vector>
#include "IMaterial.h"
#include "core/Controller.h"
#include "core/EntityWrapper.h"
#include "core/EventBinding.h"
#include "core/ScriptSystem.h"
#include "foundation/framework.h"
#include "core/CoreModule.h"
#include "ui/WidgetWrapper.h"

namespace bp = boost::python;
using client::Controller;
using client::Widget;
using Flags = Widget::Flags;

namespace client {

namespace {

std::shared_ptr<const IMaterial> ImageArgument(const bp::object& image) {
    if (image.is_none()) return nullptr;
    return bp::extract<std::shared_ptr<IMaterial>>(image)();
}

}  // namespace

Widget_ClassWrapper::Widget_ClassWrapper(PyObject* self_, const std::string& id,
                                         const bp::object& position, float width, float height,
                                         float rotation, const std::string& text,
                                         const bp::object& image, const std::string& stylefilename,
                                         const std::string& classes)
    : Widget(id, ScriptArgument(position, math::Vector2(0, 0)), width, height, rotation,
             math::Vector2(1, 1), math::Color(0xFFFFFFFFu), text, ImageArgument(image)),
      self(self_) {
    LoadStyle(stylefilename);
    SetClasses(classes);
}

std::shared_ptr<Widget> Widget_ClassWrapper::FromPython(PyObject* self) {
    bp::object object(bp::handle<>(bp::borrowed(self)));
    return bp::extract<std::shared_ptr<Widget>>(object)();
}

}  // namespace client

namespace {

using WidgetPtr = std::shared_ptr<Widget>;
using Material = std::shared_ptr<IMaterial>;

// ---- iterators: snapshots, so a script may change the tree while it walks ----

template <int Kind, class Item>
struct SequenceIterator {
    std::vector<Item> items;
    std::size_t at = 0;

    Item Next() {
        if (at >= items.size()) {
            PyErr_SetNone(PyExc_StopIteration);
            bp::throw_error_already_set();
        }
        return items[at++];
    }
};
using LinkedIterator = SequenceIterator<0, WidgetPtr>;
using NodesIterator = SequenceIterator<1, WidgetPtr>;
using ControllerIterator = SequenceIterator<2, std::shared_ptr<Controller>>;
using ClassIterator = SequenceIterator<3, std::string>;

template <class Iterator>
void DeclareIterator() {
    bp::class_<Iterator> iterator("iterator", bp::no_init);
    iterator.def("__iter__", +[](bp::object self) { return self; }).def("__next__", &Iterator::Next);
    RegisterScriptClass("c_entity", iterator.ptr(), client::SubmoduleClass);
}

LinkedIterator Linked(Widget& w) {
    return LinkedIterator{{w.GetChildren().begin(), w.GetChildren().end()}};
}

NodesIterator Nodes(Widget& w) {
    NodesIterator it;
    for (auto node = w.DepthBegin(), end = w.DepthEnd(); node != end; ++node) it.items.push_back(*node);
    return it;
}

ControllerIterator Controllers(Widget& w) {
    return ControllerIterator{{w.GetControllers().begin(), w.GetControllers().end()}};
}

ClassIterator Classes(Widget& w) { return ClassIterator{{w.GetClasses().begin(), w.GetClasses().end()}}; }

// ---- the tree ----

void AttachWidget(Widget& self, WidgetPtr child) { self.AddChild(child); }

bp::object AddControllerOperator(bp::object self, std::shared_ptr<Controller> controller) {
    Widget& owner = bp::extract<Widget&>(self);
    owner.AddController(controller);
    return self;
}

// parent << child: attaches, and gives back the parent, so parent << a << b attaches both.
bp::object AddChildOperator(bp::object self, WidgetPtr child) {
    Widget& parent = bp::extract<Widget&>(self);
    parent.AddChild(child);
    return self;
}

// child >> parent: attaches, and gives back the child.
bp::object AttachTo(bp::object self, WidgetPtr parent) {
    Widget& child = bp::extract<Widget&>(self);
    if (parent) parent->AddChild(child.SharedFromThis());
    return self;
}

bp::object FindByText(Widget& w, const std::string& id) {
    WidgetPtr found = w.FindEntity(id);
    return found ? bp::object(found) : bp::object();
}

bool Equal(Widget& a, bp::object other) {
    bp::extract<Widget&> b(other);
    return b.check() && a.GetUid() == b().GetUid();
}
bool NotEqual(Widget& a, bp::object other) { return !Equal(a, other); }
long Hash(Widget& w) { return w.GetUid(); }
std::string Text(Widget& w) { return w.GetId(); }

// ---- properties ----

std::string Id(Widget& w) { return w.GetId(); }
std::string GetText(Widget& w) { return w.GetText(); }
Material GetImage(Widget& w) { return std::const_pointer_cast<IMaterial>(w.GetImage()); }
void SetImage(Widget& w, const bp::object& image) { w.SetImage(client::ImageArgument(image)); }
math::Color GetColor(Widget& w) { return w.GetColor(); }
math::Color WorldColor(Widget& w) { return w.GetWorldColor(); }
math::Vector2 Position(Widget& w) { return w.GetPosition(); }
float Rotation(Widget& w) { return w.GetRotation().GetRoll(); }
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
WidgetPtr Window(Widget& w) {
    Widget* window = w.GetWindow();
    return window ? window->SharedFromThis() : nullptr;
}
WidgetPtr Parent(Widget& w) { return w.GetParentPtr(); }
bool Childless(Widget& w) { return w.GetChildren().empty(); }
std::string ClassName(Widget& w) { return w.GetClassName(); }
int Uid(Widget& w) { return w.GetUid(); }
bool IsSelected(Widget& w) { return w.HasFlag(Flags::Selected); }

template <std::uint32_t Bit>
bool GetFlag(Widget& w) {
    return w.HasFlag(Bit);
}

template <std::uint32_t Bit>
void SetFlag(Widget& w, bool value) {
    w.SetFlag(Bit, value);
}

template <class Class, std::uint32_t Bit>
void FlagProperty(Class& bound, const char* name, bool writable) {
    if (writable)
        bound.add_property(name, &GetFlag<Bit>, &SetFlag<Bit>);
    else
        bound.add_property(name, &GetFlag<Bit>);
}

}  // namespace

void export_Widget() {
    using Bound = bp::class_<Widget, std::shared_ptr<client::Widget_ClassWrapper>, boost::noncopyable>;
    // A position left out is None, turned into (0, 0) by the wrapper.
    Bound widget("Widget",
                 bp::init<std::string, bp::object, float, float, float, std::string, bp::object,
                          std::string, std::string>(
                     (bp::arg("id") = "Widget#", bp::arg("position") = bp::object(),
                      bp::arg("width") = 0.0f, bp::arg("height") = 0.0f, bp::arg("rotation") = 0.0f,
                      bp::arg("text") = std::string(), bp::arg("image") = bp::object(),
                      bp::arg("stylefilename") = std::string(), bp::arg("classes") = std::string())));

    widget.def("LoadStyle", &Widget::LoadStyle)
        .def("UpdateStyle", &Widget::UpdateStyle)
        .def("AddTimeHandler", &Widget::AddTimeHandler)
        .def("AddEventHandler", &Widget::AddEventHandler,
             (bp::arg("name"), bp::arg("code"), bp::arg("with_params") = true))
        .def("Attach", bp::raw_function(&client::AttachWithKeywords<Widget, &Widget::AddController>, 2))
        // Declared last, so tried first: one widget and no keywords.
        .def("Attach", &AttachWidget)
        .def("Show", bp::raw_function(&client::ShowOrHide<Widget, true>, 1))
        .def("Hide", bp::raw_function(&client::ShowOrHide<Widget, false>, 1))
        .def("FindEntity", &FindByText)
        .def("Dispose", &Widget::Dispose)
        .def("Undispose", &Widget::Undispose)
        .def("Clear", &Widget::DisposeChildren)
        .def("ClearControllers", &Widget::ClearControllers)
        .def("Animate", &Widget::Animate)
        .def("__rshift__", &FindByText)
        .def("__rshift__", &AttachTo)
        .def("__lshift__", &AddControllerOperator)
        .def("__lshift__", &AddChildOperator)
        .def("__eq__", &Equal)
        .def("__ne__", &NotEqual)
        .def("__hash__", &Hash)
        .def("__str__", &Text);

    FlagProperty<Bound, Flags::Visible>(widget, "visible", true);
    FlagProperty<Bound, Flags::Enabled>(widget, "enabled", true);
    FlagProperty<Bound, Flags::NoPause>(widget, "nopause", true);
    FlagProperty<Bound, Flags::NoHover>(widget, "nohover", true);
    FlagProperty<Bound, Flags::NoClip>(widget, "noclip", true);
    FlagProperty<Bound, Flags::NoTime>(widget, "notime", true);
    FlagProperty<Bound, Flags::NoEvents>(widget, "noevents", true);
    FlagProperty<Bound, Flags::NoSignals>(widget, "nosignals", true);
    FlagProperty<Bound, Flags::NoScissor>(widget, "noscissor", true);
    FlagProperty<Bound, Flags::NoCamFrame>(widget, "nocamframe", true);
    FlagProperty<Bound, Flags::NoRender>(widget, "norender", true);
    FlagProperty<Bound, Flags::NoSort>(widget, "nosort", true);
    FlagProperty<Bound, Flags::Workspace>(widget, "workspace", true);
    FlagProperty<Bound, Flags::NoRotation>(widget, "norotation", true);
    FlagProperty<Bound, Flags::NoPosition>(widget, "noposition", true);
    FlagProperty<Bound, Flags::NoScale>(widget, "noscale", true);
    FlagProperty<Bound, Flags::NoColor>(widget, "nocolor", true);
    FlagProperty<Bound, Flags::NoUpdate>(widget, "noupdate", true);
    FlagProperty<Bound, Flags::NoHoverSolo>(widget, "nohoversolo", true);
    FlagProperty<Bound, Flags::Hovered>(widget, "hovered", false);
    FlagProperty<Bound, Flags::Disposed>(widget, "disposed", false);

    widget.add_property("selected", &IsSelected, &Widget::SetSelected)
        .add_property("parent", &Parent)
        .add_property("childless", &Childless)
        .add_property("controllers", &Controllers)
        .add_property("nodes", &Nodes)
        .add_property("linked", &Linked)
        .add_property("classes", &Classes)
        .add_property("class", &ClassName, &Widget::SetClasses)
        .add_property("class_", &ClassName, &Widget::SetClasses)
        .add_property("id", &Id, &Widget::SetId)
        .add_property("text", &GetText, &Widget::SetText)
        .add_property("image", &GetImage, &SetImage)
        .add_property("color", &GetColor, &Widget::SetColor)
        .add_property("world_color", &WorldColor)
        .add_property("transparency", &Widget::GetTransparency, &Widget::SetTransparency)
        .add_property("position", &Position, &SetPosition)
        .add_property("rotation", &Rotation, &Widget::SetRotation)
        .add_property("scale", &Scale, &SetScale)
        .add_property("matrix", &Matrix, &SetMatrix)
        .add_property("bbox", &BoundingBox)
        .add_property("width", &Width, &Widget::SetWidth)
        .add_property("height", &Height, &Widget::SetHeight)
        .add_property("size", &Size, &SetSize)
        .add_property("framesize", &FrameSize)
        .add_property("text_width", &TextWidth)
        .add_property("text_height", &TextHeight)
        .add_property("uv", &GetUV, &Widget::SetUV)
        .add_property("iuv", &GetIUV, &Widget::SetIUV)
        .add_property("columns", &Widget::GetColumns, &Widget::SetColumns)
        .add_property("window", &Window)
        .add_property("time", bp::make_getter(&Widget::time), &Widget::SetTime)
        .def_readwrite("textshuffle", &Widget::textshuffle)
        .add_property("uid", &Uid)
        .def_readwrite("updaterate", &Widget::updaterate)
        .def_readwrite("flags", &Widget::flags)
        .def_readwrite("xdelay", &Widget::xdelay);

    client::DefNodeEvents<Widget>(widget);

    RegisterScriptClass("c_entity", widget.ptr(), client::CoreClass);
    {
        bp::scope inside(widget);
        DeclareIterator<LinkedIterator>();
        DeclareIterator<NodesIterator>();
        DeclareIterator<ControllerIterator>();
        DeclareIterator<ClassIterator>();
    }

    bp::register_ptr_to_python<std::shared_ptr<Widget>>();
    bp::register_ptr_to_python<std::shared_ptr<const Widget>>();
    bp::converter::shared_ptr_from_python<const Widget, std::shared_ptr>();
    bp::implicitly_convertible<std::shared_ptr<client::Widget_ClassWrapper>, std::shared_ptr<Widget>>();
}
