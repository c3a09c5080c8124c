// The module core: its submodules and the classes recorded in registration order.
#include <boost/numeric/conversion/converter_policies.hpp>
#include <boost/python.hpp>
#include <gtest/gtest.h>
#include <Python.h>
#include <map>
#include <new>
#include <set>
#include <stdexcept>
#include "support/ClientHost.h"
#include "core/CoreModule.h"
#include "core/ScriptErrors.h"
#include "core/ScriptSystem.h"

namespace {

std::string TypeName(PyObject* type) {
    return reinterpret_cast<PyTypeObject*>(type)->tp_name;
}

std::string ModuleOf(PyObject* type) {
    PyObject* module = PyObject_GetAttrString(type, "__module__");
    const char* text = module ? PyUnicode_AsUTF8(module) : nullptr;
    std::string result = text ? text : "";
    Py_XDECREF(module);
    PyErr_Clear();
    return result;
}

// Each class is recorded under its family's tag, in the order of the module's one list of
// families, with a kind that fits where it was declared; a class with a drifted tag, a family
// out of its place or a record of no class the module has fails here.
TEST(ScriptSystem, ClassesAreRecordedInRegistrationOrder) {
    test::Host host;
    std::unique_ptr<IClient> client(host.Create());
    EXPECT_TRUE(client::GetScriptClasses().empty());  // core runs on its first import
    PyObject* core = PyImport_ImportModule("core");
    ASSERT_NE(core, nullptr);
    PyObject* again = PyImport_ImportModule("core");
    EXPECT_EQ(again, core);

    const std::vector<CoreFamily>& families = CoreFamilies();
    std::map<std::string, std::size_t> place;
    for (std::size_t i = 0; i < families.size(); ++i)
        EXPECT_TRUE(place.emplace(families[i].source, i).second) << families[i].source << " twice";
    std::size_t at = 0;
    std::map<std::size_t, int> recorded;
    std::set<std::string> names;
    for (const auto& record : client::GetScriptClasses()) {
        const std::string name = TypeName(record.type);
        SCOPED_TRACE(name + " recorded by " + record.source);
        names.insert(name);
        auto family = place.find(record.source);
        ASSERT_NE(family, place.end()) << "a tag that names no family of the module";
        EXPECT_STREQ(record.source, record.family) << "recorded with another family's tag";
        EXPECT_GE(family->second, at) << "recorded after a later family's classes";
        at = family->second;
        ++recorded[at];
        const CoreFamily& f = families[at];
        const std::string module = ModuleOf(record.type);
        EXPECT_EQ(module, f.submodule ? std::string("core.") + f.submodule : std::string("core"));
        if (f.submodule) {
            EXPECT_TRUE(record.kind == client::SubmoduleClass || record.kind == client::NestedClass);
        } else {
            EXPECT_TRUE(record.kind == client::CoreClass || record.kind == client::NestedClass ||
                        record.kind == client::WriterClass ||
                        (record.kind == client::SubmoduleClass && name == "iterator"));
        }
        if (record.kind == client::CoreClass || (f.submodule && record.kind == client::SubmoduleClass &&
                                                 name != "iterator")) {
            PyObject* scope = f.submodule ? PyObject_GetAttrString(core, f.submodule) : core;
            EXPECT_TRUE(scope && PyObject_HasAttrString(scope, name.c_str())) << "not an attribute of its module";
            if (scope != core)
                Py_XDECREF(scope);
        }
    }
    for (std::size_t i = 0; i < families.size(); ++i) {
        if (std::string(families[i].source) != "c_overlay") {  // enums only: no class to record
            EXPECT_GT(recorded[i], 0) << families[i].source << " recorded no class";
        }
    }
    for (const char* name : {"Object", "Widget", "Scene", "Color", "Timer", "Sequence", "Emitter", "Window"})
        EXPECT_EQ(names.count(name), 1u) << name;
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

// An engine error's text reaches the script whole whatever bytes the file it names has: those
// that are not UTF-8 as os.fsdecode gives them, as RuntimeError still.
TEST(ScriptSystem, AnEngineErrorKeepsItsTextInAnyBytes) {
    namespace bp = boost::python;
    test::Host host;
    std::unique_ptr<IClient> client(host.Create());
    ASSERT_NE(PyImport_ImportModule("core"), nullptr);
    bp::object main = bp::import("__main__");
    {
        bp::scope here(main);
        bp::def("fail_naming", +[](bp::object bytes) {
            throw std::runtime_error("File not found " + std::string(bp::extract<std::string>(bytes)));
        });
    }
    const struct {
        const char* bytes;
        const char* text;
    } cases[] = {
        {"b'caf\\xc3\\xa9.spr'", "'File not found caf\\xe9.spr'"},
        {"b'game-\\xff/caf\\xe9.spr'", "'File not found game-\\udcff/caf\\udce9.spr'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        bp::dict space(main.attr("__dict__"));
        bp::exec(("try:\n    fail_naming(" + std::string(c.bytes) +
                  ")\n    caught = None\nexcept RuntimeError as error:\n    caught = ascii(str(error))\n").c_str(),
                 space, space);
        bp::object caught = space["caught"];
        ASSERT_FALSE(caught.is_none()) << "no RuntimeError";
        EXPECT_EQ(std::string(bp::extract<std::string>(caught)), c.text) << "the error's text";
    }
}

// Every standard error a call lets out becomes the Python error the binding layer gives it,
// with its text: the engine's one translator replaces the binding layer's own choice, which
// scripts rely on (a number too large for an int property raises OverflowError).
TEST(ScriptSystem, EveryStandardErrorKeepsItsPythonKind) {
    namespace bp = boost::python;
    test::Host host;
    std::unique_ptr<IClient> client(host.Create());
    ASSERT_NE(PyImport_ImportModule("core"), nullptr);
    bp::object main = bp::import("__main__");
    {
        bp::scope here(main);
        bp::def("fail_with", +[](int kind) {
            switch (kind) {
            case 0: throw std::runtime_error("what ran");
            case 1: throw std::out_of_range("what ran");
            case 2: throw std::invalid_argument("what ran");
            case 3: throw std::logic_error("what ran");
            case 4: throw boost::numeric::positive_overflow();
            default: throw std::bad_alloc();
            }
        });
        bp::def("take_int", +[](int) {});
    }
    const struct {
        const char* call;
        const char* kind;
        const char* text;  // the start of the error's text
    } cases[] = {
        {"fail_with(0)", "RuntimeError", "what ran"},
        {"fail_with(1)", "IndexError", "what ran"},
        {"fail_with(2)", "ValueError", "what ran"},
        {"fail_with(3)", "RuntimeError", "what ran"},
        {"fail_with(4)", "OverflowError", "bad numeric conversion: positive overflow"},
        {"fail_with(5)", "MemoryError", "the engine ran out of memory"},
        {"take_int(2 ** 40)", "OverflowError", "bad numeric conversion: positive overflow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        bp::dict space(main.attr("__dict__"));
        bp::exec(("import core\ntry:\n    " + std::string(c.call) +
                  "\n    caught = ('nothing', '')\nexcept Exception as error:\n"
                  "    caught = (type(error).__name__, str(error))\n").c_str(),
                 space, space);
        const std::string kind = bp::extract<std::string>(space["caught"][0]);
        const std::string text = bp::extract<std::string>(space["caught"][1]);
        EXPECT_EQ(kind, c.kind) << text;
        EXPECT_EQ(text.rfind(c.text, 0), 0u) << text;
    }
}

// A call or set that succeeds never enters the explaining step that gives a failed one its
// words: it would cost every call of every script (a plain method call some four times over),
// and the words would still be right. A failed one enters it once, so the count is the step's.
TEST(ScriptSystem, OnlyAFailedCallOrSetIsExplained) {
    namespace bp = boost::python;
    test::Host host;
    std::unique_ptr<IClient> client(host.Create());
    ASSERT_NE(PyImport_ImportModule("core"), nullptr);
    bp::dict space;
    space["__builtins__"] = bp::import("builtins");
    bp::exec("import core, core.mod\n"
             "from core.geom import Box3, Vector3\n"
             "v, box, timer = Vector3(1, 2, 3), Box3(0, 0, 0, 1, 1, 1), core.mod.Timer()\n",
             space, space);
    const struct {
        const char* what;
        const char* statement;
        unsigned long long steps;
    } cases[] = {
        {"a method call", "box.contains(v)", 0},
        {"a static method call", "Box3.Contains(box, v)", 0},
        {"a constructor", "Vector3(1, 2, 3)", 0},
        {"a constructor with keywords", "core.Object(id=\"o\", position=v)", 0},
        {"a property set", "timer.time = 2.0", 0},
        {"a failed method call", "v.dot(None)", 1},
        {"a failed static method call", "Box3.Contains(box, None)", 1},
        {"a failed constructor", "Vector3(1, 2)", 1},
        {"a failed property set", "timer.time = None", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const unsigned long long before = client::ExplainingSteps();
        bp::exec(("for _ in range(100):\n    try:\n        " + std::string(c.statement) +
                  "\n    except TypeError:\n        pass\n").c_str(),
                 space, space);
        EXPECT_EQ(client::ExplainingSteps() - before, 100 * c.steps) << c.statement;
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
