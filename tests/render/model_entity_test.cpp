// The model entity: its bone tree, the skeleton an animation graph binds to, posing from a
// recording graph, overrides, the spine look-at with its sight events, emotion events, the
// palette and the hooks.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>
#include "ModelFixture.h"
#include "support/EntityTesting.h"
#include "foundation/strings.h"
#include "render/IHelper.h"
#include "render/Material.h"
#include "render/Model.h"

namespace {

using namespace test;
using client::Model;

// A graph that records what the model asks and answers from a table of poses.
class RecordingAnimation : public IAnimation {
public:
    std::vector<bone_t> bones;           // merged into the skeleton on Bind
    std::map<int, bone_pose_t> poses;    // by skeleton index
    std::vector<int> merged;             // what MergeBone answered
    std::vector<ISkeleton*> binds;       // every Bind, null included
    std::vector<float> steps;
    std::string emotion;
    ISkeleton* skeleton = nullptr;

    // Logs every time step and requires the model to always pass a weight of 1.
    void Animate(float dt, float weight) override {
        steps.push_back(dt);
        EXPECT_EQ(weight, 1.0f);
    }
    // Every bind is logged, null included. A non-null skeleton gets this graph's bones merged,
    // with each index it answers kept in merged.
    void Bind(ISkeleton* s) override {
        binds.push_back(s);
        skeleton = s;
        merged.clear();
        if (s)
            for (const bone_t& b : bones)
                merged.push_back(s->MergeBone(b));
    }
    ISkeleton* GetSkeleton() override { return skeleton; }
    std::string GetId() override { return "recording"; }
    // Bones missing from the table answer false, which the model treats as "leave this bone as it
    // is".
    bool GetBonePose(int bone, bone_pose_t& out, bool) override {
        auto found = poses.find(bone);
        if (found == poses.end())
            return false;
        out = found->second;
        return true;
    }
    void UpdateProps(IClientScene*, const math::Matrix&, float) override {}
    std::string GetEmotion() override { return emotion; }
};

bone_t Record(const std::string& name, int parent, math::Vector3 position = math::Vector3()) {
    bone_t b;
    std::memcpy(b.name, name.data(), std::min(name.size(), sizeof b.name));
    // The key is the hashed name.
    b.key = static_cast<std::int32_t>(shared::HashString(name.c_str()));
    b.parent = parent;
    b.position = position;
    return b;
}

// Scale is fixed at 1 so a pose never stretches a bone.
bone_pose_t Pose(math::Vector3 position, math::Quaternion rotation = math::Quaternion()) {
    bone_pose_t p;
    p.position = position;
    p.rotation = rotation;
    p.scale = math::Vector3(1, 1, 1);
    return p;
}

// Keeps only the boxes asked for; lines, rendering and clearing do nothing.
class RecordingHelper : public IHelper {
public:
    struct Box {
        math::Box3 box;
        math::Color colour;
        const math::Matrix* matrix;
    };
    std::vector<Box> boxes;
    void Line(const math::Vector3&, const math::Vector3&, math::Color, const math::Matrix*) override {}
    void Box(const math::Box3& box, math::Color colour, const math::Matrix* matrix) override {
        boxes.push_back({box, colour, matrix});
    }
    void Render(IRenderer*) override {}
    void Clear() override {}
};

class ModelTest : public ModelFixture {
protected:
    // Bone arguments are name, index, parent, x, y, z. In model space root sits at (0, 0, 1), mid
    // at (0, 2, 1), tip at (0, 5, 1) and aux at (5, 0, 0). The second mesh has no TXID and so no
    // material.
    void SetUp() override {
        ModelFixture::SetUp();
        // root (0) > mid (1) > tip (2), and a second root aux (3); one mesh on mid and tip.
        AddFile("models/hero.mdl",
                Node("MODL", {Leaf("BONE", Pack()
                                               .Bone("root", 0, -1, 0, 0, 1)
                                               .Bone("mid", 1, 0, 0, 2, 0)
                                               .Bone("tip", 2, 1, 0, 3, 0)
                                               .Bone("aux", 3, -1, 5, 0, 0)),
                              Node("TXTR", {Text("NAME", "skin")}),
                              Node("GEOM", {Node("MESH", {Int("TXID", 0),
                                                          Leaf("WGHT", Pack().F3(0, 0, 0).F3(0, 0, 1).I32(1).F32(1)),
                                                          Leaf("VRTX", Pack().F32(0).F32(0).I32(0).I32(1))}),
                                            Node("MESH", {Text("NAME", "second")})})}));
    }
    // The model sits at the origin with team 7; a material, if given, goes to the first surface.
    std::shared_ptr<Model> Make(const std::string& source = "models/hero.mdl",
                                std::shared_ptr<const IMaterial> material = nullptr) {
        return std::make_shared<Model>("Model#", math::Vector3(), math::Quaternion(), math::Vector3(1, 1, 1),
                                       math::Color(), source, "", material, 7);
    }
};

TEST_F(ModelTest, TheFilesBonesBecomeATreeOfEntitiesWithTheModelsDefaults) {
    std::shared_ptr<Model> model = Make();
    const auto& bones = model->GetBones();
    // The first merge gives root index 0, mid index 1, tip index 2 and aux index 3.
    ASSERT_EQ(bones.size(), 4u);
    EXPECT_EQ(bones[0]->GetId(), "root");
    EXPECT_EQ(bones[0]->GetParent(), model.get());
    EXPECT_EQ(bones[1]->GetParent(), bones[0].get());
    EXPECT_EQ(bones[2]->GetParent(), bones[1].get());
    EXPECT_EQ(bones[3]->GetParent(), model.get());
    EXPECT_EQ(bones[2]->GetPosition(), math::Vector3(0, 3, 0));
    EXPECT_EQ(bones[0]->GetColor().internal, 0xFFFFFFFFu);
    EXPECT_EQ(bones[1]->bone_index, -1);
    // Only the two parentless bones, root and aux, hang directly under the model.
    EXPECT_EQ(model->GetChildren().size(), 2u);

    // Bone names are matched ignoring case; an unknown name gives -1.
    EXPECT_EQ(model->GetBoneIndex("MID"), 1);
    EXPECT_EQ(model->GetBoneIndex("Aux"), 3);
    EXPECT_EQ(model->GetBoneIndex("nothing"), -1);

    ASSERT_EQ(model->surfaces.size(), 2u);
    EXPECT_EQ(model->surfaces[0].GetVertexCount(), 1);
    // The file's texture "skin" is expected to resolve to the material "models/skin".
    EXPECT_EQ(model->surfaces[0].GetMaterial()->name, "models/skin");
    EXPECT_EQ(model->surfaces[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(model->surfaces[1].GetMaterial(), nullptr);

    EXPECT_TRUE(model->ready);
    EXPECT_EQ(model->team, 7);
    // The default overlay is white with zero alpha.
    EXPECT_EQ(model->overlay.internal, 0x00FFFFFFu);
    EXPECT_EQ(model->hack_z, 0.0f);
    EXPECT_FALSE(model->hack_every_frame);
    EXPECT_FALSE(model->castshadow);
    EXPECT_EQ(model->lookat_weight, 0.0f);
    EXPECT_FALSE(model->lookat_active);
    EXPECT_EQ(model->GetBoundingBox().min, math::Vector3());
    EXPECT_EQ(model->GetBoundingBox().max, math::Vector3());
    // The look-at degree is 3.14 / 180 = 0.0174444…, not pi / 180. The sight test relies on this.
    EXPECT_EQ(Model::kLookAtDegrees, 0.017444444444444446);
    EXPECT_FALSE(model->Animate(0.1f)) << "no animation";
    // Before any fill every palette slot is the identity.
    for (int i = 0; i < Model::kPaletteSize; ++i)
        for (int k = 0; k < 16; ++k)
            ASSERT_NEAR(model->palette[i].m[k], math::Matrix().m[k], 1e-5f) << "slot " << i;

    // A material given at construction goes to the first surface only.
    files->Add("models/gold.tga", Tga(2, 2));
    // Reuses a 2x2 texture so a second material can be passed in at construction.
    std::shared_ptr<client::Material> gold = framework.resources->Get<client::Material>("models/gold");
    std::shared_ptr<Model> golden = Make("models/hero.mdl", gold);
    EXPECT_EQ(golden->surfaces[0].GetMaterial(), gold.get());
    EXPECT_EQ(golden->surfaces[1].GetMaterial(), nullptr);

    // An empty source builds a model with no bones and no surfaces, while a file that is not there
    // throws.
    std::shared_ptr<Model> empty = Make("");
    EXPECT_TRUE(empty->GetBones().empty());
    EXPECT_TRUE(empty->surfaces.empty());
    EXPECT_THROW(Make("models/none.mdl"), std::runtime_error);
}

// Foreign bones are numbered as 4 (the count of own bones) plus their place in the animated list.
TEST_F(ModelTest, MergeBoneTakesOwnBonesOnceAndCountsForeignOnesAfterTheOwn) {
    std::shared_ptr<Model> model = Make();
    const auto& bones = model->GetBones();
    // Something a script hung below a bone answers to its name too.
    auto lantern = std::make_shared<client::Entity>("lantern");
    // The entity hangs under tip; merging finds it by name anywhere in the tree.
    bones[2]->AddChild(lantern);

    // Merging an own bone answers its own index. Merging it a second time answers the same index
    // and adds nothing to the animated list.
    EXPECT_EQ(model->MergeBone(Record("mid", -1)), 1);
    EXPECT_EQ(model->MergeBone(Record("mid", -1)), 1);
    EXPECT_EQ(model->GetAnimatedBones().size(), 1u) << "merged once";
    EXPECT_EQ(bones[1]->bone_index, 1);

    // lantern is the second animated bone (position 1), so its index is 4 + 1 = 5.
    EXPECT_EQ(model->MergeBone(Record("lantern", -1)), 4 + 1);
    EXPECT_EQ(lantern->bone_index, 5);
    EXPECT_EQ(lantern->GetParent(), bones[2].get()) << "found where it hangs, not moved";

    // Not in the tree: a new bone below the animated bone its parent index names.
    const int sword = model->MergeBone(Record("sword", 0, math::Vector3(1, 0, 0)));
    // sword becomes the third animated bone (position 2), so 4 + 2 = 6. Its parent index 0 names
    // animated[0], which is mid.
    EXPECT_EQ(sword, 4 + 3 - 1);
    const auto& animated = model->GetAnimatedBones();
    ASSERT_EQ(animated.size(), 3u);
    EXPECT_EQ(animated[2]->GetId(), "sword");
    EXPECT_EQ(animated[2]->GetParent(), bones[1].get());
    EXPECT_EQ(animated[2]->GetPosition(), math::Vector3(1, 0, 0));
    EXPECT_EQ(model->GetBoneIndex("SWORD"), 6);
    EXPECT_EQ(model->GetBoneIndex("Lantern"), 5);

    // A parent the animated bones don't hold makes a bone of the model itself.
    EXPECT_EQ(model->MergeBone(Record("shield", 40)), 7);
    // Parent index 40 is beyond the animated list, so the bone hangs on the model itself; a
    // negative index like -3 does the same.
    EXPECT_EQ(model->GetAnimatedBones().back()->GetParent(), model.get());
    EXPECT_EQ(model->MergeBone(Record("cape", -3)), 8);
    EXPECT_EQ(model->GetAnimatedBones().back()->GetParent(), model.get());

    // GetParameter hands out a reference into the distribution; writes through it are visible
    // there, and asking again returns the same storage.
    float& weight = model->GetParameter("state", "walk");
    weight = 0.5f;
    EXPECT_EQ(model->GetDistribution().Get("state").Get("walk"), 0.5f);
    EXPECT_EQ(&model->GetParameter("state", "walk"), &weight);
}

TEST_F(ModelTest, OwnBonesAfterTheFirstSixtyFourAreBuiltButNeverGetAPaletteSlot) {
    // Seventy root-level bones, with bone i at x = i.
    Pack many;
    for (int i = 0; i < 70; ++i)
        many.Bone("b" + std::to_string(i), i, -1, static_cast<float>(i), 0, 0);
    AddFile("models/many.mdl", Node("MODL", {Leaf("BONE", many)}));
    std::shared_ptr<Model> model = Make("models/many.mdl");
    EXPECT_EQ(model->GetBones().size(), 70u);
    model->FillSurfaces();
    EXPECT_EQ(model->palette[63].GetTranslation(), math::Vector3(0, 0, 0))
        << "bind pose: the palette is the identity";
    // Bone 63's bind position is (63, 0, 0). Moving it to (70, 0, 0) should give a palette
    // translation of 70 - 63 = 7.
    model->GetBones()[63]->SetPosition(math::Vector3(70, 0, 0));
    model->FillSurfaces();
    EXPECT_EQ(model->palette[63].GetTranslation(), math::Vector3(7, 0, 0));
}

TEST_F(ModelTest, ThePaletteTakesBindSpaceToTheAnimatedBoneAndBackIntoTheModel) {
    std::shared_ptr<Model> model = Make();
    // Moving the whole model leaves the palette at identity, so the palette works in model space,
    // not world space.
    model->SetPosition(math::Vector3(100, 0, 0));
    model->FillSurfaces();
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR(model->palette[i].m[k], math::Matrix().m[k], 1e-4f) << "bone " << i;
    // Turn mid a quarter about z: a bind-pose point on tip, (0, 5, 1) in model space, turns
    // about mid's joint at (0, 2, 1).
    model->GetBones()[1]->SetRotation(math::Quaternion(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)));
    // The turned palette is read only after FillSurfaces.
    model->FillSurfaces();
    // Relative to mid's joint the point is (0, 3, 0); a quarter turn about z makes that (-3, 0,
    // 0), and adding the joint back gives (-3, 2, 1).
    const math::Vector3 moved = math::Vector3(0, 5, 1) * model->palette[2];
    EXPECT_NEAR(moved.x, -3, 1e-4f);
    EXPECT_NEAR(moved.y, 2, 1e-4f);
    EXPECT_NEAR(moved.z, 1, 1e-4f);
    // Root is above mid, so its slot is untouched by mid's turn.
    const math::Vector3 root = math::Vector3(0, 0, 1) * model->palette[0];
    EXPECT_NEAR(root.x, 0, 1e-4f);
}

TEST_F(ModelTest, ASecondAnimationDisposesOnlyTheBonesTheFirstBroughtAndUnbindsIt) {
    std::shared_ptr<Model> model = Make();
    auto first = std::make_shared<RecordingAnimation>();
    first->bones = {Record("mid", -1), Record("sword", 0)};
    model->SetAnimation(first);
    ASSERT_EQ(first->binds.size(), 1u);
    EXPECT_EQ(first->binds[0], static_cast<ISkeleton*>(model.get()));
    // mid is own bone 1, and sword, the second animated bone, is 4 + 1 = 5.
    EXPECT_EQ(first->merged, (std::vector<int>{1, 5}));
    std::shared_ptr<client::Entity> mid = model->GetBones()[1];
    std::shared_ptr<client::Entity> sword = model->GetAnimatedBones()[1];

    auto second = std::make_shared<RecordingAnimation>();
    second->bones = {Record("tip", -1)};
    model->SetAnimation(second);
    // Replacing the graph disposes only the bones that the first graph added; own bones stay.
    EXPECT_TRUE(sword->HasFlag(client::Entity::Flags::Disposed));
    EXPECT_FALSE(mid->HasFlag(client::Entity::Flags::Disposed));
    ASSERT_EQ(first->binds.size(), 2u);
    EXPECT_EQ(first->binds[1], nullptr) << "the graph let go of no longer points at the model";
    EXPECT_EQ(model->GetAnimatedBones().size(), 1u);
    EXPECT_EQ(second->merged, (std::vector<int>{2}));

    // A graph bound to another model since is left alone.
    std::shared_ptr<Model> other = Make();
    // Rebinding the graph elsewhere means the model no longer holds it, so clearing the model's
    // animation must not unbind it.
    second->Bind(other.get());
    model->SetAnimation(nullptr);
    ASSERT_EQ(second->binds.size(), 2u);
    EXPECT_EQ(second->binds[1], static_cast<ISkeleton*>(other.get()));

    auto third = std::make_shared<RecordingAnimation>();
    model->SetAnimation(third);
    // Destroying the model binds null into its current graph.
    model.reset();
    ASSERT_EQ(third->binds.size(), 2u);
    EXPECT_EQ(third->binds[1], nullptr) << "unbound when the model goes";
}

TEST_F(ModelTest, AnimatePosesTheMergedBonesThenRaisesTheFirstByHackZ) {
    std::shared_ptr<Model> model = Make();
    auto walk = std::make_shared<RecordingAnimation>();
    walk->bones = {Record("root", -1), Record("tip", 0)};
    // A half turn about z placed 4 up; hack_z adds 2, so root is expected at z = 6.
    walk->poses[0] = Pose(math::Vector3(0, 0, 4), math::Quaternion(0, 0, 1, 0));
    model->SetAnimation(walk);
    model->hack_z = 2;
    const std::size_t before = walk->steps.size();
    EXPECT_TRUE(model->Animate(0.25f));
    EXPECT_EQ(walk->steps.size(), before + 1);
    EXPECT_EQ(walk->steps.back(), 0.25f);
    const auto& bones = model->GetBones();
    EXPECT_EQ(bones[0]->GetPosition(), math::Vector3(0, 0, 6));
    EXPECT_EQ(bones[0]->GetRotation(), math::Quaternion(0, 0, 1, 0));
    // Tip has no pose in the table and stays at its bind position (0, 3, 0).
    EXPECT_EQ(bones[2]->GetPosition(), math::Vector3(0, 3, 0)) << "no pose: untouched";
    model->Animate(0.25f);
    // Each step starts from the pose again, so hack_z is added once per step, not once per call
    // ever.
    EXPECT_EQ(bones[0]->GetPosition(), math::Vector3(0, 0, 6)) << "posed again, raised once";

    // When the graph gives the first animated bone no pose it rises on every step.
    walk->poses.clear();
    // With no pose, root keeps its position, so each step adds another 2: 6 + 2 + 2 = 10.
    model->Animate(0);
    model->Animate(0);
    EXPECT_EQ(bones[0]->GetPosition(), math::Vector3(0, 0, 10));
    EXPECT_TRUE(model->IsDirty());
}

TEST_F(ModelTest, OverridesWinOverThePoseAndRemovingOneKeepsTheValue) {
    std::shared_ptr<Model> model = Make();
    auto walk = std::make_shared<RecordingAnimation>();
    walk->bones = {Record("tip", -1)};
    walk->poses[2] = Pose(math::Vector3(9, 9, 9));
    model->SetAnimation(walk);
    const math::Quaternion turned(0, 1, 0, 0);
    model->OverrideBoneRotation("tip", turned);
    model->OverrideBonePosition("tip", math::Vector3(1, 1, 1));
    // Override names match exactly, so "TIP" finds nothing and the position stays (1, 1, 1).
    model->OverrideBonePosition("TIP", math::Vector3(7, 7, 7));  // ids are exact
    const auto& tip = model->GetBones()[2];
    EXPECT_EQ(tip->GetRotation(), turned);
    EXPECT_EQ(tip->GetPosition(), math::Vector3(1, 1, 1));
    walk->poses.clear();
    // Removing an override keeps the value it last set until something else sets the bone.
    model->RemoveOverridenBonePosition("tip");
    EXPECT_EQ(tip->GetPosition(), math::Vector3(1, 1, 1)) << "kept until something else sets it";
    walk->poses[2] = Pose(math::Vector3(9, 9, 9));
    // The next pose applies the graph's position again, while the rotation override still beats
    // the pose.
    model->Update(0.1f);
    EXPECT_EQ(tip->GetPosition(), math::Vector3(9, 9, 9));
    EXPECT_EQ(tip->GetRotation(), turned);
}

TEST_F(ModelTest, UpdateRespectsNorenderVisibilityAndHackEveryFrame) {
    std::shared_ptr<Model> model = Make();
    auto idle = std::make_shared<RecordingAnimation>();
    model->SetAnimation(idle);
    const auto& mid = model->GetBones()[1];
    // A non-zero translation in mid's palette slot shows that a fill ran after mid was moved.
    auto moved = [&] { return model->palette[1].GetTranslation() != math::Vector3(); };

    model->SetFlag(client::Entity::Flags::NoRender, true);
    std::size_t steps = idle->steps.size();
    model->Update(0.5f);
    EXPECT_EQ(idle->steps.size(), steps) << "norender: not animated";
    // Even under NoRender the model's clock and each surface's clock advance.
    EXPECT_EQ(model->time, 0.5f);
    EXPECT_EQ(model->surfaces[0].time, 0.5f);
    model->SetFlag(client::Entity::Flags::NoRender, false);

    // No animation: only hack_every_frame fills the palette.
    model->SetAnimation(nullptr);
    // Nothing refills the palette after this move unless hack_every_frame asks for it.
    mid->SetPosition(mid->GetPosition() + math::Vector3(1, 0, 0));
    model->Update(0.1f);
    EXPECT_FALSE(moved());
    // hack_every_frame fills only while the model is visible.
    model->hack_every_frame = true;
    model->SetFlag(client::Entity::Flags::Visible, false);
    model->Update(0.1f);
    EXPECT_FALSE(moved()) << "hidden";
    model->SetFlag(client::Entity::Flags::Visible, true);
    model->Update(0.1f);
    EXPECT_TRUE(moved());

    // With hack_every_frame the graph is not stepped: the fill alone runs.
    model->SetAnimation(idle);
    steps = idle->steps.size();
    // With hack_every_frame set the graph is not stepped; the palette fill alone runs.
    model->Update(0.1f);
    EXPECT_EQ(idle->steps.size(), steps);
    model->hack_every_frame = false;
    model->Update(0.1f);
    EXPECT_EQ(idle->steps.size(), steps + 1);

    // A parameter change poses at once.
    model->GetDistribution().Select("state", "walk");
    // Selecting a parameter steps the graph straight away with dt 0.
    EXPECT_EQ(idle->steps.size(), steps + 2);
    EXPECT_EQ(idle->steps.back(), 0.0f);
}

TEST_F(ModelTest, TheColourHookAndTheYellowDebugBox) {
    std::shared_ptr<Model> model = Make();
    auto parent = std::make_shared<client::Entity>("holder");
    parent->AddChild(model);
    model->SetColor(math::Color(0x80FF0000));
    // The first surface takes the world colour, which blends in the parent's colour.
    EXPECT_EQ(model->surfaces[0].colour, model->GetWorldColor().internal);
    // The second surface keeps the model's own colour.
    EXPECT_EQ(model->surfaces[1].colour, 0x80FF0000u);
    parent->SetColor(math::Color(0x80FFFFFF));
    EXPECT_EQ(model->surfaces[0].colour, model->GetWorldColor().internal);
    EXPECT_NE(model->surfaces[0].colour, 0x80FF0000u) << "the parent's colour reaches the surfaces";

    model->bbox = math::Box3(-1, -2, -3, 1, 2, 3);
    model->SetPosition(math::Vector3(4, 0, 0));
    RecordingHelper helper;
    model->debug_hook(&helper);
    ASSERT_EQ(helper.boxes.size(), 1u);
    // The debug box is drawn in yellow, 0xFFFFFF00.
    EXPECT_EQ(helper.boxes[0].colour.internal, 0xFFFFFF00u);
    // The box is passed in model space, with the world matrix supplied alongside it.
    EXPECT_EQ(helper.boxes[0].box.max, math::Vector3(1, 2, 3));
    ASSERT_NE(helper.boxes[0].matrix, nullptr);
    EXPECT_EQ(helper.boxes[0].matrix->GetTranslation(), math::Vector3(4, 0, 0));
}

// --- events: the interpreter runs the handlers ---

class ModelEventsTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // The Python interpreter is needed so that script functions can be added as event
        // handlers.
        StartPython();
    }
};

