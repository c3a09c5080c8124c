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
}  // namespace shared
