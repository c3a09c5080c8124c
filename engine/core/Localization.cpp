#include "core/Localization.h"
#include <algorithm>
#include <cstdio>
#include <random>
#include "IFileSystem.h"
#include "IFramework.h"
#include "LogLevel.h"
#include "Utf16.h"
#include "foundation/framework.h"
#include "foundation/strings.h"

namespace client {

namespace {
// Only 'a' to 'z' change, whatever the locale.
std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - ('a' - 'A'));
    return text;
}

// The text without the blanks at either end.
std::string_view Trimmed(std::string_view text) {
    const char* blanks = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return std::string_view();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// A line of the text from `at` up to its line feed (or the text's end), without its blanks;
// `at` moves past the line feed, and no further than the text's end.
std::string_view NextLine(std::string_view text, std::size_t& at) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    at = end < text.size() ? end + 1 : end;
    return Trimmed(line);
}

// The bytes from `at` to the next entry's line or the text's end: the most the text of the
// entry before it can hold, so that it is reserved once rather than grown by doubling.
std::size_t EntrySpan(std::string_view text, std::size_t at) {
    for (std::size_t next = at; next < text.size();) {
        const std::size_t line_start = next;
        const std::string_view line = NextLine(text, next);
        if (!line.empty() && line[0] == '*')
            return line_start - at;
    }
    return text.size() - at;
}

// A key as the log names it. A UTF-16 file without its byte-order mark is read as bytes: its
// first entry's key holds a zero byte after every letter, and the log line would end its name
// at the first one. The letters are named without those bytes and the blanks they kept apart.
std::string LoggedKey(const std::string& key) {
    std::string letters;
    letters.reserve(key.size());
    for (char c : key)
        if (c != '\0')
            letters += c;
    std::string shown(Trimmed(letters));
    shared::ReplaceUndecodable(shown);
    return shown;
}
}  // namespace

Localization* CreateLocalization() { return new Localization(); }

Localization::Localization() {}

Localization::Localization(const std::string& file) { AddFile(file); }

const std::string& Localization::GetString(const std::string& key) {
    if (slots.empty())
        return key;
    const std::uint32_t found = Slot(Upper(key));
    return found == 0 ? key : entries[found - 1].text;
}

namespace {
// Where a key's search starts: SipHash-1-3 of the key under a secret drawn once a run. A file's
// keys cannot be chosen to start at one place: the engine's own string hash is easily made to
// collide (keys of one hash probe one after another, and loading them grows with their square).
class TableHash {
public:
    TableHash() {
        std::random_device source;
        k0 = (std::uint64_t(source()) << 32) | source();
        k1 = (std::uint64_t(source()) << 32) | source();
    }

    std::uint64_t operator()(const std::string& key) const {
        std::uint64_t v0 = k0 ^ 0x736f6d6570736575ULL, v1 = k1 ^ 0x646f72616e646f6dULL;
        std::uint64_t v2 = k0 ^ 0x6c7967656e657261ULL, v3 = k1 ^ 0x7465646279746573ULL;
        const auto round = [&] {
            v0 += v1, v1 = Rotate(v1, 13), v1 ^= v0, v0 = Rotate(v0, 32);
            v2 += v3, v3 = Rotate(v3, 16), v3 ^= v2;
            v0 += v3, v3 = Rotate(v3, 21), v3 ^= v0;
            v2 += v1, v1 = Rotate(v1, 17), v1 ^= v2, v2 = Rotate(v2, 32);
        };
        const auto* bytes = reinterpret_cast<const unsigned char*>(key.data());
        const std::size_t size = key.size(), whole = size & ~std::size_t(7);
        for (std::size_t at = 0; at < whole; at += 8) {
            const std::uint64_t word = Word(bytes + at, 8);
            v3 ^= word;
            round();
            v0 ^= word;
        }
        const std::uint64_t last = (std::uint64_t(size) << 56) | Word(bytes + whole, size - whole);
        v3 ^= last;
        round();
        v0 ^= last;
        v2 ^= 0xff;
        round();
        round();
        round();
        return v0 ^ v1 ^ v2 ^ v3;
    }

private:
    static std::uint64_t Rotate(std::uint64_t x, int bits) { return (x << bits) | (x >> (64 - bits)); }
    // Up to eight bytes, the first the lowest.
    static std::uint64_t Word(const unsigned char* bytes, std::size_t count) {
        std::uint64_t word = 0;
        for (std::size_t i = 0; i < count; ++i)
            word |= std::uint64_t(bytes[i]) << (8 * i);
        return word;
    }

    std::uint64_t k0, k1;
};
}  // namespace

