// The debug helper as scripts see it. The scene hands its helper to the engine's own debug hooks
// only, so no script ever holds one; the class is there for the signatures that name it.
#include <boost/python.hpp>
#include "core/ScriptSystem.h"
#include "foundation/math/Math.h"
#include "render/IHelper.h"

namespace bp = boost::python;

namespace {

void Line(IHelper& helper, const math::Vector3& a, const math::Vector3& b,
          const math::Color& color, bp::object matrix) {
    if (matrix.is_none()) {
        helper.Line(a, b, color, nullptr);
        return;
    }
    const math::Matrix m = bp::extract<math::Matrix>(matrix);
    helper.Line(a, b, color, &m);
}

}  // namespace

void export_Helper() {
    bp::class_<IHelper, std::shared_ptr<IHelper>, boost::noncopyable> helper(
        "Helper", "The debug line drawer of the engine's own outlines (set debug 1): a script cannot make one, and nothing hands one to a script, so a script never holds one (Grid.DrawRoute takes None and draws nothing).",
        bp::no_init);
    helper.def("Line", &Line,
               (bp::arg("a"), bp::arg("b"), bp::arg("color"), bp::arg("matrix") = bp::object()),
               "Draws a line from a to b (Vector3, world units) in color (a Color or colour text) this frame, through matrix when given.");
    RegisterScriptClass("c_helper", helper.ptr(), client::CoreClass);
}
