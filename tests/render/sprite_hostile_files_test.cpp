// Damaged and hostile sprite and static mesh files: nothing is read outside the file or a
// payload, a sprite file never throws, every index a static mesh file leaves open is checked.
// Also built with AddressSanitizer and UndefinedBehaviorSanitizer (the "sanitized." tests).
#include <gtest/gtest.h>
#include <functional>
#include <stdexcept>
#include "SpriteFixture.h"
#include "render/SpriteFile.h"
#include "render/StaticMeshFile.h"

namespace {

using namespace test;
using namespace sprites_test;
using client::io::SpriteFile;
using client::io::StaticMeshFile;

// Adds nothing to SpriteFixture; the three tests below share its files, its captured log lines and
// ErrorLines.
class HostileFiles : public SpriteFixture {};

// Builds the eight-byte tail a sprite file ends with: a 32-bit count of the tree bytes before it,
// then the tag "SPRT". The cases below vary only this count or the tree in front of it.
Bytes Trailer(std::uint32_t length) {
    Pack p;
    p.U32(length).Text("SPRT", 4);
    return p.bytes;
}

TEST_F(HostileFiles, SpriteFilesNeverThrow) {
    struct Case {
        const char* what;
        Bytes file;
        const char* logged;  // a level-2 line containing this; null: none
        bool valid;
    };
    // A well-formed tree. In the cases built from it, only the count in the trailer makes the file
    // corrupt.
    Bytes good_tree = Node("SPRT", {Node("ANIM", {Text("NAME", "a")})}).Write();
    // The trailer claims one byte more than the tree has, so the tree would have to begin one byte
    // before the start of the file.
    Bytes long_length = good_tree;
    Bytes trailer = Trailer(static_cast<std::uint32_t>(good_tree.size() + 1));
    long_length.insert(long_length.end(), trailer.begin(), trailer.end());
    // Only the trailer, eight bytes in all, with a count of 0xFFFFFFFF: far more than the file
    // holds.
    Bytes huge = Trailer(0xFFFFFFFFu);
    Bytes damaged = Node("SPRT", {Node("ANIM", {Text("NAME", "abc")})}).Write();
    damaged[damaged.size() - 4] = 0x7F;  // the NAME leaf now claims more than its container
    Bytes damaged_file = damaged;
    // The trailer carries the damaged tree's true size, so the outer framing is right and only the
    // leaf's own size is wrong.
    trailer = Trailer(static_cast<std::uint32_t>(damaged.size()));
    damaged_file.insert(damaged_file.end(), trailer.begin(), trailer.end());
    // A sound tree and a correct trailer under a MODL root, so the only fault is the root tag.
    Bytes not_sprite = Node("MODL", {}).Write();
    trailer = Trailer(static_cast<std::uint32_t>(not_sprite.size()));
    not_sprite.insert(not_sprite.end(), trailer.begin(), trailer.end());
    // The first two cases must fail without any error line. Each other case must log a level-2
    // line containing its text. No case may leave valid true.
    const Case cases[] = {
        {"empty file", Bytes{}, nullptr, false},
        {"no trailer", Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9}, nullptr, false},
        {"only the tag: no room for the length", Bytes{'S', 'P', 'R', 'T'}, "Corrupt sprite file", false},
        {"six bytes ending in the tag", Bytes{1, 2, 'S', 'P', 'R', 'T'}, "Corrupt sprite file", false},
        {"a length one past the file", long_length, "Corrupt sprite file", false},
        {"a length of 4 GiB", huge, "Corrupt sprite file", false},
        {"a length of zero", Trailer(0), "Corrupt block file", false},
        {"a tree whose leaf runs past its container", damaged_file, "Corrupt block file", false},
        {"another root", not_sprite, "is not a sprite file", false},
    };
    // Numbers each case's file (h0.spr, h1.spr and so on), so every case registers and reads a
    // name of its own.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared per case so that Logged and ErrorLines see only this case's lines.
        framework.lines.clear();
        const std::string name = "h" + std::to_string(n++) + ".spr";
        files->Add(name, c.file);
        std::unique_ptr<SpriteFile> file;
        // Built inside EXPECT_NO_THROW: a throw is reported there and leaves file empty. The
        // ASSERT_TRUE then ends the whole test instead of dereferencing null.
        EXPECT_NO_THROW(file.reset(new SpriteFile(name)));
        ASSERT_TRUE(file);
        EXPECT_EQ(file->valid, c.valid);
        // A rejected file must keep no animations and no default animation, not the part it read
        // before the fault.
        EXPECT_TRUE(file->animations.empty());
        EXPECT_EQ(file->default_animation, nullptr);
        if (c.logged) {
            // On failure, the first captured line is printed to show what was logged instead.
            EXPECT_TRUE(framework.Logged(2, c.logged)) << (framework.lines.empty() ? "" : framework.lines[0].text);
        } else {
            EXPECT_EQ(ErrorLines(), 0);
        }
    }
}

