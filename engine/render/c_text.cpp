// Script class Text: text lying in the scene.
#include <boost/python.hpp>
#include "core/ScriptObject.h"
#include "core/ScriptSystem.h"
#include "foundation/strings.h"
#include "render/Text.h"

namespace bp = boost::python;
using client::Text;

namespace {

// A text given as bytes keeps them, UTF-8 or not (each byte that begins no character draws its
// own glyph); a script reads it as a str, the bytes that do not decode replaced as Python does,
// as a widget's text reads.
std::string GetText(Text& t) {
    std::string text = t.GetText();
    shared::ReplaceUndecodable(text);
    return text;
}
// A font's name is a file's: fonts/NAME.fnt.
client::FilePath GetFont(Text& t) { return {t.GetFontName()}; }
void SetFont(Text& t, const client::FilePath& name) { t.SetFontName(name); }
IOverlay::Align GetAlign(Text& t) { return t.GetAlign(); }

}  // namespace

void export_Text() {
    // The id default is the one texts have always had.
    client::ScriptClass<Text, client::Entity> text(
        "Text", "Text lying in the scene: a line or block in a bitmap font, in the entity's x-z plane (x to the right, lines going toward -z).", bp::init<std::string, client::PositionKeyword, client::RotationKeyword, client::ScaleKeyword, client::ColorKeyword, std::string, client::FilePath,
                         IOverlay::Align, float>(
                    (client::EntityKeywords("Model#"),
                     bp::arg("text") = std::string(), bp::arg("font") = std::string("system"),
                     bp::arg("align") = IOverlay::Center, bp::arg("size") = 50.0f),
                    "Makes a text: position (Vector3, world units), rotation (Quaternion, or yaw, pitch, roll in degrees), scale, color (a Color or colour text), text, font (the name of fonts/NAME.fnt; an empty name draws nothing, without a word), align (core.Align), size (the font's em in world units: a glyph of the .fnt's info size advances its xadvance / size times this, and lines lie lineHeight / size times it apart)."));
    text.add_property("text", &GetText, &Text::SetText, "The text shown; a line feed starts a new line. '~' takes the character after it as a code and neither draws: ~i italic, ~b bold (each on or off), any other character dropped, so no text draws a '~'. Every glyph takes the Text's colour: ~c and '\\x01', which colour and hide a widget's glyphs, change nothing here.")
        .add_property("font", &GetFont, &SetFont, "The font's name: fonts/NAME.fnt, its pages drawn by the materials fonts/NAME_N; an empty name draws nothing, without a word.")
        .add_property("size", &Text::GetSize, &Text::SetSize, "The em in world units (the face's info size scaled to it): lines lie lineHeight / size times it apart, so 62.5 apart for size 50 in a face whose lineHeight is 10 and size 8.")
        .add_property("align", &GetAlign, &Text::SetAlign, "Where the lines lie about the position: core.Align.Left, Right or Center.")
        .add_property("width", &Text::GetWidth, "The width of the laid-out text in world units (read-only).");
    RegisterScriptClass("c_text", text.ptr(), client::CoreClass);
}
