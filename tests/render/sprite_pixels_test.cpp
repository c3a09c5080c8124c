// Sprites, static meshes, planes and texts through the real renderer on an offscreen window,
// read back from F12 screenshots: a point-filtered sprite frame lands one texel a pixel at its
// snapped place, the floor shows its texture times its light map, a plane shows its +z face
// only under a material's default culling, and 3D text behind a solid wall stays hidden while
// the interface has turned the depth test off on the font's own page.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include "IRenderer.h"
#include "core/Camera.h"
#include "core/Client.h"
#include "core/Scene.h"
#include "support/BlockWriter.h"
#include "render/Overlay.h"
#include "render/Material.h"
#include "render/Primitive.h"
#include "render/RendererObjectManager.h"
#include "render/Sprite.h"
#include "render/StaticMesh.h"
#include "render/Text.h"
#include "support/PixelStage.h"
#include "support/MemoryFileSystem.h"
#include "support/PixelTesting.h"

namespace {

using namespace test;

// A 32-bit TGA, rows from the top, of 0xRRGGBB colours (opaque).
Bytes Tga(int width, int height, const std::function<std::uint32_t(int, int)>& colour) {
    Bytes b(18, 0);
    b[2] = 2;
    b[12] = width & 0xFF;
    b[14] = height & 0xFF;
    b[16] = 32;
    b[17] = 0x28;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = colour(x, y);
            b.push_back(c & 0xFF);
            b.push_back((c >> 8) & 0xFF);
            b.push_back((c >> 16) & 0xFF);
            b.push_back(0xFF);
        }
    return b;
}

Pack Vertex(float x, float y, float z, float u, float v, float lu, float lv) {
    return Pack().F3(x, y, z).F3(0, 0, 1).U32(0xFFFFFFFF).F32(u).F32(v).F32(lu).F32(lv);
}

// A square of side 2h at depth z facing the camera, with its material and light map.
Bytes Wall(float h, float z, const Bytes& lightmap, const char* material) {
    const Bytes vertices = Vertex(-h, -h, z, 0, 1, 0, 1).Raw(Vertex(h, -h, z, 1, 1, 1, 1)).Raw(Vertex(h, h, z, 1, 0, 1, 0))
                               .Raw(Vertex(-h, h, z, 0, 0, 0, 0));
    return Node("STMS", {Leaf("LMAP", lightmap), Node("TXTR", {Text("NAME", material)}),
                         Node("GEOM", {Node("MESH", {Int("LMID", 0), Int("TXID", 0), Leaf("VRTX", vertices),
                                                     Leaf("FACE", Pack().U16(0).U16(1).U16(2).U16(0).U16(2).U16(3))})})})
        .Write();
}

const char* const kMaterials =
    "<materials>"
    "<material name=\"sprites/px\" CULLFACE=\"NONE\"><layer MAGFILTER=\"POINT\" MINFILTER=\"POINT\" MAP=\"sprites/px\"/></material>"
    "<material name=\"textures/wall\" CULLFACE=\"NONE\"><layer MAGFILTER=\"POINT\" MAP=\"textures/wall\"/></material>"
    "<material name=\"textures/stone\" CULLFACE=\"NONE\"><layer MAP=\"textures/stone\"/></material>"
    "<material name=\"fonts/large_0\" RENDERPASS=\"ALPHA\" CULLFACE=\"NONE\">"
    "<layer BLENDFUNC=\"BLEND\" MAGFILTER=\"POINT\" MAP=\"fonts/large_0\"/></material>"
    "</materials>";

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class SpritePixels : public ::testing::Test {
protected:
    void SetUp() override {
        stage = std::make_unique<test::PixelStage>("lm-sprites");
        host = &stage->host;
        host->framework.file_system = files;
        host->framework.resources = std::make_shared<Manager<IResource>>();
        host->framework.renderer_objects = objects;
        files->Add("materials/materials.xml", std::string(kMaterials));
        ASSERT_TRUE(stage->Open(&client));
        scene = std::make_shared<client::Scene>();
        host->framework.scene = scene;
        scene->background_color = math::Color(0xFF000000);
    }
    void TearDown() override {
        scene.reset();
        host->framework.scene.reset();
        host->framework.resources.reset();
        objects->Clear(stage->platform.renderer);
        stage.reset();
    }

    // Three frames: the first creates the device objects and gives the camera its frustum,
    // which culls nothing visible from the second on; the third with F12.
    Screenshot Shot() {
        std::string result;
        scene->Frame(result);
        scene->Frame(result);
        EXPECT_TRUE(PressF12());
        scene->Frame(result);
        const std::string name = "screenshots/d3d9_00" + std::to_string(++shots) + ".bmp";
        return Screenshot::Read(name);
    }

    std::shared_ptr<MemoryFileSystem> files = std::make_shared<MemoryFileSystem>();
    std::shared_ptr<client::RendererObjectManager> objects{CreateRendererObjectManager()};
    test::ScreenshotClient client;
    std::unique_ptr<test::PixelStage> stage;
    scene_test::Host* host = nullptr;
    std::shared_ptr<client::Scene> scene;
    int shots = 0;
};

