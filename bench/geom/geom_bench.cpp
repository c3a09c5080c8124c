// The cost of core.geom's arithmetic seen from a script, against the same arithmetic on
// plain Python tuples and floats (the best plain code a script could write instead), in one
// run. Every loop is timed in the interpreter itself with the same loop around one statement
// (over itertools.repeat, which makes no objects). Both loops are warmed up, then rounds
// alternate between them; each figure is the median of the rounds, with the Python heap
// blocks taken per operation.
//   bench_geom [N] [rounds=R] [only=CASE]   (N operations a round, 100 000 unless told;
//   `only`, or the case's name alone, runs only that case's core.geom loop, for a profiler)
#include <Python.h>
#include <boost/python.hpp>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "bench/common/BenchSupport.h"
#include "bench/common/PythonAllocations.h"

extern "C" PyObject* PyInit_core();

namespace bp = boost::python;

namespace {

int kOperations = 100000;

struct Case {
    const char* key;
    const char* label;
    const char* geom_setup;   // names a, b for the core.geom statement
    const char* geom;         // one statement on core.geom values
    const char* python_setup; // names a, b for the plain statement
    const char* python;       // the same work on tuples and floats
    int divisor;              // the plain loop runs n / divisor times (it is slow)
    const char* baseline;     // what the plain statement is, as the table names it
};

const Case kCases[] = {
    {"add", "Vector3 a + b", "a, b = g.Vector3(1, 2, 3), g.Vector3(0.5, 0.25, 0.125)", "c = a + b",
     "a, b = (1.0, 2.0, 3.0), (0.5, 0.25, 0.125)", "c = (a[0] + b[0], a[1] + b[1], a[2] + b[2])", 1, "tuples and floats"},
    {"scale", "Vector3 a * 2.0", "a = g.Vector3(1, 2, 3)", "c = a * 2.0", "a = (1.0, 2.0, 3.0)",
     "c = (a[0] * 2.0, a[1] * 2.0, a[2] * 2.0)", 1, "tuples and floats"},
    {"dot", "Vector3 a.dot(b)", "a, b = g.Vector3(1, 2, 3), g.Vector3(0.5, 0.25, 0.125)", "c = a.dot(b)",
     "a, b = (1.0, 2.0, 3.0), (0.5, 0.25, 0.125)", "c = a[0] * b[0] + a[1] * b[1] + a[2] * b[2]", 1, "tuples and floats"},
    {"length", "Vector3 a.length", "a = g.Vector3(1, 2, 3)", "c = a.length", "a = (1.0, 2.0, 3.0)",
     "c = sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2])", 1, "tuples and floats"},
    // A plain method call through the binding layer (no direct slot serves it): the step in
    // front of every binding-layer call must cost nothing to a call that succeeds.
    {"method", "Box3 a.contains(p)", "a, b = g.Box3(0, 0, 0, 1, 1, 1), g.Vector3(0.5, 0.5, 0.5)", "c = a.contains(b)",
     "a, b = ((0.0, 0.0, 0.0), (1.0, 1.0, 1.0)), (0.5, 0.5, 0.5)",
     "c = a[0][0] < b[0] < a[1][0] and a[0][1] < b[1] < a[1][1] and a[0][2] < b[2] < a[1][2]", 1, "tuples and floats"},
    // Row-major 4x4 as 16 floats: the same product the engine forms.
    {"product", "Matrix a * b",
     "a, b = g.Matrix.RotationYawPitchRoll(10, 20, 30), g.Matrix.Translation(1, 2, 3)", "c = a * b",
     "a, b = tuple(float(i) for i in range(16)), tuple(float(16 - i) for i in range(16))",
     "c = tuple(b[4 * i] * a[j] + b[4 * i + 1] * a[4 + j] + b[4 * i + 2] * a[8 + j] + b[4 * i + 3] * a[12 + j] "
     "for i in range(4) for j in range(4))",
     20, "a pure-Python product of 16-float tuples"},
};

// def name(n): <setup>; times n statements; returns the seconds they took.
std::string Loop(const char* name, const char* setup, const char* statement) {
    return std::string("def ") + name + "(n):\n    " + setup +
           "\n    start = perf_counter()\n    for _ in repeat(None, n):\n        " + statement +
           "\n    return perf_counter() - start\n";
}

struct Figure {
    std::vector<double> rounds;
    double ns = 0;
    double blocks = 0;
};

// One round of a loop of n operations.
void Round(const bp::object& loop, int n, Figure& figure) {
    const long long before = bench::PythonAllocations();
    const double seconds = bp::extract<double>(loop(n));
    figure.blocks = double(bench::PythonAllocations() - before) / n;
    figure.rounds.push_back(seconds * 1e9 / n);
    figure.ns = bench::Median(figure.rounds);
}

}  // namespace

int main(int argc, char** argv) {
    const bench::Options options = bench::ParseOptions(argc, argv, 100000, 0, 15);
    kOperations = options.count;
    bench::CountPythonAllocations();
    PyImport_AppendInittab("core", &PyInit_core);
    Py_Initialize();
    try {
        bp::object globals = bp::import("__main__").attr("__dict__");
        std::string script =
            "from itertools import repeat\nfrom time import perf_counter\nfrom math import sqrt\nimport core.geom as g\n";
        for (const Case& c : kCases) {
            script += Loop((std::string("geom_") + c.key).c_str(), c.geom_setup, c.geom);
            script += Loop((std::string("plain_") + c.key).c_str(), c.python_setup, c.python);
        }
        bp::exec(script.c_str(), globals, globals);

        if (!options.only.empty()) {
            for (const Case& c : kCases)
                if (options.only == c.key) {
                    for (int round = 0; round < 50; ++round)
                        globals[std::string("geom_") + c.key](kOperations);
                    return 0;
                }
            std::fprintf(stderr, "no case named %s\n", options.only.c_str());
            return 2;
        }

        std::printf("operations per round: %d, medians of %d rounds\n", kOperations, options.rounds);
        std::printf("  %-16s %10s %7s   %10s %7s   %6s\n", "operation", "core.geom", "blocks", "plain", "blocks",
                    "ratio");
        struct Row {
            std::string label, against;
            double engine, baseline;
        };
        std::vector<Row> figures;
        for (const Case& c : kCases) {
            const bp::object geom_loop = globals[std::string("geom_") + c.key];
            const bp::object plain_loop = globals[std::string("plain_") + c.key];
            geom_loop(1000);  // warm-up: the interpreter specialises the loops' instructions
            plain_loop(1000);
            // The rounds alternate, so a busy moment of the machine falls on both sides alike.
            Figure geom, plain;
            for (int round = 0; round < options.rounds; ++round) {
                Round(geom_loop, kOperations, geom);
                Round(plain_loop, std::max(1, kOperations / c.divisor), plain);
            }
            std::printf("  %-16s %7.1f ns %7.2f   %7.1f ns %7.2f   %6.2f\n", c.label, geom.ns, geom.blocks, plain.ns,
                        plain.blocks, geom.ns / plain.ns);
            figures.push_back({c.label, c.baseline, geom.ns, plain.ns});
        }
        std::printf("plain: the same arithmetic on tuples and floats; targets: a + b <= 1.00, others <= 1.20 (a.contains(p)\n"
                    "  measures the binding layer's own call: compare it between builds)\n");
        for (const auto& f : figures)
            bench::PrintFigure(std::to_string(kOperations) + " operations: core.geom `" + f.label +
                                   "` vs " + f.against,
                               "ns", f.engine, f.baseline);
    } catch (const bp::error_already_set&) {
        PyErr_Print();
        return 1;
    }
    return 0;
}
