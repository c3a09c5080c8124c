// Model drawing and picking: the surfaces queued per mesh with their constants in order, the
// shadow passes, the light's part, the shadow plane, props, and picking by box or triangles.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <map>
#include "ModelFixture.h"
#include "core/Camera.h"
#include "support/EntityTesting.h"
#include "foundation/math/Light.h"
#include "render/Material.h"
#include "motion/Animation.h"
#include "motion/Prop.h"
#include "render/Model.h"

namespace {

using namespace test;
using client::Model;

// A scene that copies every surface it is asked to draw, with its constants' values.
class DrawScene : public RecordingScene {
public:
    // Holds one shader constant as recorded: its kind and element count as the surface reported
    // them, and its floats flattened in order.
    struct Constant {
        int kind, count;
        std::vector<float> values;
    };
    // Snapshot of one Draw call: the surface and override material pointers, and copies of the
    // world matrix, flags, overlay switch and every constant, so later draws cannot change what an
    // earlier record holds.
    struct Drawn {
        const ISurface* surface;
        const IMaterial* override_material;
        math::Matrix world;
        int flags;
        bool overlay;
        std::vector<std::string> names;
        std::map<std::string, Constant> constants;
        // Reads the first four floats of a named constant; at() throws for a missing name, so a
        // constant that was not sent fails the test instead of reading garbage.
        math::Vector4 Vector(const std::string& name) const {
            const std::vector<float>& v = constants.at(name).values;
            return math::Vector4(v[0], v[1], v[2], v[3]);
        }
    };
    // Returned by GetLight, so each test sets up the light the model reads while drawing.
    math::Light light;
    std::vector<Drawn> drawn;

