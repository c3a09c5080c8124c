// The model's flat bone pass: every bone's world matrix, the palette and whatever hangs below
// a bone must come out as the ordinary recursive composition of the entity tree gives them,
// frame after frame, while the holder above the model moves, scripts write bones between
// frames, and bones leave or rejoin the skeleton.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include "ModelFixture.h"
#include "foundation/strings.h"
#include "render/Model.h"

namespace {

using namespace test;
using client::Entity;
using client::Model;

// A turn by angle (radians) about axis.
math::Quaternion Turn(math::Vector3 axis, float angle) {
    math::Vector3 a;
    math::Vector3::Normalize(a, axis);
    const float s = std::sin(angle / 2);
    return math::Quaternion(a.x * s, a.y * s, a.z * s, std::cos(angle / 2));
}

// A graph that poses every bone it merged from a function of its step count.
class FormulaAnimation : public IAnimation {
public:
    std::vector<bone_t> bones;
    std::map<int, int> merged;  // skeleton index -> position in bones
    int step = 0;
    ISkeleton* skeleton = nullptr;

    void Animate(float, float) override { ++step; }
    void Bind(ISkeleton* s) override {
        skeleton = s;
        merged.clear();
        if (s)
            for (std::size_t i = 0; i < bones.size(); ++i)
                merged[s->MergeBone(bones[i])] = static_cast<int>(i);
    }
    ISkeleton* GetSkeleton() override { return skeleton; }
    std::string GetId() override { return "formula"; }
    bool GetBonePose(int index, bone_pose_t& out, bool) override {
        auto found = merged.find(index);
        if (found == merged.end())
            return false;
        const float b = static_cast<float>(found->second + 1), f = static_cast<float>(step);
        out.rotation = Turn(math::Vector3(b, 1, 2 - b), 0.3f * f + 0.2f * b);
        out.position = math::Vector3(0.5f * b, std::sin(f * 0.7f + b), 1 + 0.1f * f);
        const float s = 1 + 0.05f * std::sin(f + b);
        out.scale = math::Vector3(s, 1, 2 - s);
        return true;
    }
    void UpdateProps(IClientScene*, const math::Matrix&, float) override {}
    std::string GetEmotion() override { return ""; }
};

bone_t Record(const std::string& name, int parent) {
    bone_t b;
    std::memcpy(b.name, name.data(), std::min(name.size(), sizeof b.name));
    b.key = static_cast<std::int32_t>(shared::HashString(name.c_str()));
    b.parent = parent;
    return b;
}

// The composition the entity tree has always done: local from position, rotation and scale,
// then the parent's world before it, up to the root.
math::Matrix TreeWorld(Entity& e) {
    math::Matrix local;
    math::Matrix::RotationQuaternion(local, e.GetRotation());
    const math::Vector3& s = e.GetScale();
    for (int column = 0; column < 3; ++column) {
        local(0, column) *= s.x;
        local(1, column) *= s.y;
        local(2, column) *= s.z;
    }
    local.SetTranslation(e.GetPosition());
    Entity* parent = e.GetParent();
    if (!parent)
        return local;
    math::Matrix world;
    return math::Matrix::Multiply(world, TreeWorld(*parent), local);
}

void ExpectNear(const math::Matrix& got, const math::Matrix& want, const std::string& what) {
    for (int k = 0; k < 16; ++k)
        ASSERT_NEAR(got.m[k], want.m[k], 1e-5f) << what << ", element " << k;
}

class BonePassTest : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        // pelvis > spine > chest > neck > head, chest > arm > hand, and a second root: loose.
        AddFile("models/rig.mdl", Node("MODL", {Leaf("BONE", Pack()
                                                                .Bone("pelvis", 0, -1, 0, 0, 1)
                                                                .Bone("spine", 1, 0, 0, 0, 0.5f)
                                                                .Bone("chest", 2, 1, 0, 0, 0.5f, 0, 0, 0.6f, 0.8f)
                                                                .Bone("neck", 3, 2, 0, 0, 0.3f)
                                                                .Bone("head", 4, 3, 0, 0.1f, 0.2f)
                                                                .Bone("arm", 5, 2, 0.4f, 0, 0, 0, 0, 0, 1, 1, 2, 1)
                                                                .Bone("hand", 6, 5, 0.5f, 0, 0)
                                                                .Bone("loose", 7, -1, 2, 0, 0))}));
        holder = std::make_shared<Entity>("holder");
        model = std::make_shared<Model>("rig", math::Vector3(), math::Quaternion(), math::Vector3(1, 1, 1),
                                        math::Color(), "models/rig.mdl", "", nullptr, 0);
        holder->AddChild(model);
        graph = std::make_shared<FormulaAnimation>();
        // Every own bone but loose, and one the animation brings: a sword in the hand.
        graph->bones = {Record("pelvis", -1), Record("spine", 0), Record("chest", 1), Record("neck", 2),
                        Record("head", 3),    Record("arm", 2),   Record("hand", 5),  Record("sword", 6)};
        model->SetAnimation(graph);
        lantern = std::make_shared<Entity>("lantern", math::Vector3(0, 0.2f, -0.1f));
        Bone("hand")->AddChild(lantern);
    }

    Entity* Bone(const std::string& id) { return model->FindEntity(id).get(); }

    std::vector<Entity*> Skeleton() {
        std::vector<Entity*> all;
        for (const auto& b : model->GetBones())
            all.push_back(b.get());
        for (const auto& b : model->GetAnimatedBones())
            if (std::find(all.begin(), all.end(), b.get()) == all.end())
                all.push_back(b.get());
        return all;
    }

    // Moves the holder and the model as a walking character's parents move.
    void MoveParents(int frame) {
        const float f = static_cast<float>(frame);
        holder->SetPosition(math::Vector3(f, -2 * f, 0.5f));
        holder->SetRotation(Turn(math::Vector3(0, 0, 1), 0.4f * f));
        model->SetPosition(math::Vector3(0.1f * f, 0, 0));
        model->SetScale(math::Vector3(1, 1, 1 + 0.1f * f));
    }

    // Every bone, the lantern and every palette slot against the tree walk. leaf_first reads
    // the deepest entities first, so their refresh climbs through bones not asked yet.
    void CheckAll(const std::string& when, bool leaf_first) {
        std::vector<Entity*> all = Skeleton();
        if (leaf_first) {
            ExpectNear(lantern->GetWorldMatrix(), TreeWorld(*lantern), when + ": lantern");
            std::reverse(all.begin(), all.end());
        }
        for (Entity* bone : all)
            ExpectNear(bone->GetWorldMatrix(), TreeWorld(*bone), when + ": " + bone->GetId());
        ExpectNear(lantern->GetWorldMatrix(), TreeWorld(*lantern), when + ": lantern");
        math::Matrix inverse;
        math::Matrix::Invert(inverse, TreeWorld(*model));
        const auto& file = *model->GetFile();
        for (std::size_t slot = 0; slot < model->GetBones().size(); ++slot) {
            math::Matrix posed, want;
            math::Matrix::Multiply(posed, TreeWorld(*model->GetBones()[slot]), file.inverse_bind[slot]);
            math::Matrix::Multiply(want, inverse, posed);
            ExpectNear(model->palette[slot], want, when + ": palette " + std::to_string(slot));
        }
    }

    std::shared_ptr<Entity> holder;
    std::shared_ptr<Model> model;
    std::shared_ptr<FormulaAnimation> graph;
    std::shared_ptr<Entity> lantern;
};

