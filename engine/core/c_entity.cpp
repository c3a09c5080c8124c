// Script class Object, the script face of every entity, with its distribution classes and the
// iterators of its children, descendants and controllers.
#include <boost/python.hpp>
#include <boost/python/raw_function.hpp>
#include <vector>
#include "core/Controller.h"
#include "core/EntityWrapper.h"
#include "core/EventBinding.h"
#include "core/ScriptSystem.h"
#include "foundation/framework.h"

namespace bp = boost::python;
using client::Controller;
using client::Entity;
using Flags = client::Entity::Flags;

namespace {

using EntityPtr = std::shared_ptr<Entity>;

// ---- iterators: snapshots, so a script may change the tree while it walks ----

template <int Kind, class Item>
struct SequenceIterator {
    std::vector<std::shared_ptr<Item>> items;
    std::size_t at = 0;

    std::shared_ptr<Item> Next() {
        if (at >= items.size()) {
            PyErr_SetNone(PyExc_StopIteration);
            bp::throw_error_already_set();
        }
        return items[at++];
    }
};
using LinkedIterator = SequenceIterator<0, Entity>;
using NodesIterator = SequenceIterator<1, Entity>;
using ControllerIterator = SequenceIterator<2, Controller>;

template <class Iterator>
bp::object DeclareIterator() {
    bp::class_<Iterator> iterator("iterator", bp::no_init);
    iterator.def("__iter__", +[](bp::object self) { return self; })
        .def("__next__", &Iterator::Next);
    RegisterScriptClass("c_entity", iterator.ptr(), client::SubmoduleClass);
    return iterator;
}

LinkedIterator Linked(Entity& e) {
    return LinkedIterator{{e.GetChildren().begin(), e.GetChildren().end()}};
}

NodesIterator Nodes(Entity& e) {
    NodesIterator it;
    for (auto node = e.DepthBegin(), end = e.DepthEnd(); node != end; ++node)
        it.items.push_back(*node);
    return it;
}

ControllerIterator Controllers(Entity& e) {
    return ControllerIterator{{e.GetControllers().begin(), e.GetControllers().end()}};
}

// ---- methods ----

bp::object Intersect(Entity& e, const math::Line& ray) {
    const math::Vector3 saved = e.hit_point;
    if (!e.Intersect(ray))
        return bp::object();
    const math::Vector3 hit = e.hit_point;
    e.hit_point = saved;
    return bp::object(hit);
}

void AttachEntity(Entity& self, EntityPtr child) { self.AddChild(child); }

bp::object FindByText(Entity& e, const std::string& id) {
    EntityPtr found = e.FindEntity(id);
    return found ? bp::object(found) : bp::object();
}

// child >> parent: attaches, and gives back the child.
bp::object AttachTo(bp::object self, EntityPtr parent) {
    Entity& child = bp::extract<Entity&>(self);
    if (parent)
        parent->AddChild(child.SharedFromThis());
    return self;
}

// parent << child: attaches, and gives back the parent, so parent << a << b attaches both.
bp::object AddChildOperator(bp::object self, EntityPtr child) {
    Entity& parent = bp::extract<Entity&>(self);
    parent.AddChild(child);
    return self;
}

bp::object AddControllerOperator(bp::object self, std::shared_ptr<Controller> controller) {
    Entity& parent = bp::extract<Entity&>(self);
    parent.AttachController(controller);
    return self;
}

bool Equal(Entity& a, bp::object other) {
    bp::extract<Entity&> b(other);
    return b.check() && a.GetUid() == b().GetUid();
}

bool NotEqual(Entity& a, bp::object other) { return !Equal(a, other); }

long Hash(Entity& e) { return e.GetUid(); }

std::string Text(Entity& e) { return e.GetId(); }

void Dispose(Entity& e) { e.SetFlag(Flags::Disposed, true); }
void Undispose(Entity& e) { e.SetFlag(Flags::Disposed, false); }

// ---- properties ----

math::Vector3 Position(Entity& e) { return e.GetPosition(); }
math::Quaternion Rotation(Entity& e) { return e.GetRotation(); }
math::Vector3 Scale(Entity& e) { return e.GetScale(); }
math::Box3 BoundingBox(Entity& e) { return e.GetBoundingBox(); }
math::Matrix Matrix(Entity& e) { return e.GetWorldMatrix(); }
void SetMatrix(Entity& e, const math::Matrix& m) { e.SetWorldMatrix(m); }
math::Color WorldColor(Entity& e) { return e.GetWorldColor(); }
math::Color Color(Entity& e) { return e.GetColor(); }
bool Childless(Entity& e) { return e.GetChildren().empty(); }
bool IsSelected(Entity& e) { return e.HasFlag(Flags::Selected); }
EntityPtr Parent(Entity& e) { return e.GetParentPtr(); }
std::string Id(Entity& e) { return e.GetId(); }
int Uid(Entity& e) { return e.GetUid(); }

template <std::uint32_t Bit>
bool GetFlag(Entity& e) {
    return e.HasFlag(Bit);
}

template <std::uint32_t Bit>
void SetFlag(Entity& e, bool value) {
    e.SetFlag(Bit, value);
}

template <class Class, std::uint32_t Bit>
void FlagProperty(Class& bound, const char* name, bool writable) {
    if (writable)
        bound.add_property(name, &GetFlag<Bit>, &SetFlag<Bit>);
    else
        bound.add_property(name, &GetFlag<Bit>);
}

// ---- distribution ----

float CategoryGet(Entity::DistributionCategory& c, const std::string& option) { return c.Get(option); }
void CategorySet(Entity::DistributionCategory& c, const std::string& option, float weight) {
    c.Set(option, weight);
}
std::string CategoryText(Entity::DistributionCategory& c) { return c.Top(); }
bool CategoryCheck(Entity::DistributionCategory& c, const std::string& option) { return c.Check(option); }

Entity::DistributionCategory& DistributionGet(Entity::Distribution& d, const std::string& category) {
    return d.Get(category);
}
void DistributionSet(Entity::Distribution& d, const std::string& category, const std::string& option) {
    d.Select(category, option);
}

}  // namespace

