// A text's characters and the glyphs they take: strict UTF-8, each byte that begins no character
// a character of its own code, code points up to U+00FF their own glyph, Windows-1252's extras
// their byte's, every other none.
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include "render/TextCharacters.h"

namespace {

using client::kNoGlyph;

// (glyph, bytes) of each character of a text, in order.
std::vector<std::pair<int, int>> Characters(const std::string& text) {
    // Walks text by asking CharacterAt for each character, with the text's real end as bound, and
    // advancing by that character's byte length.
    std::vector<std::pair<int, int>> found;
    for (const char *p = text.data(), *end = p + text.size(); p < end;) {
        const client::TextCharacter character = client::CharacterAt(p, end);
        found.emplace_back(character.glyph, character.length);
        p += character.length;
    }
    return found;
}

TEST(TextCharacters, EachCharacterIsOneGlyphAndABadByteIsItsOwn) {
    const int none = kNoGlyph;
    // A byte that cannot start a complete, shortest, in-range sequence (C0 AF, ED A0 80 or F4 90
    // 80 80) becomes a one-byte character of its own value. Complete sequences above U+00FF that
    // have no Windows-1252 byte give kNoGlyph.
    const struct {
        const char* what;
        std::string text;
        std::vector<std::pair<int, int>> characters;
    } cases[] = {
        {"ASCII", "Ab~\n\1", {{'A', 1}, {'b', 1}, {'~', 1}, {'\n', 1}, {1, 1}}},
        {"Latin-1 in two bytes", "\xC3\xA9\xC3\x91\xC2\xBF\xC3\xBF", {{0xE9, 2}, {0xD1, 2}, {0xBF, 2}, {0xFF, 2}}},
        {"U+0080 and U+0090: their own codes", "\xC2\x80\xC2\x90", {{0x80, 2}, {0x90, 2}}},
        {"Windows-1252's extras", "\xE2\x82\xAC\xE2\x80\x9C\xE2\x80\x9D\xC5\x92\xC6\x92\xE2\x84\xA2",
         {{0x80, 3}, {0x93, 3}, {0x94, 3}, {0x8C, 2}, {0x83, 2}, {0x99, 3}}},
        {"no place among 256", "\xC4\x80\xE4\xB8\xAD\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF",
         {{none, 2}, {none, 3}, {none, 4}, {none, 4}}},
        {"a one-byte code page", "caf\xE9", {{'c', 1}, {'a', 1}, {'f', 1}, {0xE9, 1}}},
        {"a lead byte before a letter", "\xC3(", {{0xC3, 1}, {'(', 1}}},
        {"cut short by the end", "ab\xE2\x82", {{'a', 1}, {'b', 1}, {0xE2, 1}, {0x82, 1}}},
        {"four bytes cut short", "\xF0\x9F\x98", {{0xF0, 1}, {0x9F, 1}, {0x98, 1}}},
        {"overlong", "\xC0\xAF\xC1\xBF\xE0\x80\xAF\xF0\x80\x80\xAF",
         {{0xC0, 1}, {0xAF, 1}, {0xC1, 1}, {0xBF, 1}, {0xE0, 1}, {0x80, 1}, {0xAF, 1},
          {0xF0, 1}, {0x80, 1}, {0x80, 1}, {0xAF, 1}}},
        {"a surrogate", "\xED\xA0\x80", {{0xED, 1}, {0xA0, 1}, {0x80, 1}}},
        {"past U+10FFFF", "\xF4\x90\x80\x80\xF5\x80", {{0xF4, 1}, {0x90, 1}, {0x80, 1}, {0x80, 1}, {0xF5, 1}, {0x80, 1}}},
        {"a follower alone", "\x80\xBF", {{0x80, 1}, {0xBF, 1}}},
        {"the last of each length", "\xDF\xBF\xEF\xBF\xBF", {{none, 2}, {none, 3}}},
        {"a line feed is never inside a character", "\xE2\x82\n", {{0xE2, 1}, {0x82, 1}, {'\n', 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Characters(c.text), c.characters);
        // CountCharacters must agree with the walk, counting one per character whatever its
        // length.
        EXPECT_EQ(client::CountCharacters(c.text), c.characters.size());
    }
}

// The end given bounds the decoding: a character is never read past it.
TEST(TextCharacters, TheEndGivenBoundsACharacter) {
    const std::string euro = "\xE2\x82\xAC";
    const client::TextCharacter whole = client::CharacterAt(euro.data(), euro.data() + 3);
    // With the end after two bytes, the euro's E2 82 is cut short, so E2 alone becomes a one-byte
    // character of glyph 0xE2.
    const client::TextCharacter cut = client::CharacterAt(euro.data(), euro.data() + 2);
    EXPECT_EQ(std::make_pair(whole.glyph, whole.length), std::make_pair(0x80, 3));
    EXPECT_EQ(std::make_pair(cut.glyph, cut.length), std::make_pair(0xE2, 1));
}

// Above U+00FF exactly 27 characters have a glyph, each at a byte of 0x80-0x9F that Windows-1252
// fills.
TEST(TextCharacters, WindowsExtrasFillTheBytesWindows1252Fills) {
    // Up to U+00FF, every code point is its own glyph, control characters and 0x80 to 0x9F
    // included.
    for (char32_t code = 0; code <= 0xFF; ++code)
        EXPECT_EQ(client::GlyphOfCodePoint(code), static_cast<int>(code));
    std::set<int> taken;
    int count = 0;
    // The loop covers every code point above U+00FF, surrogate values included. Each glyph found
    // must lie in 0x80 to 0x9F and be taken by no other code point.
    for (char32_t code = 0x100; code <= 0x10FFFF; ++code) {
        const int glyph = client::GlyphOfCodePoint(code);
        if (glyph == kNoGlyph)
            continue;
        ++count;
        EXPECT_TRUE(glyph >= 0x80 && glyph <= 0x9F) << std::hex << code;
        EXPECT_TRUE(taken.insert(glyph).second) << "two characters take " << std::hex << glyph;
    }
    EXPECT_EQ(count, 27);
    // These are the five bytes of 0x80 to 0x9F that Windows-1252 leaves undefined; 32 - 5 = 27
    // matches the count above.
    for (int empty : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        EXPECT_EQ(taken.count(empty), 0u) << std::hex << empty;
    EXPECT_EQ(client::GlyphOfCodePoint(0x20AC), 0x80) << "the euro sign";
    EXPECT_EQ(client::GlyphOfCodePoint(0x2019), 0x92) << "the right single quotation mark";
    EXPECT_EQ(client::GlyphOfCodePoint(0x0178), 0x9F) << "Y with diaeresis";
}

}  // namespace