std::uint32_t Texel(int x, int y) { return 0x102030u + 0x400000u * x + 0x000040u * y + (x == y ? 0x004000u : 0); }

TEST_F(SpritePixels, APointFilteredFrameLandsOneTexelAPixel) {
    // An orthogonal camera of one world unit per logical pixel (the window is 1024 x 768).
    const float fov = 2 * std::atan(768.0f / 2000.0f) * 180.0f / 3.14159265f;
    // (A negative field of view makes the camera orthogonal.)
    auto camera = std::make_shared<client::Camera>("c", math::Vector3(), math::Quaternion(0, 0, 0, 1), -fov,
                                                   ICamera::Orthogonal);
    scene->SetCamera(camera);
    ASSERT_NEAR(camera->GetScaleAt(math::Vector3()), 1.0f, 1e-4);
    // The 4 x 4 frame sits in the right half of an 8 x 4 atlas.
    files->Add("sprites/px.tga", Tga(8, 4, [](int x, int y) { return x < 4 ? 0xFF00FFu : Texel(x - 4, y); }));
    const Block tree = Node("SPRT", {Node("ANIM", {Text("NAME", "still"),
                                                  Node("FRAM", {Leaf("SIZE", Pack().I32(4).I32(4)), Leaf("RECT", Pack().I32(0).I32(0).I32(4).I32(4)),
                                                                Leaf("PACK", Pack().F4(0.5f, 0, 1, 1))})})});
    Bytes image = Tga(8, 4, [](int x, int y) { return x < 4 ? 0xFF00FFu : Texel(x - 4, y); });
    const Bytes body = tree.Write();
    image.insert(image.end(), body.begin(), body.end());
    const Bytes tail = Pack().U32(static_cast<std::uint32_t>(body.size())).Text("SPRT", 4);
    image.insert(image.end(), tail.begin(), tail.end());
    files->Add("sprites/px.spr", image);

    const math::Vector3 places[] = {{10.3f, 20.6f, -100}, {-130.7f, -45.2f, -100}, {200.5f, 100.49f, -100}};
    std::vector<std::shared_ptr<client::Sprite>> sprites;
    for (const math::Vector3& at : places) {
        auto s = std::make_shared<client::Sprite>("s", at, math::Vector3(1, 1, 1), math::Color(),
                                                  math::Vector2(1, 1), "sprites/px.spr", 0, 0, math::Vector2(), 0,
                                                  client::Sprite::Camera, "");
        scene->AddChild(s);
        sprites.push_back(s);
    }
    const Screenshot shot = Shot();
    ASSERT_EQ(shot.width, 1024);
    for (const math::Vector3& at : places) {
        const math::Vector2 s = camera->GetScreenCoords(at);
        const int left = static_cast<int>(std::floor(s.x + 0.5f)) - 2, top = static_cast<int>(std::floor(s.y + 0.5f)) - 2;
        SCOPED_TRACE(::testing::Message() << "sprite at " << s.x << "," << s.y << ", expected from " << left << "," << top);
        // Across, one texel a pixel: the red channel names the texel column (0x10 + 0x40 x)
        // whatever the row, so every covered pixel row shows 10, 50, 90, D0 in four pixels
        // with background on both sides. Down, four pixel rows show the frame and only its
        // texels (blue 30, 70, B0 or F0; no bleed from the atlas's magenta half). Where the
        // rows land is looser than where the columns do: in this port the rows' edges sit on
        // pixel centres (see the report of the sprite work).
        int x0 = -1;
        for (int dx = -1; dx <= 1 && x0 < 0; ++dx)
            if (shot.At(left + dx - 1, top + 2) == 0u && (shot.At(left + dx, top + 2) >> 16) == 0x10)
                x0 = left + dx;
        ASSERT_GE(x0, 0) << "no frame column 0 within a pixel of the snapped place";
        EXPECT_GE(x0, left - 1);
        int rows = 0;
        for (int y = top - 2; y <= top + 6; ++y) {
            if (shot.At(x0, y) == 0u)
                continue;
            ++rows;
            for (int x = 0; x < 4; ++x) {
                const std::uint32_t c = shot.At(x0 + x, y);
                EXPECT_EQ(c >> 16, 0x10u + 0x40u * x) << "column " << x << ", pixel row " << y;
                const std::uint32_t blue = c & 0xFF;
                EXPECT_TRUE(blue == 0x30 || blue == 0x70 || blue == 0xB0 || blue == 0xF0) << std::hex << c;
            }
            EXPECT_EQ(shot.At(x0 - 1, y), 0u) << "left of the frame";
            EXPECT_EQ(shot.At(x0 + 4, y), 0u) << "right of the frame";
        }
        EXPECT_EQ(rows, 4);
    }
}

