// What a steady frame costs in memory: the manager's pass over objects that are all in use,
// and an overlay rebuilding the same texts and images, allocate nothing. This program counts
// every allocation of the process, so it holds only these tests.
#include <gtest/gtest.h>
#include <cstdlib>
#include <new>
#include <vector>
#include "RenderFixture.h"
#include "core/ScriptErrors.h"
#include "render/Material.h"
#include "render/Overlay.h"
#include "render/Text.h"
#include "support/CountingAllocator.h"


namespace {

class SilentRenderer : public RecordingRenderer {
public:
    void Draw(ISurface*) override {}
};

class SteadyFrameTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        AddXml("fonts/system.fnt",
               "<font><info size='10'/><common lineHeight='12' scaleW='64' scaleH='64'/>"
               "<pages><page id='0' file='page.tga'/></pages><chars>"
               "<char id='65' width='8' height='10' xadvance='10'/>"
               "<char id='32' xadvance='5'/></chars></font>");
        files->Add("fonts/page.tga", Tga(64, 64));
    }
};

TEST_F(SteadyFrameTest, TheManagersPassAllocatesNothing) {
    auto buffer = objects->CreateBuffer(IRendererBuffer::Vertices, "v", 1);
    auto texture = objects->GetTexture("fonts/page.tga");
    auto shader = objects->GetShader("s");
    objects->CreateBuffer(IRendererBuffer::Indices, "i", 1);  // dropped at the first pass
    SilentRenderer renderer;
    objects->Update(&renderer);
    const long before = test::AllocationCount();
    for (int frame = 0; frame < 10; ++frame)
        objects->Update(&renderer);
    EXPECT_EQ(test::AllocationCount() - before, 0);
}

TEST_F(SteadyFrameTest, RebuildingTheSameOverlayAllocatesNothing) {
    client::Overlay overlay;
    SilentRenderer renderer;
    auto material = framework.resources->Get<client::Material>("$BLANK");
    const std::string text = "AAAA AAA ~bAA~b A\nA ~cAAAA~c AA";
    const IOverlay::ColorPair white{math::Color(), math::Color()};
    const IOverlay::TextStyle style{IOverlay::Center, IOverlay::NORMAL, 60, 0, 20, 1, 0.2f};
    const std::string font = "system";
    auto frame = [&] {
        overlay.Clear();
        int size[2];
        overlay.AddText(text, math::Matrix(), font, white, white, style, size);
        overlay.AddImage(material, math::Box2(0, 0, 10, 10), math::Box2(0, 0, 1, 1),
                         math::Color(), nullptr);
        overlay.Render(&renderer);
    };
    const long first = test::AllocationCount();
    frame();
    EXPECT_GT(test::AllocationCount(), first) << "the first frame does allocate: the count is live";
    const long before = test::AllocationCount();
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_EQ(test::AllocationCount() - before, 0);
}

// A widget's overlay turns its surfaces around once they are made. Made again, each batch takes
// back the arrays it had: a border of nine pieces does not take the arrays of a one-piece
// background and grow them.
TEST_F(SteadyFrameTest, RebuildingATurnedOverlayAllocatesNothing) {
    struct Turned : client::Overlay {
        using Overlay::ReverseSurfaces;
    };
    Turned overlay;
    SilentRenderer renderer;
    auto material = framework.resources->Get<client::Material>("$BLANK");
    std::vector<client::Overlay::ImagePiece> cells;
    for (int i = 0; i < 9; ++i)
        cells.push_back({math::Box2(float(i), 0, float(i + 1), 1), math::Box2(0, 0, 1, 1)});
    auto frame = [&] {
        overlay.Clear();
        overlay.AddImagePieces(material, cells.data(), cells.size(), math::Color(), nullptr);
        overlay.AddImage(material, math::Box2(0, 0, 10, 10), math::Box2(0, 0, 1, 1), math::Color(), nullptr);
        overlay.ReverseSurfaces();
        overlay.Render(&renderer);
    };
    frame();
    const long before = test::AllocationCount();
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_EQ(test::AllocationCount() - before, 0);
    ASSERT_EQ(2u, overlay.GetMeshes().size());
    EXPECT_EQ(4u, overlay.GetMeshes().front().vertices.capacity()) << "the background kept its own array";
}

// A text that cannot get the memory for its characters says which text and how long it was.
TEST_F(SteadyFrameTest, ATextWithoutRoomNamesItselfAndItsLength) {
    client::Text text("scroll", math::Vector3(), math::Quaternion(0, 0, 0, 1), math::Vector3(1, 1, 1),
                      math::Color(), "A", "system", IOverlay::Left, 10);
    const std::string words(4 << 20, 'A');
    std::string message;
    test::RefuseAllocationsAbove(1 << 20);
    try {
        text.SetText(words);
    } catch (const std::bad_alloc&) {
        message = client::Making::Describe();
    }
    test::RefuseAllocationsAbove(SIZE_MAX);
    EXPECT_NE(message.find("Text"), std::string::npos) << message;
    EXPECT_NE(message.find("scroll"), std::string::npos) << message;
    EXPECT_NE(message.find(std::to_string(words.size())), std::string::npos) << message;
    EXPECT_EQ(text.GetText(), "A") << "the text it had stays";
}

}  // namespace
