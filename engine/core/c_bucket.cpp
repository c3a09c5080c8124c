// Script class Bucket: the variables of Lib.vars read and written as attributes.
#include <boost/python.hpp>
#include "core/Bucket.h"
#include "core/ScriptSystem.h"

namespace bp = boost::python;
using client::Bucket;

// Scripts cannot construct a Bucket (no_init); they only receive one the engine made, held by
// shared_ptr.
void export_Bucket() {
    // IBucket must already be registered when this runs, since Boost.Python raises at class
    // creation if a listed base has no wrapper yet.
    bp::class_<Bucket, std::shared_ptr<Bucket>, bp::bases<IBucket>, boost::noncopyable> bucket(
        "Bucket", "The script variable bucket (Lib.vars): attributes kept across scenes, with handlers called when one changes.", bp::no_init);
    // Python calls __getattr__ only when normal lookup fails, so AddHandler, RemoveHandler and
    // Clear shadow any variable of the same name on reads. __setattr__ catches every assignment.
    bucket.def("__getattr__", &Bucket::GetAttribute, "bucket.NAME: the variable's value.")
        .def("__setattr__", &Bucket::SetAttribute, "bucket.NAME = value: sets the variable and calls its handlers.")
        .def("AddHandler", &Bucket::AddHandler, (bp::arg("variable"), bp::arg("handler")),
             "AddHandler(variable, handler): calls handler(sender, e) whenever that variable is set (to a new value or the same), sender the variable's name and e the new value; it runs before the value is stored, so the variable still reads the old one, and what the handler sets is then stored over: a handler that sets its own variable does not change the value (one that always sets it calls itself until Python's recursion limit, and a RecursionError is logged).")
        .def("RemoveHandler", &Bucket::RemoveHandler, (bp::arg("variable"), bp::arg("handler")),
             "RemoveHandler(variable, handler): removes such a handler.")
        .def("Clear", &Bucket::Clear, "Forgets every variable and handler.");
    // Runs once the class is complete, recorded as a core class under this file's tag.
    RegisterScriptClass("c_bucket", bucket.ptr(), client::CoreClass);
}
