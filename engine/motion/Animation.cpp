// The animation graph's nodes: the base, sequences, switchers, blenders and transition sequences.
//
// Sections:
//   Base
//   Sequence
//   Switcher
//   Blender
//   TransitionSequence
#include "motion/Animation.h"
#include <boost/python.hpp>
#include <algorithm>
#include <climits>
#include <cmath>
#include "core/ScriptSystem.h"
#include "foundation/math/Random.h"
#include "foundation/strings.h"
#include "render/Skeleton.h"

namespace client {
namespace animation {

namespace bp = boost::python;

namespace {

// The remainder in 0..n-1, also for a frame that ran below 0 (a negative rate). Taken in
// floating point, so that a play position however far out never meets an integer conversion
// it does not fit; a position that is no number at all counts as 0.
int Wrap(double value, int n) {
    if (!std::isfinite(value) || n <= 0)
        return 0;
    double r = std::fmod(value, static_cast<double>(n));
    if (r < 0)
        r += n;
    const int k = static_cast<int>(r);
    return k < n ? k : n - 1;
}

int AddLoops(int loops, double more) {
    const double sum = static_cast<double>(loops) + more;
    return sum < static_cast<double>(INT_MAX) ? static_cast<int>(sum) : INT_MAX;
}

}  // namespace

// --- Base ----------------------------------------------------------------------------------------

Base::Base(const std::string& id_, const std::string& parameter_)
    : weight_source(&weight), id(id_), parameter(parameter_) {}

Base::~Base() = default;

void Base::Bind(ISkeleton* s) {
    skeleton = s;
    OnBind(s);
    for (const std::shared_ptr<Base>& child : GetChildren())
        child->Bind(s);
    for (const std::shared_ptr<IProp>& prop : props)
        prop->Bind(s);
    Base* parent = GetParent();
    weight_source = s && parent ? &s->GetParameter(parent->parameter, id) : &weight;
}

ISkeleton* Base::GetSkeleton() {
    if (skeleton)
        return skeleton;
    Base* parent = GetParent();
    return parent ? parent->GetSkeleton() : nullptr;
}

void Base::UpdateProps(IClientScene* target, const math::Matrix& world, float w) {
    if (!props_shown)
        return;
    bone_pose_t pose;
    for (const std::shared_ptr<IProp>& prop : props) {
        if (!GetBonePose(prop->GetBoneIndex(), pose, true))
            continue;
        const math::Matrix bone = math::Compose(math::Transform{pose.position, pose.rotation, pose.scale});
        prop->Update(target, world * bone, w);  // the pose first, then the model's world
    }
}

std::string Base::GetEmotion() {
    if (GetChildren().empty())
        return std::string();
    return GetChildren()[GetHeaviestChild()]->GetEmotion();
}

int Base::GetFlags() {
    if (GetChildren().empty())
        return 0;
    return GetChildren()[GetHeaviestChild()]->GetFlags();
}

void Base::Reset() {
    for (const std::shared_ptr<Base>& child : GetChildren())
        child->Reset();
}

bool Base::IsPaused() const {
    if (paused)
        return true;
    const Base* parent = GetParent();
    return parent && parent->IsPaused();
}

int Base::GetHeaviestChild() const {
    int heaviest = 0;
    float threshold = 0;
    const auto& children = GetChildren();
    for (std::size_t i = 0; i < children.size(); ++i) {
        const float w = children[i]->GetWeight();
        if (w > threshold) {
            threshold = w;
            heaviest = static_cast<int>(i);
        }
    }
    return heaviest;
}

void Base::Fire(Event& event, Base* sender, const bp::object& e) {
    // Scripts are the only listeners: without a handler nothing is made for them.
    if (event.Count() == 0 || !Py_IsInitialized())
        return;
    try {
        bp::object from;
        if (sender) {
            PyObject* self = sender->GetPyObject();
            from = self ? bp::object(bp::handle<>(bp::borrowed(self))) : bp::object(sender->shared_from_this());
        }
        event.Invoke(from, e);
    } catch (const bp::error_already_set&) {
        PrintScriptError();
    }
}

bool Base::DetachProp(const std::shared_ptr<IProp>& prop) {
    auto found = std::find(props.begin(), props.end(), prop);
    if (found == props.end())
        return false;
    props.erase(found);
    return true;
}

// --- Sequence ------------------------------------------------------------------------------------

std::string Sequence::IdFromSource(const std::string& source) {
    const std::string path = shared::ToForwardSlashes(shared::StripExtension(source));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

Sequence::Sequence(const std::string& source, const std::string& id_, int flags_, const std::string& emotion_,
                   float start, float rate_)
    : Base(id_.empty() ? IdFromSource(source) : id_, ""), flags(flags_), emotion(emotion_),
      default_emotion(emotion_), rate(rate_), frame(start), start_frame(start) {
    file = io::LoadSequenceFile(source);
    const int frames = GetFrameCount();
    if ((flags & RandomFrame) && frames > 1)
        frame = static_cast<float>(math::rand() % (frames - 1));
}

Sequence::~Sequence() = default;


void Sequence::Animate(float dt, float w) {
    if (IsPaused())
        return;
    const int frames = GetFrameCount();
    // One frame shows that frame; a file without frames has nothing to play.
    if (frames <= 1) {
        frame = 0;
        return;
    }
    // A position that is no number (a script's infinity or NaN, or a step that made one) plays
    // from the start frame; one that is merely far out is wrapped below.
    const float start = std::isfinite(start_frame) ? start_frame : 0.0f;
    if (!std::isfinite(frame))
        frame = start;
    float next = frame + static_cast<float>(file->rate) * rate * dt;
    if (!std::isfinite(next))
        next = start;

    const Step step(*this);
    if (restarted) {
        auto first = actions.find(0);
        if (first != actions.end() && first->second)
            Fire(*first->second, this, bp::object(w));
    }
    restarted = false;

    if (!step.InPlace() || !FireActions(frame, next, w, step)) {
        frame = next;
        return;
    }

    const float last = static_cast<float>(frames - 1);
    if (loops > 0 && (flags & ForceStart)) {
        frame = last;
        return;
    }
    frame = next;
    const float span = last - start;
    // A start frame at or past the last frame leaves no span to loop over: hold.
    const bool hold = (flags & ForceStart) || !(span > 0);
    int announced = 0;
    while (frame >= last) {
        emotion = default_emotion;
        loops = AddLoops(loops, 1);
        if (hold) {
            frame = last;
        } else {
            frame -= span;
            if (frame < start)
                frame = start;
        }
        Fire(SequenceFinished, this, bp::object(FilePath{file->GetName()}));
        if (hold || !step.InPlace())
            break;
        if (++announced >= kMaxLoopsPerAnimate && frame >= last) {
            // A step this far past the end (a huge rate or frame) is not walked back one loop
            // at a time, which at such magnitudes would not even move the float: the rest of
            // the loops are counted, and the position keeps its place in the loop.
            if (!std::isfinite(frame))
                frame = start;
            const float over = frame - start;
            loops = AddLoops(loops, std::floor(static_cast<double>(over) / span));
            frame = start + std::fmod(over, span);
            if (!(frame >= start && frame < last))
                frame = start;
            break;
        }
    }
}

bool Sequence::FireActions(float from, float to, float w, const Step& step) {
    const int slots = GetFrameCount();
    if (actions.empty() || slots <= 0)
        return true;
    // The frames a + 1 to b, with a and b the positions truncated toward zero, each taken as
    // its slot in the file: a step over several loops passes over the slots once per loop, up
    // to the bound on loops a step announces.
    const double a = std::trunc(static_cast<double>(from));
    const double b = std::trunc(static_cast<double>(to));
    if (!(b > a))
        return true;
    const double most = static_cast<double>(slots) * kMaxLoopsPerAnimate;
    long long left = static_cast<long long>(b - a < most ? b - a : most);
    int lo = Wrap(a + 1, slots);
    // Looked up afresh after every handler, which may add or remove actions.
    while (left > 0) {
        const int hi = static_cast<int>(std::min<long long>(slots, lo + left));
        for (int key = lo;;) {
            auto found = actions.lower_bound(key);
            if (found == actions.end() || found->first >= hi)
                break;
            key = found->first + 1;
            if (found->second)
                Fire(*found->second, this, bp::object(w));
            if (!step.InPlace())
                return false;
        }
        left -= hi - lo;
        lo = 0;
    }
    return true;
}

void Sequence::Sample(int i, int k, int k1, float t, bone_pose_t& out) const {
    const bone_pose_t& p0 = file->GetPose(i, k);
    const bone_pose_t& p1 = file->GetPose(i, k1);
    math::Vector3::Lerp(out.position, t, p0.position, p1.position);
    math::Quaternion::Lerp(out.rotation, t, p0.rotation, p1.rotation);
    math::Vector3::Lerp(out.scale, t, p0.scale, p1.scale);
}

bool Sequence::GetBonePose(int bone, bone_pose_t& out, bool accumulate) {
    if (bone < 0 || static_cast<std::size_t>(bone) >= bone_map.size())
        return false;
    int i = bone_map[bone];
    const int frames = GetFrameCount();
    if (i < 0 || frames < 1)
        return false;
    if (frames == 1) {
        out = file->GetPose(i, 0);
        return true;
    }
    // A position that is no number poses the start frame, as the next step will play from it.
    const float at = std::isfinite(frame) ? frame : (std::isfinite(start_frame) ? start_frame : 0.0f);
    const float f0 = std::floor(at);
    const float t = at - f0;
    const int k = Wrap(f0, frames);
    const int k1 = (k + 1) % frames;
    Sample(i, k, k1, t, out);
    if (!accumulate)
        return true;
    // The file's parents come before their children, so the walk ends.
    for (i = file->bones[i].parent; i >= 0; i = file->bones[i].parent) {
        bone_pose_t parent;
        Sample(i, k, k1, t, parent);
        math::Quaternion::Multiply(out.rotation, parent.rotation, out.rotation);
        out.position = parent.position + out.position * parent.rotation;
    }
    return true;
}

void Sequence::OnBind(ISkeleton* s) {
    bone_map.clear();
    if (!s || !file)
        return;
    bone_map.assign(kMaxBones, -1);
    for (std::size_t i = 0; i < file->bones.size(); ++i) {
        const int answer = s->MergeBone(file->bones[i]);
        if (answer >= 0 && answer < kMaxBones)
            bone_map[answer] = static_cast<int>(i);
    }
}

void Sequence::Reset() {
    const int frames = GetFrameCount();
    frame = (flags & RandomFrame) && frames > 1 ? static_cast<float>(math::rand() % (frames - 1)) : start_frame;
    restarted = true;
    loops = 0;
    emotion = default_emotion;
    props_shown = true;
    Base::Reset();
}

void Sequence::Activate() {
    if ((flags & ForceStart) || start_frame > 0)
        Reset();
}

bool Sequence::AddAction(int at, const bp::object& handler) {
    if (at < 0 || at >= GetFrameCount())
        return false;
    std::unique_ptr<Event>& event = actions[at];
    if (!event)
        event = std::make_unique<Event>();
    *event += handler;
    return true;
}

bool Sequence::RemoveAction(int at, const bp::object& handler) {
    auto found = actions.find(at);
    if (at < 0 || at >= GetFrameCount() || found == actions.end() || !found->second)
        return false;
    *found->second -= handler;
    return true;
}

// --- Switcher ------------------------------------------------------------------------------------

Switcher::Switcher(const std::string& parameter_, const std::string& id_, float fading_)
    : Base(id_.empty() ? parameter_ : id_, parameter_), fading(fading_) {}

Base* Switcher::Child(int index) const {
    const auto& children = GetChildren();
    return index >= 0 && static_cast<std::size_t>(index) < children.size() ? children[index].get() : nullptr;
}

std::shared_ptr<Base> Switcher::Held(int index) const {
    const auto& children = GetChildren();
    return index >= 0 && static_cast<std::size_t>(index) < children.size() ? children[index] : nullptr;
}

std::string Switcher::ChildId(int index) const {
    Base* child = Child(index);
    return child ? child->GetId() : std::string();
}

float Switcher::GetFadeTime(int child) const {
    auto found = fade_times.find(child < 0 ? current : child);
    return found != fade_times.end() ? found->second : fading;
}

void Switcher::AttachTransition(std::shared_ptr<ITransition> t) {
    if (!t)
        return;
    if (ISkeleton* s = GetSkeleton())
        t->Bind(s);
    transitions.push_back(std::move(t));
}

bool Switcher::DetachTransition(const std::shared_ptr<ITransition>& t) {
    auto found = std::find(transitions.begin(), transitions.end(), t);
    if (found == transitions.end())
        return false;
    transitions.erase(found);
    return true;
}

void Switcher::Animate(float dt, float w) {
    // Without children there is nothing to choose from.
    if (GetChildren().empty())
        return;
    const Step step(*this);
    const int c = GetHeaviestChild();
    if (previous < 0) {
        current = previous = c;
    } else {
        if (c != current) {
            const std::pair<std::string, std::string> pair(ChildId(current < 0 ? 0 : current), ChildId(c));
            std::shared_ptr<ITransition> found;
            for (const std::shared_ptr<ITransition>& t : transitions)
                if (t->Matches(pair)) {
                    found = t;
                    break;
                }
            if (found) {
                transition = found;
                transition->Start();
                current = c;
            } else {
                if (c == previous) {
                    elapsed = GetFadeTime(c) - elapsed;
                    previous = current;
                } else if (previous == current) {
                    elapsed = 0;
                } else if (GetFadeTime(c) * 0.5f < elapsed) {
                    previous = current;
                    elapsed = 0;
                }
                current = c;
                if (Base* child = Child(c))
                    child->Activate();
            }
            Fire(StateFinished, this, bp::object(ChildId(previous)));
            if (!step.InPlace())
                return;
            Fire(StateStarting, Child(c), bp::object(ChildId(previous)));
            if (!step.InPlace())
                return;
        }
        if (!transition && current != previous) {
            bool ended;
            if (GetFadeTime(current) < 0.001f) {
                ended = true;
            } else {
                elapsed += dt;
                ended = GetFadeTime(current) < elapsed;
            }
            if (ended) {
                previous = current;
                elapsed = 0;
                Fire(StateStarted, this, bp::object(ChildId(current)));
                if (!step.InPlace())
                    return;
            }
        }
        // Held while it plays: its own handlers, or the switch's, may let go of it.
        if (const std::shared_ptr<ITransition> playing = transition) {
            playing->Advance(dt);
            if (!step.InPlace())
                return;
            if (playing == transition && playing->IsFinished()) {
                transition.reset();
                previous = current;
                Fire(StateStarted, this, bp::object(ChildId(current)));
                if (!step.InPlace())
                    return;
                if (Base* child = Child(current))
                    child->Activate();
            }
        }
    }
    // A child detached since it was chosen leaves an index that names no child: skipped. The
    // second child is looked up only after the first has played, whose handlers may change
    // the children.
    if (current == previous) {
        if (const std::shared_ptr<Base> child = Held(current))
            child->Animate(dt, w);
    } else {
        if (const std::shared_ptr<Base> child = Held(current))
            child->Animate(dt, elapsed * w);
        if (!step.InPlace())
            return;
        if (const std::shared_ptr<Base> child = Held(previous))
            child->Animate(dt, (1 - elapsed) * w);
    }
}

bool Switcher::GetBonePose(int bone, bone_pose_t& out, bool accumulate) {
    if (transition) {
        bone_pose_t a, b;
        if (Base* child = Child(previous))
            child->GetBonePose(bone, a, accumulate);
        if (Base* child = Child(current))
            child->GetBonePose(bone, b, accumulate);
        return transition->GetBonePose(bone, a, b, out, accumulate);
    }
    if (current == previous) {
        Base* child = Child(current < 0 ? 0 : current);
        return child && child->GetBonePose(bone, out, accumulate);
    }
    const float fade = GetFadeTime(current);
    const float w = FadeCurve(fade > 0.001f ? elapsed / fade : 0.0f);
    if (previous < 1 && current < 1) {
        Base* child = Child(0);
        return child && child->GetBonePose(bone, out, accumulate);
    }
    bone_pose_t a, b;
    Base* from = Child(previous);
    Base* to = Child(current);
    const bool has_a = from && from->GetBonePose(bone, a, accumulate);
    const bool has_b = to && to->GetBonePose(bone, b, accumulate);
    if (!has_a && !has_b)
        return false;
    out = has_a && has_b ? BlendPose(w, a, b) : (has_a ? a : b);
    return true;
}

void Switcher::UpdateProps(IClientScene* target, const math::Matrix& world, float w) {
    if (!props_shown || transition)
        return;
    Base::UpdateProps(target, world, w);
    if (current == previous) {
        if (Base* child = Child(current))
            child->UpdateProps(target, world, w);
        return;
    }
    // A fade time too short to divide by counts as a fade already done.
    const float fade = GetFadeTime(current);
    const float share = fade > 0.001f ? elapsed / fade : 1.0f;
    if (Base* child = Child(current))
        child->UpdateProps(target, world, w * share);
    if (Base* child = Child(previous))
        child->UpdateProps(target, world, w * (1 - share));
}

void Switcher::Reset() {
    const int c = GetChildren().empty() ? -1 : GetHeaviestChild();
    elapsed = 0;
    current = previous = c;
    transition.reset();
    Base::Reset();
}

void Switcher::OnBind(ISkeleton* s) {
    for (const std::shared_ptr<ITransition>& t : transitions)
        t->Bind(s);
}

// --- Blender -------------------------------------------------------------------------------------

Blender::Blender(const std::string& parameter_, const std::string& id_)
    : Base(id_.empty() ? parameter_ : id_, parameter_) {}

void Blender::Animate(float dt, float w) {
    const Step step(*this);
    const auto& children = GetChildren();
    // As many steps as there were children when the walk began: those attached meanwhile
    // wait for the next frame, so handlers that keep adding cannot keep the walk going.
    std::size_t left = children.size();
    for (std::size_t i = 0; left > 0 && i < children.size() && step.InPlace(); --left) {
        float share = i == 0 ? 1.0f : children[i]->GetWeight();
        for (std::size_t j = i + 1; j < children.size(); ++j)
            share *= 1 - children[j]->GetWeight();
        const std::shared_ptr<Base> child = children[i];
        child->Animate(dt, share * w);
        // Its handlers may have taken children out or put some in: the walk goes on after
        // this child where it now stands, or, when it left, with the child that took its index.
        if (i < children.size() && children[i] == child) {
            ++i;
            continue;
        }
        auto at = std::find(children.begin(), children.end(), child);
        if (at != children.end())
            i = static_cast<std::size_t>(at - children.begin()) + 1;
    }
}

bool Blender::GetBonePose(int bone, bone_pose_t& out, bool accumulate) {
    const auto& children = GetChildren();
    if (children.empty())
        return false;
    float sum = 0;
    for (const std::shared_ptr<Base>& child : children)
        sum += child->GetWeight();
    const float base = sum < 1 ? 1 - sum : 0;
    float acc = 0;
    bool result = false;
    if (children[0]->GetBonePose(bone, out, accumulate)) {
        result = true;
        acc = children[0]->GetWeight() + base;
    }
    for (std::size_t i = 1; i < children.size(); ++i) {
        const float wi = children[i]->GetWeight();
        if (wi <= 0.001f)
            continue;
        const float total = acc + wi;
        bone_pose_t p;
        if (children[i]->GetBonePose(bone, p, accumulate)) {
            out = BlendPose(wi / total, out, p);
            acc = total;
            result = true;
        }
    }
    return result;
}

void Blender::UpdateProps(IClientScene* target, const math::Matrix& world, float w) {
    if (!props_shown)
        return;
    Base::UpdateProps(target, world, w);
    bool any = false;
    for (const std::shared_ptr<Base>& child : GetChildren()) {
        if (child->GetWeight() > 0.001f) {
            child->UpdateProps(target, world, child->GetWeight() * w);
            any = true;
        }
    }
    if (!any && !GetChildren().empty())
        GetChildren()[GetHeaviestChild()]->UpdateProps(target, world, w);
}

// --- TransitionSequence --------------------------------------------------------------------------

TransitionSequence::TransitionSequence(const std::string& from, const std::string& to, const std::string& source)
    : Sequence(source, "", 0, "", 0.0f, 1.0f), ids(from, to) {}

void TransitionSequence::Start() {
    frame = 0;
    loops = 0;
}

bool TransitionSequence::Matches(const std::pair<std::string, std::string>& pair) {
    auto same = [](const std::string& a, const std::string& b) {
        return !ignorecase_less()(a, b) && !ignorecase_less()(b, a);
    };
    return same(ids.first, pair.first) && same(ids.second, pair.second);
}

bool TransitionSequence::GetBonePose(int bone, bone_pose_t from, bone_pose_t to, bone_pose_t& out,
                                     bool accumulate) {
    const float n = static_cast<float>(GetFrameCount());
    float c;
    const bone_pose_t* partner;
    if (n - frame < 8) {
        c = (n - frame) * 0.125f;
        partner = &to;
    } else if (frame < 8) {
        c = frame * 0.125f;
        partner = &from;
    } else {
        return Sequence::GetBonePose(bone, out, accumulate);
    }
    if (!Sequence::GetBonePose(bone, out, accumulate))
        return false;
    out = BlendPose(FadeCurve(c), *partner, out);
    return true;
}

std::shared_ptr<IAnimation> CreateSequence(const std::string& path) {
    return std::make_shared<Sequence>(path, "default", 0, "", 0.0f, 1.0f);
}

bone_pose_t BlendPose(float t, const bone_pose_t& a, const bone_pose_t& b) {
    bone_pose_t out;
    math::Vector3::Lerp(out.position, t, a.position, b.position);
    math::Quaternion::Lerp(out.rotation, t, a.rotation, b.rotation);
    math::Vector3::Lerp(out.scale, t, a.scale, b.scale);
    return out;
}

}  // namespace animation
}  // namespace client
