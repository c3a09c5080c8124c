// Handlers that scripts give as text (AddEventHandler, time handlers), compiled into an event of
// the script object of an entity or a widget.
#pragma once
#include <Python.h>
#include <string>

namespace client {

// Makes the attribute `name` of the script object `self` an Event when it is not one already
// and, when `code` is given, compiles it as the function "<name>_Callee" in the object's own
// dictionary and adds it to that event as a method of the object. The handler takes
// (self, sender, e) when `sender_and_e` is set and the attribute already was an event, and
// (self, **kwargs) otherwise. `start` is the compile mode (Py_file_input, Py_single_input) and
// `file` the name the code has in tracebacks. A Python error raises error_already_set, before
// the event is touched when the code does not compile.
void CompileEventHandler(PyObject* self, const std::string& name, const std::string& code, const std::string& file,
                         bool sender_and_e, int start);

}  // namespace client
