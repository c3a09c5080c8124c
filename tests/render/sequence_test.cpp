// The animation graph's base node and its sequences, stepped with exact times against a
// skeleton double: frame arithmetic, actions, wrapping, holding, pausing, poses and binding.
//
// Sections:
//   the fade curve and ids
//   playing
//   frames, children and binding
//   hostile files and settings
//   the model
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <map>
#include <utility>
#include <vector>
#include "ModelFixture.h"
#include "support/EntityTesting.h"
#include "foundation/math/Random.h"
#include "motion/Animation.h"
#include "render/Model.h"

namespace {

using namespace test;
using client::animation::Base;
using client::animation::Sequence;

class FakeSkeleton : public ISkeleton {
public:
    std::map<std::string, int> answers;  // MergeBone's answer by bone name
    std::map<std::pair<std::string, std::string>, float> parameters;
    int GetBoneIndex(const std::string&) override { return -1; }
    int AddBone(const bone_t&) override { return -1; }
    int MergeBone(const bone_t& bone) override {
        auto found = answers.find(bone.GetName());
        return found == answers.end() ? -1 : found->second;
    }
    float& GetParameter(const std::string& group, const std::string& name) override {
        return parameters[{group, name}];
    }
};

const float kQuarter = std::sqrt(0.5f);

class SequenceTest : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        StartPython();
        test::Run("log = []\n"
            "def record(sender, e): log.append((sender.id, e))\n");
        skeleton.answers = {{"hip", 0}, {"leg", 1}};
    }
    // frames frames of two bones, hip (parent of leg) moving along x by 1 a frame.
    void AddAnimation(const std::string& name, int frames, std::int32_t rate = 30) {
        Pack positions;
        for (int f = 0; f < frames; ++f)
            positions.F3(static_cast<float>(f), 0, 0);
        files->Add(name, Node("ANIM", {Leaf("BONE", Pack().Bone("hip", 0, -1, 0, 0, 0, 0, 0, kQuarter, kQuarter)
                                                       .Bone("leg", 0, 0, 0, 1, 0)),
                                       Int("RATE", rate), Int("SIZE", frames), Leaf("FLAG", Pack().U32(1).U32(0)),
                                       Leaf("POSN", positions)})
                             .Write());
    }
    std::shared_ptr<Sequence> Make(int frames, int flags = 0, float start = 0, float rate = 1) {
        const std::string name = "anims/a" + std::to_string(frames) + ".anm";
        if (!files->CheckFile(name))
            AddAnimation(name, frames);
        auto s = std::make_shared<Sequence>(name, "", flags, "calm", start, rate);
        s->Bind(&skeleton);
        return s;
    }
    bp::object Log() { return bp::import("__main__").attr("log"); }
    int Logged() { return static_cast<int>(bp::len(Log())); }
    bp::object Handler() { return bp::import("__main__").attr("record"); }

    FakeSkeleton skeleton;
};

// --- the fade curve and ids ----------------------------------------------------------------------
TEST(FadeCurve, IsSShapedWithItsOwnPi) {
    const struct {
        float x, y;
    } cases[] = {{0, 0}, {0.25f, 0.0429f}, {0.5f, 0.5f}, {0.75f, 0.9571f}, {1, 1}};
    for (const auto& c : cases)
        EXPECT_NEAR(client::animation::FadeCurve(c.x), c.y, 1e-4f) << c.x;
    EXPECT_EQ(client::animation::FadeCurve(0.5f), 0.5f);
}

TEST(SequenceId, IsTheFileNameWithoutFolderOrExtension) {
    const struct {
        const char *source, *id;
    } cases[] = {{"anims\\hero\\walk.anm", "walk"}, {"walk", "walk"}, {"a/b.c/d.anm", "d"}, {"x.y.anm", "x.y"}};
    for (const auto& c : cases)
        EXPECT_EQ(Sequence::IdFromSource(c.source), c.id) << c.source;
}

