// ZIP packages: the central directory read once when a package is mounted, and members
// extracted one at a time from a reopened package. Every number read from the file is
// checked against the file's real size before it is used, so a truncated or hostile
// package yields an error result, never a read outside what was read from disk, and no
// member is given memory before its sizes have been weighed against the package.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace package {

struct Entry {
    std::string name;      // exactly as stored, a zero byte in it included
    uint32_t size = 0;     // uncompressed size from the central directory
    uint32_t offset = 0;   // where the member's local header starts
    bool refused = false;  // a read found it unusable: it reads as missing from then on
};

enum class DirectoryResult {
    ok,          // every central header read
    no_end,      // no end record in the last 22 bytes: the package is not mounted
    bad_header,  // a central header was wrong or cut short: entries holds those before it
    no_zip64,    // more members than the end record can count, and no readable zip64 record
                 // to count them: the package is not mounted (never a part of it)
};

// Reads the end record from exactly the last 22 bytes (so a package with an archive
// comment has none), the zip64 end record when the end record's fields are full, and the
// central headers they announce.
DirectoryResult ReadDirectory(std::FILE* file, std::vector<Entry>& entries);

enum class ExtractResult {
    ok,
    unsupported,  // shrunk, reduced, imploded or an unknown method: `method` says which
    too_large,    // larger than max_member_size: refused before anything is read
    damaged,      // bad header, sizes or offsets, encryption, data descriptor, bad data, CRC
};

// The largest member (and loose file) we are prepared to hold in memory. No game asset
// comes near it; a size beyond it is hostile or broken, and files are handed on with an
// int size.
constexpr uint32_t max_member_size = 256u << 20;

// Extracts the member of `entry` into `out` (exactly entry.size bytes on success; empty,
// with its memory given back, otherwise). `method` receives the member's compression method
// when the local header was readable, `fault` what was wrong when the result is damaged.
ExtractResult ExtractMember(std::FILE* file, const Entry& entry, std::vector<unsigned char>& out,
                            int& method, std::string& fault);

// The size of an open file, or -1 when it cannot be told.
long FileSize(std::FILE* file);

}  // namespace package
