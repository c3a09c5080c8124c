// Script class Object, the script face of every entity, with its distribution classes and the
// iterators of its children, descendants and controllers (core/TreeBindings.h).
#include <boost/python.hpp>
#include <boost/python/raw_function.hpp>
#include <vector>
#include "core/Controller.h"
#include "core/Entity.h"
#include "core/EventBinding.h"
#include "core/FlagProperties.h"
#include "core/ScriptObject.h"
#include "core/ScriptSystem.h"
#include "core/TreeBindings.h"
#include "foundation/framework.h"

namespace bp = boost::python;
using client::Controller;
using client::Entity;
using Flags = client::Entity::Flags;

namespace {

using EntityPtr = std::shared_ptr<Entity>;

// --- methods -------------------------------------------------------------------------------------

bp::object Intersect(Entity& e, const math::Line& ray) {
    // Entity::Intersect reports a hit by writing the member hit_point, so the old value is kept
    // here to be put back once the new one has been read.
    const math::Vector3 saved = e.hit_point;
    if (!e.Intersect(ray))
        return bp::object();
    // The hit is copied out before hit_point is restored, and it goes to the script as a new
    // Vector3; a miss has already returned None (an empty object).
    const math::Vector3 hit = e.hit_point;
    e.hit_point = saved;
    return bp::object(hit);
}

// The one-entity overload of Attach: AddChild takes the shared pointer the argument converter
// already made.
void AttachEntity(Entity& self, EntityPtr child) { self.AddChild(child); }

// FindEntity and the text form of >> both use this; an empty pointer becomes None rather than a
// wrapped null entity.
bp::object FindByText(Entity& e, const std::string& id) {
    EntityPtr found = e.FindEntity(id);
    return found ? bp::object(found) : bp::object();
}

// child >> parent: attaches, and gives back the child.
bp::object AttachTo(bp::object self, EntityPtr parent) {
    // Taking self as a bp::object, not as Entity&, lets the very Python object go back to the
    // script, so the object stays the same and any attributes a script set on it are kept through
    // a chain.
    Entity& child = bp::extract<Entity&>(self);
    // AddChild needs an owning pointer, and SharedFromThis gives the one that already owns the
    // child. An empty parent (None) attaches nothing, and the child still comes back.
    if (parent)
        parent->AddChild(child.SharedFromThis());
    return self;
}

// parent << child: attaches, and gives back the parent, so parent << a << b attaches both.
bp::object AddChildOperator(bp::object self, EntityPtr child) {
    // Returning self, rather than the child, keeps each later << in a chain on the same parent.
    Entity& parent = bp::extract<Entity&>(self);
    parent.AddChild(child);
    return self;
}

// The controller form of <<. The entity overload is declared after it, so Boost.Python tries the
// entity form first, and only an argument that does not convert to an entity falls through to
// AttachController.
bp::object AddControllerOperator(bp::object self, std::shared_ptr<Controller> controller) {
    Entity& parent = bp::extract<Entity&>(self);
    parent.AttachController(controller);
    return self;
}

// Dispose only sets the flag. The removal is left to the parent's next update, and until then
// Undispose can clear the flag again.
void Dispose(Entity& e) { e.SetFlag(Flags::Disposed, true); }
void Undispose(Entity& e) { e.SetFlag(Flags::Disposed, false); }

// --- properties ----------------------------------------------------------------------------------

math::Vector3 Position(Entity& e) { return e.GetPosition(); }
// The getters return by value, so each read gives the script a new copy: obj.position.x = 5
// changes only that copy, and a new value has to be assigned to the whole property.
math::Quaternion Rotation(Entity& e) { return e.GetRotation(); }
math::Vector3 Scale(Entity& e) { return e.GetScale(); }
math::Box3 BoundingBox(Entity& e) { return e.GetBoundingBox(); }
// Unlike position, rotation and scale, which are in the parent's space, matrix reads and writes
// the world matrix.
math::Matrix Matrix(Entity& e) { return e.GetWorldMatrix(); }
void SetMatrix(Entity& e, const math::Matrix& m) { e.SetWorldMatrix(m); }
math::Color WorldColor(Entity& e) { return e.GetWorldColor(); }
math::Color Color(Entity& e) { return e.GetColor(); }
// Asks the children container whether it is empty instead of building a list for the script.
bool Childless(Entity& e) { return e.GetChildren().empty(); }
bool IsSelected(Entity& e) { return e.HasFlag(Flags::Selected); }
// An entity with no parent gives an empty shared pointer, which reaches the script as None.
EntityPtr Parent(Entity& e) { return e.GetParentPtr(); }
std::string Id(Entity& e) { return e.GetId(); }
int Uid(Entity& e) { return e.GetUid(); }

// --- distribution --------------------------------------------------------------------------------

float CategoryGet(Entity::DistributionCategory& c, const std::string& option) { return c.Get(option); }
// Sets one option's weight. Which option is heaviest (Top) is worked out by the category, and
// str() and Check both rely on it.
void CategorySet(Entity::DistributionCategory& c, const std::string& option, float weight) {
    c.Set(option, weight);
}
std::string CategoryText(Entity::DistributionCategory& c) { return c.Top(); }
bool CategoryCheck(Entity::DistributionCategory& c, const std::string& option) { return c.Check(option); }

// Gives a reference into the Distribution. return_internal_reference keeps the Distribution alive
// for as long as the category object lives, so vars.mood stays valid after vars itself is dropped.
Entity::DistributionCategory& DistributionGet(Entity::Distribution& d, const std::string& category) {
    return d.Get(category);
}
// vars.NAME = 'x' goes through Select, while vars.NAME.x = 0.5 goes through CategorySet, so
// assigning a whole category and setting one weight take different paths.
void DistributionSet(Entity::Distribution& d, const std::string& category, const std::string& option) {
    d.Select(category, option);
}

}  // namespace

