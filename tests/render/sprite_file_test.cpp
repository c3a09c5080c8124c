// Sprite files: the block tree at the end of any file, animations and frames as stored.
#include <gtest/gtest.h>
#include "SpriteFixture.h"
#include "render/SpriteFile.h"

namespace {

using namespace test;
using namespace sprites_test;
using client::io::SpriteFile;

// Adds nothing to SpriteFixture; the file store, the framework and ErrorLines all come from there.
class SpriteFileTest : public SpriteFixture {};

// The tree must be found from the end of the file, whatever bytes come before it and however long
// the tree is.
TEST_F(SpriteFileTest, ReadsTheTreeBehindAnyBytes) {
    // A few image bytes, then a 40-byte tree, the value 40 and "SPRT".
    const Block tree = Node("SPRT", {Node("ANIM", {Text("NAME", "spin"), Leaf("RATE", Pack().I32(12)),
                                                  Node("FRAM", {Leaf("SIZE", Pack().I32(16).I32(17))})})});

    const Block small = Node("SPRT", {Node("ANIM", {Text("NAME", "spin"), Leaf("RATE", Pack().I32(12))})});
    // This checks the layout the comment above relies on. If the block encoding changes, the
    // trailer is no longer 40 bytes, and the expectations below would fail for a different reason.
    ASSERT_EQ(small.Write().size(), 40u);
    // The prefixes of seven and two bytes are not an image, so nothing in them can help locate the
    // tree.
    files->Add("a.tga", WithTrailer(Bytes{1, 2, 3, 4, 5, 6, 7}, small));
    files->Add("b.tga", WithTrailer(Bytes{9, 9}, tree));
    SpriteFile a("a.tga");
    EXPECT_TRUE(a.valid);
    ASSERT_NE(a.default_animation, nullptr);
    EXPECT_EQ(a.default_animation->name, "spin");
    EXPECT_EQ(a.default_animation->rate, 12);
    // An ANIM with no FRAM block still gives an animation, with an empty frame list.
    EXPECT_TRUE(a.default_animation->frames.empty());
    SpriteFile b("b.tga");
    ASSERT_EQ(b.Find("spin")->frames.size(), 1u);
    EXPECT_EQ(b.Find("spin")->frames[0].size.width, 16);
    EXPECT_EQ(b.Find("spin")->frames[0].size.height, 17);
    // Reading both files must have produced no error lines.
    EXPECT_EQ(ErrorLines(), 0);
}

// Each case writes its tree behind a small image, reads it back, and checks one rule of how blocks
// map to animations and frames.
TEST_F(SpriteFileTest, AnimationsAndFramesAsStored) {
    struct Case {
        const char* what;
        Block tree;
        std::function<void(const SpriteFile&)> check;
    };
    const Case cases[] = {
        {"a RATE of three bytes is -1", Node("SPRT", {Node("ANIM", {Text("NAME", "a"), Leaf("RATE", Bytes{1, 2, 3})})}),
         [](const SpriteFile& f) { EXPECT_EQ(f.Find("a")->rate, -1); }},
        {"a RATE of two bytes is signed 16-bit", Node("SPRT", {Node("ANIM", {Text("NAME", "a"), Leaf("RATE", Pack().I16(-3))})}),
         [](const SpriteFile& f) { EXPECT_EQ(f.Find("a")->rate, -3); }},
        {"a second animation of the same name replaces the first, also as the default",
         Node("SPRT", {Node("ANIM", {Text("NAME", "x"), Leaf("RATE", Pack().I32(1))}),
                       Node("ANIM", {Text("NAME", "x"), Leaf("RATE", Pack().I32(2))})}),
         [](const SpriteFile& f) {
             EXPECT_EQ(f.animations.size(), 1u);
             EXPECT_EQ(f.default_animation->rate, 2);
         }},
        {"names are case-sensitive",
         Node("SPRT", {Node("ANIM", {Text("NAME", "Walk")}), Node("ANIM", {Text("NAME", "walk")})}),
         [](const SpriteFile& f) {
             EXPECT_EQ(f.animations.size(), 2u);
             // The default is the first ANIM in file order: "Walk" precedes "walk", and neither
             // replaces the other.
             EXPECT_EQ(f.default_animation->name, "Walk");
         }},
        {"an empty NAME keeps the frame's first name",
         Node("SPRT", {Node("ANIM", {Node("FRAM", {Text("NAME", "first"), Leaf("NAME", Bytes{})})})}),
         [](const SpriteFile& f) { EXPECT_EQ(f.default_animation->frames.at(0).name, "first"); }},
        {"frame fields as stored, unset ones 0",
         Node("SPRT", {Node("ANIM", {Node("FRAM", {Leaf("RECT", Pack().I32(1).I32(2).I32(3).I32(4)),
                                                   Leaf("PACK", Pack().F4(0.25f, 0.5f, 0.75f, 1))})})}),
         [](const SpriteFile& f) {
             const SpriteFile::Frame& fr = f.default_animation->frames.at(0);
             EXPECT_EQ(fr.rect.left, 1);
             EXPECT_EQ(fr.rect.bottom, 4);
             EXPECT_EQ(fr.pack[0].x, 0.25f);
             EXPECT_EQ(fr.pack[1].y, 1.0f);
             // No SIZE block was stored, so the size keeps its zero value.
             EXPECT_EQ(fr.size.width, 0);
         }},
        {"a later block of a tag replaces an earlier one",
         Node("SPRT", {Node("ANIM", {Node("FRAM", {Leaf("SIZE", Pack().I32(1).I32(1)), Leaf("SIZE", Pack().I32(5).I32(6))})})}),
         [](const SpriteFile& f) { EXPECT_EQ(f.default_animation->frames.at(0).size.height, 6); }},
        {"payloads longer than their fields: only the first bytes",
         Node("SPRT", {Node("ANIM", {Node("FRAM", {Leaf("SIZE", Pack().I32(7).I32(8).I32(99))})})}),
         [](const SpriteFile& f) { EXPECT_EQ(f.default_animation->frames.at(0).size.width, 7); }},
        {"no ANIM: valid, no default", Node("SPRT", {Text("JUNK", "x")}),
         [](const SpriteFile& f) {
             EXPECT_TRUE(f.valid);
             EXPECT_EQ(f.default_animation, nullptr);
         }},
        {"frames in file order",
         Node("SPRT", {Node("ANIM", {Node("FRAM", {Text("NAME", "0")}), Node("FRAM", {Text("NAME", "1")}),
                                     Node("FRAM", {Text("NAME", "2")})})}),
         [](const SpriteFile& f) {
             ASSERT_EQ(f.default_animation->frames.size(), 3u);
             EXPECT_EQ(f.default_animation->frames[2].name, "2");
         }},
    };
    // The counter gives every case its own file name (s0.tga, s1.tga, …), so no case reads a tree
    // written for another.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "s" + std::to_string(n++) + ".tga";
        files->Add(name, WithTrailer(Tga(4, 4), c.tree));
        SpriteFile file(name);
        // Every case, including the one with no ANIM, must parse as valid. Because this is an
        // ASSERT, a failure here ends the whole test, not just the current case.
        ASSERT_TRUE(file.valid);
        c.check(file);
    }
    // The odd inputs above are expected to be read silently: a short RATE, an empty NAME,
    // duplicates and overlong payloads log nothing.
    EXPECT_EQ(ErrorLines(), 0);
}

// Two loads of one path return the same shared object, and the path is then registered in the
// framework's resources.
TEST_F(SpriteFileTest, SharedThroughTheCache) {
    files->Add("c.tga", WithTrailer(Tga(4, 4), Node("SPRT", {Node("ANIM", {Text("NAME", "a")})})));
    auto a = client::io::LoadSpriteFile("c.tga");
    auto b = client::io::LoadSpriteFile("c.tga");
    EXPECT_EQ(a, b);
    EXPECT_TRUE(framework.resources->Contains("c.tga"));
}

}  // namespace
