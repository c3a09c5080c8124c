// Damaged and hostile model and animation files: every index the format leaves open is checked,
// truncated blocks throw the block file's error, nothing is read outside its array and a small
// file never makes the reader allocate much. Also built with AddressSanitizer and
// UndefinedBehaviorSanitizer (the "sanitized." tests).
#include <gtest/gtest.h>
#include <functional>
#include <stdexcept>
#include "ModelFixture.h"
#include "foundation/strings.h"
#include "motion/SequenceFile.h"

namespace {

using namespace test;
using client::io::ModelFile;
using client::io::SequenceFile;

// A 16-byte vertex with zero UVs whose weights run from record first for count records.
Pack Vertex(std::int32_t first, std::int32_t count) { return Pack().F32(0).F32(0).I32(first).I32(count); }
// A weight at (1, 0, 0) with normal (0, 0, 1), so a kept weight's baked position shows its bone's
// move.
Pack Weight(std::int32_t bone, float w) { return Pack().F3(1, 0, 0).F3(0, 0, 1).I32(bone).F32(w); }
Block Skin() { return Node("TXTR", {Text("NAME", "skin")}); }
Block Mesh(std::initializer_list<Block> children) { return Node("GEOM", {Node("MESH", children)}); }
// Bone b (key 1) is a child of a and moved (0, 1, 0). Since a sits at the origin, bind[1] takes
// (1, 0, 0) to (1, 1, 0).
Pack TwoBones() { return Pack().Bone("a", 0, -1).Bone("b", 1, 0, 0, 1, 0); }

// n root bones, with bone i moved to (i, 0, 0).
Pack ManyBones(int n) {
    Pack p;
    for (int i = 0; i < n; ++i)
        p.Bone("b" + std::to_string(i), i, -1, static_cast<float>(i), 0, 0);
    return p;
}

struct ModelCase {
    const char* what;
    Bytes file;
    // Each case names the damage, holds the file bytes, gives the expected level-2 log text and
    // checks the loaded result.
    const char* logged;  // a level-2 line containing this; null: no line at all
    std::function<void(const ModelFile&)> check;
};

// Removes cut bytes from the end; cut must not exceed b.size().
Bytes Truncated(Bytes b, std::size_t cut) {
    b.resize(b.size() - cut);
    return b;
}

TEST_F(ModelFixture, HostileModelFilesAreReadSafely) {
    const char* left_out = "has invalid data, left out";
    // A bone record built by hand: 32 name bytes with no terminator, key 0, parent -1, zero move,
    // identity rotation and unit scale, 80 bytes in all.
    Bytes name32 = Node("MODL", {Leaf("BONE", Pack().Text(std::string(32, 'n'), 32).I32(0).I32(-1).F3(0, 0, 0)
                                                  .F4(0, 0, 0, 1).F3(1, 1, 1))}).Write();
    // Each case breaks one index or count. The lowest first weight is spelled -2147483647 - 1
    // because 2147483648 does not fit an int, so negating that literal would not give an int32.
    const ModelCase cases[] = {
        {"material index past the materials read so far",
         Node("MODL", {Skin(), Mesh({Int("TXID", 1)})}).Write(), left_out,
         [](const ModelFile& f) { EXPECT_FALSE(f.meshes.at(0).material); }},
        {"material index read before any TXTR", Node("MODL", {Mesh({Int("TXID", 0)}), Skin()}).Write(), left_out,
         [](const ModelFile& f) { EXPECT_FALSE(f.meshes.at(0).material); }},
        {"negative material index", Node("MODL", {Skin(), Mesh({Int("TXID", -1)})}).Write(), left_out,
         [](const ModelFile& f) { EXPECT_FALSE(f.meshes.at(0).material); }},
        {"material index of two bytes", Node("MODL", {Skin(), Mesh({Leaf("TXID", Pack().I16(0))})}).Write(), left_out,
         [](const ModelFile& f) { EXPECT_FALSE(f.meshes.at(0).material); }},
        {"weight run past the weights",
         Node("MODL", {Leaf("BONE", TwoBones()), Mesh({Leaf("WGHT", Weight(1, 0.5f)), Leaf("VRTX", Vertex(0, 3))})}).Write(),
         left_out,
         [](const ModelFile& f) {
             // Vertex 0 asks for three weights but only one exists. The one valid record is still
             // used: y = 0.5 × 1 from bind[1], and the bone byte is 3.
             const vertex_t v = ModelFixture::Baked(f.meshes.at(0)).at(0);
             EXPECT_EQ(v.weights.x, 0.5f);
             EXPECT_EQ(v.weights.y, 0.0f);
             EXPECT_EQ(v.bones[0], 3);
             EXPECT_EQ(v.position.y, 0.5f);
         }},
        {"negative first weight",
         Node("MODL", {Leaf("BONE", TwoBones()), Mesh({Leaf("WGHT", Weight(1, 1)), Leaf("VRTX", Vertex(-2147483647 - 1, 4))})}).Write(),
         left_out, [](const ModelFile& f) { EXPECT_EQ(ModelFixture::Baked(f.meshes.at(0)).at(0).weights.x, 0.0f); }},
        {"first weight near the top of the range",
         Node("MODL", {Leaf("BONE", TwoBones()), Mesh({Leaf("WGHT", Weight(1, 1)), Leaf("VRTX", Vertex(2147483647, 4))})}).Write(),
         left_out, [](const ModelFile& f) { EXPECT_EQ(ModelFixture::Baked(f.meshes.at(0)).at(0).weights.x, 0.0f); }},
        {"negative weight count",
         Node("MODL", {Leaf("BONE", TwoBones()), Mesh({Leaf("WGHT", Weight(1, 1)), Leaf("VRTX", Vertex(0, -5))})}).Write(),
         nullptr, [](const ModelFile& f) { EXPECT_EQ(ModelFixture::Baked(f.meshes.at(0)).at(0).weights.x, 0.0f); }},
        {"weight on a bone past the bones",
         Node("MODL", {Leaf("BONE", TwoBones()), Mesh({Leaf("WGHT", Weight(2, 1)), Leaf("VRTX", Vertex(0, 1))})}).Write(),
         left_out,
         [](const ModelFile& f) {
             // A weight on bone 2 when there are only two bones is dropped entirely: the weight is
             // 0 and the bone byte is 0.
             const vertex_t v = ModelFixture::Baked(f.meshes.at(0)).at(0);
             EXPECT_EQ(v.weights.x, 0.0f);
             EXPECT_EQ(v.bones[0], 0);
         }},
        {"weight on a negative bone",
         Node("MODL", {Leaf("BONE", TwoBones()), Mesh({Leaf("WGHT", Weight(-1, 1)), Leaf("VRTX", Vertex(0, 1))})}).Write(),
         left_out, [](const ModelFile& f) { EXPECT_EQ(ModelFixture::Baked(f.meshes.at(0)).at(0).weights.x, 0.0f); }},
        {"weight on bone 64 of 70: the palette holds 64",
         Node("MODL", {Leaf("BONE", ManyBones(70)),
                       Mesh({Leaf("WGHT", Weight(64, 1).Raw(Weight(63, 1))), Leaf("VRTX", Vertex(0, 2))})}).Write(),
         left_out,
         [](const ModelFile& f) {
             // The palette holds 64 bones, so bone 64 is dropped from slot 0 while bone 63 stays
             // in slot 1 as 63 × 3 = 189. The bone list still keeps all 70 bones.
             const vertex_t v = ModelFixture::Baked(f.meshes.at(0)).at(0);
             EXPECT_EQ(v.weights.x, 0.0f);
             EXPECT_EQ(v.weights.y, 1.0f);
             EXPECT_EQ(v.bones[1], 189);
             EXPECT_EQ(f.bones.size(), 70u);
         }},
        {"triangle past the vertices",
         Node("MODL", {Mesh({Leaf("VRTX", Vertex(0, 0).Raw(Vertex(0, 0))), Leaf("FACE", Pack().U16(0).U16(1).U16(0).U16(0).U16(2).U16(1))})}).Write(),
         left_out,
         [](const ModelFile& f) {
             // An index of 2 with only two vertices drops every triangle, including the valid
             // first one. No index buffer is made, but the vertex buffer still is.
             EXPECT_TRUE(f.meshes.at(0).triangles.empty());
             EXPECT_FALSE(f.meshes.at(0).index_buffer);
             EXPECT_TRUE(f.meshes.at(0).vertex_buffer);
         }},
        {"parent after the bone",
         Node("MODL", {Leaf("BONE", Pack().Bone("a", 0, 1, 5, 0, 0).Bone("b", 1, -1, 0, 7, 0))}).Write(), left_out,
         [](const ModelFile& f) { EXPECT_EQ(f.bind.at(0).GetTranslation(), math::Vector3(5, 0, 0)); }},
        {"parent is the bone itself",
         Node("MODL", {Leaf("BONE", Pack().Bone("a", 0, 0, 5, 0, 0))}).Write(), left_out,
         [](const ModelFile& f) { EXPECT_EQ(f.bind.at(0).GetTranslation(), math::Vector3(5, 0, 0)); }},
        {"parent far outside", Node("MODL", {Leaf("BONE", Pack().Bone("a", 0, -7, 5, 0, 0).Bone("b", 1, 1000000, 0, 1, 0))}).Write(),
         left_out, [](const ModelFile& f) { EXPECT_EQ(f.bind.at(1).GetTranslation(), math::Vector3(0, 1, 0)); }},
        {"bone name of 32 bytes without NUL", name32, nullptr,
         [](const ModelFile& f) { EXPECT_EQ(f.bones.at(0).GetName(), std::string(32, 'n')); }},
        {"more vertices than 16-bit indices reach",
         Node("MODL", {Mesh({Leaf("VRTX", Pack().Text("", 16 * 65537)), Leaf("FACE", Pack().U16(0).U16(1).U16(2))})}).Write(),
         left_out,
         [](const ModelFile& f) {
             // 65 537 records of 16 bytes exceed the 65 536 vertices a 16-bit index reaches. The
             // vertices are cleared and no buffer is built, even though the FACE indices are in
             // range.
             EXPECT_TRUE(f.meshes.at(0).vertices.empty());
             EXPECT_FALSE(f.meshes.at(0).vertex_buffer);
         }},
        {"blocks of every kind nested where they mean nothing",
         Node("MODL", {Node("BONE", {Leaf("BONE", TwoBones())}), Leaf("GEOM", Pack().I32(1)), Node("TXTR", {}),
                       Node("GEOM", {Node("MESH", {Node("VRTX", {}), Node("FACE", {}), Node("TXID", {})})})}).Write(),
         left_out,
         [](const ModelFile& f) {
             // A BONE node instead of a leaf gives no bones. A TXTR node without a NAME still
             // takes a material slot, left null, and a MESH whose children are all nodes still
             // yields a mesh.
             EXPECT_TRUE(f.bones.empty());
             EXPECT_EQ(f.materials.size(), 1u);
             EXPECT_FALSE(f.materials[0]);
             EXPECT_EQ(f.meshes.size(), 1u);
         }},
    };
    // Each case is loaded through the fixture's ReadEach under the single name models/bad.mdl.
    ReadEach(cases, "models/bad.mdl", [](const std::string& name) { return client::io::LoadModelFile(name); });
}

struct AnimCase {
    const char* what;
    Bytes file;
    const char* logged;
    // Same shape as ModelCase, checked against a SequenceFile.
    std::function<void(const SequenceFile&)> check;
};

// Both bones carry key 0. a is a root at (1, 0, 0) and b is a child of a at (0, 2, 0); these are
// the rest values a pose falls back to.
Pack AnimBones() { return Pack().Bone("a", 0, -1, 1, 0, 0).Bone("b", 0, 0, 0, 2, 0); }

TEST_F(ModelFixture, HostileAnimationFilesAreReadSafely) {
    const char* left_out = "has invalid data, left out";
    const AnimCase cases[] = {
        {"no frames", Node("ANIM", {Leaf("BONE", AnimBones()), Leaf("FLAG", Pack().U32(1).U32(1))}).Write(), nullptr,
         [](const SequenceFile& f) {
             // With no SIZE block, frames stays 0 and nothing is stored, and there is no log.
             EXPECT_EQ(f.frames, 0);
             EXPECT_TRUE(f.poses.empty());
         }},
        {"a frame count of 0", Node("ANIM", {Leaf("BONE", AnimBones()), Int("SIZE", 0)}).Write(), nullptr,
         [](const SequenceFile& f) { EXPECT_TRUE(f.poses.empty()); }},
        {"a negative frame count", Node("ANIM", {Leaf("BONE", AnimBones()), Int("SIZE", -3)}).Write(), left_out,
         [](const SequenceFile& f) {
             // A negative frame count is logged and read as 0.
             EXPECT_EQ(f.frames, 0);
             EXPECT_TRUE(f.poses.empty());
         }},
        {"a one-byte frame count", Node("ANIM", {Leaf("BONE", AnimBones()), Leaf("SIZE", Pack().Text("x", 1))}).Write(),
         left_out, [](const SequenceFile& f) { EXPECT_EQ(f.frames, 0); }},
        {"a pose table past the cap",
         Node("ANIM", {Leaf("BONE", AnimBones()), Int("SIZE", 2147483647)}).Write(), left_out,
         [](const SequenceFile& f) {
             // INT_MAX frames for two bones passes the pose cap. The count is refused before
             // anything is reserved, so poses has no capacity.
             EXPECT_EQ(f.frames, 0);
             EXPECT_TRUE(f.poses.empty());
             EXPECT_EQ(f.poses.capacity(), 0u);
         }},
        {"fewer flag words than bones",
         Node("ANIM", {Leaf("BONE", AnimBones()), Int("SIZE", 2), Leaf("FLAG", Pack().U32(1)),
                       Leaf("POSN", Pack().F3(9, 9, 9).F3(8, 8, 8))}).Write(),
         left_out,
         [](const SequenceFile& f) {
             // With one flag word for two bones, bone 0 still animates and takes the second POSN
             // key at frame 1. Bone 1 keeps its rest position (0, 2, 0).
             EXPECT_EQ(f.GetPose(0, 1).position, math::Vector3(8, 8, 8));
             EXPECT_EQ(f.GetPose(1, 1).position, math::Vector3(0, 2, 0));
         }},
        {"keys shorter than frames times tracks",
         Node("ANIM", {Leaf("BONE", AnimBones()), Int("SIZE", 3), Leaf("FLAG", Pack().U32(3).U32(3)),
                       Leaf("POSN", Pack().F3(9, 9, 9)), Leaf("ROTF", Pack().F4(1, 0, 0, 0).F4(0, 1, 0, 0).F4(0, 0, 1, 0))}).Write(),
         left_out,
         [](const SequenceFile& f) {
             // One POSN key and three ROTF keys fall short of two tracks over three frames. Keys
             // that exist are used: GetPose(0, 1) takes the third rotation key. Where no key
             // exists, the rest value is kept, such as b's position (0, 2, 0) and its identity
             // rotation.
             EXPECT_EQ(f.GetPose(0, 0).position, math::Vector3(9, 9, 9));
             EXPECT_EQ(f.GetPose(1, 0).position, math::Vector3(0, 2, 0));
             EXPECT_EQ(f.GetPose(0, 1).rotation, math::Quaternion(0, 0, 1, 0));
             EXPECT_EQ(f.GetPose(1, 2).rotation, math::Quaternion(0, 0, 0, 1));
         }},
        {"a flag block under four bytes clears the flags and tracks",
         Node("ANIM", {Leaf("BONE", AnimBones()), Int("SIZE", 1), Leaf("FLAG", Pack().U32(1).U32(1)),
                       Leaf("FLAG", Pack().I16(1)), Leaf("POSN", Pack().F3(9, 9, 9).F3(9, 9, 9))}).Write(),
         nullptr,
         [](const SequenceFile& f) {
             // The later 2-byte FLAG block resets flags, tracks and pcount without a log. The
             // earlier flags are lost, and bone 0 shows its rest position (1, 0, 0).
             EXPECT_TRUE(f.flags.empty());
             EXPECT_TRUE(f.tracks.empty());
             EXPECT_EQ(f.pcount, 0);
             EXPECT_EQ(f.GetPose(0, 0).position, math::Vector3(1, 0, 0));
         }},
        {"parents that are not earlier bones become roots",
         Node("ANIM", {Leaf("BONE", Pack().Bone("a", 0, 1).Bone("b", 0, 0).Bone("c", 0, 2).Bone("d", 0, -9).Bone("e", 0, 99))}).Write(),
         left_out,
         [](const SequenceFile& f) {
             // Parents 1 (a later bone), 2 (the bone itself), -9 and 99 all become -1; only b's
             // parent 0 is kept.
             const int parents[] = {-1, 0, -1, -1, -1};
             for (int b = 0; b < 5; ++b)
                 EXPECT_EQ(f.bones.at(b).parent, parents[b]) << b;
         }},
        {"no bones and the largest frame count", Node("ANIM", {Int("RATE", 30), Int("SIZE", 2147483647)}).Write(),
         left_out,
         [](const SequenceFile& f) {
             // Without bones there are no poses to store, yet a count this large is still refused
             // and logged.
             EXPECT_EQ(f.frames, 0);
             EXPECT_TRUE(f.poses.empty());
         }},
        {"no bones and a hundred million frames", Node("ANIM", {Int("SIZE", 100000000)}).Write(), left_out,
         [](const SequenceFile& f) { EXPECT_EQ(f.frames, 0); }},
        {"no bones and as many frames as a pose table may hold",
         Node("ANIM", {Int("SIZE", static_cast<std::int32_t>(SequenceFile::kMaxPoses))}).Write(), nullptr,
         [](const SequenceFile& f) {
             // Exactly kMaxPoses frames with no bones is kept as the frame count, with no log and
             // no poses.
             EXPECT_EQ(f.frames, SequenceFile::kMaxPoses);
             EXPECT_TRUE(f.poses.empty());
         }},
        {"bone name of 32 bytes without NUL",
         Node("ANIM", {Leaf("BONE", Pack().Text(std::string(32, 'q'), 32).I32(0).I32(-1).F3(0, 0, 0).F4(0, 0, 0, 1).F3(1, 1, 1))}).Write(),
         nullptr,
         [](const SequenceFile& f) {
             // The record's key field is 0, but the expected key is the HashString of all 32 name
             // bytes, so the name is read in full without a terminator.
             EXPECT_EQ(f.bones.at(0).key, static_cast<std::int32_t>(shared::HashString(std::string(32, 'q').c_str())));
         }},
    };
    // Each case is loaded through ReadEach under the single name anims/bad.anm.
    ReadEach(cases, "anims/bad.anm", [](const std::string& name) { return client::io::LoadSequenceFile(name); });
}

// A file the fuzzer found: 330 bytes whose bones sit in a block of another tag ("BONA"), with
// a frame count of 536 872 451. Read and walked frame by frame as a player would, it once took
// 19 seconds; its count is refused for want of anything to back it.
TEST_F(ModelFixture, AFewHundredBytesClaimingHalfABillionFramesAreRefused) {
    // BONA is not BONE, so no bones are read, and the FLAG, ROTN, POSN and SCAL keys have no bones
    // to belong to.
    const Bytes file = Node("ANIM", {Leaf("BONA", Pack().Bone("root", 0, -1).Bone("arm", 0, 0, 0, 1, 0)),
                                     Int("RATE", 10782), Int("SIZE", 536872451), Leaf("FLAG", Pack().U32(5).U32(2)),
                                     Leaf("ROTN", Pack().I16(0).I16(774).I16(0).I16(2856).I16(0).I16(0)
                                                      .I16(0).I16(5690).I16(0)),
                                     Leaf("POSN", Pack().F3(0, 0, 1).F3(0, 0, 1.1f).F3(0, 0, 1.2f)),
                                     Leaf("SCAL", Pack().F3(1, 1, 1).F3(1, 1, 1).F3(1, 1, 1))})
                           .Write();
    // Pins the built file to the size of the file that was found.
    ASSERT_EQ(file.size(), 330u);
    files->Add("anims/huge.anm", file);
    // A fresh resource manager, so no earlier load of this name is returned.
    framework.resources = std::make_shared<Manager<IResource>>();
    std::shared_ptr<SequenceFile> anim = client::io::LoadSequenceFile("anims/huge.anm");
    ASSERT_TRUE(anim);
    EXPECT_TRUE(anim->bones.empty());
    // RATE is kept as written; only the SIZE count is refused.
    EXPECT_EQ(anim->rate, 10782);
    EXPECT_EQ(anim->frames, 0) << "a count with nothing behind it";
    EXPECT_TRUE(anim->poses.empty());
    EXPECT_TRUE(framework.Logged(2, "Animation file anims/huge.anm has invalid data, left out: "));
}

TEST_F(ModelFixture, TruncatedFilesThrowTheBlockFilesError) {
    const Bytes model = Node("MODL", {Leaf("BONE", TwoBones()), Skin(), Mesh({Leaf("VRTX", Vertex(0, 0))})}).Write();
    const Bytes anim = Node("ANIM", {Leaf("BONE", AnimBones()), Int("SIZE", 1)}).Write();
    // Cuts 1 byte, 9 bytes and all but four bytes from the model. Each cut must throw the block
    // file's error naming the path and leave no cache entry behind.
    for (std::size_t cut : {std::size_t(1), std::size_t(9), model.size() - 4}) {
        files->Add("models/cut.mdl", Truncated(model, cut));
        framework.resources = std::make_shared<Manager<IResource>>();
        try {
            client::io::LoadModelFile("models/cut.mdl");
            ADD_FAILURE() << "no exception at " << cut;
        } catch (const std::runtime_error& e) {
            // rfind from position 0 can only match at the start, so this checks that the message
            // begins with the prefix.
            EXPECT_EQ(std::string(e.what()).rfind("Corrupt block file models/cut.mdl: ", 0), 0u) << e.what();
        }
        EXPECT_FALSE(framework.resources->Contains("models/cut.mdl"));
    }
    // The animation is cut by 1 byte, 5 bytes and all but three bytes, and each cut throws the
    // same prefixed error.
    for (std::size_t cut : {std::size_t(1), std::size_t(5), anim.size() - 3}) {
        files->Add("anims/cut.anm", Truncated(anim, cut));
        framework.resources = std::make_shared<Manager<IResource>>();
        try {
            client::io::LoadSequenceFile("anims/cut.anm");
            ADD_FAILURE() << "no exception at " << cut;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Corrupt block file anims/cut.anm: ", 0), 0u) << e.what();
        }
    }
}

}  // namespace
