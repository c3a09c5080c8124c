#include "motion/ControllerTarget.h"

namespace bp = boost::python;

namespace client::controller {

// Turns the target into a script object: the live entity first, else the live widget, reusing the
// widget's own script object when it has one, else None.
bp::object ControllerTarget::ToPython() const {
    if (std::shared_ptr<Entity> e = entity.lock())
        return Entity::ToPython(e.get());
    if (std::shared_ptr<Widget> w = widget.lock()) {
        if (PyObject* self = w->GetPyObject())
            return bp::object(bp::handle<>(bp::borrowed(self)));
        return bp::object(w);
    }
    return bp::object();
}

}  // namespace client::controller