void export_Entity() {
    using Bound = bp::class_<Entity, std::shared_ptr<client::Entity_ClassWrapper>, boost::noncopyable>;
    // Vectors, quaternions and colours left out of the call are None, turned into the defaults by
    // the wrapper, so the constructor needs none of the math conversions at declaration time.
    Bound object("Object", bp::init<std::string, bp::object, bp::object, bp::object, bp::object>(
                               (bp::arg("id") = "Object#", bp::arg("position") = bp::object(),
                                bp::arg("rotation") = bp::object(), bp::arg("scale") = bp::object(),
                                bp::arg("color") = bp::object())));
    {
        bp::scope inside(object);
        bp::class_<Entity::DistributionCategory> category("DistributionCategory", bp::no_init);
        category.def("__getattr__", &CategoryGet)
            .def("__setattr__", &CategorySet)
            .def("__str__", &CategoryText)
            .def("Check", &CategoryCheck);
        RegisterScriptClass("c_entity", category.ptr(), client::NestedClass);

        bp::class_<Entity::Distribution, boost::noncopyable> distribution("Distribution", bp::no_init);
        distribution.def("__getattr__", &DistributionGet, bp::return_internal_reference<>())
            .def("__setattr__", &DistributionSet);
        RegisterScriptClass("c_entity", distribution.ptr(), client::NestedClass);
    }

    object.def("Intersect", &Intersect)
        .def("AddTrigger", &Entity::AddTrigger)
        .def("Show", bp::raw_function(&client::ShowOrHide<Entity, true>, 1))
        .def("Hide", bp::raw_function(&client::ShowOrHide<Entity, false>, 1))
        .def("Attach", bp::raw_function(&client::AttachWithKeywords<Entity, &Entity::AttachController>, 2))
        // Declared last, so tried first: one entity and no keywords.
        .def("Attach", &AttachEntity)
        .def("AddEventHandler", &Entity::AddEventHandler,
             (bp::arg("name"), bp::arg("code"), bp::arg("with_params") = true))
        .def("Dispose", &Dispose)
        .def("Undispose", &Undispose)
        .def("Clear", &Entity::Clear)
        .def("ClearControllers", &Entity::ClearControllers)
        .def("FindEntity", &FindByText)
        .def("Animate", &Entity::Animate)
        .def("__rshift__", &FindByText)
        .def("__rshift__", &AttachTo)
        .def("__lshift__", &AddControllerOperator)
        .def("__lshift__", &AddChildOperator)
        .def("__eq__", &Equal)
        .def("__ne__", &NotEqual)
        .def("__hash__", &Hash)
        .def("__str__", &Text);

    object.add_property("position", &Position, &Entity::SetPosition)
        .add_property("rotation", &Rotation, &Entity::SetRotation)
        .add_property("scale", &Scale, &Entity::SetScale)
        .add_property("vars", bp::make_function(&Entity::GetDistribution, bp::return_internal_reference<>()))
        .add_property("team", &Entity::GetTeam, &Entity::SetTeam)
        .def_readwrite("topmost", &Entity::topmost)
        .add_property("pivot", bp::make_getter(&Entity::pivot, bp::return_internal_reference<>()),
                      bp::make_setter(&Entity::pivot))
        .add_property("id", &Id, &Entity::SetId)
        .add_property("bbox", &BoundingBox)
        .add_property("matrix", &Matrix, &SetMatrix)
        .add_property("world_color", &WorldColor)
        .add_property("color", &Color, &Entity::SetColor)
        .add_property("transparency", &Entity::GetTransparency, &Entity::SetTransparency)
        .add_property("childless", &Childless)
        .add_property("selected", &IsSelected, &Entity::SetSelected)
        .add_property("parent", &Parent)
        .add_property("linked", &Linked)
        .add_property("nodes", &Nodes)
        .add_property("controllers", &Controllers);

    FlagProperty<Bound, Flags::Disposed>(object, "disposed", false);
    FlagProperty<Bound, Flags::Hovered>(object, "hovered", false);
    FlagProperty<Bound, Flags::Visible>(object, "visible", true);
    FlagProperty<Bound, Flags::NoPause>(object, "nopause", true);
    FlagProperty<Bound, Flags::NoHover>(object, "nohover", true);
    FlagProperty<Bound, Flags::NoClip>(object, "noclip", true);
    FlagProperty<Bound, Flags::NoTime>(object, "notime", true);
    FlagProperty<Bound, Flags::NoEvents>(object, "noevents", true);
    FlagProperty<Bound, Flags::NoSignals>(object, "nosignals", true);
    FlagProperty<Bound, Flags::NoScissor>(object, "noscissor", true);
    FlagProperty<Bound, Flags::NoCamFrame>(object, "nocamframe", true);
    FlagProperty<Bound, Flags::NoRender>(object, "norender", true);
    FlagProperty<Bound, Flags::NoSort>(object, "nosort", true);
    FlagProperty<Bound, Flags::Enabled>(object, "enabled", true);
    FlagProperty<Bound, Flags::Workspace>(object, "workspace", true);
    FlagProperty<Bound, Flags::NoRotation>(object, "norotation", true);
    FlagProperty<Bound, Flags::NoPosition>(object, "noposition", true);
    FlagProperty<Bound, Flags::NoScale>(object, "noscale", true);
    FlagProperty<Bound, Flags::NoColor>(object, "nocolor", true);
    FlagProperty<Bound, Flags::NoUpdate>(object, "noupdate", true);
    FlagProperty<Bound, Flags::NoHoverSolo>(object, "nohoversolo", true);

    object.add_property("uid", &Uid)
        .def_readwrite("updaterate", &Entity::updaterate)
        .def_readwrite("flags", &Entity::flags)
        .def_readwrite("xdelay", &Entity::xdelay);

    client::DefEvent(object, "TriggerEnter", &Entity::TriggerEnter);
    client::DefEvent(object, "TriggerLeave", &Entity::TriggerLeave);
    client::DefNodeEvents<Entity>(object);

    RegisterScriptClass("c_entity", object.ptr(), client::CoreClass);

    {
        bp::scope inside(object);
        DeclareIterator<LinkedIterator>();
        DeclareIterator<NodesIterator>();
        DeclareIterator<ControllerIterator>();
    }

    // Engine-made entities reach scripts as new Object wrappers; script-made ones as themselves.
    bp::register_ptr_to_python<std::shared_ptr<Entity>>();
    bp::register_ptr_to_python<std::shared_ptr<const Entity>>();
    bp::converter::shared_ptr_from_python<const Entity, std::shared_ptr>();
    bp::implicitly_convertible<std::shared_ptr<client::Entity_ClassWrapper>, std::shared_ptr<Entity>>();
}
