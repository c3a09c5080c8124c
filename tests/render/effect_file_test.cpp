// Effect files: the blocks and their defaults, the vertex records decoded field by field,
// materials from TXTR blocks, the resource cache, and the data the reader mends or leaves out.
#include <gtest/gtest.h>
#include <functional>
#include <stdexcept>
#include "EffectFixture.h"
#include "IMaterial.h"
#include "Manager.h"
#include "render/EffectFile.h"

namespace {

using namespace test;
using client::io::EffectFile;

// A TXTR block named ring, carrying a 4×4 image unless image is false.
Block Ring(bool image = true) {
    if (image)
        return Node("TXTR", {Text("NAME", "ring"), Leaf("BTMP", EffectFixture::Tga(4, 4))});
    return Node("TXTR", {Text("NAME", "ring")});
}

// A label, the root block written out as the file, and checks run on the parsed result.
struct ReadCase {
    const char* what;
    Block root;
    std::function<void(const EffectFile&)> check;
};

TEST_F(EffectFixture, EffectFilesAreReadBlockByBlock) {
    files->Add("textures/ring.tga", Tga(4, 4));
    const ReadCase cases[] = {
        {"an empty effect has the defaults", Node("EFCT", {}),
         [](const EffectFile& f) {
             // No RATE or SIZE block leaves rate 30 and one frame.
             EXPECT_EQ(f.rate, 30);
             EXPECT_EQ(f.frames, 1);
             EXPECT_TRUE(f.meshes.empty());
             EXPECT_TRUE(f.materials.empty());
         }},
        {"RATE of two bytes and SIZE of four", Node("EFCT", {Leaf("RATE", Pack().I16(12)), Int("SIZE", 10)}),
         [](const EffectFile& f) {
             // RATE is read from two bytes here, SIZE from four.
             EXPECT_EQ(f.rate, 12);
             EXPECT_EQ(f.frames, 10);
         }},
        {"SIZE 10 and 40 records: four vertices a frame",
         Node("EFCT", {Int("SIZE", 10), Node("MESH", {Leaf("VRTX", NumberedVertices(40))})}),
         [](const EffectFile& f) {
             ASSERT_EQ(f.meshes.size(), 1u);
             EXPECT_EQ(f.meshes[0].frames, 10);
             // FrameVertices divides the 40 records by the 10 frames.
             EXPECT_EQ(f.meshes[0].FrameVertices(), 4);
         }},
        {"a MESH before SIZE has one frame",
         Node("EFCT", {Node("MESH", {Leaf("VRTX", NumberedVertices(40))}), Int("SIZE", 10),
                       Node("MESH", {Leaf("VRTX", NumberedVertices(40))})}),
         [](const EffectFile& f) {
             ASSERT_EQ(f.meshes.size(), 2u);
             // A mesh takes the frame count read so far, so the MESH before SIZE keeps one frame
             // and all 40 records in that frame.
             EXPECT_EQ(f.meshes[0].frames, 1);
             EXPECT_EQ(f.meshes[0].FrameVertices(), 40);
             EXPECT_EQ(f.meshes[1].frames, 10);
         }},
        {"vertex records field by field, a remainder ignored",
         Node("EFCT", {Node("MESH", {Leaf("VRTX", Pack().Raw(EffectVertex(1, 2, 3, 0x80112233u, 0.25f, 0.5f, 4, 5, 6, 7, 8))
                                                      .Raw(Bytes(43, 0xAB)))})}),
         [](const EffectFile& f) {
             ASSERT_EQ(f.meshes.at(0).vertices.size(), 1u);
             const vertex_t& v = f.meshes[0].vertices[0];
             EXPECT_EQ(v.position.x, 1);
             EXPECT_EQ(v.position.y, 2);
             EXPECT_EQ(v.position.z, 3);
             EXPECT_EQ(v.normal.x, 4);
             EXPECT_EQ(v.normal.y, 5);
             EXPECT_EQ(v.normal.z, 6);
             EXPECT_EQ(v.colour, 0x80112233u);
             EXPECT_EQ(v.uv0.x, 0.25f);
             EXPECT_EQ(v.uv0.y, 0.5f);
             EXPECT_EQ(v.uv1.x, 7);
             EXPECT_EQ(v.uv1.y, 8);
             // The file fills no weights or bones: weights stay zero and every bone slot 0xFF.
             EXPECT_EQ(v.weights.x + v.weights.y + v.weights.z + v.weights.w, 0.0f);
             for (std::uint8_t b : v.bones)
                 EXPECT_EQ(b, 0xFF);
         }},
        {"FACE triangles with a remainder, NAME, unknown blocks ignored",
         Node("EFCT", {Text("JUNK", "x"),
                       Node("MESH", {Leaf("FACE", Pack().Raw(Faces({0, 1, 2, 2, 1, 0})).U16(1)), Text("NAME", "ring"),
                                     Text("ZZZZ", "y"), Leaf("VRTX", NumberedVertices(3))})}),
         [](const EffectFile& f) {
             const auto& m = f.meshes.at(0);
             ASSERT_EQ(m.triangles.size(), 2u);
             EXPECT_EQ(m.triangles[1].index[0], 2);
             EXPECT_EQ(m.triangles[1].index[2], 0);
             EXPECT_EQ(m.name, "ring");
         }},
        {"TXID picks a material read so far",
         Node("EFCT", {Ring(), Node("MESH", {Int("TXID", 0)})}),
         [](const EffectFile& f) {
             ASSERT_EQ(f.materials.size(), 1u);
             ASSERT_TRUE(f.meshes.at(0).material);
             // TXID 0 shares the material pointer held in the file's list rather than making
             // another.
             EXPECT_EQ(f.meshes[0].material, f.materials[0]);
         }},
        {"TXID past the materials, negative, of two bytes, or before its TXTR: no material",
         Node("EFCT", {Node("MESH", {Int("TXID", 0)}), Ring(), Node("MESH", {Int("TXID", 1)}),
                       Node("MESH", {Int("TXID", -1)}), Node("MESH", {Leaf("TXID", Pack().I16(0))})}),
         [](const EffectFile& f) {
             ASSERT_EQ(f.meshes.size(), 4u);
             for (const auto& m : f.meshes)
                 EXPECT_FALSE(m.material);
         }},
        {"TXID reads the first four bytes of a longer payload",
         Node("EFCT", {Ring(), Node("MESH", {Leaf("TXID", Pack().I32(0).I32(7))})}),
         [](const EffectFile& f) { EXPECT_TRUE(f.meshes.at(0).material); }},
    };
    int n = 0;
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own file name, so the cache never hands back an earlier case's file.
        const std::string name = "effects/case" + std::to_string(n++) + ".efc";
        AddFile(name, c.root);
        EffectFile file(name);
        c.check(file);
        // None of these files may log an error.
        EXPECT_EQ(ErrorLines(), 0);
    }
}

