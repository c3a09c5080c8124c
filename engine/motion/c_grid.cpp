// Script classes Route, Navigation and Grid of core: routes are answers only, the grid is an
// entity and the scene's navigation service.
#include <boost/python.hpp>
#include "core/EntityWrapper.h"
#include "core/ScriptSystem.h"
#include "motion/Grid.h"
#include "render/IHelper.h"

namespace bp = boost::python;
using client::Grid;

namespace {

// A grid made by a script: Boost.Python hands in its Python object first.
class ScriptGrid : public Grid {
public:
    ScriptGrid(PyObject* self, const std::string& id, const bp::object& position, const bp::object& rotation,
               const bp::object& size)
        : Grid(self, id, client::ScriptArgument(position, math::Vector3(0, 0, 0)),
               client::ScriptArgument(rotation, math::Quaternion(0, 0, 0, 1)),
               client::ScriptArgument(size, math::Vector2(512, 512))) {}
};

math::Vector3 Point(IRoute& route) { return route.GetPoint(); }
math::Vector3 Destination(IRoute& route) { return route.GetDestination(); }

// Only the grid's own routes can be drawn: it reads their points.
void DrawRoute(const Grid& grid, const std::shared_ptr<IHelper>& helper, const std::shared_ptr<IRoute>& route) {
    if (auto own = std::dynamic_pointer_cast<Grid::Route>(route))
        grid.DrawRoute(helper, *own);
}

}  // namespace

void export_Grid() {
    bp::class_<IRoute, std::shared_ptr<IRoute>, boost::noncopyable> route("Route", bp::no_init);
    route.def("GotoNext", &IRoute::GotoNext)
        .add_property("length", &IRoute::GetLength)
        .add_property("point", &Point)
        .add_property("destination", &Destination);
    RegisterScriptClass("c_grid", route.ptr(), client::CoreClass);

    bp::class_<INavigation, std::shared_ptr<INavigation>, boost::noncopyable> navigation("Navigation",
                                                                                         bp::no_init);
    navigation.def("GetRoute", &INavigation::GetRoute)
        .def("DrawRoute", &DrawRoute)
        .def("IsReachable", &INavigation::IsReachable);
    RegisterScriptClass("c_grid", navigation.ptr(), client::CoreClass);

    bp::class_<Grid, std::shared_ptr<ScriptGrid>, bp::bases<client::Entity, INavigation>, boost::noncopyable>
        grid("Grid", bp::init<std::string, bp::object, bp::object, bp::object>(
                         (bp::arg("id") = "Grid#", bp::arg("position") = bp::object(),
                          bp::arg("rotation") = bp::object(), bp::arg("size") = bp::object())));
    RegisterScriptClass("c_grid", grid.ptr(), client::CoreClass);

    bp::register_ptr_to_python<std::shared_ptr<Grid>>();
    bp::implicitly_convertible<std::shared_ptr<Grid>, std::shared_ptr<client::Entity>>();
    bp::implicitly_convertible<std::shared_ptr<Grid>, std::shared_ptr<INavigation>>();
}