    math::Light& GetLight() override { return light; }
    void Draw(ISurface* surface, const IMaterial* override_material) override {
        Drawn d{surface, override_material, *surface->GetWorldMatrix(), surface->flags, surface->overlay, {}, {}};
        for (int i = 0; i < surface->GetShaderConstantCount(); ++i) {
            const shader_constant_t& c = surface->GetShaderConstants()[i];
            // A MatrixArray element is 16 floats and anything else is 4, so a MatrixPalette with
            // count 2 copies 32 floats.
            const int floats = c.kind == shader_constant_t::MatrixArray ? 16 : 4;
            const float* v = static_cast<const float*>(c.values);
            d.names.push_back(c.name);
            // A repeated name would overwrite its map entry, while names keeps every one in order;
            // the order tests compare names.
            d.constants[c.name] = Constant{c.kind, c.count, std::vector<float>(v, v + floats * c.count)};
        }
        drawn.push_back(d);
    }
};

// Animation stub that poses nothing (GetBonePose always answers false) and only logs each
// UpdateProps call with the world matrix and weight it got.
class RecordingProps : public IAnimation {
public:
    std::vector<std::pair<math::Matrix, float>> calls;
    void Animate(float, float) override {}
    void Bind(ISkeleton*) override {}
    ISkeleton* GetSkeleton() override { return nullptr; }
    std::string GetId() override { return "props"; }
    bool GetBonePose(int, bone_pose_t&, bool) override { return false; }
    void UpdateProps(IClientScene*, const math::Matrix& world, float weight) override { calls.push_back({world, weight}); }
    std::string GetEmotion() override { return ""; }
};

// One step of an 8-bit channel: byte values times kByte give the expected floats, and it doubles
// as the tolerance for rounded colours.
const float kByte = 1.0f / 255;

class ModelDrawingTest : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        // Installs the recording scene as the framework's scene; TearDown clears it again before
        // the fixture itself goes.
        framework.scene = scene;
        camera = std::make_shared<client::Camera>();
        scene->camera = camera;
        // A 2x2 texture so "models/shade" loads as a material; tests hand it to models as their
        // shadow material.
        files->Add("models/shade.tga", Tga(2, 2));
        shade = framework.resources->Get<client::Material>("models/shade");
        // Two bones; mesh "body" on bone 1 lies in the plane z = 0 around (0, 0); mesh "flag"
        // is a second mesh whose FLAG can be set.
        Pack vertices, weights;
        // The triangle (-1, -1), (1, -1), (0, 1), which the picking test aims at.
        const float corners[3][2] = {{-1, -1}, {1, -1}, {0, 1}};
        for (int i = 0; i < 3; ++i) {
            vertices.F32(0).F32(0).I32(i).I32(1);
            // Each weight is offset z = -2 from bone 1. Bone "arm" sits at z = 2 (Bone's arguments
            // are name, index, parent, x, y, z), so every vertex lands at z = 0 in model space.
            weights.F3(corners[i][0], corners[i][1], -2).F3(0, 0, 1).I32(1).F32(1);
        }
        // Both meshes share the same vertices, weights and single face; only the name and FLAG
        // differ.
        auto mesh = [&](const std::string& name, int flags) {
            return Node("MESH", {Int("TXID", 0), Text("NAME", name), Int("FLAG", flags), Leaf("WGHT", weights),
                                 Leaf("VRTX", vertices), Leaf("FACE", Pack().U16(0).U16(1).U16(2))});
        };
        AddFile("models/plain.mdl",
                Node("MODL", {Leaf("BONE", Pack().Bone("root", 0, -1).Bone("arm", 1, 0, 0, 0, 2)),
                              Node("TXTR", {Text("NAME", "skin")}), Node("GEOM", {mesh("body", 0), mesh("second", 0)})}));
        // Same skeleton as plain.mdl, but the second mesh has FLAG 1, which the shadow test shows
        // is drawn only in the shadow pass.
        AddFile("models/flagged.mdl",
                Node("MODL", {Leaf("BONE", Pack().Bone("root", 0, -1).Bone("arm", 1, 0, 0, 0, 2)),
                              Node("TXTR", {Text("NAME", "skin")}), Node("GEOM", {mesh("body", 0), mesh("shadow", 1)})}));
    }
    void TearDown() override {
        framework.scene.reset();
        ModelFixture::TearDown();
    }
    // Puts the model at (3, 0, 0) with no rotation and unit scale; team ends up in the TeamColor
    // constant.
    std::shared_ptr<Model> Make(const std::string& source = "models/plain.mdl", int team = 7) {
        auto m = std::make_shared<Model>("Model#", math::Vector3(3, 0, 0), math::Quaternion(), math::Vector3(1, 1, 1),
                                         math::Color(), source, "", nullptr, team);
        return m;
    }
    void Light(math::Light::LightType type) {
        scene->light.enabled = true;
        scene->light.type = type;
        // The light hangs 2 above the model at (3, 0, 0) and points straight down. The point-light
        // test's distance of 2 comes from this.
        scene->light.position = math::Vector3(3, 0, 2);
        scene->light.direction = math::Vector3(0, 0, -2);
        scene->light.diffuse = math::Color(0xFFFFFFFF);
        // Read back per channel: 0x40, 0x20 and 0x10 become LightAmbient (0x40, 0x20, 0x10) / 255
        // with w 1.
        scene->light.ambient = math::Color(0xFF402010);
    }

    // Created at member initialisation, so it already exists when SetUp hands it to the framework
    // and camera.
    std::shared_ptr<DrawScene> scene = std::make_shared<DrawScene>();
    std::shared_ptr<client::Camera> camera;
    std::shared_ptr<client::Material> shade;
};

