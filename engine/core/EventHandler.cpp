/*
 * Compiles handler text given by a script into a function stored in the script object's own
 * dictionary, then adds it as a bound method to the object's Event attribute named `name`. Reading
 * that attribute first decides whether it is already an Event and which parameters the handler
 * gets; any other attribute is replaced with a new Event. The code runs with only builtins and the
 * core module as globals.
 */
#include "core/EventHandler.h"
#include <boost/python.hpp>
#include <algorithm>
#include "core/Event.h"
#include "core/ScriptSystem.h"

namespace bp = boost::python;

namespace client {

void CompileEventHandler(PyObject* self, const std::string& name, const std::string& code, const std::string& file,
                         bool sender_and_e, int start) {
    bp::object object(bp::handle<>(bp::borrowed(self)));
    bp::object instance_dict = object.attr("__dict__");
    bp::dict globals;
    globals["__builtins__"] = bp::import("builtins");
    globals["core"] = bp::import("core");

    // An attribute that cannot be read (a property that raises) is no event, and is given one;
    // but what reading it raised that is no Exception (an interrupt) goes on.
    bool is_event = false;
    if (PyObject* attribute = PyObject_GetAttrString(self, name.c_str())) {
        // The test is by type name, so any type named "Event" counts.
        is_event = std::string(Py_TYPE(attribute)->tp_name) == "Event";
        Py_DECREF(attribute);
    } else if (!ClearScriptError()) {
        bp::throw_error_already_set();
    }

    std::string source;
    if (!code.empty()) {
        source = "def " + name +
                 (sender_and_e && is_event ? "_Callee(self, sender, e):\n" : "_Callee(self, **kwargs):\n") + code;
        // Carriage returns are dropped so that text with CRLF line ends compiles.
        source.erase(std::remove(source.begin(), source.end(), '\r'), source.end());
    }
    if (!is_event)
        object.attr(name.c_str()) = bp::object(Event());
    if (!code.empty()) {
        bp::object compiled(bp::handle<>(Py_CompileStringFlags(source.c_str(), file.c_str(), start, nullptr)));
        // The object's dictionary serves as locals, so the def stores the function on the object
        // itself, where the next line finds it.
        bp::handle<> ran(PyEval_EvalCode(compiled.ptr(), globals.ptr(), instance_dict.ptr()));
        bp::object function = object.attr((name + "_Callee").c_str());
        bp::object method(bp::handle<>(PyMethod_New(function.ptr(), self)));
        bp::object event = object.attr(name.c_str());
        event += method;
        // Stored back because an in-place add may return a new object rather than change the
        // event.
        object.attr(name.c_str()) = event;
    }
}

}  // namespace client
