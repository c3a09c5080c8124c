// The demo character posed mid-walk through the real renderer on SDL's offscreen driver:
// the pixels it covers are those of a reference made on the CPU (the pose skinned with the
// shader's formula, projected, tested at pixel centres), but for a one-pixel band along the
// edges; with the device's vertex shader 1.1 missing (software vertex processing, the same
// shader) and with pixel shader 2.0 missing (the fixed pixel stage) too. Without a vertex
// program (a material without shader, a shader whose vertex stage fails to build) the bind
// pose is drawn by fixed function, without blending the bones.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>
#include "IClientScene.h"
#include "core/Client.h"
#include "foundation/framework.h"
#include "foundation/math/Light.h"
#include "launcher/Registry.h"
#include "launcher/VideoWindow.h"
#include "platform/DeviceSettings.h"
#include "render/Model.h"
#include "render/RendererObjectManager.h"
#include "renderer/Renderer.h"
#include "support/FakeFramework.h"
#include "support/MemoryFileSystem.h"
#include "support/RecordingScene.h"

namespace {

const int kSize = 128;
const char* kSoftwareFallback =
    "Required shader model is not supported by device, enabling SOFTWARE_VERTEXPROCESSING";

std::vector<unsigned char> ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

float Edge(float ax, float ay, float bx, float by, float px, float py) {
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// A device setting, and what stands in for the game's materials or shader (null: the game's).
struct Case {
    const char* name;
    const char* caps;
    const char* materials;
    const char* shader;
};

// The character's skin without SHADER: the fixed pipeline draws it.
const char* kMaterialsWithoutShader =
    "<?xml version=\"1.0\"?>\n<materials>\n"
    "<material name=\"models/hero/skin\">\n  <layer MAGFILTER=\"POINT\" MAP=\"models/hero/skin\"/>\n"
    "</material>\n</materials>\n";
// A vertex program that does not compile.
const char* kBrokenShader = "VS_OUT vs_main(float4 pos : POSITION) { return undefined_name; }\n";

std::vector<unsigned char> Bytes(const char* text) { return std::vector<unsigned char>(text, text + std::strlen(text)); }

class ModelPixels : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("LM_D3D_CAPS", GetParam().caps, 1);
        ReloadDeviceSettings();
        const std::string game = std::string(LM_BUILD_DIR) + "/game/";
        for (const char* name : {"models/hero.mdl", "anims/hero_walk.anm"})
            files->Add(name, ReadFile(game + name));
        const Case& c = GetParam();
        files->Add("materials/materials.xml",
                   c.materials ? Bytes(c.materials) : ReadFile(game + "materials/materials.xml"));
        files->Add("shaders/skin.hlsl", c.shader ? Bytes(c.shader) : ReadFile(game + "shaders/skin.hlsl"));
        framework.file_system = files;
        framework.resources = std::make_shared<Manager<IResource>>();
        framework.renderer_objects = objects;
        framework.scene = scene;
        SetFramework(&framework);
        SetLauncherFramework(&framework);
        framework.window = std::make_shared<VideoWindow>("model", dim_t{kSize, kSize}, false, false, false);
        renderer.reset(static_cast<Renderer*>(CreateRenderer(&framework)));
        client::Process().renderer = renderer.get();
        // Each queued surface is drawn at once.
        scene->on_draw = [this](ISurface* surface, const IMaterial*) { renderer->Draw(surface); };
    }
    void TearDown() override {
        model.reset();
        framework.resources.reset();
        if (renderer)
            objects->Clear(renderer.get());
        client::Process().renderer = nullptr;
        renderer.reset();
        framework.window.reset();
        framework.scene.reset();
        SetLauncherFramework(nullptr);
        SetFramework(nullptr);
        unsetenv("LM_D3D_CAPS");
        ReloadDeviceSettings();
    }

