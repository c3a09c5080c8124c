// The text entity, measured in a small test font: size 10, line height 12, every letter 8 by
// 10 pixels drawn 1 right and 2 down from the pen and advancing 10.
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <sstream>
#include <vector>
#include "SpriteFixture.h"
#include "render/Text.h"

namespace {

using namespace sprites_test;
using client::Text;

// Describes 58 characters, 'A' to 'z', on one 128 by 64 page. Cells are 8 wide, laid left to right
// and wrapping every 16 characters (128 / 8) into rows 10 high, so 'Q', the 17th, sits at x 0, y
// 10. Every glyph has the same metrics.
std::string Descriptor() {
    std::ostringstream out;
    out << "<font><info face='test' size='10' outline='0'/>"
        << "<common lineHeight='12' base='9' scaleW='128' scaleH='64' pages='1'/>"
        << "<pages><page id='0' file='test_0.tga'/></pages><chars count='60'>";
    int x = 0;
    for (int c = 'A'; c <= 'z'; ++c, x += 8)
        out << "<char id='" << c << "' x='" << x % 128 << "' y='" << 10 * (x / 128)
            << "' width='8' height='10' xoffset='1' yoffset='2' xadvance='10' page='0' chnl='15'/>";
    out << "</chars></font>";
    return out.str();
}

class TextTest : public SpriteFixture {
protected:
    // Registers the descriptor as font system, and a 128 by 64 page image under the page's file
    // name in fonts/.
    void SetUp() override {
        SpriteFixture::SetUp();
        AddXml("fonts/system.fnt", Descriptor());
        files->Add("fonts/test_0.tga", Tga(128, 64));
    }

    // T lets a test build a Text subclass through the same constructor. Tests choose text, align,
    // size and font; the transform stays at identity and the colour at default.
    template <class T = Text>
    std::shared_ptr<T> Make(const std::string& text, IOverlay::Align align = IOverlay::Center, float size = 10,
                            const std::string& font = "system") {
        return std::make_shared<T>("t", math::Vector3(), math::Quaternion(0, 0, 0, 1), math::Vector3(1, 1, 1),
                                      math::Color(), text, font, align, size);
    }

    struct Extent {
        // Bounds start inverted so the first vertex sets both ends; a mesh with no vertices leaves
        // them that way.
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
    };
    // Needs a non-null mesh; returns the box around all vertex positions.
    static Extent Of(const Text& t) {
        Extent e;
        for (const vertex_t& v : t.GetMesh()->vertices) {
            e.x0 = std::min(e.x0, v.position.x);
            e.x1 = std::max(e.x1, v.position.x);
            e.y0 = std::min(e.y0, v.position.y);
            e.y1 = std::max(e.y1, v.position.y);
            e.z0 = std::min(e.z0, v.position.z);
            e.z1 = std::max(e.z1, v.position.z);
        }
        return e;
    }
};

TEST_F(TextTest, LiesInTheXZPlaneScaledAndAligned) {
    struct Case {
        IOverlay::Align align;
        float size;
        float width, x0, x1, z0, z1;
    };
    // "AA": glyphs from x 1 to 19 and from y 2 to 12 at the font's size; the line's middle
    // (y 6) goes to z 0.
    const Case cases[] = {
        {IOverlay::Center, 10, 19, 1 - 9.5f, 19 - 9.5f, -6, 4},
        {IOverlay::Center, 20, 38, 2 - 19.0f, 38 - 19.0f, -12, 8},
        {IOverlay::Right, 10, 19, 1 - 19.0f, 0, -6, 4},
        {IOverlay::Left, 10, 19, 1, 19, -6, 4},
        {IOverlay::Inherit, 5, 9.5f, 0.5f, 9.5f, -3, 2},
    };
    // At Center and size 10, the glyphs span x 1 to 9 and 11 to 19, width 19, shifted left by half
    // of it, 9.5; Right shifts by the full width. y 2 to 12 minus the middle 6 gives z 4 to -6, y
    // down becoming -z. Size 20 doubles everything, size 5 halves it, and Inherit is expected to
    // match Left.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.align) + " size " + std::to_string(c.size));
        auto t = Make("AA", c.align, c.size);
        ASSERT_NE(t->GetMesh(), nullptr);
        EXPECT_FLOAT_EQ(t->GetWidth(), c.width);
        const Extent e = Of(*t);
        EXPECT_FLOAT_EQ(e.x0, c.x0);
        EXPECT_FLOAT_EQ(e.x1, c.x1);
        EXPECT_FLOAT_EQ(e.z0, c.z0);
        EXPECT_FLOAT_EQ(e.z1, c.z1);
        EXPECT_EQ(e.y0, 0);
        EXPECT_EQ(e.y1, 0);
    }