TEST_F(ModelEventsTest, EmotionChangedFiresOnceWithTheNewText) {
    std::shared_ptr<Model> model = Make();
    auto idle = std::make_shared<RecordingAnimation>();
    model->SetAnimation(idle);
    bp::dict names;
    names["model"] = bp::object(std::static_pointer_cast<client::Entity>(model));
    test::Run("seen = []\n"
        "def on_emotion(sender, e):\n"
        "    seen.append((sender is not None, e))\n", names);
    bp::object main = bp::import("__main__");
    // Handlers are added with += and receive the sender and the new text.
    model->EmotionChanged += main.attr("on_emotion");
    model->Animate(0.1f);
    // The graph starts with the same empty emotion as the model, so no change has happened yet.
    EXPECT_EQ(bp::len(main.attr("seen")), 0) << "still the empty emotion";
    idle->emotion = "happy";
    model->Animate(0.1f);
    // The second step sees the same "happy" text, so the event does not fire again.
    model->Animate(0.1f);
    ASSERT_EQ(bp::len(main.attr("seen")), 1);
    EXPECT_EQ(bp::extract<std::string>(main.attr("seen")[0][1])(), "happy");
    EXPECT_TRUE(bp::extract<bool>(main.attr("seen")[0][0])());
    EXPECT_EQ(model->emotion, "happy");
}