TEST_F(BonePassTest, EveryFrameGivesTheTreeWalksMatricesWhileTheParentsMove) {
    ASSERT_EQ(model->GetAnimatedBones().size(), 8u);
    for (int frame = 1; frame <= 12; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        MoveParents(frame);
        model->Update(1.0f / 30);
        // Some frames nobody looks at the bones before the next pose.
        if (frame % 3 == 2)
            continue;
        CheckAll("posed", frame % 2 == 0);
        ASSERT_FALSE(HasFatalFailure());
    }
}

TEST_F(BonePassTest, AScriptsWritesBetweenFramesReachTheBonesBelowAndTheNextPalette) {
    for (int frame = 1; frame <= 6; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        MoveParents(frame);
        model->Update(1.0f / 30);
        CheckAll("posed", false);
        // A script turns the chest and moves the loose bone, then asks below them at once.
        Bone("chest")->SetRotation(Turn(math::Vector3(1, 0, 0), 0.5f * frame));
        Bone("loose")->SetPosition(math::Vector3(0, static_cast<float>(frame), 0));
        ExpectNear(lantern->GetWorldMatrix(), TreeWorld(*lantern), "lantern after the write");
        ExpectNear(Bone("head")->GetWorldMatrix(), TreeWorld(*Bone("head")), "head after the write");
        ExpectNear(Bone("loose")->GetWorldMatrix(), TreeWorld(*Bone("loose")), "loose after the write");
        // The holder moves again before anyone asks.
        holder->SetPosition(math::Vector3(0, 0, static_cast<float>(frame)));
        ExpectNear(Bone("hand")->GetWorldMatrix(), TreeWorld(*Bone("hand")), "hand after the holder moved");
        model->FillSurfaces();
        CheckAll("filled", true);
        ASSERT_FALSE(HasFatalFailure());
    }
}