TEST_F(ModelDrawingTest, EachMeshIsQueuedWithItsConstantsInTheTablesOrder) {
    std::shared_ptr<Model> model = Make();
    // With this set the test expects every queued surface to carry overlay = true.
    model->hack_overinterface = true;
    model->render_hook(scene.get());
    ASSERT_EQ(scene->drawn.size(), 2u);
    const DrawScene::Drawn& d = scene->drawn[0];
    // With no light enabled only these six go out, in this order; a lit model appends LightDiffuse
    // and LightDirection after them.
    EXPECT_EQ(d.names, (std::vector<std::string>{"MatrixPalette", "OverlayColor", "TeamColor", "SurfaceColor",
                                                 "CameraDirection", "LightAmbient"}))
        << "unlit: no diffuse, no direction";
    EXPECT_EQ(d.constants.at("MatrixPalette").kind, shader_constant_t::MatrixArray);
    // One matrix per bone of the two-bone file.
    EXPECT_EQ(d.constants.at("MatrixPalette").count, 2);
    EXPECT_EQ(d.constants.at("OverlayColor").kind, shader_constant_t::VectorArray);
    EXPECT_EQ(d.Vector("OverlayColor"), math::Vector4(1, 1, 1, 0));
    // Team 7 is 0x00000007 read as a packed colour: only the lowest byte, the blue channel, is
    // set, giving 7 / 255.
    EXPECT_EQ(d.Vector("TeamColor"), math::Vector4(0, 0, 7 * kByte, 0));
    EXPECT_EQ(d.Vector("SurfaceColor"), math::Vector4(1, 1, 1, 1));
    EXPECT_EQ(d.Vector("LightAmbient"), math::Vector4(1, 1, 1, 1));
    // The camera looks down -z; the model is only moved, so the direction stays.
    EXPECT_EQ(d.Vector("CameraDirection"), math::Vector4(0, 0, -1, 0));
    EXPECT_EQ(d.world.GetTranslation(), math::Vector3(3, 0, 0));
    EXPECT_EQ(d.flags, static_cast<int>(model->GetFlags()));
    EXPECT_TRUE(d.overlay);
    EXPECT_EQ(d.override_material, nullptr);

    // Hiding one of the two surfaces drops exactly one draw; the other is still queued.
    model->surfaces[1].hidden = true;
    scene->drawn.clear();
    model->render_hook(scene.get());
    EXPECT_EQ(scene->drawn.size(), 1u) << "hidden surfaces are not drawn";
}

TEST_F(ModelDrawingTest, TeamValuesAreReadAsPackedColours) {
    const struct {
        int team;
        math::Vector4 colour;
    } cases[] = {{-1, {1, 1, 1, 1}}, {0, {0, 0, 0, 0}}, {static_cast<int>(0x80FF0000u), {1, 0, 0, 128 * kByte}}};
    for (const auto& c : cases) {
        scene->drawn.clear();
        Make("models/plain.mdl", c.team)->render_hook(scene.get());
        EXPECT_EQ(scene->drawn.at(0).Vector("TeamColor"), c.colour) << c.team;
    }
}

