// Any bytes as a bitmap font's descriptor, then texts laid out and measured in the font: the
// defaults or the font's figures, never a crash, hang or undefined arithmetic.
#include <cstdint>
#include <stdexcept>
#include "foundation/math/Matrix.h"
#include "fuzz_support.h"
#include "render/Overlay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryFileSystem& files = FuzzFiles();
    // Every page the descriptor names has a material, so its figures are always laid out.
    files.Add("materials/materials.xml", "<materials><material name=\"fonts/*\"/></materials>");
    files.Add("fonts/fuzz.fnt", std::vector<unsigned char>(data, data + size));
    client::Overlay overlay;
    const client::Overlay::ColorPair colours{math::Color(0xFFFFFFFFu), math::Color(0xFF808080u)};
    const std::string text = "Lantern ~bmoor~b\n~iwide~i words,\x01 hidden ~c~ \t!\xff";
    const client::Overlay::TextStyle styles[] = {
        {client::Overlay::Left, client::Overlay::NORMAL, 0, 0, 0, 0, 0.0f},
        {client::Overlay::Center, client::Overlay::NORMAL, 40, 0, 16, 1, 0.2f},
        {client::Overlay::Right, client::Overlay::NOWRAP, 30, 12, 48, -2, 0.0f},
    };
    int box[2];
    try {
        for (const auto& style : styles) {
            overlay.AddText(text, math::Matrix(), "fuzz", colours, colours, style, box);
            overlay.MeasureText(text, "fuzz", style.size, style.width, style.letter_spacing);
        }
    } catch (const std::runtime_error&) {
        // A page whose material cannot be loaded: "Error loading material ...".
    }
    overlay.Clear();
    return 0;
}
