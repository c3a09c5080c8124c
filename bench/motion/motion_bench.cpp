// The cost of stepping N tweens a frame (10 000 unless told), each carrying one float
// attribute of a script widget along a curve, against the floor of that work: a plain C++ loop
// of the same easing evaluations and interpolations, each result assigned to the same
// attribute of the same script objects with PyObject_SetAttr. The tweens are made as a game
// makes them, by a script that attaches one to each widget, and stepped from one array as an
// owner steps its list. The widgets share the one cached system font as in the running game
// (a framework with a resource cache is set), so the figures are of tweens, not of fonts. The
// same tweens without a script target, and the curve and interpolation alone, show the parts.
// All are warmed up, then taken in turn each round; the figures are the medians of the rounds.
//   motion_bench [N] [frames=F] [rounds=R]   (F defaults to 2 000 000 / N, at least 5 and at most 200)
#include <Python.h>
#include <boost/python.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>
#include "bench/common/BenchSupport.h"
#include "core/Entity.h"
#include "foundation/framework.h"
#include "foundation/math/Easing.h"
#include "motion/Transition.h"
#include "render/RendererObjectManager.h"
#include "support/FakeFramework.h"
#include "support/MemoryFileSystem.h"
#include "ui/Widget.h"

extern "C" PyObject* PyInit_core();

namespace bp = boost::python;
using client::controller::Transition;

