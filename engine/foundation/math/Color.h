// The engine's colour: one packed 32-bit value 0xAARRGGBB, whose little-endian bytes are
// blue, green, red, alpha, the layout device and vertex colours take unchanged. Channels
// read as floats 0..1 (byte times the float nearest 1/255) and write clamped and truncated.
#pragma once
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace math {

class Color {
public:
    std::uint32_t internal = 0xFFFFFFFF;

    constexpr Color() = default;
    constexpr explicit Color(std::uint32_t packed) : internal(packed) {}
    Color(float red, float green, float blue, float alpha) {
        SetRed(red); SetGreen(green); SetBlue(blue); SetAlpha(alpha);
    }
    // A colour name (any case), "#rrggbb" (opaque) or "#aarrggbb"; anything else is opaque
    // white. Other lengths of hexadecimal text are read as a plain number.
    explicit Color(const std::string& text);
    explicit Color(const char* text) : Color(std::string(text)) {}

    float GetRed() const { return Byte(16) * kByteToFloat; }
    float GetGreen() const { return Byte(8) * kByteToFloat; }
    float GetBlue() const { return Byte(0) * kByteToFloat; }
    float GetAlpha() const { return Byte(24) * kByteToFloat; }
    void SetRed(float v) { SetByte(16, v); }
    void SetGreen(float v) { SetByte(8, v); }
    void SetBlue(float v) { SetByte(0, v); }
    void SetAlpha(float v) { SetByte(24, v); }

    // Each channel of out is (1 - t) a + t b, clamped and truncated.
    static Color& Lerp(Color& out, float t, const Color& a, const Color& b);

    // Modulation: every channel is floor(a * b / 255) of the two bytes.
    Color operator*(const Color& c) const;
    Color& operator*=(const Color& c) { return *this = *this * c; }
    // Exact: unlike the vectors, colours have no tolerance.
    bool operator==(const Color& c) const { return internal == c.internal; }
    bool operator!=(const Color& c) const { return internal != c.internal; }

    // The float nearest 1/255 lies slightly above it, so byte -> float -> byte is exact.
    static constexpr float kByteToFloat = 0.003921569f;

private:
    unsigned Byte(int shift) const { return (internal >> shift) & 0xFF; }
    void SetByte(int shift, float v) {
        // Written so that NaN, which fails every comparison, stores 0 rather than reaching the
        // conversion, which has no value for it.
        v = v > 0 ? (v < 1 ? v : 1) : 0;
        auto byte = static_cast<std::uint32_t>(v * 255);
        internal = (internal & ~(0xFFu << shift)) | (byte << shift);
    }
};

// An entry of the table of named colours.
struct NamedColor {
    std::uint8_t r, g, b, a;
    const char* name;
};

// The extended colour keywords of CSS (one name per colour: "lightgrey", not "lightgray";
// "gray", not "grey") and "transparent", in alphabetical order.
constexpr std::size_t kNamedColorCount = 141;
extern const NamedColor NamedColors[kNamedColorCount];

// The entry whose name equals text ignoring ASCII case, or null.
const NamedColor* FindNamedColor(const std::string& text);

// Text form "red,green,blue,alpha" in floats 0..1; the reader starts each channel at 1.
std::ostream& operator<<(std::ostream& out, const Color& c);
std::istream& operator>>(std::istream& in, Color& c);

}  // namespace math
