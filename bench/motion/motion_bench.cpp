// The cost of stepping N tweens a frame (10 000 unless told), each carrying one float
// attribute of a script object along a curve, against the bare work: a plain C++ loop of the
// same easing evaluations and interpolations. The targets are script widgets; the same tweens
// without a script target show what the controller costs by itself. All three are warmed up,
// then taken in turn each round; the figures are the medians of the rounds.
//   motion_bench [N] [frames=F] [rounds=R]   (F defaults to 2 000 000 / N, at least 5 and at most 200)
#include <Python.h>
#include <boost/python.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>
#include "bench/common/BenchSupport.h"
#include "core/Entity.h"
#include "foundation/math/Easing.h"
#include "motion/Transition.h"
#include "ui/Widget.h"

extern "C" PyObject* PyInit_core();

namespace bp = boost::python;
using client::controller::Transition;

namespace {

int kTweens = 10000;
int kFrames = 200;
const float kFrame = 1.0f / 60;

template <class F>
double MicrosecondsPerFrame(F frame) {
    return bench::MicrosecondsPerFrame(kFrames, [&](int) { frame(); });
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

int main(int argc, char** argv) {
    const bench::Options options = bench::ParseOptions(argc, argv, 10000, 0);
    kTweens = options.count;
    kFrames = options.frames ? options.frames : std::clamp(2000000 / kTweens, 5, 200);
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
        auto loop_frame = [&] {
            return MicrosecondsPerFrame([&] {
                for (int i = 0; i < kTweens; ++i) {
                    const float k = quad.InOut(elapsed[i], 0, 1, 1e6f);
                    elapsed[i] += kFrame;
                    value[i] = (1 - k) * start[i] + k * end[i];
                }
            });
        };
        auto scripted_frame = [&] {
            return MicrosecondsPerFrame([&] {
                for (const auto& t : scripted)
                    t->Update(kFrame);
            });
        };
        auto bare_frame = [&] {
            return MicrosecondsPerFrame([&] {
                for (const auto& t : bare)
                    t->Update(kFrame);
            });
        };
        std::vector<double> withouts;  // the first is the warm-up's
        const bench::Medians m = bench::Interleave(
            options.rounds,
            [&] {
                withouts.push_back(bare_frame());
                return scripted_frame();
            },
            loop_frame);
        const double loop = m.baseline, with_scripts = m.engine;
        const double without = bench::Median(std::vector<double>(withouts.begin() + 1, withouts.end()));
        std::printf("%d tweens, one float worker each, per frame (medians of %d rounds in turn of %d frames)\n",
                    kTweens, options.rounds, kFrames);
        std::printf("  plain C++ loop (easing + lerp)        %9.1f us\n", loop);
        std::printf("  tweens on script widgets' attributes  %9.1f us   ratio %.1f\n", with_scripts,
                    with_scripts / loop);
        std::printf("  tweens without script targets         %9.1f us   ratio %.1f\n", without, without / loop);
        bench::PrintFigure(std::to_string(kTweens) + " tweens on script widgets' attributes vs easing + lerp loop",
                           "µs", with_scripts, loop);
        std::printf("  (checksum %g)\n", double(value[kTweens - 1]));
    } catch (const bp::error_already_set&) {
        PyErr_Print();
        return 1;
    }
    return 0;
}
