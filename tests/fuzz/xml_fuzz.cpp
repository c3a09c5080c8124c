// Any text as an XML document; whatever is accepted is also searched and written out again.
#include <cstdint>
#include <sstream>
#include "foundation/xml.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryFileSystem& files = FuzzFiles();
    files.Add("fuzz.xml", std::vector<unsigned char>(data, data + size));
    shared::xml::XmlReader reader("fuzz.xml");
    if (shared::xml::XmlNodePtr root = reader.GetRoot()) {
        root->GetNode("a");
        root->GetNode("id", "");
        // Every node, taken depth first, is asked for a float attribute "x" with 1.0f passed as
        // the default, so each node's attributes are looked up and converted.
        for (auto it = root->DepthBegin(); it != root->DepthEnd(); ++it)
            (*it)->get("x", 1.0f);
        std::ostringstream out;
        shared::xml::WriteNode(root, out, "");
        const std::string text = out.str();
        shared::xml::XmlNodePtr again;
        // The written text is parsed again, but the result is not compared: the writer and the
        // parser need only get through it.
        shared::xml::Parse(text.data(), text.data() + text.size(), again);
    }
    return 0;
}
