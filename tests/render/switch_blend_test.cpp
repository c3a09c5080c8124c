// Switchers, blenders and bridges stepped with exact times over recording child nodes whose
// weights come from a skeleton double's parameters.
#include <gtest/gtest.h>
#include <cmath>
#include <map>
#include "ModelFixture.h"
#include "support/EntityTesting.h"
#include "motion/Animation.h"

namespace {

using namespace test;
using client::animation::Base;
using client::animation::Blender;
using client::animation::Sequence;
using client::animation::Switcher;
using client::animation::TransitionSequence;

// Skeleton double: parameters live in a map keyed by (group, name). MergeBone answers a bone's
// index from the answers map by bone name, or -1 when the name is absent. GetBoneIndex and AddBone
// always answer -1.
class Parameters : public ISkeleton {
public:
    std::map<std::pair<std::string, std::string>, float> values;
    std::map<std::string, int> answers;
    int GetBoneIndex(const std::string&) override { return -1; }
    int AddBone(const bone_t&) override { return -1; }
    int MergeBone(const bone_t& b) override {
        auto found = answers.find(b.GetName());
        return found == answers.end() ? -1 : found->second;
    }
    // The reference comes through map operator[], so reading an unset parameter creates it at 0,
    // and later writes by a test land in that same entry. References into a std::map stay valid as
    // other keys are added.
    float& GetParameter(const std::string& group, const std::string& name) override { return values[{group, name}]; }
};

// A child that records how it is animated and answers with a fixed pose.
class Probe : public Base {
public:
    // x sets the pose's position.x, so a blended pose shows which children took part and by how
    // much. Scale is 1 on every axis. With answers false, GetBonePose leaves out untouched and
    // returns false.
    explicit Probe(const std::string& id, float x = 0, bool answers = true) : Base(id, ""), answers(answers) {
        pose.position = math::Vector3(x, 0, 0);
        pose.scale = math::Vector3(1, 1, 1);
    }
    // Keeps only the weight handed in, one entry per call; the time argument is ignored.
    void Animate(float, float w) override { shares.push_back(w); }
    bool GetBonePose(int, bone_pose_t& out, bool) override {
        if (answers)
            out = pose;
        return answers;
    }
    void UpdateProps(IClientScene*, const math::Matrix&, float w) override { prop_weights.push_back(w); }
    void Activate() override { ++activations; }
    bone_pose_t pose;
    bool answers;
    std::vector<float> shares, prop_weights;
    int activations = 0;
};

class SwitchTest : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        StartPython();
        // The Python side holds a global events list and three handlers, each appending a (kind,
        // sender.id, e) tuple that Events() reads back.
        test::Run("events = []\n"
                  "def finished(sender, e): events.append(('finished', sender.id, e))\n"
                  "def starting(sender, e): events.append(('starting', sender.id, e))\n"
                  "def started(sender, e): events.append(('started', sender.id, e))\n");
    }
    // A switch "state" over three probes idle, walk, wave, bound to the parameters.
    std::shared_ptr<Switcher> Make() {
        auto s = std::make_shared<Switcher>("state", "");
        for (const char* id : {"idle", "walk", "wave"}) {
            // Taking probes.size() before the push gives x 0, 1 and 2 to idle, walk and wave, but
            // only while probes starts empty. Tests that call Make again clear it first.
            probes.push_back(std::make_shared<Probe>(id, static_cast<float>(probes.size())));
            s->AddChild(probes.back());
        }
        bp::object main = bp::import("__main__");
        s->StateFinished += main.attr("finished");
        s->StateStarting += main.attr("starting");
        s->StateStarted += main.attr("started");
        s->Bind(&skeleton);
        // Settling on idle with a zero-time step leaves current and previous both at index 0
        // before any test changes the selection.
        Select("idle");
        s->Animate(0, 1);
        return s;
    }
    // Parameters are looked up with the switch's id as group and the child's id as name; exactly
    // one of the three is set to 1.
    void Select(const std::string& id) {
        for (const char* other : {"idle", "walk", "wave"})
            skeleton.values[{"state", other}] = other == id ? 1.0f : 0.0f;
    }
    // Flattens each event tuple into "kind sender e", so ('starting', 'walk', 'idle') becomes
    // "starting walk idle".
    std::vector<std::string> Events() {
        std::vector<std::string> out;
        bp::object events = bp::import("__main__").attr("events");
        for (int i = 0; i < bp::len(events); ++i) {
            std::string kind = bp::extract<std::string>(events[i][0]);
            std::string sender = bp::extract<std::string>(events[i][1]);
            std::string e = bp::extract<std::string>(events[i][2]);
            out.push_back(kind + " " + sender + " " + e);
        }
        return out;
    }

    Parameters skeleton;
    std::vector<std::shared_ptr<Probe>> probes;
};