TEST_F(EffectFixture, EmbeddedMaterialsAreNamedAfterTheFileWithoutItsExtension) {
    // The name drops only the last extension, so big.boom.efc names its materials under
    // effects/big.boom.
    AddFile("effects/big.boom.efc", Node("EFCT", {Ring(), Ring(false)}));
    files->Add("textures/ring.tga", Tga(4, 4));
    EffectFile file("effects/big.boom.efc");
    ASSERT_EQ(file.materials.size(), 2u);
    ASSERT_TRUE(file.materials[0]);
    EXPECT_EQ(file.materials[0]->name, "effects/big.boom/ring");
    // The embedded material is also registered in the resource cache under that name.
    EXPECT_TRUE(framework.resources->Contains("effects/big.boom/ring"));
    // Without an image the material is looked up as a light-mapped one: with the light-map layer.
    ASSERT_TRUE(file.materials[1]);
    EXPECT_EQ(file.materials[1]->name, "textures/ring");
    EXPECT_EQ(file.materials[1]->GetLayerCount(), 2);
}

TEST_F(EffectFixture, AnotherRootLogsAndLeavesTheFileEmpty) {
    // A MODL root with valid-looking blocks is still refused: logged at level 2, no meshes,
    // defaults kept.
    AddFile("effects/model.efc", Node("MODL", {Int("SIZE", 5), Node("MESH", {Leaf("VRTX", NumberedVertices(5))})}));
    EffectFile file("effects/model.efc");
    EXPECT_TRUE(framework.Logged(2, "effects/model.efc is not an effect file"));
    EXPECT_TRUE(file.meshes.empty());
    EXPECT_EQ(file.frames, 1);
    EXPECT_EQ(file.rate, 30);
}

