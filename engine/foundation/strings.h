// String keys: the case-insensitive ordering of name-keyed maps and the djb2 hash of identifiers.
#pragma once
#include <cstdint>
#include <string>

struct ignorecase_less {
    bool operator()(const std::string& a, const std::string& b) const;
};

namespace shared {
std::uint32_t HashString(const char* text);
}
