// A text's characters and the glyphs they take in a font of 256 glyphs.
//
// Texts are UTF-8, but a texts file may hold a one-byte code page, and a font is indexed by
// one-byte codes: a character from U+0000 to U+00FF takes the glyph of its own code, one that
// Windows-1252 places among 0x80-0x9F (the euro sign, the curly quotes, the dashes...) takes
// that byte's glyph, and any other has none. A byte that begins no well-formed UTF-8 character
// is a character of its own, with its own code, so a text in Latin-1 or Windows-1252 draws as
// it always did. The layout steps through a text with CharacterAt and never splits what it
// gives.
#pragma once
#include <cstddef>
#include <string_view>

namespace client {

// The glyph of a character that has no place among a font's 256: laid out as a code the font
// has no record for (all zero).
constexpr int kNoGlyph = 256;

struct TextCharacter {
    int glyph;    // 0-255, or kNoGlyph
    int length;   // its bytes in the text, 1 to 4
};

// The glyph of a Unicode code point.
int GlyphOfCodePoint(char32_t code);

// The character that starts at a byte of 0x80 or above (p < end).
TextCharacter WideCharacterAt(const char* p, const char* end);

// The character that starts at p (p < end). An ASCII byte, which most texts are made of, is
// its own character and glyph, and costs one comparison.
inline TextCharacter CharacterAt(const char* p, const char* end) {
    const unsigned char lead = static_cast<unsigned char>(*p);
    if (lead < 0x80)
        return {lead, 1};
    return WideCharacterAt(p, end);
}

// How many characters a text holds.
std::size_t CountCharacters(std::string_view text);

}  // namespace client
