// Script class Effect: a flip-book mesh effect played from an effect file.
#include <boost/python.hpp>
#include "core/CoreModule.h"
#include "core/EntityWrapper.h"
#include "core/ScriptSystem.h"
#include "render/Effect.h"

namespace bp = boost::python;
using client::Effect;
using client::Entity;
using client::ScriptArgument;

namespace {

std::shared_ptr<Effect> MakeEffect(const std::string& id, const bp::object& position, const bp::object& rotation,
                                   const bp::object& scale, const bp::object& color, const std::string& source) {
    return std::make_shared<Effect>(id, ScriptArgument(position, math::Vector3(0, 0, 0)),
                                    ScriptArgument(rotation, math::Quaternion(0, 0, 0, 1)),
                                    ScriptArgument(scale, math::Vector3(1, 1, 1)),
                                    ScriptArgument(color, math::Color()), source);
}

}  // namespace

void export_Effect() {
    bp::class_<Effect, std::shared_ptr<Effect>, bp::bases<Entity>, boost::noncopyable> effect(
        "Effect", "A flip-book mesh effect played from an effect file (.efc, tools/assets/effectfile.py).", bp::no_init);
    effect
        .def("__init__", bp::make_constructor(&MakeEffect, bp::default_call_policies(),
                                              (bp::arg("id") = "Effect#", bp::arg("position") = bp::object(),
                                               bp::arg("rotation") = bp::object(), bp::arg("scale") = bp::object(),
                                               bp::arg("color") = bp::object(), bp::arg("source") = "none")),
             "Makes an effect: position (Vector3, world units), rotation, scale, color, source (the .efc file name).")
        .add_property("source", &Effect::GetSource, &Effect::SetSource, "The effect file (.efc) played; setting it loads that file.")
        .def_readwrite("paused", &Effect::paused, "True while the effect stands still; False plays it.")
        .def_readwrite("frame", &Effect::frame, "The frame shown, a number of frames that grows while playing (fractions blend two frames).")
        .def_readwrite("destroy_when_finished", &Effect::destroy_when_finished, "Whether the effect removes itself once played to its end.");
    RegisterScriptClass("c_effect", effect.ptr(), client::CoreClass);
    bp::implicitly_convertible<std::shared_ptr<Effect>, std::shared_ptr<Entity>>();
}