// Every field is given twice, a full payload first and a short one after. The short SIZE (one
// int), PACK (three floats) and RECT (one int) must leave the values of the first, and a SIZE
// container must not be read as a size.
TEST_F(HostileFiles, ShortFramePayloadsLeaveTheirFields) {
    const Block tree = Node("SPRT", {Node("ANIM", {Node("FRAM", {
        Leaf("SIZE", Pack().I32(3).I32(4)), Leaf("SIZE", Pack().I32(9)),
        Leaf("PACK", Pack().F4(0.1f, 0.2f, 0.3f, 0.4f)), Leaf("PACK", Pack().F32(0.9f).F32(0.9f).F32(0.9f)),
        Leaf("RECT", Pack().I32(1).I32(2).I32(3).I32(4)), Leaf("RECT", Pack().I32(7)),
        Node("SIZE", {Leaf("XXXX", Pack().I32(5).I32(5))})})})});
    files->Add("short.tga", WithTrailer(Tga(4, 4), tree));
    SpriteFile file("short.tga");
    // Asserted first because default_animation is dereferenced on the next line.
    ASSERT_TRUE(file.valid);
    // at(0) throws if no frame was read, failing the test instead of reading past an empty vector.
    const SpriteFile::Frame& f = file.default_animation->frames.at(0);
    EXPECT_EQ(f.size.width, 3);
    EXPECT_EQ(f.size.height, 4);
    // pack[1].y is the fourth float of the full PACK, 0.4, which the three-float PACK cannot
    // reach.
    EXPECT_EQ(f.pack[1].y, 0.4f);
    EXPECT_EQ(f.rect.right, 3);
    // Short payloads are passed over silently, with no error line.
    EXPECT_EQ(ErrorLines(), 0);
}

// One vertex record of 44 bytes: three floats, three more, a 32-bit value and four zero floats.
Pack Vertex(float x, float y, float z) {
    return Pack().F3(x, y, z).F3(0, 0, 1).U32(0xFFFFFFFF).F32(0).F32(0).F32(0).F32(0);
}

