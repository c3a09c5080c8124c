// Bitmap fonts and the overlay's text layout, measured in font units of a small test font:
// size 10, line height 12, every letter 8 by 10 pixels drawn 1 right and 2 down from the pen
// and advancing 10, "W" advancing 11, the space 5.
//
// Sections:
//   fonts
//   text layout
//   characters, not bytes
#include <gtest/gtest.h>
#include <algorithm>
#include <iterator>
#include <climits>
#include <cmath>
#include <cstring>
#include <sstream>
#include "LogLevel.h"
#include "RenderFixture.h"
#include "render/Material.h"
#include "render/Overlay.h"

namespace {

using client::Overlay;

// Builds a font descriptor whose letter records run from 'A' to 'z', each 8 wide, packed along
// rows 128 wide. x steps by 8 per code, so 'B' sits at (8,0) and 'Q' at x = 128, which becomes
// (0,10). The arguments let a test swap the info attributes, append records after the space, or
// replace the page list.
std::string Descriptor(const std::string& info = "size='10' outline='0'",
                       const std::string& extra_chars = "",
                       const std::string& pages = "<page id='0' file='test_0.tga'/>") {
    std::ostringstream out;
    out << "<font><info face='test' " << info << "/>"
        << "<common lineHeight='12' base='9' scaleW='128' scaleH='64' pages='1'/>"
        << "<pages>" << pages << "</pages><chars count='60'>";
    int x = 0;
    for (int c = 'A'; c <= 'z'; ++c, x += 8)
        out << "<char id='" << c << "' x='" << x % 128 << "' y='" << 10 * (x / 128)
            << "' width='8' height='10' xoffset='1' yoffset='2' xadvance='"
            << (c == 'W' ? 11 : 10) << "' page='0' chnl='15'/>";
    // The space has no size and advances 5, so layouts can tell a separator from a letter.
    out << "<char id='32' x='0' y='50' width='0' height='0' xoffset='0' yoffset='0' xadvance='5'/>"
        << extra_chars << "</chars></font>";
    return out.str();
}

class OverlayTest : public RenderFixture {
protected:
    // The page file named by Descriptor is supplied as a 128 by 64 image before the overlay
    // exists, so the system font's page loads.
    void SetUp() override {
        RenderFixture::SetUp();
        AddXml("fonts/system.fnt", Descriptor());
        files->Add("fonts/test_0.tga", Tga(128, 64));
        overlay = std::make_unique<Overlay>();
    }
    void TearDown() override {
        overlay.reset();
        RenderFixture::TearDown();
    }

    // Fills align, white space and width in the aggregate's order and zeroes the rest. Tests set
    // size, shuffle, line height and letter spacing by name afterwards.
    static IOverlay::TextStyle Style(int align = IOverlay::Left, int width = 0,
                                     int white_space = IOverlay::NORMAL) {
        return IOverlay::TextStyle{align, white_space, width, 0, 0, 0, 0};
    }

    // Lays text in the system font with pair_a as the normal colours and pair_b as the highlight
    // colours. size, when given, receives the width and then the height.
    const client::surface::Mesh* Lay(const std::string& text, const IOverlay::TextStyle& style,
                                     int* size = nullptr,
                                     const math::Matrix& matrix = math::Matrix()) {
        return static_cast<const client::surface::Mesh*>(
            overlay->AddText(text, matrix, "system", pair_a, pair_b, style, size));
    }

    // The upper left corner of glyph quad i.
    static math::Vector2 At(const client::surface::Mesh* mesh, int quad) {
        const vertex_t& v = mesh->vertices[4 * quad];
        return {v.position.x, v.position.y};
    }