// --- playing -------------------------------------------------------------------------------------
TEST_F(SequenceTest, TimeAdvancesByRateTimesSpeedAndActionsFireForEveryFrameCrossed) {
    std::shared_ptr<Sequence> s = Make(31);
    EXPECT_EQ(s->GetId(), "a31");
    for (int f : {0, 1, 2, 3, 4})
        ASSERT_TRUE(s->AddAction(f, Handler()));
    s->Animate(0.1f, 0.75f);
    EXPECT_FLOAT_EQ(s->frame, 3);
    // Frame 0 for the restart, then 1, 2 and 3 in order, each once, e = the weight.
    ASSERT_EQ(Logged(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bp::extract<float>(Log()[i][1])(), 0.75f);
    s->Animate(0.1f / 3, 1);
    EXPECT_FLOAT_EQ(s->frame, 4);
    EXPECT_EQ(Logged(), 5) << "frame 4 once, no second restart action";
    auto slow = Make(31, 0, 0, 0.5f);
    slow->Animate(0.2f, 1);
    EXPECT_FLOAT_EQ(slow->frame, 3);
}

TEST_F(SequenceTest, ALoopWrapsFromTheLastFrameToTheStartAndAnnouncesEachPass) {
    std::shared_ptr<Sequence> s = Make(31);
    s->SequenceFinished += Handler();
    s->frame = 29.5f;
    s->emotion = "angry";
    s->Animate(1.0f / 30, 1);
    EXPECT_NEAR(s->frame, 0.5f, 1e-4f);
    ASSERT_EQ(Logged(), 1);
    EXPECT_EQ(bp::extract<std::string>(Log()[0][1])(), "anims/a31.anm");
    EXPECT_EQ(bp::extract<std::string>(Log()[0][0])(), "a31");
    EXPECT_EQ(s->emotion, "calm");
    EXPECT_EQ(s->loops, 1);
    s->frame = 29.5f;
    s->Animate(2.0f, 1);  // 60 frames: crosses the end twice
    EXPECT_EQ(Logged(), 3);
    EXPECT_NEAR(s->frame, 29.5f, 1e-3f);

    auto started = Make(31, 0, 10);
    started->frame = 29;
    started->Animate(2.0f / 30, 1);
    EXPECT_NEAR(started->frame, 11, 1e-4f) << "loops back over the 20 frames from the start frame";
}

TEST_F(SequenceTest, ForceStartPlaysOnceAndHoldsTheLastFrame) {
    std::shared_ptr<Sequence> s = Make(31, Sequence::ForceStart);
    s->SequenceFinished += Handler();
    s->Animate(0.9f, 1);
    EXPECT_FLOAT_EQ(s->frame, 27);
    s->Animate(5, 1);
    EXPECT_FLOAT_EQ(s->frame, 30);
    for (int i = 0; i < 3; ++i)
        s->Animate(0.5f, 1);
    EXPECT_FLOAT_EQ(s->frame, 30);
    EXPECT_EQ(Logged(), 1);
    s->Activate();
    EXPECT_FLOAT_EQ(s->frame, 0) << "activating a ForceStart sequence restarts it";
    EXPECT_EQ(s->loops, 0);
}

TEST_F(SequenceTest, PausedSequencesAndThoseUnderAPausedNodeStandStill) {
    auto parent = std::make_shared<Base>("root", "state");
    std::shared_ptr<Sequence> s = Make(31);
    parent->AddChild(s);
    s->AddAction(1, Handler());
    parent->paused = true;
    s->Animate(0.5f, 1);
    s->paused = true;
    parent->paused = false;
    s->Animate(0.5f, 1);
    EXPECT_EQ(s->frame, 0);
    EXPECT_EQ(Logged(), 0);
}

TEST_F(SequenceTest, PosesInterpolateBetweenStoredFramesAndAccumulateThroughTheFilesBones) {
    std::shared_ptr<Sequence> s = Make(31);
    s->frame = 2.25f;
    bone_pose_t pose;
    ASSERT_TRUE(s->GetBonePose(0, pose, false));
    EXPECT_NEAR(pose.position.x, 2.25f, 1e-5f);
    EXPECT_EQ(pose.scale, math::Vector3(1, 1, 1));
    ASSERT_TRUE(s->GetBonePose(1, pose, false));
    EXPECT_EQ(pose.position, math::Vector3(0, 1, 0));
    // The leg through the hip: turned a quarter about z and moved by the hip.
    ASSERT_TRUE(s->GetBonePose(1, pose, true));
    EXPECT_NEAR(pose.position.x, 2.25f - 1, 1e-5f);
    EXPECT_NEAR(pose.position.y, 0, 1e-5f);
    EXPECT_EQ(pose.rotation, math::Quaternion(0, 0, kQuarter, kQuarter));
    EXPECT_EQ(pose.scale, math::Vector3(1, 1, 1)) << "the scale is not accumulated";

    bone_pose_t untouched;
    untouched.position = math::Vector3(7, 7, 7);
    EXPECT_FALSE(s->GetBonePose(2, untouched, false));
    EXPECT_FALSE(s->GetBonePose(-1, untouched, false));
    EXPECT_FALSE(s->GetBonePose(1000, untouched, false));
    EXPECT_EQ(untouched.position, math::Vector3(7, 7, 7));

    std::shared_ptr<Sequence> one = Make(1);
    one->frame = 5;
    one->Animate(1, 1);
    EXPECT_EQ(one->frame, 0);
    ASSERT_TRUE(one->GetBonePose(1, pose, true));
    EXPECT_EQ(pose.position, math::Vector3(0, 1, 0)) << "a single frame is never accumulated";
}

// --- frames, children and binding ----------------------------------------------------------------
TEST_F(SequenceTest, RandomFramesStartBelowTheLastFrame) {
    math::srand(12345);
    for (int i = 0; i < 40; ++i) {
        std::shared_ptr<Sequence> s = Make(10, Sequence::RandomFrame);
        EXPECT_GE(s->frame, 0);
        EXPECT_LE(s->frame, 8);
        EXPECT_EQ(s->frame, std::floor(s->frame));
        s->frame = 3.5f;
        s->Reset();
        EXPECT_LE(s->frame, 8);
        EXPECT_TRUE(s->restarted);
    }
    math::srand(1);
    const int expected = math::rand() % 9;
    math::srand(1);
    EXPECT_EQ(Make(10, Sequence::RandomFrame)->frame, static_cast<float>(expected));
}

TEST_F(SequenceTest, TheHeaviestChildDecidesEmotionAndFlags) {
    const struct {
        float weights[3];
        int heaviest;
    } cases[] = {{{0, 0.5f, 0.5f}, 1}, {{0, 0, 0}, 0}, {{0.2f, 0.1f, 0.3f}, 2}, {{-1, 0, 0}, 0}};
    for (const auto& c : cases) {
        auto node = std::make_shared<Base>("node", "state");
        for (int i = 0; i < 3; ++i) {
            auto child = std::make_shared<Base>("c" + std::to_string(i), "");
            child->weight = c.weights[i];
            node->AddChild(child);
        }
        EXPECT_EQ(node->GetHeaviestChild(), c.heaviest);
    }
    auto node = std::make_shared<Base>("node", "state");
    EXPECT_EQ(node->GetEmotion(), "");
    EXPECT_EQ(node->GetFlags(), 0);
    std::shared_ptr<Sequence> a = Make(31, Sequence::Marker | Sequence::ForceStart);
    a->SetEmotion("glad");
    node->AddChild(a);
    EXPECT_EQ(node->GetEmotion(), "glad");
    EXPECT_EQ(node->GetFlags(), 4);
}

TEST_F(SequenceTest, ActionsOnlyAtFramesTheFileHas) {
    std::shared_ptr<Sequence> s = Make(10);
    EXPECT_FALSE(s->RemoveAction(3, Handler())) << "no action there";
    EXPECT_FALSE(s->AddAction(-1, Handler()));
    EXPECT_FALSE(s->AddAction(10, Handler()));
    EXPECT_TRUE(s->AddAction(9, Handler()));
    EXPECT_TRUE(s->RemoveAction(9, Handler()));
    EXPECT_FALSE(s->RemoveAction(-3, Handler()));
}

TEST_F(SequenceTest, BindingTakesWeightsFromTheSkeletonAndUnbindingPosesNothing) {
    auto root = std::make_shared<Base>("root", "state");
    std::shared_ptr<Sequence> walk = Make(31);
    walk->id = "walk";
    root->AddChild(walk);
    root->Bind(&skeleton);
    skeleton.parameters[{"state", "walk"}] = 0.25f;
    EXPECT_EQ(walk->GetWeight(), 0.25f);
    EXPECT_EQ(walk->GetSkeleton(), &skeleton);
    bone_pose_t pose;
    EXPECT_TRUE(walk->GetBonePose(0, pose, false));

    root->Bind(nullptr);
    EXPECT_EQ(walk->GetWeight(), walk->weight) << "back to its own weight";
    EXPECT_FALSE(walk->GetBonePose(0, pose, false)) << "unbound: no poses";

    // Attached after the graph was bound: never bound itself.
    root->Bind(&skeleton);
    auto late = std::make_shared<Sequence>("anims/a31.anm", "late", 0, "", 0.0f, 1.0f);
    root->AddChild(late);
    EXPECT_FALSE(late->GetBonePose(0, pose, false));
    EXPECT_EQ(late->GetSkeleton(), &skeleton) << "it still finds the skeleton above it";

    // Answers outside the bone map are ignored.
    FakeSkeleton odd;
    odd.answers = {{"hip", 300}, {"leg", -5}};
    late->Bind(&odd);
    EXPECT_FALSE(late->GetBonePose(0, pose, false));
    EXPECT_FALSE(late->GetBonePose(300, pose, false));
}

// --- hostile files and settings ------------------------------------------------------------------
TEST_F(SequenceTest, FilesAndSettingsThatLeaveNothingToLoopOverHoldInsteadOfHanging) {
    // A start frame at the last frame: one pass, announced once, then held.
    std::shared_ptr<Sequence> late = Make(10, 0, 9);
    late->SequenceFinished += Handler();
    late->Animate(1, 1);
    EXPECT_EQ(late->frame, 9);
    EXPECT_EQ(Logged(), 1);
    auto past = Make(10, 0, 20);
    past->Animate(0.1f, 1);
    EXPECT_EQ(past->frame, 9);

    // No frames at all.
    files->Add("anims/empty.anm", Node("ANIM", {Leaf("BONE", Pack().Bone("hip", 0, -1))}).Write());
    auto empty = std::make_shared<Sequence>("anims/empty.anm", "", Sequence::RandomFrame, "", 0.0f, 1.0f);
    empty->Bind(&skeleton);
    empty->Animate(1, 1);
    empty->Reset();
    bone_pose_t pose;
    EXPECT_FALSE(empty->GetBonePose(0, pose, true));
    EXPECT_EQ(empty->frame, 0);

    // Played backwards: the frame runs below 0 and poses wrap to the file's last frames.
    std::shared_ptr<Sequence> back = Make(31, 0, 0, -1);
    back->Animate(0.05f, 1);
    EXPECT_FLOAT_EQ(back->frame, -1.5f);
    ASSERT_TRUE(back->GetBonePose(0, pose, false));
    EXPECT_NEAR(pose.position.x, 29.5f, 1e-4f) << "between frames 29 and 30";
}

// A long frame (a hitch, a high rate) crosses the end several times in one Animate: each
// action fires once per loop crossed, as the end is announced once per loop, the same as when
// the time comes in many small steps.
TEST_F(SequenceTest, ActionsFireOncePerLoopCrossed) {
    for (const int steps : {1, 10, 30}) {
        SCOPED_TRACE(steps);
        std::shared_ptr<Sequence> s = Make(10);
        test::Run("fired = []\n"
                  "def five(sender, e): fired.append(1)\n");
        ASSERT_TRUE(s->AddAction(5, bp::import("__main__").attr("five")));
        s->SequenceFinished += Handler();
        for (int i = 0; i < steps; ++i)
            s->Animate(1.0f / steps, 1);
        EXPECT_EQ(Logged(), 3) << "10 frames at 30 a second: 1 s crosses the end three times";
        EXPECT_EQ(bp::len(bp::import("__main__").attr("fired")), 3) << "and passes frame 5 three times";
        Log().attr("clear")();
    }
}

// Each action fires when playback reaches its frame, not when it leaves it: a table of actions
// at the first frame, a middle one and the last of a 10-frame file (slots 0 to 9; reaching frame
// 9 wraps the position back by 9), stepped by whole frames, each step's firings recorded with
// the step that made them. A step from a to b fires the slots a + 1 to b, counted round the
// slots, so a step over several loops passes slot 0 on each; the restart fires slot 0 once.
TEST_F(SequenceTest, ActionsFireAsPlaybackReachesTheirFrameAndWrapRoundTheSlots) {
    struct Case {
        const char* what;
        std::vector<int> steps;  // frames a step advances
        bool restart_after_first;  // Reset after the first step
        std::vector<std::pair<int, int>> fired;  // (step, action frame), in order
    };
    const Case cases[] = {
        {"one slot at a time", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, false,
         {{0, 0}, {3, 4}, {8, 9}}},
        {"several slots a step", {3, 3, 3}, false, {{0, 0}, {1, 4}, {2, 9}}},
        {"a whole loop in one step", {9, 9}, false, {{0, 0}, {0, 4}, {0, 9}, {1, 4}, {1, 9}}},
        {"three loops in one step", {27}, false,
         {{0, 0}, {0, 4}, {0, 9}, {0, 0}, {0, 4}, {0, 9}, {0, 0}, {0, 4}}},
        {"a restart", {5, 1, 4}, true, {{0, 0}, {0, 4}, {1, 0}, {2, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<Sequence> s = Make(10);
        test::Run("fired = []\n"
                  "step = [0]\n"
                  "def at(frame): return lambda sender, e: fired.append((step[0], frame))\n");
        bp::object main = bp::import("__main__");
        for (int frame : {0, 4, 9})
            ASSERT_TRUE(s->AddAction(frame, main.attr("at")(frame)));
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            main.attr("step")[0] = static_cast<int>(i);
            s->Animate(static_cast<float>(c.steps[i]) / 30, 1);
            if (i == 0 && c.restart_after_first)
                s->Reset();
        }
        std::vector<std::pair<int, int>> fired;
        bp::object list = main.attr("fired");
        for (bp::ssize_t i = 0; i < bp::len(list); ++i)
            fired.emplace_back(bp::extract<int>(list[i][0]), bp::extract<int>(list[i][1]));
        EXPECT_EQ(fired, c.fired);
    }
}

// Values no game means but a file or a script can give: one Animate stays within 16 loops of
// the file, each action at most once a loop, the position wrapped into the loop in one step.
TEST_F(SequenceTest, HugeRatesAndFramesTakeOneBoundedStep) {
    AddAnimation("anims/fast.anm", 31, 2147483647);
    struct Case {
        const char* what;
        std::function<std::shared_ptr<Sequence>()> make;
        float dt;
        bool passes_every_frame;  // the step runs over more than 16 loops of the file
    } cases[] = {
        {"a file rate of 2^31 - 1",
         [&] {
             auto s = std::make_shared<Sequence>("anims/fast.anm", "", 0, "", 0.0f, 1.0f);
             s->Bind(&skeleton);
             return s;
         },
         1.0f / 30, true},
        {"a rate of 1e9", [&] { return Make(31, 0, 0, 1e9f); }, 1.0f / 30, true},
        {"a rate of 1e12", [&] { return Make(31, 0, 0, 1e12f); }, 0.1f, true},
        {"a frame of 1e10",
         [&] {
             auto s = Make(31);
             s->frame = 1e10f;
             return s;
         },
         0.1f, false},
        {"a frame of 1e30 from start frame 3",
         [&] {
             auto s = Make(31, 0, 3);
             s->frame = 1e30f;
             return s;
         },
         0.1f, false},
    };
    test::Run("hits = [0] * 31\n"
              "def at(i):\n"
              "    def hit(sender, e): hits[i] += 1\n"
              "    return hit\n");
    bp::object main = bp::import("__main__");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::Run("hits[:] = [0] * 31\n");
        std::shared_ptr<Sequence> s = c.make();
        s->restarted = false;  // the restart's own call of frame 0 is not part of the pass
        for (int f = 0; f < 31; ++f)
            ASSERT_TRUE(s->AddAction(f, main.attr("at")(f)));
        s->SequenceFinished += Handler();
        s->Animate(c.dt, 1);
        const float start = s->start_frame;
        EXPECT_GE(s->frame, start);
        EXPECT_LT(s->frame, 30);
        EXPECT_GE(s->loops, 1);
        EXPECT_GE(Logged(), 1);
        EXPECT_LE(Logged(), Sequence::kMaxLoopsPerAnimate);
        int fired = 0;
        for (int f = 0; f < 31; ++f) {
            const int hits = bp::extract<int>(main.attr("hits")[f]);
            EXPECT_LE(hits, Sequence::kMaxLoopsPerAnimate) << "frame " << f;
            fired += hits;
        }
        if (c.passes_every_frame) {
            EXPECT_EQ(fired, 31 * Sequence::kMaxLoopsPerAnimate) << "every frame once a loop, for 16 loops";
            EXPECT_EQ(Logged(), Sequence::kMaxLoopsPerAnimate) << "as many loops announced";
        }
        bone_pose_t pose;
        ASSERT_TRUE(s->GetBonePose(0, pose, false));
        EXPECT_TRUE(std::isfinite(pose.position.x));
        EXPECT_GE(pose.position.x, 0);
        EXPECT_LE(pose.position.x, 30);
        Log().attr("clear")();
    }
}

TEST_F(SequenceTest, APositionThatIsNoNumberPlaysFromTheStartFrame) {
    const float odd[] = {INFINITY, -INFINITY, NAN};
    for (const float value : odd) {
        SCOPED_TRACE(value);
        std::shared_ptr<Sequence> s = Make(31, 0, 4);
        s->frame = value;
        bone_pose_t pose;
        ASSERT_TRUE(s->GetBonePose(0, pose, false));
        EXPECT_FLOAT_EQ(pose.position.x, 4) << "posed at the start frame";
        s->Animate(0, 1);
        EXPECT_EQ(s->frame, 4);
        s->Animate(1.0f / 30, 1);
        EXPECT_FLOAT_EQ(s->frame, 5);

        // A rate that makes the step itself no number.
        std::shared_ptr<Sequence> r = Make(31, 0, 4, value);
        r->frame = 10;
        r->Animate(0.1f, 1);
        EXPECT_EQ(r->frame, 4);
        // And a start frame that is no number plays from 0.
        std::shared_ptr<Sequence> n = Make(31, 0, value);
        n->Animate(0.1f, 1);
        EXPECT_FLOAT_EQ(n->frame, 3);
        ASSERT_TRUE(n->GetBonePose(0, pose, false));
        EXPECT_FLOAT_EQ(pose.position.x, 3);
    }
    // Far out but a number, either way: the pose is that of the frame the position wraps to.
    for (const float value : {1e30f, -1e30f, 3e12f}) {
        std::shared_ptr<Sequence> far = Make(31);
        far->frame = value;
        double k = std::fmod(static_cast<double>(value), 31.0);
        if (k < 0)
            k += 31;
        bone_pose_t pose;
        ASSERT_TRUE(far->GetBonePose(0, pose, false));
        EXPECT_FLOAT_EQ(pose.position.x, static_cast<float>(k)) << value;
    }
    // Played backwards at a huge rate: far below 0, posed within the file, then no number at all
    // and back at the start.
    std::shared_ptr<Sequence> back = Make(31, 0, 2, -1e30f);
    back->Animate(0.1f, 1);
    EXPECT_LT(back->frame, -1e30f);
    bone_pose_t pose;
    ASSERT_TRUE(back->GetBonePose(0, pose, false));
    EXPECT_GE(pose.position.x, 0);
    EXPECT_LE(pose.position.x, 30);
    back->Animate(1e10f, 1);
    EXPECT_EQ(back->frame, 2);
}

// --- the model -----------------------------------------------------------------------------------
TEST_F(SequenceTest, AModelGivenASequencePlaysItFromTheStart) {
    Pack bones = Pack().Bone("hip", 0, -1).Bone("leg", 1, 0, 0, 1, 0);
    files->Add("models/two.mdl", Node("MODL", {Leaf("BONE", bones)}).Write());
    AddAnimation("anims/walk.anm", 31);
    auto model = std::make_shared<client::Model>("m", math::Vector3(), math::Quaternion(), math::Vector3(1, 1, 1),
                                                 math::Color(), "models/two.mdl", "anims/walk.anm", nullptr, -1);
    ASSERT_TRUE(model->GetAnimation());
    EXPECT_EQ(model->GetAnimation()->GetId(), "default");
    auto* sequence = dynamic_cast<Sequence*>(model->GetAnimation().get());
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(sequence->flags, 0);
    EXPECT_EQ(model->GetAnimatedBones().size(), 2u);
    EXPECT_EQ(model->GetBones()[0]->GetRotation(), math::Quaternion(0, 0, kQuarter, kQuarter));
    model->Update(1.0f / 3);
    EXPECT_NEAR(model->GetBones()[0]->GetPosition().x, 10, 1e-4f);
    EXPECT_THROW(std::make_shared<client::Model>("m", math::Vector3(), math::Quaternion(), math::Vector3(1, 1, 1),
                                                 math::Color(), "models/two.mdl", "anims/none.anm", nullptr, -1),
                 std::runtime_error);
}

}  // namespace
