// Animation files: the blocks, the packed rotations, the track numbering and the pose table
// resolved at load.
#include <gtest/gtest.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>
#include "ModelFixture.h"
#include "foundation/strings.h"
#include "motion/SequenceFile.h"

namespace {

using namespace test;
using client::io::LoadSequenceFile;
using client::io::SequenceFile;

// Three chained bones: hip is the root at (1,2,3) with stored id 7, knee is under hip at (0,0,1),
// and foot is under knee at (0,0,2) with rotation (0,0,0,1) and scale (2,2,2). The tests read
// these back as the bind pose.
Pack ThreeBones() {
    return Pack().Bone("hip", 7, -1, 1, 2, 3).Bone("knee", 0, 0, 0, 0, 1).Bone("foot", 0, 1, 0, 0, 2, 0, 0, 0, 1, 2, 2, 2);
}

class SequenceFileTest : public ModelFixture {
protected:
    // Replaces the resource manager before each load, so repeated loads under the default name
    // read the new blocks instead of returning the file cached by an earlier load.
    std::shared_ptr<SequenceFile> Load(std::vector<Block> children, const std::string& name = "anims/a.anm") {
        framework.resources = std::make_shared<Manager<IResource>>();
        files->Add(name, Node("ANIM", children).Write());
        return LoadSequenceFile(name);
    }
};

// Without FLAG or SIZE keys there are no tracks, and the rate keeps its default of 30. With three
// bones and SIZE 4 the table holds one entry per bone, shared by all four frames.
TEST_F(SequenceFileTest, WithoutFlagsOrKeysEveryFrameHoldsTheBindPose) {
    auto file = Load({Leaf("BONE", ThreeBones()), Int("SIZE", 4)});
    EXPECT_EQ(file->rate, 30);
    EXPECT_EQ(file->frames, 4);
    ASSERT_EQ(file->poses.size(), 3u) << "a bone without keys takes one entry for every frame";
    for (int f = 0; f < 4; ++f) {
        EXPECT_EQ(file->GetPose(0, f).position, math::Vector3(1, 2, 3));
        EXPECT_EQ(file->GetPose(2, f).scale, math::Vector3(2, 2, 2));
        EXPECT_EQ(file->GetPose(1, f).rotation, math::Quaternion(0, 0, 0, 1));
    }
    // The stored id 7 is replaced by the hash of the name.
    EXPECT_EQ(file->bones[0].key, static_cast<std::int32_t>(shared::HashString("hip")))
        << "the stored id gives way to the hash of the name";
    EXPECT_EQ(ErrorLines(), 0);
}

// The table holds what the file holds: a bone without keys takes one entry whatever the frame
// count, a keyed bone a row up to the last frame its keys reach and one entry of its bind pose
// for the frames after.
TEST_F(SequenceFileTest, ThePoseTableHoldsOnlyWhatTheKeysReach) {
    // With a single keyless bone the table stays at one entry even for 2^21 frames, and the last
    // frame still reads that entry.
    auto still = Load({Leaf("BONE", Pack().Bone("root", 0, -1, 1, 2, 3)), Int("SIZE", 1 << 21)});
    EXPECT_EQ(still->frames, 1 << 21);
    EXPECT_EQ(still->poses.size(), 1u) << "one bone without keys, 2^21 frames";
    EXPECT_EQ(still->GetPose(0, (1 << 21) - 1).position, math::Vector3(1, 2, 3));

    // Bone 0 moves in frames 0 and 1 of 5, bone 1 turns in all 5, bone 2 is still.
    auto partly = Load({Leaf("BONE", ThreeBones()), Int("SIZE", 5), Leaf("FLAG", Pack().U32(1).U32(2).U32(0)),
                        Leaf("POSN", Pack().F3(10, 0, 0).F3(20, 0, 0)),
                        Leaf("ROTF", Pack().F4(1, 0, 0, 0).F4(0, 1, 0, 0).F4(0, 0, 1, 0).F4(1, 0, 0, 0).F4(0, 1, 0, 0))});
    // Bone 0 takes its 2 keyed frames plus 1 bind entry for frames 2 to 4, bone 1 takes all 5
    // keyed frames, and bone 2 takes 1 entry: 3 + 5 + 1.
    EXPECT_EQ(partly->poses.size(), 3u + 5u + 1u);
    EXPECT_EQ(partly->GetPose(0, 1).position, math::Vector3(20, 0, 0));
    for (int f = 2; f < 5; ++f)
        EXPECT_EQ(partly->GetPose(0, f).position, math::Vector3(1, 2, 3)) << "frame " << f << ": past its keys";
    // The fifth ROTF key, (0,1,0,0), belongs to frame 4 of bone 1, the only rotation track.
    EXPECT_EQ(partly->GetPose(1, 4).rotation, math::Quaternion(0, 1, 0, 0));
    EXPECT_EQ(partly->GetPose(2, 4).scale, math::Vector3(2, 2, 2));
}

// Every spelling of one file shares one entry of the cache: the name the file system resolves
// it to. The spelling asked for first names the file, and each spelling is resolved once.
TEST_F(SequenceFileTest, EverySpellingOfOneFileLoadsItOnce) {
    // Resolve lowercases the name, prefixes "/game/" and counts each call, so all spellings
    // resolve to one cache key. Open lowercases as well, so every spelling finds the single stored
    // file.
    struct IgnoringCase : MemoryFileSystem {
        int resolves = 0;
        std::string Resolve(const std::string& name) override {
            ++resolves;
            std::string lower = name;
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return "/game/" + lower;
        }
        std::shared_ptr<IFile> Open(const std::string& name, bool raw) override {
            std::string lower = name;
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return MemoryFileSystem::Open(lower, raw);
        }
    };
    auto spelled = std::make_shared<IgnoringCase>();
    spelled->Add("anims/walk.anm", Node("ANIM", {Leaf("BONE", ThreeBones()), Int("SIZE", 2)}).Write());
    framework.file_system = spelled;
    framework.resources = std::make_shared<Manager<IResource>>();
    // Three spellings differ, giving three resolves; the repeated "anims/walk.anm" is answered
    // without resolving again. The file keeps the spelling of the first request as its name.
    auto first = LoadSequenceFile("Anims/Walk.anm");
    ASSERT_TRUE(first);
    EXPECT_EQ(LoadSequenceFile("anims/walk.anm"), first);
    EXPECT_EQ(LoadSequenceFile("ANIMS/WALK.ANM"), first);
    EXPECT_EQ(LoadSequenceFile("anims/walk.anm"), first);
    EXPECT_EQ(spelled->opens, 1) << "one file, read once";
    EXPECT_EQ(spelled->resolves, 3) << "a spelling met before is not resolved again";
    EXPECT_EQ(first->GetName(), "Anims/Walk.anm");
}

// The expected tracks show bit 1 as position, bit 2 as rotation and bit 4 as scale: 5 is position
// and scale, 2 is rotation, and 7 is all three. The extra 0x100 adds no track. Each kind numbers
// its tracks in bone order, so position gives bone 0 track 0 and bone 2 track 1.
TEST_F(SequenceFileTest, FlagWordsNumberTheTracksOfEachKind) {
    auto file = Load({Leaf("BONE", ThreeBones()), Leaf("FLAG", Pack().U32(5).U32(2).U32(7 | 0x100))});
    EXPECT_EQ(file->pcount, 2);
    EXPECT_EQ(file->rcount, 2);
    EXPECT_EQ(file->scount, 2);
    ASSERT_EQ(file->tracks.size(), 3u);
    const int expected[3][3] = {{0, -1, 0}, {-1, 0, -1}, {1, 1, 1}};
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(file->tracks[b].position, expected[b][0]) << b;
        EXPECT_EQ(file->tracks[b].rotation, expected[b][1]) << b;
        EXPECT_EQ(file->tracks[b].scale, expected[b][2]) << b;
    }
    // Without SIZE the frame count is 0, so even the keyless bones take no entry.
    EXPECT_TRUE(file->poses.empty()) << "no SIZE: no frames";
}

