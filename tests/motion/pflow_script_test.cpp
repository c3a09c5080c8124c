// core.pflow from scripts, with the engine's side read directly: every script form of
// attaching a birth spawns once, and ResetEmitter restarts the forces' clocks and restores the
// particles as they were born.
#include <Python.h>
#include <boost/python.hpp>
#include "ParticleTesting.h"

// Runs pflow scripts in an embedded Python interpreter and then checks the engine objects they
// made from C++. RunScript registers the core module before the first interpreter start, runs each
// script with core and core.pflow already imported, and returns the script's namespace. EmitterOf
// and bp::extract then reach the emitters, forces and births by name. Each test builds a World
// first, and the last test reads its framework's log lines.
extern "C" PyObject* PyInit_core();

namespace {

namespace bp = boost::python;
using namespace particles_test;

bp::dict RunScript(const std::string& code) {
    // The interpreter starts once per process and is reused after that; PyImport_AppendInittab
    // only takes effect before Py_Initialize, so core is registered inside this branch.
    if (!Py_IsInitialized()) {
        PyImport_AppendInittab("core", &PyInit_core);
        Py_Initialize();
    }
    bp::dict names;
    names["__builtins__"] = bp::import("builtins");
    try {
        // The same dict serves as globals and locals, so names the script defines at top level,
        // such as e or emitters, come back for the test to extract.
        bp::exec(("import core, core.pflow as pflow\n" + code).c_str(), names, names);
    } catch (const bp::error_already_set&) {
        // A Python exception is printed and recorded as a test failure rather than propagated, so
        // the rest of the test still runs.
        PyErr_Print();
        ADD_FAILURE() << "the script raised";
    }
    return names;
}

// Extracting a reference gives the C++ emitter held inside the Python object, so checks see the
// engine's live state.
Emitter& EmitterOf(bp::dict& names, const char* name) { return bp::extract<Emitter&>(names[name]); }

TEST(PflowScripts, EveryFormOfAttachingABirthSpawnsOnce) {
    World world;
    bp::dict names = RunScript(
        "forms = {\n"
        "    'Attach': lambda e, b: e.Attach(b),\n"
        "    'Attach with keywords': lambda e, b: e.Attach(b, visible=True),\n"
        "    '<<': lambda e, b: e << b,\n"
        "    '>>': lambda e, b: b >> e,\n"
        "}\n"
        "emitters = {}\n"
        "for name, form in forms.items():\n"
        "    e = pflow.Emitter()\n"
        "    b = pflow.BirthCylinder()\n"
        "    b.count = 3\n"
        "    form(e, b)\n"
        "    emitters[name] = e\n"
        "again = pflow.Emitter()\n"
        "b = pflow.BirthSphere()\n"
        "b.count = 2\n"
        "again << b\n"
        "b.count = 4\n"            // another set of four
        "b.size = (2, 0)\n"        // and again
        "b.radius = (1, 2)\n"      // shape fields only store
        "plain = core.Object()\n"
        "plain << pflow.BirthBox()\n");
    bp::dict emitters = bp::extract<bp::dict>(names["emitters"]);
    bp::list keys = emitters.keys();
    // There is one key per attaching form, and dict order does not matter because every form
    // expects three particles.
    ASSERT_EQ(bp::len(keys), 4);
    for (int i = 0; i < 4; ++i) {
        const std::string form = bp::extract<std::string>(keys[i]);
        Emitter& e = bp::extract<Emitter&>(emitters[keys[i]]);
        EXPECT_EQ(e.particles.size(), 3u) << form;
    }
    // Two particles spawn at attach, then setting count and size each spawn four more, and radius
    // spawns none: 2 + 4 + 4 = 10.
    EXPECT_EQ(EmitterOf(names, "again").particles.size(), 10u);
}

TEST(PflowScripts, ResetEmitterRestartsClocksAndRestoresParticles) {
    World world;
    bp::dict names = RunScript(
        "e = pflow.Emitter()\n"
        "e.dispose_when_finished = False\n"
        "b = pflow.BirthBox()\n"
        "b.count = 4\n"
        "b.duration = (0.5, 1.5)\n"
        "b.lifespan = (3, 0)\n"
        "e << b\n"
        "w = pflow.Wind()\n"
        "w.force = (0, 0, -10)\n"
        "w.duration = (0, 10)\n"
        "x = pflow.Explosion()\n"
        "e << w << x\n"
        "for i in range(12):\n"
        "    e.Animate(0.25)\n");
    Emitter& e = EmitterOf(names, "e");
    Wind& wind = bp::extract<Wind&>(names["w"]);
    Explosion& explosion = bp::extract<Explosion&>(names["x"]);
    // Twelve Animate steps of 0.25 seconds move the wind's clock to 12 × 0.25 = 3.
    EXPECT_FLOAT_EQ(wind.clock, 3.0f);
    EXPECT_TRUE(explosion.fired_before);
    ASSERT_EQ(e.particles.size(), 4u);
    for (const Particle& p : e.particles)
        EXPECT_NE(p.position, p.previous) << "moved";
    // This is copied before the reset so the restored particles can be compared with their state
    // at birth.
    const std::vector<Particle> born = e.initial_particles;

    bp::object reset = names["e"].attr("ResetEmitter");
    reset();
    EXPECT_EQ(wind.clock, 0.0f);
    EXPECT_EQ(explosion.clock, 0.0f);
    EXPECT_FALSE(explosion.fired);
    EXPECT_FALSE(explosion.fired_before);
    ASSERT_EQ(e.particles.size(), born.size());
    for (std::size_t i = 0; i < born.size(); ++i) {
        // A negative age means the particle is still waiting to be born; the reset must return it
        // to that same wait.
        EXPECT_LT(e.particles[i].age, 0.0f) << "waiting again";
        EXPECT_EQ(e.particles[i].age, born[i].age);
        EXPECT_EQ(e.particles[i].position, born[i].position);
        EXPECT_EQ(e.particles[i].velocity, math::Vector3(0, 0, 0));
    }
}

// A count no frame could draw: each spawn makes the limit's worth, and the birth says so once.
TEST(PflowScripts, ACountBeyondTheLimitSpawnsTheLimitWithOneLine) {
    World world;
    bp::dict names = RunScript(
        "e = pflow.Emitter()\n"
        "b = pflow.BirthBox()\n"
        "b.id = 'flood'\n"
        "e << b\n"
        "b.count = 10 ** 7\n"
        "b.count = 10 ** 9\n");
    Emitter& e = EmitterOf(names, "e");
    // Both count assignments exceed the limit, so each spawns kMaxSpawn, giving 2 × 1000000 in the
    // live list and in the initial copy.
    EXPECT_EQ(e.particles.size(), 2 * Birth::kMaxSpawn);
    EXPECT_EQ(e.initial_particles.size(), 2 * Birth::kMaxSpawn);
    EXPECT_EQ(Birth::kMaxSpawn, 1000000u);
    int lines = 0;
    for (const FakeFramework::Line& line : world.framework.lines)
        if (line.text.find("Birth flood") != std::string::npos) {
            ++lines;
            // Only one line is expected, and it names the first requested count, 10000000.
            EXPECT_NE(line.text.find("10000000"), std::string::npos) << line.text;
        }
    EXPECT_EQ(lines, 1);
}

}  // namespace
