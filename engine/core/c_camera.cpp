// Script classes of core.media: the projection kinds, the camera interface and the camera.
#include <boost/python.hpp>
#include "core/Camera.h"
#include "core/EntityWrapper.h"
#include "core/ScriptSystem.h"

namespace bp = boost::python;
using client::Camera;

namespace {

// A camera made by a script: Boost.Python hands in its Python object first, which the camera
// keeps as its self. Left-out vectors arrive as None.
class ScriptCamera : public Camera {
public:
    ScriptCamera(PyObject* self, const std::string& id, const bp::object& position,
                 const bp::object& rotation, float fov, Projection projection)
        : Camera(self, id, client::ScriptArgument(position, math::Vector3(0, 0, 0)),
                 client::ScriptArgument(rotation, math::Quaternion(0, 0, 0, 1)), fov, projection) {}
};

void LookAt(ICamera& camera, const math::Vector3& eye, const math::Vector3& target,
            const bp::object& yaw) {
    camera.LookAt(eye, target, client::ScriptArgument(yaw, math::Vector3(0, 0, 1)));
}

rect_t Viewport(Camera& c) { return c.GetViewport(); }
point_t Offset(Camera& c) { return c.GetOffset(); }
math::Line MouseRay(Camera& c) { return c.GetMouseRay(); }

}  // namespace

void export_Camera() {
    bp::enum_<ICamera::Projection> projection("Projection");
    projection.value("Perspective", ICamera::Perspective).value("Orthogonal", ICamera::Orthogonal);
    bp::scope().attr("Perspective") = projection.attr("Perspective");
    bp::scope().attr("Orthogonal") = projection.attr("Orthogonal");

    bp::class_<ICamera, std::shared_ptr<ICamera>, boost::noncopyable> icamera("ICamera", bp::no_init);
    icamera
        .def("LookAt", &LookAt, (bp::arg("eye"), bp::arg("target"), bp::arg("yaw") = bp::object()))
        .def("GetScreenCoords", &ICamera::GetScreenCoords)
        .def("GetRay", &ICamera::GetRay)
        .add_property("proj", &ICamera::GetProjection, &ICamera::SetProjection)
        .add_property("eye", &ICamera::GetEye)
        .add_property("yaw", &ICamera::GetYaw)
        .add_property("orientation", &ICamera::GetOrientation)
        .add_property("direction", &ICamera::GetDirection)
        .add_property("znear", &ICamera::GetZNear)
        .add_property("zfar", &ICamera::GetZFar)
        .add_property("fov", &ICamera::GetFov)
        .add_property("width", &ICamera::GetWidth)
        .add_property("height", &ICamera::GetHeight);
    RegisterScriptClass("c_camera", icamera.ptr(), client::SubmoduleClass);

    bp::class_<Camera, std::shared_ptr<ScriptCamera>, bp::bases<client::Entity, ICamera>,
               boost::noncopyable>
        camera("Camera", bp::init<std::string, bp::object, bp::object, float, ICamera::Projection>(
                             (bp::arg("id") = "Camera#", bp::arg("position") = bp::object(),
                              bp::arg("rotation") = bp::object(), bp::arg("fov") = 45.0f,
                              bp::arg("projection") = ICamera::Perspective)));
    camera.add_property("fov", &Camera::GetFov, &Camera::SetFov)
        .add_property("target", &Camera::GetTarget, &Camera::SetTarget)
        .add_property("zfar", &Camera::GetZFar, &Camera::SetZFar)
        .add_property("znear", &Camera::GetZNear, &Camera::SetZNear)
        .add_property("mouseray", &MouseRay)
        .add_property("viewport", &Viewport, &Camera::SetViewport)
        .add_property("offset", &Offset, &Camera::SetOffset);
    RegisterScriptClass("c_camera", camera.ptr(), client::SubmoduleClass);

    bp::register_ptr_to_python<std::shared_ptr<Camera>>();
    bp::implicitly_convertible<std::shared_ptr<Camera>, std::shared_ptr<ICamera>>();
}
