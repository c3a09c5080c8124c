// String keys: the case-insensitive ordering of name-keyed maps and the djb2 hash of identifiers;
// asset names; texts made decodable.
#pragma once
#include <cstdint>
#include <string>

struct ignorecase_less {
    bool operator()(const std::string& a, const std::string& b) const;
};

namespace shared {
std::uint32_t HashString(const char* text);

// Asset names: the text before the last "." (all of it without one); a copy with every "\"
// turned into "/"; the text before the last "/" once the slashes are turned, or "." without one.
std::string StripExtension(const std::string& name);
std::string ToForwardSlashes(std::string text);
std::string GetFolder(const std::string& name);

// Whether every byte of the text belongs to a well-formed UTF-8 character.
bool IsDecodable(const std::string& text);
// Text as Python reads it: every byte that does not begin a well-formed UTF-8 character becomes
// U+FFFD. Answers whether anything was replaced; well-formed text is only read.
bool ReplaceUndecodable(std::string& text);

// A text bound for a stream read as UTF-8 (standard error, a terminal): each byte that begins
// no character, and each NUL, is written as \xNN, so the line stays text and says which byte.
std::string ShowBytes(const std::string& text);

// A text bound for the log, which takes C strings: a NUL would end the line there, so each is
// written as \x00, the form the log gives every byte that is not text.
std::string ShowNul(std::string text);
}  // namespace shared