    // The two pairs differ in every colour, so a vertex's colour shows both which pair and which
    // row (top or bottom) coloured it.
    IOverlay::ColorPair pair_a{math::Color(0xFF0000FFu), math::Color(0xFF000080u)};
    IOverlay::ColorPair pair_b{math::Color(0xFFFF0000u), math::Color(0xFF800000u)};
    std::unique_ptr<Overlay> overlay;
};

// --- fonts ---------------------------------------------------------------------------------------

TEST_F(OverlayTest, AFontReadsItsMetricsGlyphsAndPages) {
    auto font = overlay->GetFont("system");
    EXPECT_EQ(font->size, 10);
    EXPECT_EQ(font->outline, 0);
    EXPECT_EQ(font->lineHeight, 12);
    EXPECT_EQ(font->base, 9);
    EXPECT_EQ(font->scaleW, 128);
    EXPECT_EQ(font->scaleH, 64);
    // 'B' is the second code from 'A', so it lies at x = 8. Its texture box runs from 8/128 across
    // and down to (0 + 10)/64.
    const Overlay::Font2::Glyph& b = font->glyphs['B'];
    EXPECT_EQ(b.id, 'B');
    EXPECT_EQ(b.x, 8);
    EXPECT_EQ(b.xadvance, 10);
    EXPECT_EQ(b.chnl, 15);
    EXPECT_FLOAT_EQ(b.uv0.x, 8 / 128.0f);
    EXPECT_FLOAT_EQ(b.uv1.y, 10 / 64.0f);
    // '~' comes after 'z' and has no record.
    EXPECT_EQ(font->glyphs['~'].width, 0) << "a code without record is all zero";
    ASSERT_TRUE(font->GetPage(0));
    // A page is named by the font's directory plus the file name without its extension.
    EXPECT_EQ(font->GetPage(0)->name, "fonts/test_0");
    EXPECT_FALSE(font->GetPage(1));
    EXPECT_EQ(font->GetName(), "");
}

// This descriptor uses a different root and tag order, has a record under another tag, and mixes
// missing and unreadable attributes with ones that repeat.
TEST_F(OverlayTest, FontRecordsAreReadAsTheDescriptorSaysWithDefaultsForTheRest) {
    AddXml("fonts/other.fnt",
               "<f><info size='-24'/><common scaleW='256' scaleH='128' lineHeight='x'/>"
               "<chars><char id='65' x='10' y='20' width='8' height='16'/>"
               "<char id='300' x='1'/><c id='66' xadvance=' 7px'/><char id='66' xadvance='9'/></chars>"
               "<pages><page id='0' file='a.b.png'/><page id='40' file='none'/>"
               "<page id='3' file='plain'/></pages></f>");
    // The two page files are supplied under other extensions; pages 0 and 3 resolve to materials
    // through them.
    files->Add("fonts/a.b.tga", Tga(4, 4));
    files->Add("fonts/plain.jpg", std::string("jpg"));
    auto font = overlay->GetFont("other");
    // A negative size is read as its magnitude: −24 gives 24.
    EXPECT_EQ(font->size, 24);
    EXPECT_EQ(font->lineHeight, 32) << "not a number: the default";
    EXPECT_EQ(font->outline, 0);
    const Overlay::Font2::Glyph& a = font->glyphs[65];
    // The texture box is the record over the sheet size: 10/256, 20/128, (10 + 8)/256, (20 +
    // 16)/128.
    EXPECT_FLOAT_EQ(a.uv0.x, 0.0390625f);
    EXPECT_FLOAT_EQ(a.uv0.y, 0.15625f);
    EXPECT_FLOAT_EQ(a.uv1.x, 0.0703125f);
    EXPECT_FLOAT_EQ(a.uv1.y, 0.28125f);
    EXPECT_EQ(font->glyphs[66].xadvance, 9) << "a later record replaces an earlier one";
    EXPECT_EQ(font->GetPage(0)->name, "fonts/a.b");
    EXPECT_EQ(font->GetPage(3)->name, "fonts/plain");
    EXPECT_FALSE(font->GetPage(40));

    // Drawn at 48, a 24-pixel font is scaled by 2.
    int size[2];
    IOverlay::TextStyle style = Style();
    style.size = 48;
    overlay->AddText("A", math::Matrix(), "other", pair_a, pair_a, style, size);
    // The height is the default line height of 32 times the scale 48/24.
    EXPECT_EQ(size[1], 64);
}

// The font format's figures are 16-bit; a text descriptor's larger ones are held to that range,
// so that neither reading nor laying out overflows (a size of -2147483648 has no positive).
TEST_F(OverlayTest, FontFiguresBeyondSixteenBitsAreHeldToThem) {
    AddXml("fonts/huge.fnt",
           "<f><info size='-2147483648' outline='2147483647'/>"
           "<common lineHeight='-5' scaleW='2147483647' scaleH='70000'/><chars>"
           "<char id='65' x='2147483647' width='2147483647' xoffset='-2147483648' xadvance='2147483647'/>"
           "</chars></f>");
    auto font = overlay->GetFont("huge");
    // Each figure is held to 16 bits: the size −2147483648 becomes 32768, a negative line height
    // becomes 0, and unsigned figures such as scaleH 70000 stop at 65535.
    EXPECT_EQ(font->size, 32768);
    EXPECT_EQ(font->outline, 32767);
    EXPECT_EQ(font->lineHeight, 0);
    EXPECT_EQ(font->scaleW, 65535);
    EXPECT_EQ(font->scaleH, 65535);
    const Overlay::Font2::Glyph& a = font->glyphs['A'];
    EXPECT_EQ(a.x, 65535);
    EXPECT_EQ(a.width, 65535);
    EXPECT_EQ(a.xoffset, -32768);
    EXPECT_EQ(a.xadvance, 32767);
    // (65535 + 65535)/65535 gives exactly 2.
    EXPECT_FLOAT_EQ(a.uv1.x, 2.0f);
    // Scaled up 64 times, each advance is held to 65535 pixels: a line of them still adds up.
    EXPECT_EQ(overlay->MeasureText("AAAA", "huge", 32768 * 64, 0, 0), 4 * 65535);
}

TEST_F(OverlayTest, FontsAreSharedThroughTheCacheAndNamesIgnoreCaseWithinOneOverlay) {
    Overlay second;
    // Two overlays asking for one name receive the same font object.
    EXPECT_EQ(overlay->GetFont("system"), second.GetFont("system"));
    EXPECT_EQ(overlay->GetFont("SYSTEM"), overlay->GetFont("system"));
    AddXml("fonts/Mixed.fnt", Descriptor());
    // Two descriptors whose names differ only in case.
    AddXml("fonts/mixed.fnt", Descriptor());
    // "Mixed" is the first of these names this overlay reads, so later lookups that differ only in
    // case return it.
    auto upper = overlay->GetFont("Mixed");
    // The second overlay asks for "mixed" and gets a separate font from the cache.
    EXPECT_NE(second.GetFont("mixed"), upper) << "the cache keys fonts by their exact name";
    EXPECT_EQ(overlay->GetFont("mixed"), upper);
}

TEST_F(OverlayTest, AGameWithoutTheSystemFontGetsALogLineNotACrash) {
    files->files.erase("fonts/system.fnt");
    // A fresh resource manager, so the system font read by the fixture's overlay is not reused.
    framework.resources = std::make_shared<Manager<IResource>>();
    Overlay bare;
    // The constructor already tries the system font and logs at level 2 when the descriptor is
    // absent.
    EXPECT_TRUE(framework.Logged(2, "Font system can't be read from fonts/system.fnt"));
    const ISurface* mesh = bare.AddText("Hello", math::Matrix(), "system", pair_a, pair_a,
                                        Style(), nullptr);
    ASSERT_TRUE(mesh);
    // Text in a font that could not be read still yields a mesh, but one with no material.
    EXPECT_FALSE(mesh->GetMaterial());
}

TEST_F(OverlayTest, AFontWhosePageHasNoMaterialPassesTheErrorOnAndIsTriedAgain) {
    AddXml("fonts/broken.fnt", Descriptor("size='10'", "", "<page id='0' file='gone.tga'/>"));
    // The missing page file makes reading the font throw, and AddText lets the same exception
    // through.
    EXPECT_THROW(overlay->GetFont("broken"), std::runtime_error);
    EXPECT_THROW(overlay->AddText("A", math::Matrix(), "broken", pair_a, pair_a, Style(), nullptr),
                 std::runtime_error);
    EXPECT_EQ(overlay->GetMeshes().size(), 0u) << "nothing appended";
    files->Add("fonts/gone.tga", Tga(4, 4));
    // Once the page file exists, the next lookup succeeds, so the failure was not kept.
    EXPECT_TRUE(overlay->GetFont("broken"));
}

// --- text layout ---------------------------------------------------------------------------------

TEST_F(OverlayTest, GlyphQuadsFollowThePenAndTheFontsRecords) {
    int size[2];
    const auto* mesh = Lay("AB", Style(), size);
    // Two glyphs give two quads: four vertices and six indices (two triangles) each.
    ASSERT_EQ(mesh->GetVertexCount(), 8);
    ASSERT_EQ(mesh->GetIndexCount(), 12);
    // The pen starts at 0. Each corner adds the record's offsets (1, 2) and size (8, 10), and the
    // second glyph's corners are 10 further right, one advance later.
    const float corners[4][2] = {{1, 2}, {9, 2}, {9, 12}, {1, 12}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(mesh->vertices[k].position.x, corners[k][0]);
        EXPECT_FLOAT_EQ(mesh->vertices[k].position.y, corners[k][1]);
        EXPECT_FLOAT_EQ(mesh->vertices[4 + k].position.x, corners[k][0] + 10);
    }
    EXPECT_FLOAT_EQ(mesh->vertices[1].uv0.x, 8 / 128.0f);
    EXPECT_EQ(mesh->vertices[0].colour, pair_a.top.internal);
    EXPECT_EQ(mesh->vertices[1].colour, pair_a.top.internal);
    EXPECT_EQ(mesh->vertices[2].colour, pair_a.bottom.internal);
    EXPECT_EQ(mesh->vertices[3].colour, pair_a.bottom.internal);
    // Width is the sum of the two advances, 20. Height is one line of 12.
    EXPECT_EQ(size[0], 20);
    EXPECT_EQ(size[1], 12);
    ASSERT_TRUE(mesh->GetMaterial());
    EXPECT_EQ(mesh->GetMaterial()->name, "fonts/test_0");
    EXPECT_FALSE(mesh->GetWorldMatrix()) << "the vertices are already placed";
}

// A sheet may ask for any int as a line height or a size, and a text of many lines multiplies
// the line height: the block's height stops at the ends of the int range.
TEST_F(OverlayTest, ABlockTallerThanTheIntRangeStopsAtItsEnds) {
    const struct {
        const char* text;
        int line_height, size;
        int height;
    } cases[] = {
        {"A\nB", 1083783187, 0, INT_MAX},       // two lines of half the range and more
        {"A\nB\nC", INT_MIN + 1, 0, INT_MIN},  // three lines upwards
        {"A", 0, INT_MAX, INT_MAX},              // the font's line height scaled past the range
        {"A\nB", 1000, 0, 2000},
    };
    for (const auto& c : cases) {
        overlay->Clear();
        IOverlay::TextStyle style = Style();
        style.line_height = c.line_height;
        style.size = c.size;
        int size[2] = {-1, -1};
        Lay(c.text, style, size);
        EXPECT_EQ(size[1], c.height) << c.text << " line height " << c.line_height << " size " << c.size;
    }
}

TEST_F(OverlayTest, ParagraphsBreakAtEveryLineFeedAndCarriageReturn) {
    const struct {
        const char* text;
        int lines;
        std::vector<float> rows;  // the top of each glyph's line
    } cases[] = {{"A\r\nB", 3, {0, 24}}, {"A\nB", 2, {0, 12}}, {"A\n", 2, {0}},
                 {"\rA", 2, {12}},       {"AB", 1, {0, 0}}};
    for (const auto& c : cases) {
        overlay->Clear();
        int size[2];
        const auto* mesh = Lay(c.text, Style(), size);
        EXPECT_EQ(size[1], 12 * c.lines) << c.text;
        ASSERT_EQ(mesh->GetVertexCount(), 4 * static_cast<int>(c.rows.size())) << c.text;
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_FLOAT_EQ(At(mesh, i).y, c.rows[i] + 2) << c.text << " glyph " << i;
    }
    const auto* mesh = Lay("A\r\nB", Style());
    EXPECT_FLOAT_EQ(At(mesh, 1).x, 1) << "every line starts at the left";
}

TEST_F(OverlayTest, AlignmentPlacesEachLineInTheBox) {
    const struct {
        int align, width;
        const char* text;
        float x;  // the first glyph's pen position
    } cases[] = {{IOverlay::Right, 100, "AAAA", 60},   {IOverlay::Center, 100, "AAAW", 29},
                 {IOverlay::Center, 100, "AAAA", 30},  {IOverlay::Left, 100, "AAAA", 0},
                 {IOverlay::Inherit, 100, "AAAA", 0},  {IOverlay::Right, 0, "AAAA", 0},
                 {IOverlay::Center, 0, "AAAA", 0},     {IOverlay::Right, 40, "AAAA", 0},
                 {IOverlay::Right, 100, "~bAAAA", 56}, {IOverlay::Right, 100, "A\1AAA", 60},
                 {IOverlay::Right, 100, "~cAAAA", 60}};
    for (const auto& c : cases) {
        overlay->Clear();
        const auto* mesh = Lay(c.text, Style(c.align, c.width, IOverlay::NOWRAP));
        EXPECT_FLOAT_EQ(At(mesh, 0).x, c.x + 1) << c.text << " align " << c.align;
    }
    overlay->Clear();
    const auto* mesh = Lay("AAAA\nAA", Style(IOverlay::Right, 100));
    // The second line is 20 wide, so it starts at 80 while the first starts at 60.
    EXPECT_FLOAT_EQ(At(mesh, 4).x, 80 + 1) << "each line by its own width";
}

TEST_F(OverlayTest, BoldDrawsEveryGlyphTwiceOnePixelApart) {
    int size[2];
    const auto* mesh = Lay("~bAA~bA", Style(), size);
    ASSERT_EQ(mesh->GetVertexCount(), 4 * 5);
    // While bold, each glyph is drawn at the pen and one pixel right, and the pen moves 11 instead
    // of 10. The second "~b" turns bold off, so the last A is single, at 22.
    const float xs[5] = {0, 1, 11, 12, 22};
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(At(mesh, i).x, xs[i] + 1) << "quad " << i;
    EXPECT_EQ(mesh->vertices[4].colour, mesh->vertices[0].colour);
    EXPECT_EQ(size[0], 30) << "the measured width does not count bold";
    // The second quad's indices start at its own first vertex, 4.
    EXPECT_EQ(mesh->indices[6], 4);
}

TEST_F(OverlayTest, TheHighlightEscapeSwitchesColourPairs) {
    // x takes pair_a and y pair_b. "~c~c" switches twice, so z is back on pair_b.
    const auto* mesh = Lay("x~cy~c~cz", Style());
    ASSERT_EQ(mesh->GetVertexCount(), 12);
    EXPECT_EQ(mesh->vertices[0].colour, pair_a.top.internal);
    EXPECT_EQ(mesh->vertices[4].colour, pair_b.top.internal);
    EXPECT_EQ(mesh->vertices[6].colour, pair_b.bottom.internal);
    EXPECT_EQ(mesh->vertices[8].colour, pair_b.top.internal) << "two switches return to B";
}

TEST_F(OverlayTest, ItalicSlantsEveryFollowingGlyphAcrossLines) {
    const auto* mesh = Lay("A~iA\nA~iA", Style());
    ASSERT_EQ(mesh->GetVertexCount(), 16);
    const struct {
        int quad;
        float top, bottom;  // x of vertex 0 and vertex 3
    } cases[] = {{0, 1, 1}, {1, 12, 10}, {2, 2, 0}, {3, 11, 11}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(mesh->vertices[4 * c.quad].position.x, c.top) << c.quad;
        EXPECT_FLOAT_EQ(mesh->vertices[4 * c.quad + 3].position.x, c.bottom) << c.quad;
    }
}

TEST_F(OverlayTest, EscapesAndHiddenTextDrawNothing) {
    const struct {
        const char* text;
        int quads;
    } cases[] = {{"~~A", 1}, {"~~", 0}, {"A~\nB", 2}, {"~x~yA", 1}, {"~", 0}, {"\n\r", 0},
                 {"\1\1", 0}};
    for (const auto& c : cases) {
        overlay->Clear();
        const auto* mesh = Lay(c.text, Style());
        ASSERT_TRUE(mesh) << c.text;
        EXPECT_EQ(mesh->GetVertexCount(), 4 * c.quads) << c.text;
    }
    overlay->Clear();
    const auto* mesh = Lay("A~\nB", Style());
    EXPECT_FLOAT_EQ(At(mesh, 1).x, 1) << "a trailing escape does not reach the next line";
    // B starts the second line: x 0 + 1, y 12 + 2.
    EXPECT_FLOAT_EQ(At(mesh, 1).y, 14);
}

// A text's room is the quads it draws, not its bytes, and no surface holds more than the
// renderer draws: the drawable start of a text stops where one more glyph would not fit, line
// breaks, escapes and code 1 taking none and a bold glyph two.
TEST_F(OverlayTest, ATextsRoomIsTheQuadsItDrawsUpToOneSurface) {
    // DrawableLength is counted in bytes of the text's start. In the expected values, line breaks,
    // escapes and code 1 add bytes but no quads, so whole texts of them fit. A bold letter costs
    // two quads, so only most/2 bold letters fit after the two escape bytes.
    const std::size_t most = client::Overlay::MaxTextQuads;
    const std::string letters(most, 'A');
    const struct {
        const char* what;
        std::string text;
        std::size_t drawable, quads;
    } cases[] = {
        {"line breaks", std::string(100000, '\n') + "\r\n", 100002, 0},
        {"escapes and code 1", "~i~c\1~~" + std::string(50000, '\1'), 50007, 0},
        {"a surface of letters and more", letters + "AB", most, most},
        {"line breaks among them", "\n" + letters + "\nA", most + 2, most},
        {"bold letters", "~b" + letters, 2 + most / 2, most},
        {"bold across lines, then plain", "~bA" + std::string(most - 1, '\n') + "~bA" + letters, 2 * most + 2, most},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(client::Overlay::DrawableLength(c.text), c.drawable);
        overlay->Clear();
        const auto* mesh = Lay(c.text, Style());
        ASSERT_TRUE(mesh);
        EXPECT_EQ(mesh->vertices.size(), 4 * c.quads);
        // A mesh never reserves room for more quads than fit in one surface, and reserves none
        // when nothing draws.
        EXPECT_LE(mesh->vertices.capacity(), 4 * most) << "no more room than one surface";
        if (c.quads == 0) {
            EXPECT_EQ(mesh->vertices.capacity(), 0u) << "no room for characters that draw nothing";
        }
    }
}

TEST_F(OverlayTest, CodeOneHidesTheRestButKeepsItsRoom) {
    int size[2];
    const auto* mesh = Lay("ab\1cd", Style(), size);
    ASSERT_EQ(mesh->GetVertexCount(), 16);
    for (int quad = 0; quad < 4; ++quad)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(mesh->vertices[4 * quad + k].colour >> 24, quad < 2 ? 0xFFu : 0u) << quad;
    // d sits at pen 30 + 1, and the width counts all four advances, 40.
    EXPECT_FLOAT_EQ(At(mesh, 3).x, 31);
    EXPECT_EQ(size[0], 40);
}

TEST_F(OverlayTest, NoWrapSqueezesAnOverWideLineIntoTheBox) {
    int size[2];
    const auto* mesh = Lay(std::string(15, 'A'), Style(IOverlay::Left, 100, IOverlay::NOWRAP), size);
    EXPECT_EQ(size[0], 100);
    // 15 letters are 150 wide. In a box of 100 every x is scaled by 100/150, so the last glyph's
    // right edge, 140 + 9 = 149, moves to 99.33.
    EXPECT_FLOAT_EQ(mesh->vertices[4 * 14 + 1].position.x, (140 + 9) * 100.0f / 150.0f);
    overlay->Clear();
    mesh = Lay(std::string(5, 'A'), Style(IOverlay::Left, 100, IOverlay::NOWRAP), size);
    EXPECT_EQ(size[0], 50);
    EXPECT_FLOAT_EQ(mesh->vertices[4 * 4 + 1].position.x, 49) << "a narrower line is unchanged";
}

TEST_F(OverlayTest, WordsWrapAtTheBoxWidth) {
    const struct {
        const char* text;
        int width;
        std::vector<float> rows;  // the line of each visible glyph (spaces have no size)
        int lines;
    } cases[] = {
        {"abc def", 50, {0, 0, 0, 1, 1, 1}, 2},         // 65 wide in all, 30 a word
        {"abc def", 65, {0, 0, 0, 0, 0, 0}, 1},         // exactly the box: stays together
        {"abcdefgh", 50, {1, 1, 1, 1, 1, 1, 1, 1}, 2},  // not broken; the empty line before stays
        {"xx abcdefgh", 50, {0, 0, 1, 1, 1, 1, 1, 1, 1, 1}, 2},
        {"abcdefgh xx", 50, {1, 1, 1, 1, 1, 1, 1, 1, 2, 2}, 3},
        {"ab\ncd ef", 30, {0, 0, 1, 1, 2, 2}, 3},
        {"ab\tcd", 100, {0, 0, 0, 0}, 1},
        {"ab~ cd", 40, {0, 0, 0, 0}, 1},  // the escape takes the separator: it needs no room
        {"xxxx ab~ cd", 40, {0, 0, 0, 0, 1, 1, 1, 1}, 2},
    };
    for (const auto& c : cases) {
        overlay->Clear();
        int size[2];
        const auto* mesh = Lay(c.text, Style(IOverlay::Left, c.width), size);
        EXPECT_EQ(size[1], 12 * c.lines) << c.text;
        std::vector<float> rows;
        // Zero-width quads, the spaces, are skipped. Each visible quad's line is its top minus the
        // yoffset of 2, over the line height of 12.
        for (int q = 0; q < mesh->GetVertexCount() / 4; ++q)
            if (mesh->vertices[4 * q].position.x != mesh->vertices[4 * q + 1].position.x)
                rows.push_back((At(mesh, q).y - 2) / 12);
        EXPECT_EQ(rows, c.rows) << c.text;
    }
    overlay->Clear();
    const auto* mesh = Lay("ab\tcd", Style(IOverlay::Left, 100));
    // The tab was turned into a space quad of advance 5, so c starts at 20 + 5, plus the xoffset
    // of 1.
    EXPECT_FLOAT_EQ(At(mesh, 3).x, 20 + 5 + 1) << "a wrapped line joins its words with spaces";
}

TEST_F(OverlayTest, ShuffleMovesAlternateGlyphsUpAndDown) {
    IOverlay::TextStyle style = Style();
    style.size = 20;  // scale 2: a 20-pixel font
    const auto* plain = Lay("ABCDEF", style);
    std::vector<float> tops;
    for (int q = 0; q < 6; ++q)
        tops.push_back(At(plain, q).y);
    style.shuffle = 0.5f;
    const auto* shuffled = Lay("ABCDEF", style);
    for (int q = 0; q < 6; ++q)
        EXPECT_FLOAT_EQ(At(shuffled, q).y, tops[q] + (q % 2 == 0 ? -10 : 10)) << q;
    // At scale 2, B's pen is one doubled advance, 20, plus the doubled xoffset, 2.
    EXPECT_FLOAT_EQ(At(plain, 1).x, 2 + 20) << "scaled offsets and advances";
}

TEST_F(OverlayTest, LetterSpacingLineHeightAndTheMatrixPlaceTheBlock) {
    IOverlay::TextStyle style = Style();
    style.letter_spacing = -2;
    style.line_height = 20;
    math::Matrix matrix;
    math::Matrix::Translation(matrix, 100, 50, 0);
    int size[2];
    const auto* mesh = Lay("AB\nA", style, size, matrix);
    // An advance of 10 − 2 puts B's pen at 8 and its left edge at 109 after the move by 100. The
    // second line is 20 below the first.
    EXPECT_FLOAT_EQ(At(mesh, 1).x, 100 + 8 + 1);
    EXPECT_FLOAT_EQ(At(mesh, 2).y, 50 + 20 + 2);
    // The width is two advances of 8; the height is two lines of 20.
    EXPECT_EQ(size[0], 16);
    EXPECT_EQ(size[1], 40);
}

TEST_F(OverlayTest, AMovedTextLandsExactlyWhereTheWholeProductPutsIt) {
    // A matrix that only moves is applied by sums alone; every figure must still be the one
    // the product of the corner and the whole matrix gives, to the bit, zeros' signs and all.
    const struct {
        float x, y, z, shuffle;
    } cases[] = {{100, 50, 0, 0},     {7.5f, -3.25f, 2, 0.25f}, {-0.0f, 0.0f, -0.0f, 0},
                 {0.0f, -0.0f, 0, 0}, {1e-7f, 3e7f, -1, 0}};
    const std::string text = "~iAW~b B\nA~i ~bW A";
    for (const auto& move : cases) {
        IOverlay::TextStyle style = Style();
        style.shuffle = move.shuffle;
        overlay->Clear();
        const std::vector<vertex_t> flat = Lay(text, style)->vertices;
        math::Matrix matrix;
        math::Matrix::Translation(matrix, move.x, move.y, move.z);
        const auto* mesh = Lay(text, style, nullptr, matrix);
        ASSERT_EQ(mesh->vertices.size(), flat.size());
        const float* m = matrix.m;
        for (std::size_t i = 0; i < flat.size(); ++i) {
            const float x = flat[i].position.x, y = flat[i].position.y;
            // The reference position is the full product of the unmoved corner (x, y) with the
            // matrix. The byte comparison then demands that colour, texture coordinates and every
            // other field stay identical as well.
            const float3_t whole{x * m[0] + y * m[4] + m[12], x * m[1] + y * m[5] + m[13],
                                 x * m[2] + y * m[6] + m[14]};
            vertex_t expected = flat[i];
            expected.position = whole;
            EXPECT_EQ(0, std::memcmp(&expected, &mesh->vertices[i], sizeof(vertex_t)))
                << "vertex " << i << " moved by " << move.x << ", " << move.y << ", " << move.z
                << " with shuffle " << move.shuffle << ": " << mesh->vertices[i].position.x << ", "
                << mesh->vertices[i].position.y << ", " << mesh->vertices[i].position.z
                << " instead of " << whole.x << ", " << whole.y << ", " << whole.z;
        }
    }

    // A shuffle without bound sends the glyphs to infinity, where the product by the matrix's
    // zeros is no number: so it must be with a matrix that only moves, too.
    IOverlay::TextStyle style = Style();
    style.shuffle = INFINITY;
    math::Matrix matrix;
    math::Matrix::Translation(matrix, 3, 4, 0);
    // An infinite y times the matrix's zero gives NaN in x and z, while y stays infinite. A move
    // applied as sums alone must give the same.
    for (const vertex_t& v : Lay("AB", style, nullptr, matrix)->vertices) {
        EXPECT_TRUE(std::isnan(v.position.x)) << v.position.x;
        EXPECT_TRUE(std::isinf(v.position.y)) << v.position.y;
        EXPECT_TRUE(std::isnan(v.position.z)) << v.position.z;
    }
}

TEST_F(OverlayTest, AMissingGlyphAdvancesByTheOutlineOnly) {
    AddXml("fonts/outlined.fnt", Descriptor("size='10' outline='2'"));
    int size[2];
    IOverlay::TextStyle style = Style();
    const auto* mesh = static_cast<const client::surface::Mesh*>(overlay->AddText(
        "\x7f" "A", math::Matrix(), "outlined", pair_a, pair_a, style, size));
    ASSERT_EQ(mesh->GetVertexCount(), 8);
    EXPECT_FLOAT_EQ(mesh->vertices[0].position.x, mesh->vertices[1].position.x);
    EXPECT_FLOAT_EQ(At(mesh, 1).x, 2 + 1);
    EXPECT_EQ(size[0], 2 + 12);
}

TEST_F(OverlayTest, EmptyTextOrFontGivesNoBatch) {
    // Empty text, or an empty font name, returns no mesh and appends nothing.
    EXPECT_FALSE(overlay->AddText("", math::Matrix(), "system", pair_a, pair_a, Style(), nullptr));
    EXPECT_FALSE(overlay->AddText("A", math::Matrix(), "", pair_a, pair_a, Style(), nullptr));
    EXPECT_TRUE(overlay->GetMeshes().empty());
}

TEST_F(OverlayTest, MeasureTextBreaksAtLineFeedsAndTheLastSpaceBeforeTheWrap) {
    const struct {
        const char* text;
        int size, wrap, spacing, width;
    } cases[] = {{"", 0, 0, 0, 0},           {"AB", 0, 0, 0, 20},        {"AB\nABC", 0, 0, 0, 30},
                 {"AB\rAB", 0, 0, 0, 40},    {"A~bB", 0, 0, 0, 20},      {"A\1B", 0, 0, 0, 20},
                 {"AB", 20, 0, 0, 40},       {"AB", 0, 0, 3, 26},        {"ab cd", 0, 0, 0, 45},
                 {"ab cd", 0, 30, 0, 20},    {"abcdef", 0, 30, 0, 40},   {"ab cdefgh", 0, 30, 0, 40},
                 {"W", 0, 0, 0, 11}};
    for (const auto& c : cases)
        EXPECT_EQ(overlay->MeasureText(c.text, "system", c.size, c.wrap, c.spacing), c.width)
            << '"' << c.text << "\" wrap " << c.wrap;
}

TEST_F(OverlayTest, ImagesCoverTheirRectangle) {
    auto material = framework.resources->Get<client::Material>("$BLANK");
    math::Color tint(0x80FFFFFFu);
    const auto* mesh = static_cast<const client::surface::Mesh*>(overlay->AddImage(
        material, math::Box2(10, 20, 110, 70), math::Box2(0, 0, 0.5f, 1), tint, nullptr));
    // The corners go clockwise from the upper left of the rectangle (10,20)–(110,70). The texture
    // box (0,0)–(0.5,1) is spread over them in the same order.
    const float corners[4][4] = {{10, 20, 0, 0}, {110, 20, 0.5f, 0}, {110, 70, 0.5f, 1},
                                 {10, 70, 0, 1}};
    ASSERT_EQ(mesh->GetVertexCount(), 4);
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(mesh->vertices[k].position.x, corners[k][0]);
        EXPECT_FLOAT_EQ(mesh->vertices[k].position.y, corners[k][1]);
        EXPECT_FLOAT_EQ(mesh->vertices[k].position.z, 0);
        EXPECT_FLOAT_EQ(mesh->vertices[k].uv0.x, corners[k][2]);
        EXPECT_FLOAT_EQ(mesh->vertices[k].uv0.y, corners[k][3]);
        EXPECT_EQ(mesh->vertices[k].colour, tint.internal);
    }
    EXPECT_EQ(mesh->GetMaterial(), material.get());
    math::Matrix matrix;
    math::Matrix::Translation(matrix, 5, 5, 0);
    mesh = static_cast<const client::surface::Mesh*>(overlay->AddImage(
        material, math::Box2(10, 20, 110, 70), math::Box2(0, 0, 1, 1), tint, &matrix));
    // The matrix moves the lower right corner (110,70) by 5 each way.
    EXPECT_FLOAT_EQ(mesh->vertices[2].position.x, 115);
    EXPECT_FLOAT_EQ(mesh->vertices[2].position.y, 75);
}

