// Texts saved as UTF-16 with their byte-order mark (what Windows editors save as "Unicode"),
// turned into the UTF-8 that every reader of a game's texts takes. Both sides read such files:
// the launcher's text mode (style sheets, XML files, shaders) and the engine's own readers
// (localisation files, language.txt), so the one conversion is here.
#pragma once
#include <cstddef>
#include <cstdint>

namespace utf16 {

// The byte order a text's mark gives: FF FE little-endian, FE FF big-endian.
enum class Order { None, Little, Big };

inline Order MarkOf(const unsigned char* bytes, std::size_t size) {
    if (size < 2)
        return Order::None;
    if (bytes[0] == 0xFF && bytes[1] == 0xFE)
        return Order::Little;
    if (bytes[0] == 0xFE && bytes[1] == 0xFF)
        return Order::Big;
    return Order::None;
}

// The byte that stands for a unit that does not decode: never part of UTF-8, so a reader that
// checks UTF-8 finds it as any other undecodable byte, and a script reads it as one U+FFFD.
constexpr unsigned char kUndecodable = 0xFF;

template <class Out>
void AppendCodePoint(std::uint32_t c, Out& out) {
    const auto put = [&out](std::uint32_t byte) { out.push_back(static_cast<unsigned char>(byte)); };
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        put(0xC0 | (c >> 6));
        put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        put(0xE0 | (c >> 12));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    } else {
        put(0xF0 | (c >> 18));
        put(0x80 | ((c >> 12) & 0x3F));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    }
}

// Appends to `out` (a string or a byte vector) the UTF-8 of the text after its mark, surrogate
// pairs joined. A surrogate that pairs with nothing and an odd last byte each become
// kUndecodable. Answers whether everything decoded. The UTF-8 takes at most one and a half times
// the bytes of the UTF-16.
template <class Out>
bool AppendUtf8(const unsigned char* bytes, std::size_t size, Order order, Out& out) {
    const auto unit = [bytes, order](std::size_t at) -> std::uint32_t {
        return order == Order::Little ? bytes[at] | (bytes[at + 1] << 8) : (bytes[at] << 8) | bytes[at + 1];
    };
    bool whole = true;
    std::size_t at = order == Order::None ? 0 : 2;
    for (; at + 1 < size; at += 2) {
        const std::uint32_t first = unit(at);
        if (first < 0xD800 || first > 0xDFFF) {
            AppendCodePoint(first, out);
            continue;
        }
        const std::uint32_t second = first <= 0xDBFF && at + 3 < size ? unit(at + 2) : 0;
        if (second >= 0xDC00 && second <= 0xDFFF) {
            AppendCodePoint(0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00), out);
            at += 2;
            continue;
        }
        out.push_back(kUndecodable);
        whole = false;
    }
    if (at < size) {
        out.push_back(kUndecodable);
        whole = false;
    }
    return whole;
}

}  // namespace utf16