TEST_F(SwitchTest, AFadeRunsItsTimeThenAnnouncesTheNewChildOnce) {
    std::shared_ptr<Switcher> s = Make();
    EXPECT_EQ(s->GetId(), "state");
    EXPECT_EQ(s->current, 0);
    EXPECT_EQ(s->previous, 0);
    Select("walk");
    s->Animate(0.25f, 1);
    EXPECT_EQ(s->current, 1);
    EXPECT_EQ(s->previous, 0);
    EXPECT_FLOAT_EQ(s->elapsed, 0.25f);
    EXPECT_EQ(Events(), (std::vector<std::string>{"finished state idle", "starting walk idle"}));
    EXPECT_EQ(probes[1]->activations, 1);
    // Children take elapsed seconds as their share, undivided.
    EXPECT_FLOAT_EQ(probes[1]->shares.back(), 0.25f);
    EXPECT_FLOAT_EQ(probes[0]->shares.back(), 0.75f);
    // Three steps of 0.25 bring elapsed to 0.75, equal to the default fade time that GetFadeTime
    // reports below. The fade must exceed that time before it ends.
    s->Animate(0.25f, 1);
    s->Animate(0.25f, 1);
    EXPECT_EQ(s->previous, 0) << "0.75 s not yet exceeded";
    // Elapsed is now 0.76, past 0.75, so the fade ends: previous catches up with current and
    // elapsed resets.
    s->Animate(0.01f, 1);
    EXPECT_EQ(s->previous, 1);
    EXPECT_EQ(s->elapsed, 0.0f);
    // Walk's started event shows up by one more step, as the third event after finished and
    // starting.
    s->Animate(0.25f, 1);
    EXPECT_EQ(Events().size(), 3u);
    EXPECT_EQ(Events().back(), "started state walk");
}

TEST_F(SwitchTest, SwitchingBackReversesTheFadeAndAThirdChildDependsOnHowFarItRan) {
    std::shared_ptr<Switcher> s = Make();
    Select("walk");
    s->Animate(0.25f, 1);
    Select("idle");
    // Going back to idle mid-fade mirrors the elapsed time: 0.75 - 0.25 = 0.5, with walk now the
    // child fading out.
    s->Animate(0, 1);
    EXPECT_FLOAT_EQ(s->elapsed, 0.5f);
    EXPECT_EQ(s->previous, 1);
    EXPECT_EQ(s->current, 0);

    // Wave now: the fade back to idle stood at 0.5 s, past half of wave's 0.75 s, so idle
    // becomes the child faded out and the fade starts again.
    Select("wave");
    s->Animate(0, 1);
    EXPECT_EQ(s->previous, 0);
    EXPECT_EQ(s->current, 2);
    EXPECT_FLOAT_EQ(s->elapsed, 0.0f);
}

TEST_F(SwitchTest, AThirdChildRestartsTheFadeOnlyPastHalfWay) {
    // Half of the 0.75 fade is 0.375. After 0.2 s of walk, the fade toward wave keeps idle as the
    // old child and keeps the 0.2 s. After 0.5 s, walk becomes the old child and the fade restarts
    // from 0.
    const struct {
        float ran;
        int previous;
        float elapsed;
    } cases[] = {{0.2f, 0, 0.2f}, {0.5f, 1, 0.0f}};
    for (const auto& c : cases) {
        // Make appends to probes, and the Python events list outlives each case. Both are emptied
        // so every case gets indices 0 to 2 and a fresh event log.
        probes.clear();
        bp::exec("events.clear()", bp::import("__main__").attr("__dict__"));
        std::shared_ptr<Switcher> s = Make();
        Select("walk");
        s->Animate(c.ran, 1);
        Select("wave");
        s->Animate(0, 1);
        EXPECT_EQ(s->current, 2);
        EXPECT_EQ(s->previous, c.previous) << c.ran;
        EXPECT_FLOAT_EQ(s->elapsed, c.elapsed) << c.ran;
    }
}

TEST_F(SwitchTest, AFadeTimeBelowAMillisecondSwitchesAtOnce) {
    std::shared_ptr<Switcher> s = Make();
    // The zero fade time applies to wave only, so the switch to wave completes within one step and
    // emits all three events in it. RemoveFadeIn brings back the 0.75 default.
    s->AddFadeIn(2, 0);
    Select("wave");
    s->Animate(0.1f, 1);
    EXPECT_EQ(s->previous, 2);
    EXPECT_EQ(Events(), (std::vector<std::string>{"finished state idle", "starting wave idle", "started state wave"}));
    s->RemoveFadeIn(2);
    EXPECT_EQ(s->GetFadeTime(2), 0.75f);
}

