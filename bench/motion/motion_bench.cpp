// The cost of stepping 10 000 tweens a frame, each carrying one float attribute of a script
// object along a curve, against the bare work: a plain C++ loop of the same easing
// evaluations and interpolations. The targets are script widgets; the same tweens without a
// script target show what the controller costs by itself.
#include <Python.h>
#include <boost/python.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>
#include "core/Entity.h"
#include "foundation/math/Easing.h"
#include "motion/Transition.h"
#include "ui/Widget.h"

extern "C" PyObject* PyInit_core();

namespace bp = boost::python;
using client::controller::Transition;

namespace {

const int kTweens = 10000;
const int kFrames = 200;
const float kFrame = 1.0f / 60;

template <class F>
double MicrosecondsPerFrame(F frame) {
    double best = 1e300;
    for (int round = 0; round < 3; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kFrames; ++i)
            frame();
        const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
        best = std::min(best, spent.count() / kFrames);
    }
    return best;
}

// Long tweens, so that none finishes inside the measured frames.
std::shared_ptr<Transition> MakeTween(float end) {
    auto t = std::make_shared<Transition>();
    t->time = 1e6f;
    t->SetEaser(math::InterpolationType::Quad);
    t->Add<float>("v", end);
    return t;
}

}  // namespace

int main() {
    PyImport_AppendInittab("core", &PyInit_core);
    Py_Initialize();
    try {
        bp::object main = bp::import("__main__");
        bp::object globals = main.attr("__dict__");
        bp::exec("import core\n"
                 "class Target(core.Widget):\n"
                 "    pass\n"
                 "def make(n):\n"
                 "    out = []\n"
                 "    for i in range(n):\n"
                 "        t = Target()\n"
                 "        t.v = 0.0\n"
                 "        out.append(t)\n"
                 "    return out\n",
                 globals, globals);
        bp::list objects(globals["make"](kTweens));

        std::vector<std::shared_ptr<Transition>> scripted, bare;
        std::vector<std::shared_ptr<client::Entity>> plain;
        for (int i = 0; i < kTweens; ++i) {
            bp::object o = objects[i];
            client::Widget& w = bp::extract<client::Widget&>(o);
            scripted.push_back(MakeTween(float(i)));
            scripted.back()->AttachWidget(&w);
            plain.push_back(std::make_shared<client::Entity>("plain", math::Vector3(), math::Quaternion(),
                                                             math::Vector3(1, 1, 1), math::Color()));
            bare.push_back(MakeTween(float(i)));
            bare.back()->AttachEntity(plain.back().get());
        }

        // The baseline: the same curve and interpolation over flat arrays.
        std::vector<float> elapsed(kTweens, 0), start(kTweens, 0), end(kTweens), value(kTweens);
        for (int i = 0; i < kTweens; ++i)
            end[i] = float(i);
        const math::Easing& quad = math::GetEasing(math::InterpolationType::Quad);
        const double loop = MicrosecondsPerFrame([&] {
            for (int i = 0; i < kTweens; ++i) {
                const float k = quad.InOut(elapsed[i], 0, 1, 1e6f);
                elapsed[i] += kFrame;
                value[i] = (1 - k) * start[i] + k * end[i];
            }
        });
        const double with_scripts = MicrosecondsPerFrame([&] {
            for (const auto& t : scripted)
                t->Update(kFrame);
        });
        const double without = MicrosecondsPerFrame([&] {
            for (const auto& t : bare)
                t->Update(kFrame);
        });
        std::printf("10000 tweens, one float worker each, per frame (best of 3 x %d frames)\n", kFrames);
        std::printf("  plain C++ loop (easing + lerp)        %9.1f us\n", loop);
        std::printf("  tweens on script widgets' attributes  %9.1f us   ratio %.1f\n", with_scripts,
                    with_scripts / loop);
        std::printf("  tweens without script targets         %9.1f us   ratio %.1f\n", without, without / loop);
        std::printf("  (checksum %g)\n", double(value[kTweens - 1]));
    } catch (const bp::error_already_set&) {
        PyErr_Print();
        return 1;
    }
    return 0;
}
