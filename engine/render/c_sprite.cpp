// Script class Sprite, with its nested InnerSpace and FrameInfo and the enums Flag and Align.
#include <boost/python.hpp>
#include "core/EntityWrapper.h"
#include "core/EventBinding.h"
#include "core/ScriptSystem.h"
#include "render/Sprite.h"

namespace bp = boost::python;
using client::Sprite;

namespace {

// A sprite made by a script: Boost.Python hands in its Python object first. Left-out vectors
// and the colour arrive as None.
class ScriptSprite : public Sprite {
public:
    ScriptSprite(PyObject* self, const std::string& id, const bp::object& position, const bp::object& scale,
                 const bp::object& color, const bp::object& size, const std::string& source, int flags,
                 int frame, const bp::object& slice, float offset, Sprite::Align align,
                 const std::string& animation)
        : Sprite(self, id, client::ScriptArgument(position, math::Vector3(0, 0, 0)),
                 client::ScriptArgument(scale, math::Vector3(1, 1, 1)),
                 client::ScriptArgument(color, math::Color()), client::ScriptArgument(size, math::Vector2(1, 1)),
                 source, flags, frame, client::ScriptArgument(slice, math::Vector2(0, 0)), offset, align,
                 animation) {}
};

void SetAnimation(Sprite& s, const std::string& name) { s.SetAnimation(name); }
math::Vector2 GetSize(Sprite& s) { return s.GetSize(); }
math::Vector2 GetSlice(Sprite& s) { return s.slice; }
void SetSlice(Sprite& s, const math::Vector2& v) { s.slice = v; }
Sprite::InnerSpace GetInnerSpace(Sprite& s) { return s.innerspace; }
void SetInnerSpace(Sprite& s, const Sprite::InnerSpace& v) { s.innerspace = v; }
math::Box2 GetActiveRect(Sprite& s) { return s.active_rect; }
void SetActiveRect(Sprite& s, const math::Box2& v) { s.active_rect = v; }
Sprite::Align GetAlign(Sprite& s) { return s.align; }
void SetAlign(Sprite& s, Sprite::Align v) { s.align = v; }
void SetRate(Sprite& s, float v) { s.rate = v; }

}  // namespace

void export_Sprite() {
    bp::class_<Sprite, std::shared_ptr<ScriptSprite>, bp::bases<client::Entity>, boost::noncopyable> sprite(
        "Sprite", bp::no_init);
    {
        bp::scope inside(sprite);
        bp::class_<Sprite::InnerSpace> innerspace("InnerSpace");
        innerspace.def_readwrite("x", &Sprite::InnerSpace::x)
            .def_readwrite("y", &Sprite::InnerSpace::y)
            .def_readwrite("angle", &Sprite::InnerSpace::angle);
        RegisterScriptClass("c_sprite", innerspace.ptr(), client::NestedClass);

        bp::class_<Sprite::frame_info_t> info("FrameInfo");
        info.def_readwrite("rect", &Sprite::frame_info_t::rect).def_readwrite("pack", &Sprite::frame_info_t::pack);
        RegisterScriptClass("c_sprite", info.ptr(), client::NestedClass);

        // "None" cannot be written as an attribute in Python 3: scripts reach it with getattr.
        bp::enum_<Sprite::SpriteFlag>("Flag")
            .value("None", Sprite::None)
            .value("NonFixed", Sprite::NonFixed)
            .value("LShape", Sprite::LShape)
            .value("Linear", Sprite::Linear)
            .value("IgnoreOffset", Sprite::IgnoreOffset)
            .value("NoDepth", Sprite::NoDepth)
            .value("AddAlpha", Sprite::AddAlpha);
        bp::enum_<Sprite::Align>("Align")
            .value("Camera", Sprite::Camera)
            .value("AxisX", Sprite::AxisX)
            .value("AxisY", Sprite::AxisY)
            .value("AxisZ", Sprite::AxisZ);
    }

    sprite.def(bp::init<std::string, bp::object, bp::object, bp::object, bp::object, std::string, int, int,
                        bp::object, float, Sprite::Align, std::string>(
        (bp::arg("id") = "Sprite#", bp::arg("position") = bp::object(), bp::arg("scale") = bp::object(),
         bp::arg("color") = bp::object(), bp::arg("size") = bp::object(), bp::arg("source") = std::string(),
         bp::arg("flags") = 0, bp::arg("frame") = 0, bp::arg("slice") = bp::object(), bp::arg("offset") = 0.0f,
         bp::arg("align") = Sprite::Camera, bp::arg("animation") = std::string())));

    sprite.def("PlayAnimation", &Sprite::PlayAnimation)
        .def("GetFrameInfo", &Sprite::GetFrameInfo)
        .add_property("source", bp::make_function(&Sprite::GetSource, bp::return_value_policy<bp::copy_const_reference>()))
        .add_property("size", &GetSize, &Sprite::SetSize)
        .add_property("frame", &Sprite::GetFrame, &Sprite::SetFrame)
        .add_property("rate", &Sprite::GetRate, &SetRate)
        .def_readwrite("pause", &Sprite::pause)
        .add_property("count", &Sprite::GetCount)
        .add_property("animation", &Sprite::GetAnimationName, &SetAnimation)
        .add_property("slice", &GetSlice, &SetSlice)
        .add_property("innerspace", &GetInnerSpace, &SetInnerSpace)
        .def_readwrite("offset", &Sprite::offset)
        .add_property("align", &GetAlign, &SetAlign)
        .add_property("active_rect", &GetActiveRect, &SetActiveRect)
        .def_readwrite("alphareference", &Sprite::alphareference);
    client::DefEvent(sprite, "AnimationFinished", &Sprite::AnimationFinished);
    RegisterScriptClass("c_sprite", sprite.ptr(), client::CoreClass);

    bp::register_ptr_to_python<std::shared_ptr<Sprite>>();
    bp::implicitly_convertible<std::shared_ptr<ScriptSprite>, std::shared_ptr<client::Entity>>();
}
