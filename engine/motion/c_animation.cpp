// Script module core.anim: the animation graph's nodes as scripts build them and hand them to
// a model's "animation". Every class is held by shared pointer, so a node stays alive as long
// as its graph or a script holds it.
#include <boost/python.hpp>
#include <boost/python/raw_function.hpp>
#include "core/ScriptObject.h"
#include "core/ScriptSystem.h"
#include "motion/Animation.h"
#include "motion/Prop.h"

namespace bp = boost::python;
using client::animation::Base;
using client::animation::Blender;
using client::animation::Sequence;
using client::animation::Switcher;
using client::animation::TransitionSequence;

namespace {

// Each class this module exports is passed here once, right after it is defined, so the script
// system registers it as a class of the c_animation submodule.
void Record(const bp::object& type) { RegisterScriptClass("c_animation", type.ptr(), client::SubmoduleClass); }

// Installed as the __init__ of the interface classes and of Base. A raw function takes any
// positional and keyword arguments, so every way a script calls one of these classes ends in this
// TypeError. The final return is there only for the signature, because throw_error_already_set
// never returns.
bp::object RefuseConstruction(bp::tuple, bp::dict) {
    PyErr_SetString(PyExc_TypeError, "This class cannot be instantiated from Python");
    bp::throw_error_already_set();
    return bp::object();
}

// A sequence's id may be its file's name (without folder and extension), so it reads as a name.
client::FilePath GetId(IAnimation& a) { return {a.GetId()}; }

// These four wrap Base members as free functions taking the node as self. That lets DefAttachForms
// declare them under the shared names Attach and Detach on any class that derives from Base.
void AttachNode(Base& node, const std::shared_ptr<Base>& child) { node.AddChild(child); }
bool DetachNode(Base& node) { return node.Detach(); }
void AttachProp(Base& node, const std::shared_ptr<IProp>& prop) { node.AttachProp(prop); }
bool DetachProp(Base& node, const std::shared_ptr<IProp>& prop) { return node.DetachProp(prop); }

// Boost.Python looks a name up on the most derived class that defines it, so a class that
// adds its own "Attach" or "Detach" hides every form its bases declared. Such a class declares
// the node's forms again through this, before its own: overloads are tried from the last
// declared back, so its own forms win for an object that fits both (a Bridge is a node too).
template <class Class>
void DefAttachForms(Class& bound) {
    // Attach(prop) is declared after Attach(node), so it is tried first; an argument that does not
    // convert to a prop falls back to the node form. Detach follows the same order.
    bound.def("Attach", &AttachNode, "Attach(node): adds a child node.")
        .def("Attach", &AttachProp, "Attach(prop): adds a prop carried while this node plays.")
        .def("Detach", &DetachNode, "Detach(): takes the node out of its parent; False when it has none.")
        .def("Detach", &DetachProp, "Detach(prop): removes a prop; False when it is not one.");
}

// node >> parent: node becomes parent's last child; node comes back.
std::shared_ptr<Base> Under(const std::shared_ptr<Base>& node, const std::shared_ptr<Base>& parent) {
    // The left operand comes back, so child >> parent evaluates to the child, not to the parent.
    parent->AddChild(node);
    return node;
}
// node << child: child becomes node's last child; node comes back.
std::shared_ptr<Base> Over(const std::shared_ptr<Base>& node, const std::shared_ptr<Base>& child) {
    // Returning the node makes chains read in order: node << a << b adds a and then b as the
    // node's last two children.
    node->AddChild(child);
    return node;
}

// The children are copied into a list when the property is read, and that list's iterator is
// returned. Children added or removed later do not show in an iterator already handed out.
bp::object Linked(Base& node) {
    bp::list children;
    for (const std::shared_ptr<Base>& child : node.GetChildren())
        children.append(child);
    return children.attr("__iter__")();
}

bool GetPaused(Base& node) { return node.IsPaused(); }
// The setter writes the field directly, while the getter asks IsPaused.
void SetPaused(Base& node, bool on) { node.paused = on; }
int GetFlags(Base& node) { return node.GetFlags(); }

// prop >> node: the prop joins node's props; the prop comes back.
std::shared_ptr<IProp> PropUnder(const std::shared_ptr<IProp>& prop, const std::shared_ptr<Base>& node) {
    // The prop comes back, mirroring Under for nodes.
    node->AttachProp(prop);
    return prop;
}
// node << prop: node comes back.
std::shared_ptr<Base> PropOver(const std::shared_ptr<Base>& node, const std::shared_ptr<IProp>& prop) {
    // The node comes back, so node << p1 << p2 attaches both props to the same node.
    node->AttachProp(prop);
    return node;
}

// transition >> switch: the switch plays it between its two children; the transition comes back.
std::shared_ptr<ITransition> TransitionUnder(const std::shared_ptr<ITransition>& t, const std::shared_ptr<Switcher>& s) {
    // The transition comes back, so the expression evaluates to the left operand like the other >>
    // forms.
    s->AttachTransition(t);
    return t;
}
// These are the Switch's own Attach and Detach forms. Because they are declared after
// DefAttachForms, they are tried before the node and prop forms.
void AttachTransition(Switcher& s, const std::shared_ptr<ITransition>& t) { s.AttachTransition(t); }
bool DetachTransition(Switcher& s, const std::shared_ptr<ITransition>& t) { return s.DetachTransition(t); }
// Each of the three switch << forms returns the switch, so a node, a transition and a prop can be
// chained onto one switch in a single expression.
std::shared_ptr<Switcher> SwitchOverNode(const std::shared_ptr<Switcher>& s, const std::shared_ptr<Base>& child) {
    s->AddChild(child);
    return s;
}
std::shared_ptr<Switcher> SwitchOverTransition(const std::shared_ptr<Switcher>& s, const std::shared_ptr<ITransition>& t) {
    s->AttachTransition(t);
    return s;
}
std::shared_ptr<Switcher> SwitchOverProp(const std::shared_ptr<Switcher>& s, const std::shared_ptr<IProp>& p) {
    s->AttachProp(p);
    return s;
}

}  // namespace

