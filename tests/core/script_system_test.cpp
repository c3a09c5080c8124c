// The module core: its submodules and the classes recorded in registration order.
#include <boost/python.hpp>
#include <gtest/gtest.h>
#include <Python.h>
#include <new>
#include "support/ClientHost.h"
#include "core/ScriptErrors.h"
#include "core/ScriptSystem.h"

namespace {

std::string TypeName(PyObject* type) {
    return reinterpret_cast<PyTypeObject*>(type)->tp_name;
}

TEST(ScriptSystem, ClassesAreRecordedInRegistrationOrder) {
    test::Host host;
    std::unique_ptr<IClient> client(host.Create());
    EXPECT_TRUE(client::GetScriptClasses().empty());  // core runs on its first import
    PyObject* core = PyImport_ImportModule("core");
    ASSERT_NE(core, nullptr);
    PyObject* again = PyImport_ImportModule("core");
    EXPECT_EQ(again, core);

    std::vector<std::pair<std::string, int>> got;
    for (const auto& record : client::GetScriptClasses())
        got.emplace_back(TypeName(record.type), record.kind);
    const std::vector<std::pair<std::string, int>> expected = {
        {"Vector2", 3}, {"Vector3", 3}, {"Vector4", 3}, {"Quaternion", 3},  // core.geom
        {"Matrix", 3}, {"Box2", 3}, {"Box3", 3}, {"Triangle", 3}, {"Line", 3}, {"Color", 3},
        {"Range", 2}, {"Attenuation", 2}, {"Angle", 2}, {"Light", 3},
        {"Node", 3}, {"iterator", 3}, {"iterator", 3}, {"Reader", 3},       // core.xml
        {"ILocalization", 3}, {"Localization", 3},                    // core.text
        {"MSG_ERROR_writer", 5}, {"MSG_LOG_writer", 5},               // writers
        {"File", 4},                                                  // files
        {"Random", 4},                                                // random numbers
        {"Point", 4}, {"Size", 4}, {"Range", 4}, {"Rectangle", 4},    // services
        {"StringList", 4}, {"Resources", 4}, {"ISoundSystem", 4}, {"IFileSystem", 4},
        {"ITimer", 4}, {"IWindow", 4}, {"IScene", 4}, {"IBucket", 4}, {"Lib", 4},
        {"Bucket", 4},                                                // variables
        {"Event", 4}, {"MouseEventArgs", 4},                          // events
        {"Material", 4},                                              // materials
        {"Helper", 4},                                                // debug lines
        {"DistributionCategory", 2}, {"Distribution", 2}, {"Object", 4},  // entities
        {"iterator", 3}, {"iterator", 3}, {"iterator", 3},
        {"Widget", 4}, {"iterator", 3}, {"iterator", 3}, {"iterator", 3}, {"iterator", 3},
        {"InnerSpace", 2}, {"FrameInfo", 2}, {"Sprite", 4},           // renderables
        {"Text", 4}, {"Model", 4}, {"StaticMesh", 4},
        {"Plane", 4}, {"Box", 4},                                     // primitives
        {"Route", 4}, {"Navigation", 4}, {"Grid", 4},                 // navigation
        {"Pauser", 4}, {"Desktop", 4}, {"Scene", 4},                  // the scene
        {"Effect", 4},                                                // effects
        {"Console", 4},                                               // console
        {"Widget", 3}, {"Window", 3}, {"Label", 3}, {"GroupBox", 3},  // core.system
        {"TextBox", 3}, {"Button", 3}, {"ComboBox", 3}, {"ListBox", 3},
        {"RadioButton", 3}, {"CheckBox", 3}, {"TrackBar", 3}, {"ProgressBar", 3},
        {"iterator", 3},
        {"Controller", 3}, {"LookAt", 3}, {"PathFollower", 3}, {"Follow", 3},  // core.mod
        {"Timer", 3}, {"Tween", 3}, {"Animator", 3},
        {"IAnimation", 3}, {"ITransition", 3}, {"IProp", 3}, {"Prop", 3},  // core.anim
        {"Base", 3}, {"Switch", 3}, {"Blend", 3}, {"Sequence", 3}, {"Bridge", 3},
        {"ICamera", 3}, {"Camera", 3},                                // core.media
        {"Sound", 3},
        {"Emitter", 3}, {"Sprite", 3}, {"Trail", 3}, {"Birth", 3},    // core.pflow
        {"BirthBox", 3}, {"BirthSphere", 3}, {"BirthCylinder", 3}, {"Wind", 3}, {"Gravity", 3},
        {"Motor", 3}, {"Explosion", 3}, {"Plane", 3}, {"ColorCurve", 3}, {"ColorCurveValue", 3},
    };
    EXPECT_EQ(got, expected);
    Py_DECREF(again);
    Py_DECREF(core);
}

// A call that runs out of memory raises MemoryError naming what it was making and how large,
// from the innermost scope that names it; without one, that the engine ran out of memory.
TEST(ScriptSystem, AMemoryErrorNamesWhatWasBeingMadeAndHowLarge) {
    namespace bp = boost::python;
    test::Host host;
    std::unique_ptr<IClient> client(host.Create());
    ASSERT_NE(PyImport_ImportModule("core"), nullptr);
    bp::object main = bp::import("__main__");
    {
        bp::scope here(main);
        bp::def("make_things", +[](std::size_t count) {
            const client::Making outer("Test.outer", "wholes", 1);
            const client::Making making("Test.count", "things", count, 64);
            throw std::bad_alloc();
        });
        bp::def("make_nothing_named", +[] { throw std::bad_alloc(); });
    }
    const struct {
        const char* call;
        const char* message;
    } cases[] = {
        {"make_things(1000)", "Test.count: cannot make 1000 things (64000 bytes)"},
        {"make_things(2**63)", "Test.count: cannot make 9223372036854775808 things (more bytes than the address space holds)"},
        {"make_nothing_named()", "the engine ran out of memory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        bp::dict space(main.attr("__dict__"));
        bp::exec(("try:\n    " + std::string(c.call) +
                  "\n    caught = None\nexcept MemoryError as error:\n    caught = str(error)\n").c_str(),
                 space, space);
        bp::object caught = space["caught"];
        ASSERT_FALSE(caught.is_none()) << "no MemoryError";
        EXPECT_EQ(std::string(bp::extract<std::string>(caught)), c.message);
    }
}

TEST(ScriptSystem, SubmodulesAreModulesOfTheirOwn) {
    test::Host host;
    host.Write("game/scripts/start.py",
               "import core.geom\n"
               "import core.media\n"
               "import sys, core\n"
               "names = ['geom', 'xml', 'text', 'system', 'mod', 'anim', 'media', 'pflow']\n"
               "for n in names:\n"
               "    assert sys.modules['core.' + n] is getattr(core, n), n\n"
               "assert core.__path__ == 'core'\n"
               "assert core.text.Localization is not None\n"
               "assert not hasattr(core, 'None')\n"
               "print('submodules ok')\n");
    std::unique_ptr<IClient> client(host.Create());
    client->Run();
    client.reset();
    EXPECT_TRUE(host.framework.Logged(0, "submodules ok"));
    EXPECT_TRUE(host.Lines(2).empty()) << host.Lines(2).back();
}

TEST(ScriptSystem, NoCompileStopsByteCodeFiles) {
    for (const char* switches : {"-NOCOMPILE", ""}) {
        SCOPED_TRACE(switches);
        EXPECT_EXIT(
            {
                test::Host host;
                host.Write("game/scripts/start.py", "import helper\n");
                host.Write("game/scripts/helper.py", "x = 1\n");
                IClient* client = host.Create(*switches ? std::vector<std::string>{switches}
                                                        : std::vector<std::string>{});
                client->Run();
                delete client;
                const bool cached = std::filesystem::exists(host.root + "/game/scripts/__pycache__");
                std::exit(cached ? 1 : 2);
            },
            ::testing::ExitedWithCode(*switches ? 2 : 1), "");
    }
}

}  // namespace
