// How fast game files come out of a package: opening 1000 members one by one, and the
// inflate throughput of one large member, each against zlib inflating the same bytes
// straight from memory (no file, no checks) in the same run.
#include <zlib.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include "launcher/FileSystem.h"
#include "tests/launcher_files/ZipWriter.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

std::string GameText(size_t size, uint32_t seed) {
    static const char* words[] = {"<node ", "name=\"", "lantern", "\" x=\"", "12.5", "\"/>\n", "moor", " "};
    std::string text;
    while (text.size() < size) {
        seed = seed * 1103515245 + 12345;
        text += words[(seed >> 16) % 8];
        if ((seed >> 8) % 5 == 0)
            text += char('a' + (seed >> 20) % 26);
    }
    text.resize(size);
    return text;
}

// zlib alone: raw inflate of a member's compressed bytes into a buffer of its size.
void InflateDirect(const std::string& packed, std::vector<unsigned char>& out) {
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    inflateInit2(&stream, -MAX_WBITS);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = uInt(packed.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    if (inflate(&stream, Z_FINISH) != Z_STREAM_END)
        std::fprintf(stderr, "direct inflate failed\n");
    inflateEnd(&stream);
}

template <class F>
double Best(int runs, F run) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        Clock::time_point start = Clock::now();
        run();
        best = std::min(best, Seconds(start));
    }
    return best;
}

}  // namespace

int main() {
    const int members = 1000;
    const size_t member_size = 8 << 10;
    const size_t big_size = 64 << 20;

    std::filesystem::path folder = std::filesystem::temp_directory_path() / "lm-files-bench";
    std::filesystem::create_directories(folder);

    ziptest::ZipWriter small;
    for (int i = 0; i < members; ++i)
        small.Add("data/member" + std::to_string(i) + ".xml", GameText(member_size, uint32_t(i)));
    ziptest::WriteFile((folder / "pak0.pak").string(), small.Build());
    ziptest::ZipWriter big;
    big.Add("music/big.bin", GameText(big_size, 99));
    ziptest::WriteFile((folder / "pak1.pak").string(), big.Build());

    std::vector<std::string> small_packed;
    for (const ziptest::Member& m : small.members)
        small_packed.push_back(ziptest::RawDeflate(m.data));
    const std::string big_packed = ziptest::RawDeflate(big.members[0].data);

    FileSystem files(nullptr);
    files.AddPath(folder.string());

    size_t checked = 0;
    double open_time = Best(5, [&] {
        for (const ziptest::Member& m : small.members) {
            std::shared_ptr<IFile> file = files.Open(m.name, true);
            checked += file && size_t(file->GetSize()) == m.data.size();
        }
    });
    double direct_small = Best(5, [&] {
        std::vector<unsigned char> out(member_size);
        for (const std::string& packed : small_packed)
            InflateDirect(packed, out);
    });

    double big_time = Best(3, [&] {
        std::shared_ptr<IFile> file = files.Open("music/big.bin", true);
        checked += file && size_t(file->GetSize()) == big_size;
    });
    double direct_big = Best(3, [&] {
        std::vector<unsigned char> out(big_size);
        InflateDirect(big_packed, out);
    });
    std::filesystem::remove_all(folder);

    if (checked != 5 * members + 3) {
        std::printf("members read wrong: %zu of %d\n", checked, 5 * members + 3);
        return 1;
    }
    double mib = double(big_size) / (1 << 20);
    std::printf("open %d members of %zu KiB: %.2f ms (%.1f us each); zlib alone %.2f ms; ratio %.2f\n",
                members, member_size >> 10, open_time * 1e3, open_time * 1e6 / members,
                direct_small * 1e3, open_time / direct_small);
    std::printf("inflate one %.0f MiB member: %.0f MiB/s; zlib alone %.0f MiB/s; throughput ratio %.2f\n",
                mib, mib / big_time, mib / direct_big, direct_big / big_time);
    return 0;
}
