// The cost of the math value types seen from a script: Vector3 addition and the Matrix
// product through core.geom, against the same arithmetic on plain Python tuples, in one run.
#include <Python.h>
#include <boost/python.hpp>
#include <cstdio>

extern "C" PyObject* PyInit_core();

namespace bp = boost::python;

namespace {

// Each loop is timed in the interpreter itself; the best of several rounds is kept so a
// busy machine disturbs the figures less.
const char* const kScript = R"(
import time
import core.geom as g

N = 200000
ROUNDS = 5

def best(loop):
    return min(loop() for _ in range(ROUNDS)) / N * 1e9

def geom_add():
    a, b = g.Vector3(1, 2, 3), g.Vector3(0.5, 0.25, 0.125)
    start = time.perf_counter()
    for _ in range(N):
        c = a + b
    return time.perf_counter() - start

def tuple_add():
    a, b = (1.0, 2.0, 3.0), (0.5, 0.25, 0.125)
    start = time.perf_counter()
    for _ in range(N):
        c = (a[0] + b[0], a[1] + b[1], a[2] + b[2])
    return time.perf_counter() - start

def geom_product():
    a, b = g.Matrix.RotationYawPitchRoll(10, 20, 30), g.Matrix.Translation(1, 2, 3)
    start = time.perf_counter()
    for _ in range(N):
        c = a * b
    return time.perf_counter() - start

def tuple_product():
    # Row-major 4x4 as a tuple of 16 floats; the same product the engine forms.
    a = tuple(float(i) for i in range(16))
    b = tuple(float(16 - i) for i in range(16))
    start = time.perf_counter()
    for _ in range(N // 10):
        c = tuple(b[4 * i] * a[j] + b[4 * i + 1] * a[4 + j] + b[4 * i + 2] * a[8 + j] + b[4 * i + 3] * a[12 + j]
                  for i in range(4) for j in range(4))
    return (time.perf_counter() - start) * 10

results = (best(geom_add), best(tuple_add), best(geom_product), best(tuple_product))
)";

}  // namespace

int main() {
    PyImport_AppendInittab("core", &PyInit_core);
    Py_Initialize();
    try {
        bp::object main = bp::import("__main__");
        bp::object globals = main.attr("__dict__");
        bp::exec(kScript, globals, globals);
        bp::object results = globals["results"];
        const double geom_add = bp::extract<double>(results[0]);
        const double tuple_add = bp::extract<double>(results[1]);
        const double geom_product = bp::extract<double>(results[2]);
        const double tuple_product = bp::extract<double>(results[3]);
        std::printf("Vector3 a + b from a script:     %8.1f ns\n", geom_add);
        std::printf("3-tuple sum in plain Python:     %8.1f ns\n", tuple_add);
        std::printf("  ratio core.geom / tuples:      %8.2f\n", geom_add / tuple_add);
        std::printf("Matrix a * b from a script:      %8.1f ns\n", geom_product);
        std::printf("16-tuple product in plain Python:%8.1f ns\n", tuple_product);
        std::printf("  ratio core.geom / tuples:      %8.2f\n", geom_product / tuple_product);
    } catch (const bp::error_already_set&) {
        PyErr_Print();
        return 1;
    }
    return 0;
}