// A mesh drawn with a world matrix and then made again (the spare one taken back) is drawn
// with the identity until given another.
TEST_F(OverlayTest, AMeshMadeAgainStartsFromTheIdentity) {
    // True only for a present matrix whose 16 figures all equal b's.
    auto same = [](const math::Matrix* a, const math::Matrix& b) {
        return a && std::equal(std::begin(a->m), std::end(a->m), std::begin(b.m));
    };
    auto* mesh = const_cast<client::surface::Mesh*>(Lay("A", Style()));
    EXPECT_EQ(mesh->GetWorldMatrix(), nullptr) << "laid out in overlay space";
    // Asking for the world matrix gives the identity until one is set.
    mesh->use_world = true;
    EXPECT_TRUE(same(mesh->GetWorldMatrix(), math::Matrix())) << "the identity until set";
    math::Matrix moved;
    math::Matrix::Translation(moved, 3, 4, 5);
    mesh->SetWorld(moved);
    EXPECT_TRUE(same(mesh->GetWorldMatrix(), moved));
    overlay->Clear();
    // After Clear, laying text again hands back the same mesh object, and its world matrix is the
    // identity again.
    ASSERT_EQ(Lay("A", Style()), mesh) << "the spare mesh is taken back";
    mesh->use_world = true;
    EXPECT_TRUE(same(mesh->GetWorldMatrix(), math::Matrix()));
}

