// Script class Random.
#include <boost/python.hpp>
#include "core/Random.h"
#include "core/ScriptSystem.h"

namespace bp = boost::python;
using client::Random;

void export_Random() {
    // The three Next overloads are picked out by these typed member pointers, because
    // &Random::Next alone is ambiguous.
    double (Random::*next)() = &Random::Next;
    int (Random::*below)(int) = &Random::Next;
    int (Random::*between)(int, int) = &Random::Next;
    bp::class_<Random> random(
        "Random", "A reproducible stream of random numbers: Random() seeded by the clock, Random(seed=N) the same every time.");
    // Overloads are tried from the last defined back, by argument count and conversion. r()
    // reaches the float form, r(5) the one-int form, r(3, 5) the two-int form, and r(list) falls
    // through to Choose.
    random.def(bp::init<int>(bp::arg("seed"), "Random(seed): a stream that starts the same for the same seed."))
        .def("__call__", &Random::Choose, "r(list): an element of the list, or None for an empty one.")
        .def("__call__", between, "r(low, high): an integer from low up to high, high left out (3, 5 gives 3 or 4); low when low == high; for low > high one from high + 1 to low.")
        .def("__call__", below, "r(n): an integer from 0 below n.")
        .def("__call__", next, "r(): a float from 0 up to 1.");
    RegisterScriptClass("c_random", random.ptr(), client::CoreClass);
}