// Classes are defined here bases first. Boost.Python requires a class named in bases<> to be
// wrapped already, so Base must come after IAnimation, and Switch, Blend and Sequence must come
// after Base.
void export_Animation() {
    bp::class_<IAnimation, std::shared_ptr<IAnimation>, boost::noncopyable> animation(
        "IAnimation", "A node of an animation graph, as a model plays it (Model.animation).", bp::no_init);
    // Overrides the no_init left by the class_ constructor with the fixed message from
    // RefuseConstruction.
    animation.def("__init__", bp::raw_function(&RefuseConstruction))
        .add_property("id", &GetId, "The node's id (read-only).")
        .def("Animate", &IAnimation::Animate, "Animate(dt, weight): moves the node dt seconds on, at weight.");
    Record(animation);

    bp::class_<ITransition, std::shared_ptr<ITransition>, boost::noncopyable> itransition(
        "ITransition", "A transition a Switch plays between two of its children (a Bridge is one).", bp::no_init);
    // On ITransition, >> attaches the transition to a Switch only. The argument converts only to a
    // Switcher.
    itransition.def("__init__", bp::raw_function(&RefuseConstruction)).def("__rshift__", &TransitionUnder, "transition >> switch: attaches the transition to the switch; gives the transition.");
    Record(itransition);

    bp::class_<IProp, std::shared_ptr<IProp>, boost::noncopyable> iprop(
        "IProp", "Something an animation node carries on a bone (a Prop is one).", bp::no_init);
    iprop.def("__init__", bp::raw_function(&RefuseConstruction)).def("__rshift__", &PropUnder, "prop >> node: attaches the prop to the node; gives the prop.");
    Record(iprop);

    using client::animation::PropModel;
    // The sequence and material arguments default to empty strings, which convert to FilePath the
    // same way the given paths do.
    client::ScriptClass<PropModel, IProp> prop(
        "Prop", "A model carried on a bone of the animated model while its node plays (a lantern in a hand).",
        bp::init<std::string, client::FilePath, client::FilePath, client::FilePath>(
            (bp::arg("bone"), bp::arg("source"), bp::arg("sequence") = "", bp::arg("material") = ""),
            "Prop(bone, source, sequence='', material=''): the model file source held on the bone of that name, playing sequence, drawn with material. The prop is drawn only through the model that carries it: it is no entity (in no scene.nodes, no model's linked) and has nothing to read; this object is the script's one handle on it, for node.Detach(prop) and the node's HideProps and ShowProps."));
    Record(prop);

    bp::class_<Base, std::shared_ptr<Base>, bp::bases<IAnimation>, boost::noncopyable> base(
        "Base", "The base of the graph's nodes: children, props and pausing.", bp::no_init);
    base.def("__init__", bp::raw_function(&RefuseConstruction))
        .def("Reset", &Base::Reset, "Starts the node and its children from their beginning.");
    // On Base these four are the only Attach and Detach forms. Blend and Sequence add none of
    // their own, so they inherit them unchanged.
    DefAttachForms(base);
    base.def("HideProps", &Base::HideProps, "Hides the node's props.")
        .def("ShowProps", &Base::ShowProps, "Shows the node's props.")
        .def("__rshift__", &Under, "child >> node: attaches the child to the node; gives the child.")
        .def("__lshift__", &Over, "node << child: attaches the child; gives the node.")
        .def("__lshift__", &PropOver, "node << prop: attaches the prop; gives the node.")
        .add_property("linked", &Linked, "The child nodes, in order: a new one-pass iterator at each read (list(node.linked) to keep them).")
        .add_property("flags", &GetFlags, "The marker bit 4 of the flags the node was made with (flags & 4; read-only): RandomFrame (1) and ForceStart (2) act but read 0. A Switch or Blend reads its heaviest child's.")
        .add_property("paused", &GetPaused, &SetPaused, "True holds the node and its children.");
    // Lets a script's Base node be passed where a shared pointer to IAnimation is expected.
    bp::implicitly_convertible<std::shared_ptr<Base>, std::shared_ptr<IAnimation>>();
    Record(base);

    client::ScriptClass<Switcher, Base> switcher(
        "Switch", "Plays one child at a time, the heaviest by the model's parameter, cross-fading (or playing a transition) to the next.",
        bp::init<std::string, std::string, float>(
            (bp::arg("param"), bp::arg("id") = "", bp::arg("fading") = 0.75f),
            "Switch(param, id='', fading=0.75): chooses its child by the model's parameter param; fading is the cross-fade in seconds."));
    // The Switch adds its own Attach and Detach, which would hide Base's, so the node forms are
    // declared again first. Attach then tries transition, prop and node in that order. A Bridge is
    // both a transition and a node, so switch.Attach(bridge) takes it as a transition, not as a
    // child.
    DefAttachForms(switcher);
    switcher.def("Attach", &AttachTransition, "Attach(transition): adds a transition between two children.")
        .def("Detach", &DetachTransition, "Detach(transition): removes a transition; False when it is not one.")
        .def("AddFadeIn", &Switcher::AddFadeIn, "AddFadeIn(child, seconds): the cross-fade into that child (its index) takes seconds.")
        .def("RemoveFadeIn", &Switcher::RemoveFadeIn, "RemoveFadeIn(child): that child's fade-in is the switch's fading again.")
        .def("__lshift__", &SwitchOverNode, "switch << node: adds a child; gives the switch.")
        .def("__lshift__", &SwitchOverTransition, "switch << transition: adds a transition; gives the switch.")
        .def("__lshift__", &SwitchOverProp, "switch << prop: adds a prop; gives the switch.")
        .def_readwrite("StateStarted", &Switcher::StateStarted, "Fires when a child has taken over (its fade or transition ended): handler(sender, e), e the child's id.")
        .def_readwrite("StateFinished", &Switcher::StateFinished, "Fires when a child is left: handler(sender, e), e the child's id.")
        .def_readwrite("StateStarting", &Switcher::StateStarting, "Fires when a child is chosen, before its fade: handler(sender, e), sender the chosen child, e the id of the one left.");
    Record(switcher);

    // Blend declares no Attach, Detach or << of its own, so the forms on Base serve it.
    client::ScriptClass<Blender, Base> blender(
        "Blend", "Plays every child at once and mixes their poses: the mean weighted by the model's vars.param (one weight a child id, held to 0..1), the first child also taking what the weights lack to 1; two children at weight 1 give halfway.",
        bp::init<std::string, std::string>((bp::arg("param"), bp::arg("id") = ""),
                                           "Blend(param, id=''): mixes its children by the model's parameter param."));
    Record(blender);

    client::ScriptClass<Sequence, Base> sequence(
        "Sequence", "One animation file (.anm) played at its frame rate times rate, looping, or once with Flags.ForceStart.",
        bp::init<client::FilePath, std::string, int, std::string, float, float>(
            (bp::arg("source"), bp::arg("id") = "", bp::arg("flags") = 1, bp::arg("emotion") = "",
             bp::arg("startframe") = 0.0f, bp::arg("rate") = 1.0f),
            "Sequence(source, id='', flags=1, emotion='', startframe=0, rate=1): plays the .anm file source; an empty id is the file's name without its folder and extension ('anims/sway.anm' gives 'sway')."));
    sequence.def("AddAction", &Sequence::AddAction, "AddAction(frame, handler): calls handler when the play reaches that frame: handler(sender, e), sender the sequence, e its weight in the model's pose then (1 when it plays alone); False outside the frames.")
        .def("RemoveAction", &Sequence::RemoveAction, "RemoveAction(frame, handler): removes such a handler.")
        .add_property("emotion", +[](Sequence& s) { return s.emotion; }, &Sequence::SetEmotion, "The emotion the sequence shows (a name the model reports by EmotionChanged).")
        .def_readwrite("frame", &Sequence::frame, "The play position in frames.")
        .def_readwrite("startframe", &Sequence::start_frame, "The frame the loop starts from.")
        .def_readwrite("rate", &Sequence::rate, "A factor on the file's frame rate.")
        .def_readwrite("SequenceFinished", &Sequence::SequenceFinished, "Fires each time the sequence passes its end (every loop; once, holding the last frame, with ForceStart): handler(sender, e), sender the sequence, e the source as given to Sequence ('anims/sway.anm'), not the id.");
    Record(sequence);

    // The Bridge has two bases: ITransition and Sequence, which in turn derives from Base. Its
    // methods therefore come from both the transition interface and the node classes.
    client::ScriptClass<TransitionSequence, ITransition, Sequence> bridge(
        "Bridge", "An animation file a Switch plays between the child of one id and the child of another, rising out of the old pose and settling into the new.",
        bp::init<std::string, std::string, client::FilePath>(
            (bp::arg("from_id"), bp::arg("to_id"), bp::arg("source")),
            "Bridge(from_id, to_id, source): plays the file source between the children of those ids."));
    bridge
        // The transition's ">>", first among its bases, would hide the node's: both are declared
        // here, the transition's last, so bridge >> switch plays it between the switch's
        // children and bridge >> any other node makes it a child.
        .def("__rshift__", &Under, "bridge >> node: attaches the bridge to the node as its child; gives the bridge.")
        .def("__rshift__", &TransitionUnder, "bridge >> switch: attaches the bridge to the switch as a transition; gives the bridge.");
    // Record is the last step, as for every class here, so registration sees the Bridge with both
    // of its >> forms already declared.
    Record(bridge);
}
