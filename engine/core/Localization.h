// Localised texts: entries of key and text, read from the game's text files.
#pragma once
#include <cstdint>
#include <map>
#include <string>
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
    // Adds the entries of a text already in memory, as AddFile does with a file's bytes.
    void AddText(const std::string& text);
    void Clear();

private:
    std::map<std::uint32_t, std::string> entries;
};

Localization* CreateLocalization();

}  // namespace client
