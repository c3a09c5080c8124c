// Loading-screen cost of the text parsers: an XML document of N KiB (1024 unless told) read into
// a tree against expat building the same tree, and a style sheet of a tenth of that against a
// plain pass over its bytes (counting '{': a floor, as no plain parser of this sheet language
// exists to race), warmed up and then taken in turn each round; the figures are the medians of
// the rounds.
//   parsers_bench [N] [rounds=R]
#include <chrono>
#include <cstdio>
#include <string>
#include "bench/common/BenchSupport.h"
#include "bench/common/ExpatTree.h"
#include "foundation/css.h"
#include "foundation/framework.h"
#include "foundation/xml.h"
#include "support/FakeFramework.h"
#include "support/MemoryFileSystem.h"

namespace {

template <class F>
double Milliseconds(F&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::string MakeXml(std::size_t bytes) {
    std::string doc = "<?xml version=\"1.0\"?>\n<materials>\n";
    for (int i = 0; doc.size() < bytes; ++i)
        doc += "  <material name=\"stone" + std::to_string(i) +
               "\" shader=\"lit\" blend=\"none\">\n    <layer texture=\"t.tga\" u=\"0.5\"/>\n"
               "    <!-- a comment -->\n    <note>   some text that runs on a while   </note>\n"
               "  </material>\n";
    return doc + "</materials>\n";
}

std::string MakeSheet(std::size_t bytes) {
    std::string text;
    for (int i = 0; text.size() < bytes; ++i)
        text += "/* widget " + std::to_string(i) + " */\nWindow Button#b" + std::to_string(i) +
                ".big:hover, Label.c" + std::to_string(i) +
                " {\n  border: 1px solid red;\n  margin: 1 2 3 4;\n  font: Arial 12 bold;\n"
                "  color: #ffffff #000000;\n  width: 100;\n}\n";
    return text;
}

double ScanMilliseconds(const std::string& text, char mark) {
    volatile std::size_t count = 0;
    return Milliseconds([&] {
        std::size_t n = 0;
        for (char c : text)
            n += c == mark;
        count = n;
    });
}

double ExpatMilliseconds(const std::string& text) {
    return Milliseconds([&] {
        if (!bench::ExpatTree(text)) std::fprintf(stderr, "expat could not read the document\n");
    });
}

void Report(const std::string& what, const std::string& baseline, const bench::Medians& m) {
    std::printf("%-28s %9.2f ms   %s %7.3f ms   ratio %6.1f\n", what.c_str(), m.engine, baseline.c_str(),
                m.baseline, m.engine / m.baseline);
    bench::PrintFigure(what + " parsed vs " + baseline, "ms", m.engine, m.baseline);
}

}  // namespace

int main(int argc, char** argv) {
    const bench::Options options = bench::ParseOptions(argc, argv, 1024, 0, 7);
    const std::size_t kib = std::size_t(options.count);
    FakeFramework framework;
    auto files = std::make_shared<MemoryFileSystem>();
    framework.file_system = files;
    SetFramework(&framework);

    const std::string xml = MakeXml(kib << 10), sheet = MakeSheet((kib << 10) / 10);
    files->Add("doc.xml", xml);
    files->Add("ui.css", sheet);

    Report("XML, " + std::to_string(kib) + " KiB", "expat building the same tree",
           bench::Interleave(options.rounds, [] { return Milliseconds([] { shared::xml::XmlReader reader("doc.xml"); }); },
                             [&] { return ExpatMilliseconds(xml); }));
    Report("style sheet, " + std::to_string(kib / 10) + " KiB", "a scan of its bytes (a floor, not a parser)",
           bench::Interleave(options.rounds, [] { return Milliseconds([] { shared::css::Sheet s("ui.css"); }); },
                             [&] { return ScanMilliseconds(sheet, '{'); }));
    SetFramework(nullptr);
    return 0;
}