TEST_F(BonePassTest, BonesThatLeaveTheSkeletonOrDropAParentsPartStillFollowTheTree) {
    // A plain entity beside the neck, flagged as the neck is: the ordinary walk's answer.
    auto probe = std::make_shared<Entity>("probe");
    Bone("chest")->AddChild(probe);
    probe->SetFlag(Entity::Flags::NoScale, true);
    for (int frame = 1; frame <= 8; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        MoveParents(frame);
        if (frame == 2)
            Bone("neck")->SetFlag(Entity::Flags::NoScale, true);
        if (frame == 4)
            Bone("neck")->SetFlag(Entity::Flags::NoScale, false);
        if (frame == 5)
            lantern->AddChild(Bone("head")->SharedFromThis());  // a bone below a non-bone
        if (frame == 7)
            Bone("neck")->AddChild(Bone("head")->SharedFromThis());  // and back
        model->Update(1.0f / 30);
        if (frame == 2 || frame == 3) {
            Entity* neck = Bone("neck");
            probe->SetPosition(neck->GetPosition());
            probe->SetRotation(neck->GetRotation());
            probe->SetScale(neck->GetScale());
            ExpectNear(neck->GetWorldMatrix(), probe->GetWorldMatrix(), "the flagged neck");
            math::Matrix want;
            Entity* head = Bone("head");
            ExpectNear(head->GetWorldMatrix(), math::Matrix::Multiply(want, neck->GetWorldMatrix(), head->GetLocalMatrix()),
                       "below the flagged neck");
            for (Entity* bone : {Bone("pelvis"), Bone("chest"), Bone("arm"), Bone("hand"), Bone("sword")})
                ExpectNear(bone->GetWorldMatrix(), TreeWorld(*bone), bone->GetId());
            ASSERT_FALSE(HasFatalFailure());
            continue;
        }
        CheckAll("posed", frame % 2 == 1);
        ASSERT_FALSE(HasFatalFailure());
    }
    // A bone the model's file made outlives the model as an ordinary entity.
    std::shared_ptr<Entity> kept = Bone("hand")->SharedFromThis();
    model->Detach();
    model.reset();
    EXPECT_EQ(kept->GetParent(), nullptr);
    kept->SetPosition(math::Vector3(3, 4, 5));
    ExpectNear(kept->GetWorldMatrix(), TreeWorld(*kept), "a bone without its model");
    ExpectNear(lantern->GetWorldMatrix(), TreeWorld(*lantern), "what hangs below it");
}

TEST_F(BonePassTest, TheLookAtTurnsFromThisFramesPoseWhetherOrNotTheBonesWereAskedBefore) {
    // A twin posed alike, standing where the model stands, whose bones nobody asks (reading
    // a rotation asks no matrix).
    auto twin = std::make_shared<Model>("twin", math::Vector3(), math::Quaternion(), math::Vector3(1, 1, 1),
                                        math::Color(), "models/rig.mdl", "", nullptr, 0);
    auto twin_graph = std::make_shared<FormulaAnimation>();
    twin_graph->bones = graph->bones;
    twin->SetAnimation(twin_graph);
    twin_graph->step = graph->step;
    auto target = std::make_shared<Entity>("target", math::Vector3(5, 3, 1));
    for (Model* m : {model.get(), twin.get()}) {
        m->SetSpine(std::vector<std::string>{"spine", "chest"});
        m->SpineLookAt(target, 120);
    }
    for (int frame = 1; frame <= 8; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        // Long steps: the look-at's weight, which rises with time, soon counts.
        model->Update(0.25f);
        twin->Update(0.25f);
        for (Entity* bone : Skeleton())
            bone->GetWorldMatrix();  // the model's bones are clean when its next pose begins
        for (const char* id : {"spine", "chest", "head"}) {
            const math::Quaternion a = Bone(id)->GetRotation(), b = twin->FindEntity(id)->GetRotation();
            EXPECT_NEAR(a.x, b.x, 1e-6f) << id;
            EXPECT_NEAR(a.y, b.y, 1e-6f) << id;
            EXPECT_NEAR(a.z, b.z, 1e-6f) << id;
            EXPECT_NEAR(a.w, b.w, 1e-6f) << id;
        }
    }
    for (const char* id : {"spine", "chest", "head"})
        ExpectNear(Bone(id)->GetWorldMatrix(), twin->FindEntity(id)->GetWorldMatrix(), id);
    EXPECT_GT(model->lookat_weight, 0.5f) << "the look-at took part";
}

}  // namespace
