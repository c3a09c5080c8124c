// Script class Text: text lying in the scene.
#include <boost/python.hpp>
#include "core/EntityWrapper.h"
#include "core/ScriptSystem.h"
#include "render/Text.h"

namespace bp = boost::python;
using client::Text;

namespace {

class ScriptText : public Text {
public:
    ScriptText(PyObject* self, const std::string& id, const bp::object& position, const bp::object& rotation,
               const bp::object& scale, const bp::object& color, const std::string& text, const std::string& font,
               IOverlay::Align align, float size)
        : Text(self, id, client::ScriptArgument(position, math::Vector3(0, 0, 0)),
               client::ScriptArgument(rotation, math::Quaternion(0, 0, 0, 1)),
               client::ScriptArgument(scale, math::Vector3(1, 1, 1)), client::ScriptArgument(color, math::Color()),
               text, font, align, size) {}
};

std::string GetText(Text& t) { return t.GetText(); }
std::string GetFont(Text& t) { return t.GetFontName(); }
IOverlay::Align GetAlign(Text& t) { return t.GetAlign(); }

}  // namespace

void export_Text() {
    // The id default is the one texts have always had.
    bp::class_<Text, std::shared_ptr<ScriptText>, bp::bases<client::Entity>, boost::noncopyable> text(
        "Text", "Text lying in the scene: a line or block in a bitmap font, in the entity's x-z plane (x to the right, lines going toward -z).", bp::init<std::string, bp::object, bp::object, bp::object, bp::object, std::string, std::string,
                         IOverlay::Align, float>(
                    (bp::arg("id") = "Model#", bp::arg("position") = bp::object(), bp::arg("rotation") = bp::object(),
                     bp::arg("scale") = bp::object(), bp::arg("color") = bp::object(),
                     bp::arg("text") = std::string(), bp::arg("font") = std::string("system"),
                     bp::arg("align") = IOverlay::Center, bp::arg("size") = 50.0f),
                    "Makes a text: position (Vector3, world units), rotation (Quaternion, or yaw, pitch, roll in degrees), scale, color (Color or 0xAARRGGBB), text, font (the name of fonts/NAME.fnt), align (core.Align), size (the line height in world units)."));
    text.add_property("text", &GetText, &Text::SetText, "The text shown; a line feed starts a new line.")
        .add_property("font", &GetFont, &Text::SetFontName, "The font's name: fonts/NAME.fnt, its pages drawn by the materials fonts/NAME_N.")
        .add_property("size", &Text::GetSize, &Text::SetSize, "The height of a line in world units.")
        .add_property("align", &GetAlign, &Text::SetAlign, "Where the lines lie about the position: core.Align.Left, Right or Center.")
        .add_property("width", &Text::GetWidth, "The width of the laid-out text in world units (read-only).");
    RegisterScriptClass("c_text", text.ptr(), client::CoreClass);

    bp::register_ptr_to_python<std::shared_ptr<Text>>();
    bp::implicitly_convertible<std::shared_ptr<ScriptText>, std::shared_ptr<client::Entity>>();
}