    // The second line lies a line height further toward -z.
    auto two = Make("A\nA", IOverlay::Left, 20);
    const Extent e = Of(*two);
    // Scaled by 2, the first line's bottom at -12 moves down by 2 * 12 = 24.
    EXPECT_FLOAT_EQ(e.z0, -12 - 2 * 12);

    // Setters lay out again.
    auto t = Make("A", IOverlay::Left);
    t->SetText("AAA");
    // Three glyphs give 2 * 10 of advance plus 9 for the last glyph's right edge; size 20 doubles
    // it.
    EXPECT_FLOAT_EQ(t->GetWidth(), 29);
    t->SetSize(20);
    EXPECT_FLOAT_EQ(t->GetWidth(), 58);
    t->SetAlign(IOverlay::Right);
    EXPECT_FLOAT_EQ(Of(*t).x1, 0);
    // Empty text drops the mesh and zeroes the width.
    t->SetText("");
    EXPECT_EQ(t->GetMesh(), nullptr);
    EXPECT_EQ(t->GetWidth(), 0);
}

TEST_F(TextTest, TheSameValueAgainLaysNothingOut) {
    auto t = Make("AB", IOverlay::Left);
    ASSERT_NE(t->GetMesh(), nullptr);
    // A mark on the laid-out mesh that a new layout would wipe out.
    auto mark = [&] { t->GetMesh()->vertices[0].position.x = 1234; };
    auto marked = [&] { return t->GetMesh() && t->GetMesh()->vertices[0].position.x == 1234; };
    mark();
    t->SetText("AB");
    t->SetFontName("system");
    t->SetAlign(IOverlay::Left);
    t->SetSize(10);
    EXPECT_TRUE(marked()) << "nothing changed, nothing laid out";
    struct Change {
        const char* what;
        std::function<void()> set;
    };
    // A font name that differs only in case still counts as a change and lays out again.
    const Change changes[] = {
        {"text", [&] { t->SetText("BA"); }},
        {"font", [&] { t->SetFontName("SYSTEM"); }},
        {"align", [&] { t->SetAlign(IOverlay::Right); }},
        {"size", [&] { t->SetSize(20); }},
    };
    for (const Change& change : changes) {
        mark();
        change.set();
        EXPECT_FALSE(marked()) << "a new " << change.what << " is laid out";
    }
}

TEST_F(TextTest, DrawsInTheWorldColourWithTheWorldMatrix) {
    // The literal is split so the escape ends before B; written together, \x01B would be read as
    // one hex escape.
    auto t = Make("A\x01" "B");
    t->SetPosition(math::Vector3(3, 4, 5));
    // The world transform is updated before drawing, so the drawn matrix carries the translation
    // (3, 4, 5).
    t->UpdateWorldTransform(true);
    // 0x80FF0000 must reach every drawn vertex's colour unchanged.
    t->SetColor(math::Color(0x80FF0000));
    t->RenderText(scene.get());
    ASSERT_EQ(scene->drawn.size(), 1u);
    const Drawn& d = scene->drawn[0];
    ASSERT_FALSE(d.vertices.empty());
    for (const vertex_t& v : d.vertices)
        EXPECT_EQ(v.colour, 0x80FF0000u);
    ASSERT_TRUE(d.has_world);
    EXPECT_EQ(d.world.GetTranslation(), math::Vector3(3, 4, 5));
}

TEST_F(TextTest, DrawsWithItsOwnCopyOfTheFontPage) {
    auto a = Make("A");
    auto b = Make("B");
    client::Overlay overlay;
    // This is the page as the font hands it out. Its pass and depth writing are read before
    // rendering and checked after.
    std::shared_ptr<IMaterial> page = overlay.GetFont("system")->GetPage(0);
    ASSERT_TRUE(page);
    const int pass = page->pass;
    const bool depth_write = page->depth_write;
    const IMaterial* used = a->GetMesh()->GetMaterial();
    ASSERT_NE(used, nullptr);
    EXPECT_NE(used, page.get()) << "the shared page stays as the interface uses it";
    EXPECT_EQ(used, b->GetMesh()->GetMaterial()) << "one copy per page, shared by texts";
    // The copy draws in the alpha pass, testing depth with less-or-equal but not writing it.
    EXPECT_EQ(used->pass, IMaterial::Alpha);
    EXPECT_EQ(used->depth_func, IMaterial::LESSEQUAL);
    EXPECT_FALSE(used->depth_write);
    EXPECT_EQ(used->GetLayer(0), page->GetLayer(0)) << "the same texture";
    a->RenderText(scene.get());
    EXPECT_EQ(page->pass, pass);
    EXPECT_EQ(page->depth_write, depth_write);
}