TEST_F(SpritePixels, TheFloorShowsItsTextureTimesItsLightMap) {
    auto camera = std::make_shared<client::Camera>();  // at the origin, looking down -z
    scene->SetCamera(camera);
    // Left half of the texture red-orange, right half grey; the light map's top row full,
    // its bottom row a quarter.
    files->Add("textures/wall.tga", Tga(2, 2, [](int x, int) { return x == 0 ? 0xF08040u : 0x808080u; }));
    const Bytes lightmap = Tga(2, 2, [](int, int y) { return y == 0 ? 0xFFFFFFu : 0x404040u; });
    files->Add("level/wall.stm", Wall(60, -200, lightmap, "wall"));
    auto wall = std::make_shared<client::StaticMesh>("wall", math::Vector3(), math::Quaternion(0, 0, 0, 1),
                                                     math::Vector3(1, 1, 1), math::Color(), "level/wall.stm");
    ASSERT_TRUE(wall->GetFile());
    scene->AddChild(wall);
    const Screenshot shot = Shot();
    // Sample the middle of each quarter of the wall on the screen.
    const math::Vector2 upper_left = camera->GetScreenCoords(math::Vector3(-30, 30, -200));
    const math::Vector2 lower_right = camera->GetScreenCoords(math::Vector3(30, -30, -200));
    const math::Vector2 lower_left = camera->GetScreenCoords(math::Vector3(-30, -30, -200));
    auto near = [](std::uint32_t got, std::uint32_t want) {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 6)
                return false;
        return true;
    };
    const std::uint32_t a = shot.At(int(upper_left.x), int(upper_left.y));
    const std::uint32_t b = shot.At(int(lower_right.x), int(lower_right.y));
    const std::uint32_t c = shot.At(int(lower_left.x), int(lower_left.y));
    // The light map is filtered linearly between its rows: sample well inside each half.
    EXPECT_TRUE(near(a, 0xF08040u) || (a & 0xFF0000) > 0xA00000) << std::hex << a;
    EXPECT_GT((a >> 16) & 0xFF, 2 * ((c >> 16) & 0xFF) - 8) << std::hex << a << " above " << c;
    EXPECT_LT((b >> 16) & 0xFF, 0x80u) << std::hex << b;
    EXPECT_EQ((b >> 16) & 0xFF, (b >> 8) & 0xFF) << "the grey half stays grey " << std::hex << b;
    EXPECT_GT((c >> 16) & 0xFF, 2 * ((c >> 8) & 0xFF) - 8) << "the lit texture keeps its hue " << std::hex << c;
    EXPECT_LT((c >> 16) & 0xFF, (a >> 16) & 0xFF) << "darker under the dark row of the light map";
}

