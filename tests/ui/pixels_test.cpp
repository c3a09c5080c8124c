// A styled panel through the real renderer on an offscreen window, drawn in the scene's
// desktop phase and read back from the screenshot: each cell of its stretched border image,
// the background colour showing through the image's clear centre, and the glyphs of its
// centred label where the layout put them.
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include "core/Client.h"
#include "core/Desktop.h"
#include "core/Scene.h"
#include "render/RendererObjectManager.h"
#include "support/PixelStage.h"
#include "support/MemoryFileSystem.h"
#include "support/PixelTesting.h"

namespace {

using client::Widget;

// A client whose every call does nothing; it never connects. The stage only needs something to
// open with.
struct NoClient : IClient {
    bool Connect(const std::string&, int) override { return false; }
    void Run() override {}
    bool IsConnected() override { return false; }
    void Disconnect(int) override {}
    void RequestScreenshot() override {}
    const char* GetBuildDate() override { return ""; }
    void AddMessage(const std::string&, const uint32&) override {}
};

// Colours are read alpha first, so #FF0000FF is opaque blue, the colour the checks expect through
// the frame's clear centre and between the glyphs. The panel's 16-pixel border cells sit outside
// its 200 by 100 content.
const char kSheet[] =
    "#panel { position: absolute; left: 100; top: 80; width: 200; height: 100;\n"
    "         border-image: ui/frame STRETCH; border-width: 16; background-color: #FF0000FF; }\n"
    "#label { width: 200; font-family: system; font-size: 16; text-align: center; color: yellow; }\n";

TEST(UiPixels, ABorderedPanelWithCentredTextReachesTheScreen) {
    NoClient client;
    test::PixelStage stage("lm-ui");
    scene_test::Host& host = stage.host;
    RenderPlatform& platform = stage.platform;
    {
        auto files = std::make_shared<MemoryFileSystem>();
        // The real font, its page, the materials and the frame image come from the build's game
        // folder. The sheet comes from the string above.
        const std::string game = std::string(LM_BUILD_DIR) + "/game/";
        for (const char* name : {"fonts/system.fnt", "fonts/system_0.tga", "materials/materials.xml",
                                 "ui/frame.tga"})
            files->Add(name, test::ReadFile(game + name));
        files->Add("ui/menu.css", kSheet);
        // Held here so its objects can be cleared against the platform's renderer at the end,
        // after the widgets and resources are gone.
        std::shared_ptr<client::RendererObjectManager> objects{CreateRendererObjectManager()};
        host.framework.file_system = files;
        host.framework.resources = std::make_shared<Manager<IResource>>();
        host.framework.renderer_objects = objects;
        ASSERT_TRUE(stage.Open(&client));

        // Declared outside the scene's block so that its text surface can still be read after the
        // scene is dropped.
        std::shared_ptr<Widget> label;
        {
            auto scene = std::make_shared<client::Scene>();
            host.framework.scene = scene;
            scene->background_color = math::Color(0xFF000000u);
            auto desktop = std::make_shared<client::Desktop>();
            desktop->LoadStyle("ui/menu.css");
            auto panel = std::make_shared<Widget>("panel", math::Vector2(0, 0), 0, 0, 0,
                                                  math::Vector2(1, 1), math::Color(0xFFFFFFFFu), "",
                                                  nullptr);
            label = std::make_shared<Widget>("label", math::Vector2(0, 0), 0, 0, 0,
                                             math::Vector2(1, 1), math::Color(0xFFFFFFFFu), "Hi",
                                             nullptr);
            desktop->AddChild(panel);
            panel->AddChild(label);
            scene->ui = desktop;
            std::string result;
            // The first frame styles and lays out the tree. The second frame runs with the
            // screenshot request set, and that is the image read below.
            scene->Frame(result);
            client::Process().screenshot_request = true;
            scene->Frame(result);
            // The scene is dropped before the screenshot file is read.
            host.framework.scene.reset();
        }
        const Screenshot shot = Screenshot::Read("screenshots/d3d9_001.bmp");
        ASSERT_EQ(1024, shot.width);
        ASSERT_EQ(768, shot.height);

        // The panel's border box runs from (100, 80) to (332, 212): 16-pixel border cells
        // around the 200 by 100 content.
        struct Cell {
            // Each point is the middle of its cell. For example, 108 = 100 + 16/2, 216 = 100 +
            // 232/2 and 324 = 332 − 16/2. Rows 88, 146 and 204 come the same way from 80 and 212.
            int x, y;
            // 24-bit colour with no alpha, as the screenshot reports it.
            std::uint32_t rgb;
        } cells[] = {
            {108, 88, 0xFF0000},  {216, 88, 0x00FF00},  {324, 88, 0x0000FF},   // top row
            {108, 146, 0xFFFF00}, {324, 146, 0x00FFFF},                         // the sides
            {108, 204, 0xFF00FF}, {216, 204, 0xFFFFFF}, {324, 204, 0xFF8000},  // bottom row
            {130, 180, 0x0000FF},  // the background through the clear centre
            {90, 70, 0x000000},    // outside the panel
        };
        for (const Cell& c : cells) EXPECT_EQ(c.rgb, shot.At(c.x, c.y)) << c.x << "," << c.y;

        // The label: centred in the 200-pixel content, every texel of its glyphs in yellow
        // where the layout put the glyph quads, and the panel's blue between them.
        const auto* text = static_cast<const client::surface::Mesh*>(label->GetTextSurface());
        ASSERT_NE(nullptr, text);
        // Each glyph is one quad of four vertices, so "Hi" gives eight.
        ASSERT_EQ(8u, text->vertices.size()) << "two glyphs";
        // 116 is the content's left edge (100 + 16). With the two glyphs 32 pixels wide, centring
        // gives 116 + 84 = 200.
        EXPECT_FLOAT_EQ(116 + (200 - 32) / 2, text->vertices[0].position.x) << "centred";
        // 96 = 80 + 16, the top of the content box.
        EXPECT_FLOAT_EQ(96, text->vertices[0].position.y);
        // The font page is read straight from disk, so each glyph texel can be compared with the
        // screen.
        test::TgaPage page(test::ReadFile(game + "fonts/system_0.tga"));
        ASSERT_GT(page.width, 0);
        int lit = 0, dark = 0;
        for (int q = 0; q < 2; ++q) {
            const vertex_t* v = &text->vertices[4 * q];
            // Texture coordinates are scaled to texel indices and rounded. v[0] holds one corner
            // and v[2] the opposite one.
            const int u0 = int(v[0].uv0.x * page.width + 0.5f), t0 = int(v[0].uv0.y * page.height + 0.5f);
            const int u1 = int(v[2].uv0.x * page.width + 0.5f), t1 = int(v[2].uv0.y * page.height + 0.5f);
            // Screen pixels per texel. A quad 16 pixels wide over 8 texels gives 2.
            const float sx = (v[1].position.x - v[0].position.x) / (u1 - u0);
            const float sy = (v[3].position.y - v[0].position.y) / (t1 - t0);
            for (int ty = t0; ty < t1; ++ty)
                for (int tx = u0; tx < u1; ++tx) {
                    // The middle of each texel, mapped to the screen and truncated to a pixel.
                    const int x = int(v[0].position.x + (tx - u0 + 0.5f) * sx);
                    const int y = int(v[0].position.y + (ty - t0 + 0.5f) * sy);
                    // Alpha above 127 counts as covered by the glyph.
                    const bool on = page.Alpha(tx, ty) > 127;
                    EXPECT_EQ(on ? 0xFFFF00u : 0x0000FFu, shot.At(x, y))
                        << "glyph " << q << " texel " << tx - u0 << "," << ty - t0;
                    (on ? lit : dark) += 1;
                }
        }
        // Both counts must be above 20, so a quad that is empty or all clear cannot pass.
        EXPECT_GT(lit, 20);
        EXPECT_GT(dark, 20);

        // Teardown runs in order: the label first, then the resources, then the renderer objects,
        // while the stage's platform is still alive.
        label.reset();
        host.framework.resources.reset();
        objects->Clear(platform.renderer);
    }
}

}  // namespace