void export_Entity() {
    using Bound = client::ScriptClass<Entity>;
    // The constructor takes an id and four keyword converters. EntityKeywords supplies the keyword
    // list for these five parameters.
    Bound object("Object", "An entity of the scene: a position, rotation, scale and colour in a tree of children, with controllers and events. The base of everything in the world.", bp::init<std::string, client::PositionKeyword, client::RotationKeyword, client::ScaleKeyword, client::ColorKeyword>(
                               client::EntityKeywords("Object#"),
                               "Makes an entity: position (Vector3, world units), rotation (Quaternion, or yaw, pitch, roll in degrees), scale (Vector3), color (a Color or colour text: a name, '#AARRGGBB', '#RRGGBB')."));
    {
        // While this scope lives, classes are made attributes of Object
        // (core.Object.DistributionCategory) instead of core. The braces end it before Object's
        // own members are defined.
        bp::scope inside(object);
        bp::class_<Entity::DistributionCategory> category(
            "DistributionCategory", "One category of an entity's vars: options with weights from 0 to 1; str() is the heaviest option, and raises RuntimeError 'Distribution category is empty.' for a category with no option set.", bp::no_init);
        // __getattr__ runs only when normal lookup fails, so __str__ and Check still resolve as
        // methods and an option named Check cannot be read as an attribute. __setattr__ runs for
        // every assignment.
        category.def("__getattr__", &CategoryGet)
            .def("__setattr__", &CategorySet)
            .def("__str__", &CategoryText)
            .def("Check", &CategoryCheck, "Check(option): whether the option is the heaviest; like str(), raises RuntimeError 'Distribution category is empty.' for a category with no option set (reading a weight, vars.mood.happy, gives 0.0 then and does not raise).");
        // The nested classes are registered under the same family name as Object, ahead of Object
        // itself.
        RegisterScriptClass("c_entity", category.ptr(), client::NestedClass);

        // Being noncopyable, a Distribution can reach scripts only by reference, as vars and the
        // category lookup hand it out.
        bp::class_<Entity::Distribution, boost::noncopyable> distribution(
            "Distribution", "An entity's vars: categories by attribute name; setting vars.NAME = 'option' makes that option the category's only one.", bp::no_init);
        // The same internal-reference policy as vars: a category read through vars keeps its
        // Distribution alive.
        distribution.def("__getattr__", &DistributionGet, bp::return_internal_reference<>())
            .def("__setattr__", &DistributionSet);
        RegisterScriptClass("c_entity", distribution.ptr(), client::NestedClass);
    }

    // In raw_function, the count is the least number of positional arguments: 1 for Show and Hide
    // (self), 2 for the keyword form of Attach (self and the object). The sender and e of an event
    // call arrive in the raw tuple and dict.
    object.def("Intersect", &Intersect, "Intersect(ray): where a Line (world units) first meets the entity, in its own space, or None.")
        .def("AddTrigger", &Entity::AddTrigger, "AddTrigger(entity): fires TriggerEnter and TriggerLeave as that entity comes into and leaves this one's box.")
        .def("Show", bp::raw_function(&client::ShowOrHide<Entity, true>, 1), "Show(name=''): shows the entity (or its descendant of that id); True when found. Takes sender and e, so it can be a handler.")
        .def("Hide", bp::raw_function(&client::ShowOrHide<Entity, false>, 1), "Hide(name=''): hides the entity (or its descendant of that id); True when found. Takes sender and e, so it can be a handler.")
        .def("Attach", bp::raw_function(&client::AttachWithKeywords<Entity, &Entity::AttachController>, 2), "Attach(object, **keywords): attaches an entity or a controller; show='Event' or hide='Event' shows or hides it on that event of this entity, any other keyword sets its attribute.")
        // Declared last, so tried first: one entity and no keywords.
        .def("Attach", &AttachEntity, "Attach(entity): makes the entity a child of this one. There is no Detach: attaching a child to another parent moves it (its old parent drops it at once; ParentChanged fires again, Created does not), scene << child moves it back to the scene's root, and Dispose() removes it for good.")
        .def("AddEventHandler", &Entity::AddEventHandler,
             (bp::arg("name"), bp::arg("code"), bp::arg("with_params") = true), "AddEventHandler(name, code, with_params=True): compiles code into a handler of the event name (an entity without that event gets a new one). code is the body of the handler, every line indented, as in '    print(e)'; it sees sender and e when with_params is True and the entity already had that event; otherwise, and always for an event the call makes, it gets the keyword arguments as the dict kwargs (kwargs['e']); it also sees core and the built-ins. A syntax error is logged and still gives True: False comes only from an entity no script object wraps.")
        .def("Dispose", &Dispose, "Disposes of the entity: its parent drops it at its next update.")
        .def("Undispose", &Undispose, "Takes back a Dispose not yet carried out.")
        .def("Clear", &Entity::Clear, "Disposes of every child.")
        .def("ClearControllers", &Entity::ClearControllers, "Removes every controller attached to the entity.")
        .def("FindEntity", &FindByText, "The descendant of that id, or None.")
        .def("Animate", &Entity::Animate, "Animate(dt): runs the entity's and its children's updates dt seconds on.")
        .def("__rshift__", &FindByText, "obj >> 'id': the descendant of that id, or None, as FindEntity('id').")
        .def("__rshift__", &AttachTo, "child >> parent: attaches the child to the parent entity; gives the child.")
        .def("__lshift__", &AddControllerOperator)
        .def("__lshift__", &AddChildOperator);
    // The tree members come from core/TreeBindings.h and are added after the methods above have
    // been defined.
    client::DefTreeMembers<Entity>(object);

    // The getters go through the by-value wrappers above, while the setters bind Entity's methods
    // directly. pivot is different: its getter is an internal reference, so obj.pivot.x = 1 writes
    // straight into the entity.
    object.add_property("position", &Position, &Entity::SetPosition, "The position (Vector3, world units) in the parent's space.")
        .add_property("rotation", &Rotation, &Entity::SetRotation, "The rotation (Quaternion; a tuple of yaw, pitch, roll in degrees will do).")
        .add_property("scale", &Scale, &Entity::SetScale, "The scale (Vector3; 1, 1, 1 as made).")
        .add_property("vars", bp::make_function(&Entity::GetDistribution, bp::return_internal_reference<>()), "The entity's weighted options (a Distribution).")
        .add_property("team", &Entity::GetTeam, &Entity::SetTeam, "A team number kept for scripts (default -1).")
        .def_readwrite("topmost", &Entity::topmost, "True puts the entity first in the hover order: it takes the pointer before the others.")
        .add_property("pivot", bp::make_getter(&Entity::pivot, bp::return_internal_reference<>()),
                      bp::make_setter(&Entity::pivot), "A point of the entity's own space kept for scripts (Vector3): the entity does not turn or scale about it (its world matrix and its drawing ignore it; it turns and scales about its position); a Sprite and a Plane sort among see-through surfaces by it.")
        .add_property("id", &Id, &Entity::SetId, "The entity's id: FindEntity and the log name it.")
        .add_property("bbox", &BoundingBox, "The entity's box in its own space (Box3, before its position, rotation and scale; read-only): a Box's and a static mesh's extent, a Model's as a script set it ((0,0,0)-(0,0,0) until then), all zeros for every other entity (a Plane, a Sprite, an Object); drawing does not fill it.")
        .add_property("matrix", &Matrix, &SetMatrix, "The entity's world matrix (Matrix).")
        .add_property("world_color", &WorldColor, "The colour drawn: the entity's times its parents' (read-only).")
        .add_property("color", &Color, &Entity::SetColor, "The entity's colour (a Color or colour text: a name, '#AARRGGBB', '#RRGGBB'), times its parent's: it tints sprites, texts and planes, reaches a model's shader as SurfaceColor, and is not drawn on a static mesh; an alpha of 0 hides the entity and its children.")
        .add_property("transparency", &Entity::GetTransparency, &Entity::SetTransparency, "How opaque the entity is: its colour's alpha, from 0 (invisible) to 1 (opaque), default 1; kept in 256 steps, so 0.25 reads back 63/255 (about 0.247); values outside are held to 0..1.")
        .add_property("childless", &Childless, "Whether the entity has no children (read-only).")
        .add_property("selected", &IsSelected, &Entity::SetSelected, "Whether the entity is selected (one at a time in a tree: selecting one deselects the others): it gets GotFocus and LostFocus, and the Click, MouseDown, MouseUp and MouseMove of the entity under the pointer while there is one (sender that entity); never KeyDown: keys reach the scene and selected widgets only.")
        .add_property("parent", &Parent, "The parent entity, or None (read-only).");

    // Only docstrings are gathered here. The whole set is handed to DefFlagProperties in one piece
    // once every field is filled.
    client::FlagPropertyDocs flag_docs;
    flag_docs.disposed = "Whether the entity was disposed of (read-only).";
    flag_docs.hovered = "Whether the pointer is on the entity, as the last frame's update found it (read-only). Only an entity with a pick shape (a Sprite, Model, Plane, Box, StaticMesh; never a Text) and a Click, DoubleClick, MouseDown or MouseUp handler is tested, while neither it nor an ancestor is hidden or nohover and it is not nohoversolo; any other reads False and gets no MouseEnter.";
    flag_docs.visible = "Whether the entity and its children are drawn and hear the pointer; a change fires VisibleChanged.";
    flag_docs.nopause = "True keeps the entity's controllers running while the scene is paused; it is this entity's alone: its children's controllers stop unless they carry it too.";
    flag_docs.nohover = "True keeps the entity and everything under it from being hovered.";
    flag_docs.noclip = "Cleared, the entity's box is an obstacle to the navigation grid's routes.";
    flag_docs.notime = "A flag kept for scripts; entities do not use it.";
    flag_docs.noevents = "A flag kept for scripts; entities do not use it.";
    flag_docs.nosignals = "On a root: only the root gets MouseEnter and MouseLeave, not the entity under the pointer.";
    flag_docs.noscissor = "A flag carried on the entity's surfaces and its children's: they are not cut to the view.";
    flag_docs.nocamframe = "A flag carried on the entity's surfaces for the render lists.";
    flag_docs.norender = "True leaves the entity's own drawing out; its children are still drawn.";
    flag_docs.nosort = "A flag carried on the entity's surfaces: they keep a fixed place in the drawing order.";
    flag_docs.enabled = "Whether the entity takes input; passed on to its children.";
    flag_docs.workspace = "A flag kept for scripts.";
    flag_docs.norotation = "True keeps the parent's rotation off the entity.";
    flag_docs.noposition = "True takes the parent's translation out of the entity's world matrix, exactly only under a parent without rotation or scale: under one with its turn and scale A at t, the translation left is t - t*A, so (10, 0, 0) under a parent at (100, 50, 0) turned 90 degrees about z lands at (150, -40, 0).";
    flag_docs.noscale = "True keeps the parent's scale off the entity.";
    flag_docs.nocolor = "True takes the entity's colour as it is, not times its parent's.";
    flag_docs.noupdate = "True stops the entity's own update each frame (a model's animation, a sprite's or an effect's frames, an emitter's particles) and its children's, whatever a pause does; its controllers still run.";
    flag_docs.nohoversolo = "True keeps the entity itself from being hovered; its children still can be.";
    client::DefFlagProperties<Entity>(object, flag_docs);

    // uid is read-only through the wrapper. updaterate, flags and xdelay bind the public fields
    // directly, so a script's write lands with no setter or check in between.
    object.add_property("uid", &Uid, "The entity's unique number (read-only).")
        .def_readwrite("updaterate", &Entity::updaterate, "A factor on the time the entity's updates see.")
        .def_readwrite("flags", &Entity::flags, "A free number for scripts (default 0).")
        .def_readwrite("xdelay", &Entity::xdelay, "Seconds the entity waits before its updates start (counted down by its updates).");

    // Each event member is exposed under its script name, and the node events shared by entity
    // kinds follow.
    client::DefEvent(object, "TriggerEnter", &Entity::TriggerEnter, "Fires when a trigger's entity comes into this one's box: handler(sender, e).");
    client::DefEvent(object, "TriggerLeave", &Entity::TriggerLeave, "Fires when a trigger's entity leaves this one's box: handler(sender, e).");
    client::DefNodeEvents<Entity>(object);

    // Registering comes after every member, so the two nested classes registered above come before
    // Object in the registry.
    RegisterScriptClass("c_entity", object.ptr(), client::CoreClass);

    // The iterators are declared after Object is registered and take its script name.
    client::DeclareTreeIterators<Entity>(object, "c_entity", "Object");

    // The kit converts the entity pointers; engine code that hands out const entities needs
    // its own pair.
    bp::register_ptr_to_python<std::shared_ptr<const Entity>>();
    // The first line converts a const pointer handed out by the engine to a Python object. This
    // one lets a script's Object be passed where engine code takes a const pointer.
    bp::converter::shared_ptr_from_python<const Entity, std::shared_ptr>();
}
