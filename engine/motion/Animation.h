// The animation graph's common node and its leaf. A model plays a tree of nodes: sequences
// (one animation file each) at the leaves, nodes that choose or mix their children above.
// Each frame the model animates the root with the frame time and asks it for bone poses.
//
// Watch: a node's weight may live in the model it is bound to (an animation parameter), so a
// graph is unbound (Bind(nullptr)) before its model goes; an unbound sequence poses nothing.
#pragma once
#include <boost/python/object.hpp>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "core/Event.h"
#include "core/ScriptTraversal.h"
#include "foundation/tree.h"
#include "motion/IAnimation.h"
#include "motion/IProp.h"
#include "motion/ITransition.h"
#include "motion/SequenceFile.h"

namespace client {
namespace animation {

class Base : public IAnimation, public Tree<Base, std::shared_ptr<Base>, std::vector<std::shared_ptr<Base>>> {
public:
    // parameter: the name under which the children find their weights.
    Base(const std::string& id, const std::string& parameter);
    ~Base() override;
    Base(const Base&) = delete;
    Base& operator=(const Base&) = delete;

    // The script object a script made this node as, while it lives: events hand scripts that
    // very object (with whatever the script set on it) as their sender. A graph hands out its
    // nodes' own pointers, so a node may outlive its script object: the script-object kit holds
    // it weakly, and the node never keeps it alive.
    virtual PyObject* GetPyObject() const { return nullptr; }
    static constexpr bool kWeakScriptSelf = true;

    // The script objects the node holds for scripts (the children, props and handlers scripts
    // gave it), for the cycle collector (core/ScriptTraversal.h).
    virtual int TraverseScript(visitproc visit, void* arg) {
        if (const int result = VisitScriptOwners(children, visit, arg))
            return result;
        return VisitScriptOwners(props, visit, arg);
    }
    virtual void ClearScript() {}

    // A plain node neither moves nor poses anything.
    void Animate(float, float) override {}
    void Bind(ISkeleton* skeleton) override;
    ISkeleton* GetSkeleton() override;
    std::string GetId() override { return id; }
    bool GetBonePose(int, bone_pose_t&, bool) override { return false; }
    void UpdateProps(IClientScene* target, const math::Matrix& world, float weight) override;
    // The heaviest child's; empty without children.
    std::string GetEmotion() override;

    // Called by a switcher when it selects this node.
    virtual void Activate() {}
    virtual void Reset();
    virtual int GetFlags();
    virtual void OnBind(ISkeleton*) {}

    float GetWeight() const { return *weight_source; }
    // Paused itself or under a paused ancestor.
    bool IsPaused() const;
    // The first child heavier than every one before it (from 0); 0 when none weighs anything.
    int GetHeaviestChild() const;
    void AttachProp(std::shared_ptr<IProp> prop) { props.push_back(std::move(prop)); }
    bool DetachProp(const std::shared_ptr<IProp>& prop);
    void ShowProps() { props_shown = true; }
    void HideProps() { props_shown = false; }

protected:
    // Raises a node's event for scripts: sender as its script object, e as given.
    static void Fire(Event& event, Base* sender, const boost::python::object& e);

    // A node's step while script handlers run inside it. Handlers may change the graph at will:
    // the step holds the node, so one that lets go of it (detaches it, drops its graph) cannot
    // free it under the step, and it tells whether a handler moved the node out of the place it
    // had (detached it, or attached it elsewhere) or let go of it altogether (nothing but the
    // step holds it). Such a node ends its step there; its new place, if any, animates it.
    class Step {
    public:
        explicit Step(Base& node) : held(node.weak_from_this().lock()), node(node), place(node.GetParent()) {}
        bool InPlace() const { return node.GetParent() == place && (!held || held.use_count() > 1); }

    private:
        std::shared_ptr<Base> held;
        const Base& node;
        const Base* place;
    };

public:
    bool paused = false;
    float* weight_source;
    float weight = 0;
    bool props_shown = true;
    std::string id;
    std::string parameter;
    std::list<std::shared_ptr<IProp>> props;
    ISkeleton* skeleton = nullptr;
};

// One animation file played at its own frame rate times rate, looping from the start frame
// (RandomFrame: from a random frame) or, with ForceStart, once and then held at its end.
class Sequence : public Base {
public:
    enum Flags { RandomFrame = 1, ForceStart = 2, Marker = 4 };
    // The bone map's size: skeleton indices at or past it are not animated.
    static const int kMaxBones = 256;

    // An empty id becomes the file's name without folder and extension. A missing file
    // throws "File not found " + source.
    Sequence(const std::string& source, const std::string& id, int flags, const std::string& emotion,
             float start_frame, float rate);
    ~Sequence() override;

    void Animate(float dt, float weight) override;
    bool GetBonePose(int bone, bone_pose_t& out, bool accumulate) override;
    std::string GetEmotion() override { return emotion; }
    void Activate() override;
    void Reset() override;
    int GetFlags() override { return flags & Marker; }
    void OnBind(ISkeleton* skeleton) override;

    void SetEmotion(const std::string& e) { emotion = e; }
    int GetFrameCount() const { return file ? file->frames : 0; }
    // Handlers run when the play position reaches the frame; false outside the frames.
    bool AddAction(int frame, const boost::python::object& handler);
    bool RemoveAction(int frame, const boost::python::object& handler);