TEST_F(SwitchTest, PosesBlendAlongTheFadeCurveBetweenTheTwoChildren) {
    std::shared_ptr<Switcher> s = Make();
    bone_pose_t pose;
    ASSERT_TRUE(s->GetBonePose(0, pose, false));
    EXPECT_EQ(pose.position.x, 0.0f);
    Select("wave");
    // 0.375 is half of the 0.75 fade, so the pose lies between idle's x 0 and wave's x 2 at
    // FadeCurve(0.5).
    s->Animate(0.375f, 1);
    ASSERT_TRUE(s->GetBonePose(0, pose, false));
    EXPECT_NEAR(pose.position.x, 2 * client::animation::FadeCurve(0.5f), 1e-5f);
    probes[2]->answers = false;
    ASSERT_TRUE(s->GetBonePose(0, pose, false));
    EXPECT_EQ(pose.position.x, 0.0f) << "only the old child answers";
    probes[0]->answers = false;
    EXPECT_FALSE(s->GetBonePose(0, pose, false));

    // Props: the shares of the fade, never divided by a fade time under a millisecond.
    probes[0]->answers = probes[2]->answers = true;
    // Prop weights are the shares at 0.375 of 0.75 seconds, 0.5 for each child.
    s->UpdateProps(nullptr, math::Matrix(), 1);
    EXPECT_FLOAT_EQ(probes[2]->prop_weights.back(), 0.5f);
    EXPECT_FLOAT_EQ(probes[0]->prop_weights.back(), 0.5f);
    // 0.0001 s is under a millisecond; the weights computed from it must stay finite.
    s->AddFadeIn(2, 0.0001f);
    s->UpdateProps(nullptr, math::Matrix(), 1);
    EXPECT_FALSE(std::isnan(probes[2]->prop_weights.back()));
    EXPECT_FALSE(std::isinf(probes[0]->prop_weights.back()));
}

TEST_F(SwitchTest, ChildlessNodesAndIndicesADetachedChildLeftDoNothing) {
    // A switch and a blend with no children must take every call and answer no pose.
    auto empty = std::make_shared<Switcher>("state", "s");
    empty->Animate(0.1f, 1);
    bone_pose_t pose;
    EXPECT_FALSE(empty->GetBonePose(0, pose, false));
    empty->UpdateProps(nullptr, math::Matrix(), 1);
    empty->Reset();
    auto blend = std::make_shared<Blender>("layer", "");
    blend->Animate(0.1f, 1);
    EXPECT_FALSE(blend->GetBonePose(0, pose, false));
    blend->UpdateProps(nullptr, math::Matrix(), 1);

    std::shared_ptr<Switcher> s = Make();
    Select("wave");
    s->Animate(0.1f, 1);
    // Detaching wave and walk leaves their indices behind in the switch. The following calls must
    // cope with them and settle on idle, index 0.
    probes[2]->Detach();
    probes[1]->Detach();
    s->Animate(0.1f, 1);
    s->GetBonePose(0, pose, false);
    s->UpdateProps(nullptr, math::Matrix(), 1);
    EXPECT_EQ(s->current, 0) << "the one child left is the heaviest";
}

