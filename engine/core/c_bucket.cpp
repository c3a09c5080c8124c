// Script class Bucket: the variables of Lib.vars read and written as attributes.
#include <boost/python.hpp>
#include "core/Bucket.h"
#include "core/ScriptSystem.h"

namespace bp = boost::python;
using client::Bucket;

void export_Bucket() {
    bp::class_<Bucket, std::shared_ptr<Bucket>, bp::bases<IBucket>, boost::noncopyable> bucket(
        "Bucket", bp::no_init);
    bucket.def("__getattr__", &Bucket::GetAttribute)
        .def("__setattr__", &Bucket::SetAttribute)
        .def("AddHandler", &Bucket::AddHandler, (bp::arg("variable"), bp::arg("handler")))
        .def("RemoveHandler", &Bucket::RemoveHandler, (bp::arg("variable"), bp::arg("handler")))
        .def("Clear", &Bucket::Clear);
    RegisterScriptClass("c_bucket", bucket.ptr(), client::CoreClass);
}
