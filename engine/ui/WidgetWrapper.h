// The engine object behind every core.Widget a script makes (and behind the script's own
// subclasses of it). It remembers its Python object, so the engine hands back that same object
// wherever it returns or passes the widget, and its class name is the script class's, which
// is what style selectors match ("Button" for a subclass named Button).
#pragma once
#include <boost/python.hpp>
#include "core/PyTree.h"
#include "ui/Widget.h"

namespace client {

class Widget_ClassWrapper : public Widget, public IWrapper {
public:
    // Boost.Python hands the new Python object in first; it owns this widget. A sheet that
    // fails to load raises out of the constructor, so the script gets no half-made widget.
    Widget_ClassWrapper(PyObject* self, const std::string& id, const boost::python::object& position,
                        float width, float height, float rotation, const std::string& text,
                        const boost::python::object& image, const std::string& stylefilename,
                        const std::string& classes);

    PyObject* GetPyObject() const override { return self; }
    std::string GetClassName() const override { return Py_TYPE(self)->tp_name; }
    std::shared_ptr<Widget> SharedFromThis() override { return FromPython(self); }
    std::shared_ptr<const Widget> SharedFromThisConst() const override { return FromPython(self); }

    static std::shared_ptr<Widget> FromPython(PyObject* self);

private:
    PyObject* self;
};

}  // namespace client
