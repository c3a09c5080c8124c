#include "foundation/strings.h"

namespace {
// The "C" locale's upper-casing of a plain (signed) char: only 'a'..'z' change, and bytes
// of 0x80 and above keep their negative value, so they order before every ASCII character.
int folded(char c) {
    const int v = static_cast<signed char>(c);
    return (v >= 'a' && v <= 'z') ? v - ('a' - 'A') : v;
}
}  // namespace

bool ignorecase_less::operator()(const std::string& a, const std::string& b) const {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const int x = folded(a[i]), y = folded(b[i]);
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

namespace shared {
std::uint32_t HashString(const char* text) {
    std::uint32_t h = 5381;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        h = h * 33 + *p;
    return h;
}

std::string StripExtension(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string ToForwardSlashes(std::string text) {
    for (char& c : text)
        if (c == '\\')
            c = '/';
    return text;
}

std::string GetFolder(const std::string& name) {
    const std::string forward = ToForwardSlashes(name);
    const std::size_t slash = forward.rfind('/');
    return slash == std::string::npos ? std::string(".") : forward.substr(0, slash);
}

namespace {
// The bytes at `at` that one replacement character stands for, or that one well-formed UTF-8
// character takes (then `whole` is set): a lead byte with the continuation bytes that may follow
// it, as Python's decoder counts them (no overlong forms, no surrogates, nothing past U+10FFFF).
std::size_t CharacterAt(const std::string& text, std::size_t at, bool& whole) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    whole = lead < 0x80;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    std::size_t k = 1;
    for (; k < length && at + k < text.size(); ++k) {
        const unsigned char next = static_cast<unsigned char>(text[at + k]);
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
            break;
    }
    whole = whole || (length > 0 && k == length);
    return k;
}

// How many bytes from the start are whole UTF-8 characters.
std::size_t DecodablePrefix(const std::string& text) {
    std::size_t at = 0;
    bool whole = true;
    while (at < text.size()) {
        const std::size_t length = CharacterAt(text, at, whole);
        if (!whole)
            break;
        at += length;
    }
    return at;
}
}  // namespace

bool IsDecodable(const std::string& text) { return DecodablePrefix(text) == text.size(); }

std::string ShowNul(std::string text) {
    for (std::size_t at = text.find('\0'); at != std::string::npos; at = text.find('\0', at + 4))
        text.replace(at, 1, "\\x00");
    return text;
}

std::string ShowBytes(const std::string& text) {
    static const char kDigits[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(text.size());
    bool whole = true;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = CharacterAt(text, at, whole);
        if (whole && text[at] != '\0') {
            shown.append(text, at, length);
            at += length;
            continue;
        }
        const unsigned char byte = static_cast<unsigned char>(text[at++]);
        shown += "\\x";
        shown += kDigits[byte >> 4];
        shown += kDigits[byte & 0xF];
    }
    return shown;
}

bool ReplaceUndecodable(std::string& text) {
    std::size_t at = DecodablePrefix(text);
    if (at == text.size())
        return false;
    bool whole = true;
    std::string decodable = text.substr(0, at);
    while (at < text.size()) {
        const std::size_t length = CharacterAt(text, at, whole);
        if (whole)
            decodable.append(text, at, length);
        else
            decodable += "\xEF\xBF\xBD";
        at += length;
    }
    text.swap(decodable);
    return true;
}
}  // namespace shared
