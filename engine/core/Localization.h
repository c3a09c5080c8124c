// Localised texts: entries of key and text, read from the game's text files.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>
#include "ILocalization.h"

namespace client {

// Entries are told apart by their upper-cased key; a keyed hash of it only picks where to look.
class Localization : public ILocalization {
public:
    Localization();
    explicit Localization(const std::string& file);

    const std::string& GetString(const std::string& key) override;

    // Adds the entries of the file (through the file system's search folders). An entry
    // defined again replaces the earlier text and is reported on the standard output.
    void AddFile(const std::string& file);
    // Adds the entries of a text already in memory, as AddFile does with a file's bytes (a
    // leading UTF-8 byte-order mark is no part of them; a text that starts with a UTF-16 one is
    // read as the UTF-8 of its UTF-16); `source` names it when an entry's bytes are not UTF-8
    // (kept as they are, and replaced where a script reads the text).
    void AddText(std::string_view text, const std::string& source = "(in memory)");
    void Clear();

private:
    // The entries of one text whose bytes are not UTF-8: how many, and the first one's key.
    struct Undecodable {
        std::size_t count = 0;
        std::string first;
        void Say(const std::string& source) const;
    };
    // One entry a node of `entries`, which never moves it, so a text GetString answered stays
    // where it is while more entries are added.
    struct Entry {
        std::string key;  // upper-cased
        std::string text;
    };
    // The entries of a text of lines, as stored.
    void AddEntries(std::string_view text, const std::string& source);
    void Store(const std::string& key, std::string text, Undecodable& undecodable);
    // The slot of `key` in `slots`: the one holding its entry, or the empty one it would take.
    std::uint32_t& Slot(const std::string& key);
    void Grow();

    std::deque<Entry> entries;
    // Open addressing by a hash of the key keyed anew each run: 0 is an empty slot, n the entry
    // entries[n - 1].
    std::vector<std::uint32_t> slots;
};

Localization* CreateLocalization();

}  // namespace client