    int TraverseScript(visitproc visit, void* arg) override {
        if (const int result = SequenceFinished.Traverse(visit, arg))
            return result;
        for (const auto& action : actions)
            if (const int result = action.second ? action.second->Traverse(visit, arg) : 0)
                return result;
        return Base::TraverseScript(visit, arg);
    }
    void ClearScript() override {
        SequenceFinished.ReleaseHandlers();
        for (const auto& action : actions)
            if (action.second)
                action.second->ReleaseHandlers();
    }

    int flags;
    bool restarted = true;
    std::string emotion;
    std::string default_emotion;
    float rate;
    Event SequenceFinished;
    std::shared_ptr<io::SequenceFile> file;
    std::vector<int> bone_map;
    // One slot per frame of the file, kept only where an action was added: a file that claims
    // millions of frames costs nothing until a script puts actions on them.
    std::map<int, std::unique_ptr<Event>> actions;
    float frame;
    float start_frame;
    int loops = 0;

    // The most times one Animate announces SequenceFinished, and fires each action: a step
    // that crosses the end more often than that is taken in one reduction instead of one pass
    // per loop.
    static constexpr int kMaxLoopsPerAnimate = 16;

    // The id a sequence takes from its source: "anims\hero\walk.anm" gives "walk".
    static std::string IdFromSource(const std::string& source);

private:
    void Sample(int bone, int k, int k1, float t, bone_pose_t& out) const;
    // Fires the actions of the frames from (excluding) one play position to another, each
    // once per pass over the file and at most kMaxLoopsPerAnimate times however far the step
    // goes. False when a handler moved the node (step.InPlace()): the rest are not fired.
    bool FireActions(float from, float to, float weight, const Step& step);
};

// Shows one child at a time, the heaviest, and moves to the next by a timed cross-fade or by
// a transition registered for the pair of children.
class Switcher : public Base {
public:
    // An empty id becomes the parameter name.
    Switcher(const std::string& parameter, const std::string& id, float fading = 0.75f);

    void Animate(float dt, float weight) override;
    bool GetBonePose(int bone, bone_pose_t& out, bool accumulate) override;
    void UpdateProps(IClientScene* target, const math::Matrix& world, float weight) override;
    void Reset() override;
    void OnBind(ISkeleton* skeleton) override;

    void AttachTransition(std::shared_ptr<ITransition> transition);
    bool DetachTransition(const std::shared_ptr<ITransition>& transition);
    void AddFadeIn(int child, float seconds) { fade_times[child] = seconds; }
    void RemoveFadeIn(int child) { fade_times.erase(child); }
    // A negative index stands for the current child.
    float GetFadeTime(int child) const;

    Event StateStarted, StateFinished, StateStarting;

    int TraverseScript(visitproc visit, void* arg) override {
        for (Event* event : {&StateStarted, &StateFinished, &StateStarting})
            if (const int result = event->Traverse(visit, arg))
                return result;
        if (const int result = VisitScriptOwners(transitions, visit, arg))
            return result;
        return Base::TraverseScript(visit, arg);
    }
    void ClearScript() override {
        for (Event* event : {&StateStarted, &StateFinished, &StateStarting})
            event->ReleaseHandlers();
    }
    std::map<int, float> fade_times;
    std::list<std::shared_ptr<ITransition>> transitions;
    std::shared_ptr<ITransition> transition;
    int current = -1;
    int previous = -1;
    float elapsed = 0;
    float fading;

private:
    Base* Child(int index) const;
    // The child of that index held, for a step that runs its handlers.
    std::shared_ptr<Base> Held(int index) const;
    std::string ChildId(int index) const;
};

// Shows every child at once: the mean of their poses by their weights, the first child taking
// what the weights lack to 1.
class Blender : public Base {
public:
    Blender(const std::string& parameter, const std::string& id);

    void Animate(float dt, float weight) override;
    bool GetBonePose(int bone, bone_pose_t& out, bool accumulate) override;
    void UpdateProps(IClientScene* target, const math::Matrix& world, float weight) override;
};

// A sequence a switcher plays between the child of one id and the child of another: over its
// first 8 frames it rises out of the old child's pose, over its last 8 it settles into the new.
class TransitionSequence : public Sequence, public ITransition {
public:
    TransitionSequence(const std::string& from, const std::string& to, const std::string& source);

    void Start() override;
    bool IsFinished() override { return loops > 0; }
    void Advance(float dt) override { Animate(dt, 1); }
    void Bind(ISkeleton* skeleton) override { Sequence::Bind(skeleton); }
    using Sequence::GetBonePose;
    bool GetBonePose(int bone, bone_pose_t from, bone_pose_t to, bone_pose_t& out, bool accumulate) override;
    bool Matches(const std::pair<std::string, std::string>& ids) override;

    std::pair<std::string, std::string> ids;
};

// A plain animation file as a graph: id "default", no flags, no emotion, from frame 0 at rate 1.
std::shared_ptr<IAnimation> CreateSequence(const std::string& path);

// t = 0 gives a, 1 gives b; rotations along the shorter arc.
bone_pose_t BlendPose(float t, const bone_pose_t& a, const bone_pose_t& b);

}  // namespace animation
}  // namespace client