// Each frame holds one key for each track of that kind, and a component with no track comes from
// the bind pose. For example, bone 0 keeps the identity rotation and bone 1 keeps position
// (0,0,1).
TEST_F(SequenceFileTest, KeysAreFrameMajorAndFillOnlyTheTracksABoneHas) {
    // Bone 0 moves, bone 1 turns, bone 2 has no track; two frames.
    auto file = Load({Leaf("BONE", ThreeBones()), Int("SIZE", 2), Leaf("FLAG", Pack().U32(1).U32(2).U32(0)),
                      Leaf("POSN", Pack().F3(10, 0, 0).F3(20, 0, 0)),
                      Leaf("ROTF", Pack().F4(0, 0, 1, 0).F4(1, 0, 0, 0))});
    ASSERT_EQ(file->poses.size(), 5u) << "two frames of each keyed bone, one entry of the still one";
    EXPECT_EQ(file->GetPose(0, 0).position, math::Vector3(10, 0, 0));
    EXPECT_EQ(file->GetPose(0, 1).position, math::Vector3(20, 0, 0));
    EXPECT_EQ(file->GetPose(0, 1).rotation, math::Quaternion(0, 0, 0, 1));
    EXPECT_EQ(file->GetPose(1, 0).rotation, math::Quaternion(0, 0, 1, 0));
    EXPECT_EQ(file->GetPose(1, 1).rotation, math::Quaternion(1, 0, 0, 0));
    EXPECT_EQ(file->GetPose(1, 1).position, math::Vector3(0, 0, 1));
    EXPECT_EQ(file->GetPose(2, 1).position, math::Vector3(0, 0, 2));
    EXPECT_EQ(file->GetPose(2, 1).scale, math::Vector3(2, 2, 2));
    EXPECT_EQ(ErrorLines(), 0);
}

