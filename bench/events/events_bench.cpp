// The cost of firing a script event with one Python handler, against calling the same
// Python function from C++ directly and against a loop of calls in Python itself.
#include <Python.h>
#include <boost/python.hpp>
#include <chrono>
#include <cstdio>
#include "core/Event.h"

extern "C" PyObject* PyInit_core();

namespace bp = boost::python;

namespace {
const int kCalls = 1000000;

template <class F>
double NanosecondsPerCall(F body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / kCalls;
}
}  // namespace

int main() {
    PyImport_AppendInittab("core", &PyInit_core);
    Py_Initialize();
    try {
        bp::object main = bp::import("__main__");
        bp::object globals = main.attr("__dict__");
        bp::exec(
            "import time\n"
            "def handler(sender=None, e=None):\n"
            "    pass\n"
            "def loop(n):\n"
            "    start = time.perf_counter()\n"
            "    for i in range(n):\n"
            "        handler(sender='x', e=1)\n"
            "    return time.perf_counter() - start\n",
            globals, globals);
        bp::object handler = globals["handler"];

        client::Event event;
        event += handler;
        const bp::object sender = bp::str("x"), e(1);
        bp::dict kwargs;
        kwargs["sender"] = sender;
        kwargs["e"] = e;
        const bp::tuple none;

        // warm-up
        for (int i = 0; i < 10000; ++i)
            event.Invoke(sender, e);

        const double fired = NanosecondsPerCall([&] {
            for (int i = 0; i < kCalls; ++i)
                event.Invoke(sender, e);
        });
        const double direct = NanosecondsPerCall([&] {
            for (int i = 0; i < kCalls; ++i) {
                bp::dict args;
                args["sender"] = sender;
                args["e"] = e;
                PyObject* result = PyObject_Call(handler.ptr(), none.ptr(), args.ptr());
                Py_XDECREF(result);
            }
        });
        const double python = bp::extract<double>(globals["loop"](kCalls))() * 1e9 / kCalls;

        std::printf("calls per measurement:               %d\n", kCalls);
        std::printf("event fired from C++ (one handler):  %8.1f ns per firing\n", fired);
        std::printf("same function called from C++:       %8.1f ns per call\n", direct);
        std::printf("same function called in a Python loop: %6.1f ns per call\n", python);
        std::printf("ratio event / direct call:           %8.2f\n", fired / direct);
        std::printf("ratio event / Python loop call:      %8.2f\n", fired / python);
        std::printf("event hit count: %d\n", event.GetHitCount());
    } catch (const bp::error_already_set&) {
        PyErr_Print();
        return 1;
    }
    return 0;
}
