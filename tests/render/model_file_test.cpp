// Model files: what each block gives, the bind matrices, the vertices baked into the bind pose
// and the buffers made of them, and the cache that reads each name once.
#include <gtest/gtest.h>
#include <cmath>
#include <stdexcept>
#include "ModelFixture.h"

namespace {

using namespace test;
using client::io::LoadModelFile;
using client::io::ModelFile;

// kHalf is both the z and w of a quaternion for a quarter turn about z, since cos 45° and sin 45°
// are both √½.
const float kHalf = std::sqrt(0.5f);

// Packs one 16-byte vertex record: two float texture coordinates, then the index of its first
// weight record and how many weight records it uses.
Pack Vertex(float u, float v, std::int32_t first, std::int32_t count) {
    return Pack().F32(u).F32(v).I32(first).I32(count);
}
// Packs one 32-byte weight record: a position and a normal in the bone's space, the bone index and
// the weight.
Pack Weight(float x, float y, float z, float nx, float ny, float nz, std::int32_t bone, float w) {
    return Pack().F3(x, y, z).F3(nx, ny, nz).I32(bone).F32(w);
}
// Concatenates records so several of them can share one WGHT or VRTX leaf.
Bytes Join(std::initializer_list<Pack> parts) {
    Pack all;
    for (const Pack& p : parts)
        all.Raw(p.bytes);
    return all;
}
// The loader prefixes the model's folder to the NAME, so "skin" inside models/chain.mdl becomes
// the material "models/skin".
Block Txtr(const std::string& name) { return Node("TXTR", {Text("NAME", name)}); }

// Three bones in a chain: turned a quarter about z and moved, scaled by 2, moved up z.
Block ChainBones() {
    // After name, key and parent come the translation, the rotation as (x, y, z, w) and the scale;
    // mid's parent is root and tip's parent is mid.
    return Leaf("BONE", Pack()
                            .Bone("root", 0, -1, 1, 0, 0, 0, 0, kHalf, kHalf)
                            .Bone("mid", 1, 0, 0, 2, 0, 0, 0, 0, 1, 2, 2, 2)
                            .Bone("tip", 2, 1, 0, 0, 3));
}

// Compares m.m in storage order against the listed values within 1e-5; a shorter list checks only
// its prefix.
void ExpectMatrix(const math::Matrix& m, std::initializer_list<float> expected) {
    int i = 0;
    for (float e : expected) {
        EXPECT_NEAR(m.m[i], e, 1e-5f) << "element " << i;
        ++i;
    }
}

// Each bind matrix is the bone's local transform times its parent's bind matrix, so the tip
// inherits both the root's quarter turn and the middle bone's scale.
TEST_F(ModelFixture, BindMatricesChainTheBonesLocalFirstThenTheParent) {
    AddFile("models/chain.mdl", Node("MODL", {ChainBones()}));
    std::shared_ptr<ModelFile> file = LoadModelFile("models/chain.mdl");
    ASSERT_TRUE(file);
    ASSERT_EQ(file->bones.size(), 3u);
    ASSERT_EQ(file->bind.size(), 3u);
    ASSERT_EQ(file->inverse_bind.size(), 3u);
    // Worked by hand in row-vector form: x goes to y, y to -x, then the move.
    ExpectMatrix(file->bind[0], {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1});
    // Scaled by 2 and moved (0, 2, 0) in the root's space: (0, 2, 0) lands on (1 - 2, 0, 0).
    ExpectMatrix(file->bind[1], {0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, -1, 0, 0, 1});
    // (0, 0, 3) in the middle bone's space: 3 x (0, 0, 2) + (-1, 0, 0).
    ExpectMatrix(file->bind[2], {0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, -1, 0, 6, 1});
    // Each inverse_bind entry must undo its bind matrix, so every product is compared with the
    // identity.
    for (int i = 0; i < 3; ++i)
        ExpectMatrix(file->bind[i] * file->inverse_bind[i], {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    EXPECT_EQ(file->bones[2].GetName(), "tip");
    // key is the second Bone argument, kept as written.
    EXPECT_EQ(file->bones[1].key, 1);
    EXPECT_EQ(ErrorLines(), 0);
}

TEST_F(ModelFixture, VerticesAreBakedIntoTheBindPoseWithTheirWeightsAsStored) {
    // Vertex 0: two weights on bones 1 and 2; vertex 1: six weights (four used); vertex 2: none.
    const Bytes weights = Join({Weight(1, 0, 0, 1, 0, 0, 1, 0.25f), Weight(0, 0, 1, 0, 1, 0, 2, 0.5f),
                                Weight(0, 0, 0, 0, 0, 1, 0, 0.1f), Weight(0, 0, 0, 0, 0, 1, 0, 0.2f),
                                Weight(0, 0, 0, 0, 0, 1, 0, 0.3f), Weight(0, 0, 0, 0, 0, 1, 0, 0.4f),
                                Weight(0, 0, 0, 0, 0, 1, 1, 0.5f), Weight(0, 0, 0, 0, 0, 1, 1, 0.6f)});
    // Vertex 0 takes weight records 0 and 1, vertex 1 takes records 2 to 7, and vertex 2 takes
    // none.
    const Bytes vertices = Join({Vertex(0.5f, 0.25f, 0, 2), Vertex(1, 1, 2, 6), Vertex(0, 0, 0, 0)});
    // TXID 0 selects the first TXTR read, and FACE holds one triangle of three 16-bit indices.
    AddFile("models/chain.mdl",
            Node("MODL", {ChainBones(), Txtr("skin"),
                          Node("GEOM", {Node("MESH", {Int("TXID", 0), Leaf("WGHT", weights), Leaf("VRTX", vertices),
                                                      Leaf("FACE", Pack().U16(0).U16(1).U16(2))})})}));
    std::shared_ptr<ModelFile> file = LoadModelFile("models/chain.mdl");
    ASSERT_EQ(file->meshes.size(), 1u);
    const ModelFile::Mesh& mesh = file->meshes[0];
    ASSERT_TRUE(mesh.material);
    EXPECT_EQ(mesh.material->name, "models/skin");
    const std::vector<vertex_t> baked = Baked(mesh);
    ASSERT_EQ(baked.size(), 3u);

    const vertex_t& a = baked[0];
    // (1, 0, 0) through bind[1] is (0, 2, 0) + (-1, 0, 0); (0, 0, 1) through bind[2] is (-1, 0, 8).
    EXPECT_NEAR(a.position.x, -1 * 0.25f + -1 * 0.5f, 1e-5f);
    EXPECT_NEAR(a.position.y, 2 * 0.25f, 1e-5f);
    EXPECT_NEAR(a.position.z, 8 * 0.5f, 1e-5f);
    // Normals are turned by the bone's rotation alone (its scale of 2 taken out, no move) and
    // not renormalised.
    EXPECT_NEAR(a.normal.x, 0 * 0.25f + -1 * 0.5f, 1e-5f);
    EXPECT_NEAR(a.normal.y, 1 * 0.25f, 1e-5f);
    EXPECT_NEAR(a.normal.z, 0, 1e-5f);
    // Weights fill x, y, z and w in record order, and unused slots stay 0.
    EXPECT_EQ(a.weights.x, 0.25f);
    EXPECT_EQ(a.weights.y, 0.5f);
    EXPECT_EQ(a.weights.z, 0.0f);
    // Bones 1 and 2 become bytes 3 and 6, three times the index; the next test works through this
    // scaling.
    EXPECT_EQ(a.bones[0], 3);
    EXPECT_EQ(a.bones[1], 6);
    EXPECT_EQ(a.bones[2], 0) << "unused bone bytes are 0, not the vertex default 0xFF";
    EXPECT_EQ(a.bones[3], 0);
    // This mesh has no VCLR block, so its colour is expected to be all ones and uv1 to stay zero.
    EXPECT_EQ(a.colour, 0xFFFFFFFFu);
    EXPECT_EQ(a.uv0.x, 0.5f);
    EXPECT_EQ(a.uv0.y, 0.25f);
    EXPECT_EQ(a.uv1.x, 0.0f);
    EXPECT_EQ(a.uv1.y, 0.0f);

    const vertex_t& b = baked[1];
    // Records 6 and 7 (0.5 and 0.6 on bone 1) are dropped. Slot 3 holds record 5, which is on bone
    // 0, so its byte is 0.
    EXPECT_EQ(b.weights.x, 0.1f);
    EXPECT_EQ(b.weights.w, 0.4f) << "the first four of six records";
    EXPECT_EQ(b.bones[3], 0);

    // A vertex with no weight records bakes to zeros throughout.
    const vertex_t& c = baked[2];
    EXPECT_EQ(c.position.x, 0.0f);
    EXPECT_EQ(c.normal.z, 0.0f);
    EXPECT_EQ(c.weights.x + c.weights.y + c.weights.z + c.weights.w, 0.0f);

    ASSERT_TRUE(mesh.index_buffer);
    EXPECT_EQ(mesh.vertex_buffer->type, IRendererBuffer::Vertices);
    // Three vertices of 64 bytes each; the index buffer holds three 16-bit indices, which is 6
    // bytes.
    EXPECT_EQ(mesh.vertex_buffer->GetSize(), 3 * 64);
    EXPECT_EQ(mesh.index_buffer->type, IRendererBuffer::Indices);
    ASSERT_EQ(mesh.index_buffer->GetSize(), 6);
    const auto* indices = static_cast<const std::uint16_t*>(mesh.index_buffer->GetData());
    EXPECT_EQ(indices[0], 0);
    EXPECT_EQ(indices[2], 2);
    EXPECT_EQ(ErrorLines(), 0);
}

// Each case is {scale, bone, byte}, and the byte is scale × bone cut to 8 bits: 5 × 60 = 300 wraps
// to 44, while 3 × 63 = 189 still fits.
TEST_F(ModelFixture, TheBoneByteIsTheScaledBoneCutToEightBits) {
    struct Case {
        int scale, bone, byte;
    } cases[] = {{3, 5, 15}, {3, 63, 189}, {5, 60, 44}, {1, 7, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bone);
        // A fresh resource manager per case keeps the cache from returning the previous case's
        // models/wide.mdl.
        framework.resources = std::make_shared<Manager<IResource>>();
        renderer.info.bone_index_scale = c.scale;
        Pack bones;
        // 64 root bones, so that bones 60 and 63 are in range.
        for (int i = 0; i < 64; ++i)
            bones.Bone("b" + std::to_string(i), i, -1);
        AddFile("models/wide.mdl",
                Node("MODL", {Leaf("BONE", bones),
                              Node("GEOM", {Node("MESH", {Leaf("WGHT", Weight(0, 0, 0, 0, 0, 1, c.bone, 1)),
                                                          Leaf("VRTX", Vertex(0, 0, 0, 1))})})}));
        std::shared_ptr<ModelFile> file = LoadModelFile("models/wide.mdl");
        EXPECT_EQ(Baked(file->meshes.at(0)).at(0).bones[0], c.byte);
    }
}

TEST_F(ModelFixture, BlocksGiveMeshesNamesFacesAndMaterialsInFileOrder) {
    // Only moss is given a texture file, yet materials still counts both TXTR blocks.
    files->Add("models/moss.tga", Tga(4, 4));
    // Six zero indices (12 bytes) plus one spare byte: the 13 bytes give two whole triangles and
    // the spare byte is ignored.
    const Bytes thirteen = Join({Pack().U16(0).U16(0).U16(0).U16(0).U16(0).U16(0), Pack().Text("x", 1)});
    // Meshes from both GEOM blocks go into one list in file order. The second mesh has a flag and
    // colours but no vertices, and the third has two NAME blocks.
    AddFile("models/many.mdl",
            Node("MODL", {Txtr("skin"), Txtr("moss"),
                          Node("GEOM", {Node("MESH", {Text("NAME", "abcd"), Int("TXID", 1),
                                                      Leaf("VRTX", Vertex(0, 0, 0, 0)), Leaf("FACE", thirteen)}),
                                        Node("MESH", {Text("NAME", "second"), Int("FLAG", 1),
                                                      Leaf("VCLR", Pack().U32(0x80FF0000).U32(0x12))})}),
                          Node("GEOM", {Node("MESH", {Text("NAME", "third"), Text("NAME", "later")})})}));
    std::shared_ptr<ModelFile> file = LoadModelFile("models/many.mdl");
    ASSERT_EQ(file->meshes.size(), 3u);
    EXPECT_EQ(file->materials.size(), 2u);
    EXPECT_TRUE(file->bones.empty());
    EXPECT_TRUE(file->bind.empty());
    const ModelFile::Mesh& first = file->meshes[0];
    EXPECT_EQ(first.name, "abcd");
    ASSERT_TRUE(first.material);
    // TXID 1 selects the second TXTR, which is moss.
    EXPECT_EQ(first.material->name, "models/moss");
    EXPECT_EQ(first.triangles.size(), 2u) << "13 bytes hold two triangles";
    EXPECT_EQ(first.flags, 0);
    EXPECT_EQ(file->meshes[1].name, "second");
    EXPECT_EQ(file->meshes[1].flags, 1);
    EXPECT_FALSE(file->meshes[1].material);
    EXPECT_EQ(file->meshes[1].colours, (std::vector<std::uint32_t>{0x80FF0000, 0x12}));
    EXPECT_FALSE(file->meshes[1].vertex_buffer) << "no vertices, no buffer";
    // With two NAME blocks, the later one wins.
    EXPECT_EQ(file->meshes[2].name, "later");
    EXPECT_EQ(ErrorLines(), 0);
}

TEST_F(ModelFixture, ShortBlocksChangeNothingAndALaterBoneBlockReplacesTheFirst) {
    // The 79-byte BONE block is one short of an 80-byte bone record and leaves the earlier bones
    // in place. VRTX of 15 bytes, WGHT of 31 bytes, and FACE, VCLR and FLAG of 2 bytes each leave
    // their fields as they were.
    AddFile("models/short.mdl",
            Node("MODL", {Leaf("BONE", Pack().Bone("a", 0, -1).Bone("b", 1, 0)), Leaf("BONE", Pack().Text("x", 79)),
                          Node("GEOM", {Node("MESH", {Leaf("VRTX", Vertex(1, 2, 0, 0)), Leaf("VRTX", Pack().Text("", 15)),
                                                      Leaf("WGHT", Pack().Text("", 31)), Leaf("FACE", Pack().U16(0)),
                                                      Leaf("VCLR", Pack().U16(1)), Leaf("FLAG", Pack().U16(1))})})}));
    std::shared_ptr<ModelFile> file = LoadModelFile("models/short.mdl");
    EXPECT_EQ(file->bones.size(), 2u);
    const ModelFile::Mesh& mesh = file->meshes.at(0);
    // The short second VRTX block does not clear the vertex read before it.
    EXPECT_EQ(mesh.vertices.size(), 1u);
    EXPECT_EQ(mesh.vertices[0].u, 1.0f);
    EXPECT_TRUE(mesh.weights.empty());
    EXPECT_TRUE(mesh.triangles.empty());
    EXPECT_TRUE(mesh.colours.empty());
    EXPECT_EQ(mesh.flags, 0);

    // A second full BONE block replaces the first, and bind is rebuilt to the new length.
    AddFile("models/twice.mdl", Node("MODL", {Leaf("BONE", Pack().Bone("a", 0, -1).Bone("b", 1, 0)),
                                              Leaf("BONE", Pack().Bone("c", 0, -1))}));
    std::shared_ptr<ModelFile> twice = LoadModelFile("models/twice.mdl");
    ASSERT_EQ(twice->bones.size(), 1u);
    EXPECT_EQ(twice->bones[0].GetName(), "c");
    EXPECT_EQ(twice->bind.size(), 1u);
}

TEST_F(ModelFixture, TheCacheReadsANameOnceAndAWrongRootGivesAnEmptyFile) {
    AddFile("models/chain.mdl", Node("MODL", {ChainBones()}));
    std::shared_ptr<ModelFile> first = LoadModelFile("models/chain.mdl");
    // opens counts file opens; the second load must return the same pointer without opening the
    // file again.
    const int opens = files->opens;
    EXPECT_EQ(LoadModelFile("models/chain.mdl"), first);
    EXPECT_EQ(files->opens, opens);

    // An ANIM root is not a model: the load is logged at level 2 and returns a non-null, empty
    // ModelFile, even though the file holds valid bones.
    AddFile("anims/walk.anm", Node("ANIM", {ChainBones(), Int("SIZE", 3)}));
    std::shared_ptr<ModelFile> wrong = LoadModelFile("anims/walk.anm");
    ASSERT_TRUE(wrong);
    EXPECT_TRUE(framework.Logged(2, "anims/walk.anm is not a model file"));
    EXPECT_TRUE(wrong->bones.empty());
    EXPECT_TRUE(wrong->meshes.empty());
    EXPECT_TRUE(wrong->materials.empty());
}

TEST_F(ModelFixture, AMissingFileThrowsAndLeavesTheCacheEntryEmpty) {
    // The missing file throws std::runtime_error naming the path, and the failed load leaves no
    // entry in the resource cache.
    try {
        LoadModelFile("models/none.mdl");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "File not found models/none.mdl");
    }
    EXPECT_FALSE(framework.resources->Contains("models/none.mdl"));
}

TEST_F(ModelFixture, ANameCachedAsAnotherKindIsLoggedAndNeverUsed) {
    (*framework.resources)["models/other.mdl"] = std::make_shared<shared::Resource>("models/other.mdl");
    EXPECT_FALSE(LoadModelFile("models/other.mdl"));
    EXPECT_TRUE(framework.Logged(2, "models/other.mdl is not a model file"));
}

}  // namespace
