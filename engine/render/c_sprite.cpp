// Script class Sprite, with its nested InnerSpace and FrameInfo and the enums Flag and Align.
#include <boost/python.hpp>
#include "core/EventBinding.h"
#include "core/ScriptEnums.h"
#include "core/ScriptObject.h"
#include "core/ScriptSystem.h"
#include "render/Sprite.h"

namespace bp = boost::python;
using client::Sprite;

namespace {

// Left out, a sprite has its natural size and shows the whole picture.
math::Vector2 NaturalSize() { return math::Vector2(1, 1); }
// Slice default 0, 0: no angular cut, so the whole picture is shown.
math::Vector2 WholeSlice() { return math::Vector2(0, 0); }
using SizeKeyword = client::Keyword<math::Vector2, &NaturalSize>;
using SliceKeyword = client::Keyword<math::Vector2, &WholeSlice>;

// Exposes SetAnimation as a plain setter taking the name by const reference, for the animation
// property.
void SetAnimation(Sprite& s, const std::string& name) { s.SetAnimation(name); }
// Goes through GetSize rather than a field, so the natural size is reported while both parts are
// at most 1 (the 1, 1 default included).
math::Vector2 GetSize(Sprite& s) { return s.GetSize(); }
// slice, innerspace, active_rect and align are plain fields read and written through these pairs
// by value. A script gets a new object rather than a view, so sprite.slice.x = 10 leaves the
// sprite unchanged.
math::Vector2 GetSlice(Sprite& s) { return s.slice; }
void SetSlice(Sprite& s, const math::Vector2& v) { s.slice = v; }
// Returning a copy here is what makes editing a field of sprite.innerspace in place have no
// effect.
Sprite::InnerSpace GetInnerSpace(Sprite& s) { return s.innerspace; }
void SetInnerSpace(Sprite& s, const Sprite::InnerSpace& v) { s.innerspace = v; }
math::Box2 GetActiveRect(Sprite& s) { return s.active_rect; }
void SetActiveRect(Sprite& s, const math::Box2& v) { s.active_rect = v; }
Sprite::Align GetAlign(Sprite& s) { return s.align; }
void SetAlign(Sprite& s, Sprite::Align v) { s.align = v; }
// Rate is written straight into the field but read back through Sprite::GetRate.
void SetRate(Sprite& s, float v) { s.rate = v; }
// Wraps the source name in the same FilePath type the constructor takes for source.
client::FilePath GetSource(Sprite& s) { return {s.GetSource()}; }

}  // namespace