TEST_F(OverlayTest, RenderDrawsWithoutDepthAndRestoresTheMaterials) {
    auto material = framework.resources->Get<client::Material>("$BLANK");
    // A depth function on the image's material that the overlay must override while drawing and
    // leave in place afterwards.
    material->depth_func = 7;
    Lay("A", Style());
    overlay->AddImage(material, math::Box2(0, 0, 1, 1), math::Box2(0, 0, 1, 1), math::Color(), nullptr);
    overlay->AddImage(nullptr, math::Box2(0, 0, 1, 1), math::Box2(0, 0, 1, 1), math::Color(), nullptr);
    IMaterial* page = overlay->GetFont("system")->GetPage(0).get();
    const int page_func = page->depth_func;
    overlay->Render(&renderer);
    // Three draws in the order added: the text, the image, and the image without material.
    ASSERT_EQ(renderer.draws.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        // The text and the image are drawn with depth function 0 and no depth writes.
        EXPECT_EQ(renderer.draws[i].depth_func, 0) << i;
        EXPECT_FALSE(renderer.draws[i].depth_write) << i;
    }
    EXPECT_EQ(renderer.draws[2].material, nullptr);
    // After Render, the shared materials hold their own depth settings again, including the font's
    // page.
    EXPECT_EQ(material->depth_func, 7);
    EXPECT_TRUE(material->depth_write);
    EXPECT_EQ(page->depth_func, page_func);
    overlay->Clear();
    EXPECT_TRUE(overlay->GetMeshes().empty());
}

