// Localised texts: entries of key and text, read from the game's text files.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include "ILocalization.h"

namespace client {

// Only the hash of the upper-cased key is kept: two keys of one hash are one entry.
class Localization : public ILocalization {
public:
    Localization();
    explicit Localization(const std::string& file);

    const std::string& GetString(const std::string& key) override;

    // Adds the entries of the file (through the file system's search folders). An entry
    // defined again replaces the earlier text and is reported on the standard output.
    void AddFile(const std::string& file);
    // Adds the entries of a text already in memory, as AddFile does with a file's bytes;
    // `source` names it when an entry's bytes are not UTF-8 (they are replaced, as scripts
    // read texts as Python strings).
    void AddText(std::string_view text, const std::string& source = "(in memory)");
    void Clear();

private:
    // The entries of one text whose bytes were replaced: how many, and the first one's key.
    struct Undecodable {
        std::size_t count = 0;
        std::string first;
        void Say(const std::string& source) const;
    };
    void Store(std::uint32_t hash, const std::string& key, std::string text, Undecodable& undecodable);

    std::map<std::uint32_t, std::string> entries;
};

Localization* CreateLocalization();

}  // namespace client