// Each row gives the expected total draws and how many of them are shadow draws. Normal pass plus
// shadow pass over two meshes makes 4 draws with 2 shadows, and the flagged mesh joins only the
// shadow pass.
TEST_F(ModelDrawingTest, ShadowPassesFollowCastshadowTheLightAndTheFlaggedMeshes) {
    struct Case {
        const char* what;
        const char* source;
        bool castshadow, material, light;
        int draws, shadows;
    } cases[] = {
        {"no castshadow: never a shadow", "models/plain.mdl", false, true, true, 2, 0},
        {"no light: no shadow", "models/plain.mdl", true, true, false, 2, 0},
        {"castshadow, a material and light: every mesh twice", "models/plain.mdl", true, true, true, 4, 2},
        {"no shadow material: no second pass", "models/plain.mdl", true, false, true, 2, 0},
        {"a flagged mesh is only a shadow and pass 1 never runs", "models/flagged.mdl", true, true, true, 2, 1},
        {"a flagged mesh without castshadow is not drawn", "models/flagged.mdl", false, true, true, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene->drawn.clear();
        // The scene is reused across rows, so the light is switched off before a row may switch it
        // on again.
        scene->light.enabled = false;
        if (c.light)
            Light(math::Light::Directional);
        std::shared_ptr<Model> model = Make(c.source);
        model->castshadow = c.castshadow;
        if (c.material)
            model->shadowmaterial = shade;
        model->render_hook(scene.get());
        ASSERT_EQ(static_cast<int>(scene->drawn.size()), c.draws);
        int shadows = 0;
        for (const DrawScene::Drawn& d : scene->drawn) {
            // Shadow draws are told apart by carrying neither TeamColor nor OverlayColor; the next
            // check requires both to be missing together.
            const bool shadow = d.constants.count("TeamColor") == 0;
            shadows += shadow;
            EXPECT_EQ(d.constants.count("OverlayColor") == 0, shadow);
            if (shadow) {
                EXPECT_EQ(d.override_material, c.material ? shade.get() : nullptr);
                // A shadow draw's world is the shadow matrix applied after the model's own world
                // matrix.
                const math::Matrix expected = Model::ComputeShadowMatrix(*model) * model->GetWorldMatrix();
                for (int k = 0; k < 16; ++k)
                    EXPECT_NEAR(d.world.m[k], expected.m[k], 1e-3f) << k;
            }
        }
        EXPECT_EQ(shadows, c.shadows);
    }
}

TEST_F(ModelDrawingTest, ThePointLightsAttenuationDimsTheDiffuseColour) {
    const struct {
        math::Light::attenuation_t attenuation;
        float a;
    } cases[] = {{{1, 0.5f, 0.25f}, 1.0f / 3}, {{0.2f, 0, 0}, 1}, {{1, 0, 0}, 1}};
    for (const auto& c : cases) {
        Light(math::Light::Point);
        scene->light.position = math::Vector3(3, 0, 2);  // 2 above the model
        scene->light.attenuation = c.attenuation;
        scene->drawn.clear();
        Make()->render_hook(scene.get());
        const DrawScene::Drawn& d = scene->drawn.at(0);
        // A lit model sends LightDiffuse then LightDirection after the unlit six.
        EXPECT_EQ(d.names.back(), "LightDirection");
        EXPECT_EQ(d.names[d.names.size() - 2], "LightDiffuse");
        EXPECT_NEAR(d.Vector("LightDiffuse").x, c.a, kByte);
        EXPECT_EQ(d.Vector("LightDiffuse").w, 1.0f);
        EXPECT_EQ(d.Vector("LightAmbient"), math::Vector4(0x40 * kByte, 0x20 * kByte, 0x10 * kByte, 1));
        // The light-to-model vector (0, 0, -2) normalised.
        EXPECT_EQ(d.Vector("LightDirection"), math::Vector4(0, 0, -1, 0)) << "from the light to the model";
    }
}

TEST_F(ModelDrawingTest, TheShadowPlaneAndTheLightVectorItIsCastAlong) {
    std::shared_ptr<Model> model = Make();
    // With the light disabled the shadow matrix is the identity, so m[0] is 1.
    EXPECT_EQ(Model::ComputeShadowMatrix(*model).m[0], 1.0f) << "unlit: identity";
    Light(math::Light::Directional);
    // A fake direction this short is not used: the expected light point (0, 0, 20000) is the real
    // direction (0, 0, -2) scaled by -10000.
    scene->light.fake_shadow_direction = math::Vector3(0, 0, 0.005f);
    model->shadowoffset = 0.5f;
    auto feet = Make();
    feet->SetPosition(math::Vector3(0, 0, 2));
    model->shadow_at_feet = feet;
    math::Matrix expected;
    // The plane's d is shadowoffset minus the feet model's height: 0.5 - 2 = -1.5. The plane is
    // therefore z = 1.5.
    math::Matrix::Shadow(expected, math::Vector4(0, 0, 20000, 1), math::Vector4(0, 0, 1, 0.5f - 2));
    const math::Matrix got = Model::ComputeShadowMatrix(*model);
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(got.m[k], expected.m[k], 1e-2f) << "a short fake direction is ignored " << k;
    // A point on the model's ground lands on the plane z = -(0.5 - 2).
    const math::Vector4 p = math::Vector4(1, 1, 5, 1) * got;
    // Divide by w to get the projected point's height; (1, 1, 5) projects onto z = 1.5.
    EXPECT_NEAR(p.z / p.w, 1.5f, 1e-3f);

    // A long enough fake direction replaces the light's: (1, 0, -1) times -10000 gives the light
    // point (-10000, 0, 10000).
    scene->light.fake_shadow_direction = math::Vector3(1, 0, -1);
    math::Matrix::Shadow(expected, math::Vector4(-10000, 0, 10000, 1), math::Vector4(0, 0, 1, -1.5f));
    const math::Matrix fake = Model::ComputeShadowMatrix(*model);
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(fake.m[k], expected.m[k], 1e-2f) << k;

    scene->light.fake_shadow_direction = math::Vector3();
    scene->light.type = math::Light::Point;
    // With no fake direction and a point light, the light's position (3, 0, 2) is the projection
    // source. The plane still comes from the feet model.
    math::Matrix::Shadow(expected, math::Vector4(3, 0, 2, 0), math::Vector4(0, 0, 1, -1.5f));
    const math::Matrix point = Model::ComputeShadowMatrix(*model);
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(point.m[k], expected.m[k], 1e-4f) << k;
}

// A script may let go of a prop's host, or of the model whose feet carry the shadow, while the
// prop lives on: the prop then draws as its own host, its shadow on its own plane.
TEST_F(ModelDrawingTest, APropWhoseHostIsGoneDrawsAsItsOwnHost) {
    std::shared_ptr<Model> host = Make();
    host->overlay = math::Color(0x80FF0000);
    std::shared_ptr<Model> prop = Make();
    prop->host = host;
    prop->shadow_at_feet = host;
    // The weak links to the host now expire; rendering and the shadow matrix must cope with both
    // being empty.
    host.reset();
    prop->render_hook(scene.get());
    ASSERT_FALSE(scene->drawn.empty());
    // The prop's own overlay is the default 0x00FFFFFF, read as (1, 1, 1, 0).
    EXPECT_EQ(scene->drawn[0].Vector("OverlayColor"), math::Vector4(1, 1, 1, 0)) << "the prop's own overlay";
    EXPECT_EQ(Model::ComputeShadowMatrix(*prop).m[0], 1.0f) << "unlit: identity, with no feet to read";
}

TEST_F(ModelDrawingTest, APropSendsItsHostsOverlayAndTakesItsHostsShadowPlane) {
    std::shared_ptr<Model> host = Make();
    host->overlay = math::Color(0x80FF0000);
    host->shadowoffset = 3;
    std::shared_ptr<Model> prop = Make();
    prop->host = host;
    prop->castshadow = true;
    prop->shadowmaterial = shade;
    Light(math::Light::Directional);
    prop->render_hook(scene.get());
    // Two meshes drawn normally, then their two shadow draws; drawn[2] is the first shadow.
    ASSERT_EQ(scene->drawn.size(), 4u);
    EXPECT_EQ(scene->drawn[0].Vector("OverlayColor"), math::Vector4(1, 0, 0, 128 * kByte));
    // The shadow plane comes from the host (shadowoffset 3), while the world matrix stays the
    // prop's.
    const math::Matrix expected = Model::ComputeShadowMatrix(*host) * prop->GetWorldMatrix();
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(scene->drawn[2].world.m[k], expected.m[k], 1e-3f) << k;

    // Props are updated through the host's animation during its own render_hook, with weight 1 and
    // the host's world matrix.
    auto props = std::make_shared<RecordingProps>();
    host->SetAnimation(props);
    host->render_hook(scene.get());
    ASSERT_EQ(props->calls.size(), 1u);
    EXPECT_EQ(props->calls[0].second, 1.0f);
    EXPECT_EQ(props->calls[0].first.GetTranslation(), math::Vector3(3, 0, 0));
}

TEST_F(ModelDrawingTest, PickingNeedsTheBoxThenHitsTheTrianglesWhereThePaletteHasThem) {
    std::shared_ptr<Model> model = Make();
    const math::Line down(math::Vector3(0.2f, -0.2f, 5), math::Vector3(0.2f, -0.2f, -5));
    // A fresh model's bounding box is a single point, so no line can pass the box test.
    EXPECT_FALSE(model->intersect_hook(down)) << "the box is a point until a script sets it";
    // The lines are in the model's own frame: the model sits at x = 3, yet a line at x = 0.2 hits.
    model->bbox = math::Box3(-2, -2, -1, 2, 2, 1);
    ASSERT_TRUE(model->intersect_hook(down));
    EXPECT_NEAR(model->hit_point.z, 0, 1e-4f) << "the triangle lies at z = 0";
    const math::Line aside(math::Vector3(1.5f, 1.5f, 5), math::Vector3(1.5f, 1.5f, -5));
    // (1.5, 1.5) lies inside the box but outside the triangle (-1, -1), (1, -1), (0, 1).
    EXPECT_FALSE(model->intersect_hook(aside)) << "inside the box, beside the triangle";
    // Coarse picking stops at the box test, so the same line now hits.
    model->coarse_picking = true;
    EXPECT_TRUE(model->intersect_hook(aside));
    model->coarse_picking = false;

    // Moving the bone moves the triangle the picking sees.
    model->GetBones()[1]->SetPosition(math::Vector3(1.5f, 1.5f, 2));
    // The bone move reaches picking only after the palette is refilled. The triangle is now (0.5,
    // 0.5), (2.5, 0.5), (1.5, 2.5), which contains (1.5, 1.5) and no longer contains (0.2, -0.2).
    model->FillSurfaces();
    EXPECT_TRUE(model->intersect_hook(aside));
    EXPECT_FALSE(model->intersect_hook(down));
    math::Vector3 hit;
    EXPECT_TRUE(model->IntersectMeshes(aside, &hit));
    EXPECT_NEAR(hit.x, 1.5f, 1e-4f);
    // A null hit pointer still yields the same answer.
    EXPECT_TRUE(model->IntersectMeshes(aside, nullptr));
}

TEST_F(ModelDrawingTest, APropFollowsItsBoneFadesWithItsNodeAndTakesTheHostsShadow) {
    // An animation file naming the same two bones, with arm at z = 2, and a SIZE of 1.
    files->Add("anims/hold.anm", Node("ANIM", {Leaf("BONE", Pack().Bone("root", 0, -1).Bone("arm", 0, 0, 0, 0, 2)),
                                                Int("SIZE", 1)})
                                         .Write());
    std::shared_ptr<Model> host = Make();
    host->castshadow = true;
    host->shadowoffset = 4;
    auto hold = std::make_shared<client::animation::Sequence>("anims/hold.anm", "", 0, "", 0.0f, 1.0f);
    // The bone is named "ARM" in upper case, while the file spells it "arm".
    auto lantern = std::make_shared<client::animation::PropModel>("ARM", "models/plain.mdl", "", "");
    hold->AttachProp(lantern);
    host->SetAnimation(hold);
    EXPECT_EQ(lantern->GetBoneIndex(), 1) << "found by name ignoring case";

    host->render_hook(scene.get());
    // Without an enabled light no shadow draws are added: the host's two meshes come first, then
    // the prop's two.
    ASSERT_EQ(scene->drawn.size(), 4u) << "the host's two meshes, then the prop's";
    const Model& prop = *lantern->model;
    EXPECT_EQ(prop.host.lock(), host);
    EXPECT_TRUE(prop.castshadow);
    // The prop copies castshadow and shadowoffset from its host when it is made.
    EXPECT_EQ(prop.shadowoffset, 4.0f);
    EXPECT_EQ(prop.GetId(), "unnamed");
    EXPECT_EQ(prop.team, 0);
    // The host at (3, 0, 0) plus the arm bone's 2 up gives the prop's world position (3, 0, 2).
    EXPECT_EQ(scene->drawn[2].world.GetTranslation(), math::Vector3(3, 0, 2)) << "at the arm, in the world";
    EXPECT_EQ(prop.GetColor().internal >> 24, 255u);

    scene->drawn.clear();
    // Props below a weight of 0.5 are skipped entirely.
    hold->UpdateProps(scene.get(), host->GetWorldMatrix(), 0.4f);
    EXPECT_TRUE(scene->drawn.empty()) << "below half weight the prop is not drawn";
    hold->UpdateProps(scene.get(), host->GetWorldMatrix(), 0.75f);
    EXPECT_EQ(scene->drawn.size(), 2u);
    // At weight 0.75 the scale is sqrt(0.75), about 0.866, and the expected alpha is half of 255,
    // about 127.5.
    EXPECT_NEAR(prop.GetScale().x, std::sqrt(0.75f), 1e-5f);
    EXPECT_NEAR(static_cast<float>(prop.GetColor().internal >> 24), 127.5f, 1.0f);
    hold->HideProps();
    scene->drawn.clear();
    hold->UpdateProps(scene.get(), host->GetWorldMatrix(), 1);
    EXPECT_TRUE(scene->drawn.empty()) << "hidden props";
    // The first detach finds the prop; the second finds nothing and answers false.
    EXPECT_TRUE(hold->DetachProp(lantern));
    EXPECT_FALSE(hold->DetachProp(lantern));
}

}  // namespace
