#include "render/TextCharacters.h"

namespace client {

int GlyphOfCodePoint(char32_t code) {
    if (code <= 0xFF)
        return static_cast<int>(code);
    // The characters Windows-1252 gives the bytes 0x80-0x9F, where Latin-1 has controls; the
    // bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D it leaves empty.
    switch (code) {
    case 0x20AC: return 0x80;  // euro sign
    case 0x201A: return 0x82;  // single low-9 quotation mark
    case 0x0192: return 0x83;  // f with hook
    case 0x201E: return 0x84;  // double low-9 quotation mark
    case 0x2026: return 0x85;  // ellipsis
    case 0x2020: return 0x86;  // dagger
    case 0x2021: return 0x87;  // double dagger
    case 0x02C6: return 0x88;  // modifier circumflex
    case 0x2030: return 0x89;  // per mille sign
    case 0x0160: return 0x8A;  // S with caron
    case 0x2039: return 0x8B;  // single left angle quotation mark
    case 0x0152: return 0x8C;  // ligature OE
    case 0x017D: return 0x8E;  // Z with caron
    case 0x2018: return 0x91;  // left single quotation mark
    case 0x2019: return 0x92;  // right single quotation mark
    case 0x201C: return 0x93;  // left double quotation mark
    case 0x201D: return 0x94;  // right double quotation mark
    case 0x2022: return 0x95;  // bullet
    case 0x2013: return 0x96;  // en dash
    case 0x2014: return 0x97;  // em dash
    case 0x02DC: return 0x98;  // small tilde
    case 0x2122: return 0x99;  // trade mark sign
    case 0x0161: return 0x9A;  // s with caron
    case 0x203A: return 0x9B;  // single right angle quotation mark
    case 0x0153: return 0x9C;  // ligature oe
    case 0x017E: return 0x9E;  // z with caron
    case 0x0178: return 0x9F;  // Y with diaeresis
    default: return kNoGlyph;
    }
}

// Strict UTF-8, as Python's decoder reads it: no overlong forms (the second byte's range after
// E0 and F0), no surrogates (after ED), nothing past U+10FFFF (after F4), no truncated sequence.
// Whatever fails is the lead byte alone.
TextCharacter WideCharacterAt(const char* p, const char* end) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(p);
    const unsigned char lead = bytes[0];
    const TextCharacter byte{lead, 1};
    int length = 0;
    char32_t code = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return byte;
    }
    if (end - p < length)
        return byte;
    for (int k = 1; k < length; ++k) {
        const unsigned char next = bytes[k];
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
            return byte;
        code = code << 6 | (next & 0x3F);
    }
    return {GlyphOfCodePoint(code), length};
}

std::size_t CountCharacters(std::string_view text) {
    std::size_t count = 0;
    for (const char *p = text.data(), *end = p + text.size(); p < end; p += CharacterAt(p, end).length)
        ++count;
    return count;
}

}  // namespace client