// --- characters, not bytes -----------------------------------------------------------------------
// The test font with glyphs for "é" (0xE9, 7 wide), "€" (0x80, 9 wide) and for the bytes of
// "é" in UTF-8 (0xC3, 13 wide; 0xA9, 17 wide), so that a layout taking a glyph a byte shows.
class CharacterLayoutTest : public OverlayTest {
protected:
    // The fixture's overlay already holds the plain system font, so the overlay and the resource
    // manager are both replaced. The extended descriptors are then read afresh. The extra glyphs
    // are 6 wide, have no offsets, and advance by their listed figures.
    void SetUp() override {
        OverlayTest::SetUp();
        // The fixture's overlay has read the system font: this one is read into a fresh cache.
        overlay.reset();
        framework.resources = std::make_shared<Manager<IResource>>();
        std::string extra;
        for (const auto& [code, advance] : {std::pair{0xE9, 7}, {0x80, 9}, {0xC3, 13}, {0xA9, 17}})
            extra += "<char id='" + std::to_string(code) + "' x='0' y='20' width='6' height='10' xoffset='0' "
                     "yoffset='0' xadvance='" + std::to_string(advance) + "'/>";
        AddXml("fonts/system.fnt", Descriptor("size='10' outline='0'", extra));
        AddXml("fonts/outlined.fnt", Descriptor("size='10' outline='2'", extra));
        overlay = std::make_unique<Overlay>();
    }
    int Measure(const std::string& text, int wrap = 0, const std::string& font = "system") {
        return overlay->MeasureText(text, font, 0, wrap, 0);
    }
};

