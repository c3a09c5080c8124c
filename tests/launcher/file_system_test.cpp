// The file system over loose folders and numbered packages, fed with packages the tests
// write themselves: good ones, and ones broken in exactly one place.
//
// Sections:
//   packages
//   damaged and foreign packages
//   loose files
#include <gtest/gtest.h>
#include <unistd.h>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <thread>
#include "launcher/FileSystem.h"
#include "support/PipeGuard.h"
#include "support/TempFolder.h"
#include "support/ZipWriter.h"
#include "support/FakeFramework.h"

using namespace ziptest;

namespace {

// --- packages ------------------------------------------------------------------------------------
// About 1 MiB of text that compresses the way game data does: words repeating unevenly.
std::string MegabyteOfText() {
    // Eight fragments of different lengths, so that the repeats fall unevenly and deflate has real
    // work to do.
    static const char* words[] = {"lantern", "moor ", "fog\n", "the ", "old ", "road ", "0x7F ", "\t"};
    std::string text;
    // A fixed seed keeps the text the same on every run, so a failure can be reproduced.
    uint32_t s = 12345;
    while (text.size() < (1u << 20)) {
        // A linear congruential step. The unsigned arithmetic wraps modulo 2^32, which is defined
        // behaviour.
        s = s * 1103515245 + 12345;
        // Bits 16 to 18 pick the fragment. In such a generator the low bits repeat with short
        // periods, so they would give a much more regular text.
        text += words[(s >> 16) % 8];
    }
    // The last fragment can carry the text past 1 MiB. Cutting it back gives exactly 1048576
    // bytes.
    text.resize(1u << 20);
    return text;
}

// Gives 768 bytes: each value from 0 to 255, in order, three times. It checks that no byte value
// is changed or taken as a terminator on its way through a package.
std::string EveryByte() {
    std::string bytes;
    for (int round = 0; round < 3; ++round)
        for (int b = 0; b < 256; ++b)
            bytes += char(b);
    return bytes;
}

// Copies exactly GetSize bytes starting at GetData. Embedded NULs and bytes above 0x7F are
// therefore compared as they are.
std::string Text(const std::shared_ptr<IFile>& file) {
    return std::string(reinterpret_cast<const char*>(file->GetData()), size_t(file->GetSize()));
}

// Builds the package and, when a spoil function is given, lets it damage the bytes before they
// reach disk. Each damaged-package case changes one field or byte this way.
void WritePackage(const TempFolder& root, const std::string& path, ZipWriter zip,
                  const std::function<void(std::string&, ZipWriter&)>& spoil = nullptr) {
    // Build runs on this function's own copy of the writer. Spoil then receives that same copy,
    // whose members and end offsets name the places to damage.
    std::string bytes = zip.Build();
    if (spoil)
        spoil(bytes, zip);
    WriteFile(root.Make(path), bytes);
}

// One lookup a case performs. It expects either these exact bytes or that the name is missing both
// to Open and to CheckFile.
struct Read {
    std::string name;
    std::optional<std::string> bytes;  // nullopt: read as missing
};

// One table-driven case. The title names the generated test and is what a failure prints. The
// write step creates every file under a fresh scratch folder before anything is mounted.
struct PackageCase {
    const char* title;
    std::function<void(const TempFolder&)> write;
    std::vector<std::string> folders;  // mounted in this order, relative to the scratch folder
    std::vector<Read> reads;
    std::vector<std::string> errors;   // level-2 lines expected; "@" stands for the scratch folder
    std::vector<std::string> infos;    // level-0 lines expected
    std::vector<std::string> never;    // texts that no line may contain
};

// Without this, a failure would print each parameter as a raw dump of its bytes and function
// objects. With it, only the title is printed.
void PrintTo(const PackageCase& c, std::ostream* out) { *out << c.title; }

// Two small members that the damage cases aim at. The second is stored explicitly; the first uses
// whatever method Add picks by default.
ZipWriter TwoMembers() {
    ZipWriter zip;
    // Add returns the writer, so calls can be chained.
    zip.Add("first.txt", "first member").Add("second.txt", "second member", stored);
    return zip;
}

// Built once, when the program starts, and shared by every case that reads or writes a megabyte
// member.
const std::string big = MegabyteOfText();

// Members named m/0, m/1, ... each holding its own number, stored: a package of more members
// than a 16-bit count holds costs some seven megabytes.
ZipWriter Numbered(int count, bool zip64) {
    // Each member holds the text of its own index, e.g. "m/65535" holds "65535". Any read can then
    // be checked against its name.
    ZipWriter zip;
    for (int i = 0; i < count; ++i)
        zip.Add("m/" + std::to_string(i), std::to_string(i), stored);
    // When set, the writer also emits a zip64 end record, which the zip64 cases rely on.
    zip.zip64 = zip64;
    return zip;
}

// Two members of the same length, so that a directory entry pointed at the other's local
// header passes every check of sizes.
ZipWriter SameLength() {
    ZipWriter zip;
    // "the first member" and "the other member" are both 16 bytes long.
    zip.Add("one.txt", "the first member").Add("two.txt", "the other member");
    return zip;
}

// A member name holding a NUL, whole.
const std::string nul_member("pk/nul\0after.xml", sizeof "pk/nul\0after.xml" - 1);

// The most bytes one member may have. The limit cases use it and the value one past it.
const uint32_t limit = package::max_member_size;
// The tail of the error line for a member that is too large. Expected lines prefix it with the
// package, the member and its claimed size.
const std::string too_large_line = " bytes, more than the " + std::to_string(limit) + " a member may have; it is not read";

// Each row, in order: title, files to write, folders to mount, reads, level-2 lines, level-0
// lines, and texts that no line may contain.
const PackageCase package_cases[] = {
    {"loose file beats packed member",
     [](const TempFolder& r) {
         // Folder a is mounted first, yet b's loose x.txt wins over a's packed one. y.txt exists
         // only in the package and is still found there.
         WritePackage(r, "a/pak0.pak", ZipWriter().Add("x.txt", "packed").Add("y.txt", "only packed"));
         // Make returns the full path under the scratch folder.
         WriteFile(r.Make("b/x.txt"), "loose");
     },
     {"a", "b"},
     {{"x.txt", "loose"}, {"y.txt", "only packed"}},
     {},
     {"Package @/a/pak0.pak was successfuly added"},
     {"Error"}},
    {"numbering stops at the first gap",
     [](const TempFolder& r) {
         // pak1 is missing, so pak2 is never mounted. The never list checks that no line even
         // mentions it.
         WritePackage(r, "a/pak0.pak", ZipWriter().Add("zero.txt", "0"));
         WritePackage(r, "a/pak2.pak", ZipWriter().Add("two.txt", "2"));
     },
     {"a"},
     {{"zero.txt", "0"}, {"two.txt", std::nullopt}},
     {"File two.txt is not found"},
     {"Package @/a/pak0.pak was successfuly added"},
     {"pak2"}},
    {"stored and deflated members read byte-exact",
     [](const TempFolder& r) {
         // The stored member proves that every byte value passes through unchanged. The deflated
         // one makes the reader inflate a full megabyte.
         WritePackage(r, "a/pak0.pak",
                      ZipWriter().Add("bytes.bin", EveryByte(), stored).Add("big.txt", big, deflated));
     },
     {"a"},
     {{"bytes.bin", EveryByte()}, {"big.txt", big}},
     {},
     {},
     {"Error"}},
    {"zero-byte members",
     [](const TempFolder& r) {
         // Both methods with no data. The test body expects such a file to open with a null data
         // pointer.
         WritePackage(r, "a/pak0.pak", ZipWriter().Add("empty.txt", "", stored).Add("empty.z", "", deflated));
     },
     {"a"},
     {{"empty.txt", ""}, {"empty.z", ""}},
     {},
     {},
     {"Error", "not found"}},
    {"archive comment hides the end record",
     [](const TempFolder& r) {
         // A comment after the end record means the record is no longer in the last bytes of the
         // file. pak0 is refused, but unlike a numbering gap, the refusal does not stop pak1 from
         // being mounted.
         ZipWriter zip = ZipWriter().Add("x.txt", "x");
         zip.comment = "made for a test";
         WritePackage(r, "a/pak0.pak", zip);
         // Only pak0 carries the comment, so pak1 shows that the numbering goes past a refused
         // package.
         WritePackage(r, "a/pak1.pak", ZipWriter().Add("next.txt", "next"));
     },
     {"a"},
     {{"x.txt", std::nullopt}, {"next.txt", "next"}},
     {"Error in package @/a/pak0.pak"},
     {"Package @/a/pak1.pak was successfuly added"},
     {"@/a/pak0.pak was successfuly added"}},
    {"bad central header keeps the entries before it",
     [](const TempFolder& r) {
         // Overwriting the second directory entry's signature ends the directory walk there. The
         // entry already read for first.txt is kept.
         WritePackage(r, "a/pak0.pak", TwoMembers(),
                      [](std::string& b, ZipWriter& z) { Put32(b, z.members[1].central, 0x12345678); });
     },
     {"a"},
     {{"first.txt", "first member"}, {"second.txt", std::nullopt}},
     {"Error in package @/a/pak0.pak"},
     {"Package @/a/pak0.pak was successfuly added"},
     {}},
    {"entry count beyond the directory",
     [](const TempFolder& r) {
         // In the ZIP end record, offset 8 holds the entry count. Claiming 9 when the directory
         // holds two makes the reader log an error but keep both members.
         WritePackage(r, "a/pak0.pak", TwoMembers(),
                      [](std::string& b, ZipWriter& z) { Put16(b, z.end + 8, 9); });
     },
     {"a"},
     {{"first.txt", "first member"}, {"second.txt", "second member"}},
     {"Error in package @/a/pak0.pak"},
     {"Package @/a/pak0.pak was successfuly added"},
     {}},
    {"directory offset outside the file",
     [](const TempFolder& r) {
         // Offset 16 is the directory's offset. Pointed far past a small file, no member can be
         // read, yet the package is still logged as added.
         WritePackage(r, "a/pak0.pak", TwoMembers(),
                      [](std::string& b, ZipWriter& z) { Put32(b, z.end + 16, 0xFFFFFF00); });
     },
     {"a"},
     {{"first.txt", std::nullopt}},
     {"Error in package @/a/pak0.pak"},
     {"Package @/a/pak0.pak was successfuly added"},
     {}},
    {"data-descriptor member",
     [](const TempFolder& r) {
         // The fourth argument makes Add write the member with a data descriptor. That member is
         // refused while ok.txt after it still reads.
         WritePackage(r, "a/pak0.pak",
                      ZipWriter().Add("streamed.txt", "written without seeking", deflated, true).Add("ok.txt", "ok"));
     },
     {"a"},
     {{"streamed.txt", std::nullopt}, {"ok.txt", "ok"}},
     {"Error in package @/a/pak0.pak", "File streamed.txt is not found"},
     {},
     {}},
    {"imploded member is unsupported",
     [](const TempFolder& r) {
         // Offset 8 of a local header is the compression method. Method 6 gets its own line, and
         // the never list checks that this refusal is not logged as a plain package error.
         WritePackage(r, "a/pak0.pak", TwoMembers(),
                      [](std::string& b, ZipWriter& z) { Put16(b, z.members[0].local + 8, 6); });
     },
     {"a"},
     {{"first.txt", std::nullopt}, {"second.txt", "second member"}},
     {"Unsupported compression method 6 of first.txt in package @/a/pak0.pak",
      "File first.txt is not found"},
     {},
     {"Error in package"}},
    {"shrunk member is unsupported",
     [](const TempFolder& r) {
         // Method 1 is refused the same way, and this time it is the second, stored member.
         WritePackage(r, "a/pak0.pak", TwoMembers(),
                      [](std::string& b, ZipWriter& z) { Put16(b, z.members[1].local + 8, 1); });
     },
     {"a"},
     {{"second.txt", std::nullopt}},
     {"Unsupported compression method 1 of second.txt"},
     {},
     {}},
    {"corrupt deflate stream",
     [](const TempFolder& r) {
         // In deflate, the low three bits of the first byte give the final-block flag and the
         // block type. 0xFF sets type 3, which is reserved, so inflation fails at once.
         WritePackage(r, "a/pak0.pak", ZipWriter().Add("big.txt", big),
                      [](std::string& b, ZipWriter& z) { b[z.members[0].payload] = char(0xFF); });
     },
     {"a"},
     {{"big.txt", std::nullopt}},
     {"Error in package @/a/pak0.pak", "File big.txt is not found"},
     {},
     {}},
    {"deflate stream cut short",
     [](const TempFolder& r) {
         // Offset 18 of a local header is the compressed size.
         WritePackage(r, "a/pak0.pak", ZipWriter().Add("big.txt", big), [](std::string& b, ZipWriter& z) {
             // The stream then ends long before the megabyte it claims to inflate to.
             Put32(b, z.members[0].local + 18, 100);  // only the first 100 bytes of the stream
         });
     },
     {"a"},
     {{"big.txt", std::nullopt}},
     {"Error in package @/a/pak0.pak"},
     {},
     {}},
    {"CRC-32 mismatch",
     [](const TempFolder& r) {
         // Flips one letter of the stored second member: its fourth byte, 'o' (0x6F), becomes 'O'
         // (0x4F). The sizes still agree, so only the CRC-32 check can catch it.
         WritePackage(r, "a/pak0.pak", TwoMembers(),
                      [](std::string& b, ZipWriter& z) { b[z.members[1].payload + 3] ^= 0x20; });
     },
     {"a"},
     {{"first.txt", "first member"}, {"second.txt", std::nullopt}},
     {"Error in package @/a/pak0.pak"},
     {},
     {}},
    {"file shorter than an end record",
     [](const TempFolder& r) {
         // Only the literal's ten bytes are written, fewer than the 22 a ZIP end record needs.
         WriteFile(r.Make("a/pak0.pak"), std::string("PK\x05\x06 short", 10));
         WritePackage(r, "a/pak1.pak", ZipWriter().Add("next.txt", "next"));
     },
     {"a"},
     {{"next.txt", "next"}},
     {"Error in package @/a/pak0.pak"},
     {"Package @/a/pak1.pak was successfuly added"},
     {"@/a/pak0.pak was successfuly added"}},
    {"package cut in its directory",
     [](const TempFolder& r) {
         // The cut falls ten bytes into the second directory entry. Unlike the offset case, the
         // package is not reported as added at all.
         WritePackage(r, "a/pak0.pak", TwoMembers(),
                      [](std::string& b, ZipWriter& z) { b.resize(z.members[1].central + 10); });
     },
     {"a"},
     {{"first.txt", std::nullopt}},
     {"Error in package @/a/pak0.pak"},
     {},
     {"successfuly added"}},
    {"member offset outside the file",
     [](const TempFolder& r) {
         // Offset 42 of a directory entry is its local header's offset. Only first.txt's is moved
         // outside the file, so second.txt still reads.
         WritePackage(r, "a/pak0.pak", TwoMembers(),
                      [](std::string& b, ZipWriter& z) { Put32(b, z.members[0].central + 42, 0xFFFFFFF0); });
     },
     {"a"},
     {{"first.txt", std::nullopt}, {"second.txt", "second member"}},
     {"Error in package @/a/pak0.pak"},
     {},
     {}},
    {"local header with a wrong signature",
     [](const TempFolder& r) {
         // The first local header gets a signature other than a local header's, so its member is
         // refused.
         WritePackage(r, "a/pak0.pak", TwoMembers(),
                      [](std::string& b, ZipWriter& z) { Put32(b, z.members[0].local, 0x02014b50); });
     },
     {"a"},
     {{"first.txt", std::nullopt}},
     {"Error in package @/a/pak0.pak"},
     {},
     {}},
    {"compressed size beyond the file",
     [](const TempFolder& r) {
         // The compressed size runs far past the end of the file.
         WritePackage(r, "a/pak0.pak", TwoMembers(),
                      [](std::string& b, ZipWriter& z) { Put32(b, z.members[0].local + 18, 0x7FFFFFFF); });
     },
     {"a"},
     {{"first.txt", std::nullopt}},
     {"Error in package @/a/pak0.pak"},
     {},
     {}},
    {"size claims beyond what deflate can give",
     [](const TempFolder& r) {
         // Offset 22 of a local header and offset 24 of a directory entry both hold the
         // uncompressed size. Setting both to 400 MiB (419430400) keeps them in agreement, so only
         // the check against the member's data can refuse it.
         WritePackage(r, "a/pak0.pak", TwoMembers(), [](std::string& b, ZipWriter& z) {
             Put32(b, z.members[0].local + 22, 400u << 20);
             Put32(b, z.members[0].central + 24, 400u << 20);
         });
     },
     {"a"},
     {{"first.txt", std::nullopt}},
     {"Error in package @/a/pak0.pak"},
     {},
     {}},
    {"local and central sizes disagree",
     [](const TempFolder& r) {
         // Only the directory's uncompressed size changes, so the two headers disagree.
         WritePackage(r, "a/pak0.pak", TwoMembers(),
                      [](std::string& b, ZipWriter& z) { Put32(b, z.members[0].central + 24, 100000); });
     },
     {"a"},
     {{"first.txt", std::nullopt}},
     {"Error in package @/a/pak0.pak"},
     {},
     {}},
    {"stored member whose sizes differ",
     [](const TempFolder& r) {
         // second.txt is stored, so its 13 bytes must equal its compressed size. A claimed
         // compressed size of 3 breaks that.
         WritePackage(r, "a/pak0.pak", TwoMembers(),
                      [](std::string& b, ZipWriter& z) { Put32(b, z.members[1].local + 18, 3); });
     },
     {"a"},
     {{"second.txt", std::nullopt}},
     {"Error in package @/a/pak0.pak"},
     {},
     {}},
    {"encrypted member",
     [](const TempFolder& r) {
         // Offset 6 is the general purpose flag. Bit 0 marks the member as encrypted.
         WritePackage(r, "a/pak0.pak", TwoMembers(),
                      [](std::string& b, ZipWriter& z) { Put16(b, z.members[0].local + 6, 1); });
     },
     {"a"},
     {{"first.txt", std::nullopt}},
     {"Error in package @/a/pak0.pak"},
     {},
     {}},
    {"member names match exactly",
     [](const TempFolder& r) {
         // The 2000-character name checks that long names match in full, not by some prefix.
         WritePackage(r, "a/pak0.pak", ZipWriter().Add("Data/a.xml", "<a/>").Add(std::string(2000, 'n'), "long"));
     },
     {"a"},
     {{"Data/a.xml", "<a/>"},
      {"data/a.xml", std::nullopt},
      {"Data\\a.xml", std::nullopt},
      {std::string(2000, 'n'), "long"}},
     {"File data/a.xml is not found"},
     {},
     {}},
    {"a member whose stored name holds a NUL is found by no name",
     [](const TempFolder& r) {
         // The second member checks that a byte above 0x7F in a name is matched exactly, as a
         // plain byte.
         WritePackage(r, "a/pak0.pak", ZipWriter()
                                           .Add(nul_member, "<cut/>")
                                           .Add("pk/\xff-bytes.xml", "<bytes/>"));
     },
     {"a"},
     {{"pk/nul", std::nullopt},
      {nul_member, std::nullopt},
      {std::string("pk/nul\0", 7), std::nullopt},
      {"pk/\xff-bytes.xml", "<bytes/>"}},
     {"File pk/nul is not found", "File pk/nul\\x00after.xml is not found"},
     {"Package @/a/pak0.pak was successfuly added"},
     {"Error"}},
    {"a folder's entry and a member without a name are no files",
     [](const TempFolder& r) {
         // A name ending in '/' is a folder entry even when it holds bytes. Neither that name, its
         // bare form nor an empty name opens, and the member inside still does.
         WritePackage(r, "a/pak0.pak", ZipWriter()
                                           .Add("dir/", "", stored)
                                           .Add("full/", "bytes under a folder's name")
                                           .Add("", "no name")
                                           .Add("dir/inside.txt", "inside"));
     },
     {"a"},
     {{"dir/", std::nullopt},
      {"full/", std::nullopt},
      {"", std::nullopt},
      {"dir", std::nullopt},
      {"dir/inside.txt", "inside"}},
     {"File dir/ is not found", "File full/ is not found", "File  is not found"},
     {"Package @/a/pak0.pak was successfuly added"},
     {"Error"}},
    {"member larger than a member may be, refused before it is inflated",
     [](const TempFolder& r) {
         // DeflatedZeros fills crc through its reference with the checksum of the zeros it
         // compresses.
         uint32_t crc = 0;
         // 300 MiB of zeros, 314572800 bytes as the expected line spells out. Zeros compress to
         // little, so the package stays small on disk.
         const std::string zeros = DeflatedZeros(300u << 20, crc);
         // AddPacked takes data that is already compressed, with its claimed size and CRC, so the
         // writer does not deflate 300 MiB itself.
         WritePackage(r, "a/pak0.pak", ZipWriter().AddPacked("zeros.bin", zeros, 300u << 20, crc).Add("ok.txt", "ok"));
     },
     {"a"},
     {{"zeros.bin", std::nullopt}, {"ok.txt", "ok"}},
     {"Error in package @/a/pak0.pak: member zeros.bin is 314572800" + too_large_line,
      "File zeros.bin is not found"},
     {"Package @/a/pak0.pak was successfuly added"},
     {}},
    {"size claims at the member limit and one past it",
     [](const TempFolder& r) {
         // For i = 0 the member claims exactly the limit and for i = 1 one byte more. The two
         // expected lines show that only the second is refused for its size; the first is refused
         // because its few bytes cannot inflate that far.
         WritePackage(r, "a/pak0.pak", TwoMembers(), [](std::string& b, ZipWriter& z) {
             for (int i = 0; i < 2; ++i) {
                 Put32(b, z.members[i].local + 22, limit + i);
                 Put32(b, z.members[i].central + 24, limit + i);
             }
         });
     },
     {"a"},
     {{"first.txt", std::nullopt}, {"second.txt", std::nullopt}},
     {"Error in package @/a/pak0.pak: member first.txt: it claims more bytes than its data can hold",
      "Error in package @/a/pak0.pak: member second.txt is " + std::to_string(limit + 1) + too_large_line},
     {},
     {}},
    {"two directory entries sharing one local header",
     [](const TempFolder& r) {
         // Both members have the same length, so pointing two.txt's directory entry at one.txt's
         // local header passes the size checks. Only the name in the local header tells them
         // apart.
         WritePackage(r, "a/pak0.pak", SameLength(), [](std::string& b, ZipWriter& z) {
             Put32(b, z.members[1].central + 42, uint32_t(z.members[0].local));
         });
     },
     {"a"},
     {{"one.txt", "the first member"}, {"two.txt", std::nullopt}},
     {"Error in package @/a/pak0.pak: member two.txt: its local header names another member"},
     {},
     {}},
    {"zip64 end record counts members past 16 bits",
     [](const TempFolder& r) { WritePackage(r, "a/pak0.pak", Numbered(70000, true)); },
     {"a"},
     {{"m/0", "0"}, {"m/65534", "65534"}, {"m/65535", "65535"}, {"m/69999", "69999"}, {"m/70000", std::nullopt}},
     {},
     {"Package @/a/pak0.pak was successfuly added"},
     {"Error"}},
    {"zip64 end record of a few members",
     [](const TempFolder& r) { WritePackage(r, "a/pak0.pak", Numbered(3, true)); },
     {"a"},
     {{"m/0", "0"}, {"m/2", "2"}},
     {},
     {"Package @/a/pak0.pak was successfuly added"},
     {"Error"}},
    {"unreadable zip64 end record refuses the package",
     [](const TempFolder& r) {
         // The zip64 end record's signature is overwritten, so the reader cannot count members
         // past 16 bits and refuses the whole package. pak1 still mounts.
         WritePackage(r, "a/pak0.pak", Numbered(3, true),
                      [](std::string& b, ZipWriter& z) { Put32(b, z.zip64_end, 0x12345678); });
         WritePackage(r, "a/pak1.pak", ZipWriter().Add("next.txt", "next"));
     },
     {"a"},
     {{"m/0", std::nullopt}, {"next.txt", "next"}},
     {"Error in package @/a/pak0.pak: it holds more members than its end record can count and no "
      "readable zip64 end record counts them; it is not mounted"},
     {"Package @/a/pak1.pak was successfuly added"},
     {"@/a/pak0.pak was successfuly added"}},
    {"16-bit count full and more headers after it, without zip64",
     [](const TempFolder& r) {
         // 65537 members with the 16-bit count pinned at 0xFFFF and no zip64 record. The headers
         // after the counted ones make the reader refuse rather than silently drop members.
         WritePackage(r, "a/pak0.pak", Numbered(65537, false),
                      [](std::string& b, ZipWriter& z) { Put16(b, z.end + 8, 0xFFFF); });
     },
     {"a"},
     {{"m/0", std::nullopt}, {"m/65536", std::nullopt}},
     {"Error in package @/a/pak0.pak: it holds more members than its end record can count"},
     {},
     {"successfuly added"}},
    {"16-bit count full and the directory ends there",
     [](const TempFolder& r) {
         // Exactly 65535 members fill the 16-bit count with nothing after them. This is the
         // boundary that must still be accepted.
         WritePackage(r, "a/pak0.pak", Numbered(65535, false));
     },
     {"a"},
     {{"m/0", "0"}, {"m/65534", "65534"}},
     {},
     {"Package @/a/pak0.pak was successfuly added"},
     {"Error"}},
    {"packages of earlier folders come first",
     [](const TempFolder& r) {
         // Mount order is a's packages in number order, then b's. x.txt therefore comes from
         // a/pak0 and y.txt from a/pak1, before b/pak0 is looked at.
         WritePackage(r, "a/pak0.pak", ZipWriter().Add("x.txt", "from a"));
         WritePackage(r, "b/pak0.pak", ZipWriter().Add("x.txt", "from b").Add("y.txt", "from b"));
         // Written after b's package on purpose, so the order of writing cannot account for the
         // result.
         WritePackage(r, "a/pak1.pak", ZipWriter().Add("y.txt", "from a1"));
     },
     {"a", "b"},
     {{"x.txt", "from a"}, {"y.txt", "from a1"}},
     {},
     {},
     {}},
};

// Replaces every '@' with the scratch folder's path, searching again from the start after each
// replacement.
std::string Fill(std::string text, const std::string& root) {
    for (size_t at; (at = text.find('@')) != std::string::npos;)
        text.replace(at, 1, root);
    return text;
}

// One empty fixture, so that each package case runs as its own parameterised test.
class Packages : public ::testing::TestWithParam<PackageCase> {};

TEST_P(Packages, ReadAndLogAsExpected) {
    const PackageCase& c = GetParam();
    // A fresh scratch folder for each case, so no case sees another's packages.
    TempFolder root;
    c.write(root);
    FakeFramework framework;
    // The file system logs into the fake framework, whose lines the checks below read back.
    FileSystem files(&framework);
    // Folders are mounted in the order listed, and that order decides which copy of a name wins.
    for (const std::string& folder : c.folders)
        files.AddPath(root.path + "/" + folder);

    for (const Read& read : c.reads) {
        // Passing true asks for the bytes as stored. The text-mode test shows that false decodes
        // UTF-16 and drops a UTF-8 mark.
        std::shared_ptr<IFile> file = files.Open(read.name, true);
        if (!read.bytes) {
            // Messages are cut to 40 characters so the 2000-character name does not flood the
            // output.
            EXPECT_FALSE(file) << read.name.substr(0, 40);
            EXPECT_FALSE(files.CheckFile(read.name)) << read.name.substr(0, 40) << " is found by CheckFile";
            continue;
        }
        ASSERT_TRUE(file) << read.name.substr(0, 40);
        EXPECT_EQ(file->GetName(), read.name);
        // EXPECT_TRUE on == rather than EXPECT_EQ, so that a mismatch on the megabyte member does
        // not print both strings.
        EXPECT_TRUE(Text(file) == *read.bytes) << read.name.substr(0, 40) << " differs";
        // An empty file must have a null data pointer, and a non-empty one must not.
        EXPECT_EQ(file->GetData() == nullptr, read.bytes->empty());
        // A name that opens must also be reported by CheckFile.
        EXPECT_TRUE(files.CheckFile(read.name));
    }
    // Errors are logged at level 2 and information at level 0. Logged is asked for each expected
    // line with '@' replaced by the scratch path.
    for (const std::string& line : c.errors)
        EXPECT_TRUE(framework.Logged(2, Fill(line, root.path))) << Fill(line, root.path);
    for (const std::string& line : c.infos)
        EXPECT_TRUE(framework.Logged(0, Fill(line, root.path))) << Fill(line, root.path);
    // Every logged line is searched for every forbidden text, at any level.
    for (const std::string& text : c.never)
        for (const FakeFramework::Line& line : framework.lines)
            EXPECT_EQ(line.text.find(Fill(text, root.path)), std::string::npos) << line.text;
}

INSTANTIATE_TEST_SUITE_P(Cases, Packages, ::testing::ValuesIn(package_cases),
                         [](const ::testing::TestParamInfo<PackageCase>& info) {
                             std::string name;
                             // gtest accepts only letters, digits and underscores in test names,
                             // so every other character of the title becomes '_'.
                             for (const char* c = info.param.title; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// A refused member is named once: reading it again costs no read of the package and no line,
// CheckFile no longer finds it, and the search goes on to a later package's copy.
TEST(PackageRefusals, ARefusedMemberIsNamedOnceAndThenPassedOver) {
    TempFolder root;
    // first.txt claims one byte past the limit in both headers. second.txt is spoiled by a flipped
    // byte.
    WritePackage(root, "a/pak0.pak", TwoMembers(), [](std::string& b, ZipWriter& z) {
        Put32(b, z.members[0].local + 22, limit + 1);
        Put32(b, z.members[0].central + 24, limit + 1);
        b[z.members[1].payload + 3] ^= 0x20;  // CRC-32 mismatch
    });
    // A good copy of second.txt in the next package shows that a refused member makes the search
    // move on rather than stop.
    WritePackage(root, "a/pak1.pak", ZipWriter().Add("second.txt", "the later copy"));
    FakeFramework framework;
    FileSystem files(&framework);
    files.AddPath(root.path + "/a");
    // Before any read, the size claim has not been checked yet, so CheckFile still reports the
    // member.
    EXPECT_TRUE(files.CheckFile("first.txt")) << "not yet read: there as far as anyone knows";
    // Three rounds. Only the first may log or read the package; later rounds must reuse the
    // refusal.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(files.Open("first.txt", true));
        std::shared_ptr<IFile> second = files.Open("second.txt", true);
        ASSERT_TRUE(second);
        EXPECT_EQ(Text(second), "the later copy");
    }
    // After the refusal is known, CheckFile no longer reports first.txt.
    EXPECT_FALSE(files.CheckFile("first.txt"));
    int first = 0, second = 0;
    // Counts the lines that name each member. Each must appear exactly once across the three
    // rounds.
    for (const FakeFramework::Line& line : framework.lines) {
        first += line.text.find("member first.txt") != std::string::npos;
        second += line.text.find("member second.txt: its CRC-32 does not match its data") != std::string::npos;
    }
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

// --- damaged and foreign packages ----------------------------------------------------------------
// Every byte of a small package spoiled in turn, and every length it can be cut to: each
// member either reads exactly or reads as missing. Under the sanitizers this is the
// proof that no header field makes the reader touch memory it should not.
TEST(PackageDamage, EverySpoiledByteAndEveryCutReadsExactOrMissing) {
    ZipWriter zip;
    // A deflated member, a stored one of 40 raw bytes and an empty deflated one, so that damage
    // reaches each kind of member.
    zip.Add("a.txt", "alpha alpha alpha alpha", deflated).Add("b.bin", EveryByte().substr(0, 40), stored)
        .Add("c.txt", "", deflated);
    const std::string good = zip.Build();
    // The writer's members hold the data each was given, which is the only content that may ever
    // open.
    const std::map<std::string, std::string> contents = {
        {"a.txt", zip.members[0].data}, {"b.bin", zip.members[1].data}, {"c.txt", ""}};

    TempFolder root;
    std::string path = root.Make("p/pak0.pak");
    // Each damaged variant gets a new file system and a new log. A refusal remembered from one
    // variant cannot then hide the next.
    auto check = [&](const std::string& bytes) {
        WriteFile(path, bytes);
        FakeFramework framework;
        FileSystem files(&framework);
        files.AddPath(root.path + "/p");
        for (const auto& member : contents) {
            std::shared_ptr<IFile> file = files.Open(member.first, true);
            // A member may vanish under damage, but it may never open with other bytes.
            if (file) {
                ASSERT_TRUE(Text(file) == member.second) << member.first;
            }
        }
    };
    // At each position, 0x01 flips the lowest bit and 0xFF flips all eight. For a package of n
    // bytes that makes 2n variants.
    for (size_t at = 0; at < good.size(); ++at) {
        for (unsigned char flip : {0x01, 0xFF}) {
            std::string bad = good;
            bad[at] = char(bad[at] ^ flip);
            check(bad);
        }
    }
    // Every prefix, from no bytes at all up to one byte short of the whole package.
    for (size_t length = 0; length < good.size(); ++length)
        check(good.substr(0, length));
}

// A package made by another writer than ours: Python's zipfile.
TEST(PackageInterop, PythonZipfilePackageReadsByteExact) {
    TempFolder root;
    std::string script = root.Make("make.py");
    // The script writes a deflated member, a stored one of all 256 byte values and an empty
    // deflated one into the path given as its argument.
    WriteFile(script,
              "import sys, zipfile\n"
              "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
              "    z.writestr('text/readme.txt', 'hello from zipfile\\n' * 1000, zipfile.ZIP_DEFLATED)\n"
              "    z.writestr('raw.bin', bytes(range(256)), zipfile.ZIP_STORED)\n"
              "    z.writestr('empty', b'', zipfile.ZIP_DEFLATED)\n");
    std::string command = "/usr/bin/python3.11 " + script + " " + root.Make("game/pak0.pak");
    // A nonzero status means Python could not run or could not write the package, and the test
    // stops there.
    ASSERT_EQ(std::system(command.c_str()), 0);

    FakeFramework framework;
    FileSystem files(&framework);
    files.AddPath(root.path + "/game");
    std::string readme;
    // The same text the script wrote: 1000 repeats of one line.
    for (int i = 0; i < 1000; ++i)
        readme += "hello from zipfile\n";
    std::shared_ptr<IFile> file = files.Open("text/readme.txt", true);
    ASSERT_TRUE(file);
    EXPECT_TRUE(Text(file) == readme);
    file = files.Open("raw.bin", true);
    ASSERT_TRUE(file);
    // The first 256 bytes of EveryByte are 0 to 255 once, which is what bytes(range(256)) gives.
    EXPECT_TRUE(Text(file) == EveryByte().substr(0, 256));
    file = files.Open("empty", true);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetSize(), 0);
    // A package from another writer must read without a single error line.
    EXPECT_FALSE(framework.Logged(2, "Error"));
}

// --- loose files ---------------------------------------------------------------------------------
class LooseFiles : public ::testing::Test {
protected:
    // Makes a new file system each time, mounting a before b. Tests write their files first,
    // unless they are checking what happens after mounting.
    void Mount() {
        files = std::make_shared<FileSystem>(&framework);
        files->AddPath(root.path + "/a");
        files->AddPath(root.path + "/b");
    }
    TempFolder root;
    FakeFramework framework;
    std::shared_ptr<FileSystem> files;
};

// The file system's first log line is a level-0 line written on construction.
TEST_F(LooseFiles, StartsByLoggingAndMountingTheCurrentFolder) {
    Mount();
    ASSERT_FALSE(framework.lines.empty());
    EXPECT_EQ(framework.lines[0].level, 0);
    EXPECT_EQ(framework.lines[0].text, "Standard filesystem initialized");
    // Written after Mount. Opening it still works, so loose files are looked for at open time.
    WriteFile(root.Make("a/here.txt"), "x");
    // A path relative to the working directory, which can only be found because "." is searched.
    std::string relative = std::filesystem::relative(root.path + "/a/here.txt").string();
    EXPECT_TRUE(files->Open(relative, true));  // found through "."
}

// An empty loose file in a hides both b's loose copy and b's packed copy. Open gives nothing and
// logs nothing, yet CheckFile still reports the name.
TEST_F(LooseFiles, EmptyLooseFileHidesLaterCopiesWithoutALogLine) {
    WriteFile(root.Make("a/x.txt"), "");
    WriteFile(root.Make("b/x.txt"), "later copy");
    WritePackage(root, "b/pak0.pak", ZipWriter().Add("x.txt", "packed copy"));
    Mount();
    // Lines are counted after Mount, so only lines the Open writes would show up.
    size_t before = framework.lines.size();
    EXPECT_FALSE(files->Open("x.txt", true));
    EXPECT_EQ(framework.lines.size(), before);
    EXPECT_TRUE(files->CheckFile("x.txt"));
}

TEST_F(LooseFiles, MissingNameIsLoggedAndEmpty) {
    Mount();
    // A missing name is logged at level 2 even when text mode is asked for.
    EXPECT_FALSE(files->Open("nowhere/none.txt", false));
    EXPECT_TRUE(framework.Logged(2, "File nowhere/none.txt is not found"));
    size_t before = framework.lines.size();
    EXPECT_FALSE(files->CheckFile("nowhere/none.txt"));
    EXPECT_EQ(framework.lines.size(), before);  // CheckFile never logs
}

// Loose lookups forgive case and both kinds of slash, and GetName returns the spelling that was
// asked for. Packed members do not: a lowercase spelling finds nothing.
TEST_F(LooseFiles, CaseAndBackslashesAreForgivenForLooseFilesOnly) {
    WriteFile(root.Make("b/Data/Sub/File.TXT"), "loose");
    WritePackage(root, "a/pak0.pak", ZipWriter().Add("Pack/Member.txt", "packed"));
    Mount();
    for (const char* name : {"Data/Sub/File.TXT", "data/sub/file.txt", "DATA\\SUB\\FILE.txt", "Data\\Sub/file.TXT"}) {
        std::shared_ptr<IFile> file = files->Open(name, true);
        ASSERT_TRUE(file) << name;
        EXPECT_EQ(Text(file), "loose");
        EXPECT_EQ(file->GetName(), name);
        EXPECT_TRUE(files->CheckFile(name)) << name;
    }
    EXPECT_TRUE(files->Open("Pack/Member.txt", true));
    EXPECT_FALSE(files->Open("pack/member.txt", true));
    EXPECT_FALSE(files->CheckFile("pack/member.txt"));
}

// Caches key files on the name the file system resolves: every spelling that opens a file
// (another case, "./", "//", "\\") gives one name, another file another.
TEST_F(LooseFiles, EverySpellingOfAFileResolvesToOneName) {
    WriteFile(root.Make("b/Anims/Walk.anm"), "walk");
    WriteFile(root.Make("b/Anims/Run.anm"), "run");
    WritePackage(root, "a/pak0.pak", ZipWriter().Add("Pack/Member.txt", "packed"));
    Mount();
    // The resolved name differs from the one asked for, which is what lets a cache tell files
    // apart.
    const std::string walk = files->Resolve("Anims/Walk.anm");
    EXPECT_NE(walk, "Anims/Walk.anm");
    // Other case, "./", a doubled slash, backslashes and a ".." that climbs back all resolve to
    // the same name.
    for (const char* name : {"anims/walk.anm", "Anims/./Walk.anm", "Anims//Walk.anm", "./Anims/Walk.anm",
                             "ANIMS\\WALK.ANM", "Anims/../Anims/Walk.anm"})
        EXPECT_EQ(files->Resolve(name), walk) << name;
    EXPECT_NE(files->Resolve("Anims/Run.anm"), walk);
    const std::string member = files->Resolve("Pack/Member.txt");
    EXPECT_NE(member, "Pack/Member.txt");
    EXPECT_NE(member, walk);
    // A name that matches no member exactly comes back unchanged, as does a name found nowhere.
    EXPECT_EQ(files->Resolve("pack/member.txt"), "pack/member.txt") << "members match exactly";
    EXPECT_EQ(files->Resolve("nowhere/none.anm"), "nowhere/none.anm");
}

TEST_F(LooseFiles, OnlyRegularFilesOpen) {
    // Folders named like files, in the folder mounted first.
    std::filesystem::create_directories(root.Make("a/x.txt"));
    std::filesystem::create_directories(root.Make("a/y.txt"));
    WriteFile(root.Make("b/x.txt"), "the file");
    Mount();
    // The folder a/x.txt is skipped, and the search goes on to b's regular file.
    std::shared_ptr<IFile> file = files->Open("x.txt", true);
    ASSERT_TRUE(file);
    EXPECT_EQ(Text(file), "the file");
    // y.txt exists only as a folder, so Open and CheckFile both treat it as missing.
    EXPECT_FALSE(files->Open("y.txt", true));
    EXPECT_FALSE(files->CheckFile("y.txt"));
}

// A loose file may be as large as a packed member: one of exactly the limit opens whole, one a
// byte past it is passed over by CheckFile as by Open, and Open names it once. Both are sparse.
TEST_F(LooseFiles, AFileOfTheLimitOpensAndOneBytePastItIsPassedOver) {
    const struct {
        const char* name;
        std::uintmax_t size;
        bool opens;
    } cases[] = {{"at.bin", limit, true}, {"past.bin", std::uintmax_t(limit) + 1, false}};
    for (const auto& c : cases) {
        WriteFile(root.Make(std::string("a/") + c.name), "");
        // resize_file extends an empty file, which on most file systems allocates no disk space
        // for the added bytes.
        std::filesystem::resize_file(root.Make(std::string("a/") + c.name), c.size);
    }
    Mount();
    // The loose-file form of the too-large line, which says "a file" where the package form says
    // "a member".
    const std::string too_large = "past.bin is " + std::to_string(std::uintmax_t(limit) + 1) +
                                  " bytes, more than the " + std::to_string(limit) + " a file may have";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // CheckFile gives the same answer as Open for each size.
        EXPECT_EQ(files->CheckFile(c.name), c.opens);
        // Resolve names the file it would open, and only that: past the limit the name stays.
        const std::string real = std::filesystem::canonical(root.path + "/a/" + c.name).string();
        EXPECT_EQ(files->Resolve(c.name), c.opens ? real : std::string(c.name));
        // The refused file is opened twice. Since exactly one too-large line is expected in all,
        // the second Open must stay silent, as must CheckFile and Resolve.
        for (int again = 0; again < (c.opens ? 1 : 2); ++again) {  // the second time says nothing
            std::shared_ptr<IFile> file = files->Open(c.name, true);
            ASSERT_EQ(bool(file), c.opens);
            if (file) {
                EXPECT_EQ(std::uintmax_t(file->GetSize()), c.size);
            }
        }
    }
    int said = 0;
    for (const auto& line : framework.lines)
        said += line.text.find(too_large) != std::string::npos;
    EXPECT_EQ(said, 1);
}

// stored is what is written to disk; raw and text are what Open gives with true and with false. In
// every case raw equals stored.
struct TextCase {
    std::string stored;
    std::string raw;
    std::string text;
};

// UTF-16 as a Windows editor saves it: the mark, then two bytes a unit in its order.
std::string Utf16(const std::u16string& text, bool big_endian) {
    // The byte order mark comes first, FF FE for little-endian and FE FF for big-endian.
    std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        // Each 16-bit unit is split into two bytes, and the order follows the mark. A character
        // past the BMP is already two units in a u16string, so it goes out as a pair.
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += big_endian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

TEST_F(LooseFiles, TextModeDecodesUtf16AndDropsAUtf8ByteOrderMark) {
    const std::string accents = "caf\xC3\xA9 \xD1\x81 \xE2\x82\xAC \xF0\x9F\x8E\xB2";  // é, с, €, a die past the BMP
    const std::u16string wide = u"caf\u00E9 \u0441 \u20AC \U0001F3B2";
    // Each case is checked loose and packed alike. For example, FF FE then 'A' (0x41) and 0x04 is
    // the little-endian unit 0x0441, which UTF-8 writes as D1 81.
    const TextCase cases[] = {
        {std::string("\xFF\xFE" "A\0B\0", 6), std::string("\xFF\xFE" "A\0B\0", 6), "AB"},
        {"\xFF\xFE", "\xFF\xFE", ""},
        // An odd last byte, and a surrogate that pairs with nothing, are one byte that is no UTF-8.
        {std::string("\xFF\xFE" "A\0B", 5), std::string("\xFF\xFE" "A\0B", 5), "A\xFF"},
        {std::string("\xFF\xFE" "A\x04", 4), std::string("\xFF\xFE" "A\x04", 4), "\xD1\x81"},  // the high byte counts
        {"plain text", "plain text", "plain text"},
        {std::string("\xFE\xFF\0A", 4), std::string("\xFE\xFF\0A", 4), "A"},  // big-endian
        {Utf16(wide, false), Utf16(wide, false), accents},
        {Utf16(wide, true), Utf16(wide, true), accents},
        {Utf16(u"a\xD83C" u"b\xDF32" u"c", false), Utf16(u"a\xD83C" u"b\xDF32" u"c", false), "a\xFF" "b\xFF" "c"},
        {Utf16(u"a\xD83C", true) + "b", Utf16(u"a\xD83C", true) + "b", "a\xFF\xFF"},
        // A UTF-8 mark is dropped; only at the start, and the text after it is kept as stored.
        {"\xEF\xBB\xBF<a/>\xEF\xBB\xBF", "\xEF\xBB\xBF<a/>\xEF\xBB\xBF", "<a/>\xEF\xBB\xBF"},
        {"\xEF\xBB\xBF", "\xEF\xBB\xBF", ""},
        {"\xEF\xBB", "\xEF\xBB", "\xEF\xBB"},
        {"\xEF\xBB\xBF\xFF\xFE" "A", "\xEF\xBB\xBF\xFF\xFE" "A", "\xFF\xFE" "A"},
        // A mark anywhere but at the start is part of the text: it stays where it stands.
        {"a\xEF\xBB\xBF" "b", "a\xEF\xBB\xBF" "b", "a\xEF\xBB\xBF" "b"},
        {"<a/>\n\xEF\xBB\xBF", "<a/>\n\xEF\xBB\xBF", "<a/>\n\xEF\xBB\xBF"},
    };
    // The same bytes go into a package member named by the index and a loose file named "loose"
    // plus the index, so both paths must decode alike.
    ZipWriter packed;
    for (size_t i = 0; i < std::size(cases); ++i) {
        packed.Add(std::to_string(i), cases[i].stored);
        WriteFile(root.Make("b/loose" + std::to_string(i)), cases[i].stored);
    }
    WritePackage(root, "a/pak0.pak", packed);
    Mount();
    for (size_t i = 0; i < std::size(cases); ++i) {
        // A copy of each name, so the braced list can be built from temporaries.
        for (std::string name : {"loose" + std::to_string(i), std::to_string(i)}) {
            std::shared_ptr<IFile> raw = files->Open(name, true);
            std::shared_ptr<IFile> text = files->Open(name, false);
            ASSERT_TRUE(raw && text) << name;
            EXPECT_TRUE(Text(raw) == cases[i].raw) << name;
            EXPECT_EQ(Text(text), cases[i].text) << name;
            // As with raw reads, an empty decoded text must come with a null data pointer.
            EXPECT_EQ(text->GetData() == nullptr, cases[i].text.empty()) << name;
        }
    }
}

// Makes `name` a hard link to `to` in one rename: the name always stands for one of the two
// things it is swapped between, never for nothing.
void SwapTo(const std::string& name, const std::string& to) {
    // The link is made under a side name first, because link cannot replace an existing name.
    const std::string next = name + ".next";
    // Removes any link left by an earlier swap whose rename never ran.
    std::filesystem::remove(next);
    // If the link fails, the name is left as it was. On success, rename replaces the old entry in
    // one step.
    if (link(to.c_str(), next.c_str()) == 0)
        std::rename(next.c_str(), name.c_str());
}

// A loose file and a package swapped over and over between a regular file and a named pipe
// while the file service opens them: the name looked at before the open may be the file and
// the open meet the pipe, so only the opened descriptor can tell. No open waits, and what
// opens is the file, whole.
TEST_F(LooseFiles, NamesSwappedWithPipesNeverHoldAnOpen) {
    // Written before Mount, so the package is already mounted before its name starts to change.
    WriteFile(root.Make("a/x.txt"), "loose");
    WritePackage(root, "b/pak0.pak", ZipWriter().Add("y.txt", "packed"));
    Mount();
    const struct {
        std::string name, file, pipe;
    } swapped[] = {{root.path + "/a/x.txt", root.path + "/x.file", root.path + "/x.pipe"},
                   {root.path + "/b/pak0.pak", root.path + "/pak.file", root.path + "/pak.pipe"}};
    for (const auto& s : swapped) {
        // A second hard link keeps the real file and package reachable while their names point at
        // the pipe.
        ASSERT_EQ(link(s.name.c_str(), s.file.c_str()), 0);
        // A named pipe with no writer. A plain blocking open of it would wait forever.
        ASSERT_EQ(mkfifo(s.pipe.c_str(), 0644), 0);
    }
    std::atomic<bool> stop{false};
    std::atomic<long> swaps{0};
    // Points both names at their pipes, then back at the real files. Each pass counts as one swap
    // round.
    std::thread swapper([&] {
        while (!stop) {
            for (const auto& s : swapped)
                SwapTo(s.name, s.pipe);
            for (const auto& s : swapped)
                SwapTo(s.name, s.file);
            ++swaps;
        }
    });
    // Watches both pipes. Released counts the opens it had to free, and the loop stops as soon as
    // that happens.
    test::PipeGuard guard({swapped[0].pipe, swapped[1].pipe});
    int opened = 0, wrong = 0;
    // Up to 20000 rounds of opening both names while the swapper runs.
    for (int i = 0; i < 20000 && !guard.Released(); ++i) {
        for (const auto& [name, bytes] : {std::pair<const char*, const char*>{"x.txt", "loose"}, {"y.txt", "packed"}}) {
            std::shared_ptr<IFile> file = files->Open(name, true);
            opened += bool(file);
            // A file that opens but holds other bytes is counted apart from one that does not
            // open, which may happen while a name points at a pipe.
            wrong += file && Text(file) != bytes;
        }
        // CheckFile also touches the package while it is swapped. Its result is ignored; it only
        // must not wait.
        files->CheckFile("y.txt");
        // Reports each finished round to the guard.
        guard.Progress();
    }
    // Stop is set before join, or the swapper would loop forever.
    stop = true;
    swapper.join();
    EXPECT_EQ(guard.Released(), 0) << "an open waited on a named pipe until the guard let it go";
    EXPECT_EQ(wrong, 0) << "an open gave other bytes than the file's";
    EXPECT_GT(opened, 0) << "the file never opened";
    // Fewer than 100 swap rounds would mean the opens seldom met a pipe, so the rest of the test
    // would show little.
    EXPECT_GT(swaps.load(), 100) << "the names were hardly swapped: the loop proved little";
}

}  // namespace
