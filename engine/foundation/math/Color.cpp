/*
 * Turns colour text into packed colours and combines colours. Text is first matched against the
 * named-colour table ignoring case; if no name matches, ReadHex reads it as hexadecimal after a
 * '#', and the constructor then forces seven-character text opaque. Lerp blends two colours
 * through the float setters, so its channels are clamped and truncated, while operator* multiplies
 * the bytes directly in integers. The table is constant, so the functions share no mutable state.
 */
#include "foundation/math/Color.h"
#include <cctype>
#include <cstring>

namespace math {

// Entries must fill all kNamedColorCount slots: a missing one would be zero-filled with a null
// name, which FindNamedColor hands to strlen. Lookup is a linear scan, so the order only sets
// which entry wins if a name were repeated.
const NamedColor NamedColors[kNamedColorCount] = {
    {240, 248, 255, 255, "aliceblue"},
    {250, 235, 215, 255, "antiquewhite"},
    {0, 255, 255, 255, "aqua"},
    {127, 255, 212, 255, "aquamarine"},
    {240, 255, 255, 255, "azure"},
    {245, 245, 220, 255, "beige"},
    {255, 228, 196, 255, "bisque"},
    {0, 0, 0, 255, "black"},
    {255, 235, 205, 255, "blanchedalmond"},
    {0, 0, 255, 255, "blue"},
    {138, 43, 226, 255, "blueviolet"},
    {165, 42, 42, 255, "brown"},
    {222, 184, 135, 255, "burlywood"},
    {95, 158, 160, 255, "cadetblue"},
    {127, 255, 0, 255, "chartreuse"},
    {210, 105, 30, 255, "chocolate"},
    {255, 127, 80, 255, "coral"},
    {100, 149, 237, 255, "cornflowerblue"},
    {255, 248, 220, 255, "cornsilk"},
    {220, 20, 60, 255, "crimson"},
    {0, 255, 255, 255, "cyan"},
    {0, 0, 139, 255, "darkblue"},
    {0, 139, 139, 255, "darkcyan"},
    {184, 134, 11, 255, "darkgoldenrod"},
    {169, 169, 169, 255, "darkgray"},
    {0, 100, 0, 255, "darkgreen"},
    {189, 183, 107, 255, "darkkhaki"},
    {139, 0, 139, 255, "darkmagenta"},
    {85, 107, 47, 255, "darkolivegreen"},
    {255, 140, 0, 255, "darkorange"},
    {153, 50, 204, 255, "darkorchid"},
    {139, 0, 0, 255, "darkred"},
    {233, 150, 122, 255, "darksalmon"},
    {143, 188, 143, 255, "darkseagreen"},
    {72, 61, 139, 255, "darkslateblue"},
    {47, 79, 79, 255, "darkslategray"},
    {0, 206, 209, 255, "darkturquoise"},
    {148, 0, 211, 255, "darkviolet"},
    {255, 20, 147, 255, "deeppink"},
    {0, 191, 255, 255, "deepskyblue"},
    {105, 105, 105, 255, "dimgray"},
    {30, 144, 255, 255, "dodgerblue"},
    {178, 34, 34, 255, "firebrick"},
    {255, 250, 240, 255, "floralwhite"},
    {34, 139, 34, 255, "forestgreen"},
    {255, 0, 255, 255, "fuchsia"},
    {220, 220, 220, 255, "gainsboro"},
    {248, 248, 255, 255, "ghostwhite"},
    {255, 215, 0, 255, "gold"},
    {218, 165, 32, 255, "goldenrod"},
    {128, 128, 128, 255, "gray"},
    {0, 128, 0, 255, "green"},
    {173, 255, 47, 255, "greenyellow"},
    {240, 255, 240, 255, "honeydew"},
    {255, 105, 180, 255, "hotpink"},
    {205, 92, 92, 255, "indianred"},
    {75, 0, 130, 255, "indigo"},
    {255, 255, 240, 255, "ivory"},
    {240, 230, 140, 255, "khaki"},
    {230, 230, 250, 255, "lavender"},
    {255, 240, 245, 255, "lavenderblush"},
    {124, 252, 0, 255, "lawngreen"},
    {255, 250, 205, 255, "lemonchiffon"},
    {173, 216, 230, 255, "lightblue"},
    {240, 128, 128, 255, "lightcoral"},
    {224, 255, 255, 255, "lightcyan"},
    {250, 250, 210, 255, "lightgoldenrodyellow"},
    {144, 238, 144, 255, "lightgreen"},
    {211, 211, 211, 255, "lightgrey"},
    {255, 182, 193, 255, "lightpink"},
    {255, 160, 122, 255, "lightsalmon"},
    {32, 178, 170, 255, "lightseagreen"},
    {135, 206, 250, 255, "lightskyblue"},
    {119, 136, 153, 255, "lightslategray"},
    {176, 196, 222, 255, "lightsteelblue"},
    {255, 255, 224, 255, "lightyellow"},
    {0, 255, 0, 255, "lime"},
    {50, 205, 50, 255, "limegreen"},
    {250, 240, 230, 255, "linen"},
    {255, 0, 255, 255, "magenta"},
    {128, 0, 0, 255, "maroon"},
    {102, 205, 170, 255, "mediumaquamarine"},
    {0, 0, 205, 255, "mediumblue"},
    {186, 85, 211, 255, "mediumorchid"},
    {147, 112, 219, 255, "mediumpurple"},
    {60, 179, 113, 255, "mediumseagreen"},
    {123, 104, 238, 255, "mediumslateblue"},
    {0, 250, 154, 255, "mediumspringgreen"},
    {72, 209, 204, 255, "mediumturquoise"},
    {199, 21, 133, 255, "mediumvioletred"},
    {25, 25, 112, 255, "midnightblue"},
    {245, 255, 250, 255, "mintcream"},
    {255, 228, 225, 255, "mistyrose"},
    {255, 228, 181, 255, "moccasin"},
    {255, 222, 173, 255, "navajowhite"},
    {0, 0, 128, 255, "navy"},
    {253, 245, 230, 255, "oldlace"},
    {128, 128, 0, 255, "olive"},
    {107, 142, 35, 255, "olivedrab"},
    {255, 165, 0, 255, "orange"},
    {255, 69, 0, 255, "orangered"},
    {218, 112, 214, 255, "orchid"},
    {238, 232, 170, 255, "palegoldenrod"},
    {152, 251, 152, 255, "palegreen"},
    {175, 238, 238, 255, "paleturquoise"},
    {219, 112, 147, 255, "palevioletred"},
    {255, 239, 213, 255, "papayawhip"},
    {255, 218, 185, 255, "peachpuff"},
    {205, 133, 63, 255, "peru"},
    {255, 192, 203, 255, "pink"},
    {221, 160, 221, 255, "plum"},
    {176, 224, 230, 255, "powderblue"},
    {128, 0, 128, 255, "purple"},
    {255, 0, 0, 255, "red"},
    {188, 143, 143, 255, "rosybrown"},
    {65, 105, 225, 255, "royalblue"},
    {139, 69, 19, 255, "saddlebrown"},
    {250, 128, 114, 255, "salmon"},
    {244, 164, 96, 255, "sandybrown"},
    {46, 139, 87, 255, "seagreen"},
    {255, 245, 238, 255, "seashell"},
    {160, 82, 45, 255, "sienna"},
    {192, 192, 192, 255, "silver"},
    {135, 206, 235, 255, "skyblue"},
    {106, 90, 205, 255, "slateblue"},
    {112, 128, 144, 255, "slategray"},
    {255, 250, 250, 255, "snow"},
    {0, 255, 127, 255, "springgreen"},
    {70, 130, 180, 255, "steelblue"},
    {210, 180, 140, 255, "tan"},
    {0, 128, 128, 255, "teal"},
    {216, 191, 216, 255, "thistle"},
    {255, 99, 71, 255, "tomato"},
    {0, 0, 0, 0, "transparent"},
    {64, 224, 208, 255, "turquoise"},
    {238, 130, 238, 255, "violet"},
    {245, 222, 179, 255, "wheat"},
    {255, 255, 255, 255, "white"},
    {245, 245, 245, 255, "whitesmoke"},
    {255, 255, 0, 255, "yellow"},
    {154, 205, 50, 255, "yellowgreen"},
};

namespace {

// The cast to unsigned char keeps bytes above 127 in the range tolower accepts.
bool EqualIgnoringCase(const char* a, const std::string& b) {
    std::size_t n = std::strlen(a);
    // Unequal lengths return early, so the loop below indexes within both strings.
    if (n != b.size()) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Returns 0 to 15, or -1 for any other character; ReadHex uses -1 to stop.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads text as the C format "#%x" does (blanks, a sign and a "0x" are allowed after the
// '#'), except that a number too long for 32 bits keeps its last eight digits instead of
// being undefined. Returns false when there is no '#' or no digit.
bool ReadHex(const std::string& text, std::uint32_t& value) {
    // c_str ends in a NUL, which HexDigit rejects, so the look-ahead reads below never pass the
    // end; empty text fails the '#' test.
    const char* p = text.c_str();
    if (*p++ != '#') return false;
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // The prefix is skipped only when a digit follows, so "#0x" reads the single digit 0 and stops
    // at the 'x'.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexDigit(p[2]) >= 0) p += 2;
    // Failing here leaves value untouched, so the caller's previous value survives.
    if (HexDigit(*p) < 0) return false;
    std::uint32_t v = 0;
    // The left shift drops the top nibble on overflow: "#123456789" ends as 0x23456789.
    for (int d; (d = HexDigit(*p)) >= 0; ++p) v = (v << 4) | static_cast<std::uint32_t>(d);
    // Negation wraps modulo 2^32: "#-1" gives 0xFFFFFFFF.
    value = negative ? 0u - v : v;
    return true;
}

}  // namespace

// The pointer refers into the static table, so it stays valid for the whole program.
const NamedColor* FindNamedColor(const std::string& text) {
    for (const NamedColor& entry : NamedColors)
        if (EqualIgnoringCase(entry.name, text)) return &entry;
    return nullptr;
}

Color::Color(const std::string& text) {
    if (const NamedColor* named = FindNamedColor(text)) {
        // Packs the table's bytes in 0xAARRGGBB order, alpha highest.
        internal = std::uint32_t(named->a) << 24 | std::uint32_t(named->r) << 16 |
                   std::uint32_t(named->g) << 8 | named->b;
    } else {
        // On failure internal keeps its default, opaque white; "#80ff0000" stores 0x80FF0000 as
        // read.
        ReadHex(text, internal);
    }
    // Also applies to seven-letter names, whose table alpha is already 255, so they are unchanged;
    // "#ff8000" reads as 0x00FF8000 and becomes 0xFFFF8000.
    if (text.size() == 7) internal |= 0xFF000000u;  // "#rrggbb" carries no alpha: opaque
}

// Builds the result in a local and assigns at the end, so out may be a or b itself.
Color& Color::Lerp(Color& out, float t, const Color& a, const Color& b) {
    Color r;
    // t is not clamped; SetByte clamps the blend, so t outside 0..1 saturates. With t 0.5 and
    // bytes 0 and 255: 127.5 times kByteToFloat is just over 0.5, times 255 truncates to 127.
    r.SetRed(((1 - t) * a.Byte(16) + t * b.Byte(16)) * kByteToFloat);
    r.SetGreen(((1 - t) * a.Byte(8) + t * b.Byte(8)) * kByteToFloat);
    r.SetBlue(((1 - t) * a.Byte(0) + t * b.Byte(0)) * kByteToFloat);
    r.SetAlpha(((1 - t) * a.Byte(24) + t * b.Byte(24)) * kByteToFloat);
    return out = r;
}

// Both shortcuts return the exact same bits the loop would give, since x * 255 / 255 is x.
Color Color::operator*(const Color& c) const {
    // White changes no channel (x * 255 / 255 is x): the usual case of a child of a white parent.
    if (c.internal == 0xFFFFFFFFu)
        return *this;
    if (internal == 0xFFFFFFFFu)
        return c;
    Color r;
    // r starts as white, so it must be cleared before the channels are ORed in.
    r.internal = 0;
    for (int shift = 0; shift < 32; shift += 8)
        r.internal |= (Byte(shift) * c.Byte(shift) / 255) << shift;
    return r;
}

}  // namespace math
