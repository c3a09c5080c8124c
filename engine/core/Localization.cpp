#include "core/Localization.h"
#include <cstdio>
#include <sstream>
#include "IFileSystem.h"
#include "IFramework.h"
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

std::string Trimmed(const std::string& line) {
    const char* blanks = " \t\r\n\v\f";
    const std::size_t first = line.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    return line.substr(first, line.find_last_not_of(blanks) - first + 1);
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
    const char* bytes = reinterpret_cast<const char*>(data->GetData());
    AddText(bytes ? std::string(bytes, bytes + data->GetSize()) : std::string());
}

// The hash 0 means "no entry": an entry whose key hashes to it is read but never stored.
void Localization::AddText(const std::string& text) {
    std::istringstream stream(text);
    std::uint32_t current = 0;
    std::string current_text;
    std::string raw;
    while (std::getline(stream, raw)) {
        const std::string line = Trimmed(raw);
        if (line.empty() || line.compare(0, 2, "//") == 0)
            continue;
        if (line[0] == '*') {
            if (current != 0)
                entries[current] = current_text;
            current = KeyHash(line.substr(1));
            current_text.clear();
            if (entries.count(current)) {
                std::printf("Duplicate localization entry for %s\n", line.c_str() + 1);
                std::fflush(stdout);
            }
            continue;
        }
        if (!current_text.empty())
            current_text += "\n";
        current_text += line;
    }
    if (current != 0)
        entries[current] = current_text;
}

void Localization::Clear() { entries.clear(); }

}  // namespace client
