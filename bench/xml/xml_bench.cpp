// Reading texts that send the XML reader back over what it read: elements left open, so every
// failure makes the parents read their content again as text and their ancestors read the
// elements after it again from other places in the tree. From 600 bytes up to the size given
// (1 MB by default), doubling; each size's time should be about twice the last one's. The
// baseline is expat building a tree of the same bytes up to the mismatched closing tag at the
// end, where it stops (it recovers nothing, so it reads each byte once: the floor of a reader
// that does), best of several rounds after a warm-up, like the reader.
//
//   xml_bench [largest size in bytes]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "bench/common/BenchSupport.h"
#include "bench/common/ExpatTree.h"
#include "foundation/framework.h"
#include "foundation/xml.h"
#include "support/FakeFramework.h"
#include "support/MemoryFileSystem.h"

namespace {

template <class F>
double BestMicroseconds(F&& work, int rounds) {
    work();  // warm-up
    double best = 1e30;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const double us =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        if (us < best)
            best = us;
    }
    return best;
}

// Twelve elements opened three at a time and closed one at a time, never all closed, then
// records up to the size: a reader that reads every try afresh reads the records 2^11 times.
std::string Backtracking(std::size_t bytes) {
    std::string text = "<?xml version=\"1.0\"?>\n<doc>";
    for (int i = 0; i < 12; ++i)
        text += "<a><a><a></a>";
    const std::size_t room = bytes - 6;  // what the closing tag leaves
    for (int i = 0;; ++i) {
        const std::string record = i % 3 ? "<c k=\"" + std::to_string(i) + "\">text</c>" : "<d/>\n";
        if (text.size() + record.size() > room)
            break;
        text += record;
    }
    text.append(room - text.size(), ' ');
    return text + "</doc>";
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t largest = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1u << 20;
    if (largest < 600) {
        std::fprintf(stderr, "xml_bench: the largest size must be at least 600 bytes\n");
        return 2;
    }
    FakeFramework framework;
    auto files = std::make_shared<MemoryFileSystem>();
    framework.file_system = files;
    SetFramework(&framework);

    std::printf("%10s %12s %10s %12s %10s %8s %8s\n", "bytes", "reader us", "ns/byte", "expat us",
                "ns/byte", "ratio", "growth");
    double previous = 0;
    for (std::size_t bytes = 600;; bytes = bytes * 2 > largest && bytes < largest ? largest : bytes * 2) {
        const std::string text = Backtracking(bytes);
        files->Add("doc.xml", text);
        const int rounds = bytes < (64u << 10) ? 15 : 5;
        const double reader = BestMicroseconds([] { shared::xml::XmlReader reader("doc.xml"); }, rounds);
        const double expat = BestMicroseconds([&] { bench::ExpatTree(text); }, rounds);
        std::printf("%10zu %12.1f %10.1f %12.2f %10.2f %8.1f", text.size(), reader, reader * 1000 / text.size(),
                    expat, expat * 1000 / text.size(), reader / expat);
        if (previous > 0)
            std::printf(" %8.2f", reader / previous);
        std::printf("\n");
        if (bytes == 600 || bytes >= largest)
            bench::PrintFigure(std::to_string(text.size()) + " bytes of unclosed nested elements read vs expat reading them to its error",
                               "µs", reader, expat);
        previous = reader;
        framework.lines.clear();
        if (bytes >= largest)
            break;
    }
    SetFramework(nullptr);
    return 0;
}