// ROTN stores x, y, z as int16 values multiplied by 1/32767, and w is rebuilt as sqrt(1 - x² - y²
// - z²), or 0 once the squared length reaches 1. For 16384 that gives x ≈ 0.50002 and w ≈ 0.866.
TEST_F(SequenceFileTest, PackedRotationsScaleBy1Over32767AndRebuildW) {
    struct Case {
        std::int16_t x, y, z;
        float qx, qy, qz, qw;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 1},
        {32767, 0, 0, 1, 0, 0, 0},          // squared length 1: w = 0
        {-32767, -32767, 0, -1, -1, 0, 0},  // more than 1: w = 0
        {16384, 0, 0, 16384.0f / 32767.0f, 0, 0, std::sqrt(1 - (16384.0f / 32767.0f) * (16384.0f / 32767.0f))},
    };
    for (const Case& c : cases) {
        auto file = Load({Leaf("ROTN", Pack().I16(c.x).I16(c.y).I16(c.z))});
        ASSERT_EQ(file->rotations.size(), 1u);
        const math::Quaternion& q = file->rotations[0];
        EXPECT_FLOAT_EQ(q.x, c.qx);
        EXPECT_FLOAT_EQ(q.y, c.qy);
        EXPECT_FLOAT_EQ(q.z, c.qz);
        EXPECT_NEAR(q.w, c.qw, 1e-6f);
    }
    // Pins the factor as a multiplication by the float reciprocal, which is exactly 3.0518509e-05f
    // for one step.
    EXPECT_EQ(static_cast<float>(std::int16_t(1)) * (1.0f / 32767.0f), 3.0518509e-05f);
}

