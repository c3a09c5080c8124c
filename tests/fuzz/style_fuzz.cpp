// Any text as a style sheet applied to a small tree of widgets: rules matched by element, id,
// class, state and ancestry, every property's value parsed into the style record, "auto"
// margins resolved, the layout and the sizes computed. A logged error or a finished layout,
// never a crash, hang or undefined arithmetic.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>
#include "Manager.h"
#include "fuzz_interpreter.h"
#include "fuzz_support.h"
#include "render/RendererObjectManager.h"
#include "ui/Widget.h"

namespace {

std::shared_ptr<client::Widget> Make(const std::string& id, float w, float h, const std::string& text) {
    return std::make_shared<client::Widget>(id, math::Vector2(0, 0), w, h, 0.0f, math::Vector2(1, 1),
                                            math::Color(0xFFFFFFFFu), text, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Widgets are script objects' counterparts; their events need the interpreter.
    StartFuzzInterpreter();
    MemoryFileSystem& files = FuzzFiles();
    static bool assets = [&] {
        // A font of a few glyphs for the texts, and a texture for images the sheet names.
        const unsigned char tga[] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 0,
                                     1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4};
        files.Add("textures/frame.tga", std::vector<unsigned char>(tga, tga + sizeof tga));
        files.Add("fonts/system_0.tga", std::vector<unsigned char>(tga, tga + sizeof tga));
        files.Add("materials/materials.xml", "<materials><material name=\"fonts/*\"/></materials>");
        files.Add("fonts/system.fnt",
                  "<font><info size=\"10\"/><common lineHeight=\"12\" base=\"9\" scaleW=\"2\" scaleH=\"2\"/>"
                  "<pages><page id=\"0\" file=\"system_0.tga\"/></pages><chars>"
                  "<char id=\"65\" width=\"2\" height=\"2\" xadvance=\"8\"/>"
                  "<char id=\"32\" xadvance=\"4\"/></chars></font>");
        return true;
    }();
    (void)assets;
    FuzzFramework().resources = std::make_shared<Manager<IResource>>();
    FuzzFramework().renderer_objects.reset(CreateRendererObjectManager());
    files.Add("ui/fuzz.css", std::vector<unsigned char>(data, data + size));
    try {
        auto root = Make("root", 320, 200, "");
        auto menu = Make("menu", 0, 0, "A A");
        auto button = Make("b1", 40, 0, "AAA AA");
        auto other = Make("b2", 0, 10, "");
        root->AddChild(menu);
        menu->AddChild(button);
        menu->AddChild(other);
        menu->SetClasses("menu wide");
        button->SetClasses("big");
        button->AddState("hover");
        other->AddState("disabled");
        root->LoadStyle("ui/fuzz.css");
        for (const auto& widget : {root, menu, button, other}) {
            widget->ApplyStyle(true);
            widget->Layout();
            // Sizes run up to the largest int each: their sum is taken in 64 bits.
            volatile std::int64_t sum = std::int64_t{widget->GetWidth()} + widget->GetHeight() +
                                        widget->GetOuterWidth() + widget->GetOuterHeight(true) +
                                        widget->GetTextWidth();
            (void)sum;
        }
        menu->SetColumns(2);
        button->RemoveState("hover");
        for (const auto& widget : {root, menu, button, other}) {
            widget->ApplyStyle(false);
            widget->Layout();
        }
    } catch (const std::runtime_error&) {
        // "Error loading stylesheet ...": a sheet that does not parse leaves the widgets alone.
    }
    return 0;
}
