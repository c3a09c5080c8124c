/*
 * Checks math::Color, whose 32-bit internal value is laid out as 0xAARRGGBB. The checks cover
 * parsing names and "#" hex text, the sorted named-color table and its lookup, float channel
 * accessors and their rounding, and the product, lerp and equality operators. Rgba builds expected
 * values in the same layout, so each expectation reads as channels.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <string>
#include "foundation/math/Color.h"

using math::Color;

namespace {
// Bytes (r, g, b, a) packed as 0xAARRGGBB.
std::uint32_t Rgba(unsigned r, unsigned g, unsigned b, unsigned a) { return a << 24 | r << 16 | g << 8 | b; }
}  // namespace

TEST(Color, FromText) {
    // Names match without regard to case but are not trimmed; "grey" and "lightgray" are not in
    // the table. Unreadable text leaves the default 0xFFFFFFFF. Six hex digits get alpha 255 and
    // eight take alpha from the first pair. "#f80" is read as the number 0xf80, which gives green
    // 15, blue 128 and alpha 0. For "#1280ff8000" the last eight digits, 80ff8000, give alpha 128,
    // red 255, green 128 and blue 0.
    struct Case { const char* text; std::uint32_t expected; } cases[] = {
        {"Red", Rgba(255, 0, 0, 255)},       {"RED", Rgba(255, 0, 0, 255)},
        {"red", Rgba(255, 0, 0, 255)},       {"transparent", Rgba(0, 0, 0, 0)},
        {"LightGrey", Rgba(211, 211, 211, 255)},
        {"grey", 0xFFFFFFFF},                {"lightgray", 0xFFFFFFFF},
        {" red", 0xFFFFFFFF},                {"", 0xFFFFFFFF},
        {"redd", 0xFFFFFFFF},
        {"gray", Rgba(128, 128, 128, 255)},  {"darkgray", Rgba(169, 169, 169, 255)},
        {"green", Rgba(0, 128, 0, 255)},     {"lime", Rgba(0, 255, 0, 255)},
        {"aqua", Rgba(0, 255, 255, 255)},    {"cyan", Rgba(0, 255, 255, 255)},
        {"fuchsia", Rgba(255, 0, 255, 255)}, {"magenta", Rgba(255, 0, 255, 255)},
        {"#ff8000", Rgba(255, 128, 0, 255)}, {"#80ff8000", Rgba(255, 128, 0, 128)},
        {"#00000000", Rgba(0, 0, 0, 0)},     {"#000000", Rgba(0, 0, 0, 255)},
        {"#FF8000", Rgba(255, 128, 0, 255)},
        {"#f80", Rgba(0, 15, 128, 0)},       {"#zzzzzz", 0xFFFFFFFF},
        {"#", 0xFFFFFFFF},                   {"ff8000", 0xFFFFFFFF},
        {"#12g456", Rgba(0, 0, 0, 255) | 0x12},  // digits up to the first non-digit
        // Too long for 32 bits: the last eight digits count (no undefined behaviour).
        {"#1280ff8000", Rgba(255, 128, 0, 128)},
        {"#ffffffffffffffffffffffff00", Rgba(255, 255, 0, 255)},
    };
    // Quoting shows leading spaces and the empty string in failure output.
    for (const auto& c : cases)
        EXPECT_EQ(Color(c.text).internal, c.expected) << '"' << c.text << '"';
}

TEST(Color, NamedColorTable) {
    EXPECT_STREQ(math::NamedColors[0].name, "aliceblue");
    EXPECT_STREQ(math::NamedColors[math::kNamedColorCount - 1].name, "yellowgreen");
    for (std::size_t i = 1; i < math::kNamedColorCount; ++i)
        EXPECT_LT(std::strcmp(math::NamedColors[i - 1].name, math::NamedColors[i].name), 0) << i;
    int transparent = 0;
    for (const auto& entry : math::NamedColors) {
        // Lookup returns a pointer to the table entry itself.
        EXPECT_EQ(math::FindNamedColor(entry.name), &entry);
        Color c(entry.name);
        EXPECT_EQ(c.internal, Rgba(entry.r, entry.g, entry.b, entry.a)) << entry.name;
        if (entry.a != 255) ++transparent;
    }
    // Exactly one entry has an alpha other than 255.
    EXPECT_EQ(transparent, 1);
    const auto* tomato = math::FindNamedColor("tomato");
    ASSERT_NE(tomato, nullptr);
    // The pointer is used as an array position, so its neighbours follow in table order.
    EXPECT_STREQ(tomato[1].name, "transparent");
    EXPECT_STREQ(tomato[2].name, "turquoise");
    EXPECT_EQ(math::FindNamedColor("TOMATO"), tomato);
}

TEST(Color, Channels) {
    Color c;
    // The default color is opaque white.
    EXPECT_EQ(c.internal, 0xFFFFFFFFu);
    // The byte is v·255 truncated and clamped to 0..255, so 0.5 gives 127.5 and stores 127, and
    // NaN stores 0.
    struct Case { float v; unsigned byte; } cases[] = {{0.5f, 127}, {1.5f, 255}, {-1, 0}, {1, 255}, {0, 0},
                                                       {NAN, 0}, {INFINITY, 255}, {-INFINITY, 0}};
    for (const auto& k : cases) {
        c.SetRed(k.v);
        EXPECT_EQ((c.internal >> 16) & 0xFF, k.byte) << k.v;
        // Setting red must leave the other three bytes untouched.
        EXPECT_EQ(c.internal | 0x00FF0000u, 0xFFFFFFFFu) << "other bytes untouched";
    }
    EXPECT_NEAR(Color(Rgba(128, 0, 0, 255)).GetRed(), 0.50196f, 1e-5f);
    Color mixed(0.0f, 0.5f, 1.0f, 0.25f);
    // 0.5·255 = 127.5 stores 127, and 0.25·255 = 63.75 stores 63.
    EXPECT_EQ(mixed.internal, Rgba(0, 127, 255, 63));
    // The float view of every byte stores back as the same byte.
    for (unsigned b = 0; b < 256; ++b) {
        Color x(Rgba(b, b, b, b)), y;
        y.SetRed(x.GetRed());
        y.SetGreen(x.GetGreen());
        y.SetBlue(x.GetBlue());
        y.SetAlpha(x.GetAlpha());
        EXPECT_EQ(y.internal, x.internal) << b;
    }
    // Byte order in memory: blue, green, red, alpha.
    Color bgra(Rgba(1, 2, 3, 4));
    unsigned char bytes[4];
    // The raw memory of a Color is its 32-bit value, read low byte first.
    std::memcpy(bytes, &bgra, 4);
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes[1], 2);
    EXPECT_EQ(bytes[2], 1);
    EXPECT_EQ(bytes[3], 4);
}

TEST(Color, ProductLerpAndEquality) {
    Color grey(Rgba(128, 128, 128, 255));
    // As a product of fractions, (128/255)²·255 = 64.25, which stores 64; multiplying by the
    // default white leaves any color unchanged.
    EXPECT_EQ((grey * grey).internal, Rgba(64, 64, 64, 255));
    Color any(Rgba(12, 34, 56, 78));
    EXPECT_EQ((any * Color()).internal, any.internal);
    Color c = any;
    c *= grey;
    EXPECT_EQ(c.internal, (any * grey).internal);

    Color black(Rgba(0, 0, 0, 255)), white, out;
    // Lerp writes into out and returns it. Halfway from 0 to 255 is 127.5, which stores 127.
    EXPECT_EQ(Color::Lerp(out, 0.5f, black, white).internal, Rgba(127, 127, 127, 255));
    EXPECT_EQ(Color::Lerp(out, 0, any, white).internal, any.internal);
    EXPECT_EQ(Color::Lerp(out, 1, any, white).internal, white.internal);
    EXPECT_EQ(Color::Lerp(out, 1, white, any).internal, any.internal);
    // t is clamped to 0..1 at both ends.
    EXPECT_EQ(Color::Lerp(out, 2, black, white).internal, white.internal);   // clamped
    EXPECT_EQ(Color::Lerp(out, -1, black, white).internal, Rgba(0, 0, 0, 255));

    EXPECT_FALSE(Color(Rgba(0, 0, 1, 255)) == Color(Rgba(0, 0, 0, 255)));
    // A name and its hex form compare equal.
    EXPECT_TRUE(Color("red") == Color("#ff0000"));
}
