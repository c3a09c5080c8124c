// Script class Effect: a flip-book mesh effect played from an effect file.
#include <boost/python.hpp>
#include "core/CoreModule.h"
#include "core/ScriptObject.h"
#include "core/ScriptSystem.h"
#include "render/Effect.h"

namespace bp = boost::python;
using client::Effect;
using client::Entity;

namespace {
// The getter wraps the effect's name in a FilePath, so the property reads back with the same type
// its setter takes.
client::FilePath GetSource(Effect& effect) { return {effect.GetSource()}; }
void SetSource(Effect& effect, const client::FilePath& source) { effect.SetSource(source); }
}  // namespace

void export_Effect() {
    // After the EntityKeywords (id, position, rotation, scale, color), source is the last
    // positional argument; bp::init lists the C++ types in that same order.
    client::ScriptClass<Effect, Entity> effect(
        "Effect", "A flip-book mesh effect played from an effect file (.efc, tools/assets/effectfile.py).",
        bp::init<std::string, client::PositionKeyword, client::RotationKeyword, client::ScaleKeyword, client::ColorKeyword, client::FilePath>(
            (client::EntityKeywords("Effect#"), bp::arg("source") = "none"),
            "Makes an effect: position (Vector3, world units), rotation, scale, color, source (the .efc file name; the default 'none' loads no file, and source then reads ''). A missing file draws nothing and logs nothing; a file that is not a block file (a text, an XML file such as a font) or is cut short raises RuntimeError 'Corrupt block file NAME'; a block file of another kind (another root than EFCT) logs 'NAME is not an effect file' and the effect draws nothing; and a material the file names that is not found raises RuntimeError 'Error loading material textures/NAME.'."));
    // paused, frame and destroy_when_finished are bound straight to Effect's fields: a script's
    // write changes the field with no call into Effect, so it counts from the next time the effect
    // reads that field.
    effect.add_property("source", &GetSource, &SetSource, "The effect file (.efc) played; setting it loads that file.")
        .def_readwrite("paused", &Effect::paused, "True while the effect stands still; False plays it.")
        .def_readwrite("frame", &Effect::frame, "The frame shown, a number of frames that grows while playing (fractions blend two frames).")
        .def_readwrite("destroy_when_finished", &Effect::destroy_when_finished, "Whether the effect removes itself once it reaches its last frame (default True: it plays once); False loops it.");
    // The class is registered as c_effect with the core classes only once all its members are
    // defined.
    RegisterScriptClass("c_effect", effect.ptr(), client::CoreClass);
}
