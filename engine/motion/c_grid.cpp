// Script classes Route, Navigation and Grid of core: routes are answers only, the grid is an
// entity and the scene's navigation service.
#include <boost/python.hpp>
#include "core/ScriptObject.h"
#include "core/ScriptSystem.h"
#include "motion/Grid.h"
#include "render/IHelper.h"

namespace bp = boost::python;
using client::Grid;

namespace {

// Bound into GridSizeKeyword below, the size keyword of the Grid constructor, whose docstring
// gives 512 by 512 world units as the default size.
math::Vector2 GridSize() { return math::Vector2(512, 512); }
using GridSizeKeyword = client::Keyword<math::Vector2, &GridSize>;

// Free getters over IRoute that return copies of the vectors; add_property exposes them as the
// read-only point and destination.
math::Vector3 Point(IRoute& route) { return route.GetPoint(); }
math::Vector3 Destination(IRoute& route) { return route.GetDestination(); }

// Only the grid's own routes can be drawn: it reads their points.
void DrawRoute(const Grid& grid, const std::shared_ptr<IHelper>& helper, const std::shared_ptr<IRoute>& route) {
    // A null route, or one made by another navigation, fails the cast and is silently skipped;
    // only a Grid::Route carries the points that grid.DrawRoute reads.
    if (auto own = std::dynamic_pointer_cast<Grid::Route>(route))
        grid.DrawRoute(helper, *own);
}

}  // namespace

void export_Grid() {
    // Routes are held by shared_ptr and have no_init: a script can't construct one, only receive
    // one from GetRoute and pass it back, for instance to DrawRoute.
    bp::class_<IRoute, std::shared_ptr<IRoute>, boost::noncopyable> route(
        "Route", "A route found on a navigation: a list of points walked one at a time.", bp::no_init);
    route.def("GotoNext", &IRoute::GotoNext, "Drops the current point; False, dropping nothing, when it is the last one.")
        .add_property("length", &IRoute::GetLength, "The sum of the distances between its points, in world units (read-only).")
        .add_property("point", &Point, "The next point to reach (Vector3, world units; read-only).")
        .add_property("destination", &Destination, "The last point (Vector3, world units; read-only).");
    RegisterScriptClass("c_grid", route.ptr(), client::CoreClass);

    bp::class_<INavigation, std::shared_ptr<INavigation>, boost::noncopyable> navigation(
        "Navigation", "The route finder of a scene (a Grid is one).",
                                                                                         bp::no_init);
    // DrawRoute is declared on Navigation, but its first parameter, which Boost.Python fills with
    // self, is a const Grid&, so the method needs the script object to be a Grid.
    navigation.def("GetRoute", &INavigation::GetRoute, "GetRoute(start, end, search): a Route between two points (Vector3): with search, round the obstacles (None when none leads there); without, the straight line.")
        .def("DrawRoute", &DrawRoute, "DrawRoute(helper, route): draws a route of this grid with a debug Helper; a script has none to give (see Helper), and with None it draws nothing.")
        .def("IsReachable", &INavigation::IsReachable, "IsReachable(point): whether a route can end at the point (Vector3).");
    RegisterScriptClass("c_grid", navigation.ptr(), client::CoreClass);

    // Exported after Navigation, which it names as a base through INavigation. The id defaults to
    // "Grid#" and the other keywords to None, so an omitted size falls to GridSizeKeyword and its
    // GridSize.
    client::ScriptClass<Grid, client::Entity, INavigation>
        grid("Grid", "A navigation grid lying over the scene's floor: the routes of path followers go round the boxes of entities whose noclip is cleared.", bp::init<std::string, client::PositionKeyword, client::RotationKeyword, GridSizeKeyword>(
                         (bp::arg("id") = "Grid#", bp::arg("position") = bp::object(),
                          bp::arg("rotation") = bp::object(), bp::arg("size") = bp::object()),
                         "Makes a grid: position (Vector3, its corner, world units), rotation, size (Vector2, world units, default 512 by 512)."));
    RegisterScriptClass("c_grid", grid.ptr(), client::CoreClass);
}