// UTF-8 byte strings; han is three bytes for a code the font has no glyph for.
const std::string e_acute = "\xC3\xA9", euro = "\xE2\x82\xAC", han = "\xE4\xB8\xAD";

TEST_F(CharacterLayoutTest, EachCharacterTakesOneGlyphAndItsAdvance) {
    const struct {
        const char* what;
        std::string text;
        int width;          // MeasureText's, and the unboxed width AddText reports
        std::size_t quads;
    } cases[] = {
        {"a UTF-8 letter", e_acute, 7, 1},
        {"a Windows-1252 extra", euro, 9, 1},
        {"letters around it", "A" + e_acute + "B", 27, 3},
        {"a one-byte code page", "A\xE9", 17, 2},
        {"a lead byte alone", "\xC3(", 13, 2},
        {"the escape takes a whole character", "~" + e_acute + "A", 10, 1},
        {"the escape takes a bad byte alone", "~\xC3\xC3", 13, 1},
        {"no glyph: as a code the font lacks", "A" + han + "\xF0\x9F\x98\x80" "B", 20, 4},
        {"code 1 hides, the rest keeps its room", e_acute + "\1" + e_acute, 14, 2},
        {"lines", e_acute + "\n" + e_acute + euro, 16, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Measure(c.text), c.width);
        overlay->Clear();
        int size[2];
        const auto* mesh = Lay(c.text, Style(), size);
        ASSERT_TRUE(mesh);
        EXPECT_EQ(mesh->vertices.size(), 4 * c.quads);
        EXPECT_EQ(size[0], c.width) << "the width folded while laying out";
    }
    // In the outlined font a character with no glyph advances by the outline, 2, the same as code
    // 0x7f.
    EXPECT_EQ(Measure(han, 0, "outlined"), 2) << "no glyph advances by the outline, as a lacking code";
    EXPECT_EQ(Measure("\x7f", 0, "outlined"), 2);
    overlay->Clear();
    const auto* mesh = Lay(e_acute + "A" + euro, Style());
    EXPECT_FLOAT_EQ(At(mesh, 1).x, 7 + 1) << "the pen moves by the character's glyph";
    // The extra glyphs have xoffset 0, so the euro sign starts at its pen 7 + 10.
    EXPECT_FLOAT_EQ(At(mesh, 2).x, 17 + 0);
}