TEST_F(ModelEventsTest, LookingAwayFiresLostSightAndLookingBackGotSight) {
    std::shared_ptr<Model> model = Make();
    model->SetAnimation(std::make_shared<RecordingAnimation>());
    auto target = std::make_shared<client::Entity>("target");
    target->SetPosition(math::Vector3(0, 10, 1));
    test::Run("events = []\n"
        "def lost(): events.append('lost')\n"
        "def got(): events.append('got')\n");
    bp::object main = bp::import("__main__");
    model->LostSight += main.attr("lost");
    model->GotSight += main.attr("got");
    auto events = [&] { return bp::len(main.attr("events")); };

    // Unknown names are dropped, so only root is in the spine.
    model->SetSpine(std::vector<std::string>{"root", "nothing"});
    ASSERT_EQ(model->spine.size(), 1u) << "names that find nothing are skipped";
    // The look-at cone is 90 degrees.
    model->SpineLookAt(target, 90);
    EXPECT_TRUE(model->lookat_active);
    // Four half-second updates bring the weight above 0.99 and the blend to 1.
    for (int i = 0; i < 4; ++i)
        model->Update(0.5f);
    EXPECT_EQ(events(), 0);
    EXPECT_GT(model->lookat_weight, 0.99f);
    EXPECT_EQ(model->lookat_blend, 1.0f);

    // Behind: out of sight on the next update; the weight falls from then on.
    target->SetPosition(math::Vector3(0, -10, 1));
    // A target behind the model fires LostSight once, on the first update that sees it.
    model->Update(0.1f);
    ASSERT_EQ(events(), 1);
    EXPECT_EQ(bp::extract<std::string>(main.attr("events")[0])(), "lost");
    // Once out of sight, the weight falls on every following update.
    const float weight = model->lookat_weight;
    model->Update(0.1f);
    EXPECT_LT(model->lookat_weight, weight);
    EXPECT_EQ(events(), 1);

    // Just inside a right angle by the cone's own measure of a degree (3.14 / 180): still
    // out of sight; clearly inside: back in sight.
    target->SetPosition(math::Vector3(10, 0.005f, 1));
    // The cone is 90 * 3.14 / 180 = 1.57 rad. (10, 0.005) lies about 1.5703 rad off +y, which is
    // outside the cone.
    model->Update(0.1f);
    EXPECT_EQ(events(), 1);
    // (10, 0.05) lies about 1.5658 rad off +y, which is inside the 1.57 rad cone, so GotSight
    // fires.
    target->SetPosition(math::Vector3(10, 0.05f, 1));
    model->Update(0.1f);
    ASSERT_EQ(events(), 2);
    EXPECT_EQ(bp::extract<std::string>(main.attr("events")[1])(), "got");

    // Letting go: the weight fades to zero and the look-at stops running.
    model->SpineLookAt(nullptr);
    // Letting go switches the look-at off at once, while its weight only fades.
    EXPECT_FALSE(model->lookat_active);
    for (int i = 0; i < 10; ++i)
        model->Update(0.5f);
    // After ten half-second updates the weight has settled at exactly 0.
    EXPECT_EQ(model->lookat_weight, 0.0f);
}

TEST_F(ModelEventsTest, SetSpineFromScriptsTakesASequenceOfTexts) {
    std::shared_ptr<Model> model = Make();
    model->SetSpine(bp::eval("['root', 'mid']"));
    EXPECT_EQ(model->spine.size(), 2u);
    model->SetSpine(bp::eval("('tip',)"));
    EXPECT_EQ(model->spine.size(), 1u);
    // A non-text element anywhere empties the spine rather than keeping the valid names.
    model->SetSpine(bp::eval("['root', 3]"));
    EXPECT_TRUE(model->spine.empty()) << "an element that is no text empties the spine";
    // Bad input must leave no Python error pending.
    EXPECT_FALSE(PyErr_Occurred());
    // A value that is not a sequence at all also empties the spine.
    model->SetSpine(bp::eval("5"));
    EXPECT_TRUE(model->spine.empty());
    EXPECT_FALSE(PyErr_Occurred());
}

}  // namespace
