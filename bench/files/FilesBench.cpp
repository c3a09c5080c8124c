// How fast game files come out of a package: opening N members one by one (1000 unless told),
// and the inflate throughput of one large member, each against zlib inflating the same bytes
// straight from memory (no file, no checks), in rounds taken in turn after a warm-up; the
// figures are the medians of the rounds.
//   files_bench [N] [rounds=R]
#include <zlib.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include "bench/common/BenchSupport.h"
#include "launcher/FileSystem.h"
#include "support/ZipWriter.h"

namespace {

using Clock = std::chrono::steady_clock;

// Returns the wall time since `since` on the steady clock, in seconds.
double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Builds exactly `size` bytes of markup-like text from a linear congruential generator. Bits 16
// and up of the state choose one of the eight fragments, and when bits 8 and up are divisible by
// five a lowercase letter follows. The same seed always gives the same text, so each member's
// content depends only on its index.
std::string GameText(size_t size, uint32_t seed) {
    static const char* words[] = {"<node ", "name=\"", "lantern", "\" x=\"", "12.5", "\"/>\n", "moor", " "};
    std::string text;
    while (text.size() < size) {
        seed = seed * 1103515245 + 12345;
        text += words[(seed >> 16) % 8];
        if ((seed >> 8) % 5 == 0)
            text += char('a' + (seed >> 20) % 26);
    }
    // The last fragment can overshoot the target, so the text is cut back to `size`.
    text.resize(size);
    return text;
}

// zlib alone: raw inflate of a member's compressed bytes into a buffer of its size.
void InflateDirect(const std::string& packed, std::vector<unsigned char>& out) {
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    // A negative window size selects raw deflate, with no zlib header or trailer, to match what
    // RawDeflate produces.
    inflateInit2(&stream, -MAX_WBITS);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = uInt(packed.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    // A single Z_FINISH call can finish only because `out` already holds the whole member. Any
    // other outcome, such as a short buffer or bad data, is printed and the run carries on.
    if (inflate(&stream, Z_FINISH) != Z_STREAM_END)
        std::fprintf(stderr, "direct inflate failed\n");
    inflateEnd(&stream);
}

// The medians of `rounds` rounds of the engine's run and the baseline's, in turn, in seconds.
template <class E, class B>
bench::Medians Timed(int rounds, E engine, B baseline) {
    // Wraps a callable into one that returns the seconds its single call took, so Interleave
    // receives a time for each side of each round.
    auto timed = [](auto run) {
        return [run] {
            Clock::time_point start = Clock::now();
            run();
            return Seconds(start);
        };
    };
    return bench::Interleave(rounds, timed(engine), timed(baseline));
}

}  // namespace

int main(int argc, char** argv) {
    const bench::Options options = bench::ParseOptions(argc, argv, 1000, 0);
    const int members = options.count;
    const size_t member_size = 8 << 10;
    const size_t big_size = 64 << 20;

    std::filesystem::path folder = std::filesystem::temp_directory_path() / "lm-files-bench";
    std::filesystem::create_directories(folder);

    ziptest::ZipWriter small;
    for (int i = 0; i < members; ++i)
        small.Add("data/member" + std::to_string(i) + ".xml", GameText(member_size, uint32_t(i)));
    // The N small members go into one package and the large member into another.
    ziptest::WriteFile((folder / "pak0.pak").string(), small.Build());
    ziptest::ZipWriter big;
    big.Add("music/big.bin", GameText(big_size, 99));
    ziptest::WriteFile((folder / "pak1.pak").string(), big.Build());

    // Compression happens here, before any timing, so the baseline measures inflate alone.
    std::vector<std::string> small_packed;
    for (const ziptest::Member& m : small.members)
        small_packed.push_back(ziptest::RawDeflate(m.data));
    const std::string big_packed = ziptest::RawDeflate(big.members[0].data);

    FileSystem files(nullptr);
    files.AddPath(folder.string());

    size_t checked = 0, opened = 0;
    const bench::Medians small_times = Timed(
        options.rounds,
        [&] {
            for (const ziptest::Member& m : small.members) {
                std::shared_ptr<IFile> file = files.Open(m.name, true);
                checked += file && size_t(file->GetSize()) == m.data.size();
                ++opened;
            }
        },
        [&] {
            // One output buffer per round is reused for every member, so allocation stays out of
            // the per-member cost.
            std::vector<unsigned char> out(member_size);
            for (const std::string& packed : small_packed)
                InflateDirect(packed, out);
        });
    const double open_time = small_times.engine, direct_small = small_times.baseline;

    // The large case runs half as many rounds, but at least one: rounds=7 gives 3 and rounds=1
    // gives 1.
    const int big_rounds = std::max(1, options.rounds / 2);
    const bench::Medians big_times = Timed(
        big_rounds,
        [&] {
            std::shared_ptr<IFile> file = files.Open("music/big.bin", true);
            checked += file && size_t(file->GetSize()) == big_size;
            ++opened;
        },
        [&] {
            std::vector<unsigned char> out(big_size);
            InflateDirect(big_packed, out);
        });
    const double big_time = big_times.engine, direct_big = big_times.baseline;
    // The folder is removed before the result check, so a failing run also leaves nothing behind.
    std::filesystem::remove_all(folder);

    if (checked != opened) {
        std::printf("members read wrong: %zu of %zu\n", checked, opened);
        return 1;
    }
    double mib = double(big_size) / (1 << 20);
    // Here the ratio is engine time over zlib time, so a value above 1 means opening costs more
    // than bare inflating.
    std::printf("open %d members of %zu KiB: %.2f ms (%.1f us each); zlib alone %.2f ms; ratio %.2f\n",
                members, member_size >> 10, open_time * 1e3, open_time * 1e6 / members,
                direct_small * 1e3, open_time / direct_small);
    // This ratio is inverted, zlib time over engine time. For example, 0.20 s against 0.25 s gives
    // 0.80, and values below 1 mean the engine is slower.
    std::printf("inflate one %.0f MiB member: %.0f MiB/s; zlib alone %.0f MiB/s; throughput ratio %.2f\n",
                mib, mib / big_time, mib / direct_big, direct_big / big_time);
    bench::PrintFigure("opening " + std::to_string(members) + " 8 KiB package members vs zlib alone", "ms",
                       open_time * 1e3, direct_small * 1e3);
    bench::PrintFigure("inflating one 64 MiB package member vs zlib alone", "ms", big_time * 1e3, direct_big * 1e3);
    return 0;
}