TEST_F(CharacterLayoutTest, BoldAlignmentShuffleAndWrappingCountCharacters) {
    int size[2];
    const auto* bold = Lay("~b" + e_acute + e_acute, Style(), size);
    ASSERT_EQ(bold->vertices.size(), 4u * 4);
    // Two quads per bold character, and the pen moves 7 + 1 for the second.
    EXPECT_FLOAT_EQ(At(bold, 2).x, 7 + 1) << "two quads a character, one pixel more";

    overlay->Clear();
    const auto* right = Lay(e_acute + e_acute, Style(IOverlay::Right, 100, IOverlay::NOWRAP));
    EXPECT_FLOAT_EQ(At(right, 0).x, 100 - 14) << "the line's width in characters";
    overlay->Clear();
    const auto* escaped = Lay("~" + e_acute + "A", Style(IOverlay::Right, 100, IOverlay::NOWRAP));
    // The escape consumes é, so the line is only the A's 10 wide: 90 plus the xoffset of 1.
    EXPECT_FLOAT_EQ(At(escaped, 0).x, 100 - 10 + 1) << "an escaped character adds nothing to the line";
    overlay->Clear();
    const auto* centred = Lay(e_acute + "\nA" + euro, Style(IOverlay::Center, 100));
    EXPECT_FLOAT_EQ(At(centred, 0).x, (100 - 7) / 2);
    // Each line is centred by its own width: é is 7, so (93)/2 gives 46. "A€" is 19, so 81/2 gives
    // 40, plus 1.
    EXPECT_FLOAT_EQ(At(centred, 1).x, (100 - 19) / 2 + 1);

    overlay->Clear();
    IOverlay::TextStyle style = Style();
    style.shuffle = 0.5f;
    const auto* shuffled = Lay(e_acute + e_acute + "A", style);
    ASSERT_EQ(shuffled->vertices.size(), 4u * 3);
    // At the default size 10, shuffle 0.5 shifts by 5. It alternates per character, so the A, the
    // third character, goes up again from its yoffset of 2.
    EXPECT_FLOAT_EQ(At(shuffled, 0).y, -5);
    EXPECT_FLOAT_EQ(At(shuffled, 1).y, 5) << "the counter steps once a character";
    EXPECT_FLOAT_EQ(At(shuffled, 2).y, 2 - 5);

    const struct {
        std::string text;
        int width, lines;
    } wraps[] = {
        {e_acute + e_acute + " " + e_acute + e_acute, 20, 2},  // a word of 14 a line
        {e_acute + e_acute + " " + e_acute + e_acute, 33, 1},  // 14 + 5 + 14 fit
        {e_acute + " " + euro + "A", 25, 2},
    };
    for (const auto& c : wraps) {
        overlay->Clear();
        Lay(c.text, Style(IOverlay::Left, c.width), size);
        EXPECT_EQ(size[1], 12 * c.lines) << c.text << " in " << c.width;
    }
    // a, b and the space reach 25; the first é passes it, so the line ends at the space with 20.
    EXPECT_EQ(Measure("ab " + e_acute + e_acute, 25), 20) << "breaks at the space, counting characters";
    // The third é passes 15 and closes the line with it, so the result is 21.
    EXPECT_EQ(Measure(e_acute + e_acute + e_acute, 15), 21) << "breaks after a whole character";
}