TEST_F(EffectFixture, TheCacheReadsAFileOnceAndRefusesANameOfAnotherKind) {
    AddFile("effects/a.efc", Node("EFCT", {Int("SIZE", 2)}));
    // Two loads of one name return the same pointer.
    auto first = client::io::LoadEffectFile("effects/a.efc");
    auto second = client::io::LoadEffectFile("effects/a.efc");
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->GetName(), "effects/a.efc");

    struct Other : IResource {
        std::string name = "effects/b.efc";
        const std::string& GetName() const override { return name; }
    };
    AddFile("effects/b.efc", Node("EFCT", {}));
    // A resource of another type under the name makes the load return null and log, even though
    // the file exists.
    framework.resources->Add("effects/b.efc", std::make_shared<Other>());
    EXPECT_FALSE(client::io::LoadEffectFile("effects/b.efc"));
    EXPECT_TRUE(framework.Logged(2, "effects/b.efc is not an effect file"));

    // A name with no file throws instead of returning null.
    EXPECT_THROW(client::io::LoadEffectFile("effects/missing.efc"), std::runtime_error);
}

// A label, the root block, text the single error line must contain, and checks on the mended file.
struct FaultCase {
    const char* what;
    Block root;
    const char* logged;  // in the one error line, besides the file name
    std::function<void(const EffectFile&)> check;
};

// Data that would divide by zero, write past the effect's array or index past a frame.
TEST_F(EffectFixture, FaultyEffectFilesAreMendedAndLogged) {
    const FaultCase cases[] = {
        {"SIZE 0 plays one frame", Node("EFCT", {Int("SIZE", 0), Node("MESH", {Leaf("VRTX", NumberedVertices(6))})}),
         "frame count of 0",
         [](const EffectFile& f) {
             EXPECT_EQ(f.frames, 1);
             EXPECT_EQ(f.meshes.at(0).frames, 1);
             EXPECT_EQ(f.meshes[0].FrameVertices(), 6);
         }},
        {"negative SIZE plays one frame", Node("EFCT", {Int("SIZE", -4), Node("MESH", {Leaf("VRTX", NumberedVertices(6))})}),
         "frame count of -4", [](const EffectFile& f) { EXPECT_EQ(f.meshes.at(0).frames, 1); }},
        {"SIZE of three bytes reads -1 and plays one frame",
         Node("EFCT", {Leaf("SIZE", Bytes{5, 0, 0}), Node("MESH", {Leaf("VRTX", NumberedVertices(6))})}),
         "frame count of -1", [](const EffectFile& f) { EXPECT_EQ(f.meshes.at(0).frames, 1); }},
        {"two meshes of more than 2048 vertices a frame are left out, logged once",
         Node("EFCT", {Int("SIZE", 2), Node("MESH", {Leaf("VRTX", NumberedVertices(2 * 2049)), Leaf("FACE", Faces({0, 1, 2}))}),
                       Node("MESH", {Leaf("VRTX", NumberedVertices(2 * 2050))}),
                       Node("MESH", {Leaf("VRTX", NumberedVertices(2 * 2048))})}),
         "more than 2048 vertices a frame",
         [](const EffectFile& f) {
             ASSERT_EQ(f.meshes.size(), 3u);
             EXPECT_TRUE(f.meshes[0].vertices.empty());
             EXPECT_TRUE(f.meshes[0].triangles.empty());
             EXPECT_TRUE(f.meshes[1].vertices.empty());
             EXPECT_EQ(f.meshes[2].FrameVertices(), 2048);
         }},
        {"a triangle at V drops the mesh's triangles",
         Node("EFCT", {Int("SIZE", 2), Node("MESH", {Leaf("VRTX", NumberedVertices(8)), Leaf("FACE", Faces({0, 1, 2, 1, 2, 4}))}),
                       Node("MESH", {Leaf("VRTX", NumberedVertices(8)), Leaf("FACE", Faces({0, 1, 3}))})}),
         "triangle naming a vertex past its frame",
         [](const EffectFile& f) {
             EXPECT_TRUE(f.meshes.at(0).triangles.empty());
             EXPECT_EQ(f.meshes.at(0).vertices.size(), 8u);
             EXPECT_EQ(f.meshes.at(1).triangles.size(), 1u);
         }},
    };
    int n = 0;
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the log lets ErrorLines and Logged see only this case's lines.
        framework.lines.clear();
        const std::string name = "effects/fault" + std::to_string(n++) + ".efc";
        AddFile(name, c.root);
        EffectFile file(name);
        c.check(file);
        // Exactly one error line, which must name both the file and the fault.
        EXPECT_EQ(ErrorLines(), 1);
        EXPECT_TRUE(framework.Logged(2, name)) << "the line names the file";
        EXPECT_TRUE(framework.Logged(2, c.logged));
    }
}

}  // namespace