// The order is needed. The class is declared first without a constructor, its nested types and
// enums are exported inside its scope, and only then is the constructor added. The constructor's
// align default Sprite::Camera is turned into a Python object when the keyword list is built,
// which needs the Align enum already exported.
void export_Sprite() {
    // no_init leaves the constructor to sprite.Init further down.
    client::ScriptClass<Sprite, client::Entity> sprite(
        "Sprite", "A flat picture facing the camera: a frame of a sprite file's animation, or the whole texture of its material.",
        bp::no_init);
    {
        // While inside lives, every class and enum made below becomes an attribute of Sprite
        // (Sprite.InnerSpace, Sprite.Flag, Sprite.Align). The block closes it before Sprite's own
        // members are defined.
        bp::scope inside(sprite);
        // InnerSpace fields are read and written in place, but scripts only get an InnerSpace
        // through the copying getter above.
        bp::class_<Sprite::InnerSpace> innerspace("InnerSpace", "The two axes in which a sprite's slice angles are measured.");
        innerspace.def_readwrite("x", &Sprite::InnerSpace::x, "The axis of angle 0 (Vector2, default 1, 0).")
            .def_readwrite("y", &Sprite::InnerSpace::y, "The axis of angle 90 (Vector2, default 0, 1).")
            .def_readwrite("angle", &Sprite::InnerSpace::angle, "An angle in degrees, stored for scripts; drawing does not use it.");
        // Nested types go under the same module name, c_sprite, as Sprite.
        RegisterScriptClass("c_sprite", innerspace.ptr(), client::NestedClass);

        // FrameInfo is the type GetFrameInfo hands back for one frame of an animation.
        bp::class_<Sprite::frame_info_t> info("FrameInfo", "Where one frame of a sprite file lies: its rectangle and its texture rectangle.");
        // rect is in pixels of the untrimmed frame and pack is in texture coordinates, so the two
        // use different units.
        info.def_readwrite("rect", &Sprite::frame_info_t::rect, "The part of the untrimmed frame shown (Rectangle, pixels of the frame).")
            .def_readwrite("pack", &Sprite::frame_info_t::pack, "The frame's rectangle in the texture (Box2, texture coordinates 0 to 1).");
        // Registered as a nested class like InnerSpace.
        RegisterScriptClass("c_sprite", info.ptr(), client::NestedClass);

        // "None" cannot be written as an attribute in Python 3: scripts reach it with getattr.
        client::ScriptEnum<Sprite::SpriteFlag>("Flag", "Bits of a sprite's flags: NonFixed sizes it in world units instead of screen pixels, LShape bends it onto the ground at its foot line, IgnoreOffset leaves its sort depth to the scene.")
            .value("None", Sprite::None)
            .value("NonFixed", Sprite::NonFixed)
            .value("LShape", Sprite::LShape)
            .value("Linear", Sprite::Linear)
            .value("IgnoreOffset", Sprite::IgnoreOffset)
            .value("NoDepth", Sprite::NoDepth)
            .value("AddAlpha", Sprite::AddAlpha);
        // Sprite's own Align, reached as Sprite.Align, is a different enum from the overlay's
        // Align that Text uses.
        client::ScriptEnum<Sprite::Align>("Align", "How a sprite faces: Camera (towards the camera) or flattened onto the plane across the world axis AxisX, AxisY or AxisZ.")
            .value("Camera", Sprite::Camera)
            .value("AxisX", Sprite::AxisX)
            .value("AxisY", Sprite::AxisY)
            .value("AxisZ", Sprite::AxisZ);
    }

    // The align default is one of the sprite's own enums, declared above.
    sprite.Init(bp::init<std::string, client::PositionKeyword, client::ScaleKeyword, client::ColorKeyword,
                         SizeKeyword, client::FilePath, int, int, SliceKeyword, float, Sprite::Align, std::string>(
        (bp::arg("id") = "Sprite#", bp::arg("position") = bp::object(), bp::arg("scale") = bp::object(),
         bp::arg("color") = bp::object(), bp::arg("size") = bp::object(), bp::arg("source") = std::string(),
         bp::arg("flags") = 0, bp::arg("frame") = 0, bp::arg("slice") = bp::object(), bp::arg("offset") = 0.0f,
         bp::arg("align") = Sprite::Camera, bp::arg("animation") = std::string()),
        "Makes a sprite: position (Vector3, world units), scale, color (a Color or colour text), size (Vector2 in screen pixels, or world units with Flag.NonFixed; 1, 1 is the natural size), source (a sprite file: .spr or a .tga with its description; its material is the name without the extension; required: without one, '' included, \"File NAME is not found\" is logged and RuntimeError 'Error loading material NAME.' raised), flags (Flag bits, read here only: the property flags is Object's free number, which drawing never reads, so a sprite made without Flag.NonFixed cannot be given it later), frame, slice (start and end angle in degrees), offset (world units toward the camera), align (Sprite.Align), animation (a name in the file)."));

    // PlayAnimation's bool result reaches the script directly: False when the file has no
    // animation of that name.
    sprite.def("PlayAnimation", &Sprite::PlayAnimation, "Plays the animation of that name once, then goes back to the current one from its first frame, but at the played animation's rate, which it keeps (set rate, or animation, again for its own); the AnimationFinished that ends the played animation fires while it is still current (animation names it, frame reads the number reached, at least its frame count). False when the file has no such animation.")
        .def("GetFrameInfo", &Sprite::GetFrameInfo, "The FrameInfo of frame index of the named animation; all zero when there is none.")
        .add_property("source", &GetSource, "The sprite file's name (read-only).")
        .add_property("size", &GetSize, &Sprite::SetSize, "The size (Vector2): screen pixels, or world units with Flag.NonFixed; reads the natural size while both parts are at most 1.")
        .add_property("frame", &Sprite::GetFrame, &Sprite::SetFrame, "The frame, counted from 0 in the current animation. The frame shown is this number wrapped round the animation's frame count; the number read back is the one set (1000 on a five-frame sheet shows frame 0 and reads 1000).")
        .add_property("rate", &Sprite::GetRate, &SetRate, "The animation speed in frames per second; 0 stands still.")
        .def_readwrite("pause", &Sprite::pause, "True holds the animation on its frame.")
        .add_property("count", &Sprite::GetCount, "The number of frames of the current animation; 1 when there is none (read-only).")
        .add_property("animation", &Sprite::GetAnimationName, &SetAnimation, "The current animation's name; setting a name the file has starts it from its first frame at its own rate.")
        .add_property("slice", &GetSlice, &SetSlice, "The angular slice shown: start and end angle in degrees (Vector2); 0, 0 shows the whole picture.")
        .add_property("innerspace", &GetInnerSpace, &SetInnerSpace, "The axes the slice angles are measured in (Sprite.InnerSpace). Reading it gives a copy: setting a field of that copy (sprite.innerspace.angle = 45) changes nothing; change the copy and set it back (space = sprite.innerspace; space.angle = 45; sprite.innerspace = space).")
        .def_readwrite("offset", &Sprite::offset, "How far the sprite is pushed toward the camera, in world units.")
        .add_property("align", &GetAlign, &SetAlign, "How the sprite faces (Sprite.Align).")
        .add_property("active_rect", &GetActiveRect, &SetActiveRect, "The horizontal part of the picture shown (Box2, 0 to 1 across the frame).")
        .def_readwrite("alphareference", &Sprite::alphareference, "A number kept for scripts (default 1); drawing does not use it.");
    // Binds the Sprite::AnimationFinished member as the script event of that name, so scripts can
    // attach handlers to it.
    client::DefEvent(sprite, "AnimationFinished", &Sprite::AnimationFinished,
                    "Fires each time the animation shown passes its last frame: at every wrap of a looping animation, and at the end of one started by PlayAnimation (which then goes back to the one before); handlers take no arguments.");
    // Registered last, once its constructor, members and event are all in place.
    RegisterScriptClass("c_sprite", sprite.ptr(), client::CoreClass);
}
