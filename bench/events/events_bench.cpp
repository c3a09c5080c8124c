// The cost of firing a script event into a Python handler, against the best plain code for
// the same call: the handler called once from C++ through the interpreter's vector call, and
// the handler called in a loop of Python itself (the figure a script author compares with).
// Every case is warmed up, then the rounds visit the cases in turn, so a busy moment of the
// machine falls on all alike; each figure is the median of the rounds, and beside it the
// Python heap blocks taken per call. The Python loops run over itertools.repeat, which makes
// no objects.
//   bench_events [N] [rounds=R] [only=CASE]   (N calls a round, 200 000 unless told; `only`,
//   or the case's name alone, runs only that case's loop, for a profiler)
#include <Python.h>
#include <boost/python.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include "bench/common/BenchSupport.h"
#include "bench/common/PythonAllocations.h"
#include "core/Event.h"

extern "C" PyObject* PyInit_core();

namespace bp = boost::python;

namespace {

int kCalls = 200000;

struct Figure {
    std::vector<double> rounds;
    double ns = 0;
    double blocks = 0;
};

// One round of `loop(n)` (n calls, returning the seconds they took).
void Round(const std::function<double(int)>& loop, Figure& figure) {
    const long long before = bench::PythonAllocations();
    const double seconds = loop(kCalls);
    figure.blocks = double(bench::PythonAllocations() - before) / kCalls;
    figure.rounds.push_back(seconds * 1e9 / kCalls);
    figure.ns = bench::Median(figure.rounds);
}

template <class Body>
double TimeInCpp(int n, Body body) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i)
        body();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return spent.count();
}

const char* const kScript = R"(
import time
from itertools import repeat
import core

def handler(sender=None, e=None):
    pass

class Listener:
    def Method(self, sender=None, e=None):
        pass

listener = Listener()
method = listener.Method

def python_loop(n):
    start = time.perf_counter()
    for _ in repeat(None, n):
        handler(sender='x', e=1)
    return time.perf_counter() - start

def python_method_loop(n):
    start = time.perf_counter()
    for _ in repeat(None, n):
        listener.Method(sender='x', e=1)
    return time.perf_counter() - start

script_event = core.Event()
script_event += handler

def script_firing_loop(n):
    start = time.perf_counter()
    for _ in repeat(None, n):
        script_event(sender='x', e=1)
    return time.perf_counter() - start
)";

struct Case {
    const char* key;
    const char* label;
    std::function<double(int)> loop;
};

void Print(const char* label, const Figure& f) {
    std::printf("  %-48s %8.1f ns  %5.2f blocks\n", label, f.ns, f.blocks);
}

}  // namespace

int main(int argc, char** argv) {
    const bench::Options options = bench::ParseOptions(argc, argv, 200000, 0, 15);
    kCalls = options.count;
    bench::CountPythonAllocations();
    PyImport_AppendInittab("core", &PyInit_core);
    Py_Initialize();
    try {
        bp::object globals = bp::import("__main__").attr("__dict__");
        bp::exec(kScript, globals, globals);
        const bp::object handler = globals["handler"], method = globals["method"];

        client::Event function_event, method_event;
        function_event += handler;
        method_event += method;
        const bp::object sender = bp::str("x"), e(1);

        // The best C++ can do for the same call: a vector call with interned keyword names.
        bp::object kwnames(bp::handle<>(PyTuple_New(2)));
        PyTuple_SET_ITEM(kwnames.ptr(), 0, PyUnicode_InternFromString("sender"));
        PyTuple_SET_ITEM(kwnames.ptr(), 1, PyUnicode_InternFromString("e"));
        PyObject* stack[3] = {nullptr, sender.ptr(), e.ptr()};

        const Case cases[] = {
            {"fire", "engine firing, function handler",
             [&](int n) { return TimeInCpp(n, [&] { function_event.Invoke(sender, e); }); }},
            {"direct", "vector call of the function from C++",
             [&](int n) {
                 return TimeInCpp(n, [&] {
                     PyObject* r = PyObject_Vectorcall(handler.ptr(), stack + 1,
                                                       0 | PY_VECTORCALL_ARGUMENTS_OFFSET, kwnames.ptr());
                     Py_XDECREF(r);
                 });
             }},
            {"python", "plain call of the function in a Python loop",
             [&](int n) { return bp::extract<double>(globals["python_loop"](n))(); }},
            {"fire-method", "engine firing, bound method handler",
             [&](int n) { return TimeInCpp(n, [&] { method_event.Invoke(sender, e); }); }},
            {"python-method", "plain method call in a Python loop",
             [&](int n) { return bp::extract<double>(globals["python_method_loop"](n))(); }},
            {"script-fire", "script firing event(sender=, e=) in a Python loop",
             [&](int n) { return bp::extract<double>(globals["script_firing_loop"](n))(); }},
        };

        if (!options.only.empty()) {
            for (const Case& c : cases)
                if (options.only == c.key) {
                    for (int round = 0; round < 20; ++round)
                        c.loop(kCalls);
                    return 0;
                }
            std::fprintf(stderr, "no case named %s\n", options.only.c_str());
            return 2;
        }

        // The rounds visit every case in turn, so a busy moment of the machine falls on all alike.
        Figure f[std::size(cases)];
        for (const Case& c : cases)
            c.loop(10000);  // warm-up
        for (int round = 0; round < options.rounds; ++round)
            for (std::size_t i = 0; i < std::size(cases); ++i)
                Round(cases[i].loop, f[i]);

        std::printf("calls per round: %d, medians of %d rounds; one handler per event\n", kCalls, options.rounds);
        for (std::size_t i = 0; i < std::size(cases); ++i)
            Print(cases[i].label, f[i]);
        std::printf("ratios\n");
        std::printf("  engine firing / plain Python call (function):   %5.2f  (target <= 2)\n", f[0].ns / f[2].ns);
        std::printf("  engine firing / vector call from C++ (function): %5.2f\n", f[0].ns / f[1].ns);
        std::printf("  engine firing / plain Python call (method):     %5.2f  (target <= 2)\n", f[3].ns / f[4].ns);
        std::printf("  script firing / plain Python call (function):   %5.2f\n", f[5].ns / f[2].ns);
        const std::string calls = std::to_string(kCalls) + " calls: ";
        bench::PrintFigure(calls + "an engine event firing a Python function vs plain Python call", "ns", f[0].ns,
                           f[2].ns);
        bench::PrintFigure(calls + "an engine event firing a bound method vs plain Python method call", "ns",
                           f[3].ns, f[4].ns);
        const int fired = function_event.GetHitCount();
        if (fired <= 0) {
            std::fprintf(stderr, "the event was never fired\n");
            return 1;
        }
    } catch (const bp::error_already_set&) {
        PyErr_Print();
        return 1;
    }
    return 0;
}