// What the authors' guide tells of planes: one faces up its z axis, and a material without an
// element of its own culls back faces, so a plane turned over (a yaw of 180) is not drawn.
TEST_F(SpritePixels, APlaneShowsItsPlusZFaceOnlyUnderTheDefaultCulling) {
    auto camera = std::make_shared<client::Camera>();  // at the origin, looking down -z
    scene->SetCamera(camera);
    files->Add("textures/red.tga", Tga(2, 2, [](int, int) { return 0xFF0000u; }));
    auto material = host->framework.resources->Get<client::Material>("textures/red");
    ASSERT_TRUE(material);
    auto plane = [&](float x, float yaw) {
        return std::make_shared<client::primitive::Plane>(
            "Plane#", math::Vector3(x, 0, -200), math::Quaternion(yaw, 0, 0), math::Vector3(1, 1, 1),
            math::Color(), math::Vector2(40, 40), math::Box2(0, 0, 1, 1), material);
    };
    scene->AddChild(plane(-40, 0));    // faces +z: the camera
    scene->AddChild(plane(40, 180));   // turned over: faces -z, away
    const Screenshot shot = Shot();
    const math::Vector2 facing = camera->GetScreenCoords(math::Vector3(-40, 0, -200));
    const math::Vector2 away = camera->GetScreenCoords(math::Vector3(40, 0, -200));
    EXPECT_EQ(shot.At(int(facing.x), int(facing.y)) & 0xFFFFFF, 0xFF0000u) << "the face toward +z";
    EXPECT_EQ(shot.At(int(away.x), int(away.y)) & 0xFFFFFF, 0u) << "the back face, culled";
}

TEST_F(SpritePixels, TextBehindAWallStaysHiddenWhenTheInterfaceTurnsDepthOffOnItsFont) {
    auto camera = std::make_shared<client::Camera>();
    scene->SetCamera(camera);
    const std::string game = std::string(LM_BUILD_DIR) + "/game/";
    for (const char* name : {"fonts/large.fnt", "fonts/large_0.tga"})
        files->Add(name, Read(game + name));
    files->Add("fonts/system.fnt", Read(game + "fonts/system.fnt"));
    files->Add("fonts/system_0.tga", Read(game + "fonts/system_0.tga"));
    files->Add("textures/stone.tga", Tga(2, 2, [](int, int) { return 0x3050A0u; }));
    const Bytes lightmap = Tga(2, 2, [](int, int) { return 0xFFFFFFu; });
    files->Add("level/stone.stm", Wall(50, -150, lightmap, "stone"));
    auto wall = std::make_shared<client::StaticMesh>("wall", math::Vector3(), math::Quaternion(0, 0, 0, 1),
                                                     math::Vector3(1, 1, 1), math::Color(), "level/stone.stm");
    // The text faces the camera: its x-z plane turned up into x-y.
    const math::Quaternion upright(-0.70710678f, 0, 0, 0.70710678f);
    auto hidden = std::make_shared<client::Text>("behind", math::Vector3(0, 0, -250), upright,
                                                 math::Vector3(1, 1, 1), math::Color(0xFFFFFF00), "MMMM", "large",
                                                 IOverlay::Center, 40);
    auto shown = std::make_shared<client::Text>("beside", math::Vector3(0, 80, -250), upright,
                                                math::Vector3(1, 1, 1), math::Color(0xFFFFFF00), "MMMM", "large",
                                                IOverlay::Center, 40);
    scene->AddChild(wall);
    scene->AddChild(hidden);
    scene->AddChild(shown);
    ASSERT_TRUE(hidden->GetMesh());
    // The desktop phase leaves the depth test off in the shared page of every font a widget
    // draws with; the interface's own overlay draws with that page meanwhile.
    client::Overlay ui;
    std::shared_ptr<IMaterial> page = ui.GetFont("large")->GetPage(0);
    ASSERT_TRUE(page);
    page->depth_func = 0;
    page->depth_write = false;
    const Screenshot shot = Shot();

    auto yellow = [](std::uint32_t c) { return ((c >> 16) & 0xFF) > 0xC0 && ((c >> 8) & 0xFF) > 0xC0 && (c & 0xFF) < 0x40; };
    int behind = 0, beside = 0;
    const math::Vector2 centre = camera->GetScreenCoords(math::Vector3(0, 0, -250));
    const math::Vector2 up = camera->GetScreenCoords(math::Vector3(0, 80, -250));
    for (int dy = -12; dy <= 12; ++dy)
        for (int dx = -40; dx <= 40; ++dx) {
            behind += yellow(shot.At(int(centre.x) + dx, int(centre.y) + dy));
            beside += yellow(shot.At(int(up.x) + dx, int(up.y) + dy));
        }
    EXPECT_GT(beside, 20) << "the text in the open shows";
    EXPECT_EQ(behind, 0) << "the text behind the wall shows through it";
    EXPECT_EQ(shot.At(int(centre.x), int(centre.y)), 0x3050A0u) << "the wall";
}

}  // namespace