namespace {

int kTweens = 10000;
int kFrames = 200;
const float kFrame = 1.0f / 60;
const float kLength = 1e6f;  // long tweens, so that none finishes inside the measured frames

template <class F>
double MicrosecondsPerFrame(F frame) {
    return bench::MicrosecondsPerFrame(kFrames, [&](int) { frame(); });
}

std::vector<unsigned char> ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

std::shared_ptr<Transition> MakeTween(float end) {
    auto t = std::make_shared<Transition>();
    t->time = kLength;
    t->SetEaser(math::InterpolationType::Cubic);
    t->Add<float>("v", end);
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    const bench::Options options = bench::ParseOptions(argc, argv, 10000, 0);
    kTweens = options.count;
    kFrames = options.frames ? options.frames : std::clamp(2000000 / kTweens, 5, 200);

    // As the game has it: the files, a resource cache that every widget's overlay takes its
    // system font from, and the renderer's objects for the font's page.
    FakeFramework framework;
    auto files = std::make_shared<MemoryFileSystem>();
    const std::string game = std::string(LM_BUILD_DIR) + "/game/";
    for (const char* name : {"fonts/system.fnt", "fonts/system_0.tga"})
        files->Add(name, ReadFile(game + name));
    std::shared_ptr<client::RendererObjectManager> objects{CreateRendererObjectManager()};
    framework.file_system = files;
    framework.resources = std::make_shared<Manager<IResource>>();
    framework.renderer_objects = objects;
    SetFramework(&framework);

    PyImport_AppendInittab("core", &PyInit_core);
    Py_Initialize();
    int status = 0;
    try {
        bp::object main = bp::import("__main__");
        bp::object globals = main.attr("__dict__");
        // As a game makes them: the widgets first, then a tween for each, attached to it.
        bp::exec("import core\n"
                 "class Target(core.Widget):\n"
                 "    pass\n"
                 "def make(n):\n"
                 "    out = []\n"
                 "    for i in range(n):\n"
                 "        t = Target()\n"
                 "        t.v = 0.0\n"
                 "        out.append(t)\n"
                 "    return out\n"
                 "def tween(widgets, length):\n"
                 "    for i, w in enumerate(widgets):\n"
                 "        t = core.mod.Tween().Variable('v', float(i))\n"
                 "        t.time = length\n"
                 "        t.easer = core.geom.Interpolation.Cubic\n"
                 "        w.Attach(t)\n",
                 globals, globals);
        bp::list objects(globals["make"](kTweens));
        globals["tween"](objects, kLength);

        std::vector<std::shared_ptr<client::Controller>> scripted;
        std::vector<PyObject*> targets;
        for (int i = 0; i < kTweens; ++i) {
            bp::object o = objects[i];
            targets.push_back(o.ptr());
            const client::Widget& w = bp::extract<client::Widget&>(o);
            scripted.push_back(w.GetControllers().at(0));
        }
        // The same tweens on plain entities, which have no script object to write to.
        std::vector<std::shared_ptr<Transition>> bare;
        std::vector<std::shared_ptr<client::Entity>> plain;
        for (int i = 0; i < kTweens; ++i) {
            plain.push_back(std::make_shared<client::Entity>("plain", math::Vector3(), math::Quaternion(),
                                                             math::Vector3(1, 1, 1), math::Color()));
            bare.push_back(MakeTween(float(i)));
            plain.back()->AttachController(bare.back());
        }

        // The floor: per tween the curve, the interpolation from its start to its end, and the
        // result assigned to the same attribute of the same object, over flat arrays.
        std::vector<float> elapsed(kTweens, 0), start(kTweens, 0), end(kTweens), value(kTweens);
        for (int i = 0; i < kTweens; ++i)
            end[i] = float(i);
        const math::Easing& cubic = math::GetEasing(math::InterpolationType::Cubic);
        PyObject* name = PyUnicode_InternFromString("v");
        bool failed = false;
        auto floor_frame = [&] {
            return MicrosecondsPerFrame([&] {
                for (int i = 0; i < kTweens; ++i) {
                    const float k = cubic.InOut(elapsed[i], 0, 1, kLength);
                    elapsed[i] += kFrame;
                    PyObject* v = PyFloat_FromDouble((1 - k) * start[i] + k * end[i]);
                    failed |= !v || PyObject_SetAttr(targets[i], name, v) != 0;
                    Py_XDECREF(v);
                }
            });
        };
        std::vector<float> loop_elapsed(kTweens, 0);
        auto loop_frame = [&] {
            return MicrosecondsPerFrame([&] {
                for (int i = 0; i < kTweens; ++i) {
                    const float k = cubic.InOut(loop_elapsed[i], 0, 1, kLength);
                    loop_elapsed[i] += kFrame;
                    value[i] = (1 - k) * start[i] + k * end[i];
                }
            });
        };
        // Stepped as an owner steps its controllers: in order from one array.
        const client::ControllerList scripted_list(scripted.begin(), scripted.end());
        const client::ControllerList bare_list(bare.begin(), bare.end());
        auto scripted_frame = [&] {
            return MicrosecondsPerFrame(
                [&] { client::Controller::UpdateEach(scripted_list, 0, scripted_list.size(), kFrame); });
        };
        auto bare_frame = [&] {
            return MicrosecondsPerFrame(
                [&] { client::Controller::UpdateEach(bare_list, 0, bare_list.size(), kFrame); });
        };
        std::vector<double> withouts, loops;  // the first of each is the warm-up's
        const bench::Medians m = bench::Interleave(
            options.rounds,
            [&] {
                withouts.push_back(bare_frame());
                return scripted_frame();
            },
            [&] {
                loops.push_back(loop_frame());
                return floor_frame();
            });
        if (failed) {
            PyErr_Print();
            return 1;
        }
        const double floor = m.baseline, with_scripts = m.engine;
        const double without = bench::Median(std::vector<double>(withouts.begin() + 1, withouts.end()));
        const double loop = bench::Median(std::vector<double>(loops.begin() + 1, loops.end()));
        const double ns = 1000.0 / kTweens;
        std::printf("%d tweens, one float worker each, per frame (medians of %d rounds in turn of %d frames)\n",
                    kTweens, options.rounds, kFrames);
        std::printf("  floor: easing + lerp + PyObject_SetAttr  %9.1f us  %6.1f ns a tween\n", floor, floor * ns);
        std::printf("  tweens on script widgets' attributes     %9.1f us  %6.1f ns a tween   ratio %.2f\n",
                    with_scripts, with_scripts * ns, with_scripts / floor);
        std::printf("  tweens without script targets            %9.1f us  %6.1f ns a tween\n", without,
                    without * ns);
        std::printf("  easing + lerp alone                      %9.1f us  %6.1f ns a tween\n", loop, loop * ns);
        bench::PrintFigure(std::to_string(kTweens) +
                               " tweens on script widgets' attributes vs easing + lerp + PyObject_SetAttr loop",
                           "µs", with_scripts, floor);
        std::printf("  (checksum %g)\n", double(value[kTweens - 1]));
        Py_DECREF(name);
    } catch (const bp::error_already_set&) {
        PyErr_Print();
        status = 1;
    }
    SetFramework(nullptr);
    return status;
}