    std::vector<std::uint32_t> Frame() {
        renderer->BeginFrame();
        renderer->Clear(4 | 2 | 1, 0xFF000000, 1.0f, 0);
        // Pixels, x right, y down; depth passed through.
        const float projection[16] = {2.0f / kSize, 0, 0, 0, 0, -2.0f / kSize, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        renderer->SetTransform(1, identity);
        renderer->SetTransform(0, projection);
        objects->Update(renderer.get());
        model->render_hook(scene.get());
        std::vector<std::uint32_t> pixels;
        Direct3DSurface9* back = nullptr;
        if (SUCCEEDED(renderer->GetDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) {
            back->ReadPixels(pixels);
            back->Release();
        }
        renderer->EndFrame();
        return pixels;
    }

    // Which pixel centres lie at least margin pixels inside one of the model's triangles
    // (a negative margin: less than -margin outside one), posed or in the bind pose.
    std::vector<bool> Reference(bool posed, float margin) {
        std::vector<bool> inside(kSize * kSize, false);
        const math::Matrix& world = model->GetWorldMatrix();
        for (const client::io::ModelFile::Mesh& mesh : model->GetFile()->meshes) {
            const auto* vertices = static_cast<const vertex_t*>(mesh.vertex_buffer->GetData());
            for (const client::io::face_t& face : mesh.triangles) {
                float x[3], y[3];
                for (int i = 0; i < 3; ++i) {
                    const vertex_t& v = vertices[face.index[i]];
                    const math::Vector3 local = posed ? model->PoseVertex(v)
                                                      : math::Vector3(v.position.x, v.position.y, v.position.z);
                    const math::Vector3 p = local * world;
                    x[i] = p.x;
                    y[i] = p.y;
                }
                // Signed distances to the edges, positive inside whichever way the triangle turns.
                const float turn = Edge(x[0], y[0], x[1], y[1], x[2], y[2]);
                if (std::fabs(turn) < 1e-6f)
                    continue;  // seen edge-on: covers nothing
                const float sign = turn > 0 ? 1.0f : -1.0f;
                for (int py = 0; py < kSize; ++py)
                    for (int px = 0; px < kSize; ++px) {
                        const float cx = px + 0.5f, cy = py + 0.5f;
                        bool in = true;
                        for (int e = 0; e < 3 && in; ++e) {
                            const int f = (e + 1) % 3;
                            const float length = std::hypot(x[f] - x[e], y[f] - y[e]);
                            in = sign * Edge(x[e], y[e], x[f], y[f], cx, cy) / length >= margin;
                        }
                        if (in)
                            inside[py * kSize + px] = true;
                    }
            }
        }
        return inside;
    }

    // The character standing up on the screen, a quarter stride into its walk: the legs and
    // arms far from the bind pose.
    void MakeWalkingCharacter() {
        // Model z goes up the screen, model y into the depth (kept within 0..1), 50 pixels to a unit.
        model = std::make_shared<client::Model>("hero", math::Vector3(64, 116, 0.5f),
                                                math::Quaternion(std::sqrt(0.5f), 0, 0, std::sqrt(0.5f)),
                                                math::Vector3(50, 0.5f, 50), math::Color(), "models/hero.mdl",
                                                "anims/hero_walk.anm", nullptr, -1);
        model->update_hook(7.5f / 30);
    }

    // The frame's lit pixels against the reference of the pose (posed) or of the bind pose.
    // Sure inside: a pixel's centre a pixel deep in a triangle; sure outside: more than a
    // pixel away from every triangle. The band between is the edges' to round either way.
    void ExpectCovers(const std::vector<std::uint32_t>& pixels, bool posed) {
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kSize * kSize));
        const std::vector<bool> core = Reference(posed, 1);
        const std::vector<bool> hull = Reference(posed, -1);
        const std::vector<bool> walk = Reference(true, 0);
        const std::vector<bool> bind = Reference(false, 0);
        int differ = 0, inside = 0, outside = 0, wrong_in = 0, wrong_out = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                differ += walk[y * kSize + x] != bind[y * kSize + x];
                const bool lit = (pixels[y * kSize + x] & 0xFFFFFF) != 0;
                if (core[y * kSize + x]) {
                    ++inside;
                    wrong_in += !lit;
                } else if (!hull[y * kSize + x]) {
                    ++outside;
                    wrong_out += lit;
                }
            }
        EXPECT_GT(differ, 60) << "the pose must put limbs where the bind pose has none";
        EXPECT_GT(inside, 500);
        EXPECT_EQ(wrong_in, 0) << "pixels of the " << (posed ? "pose" : "bind pose") << " left uncovered";
        EXPECT_EQ(wrong_out, 0) << "pixels covered outside the " << (posed ? "pose" : "bind pose");
    }

    FakeFramework framework;
    std::shared_ptr<MemoryFileSystem> files = std::make_shared<MemoryFileSystem>();
    std::shared_ptr<client::RendererObjectManager> objects{CreateRendererObjectManager()};
    std::shared_ptr<test::RecordingScene> scene = std::make_shared<test::RecordingScene>();
    std::unique_ptr<Renderer> renderer;
    std::shared_ptr<client::Model> model;
};

class ModelPixelsTest : public ModelPixels {};

TEST_P(ModelPixelsTest, TheCharacterMidWalkCoversThePixelsOfTheCpuPose) {
    ASSERT_TRUE(renderer->Init(framework.window.get()));
    MakeWalkingCharacter();
    const std::vector<std::uint32_t> pixels = Frame();
    const IShader* shader = model->surfaces.at(0).material->GetShader();
    ASSERT_TRUE(shader && shader->vertex_shader) << "the character is skinned by its shader";
    ExpectCovers(pixels, true);
    // Without vertex shader 1.1 the device processes vertices in software, running the same shader.
    const bool software = std::string(GetParam().caps) == "novs11";
    EXPECT_EQ(framework.Logged(2, kSoftwareFallback), software);
    EXPECT_EQ(renderer->GetBehaviourFlags() == D3DCREATE_SOFTWARE_VERTEXPROCESSING, software);
}

INSTANTIATE_TEST_SUITE_P(Devices, ModelPixelsTest,
                         ::testing::Values(Case{"full", "", nullptr, nullptr}, Case{"novs11", "novs11", nullptr, nullptr},
                                           Case{"nops20", "nops20", nullptr, nullptr}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

class ModelFallbackPixelsTest : public ModelPixels {};

TEST_P(ModelFallbackPixelsTest, WithoutAVertexProgramTheBindPoseIsDrawn) {
    ASSERT_TRUE(renderer->Init(framework.window.get()));
    MakeWalkingCharacter();
    const std::vector<std::uint32_t> pixels = Frame();
    const std::shared_ptr<const IMaterial> material = model->surfaces.at(0).material;
    ASSERT_TRUE(material);
    const IShader* shader = material->GetShader();
    EXPECT_TRUE(!shader || !shader->vertex_shader) << "no vertex program to skin with";
    ExpectCovers(pixels, false);
}

INSTANTIATE_TEST_SUITE_P(Fallbacks, ModelFallbackPixelsTest,
                         ::testing::Values(Case{"no_shader", "", kMaterialsWithoutShader, nullptr},
                                           Case{"broken_vertex_stage", "", nullptr, kBrokenShader},
                                           Case{"broken_vertex_stage_novs11", "novs11", nullptr, kBrokenShader}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