TEST_F(SwitchTest, ABridgeMatchesIdsIgnoringCaseFadesInAndOutAndActivatesTheNewChild) {
    // The bridge clip has 20 frames at 30 per second, with bone hip at (10, 0, 0) in every frame,
    // so its own pose is x 10. skeleton.answers maps hip to bone 0, so this track drives the pose
    // asked for below.
    Pack positions;
    for (int f = 0; f < 20; ++f)
        positions.F3(10, 0, 0);
    files->Add("anims/bridge.anm", Node("ANIM", {Leaf("BONE", Pack().Bone("hip", 0, -1)), Int("RATE", 30),
                                                  Int("SIZE", 20), Leaf("FLAG", Pack().U32(1)), Leaf("POSN", positions)})
                                           .Write());
    skeleton.answers = {{"hip", 0}};
    auto s = std::make_shared<Switcher>("state", "");
    // The ids are in mixed case; Idle sits at x 0 and WALK at x 20.
    probes = {std::make_shared<Probe>("Idle", 0), std::make_shared<Probe>("WALK", 20)};
    s->AddChild(probes[0]);
    s->AddChild(probes[1]);
    bp::object main = bp::import("__main__");
    s->StateStarted += main.attr("started");
    // The bridge is declared from idle to walk in lower case. It is expected to take the id
    // bridge, and Matches compares the pair in order, ignoring case.
    auto bridge = std::make_shared<TransitionSequence>("idle", "walk", "anims/bridge.anm");
    EXPECT_EQ(bridge->GetId(), "bridge");
    EXPECT_TRUE(bridge->Matches({"IDLE", "Walk"}));
    EXPECT_FALSE(bridge->Matches({"walk", "idle"}));
    s->Bind(&skeleton);
    s->AttachTransition(bridge);  // bound at once: the switch is bound
    // Parameter names follow the children's ids exactly as written.
    skeleton.values[{"state", "Idle"}] = 1;
    s->Animate(0, 1);
    skeleton.values[{"state", "Idle"}] = 0;
    skeleton.values[{"state", "WALK"}] = 1;
    s->Animate(0, 1);
    ASSERT_EQ(s->transition, bridge);
    bone_pose_t pose;
    ASSERT_TRUE(s->GetBonePose(0, pose, false));
    EXPECT_NEAR(pose.position.x, 0, 1e-5f) << "frame 0: the old child's pose";
    // Frames count time times 30, so 4/30 s reaches frame 4. There the blend from idle's x 0
    // toward the bridge's x 10 stands at FadeCurve(0.5).
    s->Animate(4.0f / 30, 1);  // frame 4
    ASSERT_TRUE(s->GetBonePose(0, pose, false));
    EXPECT_NEAR(pose.position.x, 10 * client::animation::FadeCurve(0.5f), 1e-4f);
    s->Animate(6.0f / 30, 1);  // frame 10
    ASSERT_TRUE(s->GetBonePose(0, pose, false));
    EXPECT_NEAR(pose.position.x, 10, 1e-4f) << "its own animation in the middle";
    s->Animate(6.0f / 30, 1);  // frame 16: 4 from the end
    // At frame 16 the bridge fades toward WALK at x 20. The walk child stays unactivated until the
    // bridge reaches frame 20.
    ASSERT_TRUE(s->GetBonePose(0, pose, false));
    EXPECT_NEAR(pose.position.x, 20 + (10 - 20) * client::animation::FadeCurve(0.5f), 1e-4f);
    EXPECT_EQ(probes[1]->activations, 0);
    s->Animate(4.0f / 30, 1);  // reaches the end
    EXPECT_FALSE(s->transition);
    EXPECT_EQ(probes[1]->activations, 1);
    // Only StateStarted was subscribed, and its argument keeps the child's own case.
    EXPECT_EQ(Events(), (std::vector<std::string>{"started state WALK"}));
}

TEST_F(SwitchTest, ABlendLayersLaterChildrenOverEarlierOnesByTheirWeights) {
    auto blend = std::make_shared<Blender>("layer", "");
    probes = {std::make_shared<Probe>("base", 0), std::make_shared<Probe>("wave", 1)};
    blend->AddChild(probes[0]);
    blend->AddChild(probes[1]);
    blend->Bind(&skeleton);
    // Weights 0.3 and 0.5 leave 0.2. The Animate shares give it to the first child (0.3 + 0.2 =
    // 0.5), while wave keeps its 0.5.
    skeleton.values[{"layer", "base"}] = 0.3f;
    skeleton.values[{"layer", "wave"}] = 0.5f;
    blend->Animate(0.1f, 1);
    EXPECT_FLOAT_EQ(probes[0]->shares.back(), 0.5f);
    EXPECT_FLOAT_EQ(probes[1]->shares.back(), 0.5f);
    bone_pose_t pose;
    ASSERT_TRUE(blend->GetBonePose(0, pose, false));
    EXPECT_NEAR(pose.position.x, 0.5f, 1e-5f) << "base with 0.3 + 0.2, then wave at 0.5 / 1.0";
    // Props take the raw weights times the 2 given: base gets 2 * 0.3 = 0.6 and wave gets 2 * 0.5
    // = 1.0.
    blend->UpdateProps(nullptr, math::Matrix(), 2);
    EXPECT_FLOAT_EQ(probes[0]->prop_weights.back(), 0.6f);
    EXPECT_FLOAT_EQ(probes[1]->prop_weights.back(), 1.0f);

    // With every weight at 0, the pose falls back to child 0, and only child 0 gets props, at the
    // full weight.
    skeleton.values[{"layer", "base"}] = 0;
    skeleton.values[{"layer", "wave"}] = 0;
    ASSERT_TRUE(blend->GetBonePose(0, pose, false));
    EXPECT_EQ(pose.position.x, 0.0f) << "all at 0: the base child";
    const std::size_t before = probes[1]->prop_weights.size();
    blend->UpdateProps(nullptr, math::Matrix(), 1);
    EXPECT_FLOAT_EQ(probes[0]->prop_weights.back(), 1.0f) << "props go to child 0";
    EXPECT_EQ(probes[1]->prop_weights.size(), before);
}

}  // namespace