TEST_F(HostileFiles, StaticMeshIndicesAreChecked) {
    // The texture and light map files exist, so each case fails only by its index or its payload.
    files->Add("textures/stone.tga", Tga(4, 4));
    files->Add("light.tga", Tga(2, 2));
    const Block stone = Node("TXTR", {Text("NAME", "stone")});
    const Block lmap = Leaf("LMAP", Tga(2, 2));
    // Three records, 132 bytes: vertex indices 0 to 2 are valid and 3 is not.
    const Bytes three = Vertex(0, 0, 0).Raw(Vertex(1, 0, 0)).Raw(Vertex(0, 1, 0));
    struct Case {
        const char* what;
        Block root;
        bool logged;
        std::function<void(const StaticMeshFile&)> check;
    };
    // Wraps the given children in a MESH inside a GEOM, the one geometry every indexed case reads.
    auto mesh = [](std::initializer_list<Block> children) { return Node("GEOM", {Node("MESH", children)}); };
    // at(0) throws if the file gave no geometry; front() needs the geometry to hold at least one
    // mesh.
    auto first = [](const StaticMeshFile& f) -> const StaticMeshFile::Mesh& { return f.geometries.at(0).meshes.front(); };
    // Cases marked true must log "has invalid data, left out" and leave the reference null. The
    // last three show malformed but harmless blocks that still yield one entry each without that
    // warning.
    const Case cases[] = {
        {"material index past the materials", Node("STMS", {stone, mesh({Int("TXID", 1)})}), true,
         [&](const StaticMeshFile& f) { EXPECT_FALSE(first(f).material); }},
        {"material index before any TXTR", Node("STMS", {mesh({Int("TXID", 0)}), stone}), true,
         [&](const StaticMeshFile& f) { EXPECT_FALSE(first(f).material); }},
        {"negative material index", Node("STMS", {stone, mesh({Int("TXID", -1)})}), true,
         [&](const StaticMeshFile& f) { EXPECT_FALSE(first(f).material); }},
        {"material index of two bytes", Node("STMS", {stone, mesh({Leaf("TXID", Pack().I16(0))})}), true,
         [&](const StaticMeshFile& f) { EXPECT_FALSE(first(f).material); }},
        {"light map index past the light maps", Node("STMS", {lmap, mesh({Int("LMID", 1)})}), true,
         [&](const StaticMeshFile& f) { EXPECT_FALSE(first(f).lightmap); }},
        {"light map index of three bytes", Node("STMS", {lmap, mesh({Leaf("LMID", Bytes{0, 0, 0})})}), true,
         [&](const StaticMeshFile& f) { EXPECT_FALSE(first(f).lightmap); }},
        {"a good light map index", Node("STMS", {lmap, mesh({Int("LMID", 0)})}), false,
         [&](const StaticMeshFile& f) { EXPECT_TRUE(first(f).lightmap); }},
        {"triangles past the vertices are dropped, the others kept in order",
         Node("STMS", {mesh({Leaf("VRTX", three),
                             Leaf("FACE", Pack().U16(0).U16(1).U16(2).U16(0).U16(1).U16(3).U16(2).U16(1).U16(0))})}),
         true,
         [&](const StaticMeshFile& f) {
             // FACE holds (0,1,2), (0,1,3) and (2,1,0). The middle triangle names vertex 3 of
             // three, so two triangles stay, and the second one kept begins with vertex 2.
             ASSERT_EQ(first(f).triangles.size(), 2u);
             EXPECT_EQ(first(f).triangles[1].index[0], 2);
         }},
        {"triangles but no vertices", Node("STMS", {mesh({Leaf("FACE", Pack().U16(0).U16(0).U16(0))})}), true,
         [&](const StaticMeshFile& f) { EXPECT_TRUE(first(f).triangles.empty()); }},
        {"a MESH leaf instead of a container", Node("STMS", {Node("GEOM", {Leaf("MESH", Bytes{1, 2, 3})})}), false,
         [&](const StaticMeshFile& f) { EXPECT_EQ(f.geometries.at(0).meshes.size(), 1u); }},
        {"leaves where containers belong", Node("STMS", {Leaf("GEOM", Bytes{1}), Leaf("TXTR", Bytes{2})}), false,
         [](const StaticMeshFile& f) {
             // A GEOM leaf and a TXTR leaf still count as one geometry and one material.
             EXPECT_EQ(f.geometries.size(), 1u);
             EXPECT_EQ(f.materials.size(), 1u);
         }},
        {"an LMAP that is no image", Node("STMS", {Leaf("LMAP", Bytes{1, 2, 3}), mesh({Int("LMID", 0)})}), false,
         [](const StaticMeshFile& f) { EXPECT_EQ(f.lightmaps.size(), 1u); }},
    };
    // Gives each case a distinct name under levels/.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        framework.lines.clear();
        const std::string name = "levels/h" + std::to_string(n++) + ".stm";
        files->Add(name, c.root.Write());
        std::unique_ptr<StaticMeshFile> file;
        // Asserted, since c.check dereferences the file and a throw would leave it null.
        ASSERT_NO_THROW(file.reset(new StaticMeshFile(name)));
        c.check(*file);
        if (c.logged)
            EXPECT_TRUE(framework.Logged(2, "has invalid data, left out"));
        else
            EXPECT_FALSE(framework.Logged(2, "has invalid data"));
        // However many bad indices a file has, it logs at most one error line.
        EXPECT_LE(ErrorLines(), 1) << "one warning per file";
    }
}

// Unlike a sprite file, a damaged static mesh file throws. Cutting 1, 8 or 30 bytes from the end
// must raise a runtime_error naming the block error and the file.
TEST_F(HostileFiles, TruncatedStaticMeshFilesThrowTheBlockError) {
    Bytes whole = Node("STMS", {Node("GEOM", {Node("MESH", {Leaf("VRTX", Vertex(0, 0, 0))})})}).Write();
    for (std::size_t cut : {1u, 8u, 30u}) {
        SCOPED_TRACE(cut);
        // The cut is cast to a signed type for the iterator arithmetic.
        Bytes b(whole.begin(), whole.end() - static_cast<long>(cut));
        files->Add("t.stm", b);
        try {
            StaticMeshFile file("t.stm");
            // Reached only if the constructor returned.
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("Corrupt block file t.stm"), std::string::npos) << e.what();
        }
    }
    try {
        // An absent file gives a message of its own, matched exactly.
        StaticMeshFile file("missing.stm");
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "File not found missing.stm");
    }
}

}  // namespace