// ROTF and ROTN both fill the one rotation list, and the later block replaces the earlier. ROTF
// reads whole 16-byte quaternions: 15 bytes give none, and 40 bytes give two with 8 bytes left
// over. A POSN of 11 bytes is shorter than one 12-byte key, so the positions from the first block
// stay.
TEST_F(SequenceFileTest, ALaterRotationBlockWinsAndShortBlocksChangeNothing) {
    auto packed_last = Load({Leaf("ROTF", Pack().F4(0, 1, 0, 0)), Leaf("ROTN", Pack().I16(32767).I16(0).I16(0))});
    EXPECT_EQ(packed_last->rotations.at(0), math::Quaternion(1, 0, 0, 0));
    auto full_last = Load({Leaf("ROTN", Pack().I16(32767).I16(0).I16(0)), Leaf("ROTF", Pack().F4(0, 1, 0, 0))});
    EXPECT_EQ(full_last->rotations.at(0), math::Quaternion(0, 1, 0, 0));

    auto fifteen = Load({Leaf("ROTF", Pack().Text("", 15))});
    EXPECT_TRUE(fifteen->rotations.empty());
    auto forty = Load({Leaf("ROTF", Pack().F4(0, 0, 0, 1).F4(0, 0, 0, 1).Text("", 8))});
    EXPECT_EQ(forty->rotations.size(), 2u);
    auto kept = Load({Leaf("POSN", Pack().F3(1, 1, 1)), Leaf("POSN", Pack().Text("", 11))});
    EXPECT_EQ(kept->positions.size(), 1u);
}

// A 2-byte block is read as int16 and a 4-byte block as int32. A 3-byte RATE leaves -1 rather than
// the default of 30, and unknown tags leave rate 30 with 0 frames. The three keyless bones take
// one entry each only when there is at least one frame.
TEST_F(SequenceFileTest, RateAndSizeAreTwoOrFourByteIntegers) {
    struct Case {
        Block rate, size;
        int expected_rate, expected_frames;
    } cases[] = {
        {Leaf("RATE", Pack().I16(24)), Leaf("SIZE", Pack().I16(3)), 24, 3},
        {Int("RATE", 60), Int("SIZE", 1), 60, 1},
        {Leaf("RATE", Pack().Text("", 3)), Int("SIZE", 0), -1, 0},
        {Leaf("XXXX", Pack().I16(5)), Leaf("XXXX", Pack().I16(5)), 30, 0},
    };
    for (const Case& c : cases) {
        auto file = Load({Leaf("BONE", ThreeBones()), c.rate, c.size});
        EXPECT_EQ(file->rate, c.expected_rate);
        EXPECT_EQ(file->frames, c.expected_frames);
        EXPECT_EQ(file->poses.size(), static_cast<std::size_t>(3 * std::min(c.expected_frames, 1)));
        EXPECT_EQ(file->IsSingleFrame(), c.expected_frames == 1);
    }
}

// A file with a MODL root is logged at level 2 and still returns a cached file with no bones, 0
// frames and rate 30. A missing file throws. A resource under the name that is not an animation
// gives null and logs the same message.
TEST_F(SequenceFileTest, AModelFileIsNotAnAnimation) {
    files->Add("models/hero.mdl", Node("MODL", {Leaf("BONE", ThreeBones())}).Write());
    auto file = LoadSequenceFile("models/hero.mdl");
    ASSERT_TRUE(file);
    EXPECT_TRUE(framework.Logged(2, "models/hero.mdl is not a animation file"));
    EXPECT_TRUE(file->bones.empty());
    EXPECT_EQ(file->frames, 0);
    EXPECT_EQ(file->rate, 30);
    EXPECT_EQ(LoadSequenceFile("models/hero.mdl"), file) << "cached once";

    EXPECT_THROW(LoadSequenceFile("anims/none.anm"), std::runtime_error);
    (*framework.resources)["anims/other.anm"] = std::make_shared<shared::Resource>("anims/other.anm");
    EXPECT_FALSE(LoadSequenceFile("anims/other.anm"));
    EXPECT_TRUE(framework.Logged(2, "anims/other.anm is not a animation file"));
}

}  // namespace