std::uint32_t& Localization::Slot(const std::string& key) {
    static const TableHash hash;
    const std::size_t mask = slots.size() - 1;
    for (std::size_t at = hash(key) & mask;; at = (at + 1) & mask) {
        std::uint32_t& slot = slots[at];
        if (slot == 0 || entries[slot - 1].key == key)
            return slot;
    }
}

// Keeps at least half the slots empty, so that a search soon meets an empty one.
void Localization::Grow() {
    if ((entries.size() + 1) * 2 <= slots.size())
        return;
    slots.assign(std::max<std::size_t>(16, slots.size() * 2), 0);
    for (std::size_t n = 0; n < entries.size(); ++n)
        Slot(entries[n].key) = static_cast<std::uint32_t>(n + 1);
}

void Localization::AddFile(const std::string& file) {
    IClientFramework* framework = GetFramework();
    std::shared_ptr<IFileSystem> files = framework ? framework->GetFileSystem() : nullptr;
    if (!files)
        return;
    std::shared_ptr<IFile> data = files->Open(file, true);
    if (!data)
        return;
    // Read where the file holds them: a copy of a file of hundreds of megabytes would double
    // what reading it costs.
    const char* bytes = reinterpret_cast<const char*>(data->GetData());
    AddText(bytes ? std::string_view(bytes, static_cast<std::size_t>(data->GetSize())) : std::string_view(),
            file);
}

void Localization::AddText(std::string_view text, const std::string& source) {
    // A file saved as UTF-16 (a Windows editor's "Unicode") holds a zero byte in every ASCII
    // character: read as it is, no line would start with a star and nothing would load. Its
    // entries are read from its UTF-8, where a unit that does not decode is a byte that is no
    // UTF-8, reported and replaced as any other.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    if (const utf16::Order order = utf16::MarkOf(bytes, text.size()); order != utf16::Order::None) {
        std::string decoded;
        decoded.reserve(text.size() / 2 * 3);
        utf16::AppendUtf8(bytes, text.size(), order, decoded);
        AddEntries(decoded, source);
        return;
    }
    // An editor may save the file with a UTF-8 byte-order mark, which would take the first
    // entry's star off the start of its line.
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    if (text.substr(0, mark.size()) == mark)
        text.remove_prefix(mark.size());
    AddEntries(text, source);
}

void Localization::AddEntries(std::string_view text, const std::string& source) {
    Undecodable undecodable;
    bool current = false;  // an entry's line has been met
    std::string current_key;
    std::string current_text;
    for (std::size_t at = 0; at < text.size();) {
        const std::string_view line = NextLine(text, at);
        if (line.empty() || line.substr(0, 2) == "//")
            continue;
        if (line[0] == '*') {
            if (current)
                Store(current_key, std::move(current_text), undecodable);
            current_key.assign(line.substr(1));
            current = true;
            current_text = std::string();
            current_text.reserve(EntrySpan(text, at));
            continue;
        }
        if (!current_text.empty())
            current_text += "\n";
        current_text += line;
    }
    if (current)
        Store(current_key, std::move(current_text), undecodable);
    undecodable.Say(source);
}

// An entry defined again keeps its place, takes the new text and is reported; the key is
// upper-cased and looked for once. The text keeps the bytes the file holds, UTF-8 or not: the
// layout draws a byte that begins no UTF-8 character as the glyph of its own code, so a text
// in a one-byte code page draws as written. Only where it becomes a Python str are the bytes
// that do not decode replaced.
void Localization::Store(const std::string& key, std::string text, Undecodable& undecodable) {
    if (!shared::IsDecodable(text)) {
        if (undecodable.count++ == 0)
            undecodable.first = key;
    }
    Grow();
    std::string upper = Upper(key);
    std::uint32_t& slot = Slot(upper);
    if (slot != 0) {
        std::printf("Duplicate localization entry for %s\n", key.c_str());
        std::fflush(stdout);
        entries[slot - 1].text = std::move(text);
        return;
    }
    entries.push_back(Entry{std::move(upper), std::move(text)});
    slot = static_cast<std::uint32_t>(entries.size());
}

// One line for a file, however many of its entries hold bytes a script reads replaced.
void Localization::Undecodable::Say(const std::string& source) const {
    if (count == 0)
        return;
    const std::string first_key = LoggedKey(first);
    if (IClientFramework* framework = GetFramework())
        framework->Log(LogLevel::Warning,
                       "Localization file %s: entry %s%s not UTF-8; the bytes that do not decode are replaced",
                       source.c_str(), first_key.c_str(),
                       count > 1 ? (" and " + std::to_string(count - 1) + " more are").c_str() : " is");
}

void Localization::Clear() {
    entries.clear();
    std::vector<std::uint32_t>().swap(slots);
}

}  // namespace client
