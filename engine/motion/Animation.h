// The animation graph's common node and its leaf. A model plays a tree of nodes: sequences
// (one animation file each) at the leaves, nodes that choose or mix their children above.
// Each frame the model animates the root with the frame time and asks it for bone poses.
//
// Watch: a node's weight may live in the model it is bound to (an animation parameter), so a
// graph is unbound (Bind(nullptr)) before its model goes; an unbound sequence poses nothing.
#pragma once
#include <boost/python/object.hpp>
#include <list>
#include <memory>
#include <string>
#include <vector>
#include "core/Event.h"
#include "foundation/tree.h"
#include "motion/IAnimation.h"
#include "motion/IProp.h"
#include "motion/SequenceFile.h"

namespace client {
namespace animation {

class Base : public IAnimation, public Tree<Base, std::shared_ptr<Base>, std::vector<std::shared_ptr<Base>>> {
public:
    // parameter: the name under which the children find their weights.
    Base(const std::string& id, const std::string& parameter);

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

    int flags;
    bool restarted = true;
    std::string emotion;
    std::string default_emotion;
    float rate;
    Event SequenceFinished;
    std::shared_ptr<io::SequenceFile> file;
    std::vector<int> bone_map;
    std::vector<std::unique_ptr<Event>> actions;
    float frame;
    float start_frame;
    int loops = 0;

    // The id a sequence takes from its source: "anims\hero\walk.anm" gives "walk".
    static std::string IdFromSource(const std::string& source);

private:
    void Fire(Event& event, const boost::python::object& e);
    void Sample(int bone, int k, int k1, float t, bone_pose_t& out) const;
};

// A plain animation file as a graph: id "default", no flags, no emotion, from frame 0 at rate 1.
std::shared_ptr<IAnimation> CreateSequence(const std::string& path);

// t = 0 gives a, 1 gives b; rotations along the shorter arc.
bone_pose_t BlendPose(float t, const bone_pose_t& a, const bone_pose_t& b);

}  // namespace animation
}  // namespace client
