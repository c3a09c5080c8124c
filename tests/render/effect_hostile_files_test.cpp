// Damaged and hostile effect files: a broken block structure throws the block file's error,
// and whatever is read leaves every mesh playable: at least one frame, at most 2048 vertices a
// frame, no triangle naming a vertex past its frame. Also built with AddressSanitizer and
// UndefinedBehaviorSanitizer (the "sanitized." tests).
#include <gtest/gtest.h>
#include <climits>
#include <stdexcept>
#include "EffectFixture.h"
#include "render/EffectFile.h"

namespace {

using namespace test;
using client::io::EffectFile;

// One file under test; throws says whether reading must end in std::runtime_error, or must succeed
// and leave every mesh within the limits checked below.
struct HostileCase {
    const char* what;
    Bytes file;
    bool throws;
};

// Drops the last cut bytes; cut must not exceed b.size(), since the subtraction is unsigned.
Bytes Truncated(Bytes b, std::size_t cut) {
    b.resize(b.size() - cut);
    return b;
}

// Wraps depth + 1 MESH blocks one inside the next under an EFCT root; depth 0 gives EFCT holding
// MESH holding an empty MESH.
Bytes Nested(int depth) {
    Block b = Node("MESH", {});
    for (int i = 0; i < depth; ++i)
        b = Node("MESH", {b});
    return Node("EFCT", {b}).Write();
}

TEST_F(EffectFixture, HostileEffectFilesAreReadSafely) {
    const Bytes good =
        Node("EFCT", {Int("SIZE", 2), Node("MESH", {Leaf("VRTX", NumberedVertices(6)), Leaf("FACE", Faces({0, 1, 2}))})})
            .Write();
    Bytes lying_leaf = good;
    // The byte sits inside the header of the good file's SIZE leaf, so the leaf claims a payload
    // far longer than the bytes that follow.
    lying_leaf[8 + 4 + 3] = 0x7F;  // the top byte of SIZE's payload length
    const HostileCase cases[] = {
        {"nothing at all", Bytes{}, true},
        {"half a header", Bytes{'E', 'F', 'C'}, true},
        {"truncated in the vertices", Truncated(good, 20), true},
        {"truncated by one byte", Truncated(good, 1), true},
        {"a leaf claiming more than the file", lying_leaf, true},
        {"nesting past the cap", Nested(EffectFile::MaxDepth + 8), true},
        {"a huge frame count over few vertices",
         Node("EFCT", {Int("SIZE", INT_MAX), Node("MESH", {Leaf("VRTX", NumberedVertices(6)), Leaf("FACE", Faces({0, 0, 0}))})})
             .Write(),
         false},
        {"the smallest frame count",
         Node("EFCT", {Int("SIZE", INT_MIN), Node("MESH", {Leaf("VRTX", NumberedVertices(6))})}).Write(), false},
        {"a negative rate", Node("EFCT", {Int("RATE", -30), Int("SIZE", 3)}).Write(), false},
        {"indices at the top of the range",
         Node("EFCT", {Node("MESH", {Leaf("VRTX", NumberedVertices(3)), Leaf("FACE", Faces({0xFFFF, 0xFFFF, 0xFFFF}))})}).Write(),
         false},
        {"triangles without vertices", Node("EFCT", {Node("MESH", {Leaf("FACE", Faces({0, 1, 2}))})}).Write(), false},
        {"TXID of the smallest int", Node("EFCT", {Node("MESH", {Int("TXID", INT_MIN)})}).Write(), false},
        {"VRTX and FACE as containers",
         Node("EFCT", {Node("MESH", {Node("VRTX", {Int("XXXX", 1)}), Node("FACE", {})})}).Write(), false},
        {"MESH as a leaf", Node("EFCT", {Int("MESH", 5)}).Write(), false},
        {"VRTX shorter than one record", Node("EFCT", {Node("MESH", {Leaf("VRTX", Bytes(43, 1))})}).Write(), false},
        {"a TXTR without name or image", Node("EFCT", {Node("TXTR", {}), Node("MESH", {Int("TXID", 0)})}).Write(), false},
        {"a mesh of 2049 vertices a frame", Node("EFCT", {Node("MESH", {Leaf("VRTX", NumberedVertices(2049))})}).Write(),
         false},
        {"non-finite floats", Node("EFCT", {Node("MESH", {Leaf("VRTX", Bytes(44, 0xFF))})}).Write(), false},
    };
    // The counter gives each case a file name of its own in the memory file system, so no case
    // reads another's bytes.
    int n = 0;
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "effects/hostile" + std::to_string(n++) + ".efc";
        files->Add(name, c.file);
        // A rejected file leaves no object to inspect, so the mesh checks are skipped.
        if (c.throws) {
            EXPECT_THROW(EffectFile file(name), std::runtime_error);
            continue;
        }
        EffectFile file(name);
        // Even a SIZE of INT_MIN must come out as at least one frame.
        EXPECT_GE(file.frames, 1);
        for (const EffectFile::Mesh& mesh : file.meshes) {
            EXPECT_GE(mesh.frames, 1);
            // Every index must lie below the per-frame vertex count: with 3 vertices, 0xFFFF faces
            // must be gone; with no vertices, v is 0 and no triangle may remain.
            const int v = mesh.FrameVertices();
            EXPECT_LE(v, EffectFile::kMaxFrameVertices);
            for (const auto& face : mesh.triangles)
                for (std::uint16_t index : face.index)
                    EXPECT_LT(index, v);
        }
    }
}

}  // namespace