TEST_F(TextTest, NothingToDraw) {
    auto empty = Make("");
    EXPECT_EQ(empty->GetMesh(), nullptr);
    empty->RenderText(scene.get());
    // An empty font name gives no mesh. A font that can't be read also logs at level 2 and leaves
    // the width at 0.
    auto nofont = Make("A", IOverlay::Center, 10, "");
    EXPECT_EQ(nofont->GetMesh(), nullptr);
    auto unreadable = Make("A", IOverlay::Center, 10, "gone");
    EXPECT_TRUE(framework.Logged(2, "Font gone can't be read"));
    EXPECT_EQ(unreadable->GetMesh(), nullptr);
    EXPECT_EQ(unreadable->GetWidth(), 0);
    unreadable->RenderText(scene.get());
    EXPECT_TRUE(scene->drawn.empty());
}

// A text that keeps the length of every text it hands the glyph step.
struct GlyphStepWatch : Text {
    using Text::Text;
    std::vector<std::size_t> given;
    ISurface* AddText(const std::string& text, const math::Matrix& matrix, const std::string& font,
                      const ColorPair& colors, const ColorPair& highlight, const TextStyle& style,
                      int* out_size) override {
        given.push_back(text.size());
        return Text::AddText(text, matrix, font, colors, highlight, style, out_size);
    }
};

// A text longer than one surface draws lays out the glyphs one surface holds (16384 vertices)
// and says so once, naming the text and its length; line breaks cost no glyph. The glyph step
// is handed only that start: it walks no character it cannot show.
TEST_F(TextTest, ALongTextLaysOutWhatOneSurfaceDraws) {
    // Each glyph quad takes 4 vertices and 6 indices, so 16384 vertices hold 4096 glyphs.
    constexpr std::size_t kGlyphs = 16384 / 4;
    struct Case {
        const char* what;
        std::string text;
        std::size_t vertices;
        bool cut;
        std::size_t laid;  // the characters handed to the glyph step
    };
    std::string lines;
    // 4096 letters with a line feed after every 8th make 512 line feeds and 4608 bytes. All of
    // them are handed over because the feeds take no glyph.
    for (std::size_t i = 0; i < kGlyphs; ++i)
        lines += i % 8 == 7 ? "A\n" : "A";
    // The bold case hands over only 2 + 2048 characters yet fills all 4096 quads, two per bold
    // letter, so its ~b prefix takes none.
    const Case cases[] = {
        {"100000 letters", std::string(100000, 'A'), 4 * kGlyphs, true, kGlyphs},
        {"as many letters as a surface holds", std::string(kGlyphs, 'A'), 4 * kGlyphs, false, kGlyphs},
        {"that many letters in lines", lines, 4 * kGlyphs, false, lines.size()},
        {"bold letters", "~b" + std::string(kGlyphs, 'A'), 4 * kGlyphs, true, 2 + kGlyphs / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        framework.lines.clear();
        auto t = Make<GlyphStepWatch>("", IOverlay::Left);
        t->SetText(c.text);  // the constructor's layout does not reach the override
        EXPECT_EQ(t->given, std::vector<std::size_t>{c.laid});
        ASSERT_NE(t->GetMesh(), nullptr);
        EXPECT_EQ(t->GetMesh()->vertices.size(), c.vertices);
        EXPECT_EQ(t->GetMesh()->indices.size(), c.vertices / 4 * 6);
        EXPECT_EQ(t->GetText().size(), c.text.size()) << "the text itself is kept whole";
        // A warning counts when a logged line names the text t and its length, such as 100000.
        int said = 0;
        for (const auto& line : framework.lines)
            said += line.text.find("Text t:") != std::string::npos &&
                    line.text.find(std::to_string(c.text.size())) != std::string::npos;
        EXPECT_EQ(said, c.cut ? 1 : 0);
        // The reversed text has the same length but differs, so it is laid out again; the warning
        // count must not rise.
        t->SetText(std::string(c.text.rbegin(), c.text.rend()));
        int again = 0;
        for (const auto& line : framework.lines)
            again += line.text.find("Text t:") != std::string::npos;
        EXPECT_EQ(again, said) << "a text says it once";
    }
    // The glyphs laid out are the text's first: 4096 letters 10 apart, each 1 to 9 from its pen.
    auto t = Make(std::string(100000, 'A'), IOverlay::Left);
    // Pens stand at 0, 10, up to 40950, and the last glyph's right edge lies 9 further, at 40959.
    EXPECT_FLOAT_EQ(t->GetWidth(), 10.0f * (kGlyphs - 1) + 9);
}

}  // namespace
