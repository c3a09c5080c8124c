#include "core/Localization.h"
#include <algorithm>
#include <cstdio>
#include "IFileSystem.h"
#include "IFramework.h"
#include "LogLevel.h"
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

std::uint32_t KeyHash(const std::string& key) { return shared::HashString(Upper(key).c_str()); }

// A line of the text from `at` up to its line feed (or the text's end), without its blanks;
// `at` moves past the line feed, and no further than the text's end.
std::string_view NextLine(std::string_view text, std::size_t& at) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, end - at);
    at = end < text.size() ? end + 1 : end;
    const char* blanks = " \t\r\n\v\f";
    const std::size_t first = line.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return std::string_view();
    return line.substr(first, line.find_last_not_of(blanks) - first + 1);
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
}  // namespace

Localization* CreateLocalization() { return new Localization(); }

Localization::Localization() {}

Localization::Localization(const std::string& file) { AddFile(file); }

const std::string& Localization::GetString(const std::string& key) {
    auto found = entries.find(KeyHash(key));
    return found == entries.end() ? key : found->second;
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

// The hash 0 means "no entry": an entry whose key hashes to it is read but never stored.
void Localization::AddText(std::string_view text, const std::string& source) {
    Undecodable undecodable;
    std::uint32_t current = 0;
    std::string current_key;
    std::string current_text;
    for (std::size_t at = 0; at < text.size();) {
        const std::string_view line = NextLine(text, at);
        if (line.empty() || line.substr(0, 2) == "//")
            continue;
        if (line[0] == '*') {
            if (current != 0)
                Store(current, current_key, std::move(current_text), undecodable);
            current_key.assign(line.substr(1));
            current = KeyHash(current_key);
            current_text = std::string();
            current_text.reserve(EntrySpan(text, at));
            if (entries.count(current)) {
                std::printf("Duplicate localization entry for %s\n", current_key.c_str());
                std::fflush(stdout);
            }
            continue;
        }
        if (!current_text.empty())
            current_text += "\n";
        current_text += line;
    }
    if (current != 0)
        Store(current, current_key, std::move(current_text), undecodable);
    undecodable.Say(source);
}

void Localization::Store(std::uint32_t hash, const std::string& key, std::string text, Undecodable& undecodable) {
    if (shared::ReplaceUndecodable(text)) {
        if (undecodable.count++ == 0)
            undecodable.first = key;
    }
    entries[hash] = std::move(text);
}

// One line for a file, however many of its entries had bytes replaced.
void Localization::Undecodable::Say(const std::string& source) const {
    if (count == 0)
        return;
    std::string first_key = first;
    shared::ReplaceUndecodable(first_key);
    if (IClientFramework* framework = GetFramework())
        framework->Log(LogLevel::Warning,
                       "Localization file %s: entry %s%s not UTF-8; the bytes that do not decode are replaced",
                       source.c_str(), first_key.c_str(),
                       count > 1 ? (" and " + std::to_string(count - 1) + " more are").c_str() : " is");
}

void Localization::Clear() { entries.clear(); }

}  // namespace client