// The drawable start ends between two characters, and the log line counts characters.
TEST_F(CharacterLayoutTest, TheDrawableCutNeverSplitsACharacter) {
    const std::size_t most = Overlay::MaxTextQuads;
    auto repeat = [](const std::string& piece, std::size_t n) {
        std::string text;
        for (std::size_t i = 0; i < n; ++i)
            text += piece;
        return text;
    };
    const struct {
        const char* what;
        std::string text;
        std::size_t drawable;  // bytes
    } cases[] = {
        {"two bytes a character", repeat(e_acute, most + 1), 2 * most},
        {"one byte before them", "A" + repeat(e_acute, most), 1 + 2 * (most - 1)},
        {"three bytes", repeat(euro, most + 5), 3 * most},
        {"bold", "~b" + repeat(e_acute, most), 2 + 2 * (most / 2)},
        {"an escaped character takes no quad", "~" + e_acute + repeat(e_acute, most + 1), 3 + 2 * most},
        {"no glyph: a quad, as a lacking code", repeat("\xF0\x9F\x98\x80", most + 1), 4 * most},
        {"a one-byte code page", std::string(most + 1, '\xE9'), most},
        {"all of it fits", repeat(e_acute, most), 2 * most},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Overlay::DrawableLength(c.text), c.drawable);
    }
    // Old log lines are dropped so the last line shown on failure is this call's warning.
    framework.lines.clear();
    const std::string text = "A" + repeat(e_acute, 5000);
    // The A plus most − 1 letters fit. The warning counts 5001 characters, not the text's 10001
    // bytes.
    EXPECT_EQ(overlay->DrawableStart(text, "Widget", "w").size(), 1 + 2 * (most - 1));
    EXPECT_TRUE(framework.Logged(LogLevel::Warning,
                                 "Widget w: 5001 characters are more than one surface draws; the first 4096 are laid out"))
        << (framework.lines.empty() ? "nothing logged" : framework.lines.back().text);
}

}  // namespace
