// Loading-screen cost of the text parsers: a 1 MB XML document and a 100 KB style sheet,
// against a plain pass over the same bytes (counting '<' or '{'), best of several rounds.
#include <chrono>
#include <cstdio>
#include <string>
#include "foundation/css.h"
#include "foundation/framework.h"
#include "foundation/xml.h"
#include "support/FakeFramework.h"
#include "support/MemoryFileSystem.h"

namespace {

template <class F>
double BestMilliseconds(F&& work, int rounds = 7) {
    double best = 1e30;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (ms < best)
            best = ms;
    }
    return best;
}

std::string MakeXml() {
    std::string doc = "<?xml version=\"1.0\"?>\n<materials>\n";
    for (int i = 0; doc.size() < (1 << 20); ++i)
        doc += "  <material name=\"stone" + std::to_string(i) +
               "\" shader=\"lit\" blend=\"none\">\n    <layer texture=\"t.tga\" u=\"0.5\"/>\n"
               "    <!-- a comment -->\n    <note>   some text that runs on a while   </note>\n"
               "  </material>\n";
    return doc + "</materials>\n";
}

std::string MakeSheet() {
    std::string text;
    for (int i = 0; text.size() < 100 * 1024; ++i)
        text += "/* widget " + std::to_string(i) + " */\nWindow Button#b" + std::to_string(i) +
                ".big:hover, Label.c" + std::to_string(i) +
                " {\n  border: 1px solid red;\n  margin: 1 2 3 4;\n  font: Arial 12 bold;\n"
                "  color: #ffffff #000000;\n  width: 100;\n}\n";
    return text;
}

double ScanMilliseconds(const std::string& text, char mark) {
    volatile std::size_t count = 0;
    return BestMilliseconds([&] {
        std::size_t n = 0;
        for (char c : text)
            n += c == mark;
        count = n;
    });
}

void Report(const char* what, double ms, double baseline) {
    std::printf("%-28s %9.2f ms   scan %7.3f ms   ratio %6.1f\n", what, ms, baseline, ms / baseline);
}

}  // namespace

int main() {
    FakeFramework framework;
    auto files = std::make_shared<MemoryFileSystem>();
    framework.file_system = files;
    SetFramework(&framework);

    const std::string xml = MakeXml(), sheet = MakeSheet();
    files->Add("doc.xml", xml);
    files->Add("ui.css", sheet);

    Report("XML, 1 MB", BestMilliseconds([] { shared::xml::XmlReader reader("doc.xml"); }),
           ScanMilliseconds(xml, '<'));
    Report("style sheet, 100 KB", BestMilliseconds([] { shared::css::Sheet s("ui.css"); }),
           ScanMilliseconds(sheet, '{'));
    SetFramework(nullptr);
    return 0;
}
