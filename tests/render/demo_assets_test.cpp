// The demo character as the build writes it into its game folder: the model and both
// animations load without a log line, and every animation bone merges into a model bone.
#include <gtest/gtest.h>
#include <fstream>
#include <iterator>
#include "ModelFixture.h"
#include "motion/SequenceFile.h"
#include "render/Model.h"

namespace {

// Poses nothing and keeps no skeleton: it only records, on Bind, the index MergeBone returns for
// each of its bones, in the order the bones were given. A null skeleton leaves merged empty.
class SkeletonProbe : public IAnimation {
public:
    explicit SkeletonProbe(std::vector<bone_t> bones_) : bones(std::move(bones_)) {}
    std::vector<bone_t> bones;
    std::vector<int> merged;
    void Animate(float, float) override {}
    void Bind(ISkeleton* s) override {
        // Clearing first keeps a second Bind from appending to the list of an earlier one.
        merged.clear();
        if (s)
            for (const bone_t& b : bones)
                merged.push_back(s->MergeBone(b));
    }
    ISkeleton* GetSkeleton() override { return nullptr; }
    std::string GetId() override { return "probe"; }
    bool GetBonePose(int, bone_pose_t&, bool) override { return false; }
    void UpdateProps(IClientScene*, const math::Matrix&, float) override {}
    std::string GetEmotion() override { return ""; }
};

class DemoAssetsTest : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        // Each asset is copied byte for byte from the build's game folder into the fixture's
        // files. A fatal failure here ends SetUp at the first missing name, so the test body does
        // not run.
        for (const char* name : {"models/hero.mdl", "anims/hero_idle.anm", "anims/hero_walk.anm",
                                 "anims/hero_wave.anm", "anims/hero_idle_walk.anm", "models/lantern.mdl",
                                 "materials/materials.xml"}) {
            std::ifstream in(std::string(LM_BUILD_DIR) + "/game/" + name, std::ios::binary);
            ASSERT_TRUE(in) << name << " is missing from the build's game folder";
            // The default-constructed iterator `{}` is the end of the stream, so this reads the
            // whole file unformatted.
            files->Add(name, std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {}));
        }
    }
};

TEST_F(DemoAssetsTest, TheCharacterAndItsAnimationsLoadCleanlyAndMergeIntoTheModel) {
    auto model = std::make_shared<client::Model>("hero", math::Vector3(), math::Quaternion(),
                                                 math::Vector3(1, 1, 1), math::Color(), "models/hero.mdl",
                                                 "", nullptr, -1);
    const auto& file = *model->GetFile();
    EXPECT_EQ(file.bones.size(), 8u);
    ASSERT_EQ(file.meshes.size(), 1u);
    ASSERT_TRUE(file.meshes[0].material);
    EXPECT_EQ(file.meshes[0].material->name, "models/hero/skin");
    EXPECT_GT(file.meshes[0].triangles.size(), 100u);
    EXPECT_TRUE(file.meshes[0].vertex_buffer);
    // Every baked vertex must leave its fourth weight at zero.
    for (const vertex_t& v : Baked(file.meshes[0]))
        EXPECT_EQ(v.weights.w, 0.0f) << "never a fourth weight";

    for (const char* name : {"anims/hero_idle.anm", "anims/hero_walk.anm", "anims/hero_wave.anm",
                             "anims/hero_idle_walk.anm"}) {
        SCOPED_TRACE(name);
        std::shared_ptr<client::io::SequenceFile> anim = client::io::LoadSequenceFile(name);
        ASSERT_TRUE(anim);
        EXPECT_GT(anim->frames, 1);
        // A file may hold fewer poses than frames times bones, never more.
        EXPECT_LE(anim->poses.size(), static_cast<std::size_t>(anim->frames) * anim->bones.size());
        EXPECT_EQ(anim->rows.size(), anim->bones.size());
        auto probe = std::make_shared<SkeletonProbe>(anim->bones);
        // Setting the animation binds the probe, so merged is filled by the time SetAnimation
        // returns.
        model->SetAnimation(probe);
        ASSERT_EQ(probe->merged.size(), anim->bones.size());
        // An index from 0 to 7 names one of the file's eight bones, so no animation bone needed a
        // new one.
        for (int index : probe->merged) {
            EXPECT_GE(index, 0);
            EXPECT_LT(index, 8) << "an animation bone without a model bone";
        }
        EXPECT_EQ(model->GetChildren().size(), 1u) << "no bone was added to the model";
    }
    std::shared_ptr<client::io::ModelFile> lantern = client::io::LoadModelFile("models/lantern.mdl");
    EXPECT_EQ(lantern->bones.size(), 1u);
    EXPECT_EQ(lantern->meshes.at(0).material->name, "models/lantern/glass");
    // Any line the framework logged during loading fails the test, whatever its level.
    for (const auto& line : framework.lines)
        ADD_FAILURE() << "logged: " << line.text;
}

}  // namespace
