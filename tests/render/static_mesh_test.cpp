// Static mesh files and the static mesh entity: bounds, culling at two levels, one surface per
// visible instance, the nearest triangle hit, and the faults mended on the way.
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>
#include "SpriteFixture.h"
#include "render/Material.h"
#include "render/StaticMesh.h"
#include "render/StaticMeshFile.h"

namespace {

using namespace test;
using namespace sprites_test;
using client::StaticMesh;
using client::io::StaticMeshFile;

// The largest float. Boxes covering every float run from -kTop to kTop, and the empty mesh box the
// loader leaves runs the other way, from kTop down to -kTop.
const float kTop = std::numeric_limits<float>::max();

// Packs one vertex record: position, normal (0, 0, 1), colour, then four floats that
// RecordsAsStored reads back as uv0 (0.25, 0.5) and uv1 (0.75, 1). Weights and bone indices are
// not in the record.
Pack Vertex(float x, float y, float z, std::uint32_t colour = 0xFFFFFFFF) {
    return Pack().F3(x, y, z).F3(0, 0, 1).U32(colour).F32(0.25f).F32(0.5f).F32(0.75f).F32(1);
}

// A matrix that moves by (x, y, z).
Pack Translation(float x, float y, float z) {
    // Sixteen floats, 64 bytes, with the translation in the fourth row. RecordsAsStored relies on
    // that size when it counts the matrices in a MATR leaf.
    return Pack().F4(1, 0, 0, 0).F4(0, 1, 0, 0).F4(0, 0, 1, 0).F4(x, y, z, 1);
}

// A square in the plane z = h from (x0, y0) to (x0 + 2, y0 + 2), facing +z.
Block Square(float x0, float y0, float h, std::initializer_list<Block> more = {}) {
    // TXID and LMID 0 refer to the first material and light map. The corners run anticlockwise
    // seen from +z, and FACE holds the triangles 0-1-2 and 0-2-3 as 16-bit indices.
    std::vector<Block> children{Int("TXID", 0), Int("LMID", 0),
                                Leaf("VRTX", Vertex(x0, y0, h).Raw(Vertex(x0 + 2, y0, h)).Raw(Vertex(x0 + 2, y0 + 2, h))
                                                 .Raw(Vertex(x0, y0 + 2, h))),
                                Leaf("FACE", Pack().U16(0).U16(1).U16(2).U16(0).U16(2).U16(3))};
    children.insert(children.end(), more.begin(), more.end());
    return Node("MESH", children);
}

class StaticMeshTest : public SpriteFixture {
protected:
    void SetUp() override {
        SpriteFixture::SetUp();
        // Both textures exist before any test runs, so the materials named stone and glass can
        // load their images.
        files->Add("textures/stone.tga", Tga(4, 4));
        files->Add("textures/glass.tga", Tga(4, 4));
    }
    Block Head() { return Node("TXTR", {Text("NAME", "stone")}); }
    Block Lmap() { return Leaf("LMAP", Tga(2, 2)); }
    // Wraps the children in an STMS root and stores the written bytes under the name. A file with
    // a different root, such as MODL, is rejected as not a static mesh file.
    void Add(const std::string& name, std::vector<Block> children) { files->Add(name, Node("STMS", children).Write()); }
};

TEST_F(StaticMeshTest, BoundsAsTheFileGivesThem) {
    // Glass gets NO_BBOX before any file names it, so the third case loads a material without a
    // box.
    std::shared_ptr<client::Material> glass = framework.resources->Get<client::Material>("textures/glass");
    glass->flags |= IMaterial::NO_BBOX;
    struct Case {
        const char* what;
        std::vector<Block> children;
        math::Box3 mesh, geometry;
    };
    // In case one the square spans (3, 4, 5) to (5, 6, 5), and taking in the origin widens the
    // geometry's box to start at (0, 0, 0). In case two the translations span x -1 to 4, y -5 to 2
    // and z -7 to 6, which already holds the origin.
    const Case cases[] = {
        {"the vertices' box; the geometry's also holds the origin",
         {Head(), Lmap(), Node("GEOM", {Square(3, 4, 5)})}, math::Box3(3, 4, 5, 5, 6, 5), math::Box3(0, 0, 0, 5, 6, 5)},
        {"three matrices: the box of their translations",
         {Head(), Lmap(), Node("GEOM", {Square(3, 4, 5, {Leaf("MATR", Translation(-1, 2, 3).Raw(Translation(4, -5, 6)).Raw(Translation(0, 1, -7)))})})},
         math::Box3(-1, -5, -7, 4, 2, 6), math::Box3(-1, -5, -7, 4, 2, 6)},
        {"a material without a box: the whole float range",
         {Node("TXTR", {Text("NAME", "glass")}), Lmap(), Node("GEOM", {Square(3, 4, 5)})},
         math::Box3(kTop, kTop, kTop, -kTop, -kTop, -kTop), math::Box3(-kTop, -kTop, -kTop, kTop, kTop, kTop)},
        {"no material: the whole float range",
         {Lmap(), Node("GEOM", {Node("MESH", {Leaf("VRTX", Vertex(1, 1, 1))})})},
         math::Box3(kTop, kTop, kTop, -kTop, -kTop, -kTop), math::Box3(-kTop, -kTop, -kTop, kTop, kTop, kTop)},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counter gives each case its own file name, so no case reads another's file.
        const std::string name = "levels/b" + std::to_string(n++) + ".stm";
        Add(name, c.children);
        StaticMeshFile file(name);
        ASSERT_EQ(file.geometries.size(), 1u);
        const StaticMeshFile::Geometry& g = file.geometries[0];
        EXPECT_EQ(g.meshes.front().bounds.min, c.mesh.min);
        EXPECT_EQ(g.meshes.front().bounds.max, c.mesh.max);
        EXPECT_EQ(g.bounds.min, c.geometry.min);
        EXPECT_EQ(g.bounds.max, c.geometry.max);
        EXPECT_EQ(file.bounds.min, c.geometry.min);
        EXPECT_EQ(file.bounds.max, c.geometry.max);
    }
}

TEST_F(StaticMeshTest, RecordsAsStored) {
    // JUNK blocks at both levels are skipped, and the empty NAME leaf leaves the name as wall. The
    // odd sizes show that partial records are dropped: seven indices make two triangles, and 100
    // MATR bytes hold one 64-byte matrix. The second mesh's 40 MATR bytes and 5 FACE bytes hold no
    // whole record.
    Add("levels/r.stm", {Head(), Lmap(), Text("JUNK", "x"),
                         Node("GEOM", {Text("JUNK", "y"),
                                       Node("MESH", {Int("TXID", 0), Int("LMID", 0), Text("NAME", "wall"), Leaf("NAME", Bytes{}),
                                                     Leaf("VRTX", Vertex(9, 9, 9)),
                                                     Leaf("VRTX", Vertex(1, 2, 3, 0x80402010).Raw(Vertex(4, 5, 6)).Raw(Vertex(7, 8, 9))),
                                                     Leaf("FACE", Pack().U16(0).U16(1).U16(2).U16(2).U16(1).U16(0).U16(7)),
                                                     Leaf("MATR", Translation(1, 2, 3).Raw(Bytes(36, 0)))}),
                                       Node("MESH", {Leaf("MATR", Bytes(40, 0)), Leaf("FACE", Bytes{1, 2, 3, 4, 5})})})});
    StaticMeshFile file("levels/r.stm");
    EXPECT_EQ(file.lightmaps.size(), 1u);
    ASSERT_EQ(file.materials.size(), 1u);
    EXPECT_EQ(file.materials[0]->GetLayerCount(), 2) << "the light map layer";
    const auto& meshes = file.geometries.at(0).meshes;
    ASSERT_EQ(meshes.size(), 2u);
    const StaticMeshFile::Mesh& m = meshes.front();
    EXPECT_EQ(m.name, "wall");
    EXPECT_EQ(m.material, file.materials[0]);
    EXPECT_EQ(m.lightmap, file.lightmaps[0]);
    ASSERT_EQ(m.vertices.size(), 3u) << "the second VRTX replaces the first";
    const vertex_t& v = m.vertices[0];
    EXPECT_EQ(v.position.z, 3);
    EXPECT_EQ(v.normal.z, 1);
    EXPECT_EQ(v.colour, 0x80402010u);
    EXPECT_EQ(v.uv0.y, 0.5f);
    EXPECT_EQ(v.uv1.x, 0.75f);
    // Weights and bone indices keep the vertex defaults, zero and 0xFF, since the record does not
    // carry them.
    EXPECT_EQ(v.weights.x, 0);
    EXPECT_EQ(v.bones[0], 0xFF);
    EXPECT_EQ(m.triangles.size(), 2u) << "13 bytes: two triangles";
    ASSERT_EQ(m.matrices.size(), 1u) << "100 bytes: one matrix";
    EXPECT_EQ(m.matrices[0].GetTranslation(), math::Vector3(1, 2, 3));
    const StaticMeshFile::Mesh& second = meshes.back();
    ASSERT_EQ(second.matrices.size(), 1u);
    EXPECT_EQ(second.matrices[0].GetTranslation(), math::Vector3(0, 0, 0)) << "40 bytes: the identity stays";
    EXPECT_TRUE(second.triangles.empty());
    EXPECT_EQ(ErrorLines(), 0);

    // A root other than STMS yields no geometries, a zero box and exactly one error line.
    files->Add("levels/not.stm", Node("MODL", {}).Write());
    StaticMeshFile other("levels/not.stm");
    EXPECT_TRUE(other.geometries.empty());
    EXPECT_EQ(other.bounds.max, math::Vector3(0, 0, 0));
    ASSERT_EQ(ErrorLines(), 1);
    EXPECT_EQ(framework.lines.back().text, "levels/not.stm is not a static mesh file");
}

std::shared_ptr<StaticMesh> Mesh(const std::string& source) {
    // Builds a new entity at the origin, with the identity rotation, unit scale and a default
    // colour, loading the given source.
    return std::make_shared<StaticMesh>("m", math::Vector3(), math::Quaternion(0, 0, 0, 1), math::Vector3(1, 1, 1),
                                        math::Color(), source);
}

TEST_F(StaticMeshTest, CulledPerGeometryThenPerInstance) {
    // Geometry 0 reaches x 102 (hidden, though one of its meshes is at x -100), geometry 1 has
    // a mesh of three instances whose box is that of their translations, the one at x 50 hidden.
    Add("levels/c.stm", {Head(), Lmap(), Node("GEOM", {Square(100, 0, 0), Square(-100, 0, 0)}),
                         Node("GEOM", {Square(0, 0, 0, {Leaf("MATR", Translation(0, 0, 0).Raw(Translation(50, 0, 0)).Raw(Translation(0, 3, 0)))})})});
    // Geometry 0 spans x -100 to 102 and fails, so its meshes are never tested. Geometry 1's box,
    // with max (50, 3, 0), passes. Under each instance's translation the mesh box's max x becomes
    // 0, 100 and 0, so only the instance at x 50 fails. That makes 2 geometry tests plus 3
    // instance tests.
    camera->in_frustum = [](const math::Box3& box, const math::Matrix& m) {
        return (box.max * m).x < 90;
    };
    auto mesh = Mesh("levels/c.stm");
    mesh->SetPosition(math::Vector3(0, 0, 7));
    // The world transform is refreshed after the move, so the drawn instances carry z 7, at (0, 0,
    // 7) and (0, 3, 7).
    mesh->UpdateWorldTransform(true);
    mesh->Render(scene.get());
    ASSERT_EQ(scene->drawn.size(), 2u);
    EXPECT_EQ(camera->frustum_tests, 2 + 3) << "the hidden geometry costs one test";
    EXPECT_EQ(scene->drawn[0].world.GetTranslation(), math::Vector3(0, 0, 7));
    EXPECT_EQ(scene->drawn[1].world.GetTranslation(), math::Vector3(0, 3, 7));
    const Drawn& d = scene->drawn[0];
    EXPECT_EQ(d.vertices.size(), 4u);
    EXPECT_EQ(d.indices, (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_NE(d.lightmap, nullptr);
    EXPECT_NE(d.material, nullptr);

    // The entity's colour doesn't reach the surfaces.
    scene->drawn.clear();
    mesh->SetColor(math::Color(0x20FF0000));
    mesh->Render(scene.get());
    ASSERT_FALSE(scene->drawn.empty());
    EXPECT_EQ(scene->drawn[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(scene->drawn[0].vertices[0].colour, 0xFFFFFFFFu);
}

TEST_F(StaticMeshTest, BoxesReachingTheFloatRangeSkipTheFrustumTest) {
    // No material: its box covers every float, and its moved corners would be not-a-number.
    Add("levels/u.stm", {Lmap(), Node("GEOM", {Node("MESH", {Leaf("VRTX", Vertex(0, 0, 0).Raw(Vertex(1, 0, 0)).Raw(Vertex(0, 1, 0))),
                                                             Leaf("FACE", Pack().U16(0).U16(1).U16(2))})})});
    // Every frustum test fails here, so one draw with a zero test count shows the whole-range box
    // was never tested.
    camera->in_frustum = [](const math::Box3&, const math::Matrix&) { return false; };
    auto mesh = Mesh("levels/u.stm");
    mesh->Render(scene.get());
    EXPECT_EQ(scene->drawn.size(), 1u);
    EXPECT_EQ(camera->frustum_tests, 0);
    EXPECT_EQ(mesh->GetBoundingBox().max.x, kTop) << "the box stays as the file gives it";
}

TEST_F(StaticMeshTest, NearestHitWhateverTheFileOrder) {
    // The far square first in the file, the near one second (a segment from z 10 down).
    Add("levels/h.stm", {Head(), Lmap(), Node("GEOM", {Square(0, 0, -5)}), Node("GEOM", {Square(0, 0, 2)}),
                         Node("GEOM", {Square(0, 0, 0, {Leaf("MATR", Translation(0, 0, -1))})})});
    // In file order the geometries are the square at z -5, the square at z 2, and a square at z 0
    // moved by its one matrix to z -1. All of them span x and y from 0 to 2.
    auto mesh = Mesh("levels/h.stm");
    // From z 10 down, z 2 lies 8 along the segment and z -5 lies 15 along, so the second geometry
    // wins.
    EXPECT_TRUE(mesh->Intersect(math::Line(math::Vector3(1, 1, 10), math::Vector3(1, 1, -10))));
    EXPECT_EQ(mesh->hit_point, math::Vector3(1, 1, 2));
    // From below, the moved instance at z -1 is nearer than the plain one at z -5... and it is
    // found in its own space, the hit carried back by its matrix.
    EXPECT_TRUE(mesh->Intersect(math::Line(math::Vector3(1, 1, -4), math::Vector3(1, 1, 10))));
    EXPECT_EQ(mesh->hit_point, math::Vector3(1, 1, -1));

    mesh->hit_point = math::Vector3(7, 7, 7);
    // At x and y 50 the segment misses every square's 0 to 2 span, so the 7s set just before stay
    // in hit_point.
    EXPECT_FALSE(mesh->Intersect(math::Line(math::Vector3(50, 50, 10), math::Vector3(50, 50, -10))));
    EXPECT_EQ(mesh->hit_point, math::Vector3(7, 7, 7)) << "a miss of the file's box leaves the hit point";
}

TEST_F(StaticMeshTest, SourcesAndMissingFiles) {
    Add("levels/s.stm", {Head(), Lmap(), Node("GEOM", {Square(1, 1, 1)})});
    // No file is named none, so the entity starts empty: empty source, a zero box, no draws, no
    // hits and no log line.
    auto none = Mesh("none");
    EXPECT_EQ(none->GetSource(), "");
    EXPECT_EQ(none->GetBoundingBox().min, math::Vector3(0, 0, 0));
    EXPECT_EQ(none->GetBoundingBox().max, math::Vector3(0, 0, 0));
    none->Render(scene.get());
    EXPECT_TRUE(scene->drawn.empty());
    EXPECT_FALSE(none->Intersect(math::Line(math::Vector3(0, 0, 5), math::Vector3(0, 0, -5))));
    EXPECT_EQ(ErrorLines(), 0) << "a missing source at construction says nothing";

    none->SetSource("levels/s.stm");
    EXPECT_EQ(none->GetSource(), "levels/s.stm");
    EXPECT_EQ(none->GetBoundingBox().max, math::Vector3(3, 3, 1));
    EXPECT_EQ(Mesh("levels/s.stm")->GetFile(), none->GetFile()) << "one file per name";
    // SetSource reports a missing file by throwing std::runtime_error, while the constructor stays
    // silent.
    try {
        none->SetSource("levels/missing.stm");
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "File not found levels/missing.stm");
    }

    // A damaged file at construction is logged and leaves the mesh empty.
    Bytes damaged = Node("STMS", {Node("GEOM", {})}).Write();
    damaged.resize(damaged.size() - 2);
    damaged[7] = 0x80;
    files->Add("levels/damaged.stm", damaged);
    std::shared_ptr<StaticMesh> broken;
    ASSERT_NO_THROW(broken = Mesh("levels/damaged.stm"));
    EXPECT_EQ(broken->GetSource(), "");
    EXPECT_TRUE(framework.Logged(2, "Corrupt block file levels/damaged.stm"));

    // A name cached as another kind of resource counts as no file.
    files->Add("textures/stone.stm", Node("STMS", {}).Write());
    // The material lookup caches a resource under textures/stone, and the bare name then also gets
    // TGA bytes. The STMS bytes sit only under textures/stone.stm.
    framework.resources->Get<client::Material>("textures/stone");
    files->Add("textures/stone", Tga(1, 1));
    auto other = Mesh("textures/stone");
    EXPECT_EQ(other->GetSource(), "");
    EXPECT_TRUE(framework.Logged(2, "textures/stone is not a static mesh file"));
}

}  // namespace
