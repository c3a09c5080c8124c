// Script classes of core.media: the projection kinds, the camera interface and the camera.
#include <boost/python.hpp>
#include "core/Camera.h"
#include "core/ScriptEnums.h"
#include "core/ScriptObject.h"
#include "core/ScriptSystem.h"

namespace bp = boost::python;
using client::Camera;

namespace {

// yaw defaults to None (bp::object()). ScriptArgument is given (0, 0, 1) as the fallback, the up
// direction the docstring promises when yaw is left out.
void LookAt(ICamera& camera, const math::Vector3& eye, const math::Vector3& target,
            const bp::object& yaw) {
    camera.LookAt(eye, target, client::ScriptArgument(yaw, math::Vector3(0, 0, 1)));
}

// These wrappers give the properties functions that return by value, so each read hands the script
// a new object rather than one tied to the camera's state.
rect_t Viewport(Camera& c) { return c.GetViewport(); }
point_t Offset(Camera& c) { return c.GetOffset(); }
math::Line MouseRay(Camera& c) { return c.GetMouseRay(); }

}  // namespace

void export_Camera() {
    // The enum is bound before ICamera and Camera because their proj property and constructor
    // default take and give Projection values.
    auto projection = client::ScriptEnum<ICamera::Projection>(
        "Projection", "How a camera projects: Perspective (farther is smaller) or Orthogonal (parallel).");
    projection.value("Perspective", ICamera::Perspective).value("Orthogonal", ICamera::Orthogonal);
    // The two values are also set on the current scope, so scripts can reach them without going
    // through Projection.
    bp::scope().attr("Perspective") = projection.attr("Perspective");
    bp::scope().attr("Orthogonal") = projection.attr("Orthogonal");

    // ICamera is registered before Camera, which lists it as a base. It has no_init, so scripts
    // only meet it as the face of a camera made elsewhere.
    bp::class_<ICamera, std::shared_ptr<ICamera>, boost::noncopyable> icamera(
        "ICamera", "What every camera answers: where it looks from and to, and the ray and screen point of a pixel or a point.", bp::no_init);
    icamera
        .def("LookAt", &LookAt, (bp::arg("eye"), bp::arg("target"), bp::arg("yaw") = bp::object()), "Places the camera at eye looking at target (Vector3, world units); yaw (Vector3) is the up direction, the world's up (0, 0, 1) when left out, so LookAt(eye, target) stands the camera as the default camera stands.")
        .def("GetScreenCoords", &ICamera::GetScreenCoords, "GetScreenCoords(point): where a world point (Vector3) is seen on the 1024 by 768 screen (Vector2).")
        .def("GetRay", &ICamera::GetRay, "GetRay(pixel): the line (core.geom.Line, world units) through a screen point (Point, 1024 by 768), from the near plane to the far one.")
        .add_property("proj", &ICamera::GetProjection, &ICamera::SetProjection, "The projection (Projection). Setting it keeps the fov: Orthogonal with a fov of 45 shows a view 2 x 1000 x tan(45 / 2) world units tall (about 828); a later write of fov sets the projection again from the fov's sign.")
        .add_property("eye", &ICamera::GetEye, "Where the camera is (Vector3, world units; read-only).")
        .add_property("yaw", &ICamera::GetYaw, "The up direction (Vector3; read-only).")
        .add_property("orientation", &ICamera::GetOrientation, "The camera's rotation (Quaternion; read-only).")
        .add_property("direction", &ICamera::GetDirection, "The way the camera looks (Vector3, unit length; read-only).")
        .add_property("znear", &ICamera::GetZNear, "The near plane's distance in world units (read-only here).")
        .add_property("zfar", &ICamera::GetZFar, "The far plane's distance in world units (read-only here).")
        .add_property("fov", &ICamera::GetFov, "The field of view in degrees (read-only here).")
        .add_property("width", &ICamera::GetWidth, "The screen's width: 1024 (read-only).")
        .add_property("height", &ICamera::GetHeight, "The screen's height: 768 (read-only).");
    // Recorded as a submodule class under this file's tag, like Camera below.
    RegisterScriptClass("c_camera", icamera.ptr(), client::SubmoduleClass);

    // Every constructor argument has a default, so Camera() makes a perspective camera of fov 45
    // with id "Camera#". position and rotation default to None for their keyword converters to
    // handle.
    client::ScriptClass<Camera, client::Entity, ICamera>
        camera("Camera", "A camera entity: the scene is seen through it when it is the scene's camera.", bp::init<std::string, client::PositionKeyword, client::RotationKeyword, float, ICamera::Projection>(
                             (bp::arg("id") = "Camera#", bp::arg("position") = bp::object(),
                              bp::arg("rotation") = bp::object(), bp::arg("fov") = 45.0f,
                              bp::arg("projection") = ICamera::Perspective),
                             "Makes a camera, looking along its own -z with +y up: position (Vector3, world units), rotation, fov (degrees), projection (Projection; the fov's sign decides over it: a fov above 0 makes the camera Perspective, 0 or less Orthogonal, so set proj afterwards for an orthogonal view of a positive fov). Setting target keeps that +y up, so to look at a point with z up call LookAt(eye, target)."));
    // These properties have the same names as ICamera's read-only ones. Attribute lookup finds the
    // subclass first, so on a Camera, fov, zfar and znear become writable. Worked example: fov =
    // -30 gives an orthogonal view 2 x 1000 x tan(15°), about 536 world units tall.
    camera.add_property("fov", &Camera::GetFov, &Camera::SetFov, "The vertical field of view in degrees (default 45). 0 or less makes the projection orthogonal and the view 2 x 1000 x tan(|fov| / 2) world units tall, the height the perspective view of that angle has 1000 units away: fov 0 shows nothing, so give the angle of the height wanted, negative.")
        .add_property("target", &Camera::GetTarget, &Camera::SetTarget, "Setting it turns the camera to look at the point (Vector3, world units) from where it stands, keeping its up direction; reading it gives the point one world unit ahead of the eye (eye + direction), not the point set.")
        .add_property("zfar", &Camera::GetZFar, &Camera::SetZFar, "The far plane's distance in world units; starts at 2048: nothing farther from the eye is drawn.")
        .add_property("znear", &Camera::GetZNear, &Camera::SetZNear, "The near plane's distance in world units; starts at 32.")
        .add_property("mouseray", &MouseRay, "The line through the pointer (Line, world units; read-only).")
        .add_property("viewport", &Viewport, &Camera::SetViewport, "The part of the screen drawn (Rectangle, in the 1024 by 768 screen's units).")
        .add_property("offset", &Offset, &Camera::SetOffset, "A shift of the view (Point, in the 1024 by 768 screen's units).");
    // Registered only after all its properties are added, so the record points at the finished
    // class.
    RegisterScriptClass("c_camera", camera.ptr(), client::SubmoduleClass);
}
