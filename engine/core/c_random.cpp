// Script class Random.
#include <boost/python.hpp>
#include "core/Random.h"
#include "core/ScriptSystem.h"

namespace bp = boost::python;
using client::Random;

void export_Random() {
    double (Random::*next)() = &Random::Next;
    int (Random::*below)(int) = &Random::Next;
    int (Random::*between)(int, int) = &Random::Next;
    bp::class_<Random> random("Random");
    random.def(bp::init<int>(bp::arg("seed")))
        .def("__call__", &Random::Choose)
        .def("__call__", between)
        .def("__call__", below)
        .def("__call__", next);
    RegisterScriptClass("c_random", random.ptr(), client::CoreClass);
}
