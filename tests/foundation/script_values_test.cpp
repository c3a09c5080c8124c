// Conversions from script values reached from a game script run by a real client, and the
// core.xml game run on a host whose file system finds its data files.
//
// The module probe hands each value type the engine converts back to the script as plain
// Python values, so a script sees what a binding taking that type would receive.
#include <gtest/gtest.h>
#include <boost/python.hpp>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include "support/ClientHost.h"
#include "foundation/math/Math.h"
#include "types.h"

namespace bp = boost::python;

namespace {

bp::tuple Parts(const math::Vector2& v) { return bp::make_tuple(v.x, v.y); }
bp::tuple Parts(const math::Vector3& v) { return bp::make_tuple(v.x, v.y, v.z); }
bp::tuple Parts(const math::Vector4& v) { return bp::make_tuple(v.x, v.y, v.z, v.w); }
bp::tuple Parts(const math::Quaternion& q) { return bp::make_tuple(q.x, q.y, q.z, q.w); }

template <class V>
bp::tuple Echo(const V& v) { return Parts(v); }

}  // namespace

BOOST_PYTHON_MODULE(probe) {
    bp::def("boolean", +[](bool b) { return b; });
    bp::def("real", +[](float f) { return f; });
    bp::def("integer", +[](int i) { return i; });
    bp::def("curve", +[](math::InterpolationType t) { return static_cast<int>(t); });
    bp::def("ease", +[](math::EaseFlags e) { return static_cast<int>(e); });
    bp::def("point", +[](const point_t& p) { return bp::make_tuple(p.x, p.y); });
    bp::def("size", +[](const dim_t& d) { return bp::make_tuple(d.width, d.height); });
    bp::def("range", +[](const range_t& r) { return bp::make_tuple(r.min, r.max); });
    bp::def("rect", +[](const rect_t& r) { return bp::make_tuple(r.left, r.top, r.right, r.bottom); });
    bp::def("vector2", &Echo<math::Vector2>);
    bp::def("vector3", &Echo<math::Vector3>);
    bp::def("vector4", &Echo<math::Vector4>);
    bp::def("quaternion", &Echo<math::Quaternion>);
    bp::def("box2", +[](const math::Box2& b) { return bp::make_tuple(Parts(b.min), Parts(b.max)); });
    bp::def("box3", +[](const math::Box3& b) { return bp::make_tuple(Parts(b.min), Parts(b.max)); });
    bp::def("color", +[](const math::Color& c) { return static_cast<unsigned>(c.internal); });
    // Pairs go both ways: taken from a tuple and handed back as one.
    bp::def("texts", +[](const std::pair<std::string, std::string>& p) { return p; });
    bp::def("number", +[](const std::pair<std::string, float>& p) { return p; });
    bp::def("named_vector", +[](const std::pair<std::string, math::Vector3>& p) { return p; });
    bp::def("named_box", +[](const std::pair<std::string, math::Box3>& p) { return p; });
    bp::def("const_pair", +[] { return std::pair<const std::string, const math::Vector2>("v", {1, 2}); });
}

namespace {

std::string ReadSource(const std::string& path) {
    std::ifstream in(std::string(LM_SOURCE_DIR) + "/" + path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a game script with lmtest on a fresh host; returns what went to std::clog.
class ScriptRun : public ::testing::Test {
protected:
    test::Host host;

    std::string Run(const std::string& script) {
        host.Write("game/scripts/lmtest.py", ReadSource("tests/scripts/lmtest.py"));
        host.Write("game/scripts/start.py", ReadSource(script));
        std::ostringstream warnings;
        std::streambuf* saved = std::clog.rdbuf(warnings.rdbuf());
        {
            std::unique_ptr<IClient> client(host.Create());
            client->Run();
        }
        std::clog.rdbuf(saved);
        return warnings.str();
    }

    void ExpectReportOk() {
        bool ok = false;
        for (const std::string& line : host.Lines(0))
            ok = ok || line.find("REPORT ok") != std::string::npos;
        EXPECT_TRUE(ok) << "no 'REPORT ok' line";
        for (const std::string& line : host.Lines(2))
            ADD_FAILURE() << line;
    }
};

TEST_F(ScriptRun, TextAndTuplesConvertForEveryBinding) {
    ASSERT_NE(PyImport_AppendInittab("probe", &PyInit_probe), -1);
    const std::string warnings = Run("tests/foundation/conversions.py");
    ExpectReportOk();
    // The name searches that match nothing warn once each and take their default.
    EXPECT_EQ(warnings,
              "Can't convert string 'quad' to Interpolation type, assuming Linear.\n"
              "Can't convert string '' to Interpolation type, assuming Linear.\n"
              "Can't convert string 'in-out' to Ease type, assuming InOut.\n"
              "Can't convert string 'sideways' to Ease type, assuming InOut.\n");
}

TEST_F(ScriptRun, XmlGameReadsSearchesAndWritesTrees) {
    for (const char* file : {"data.xml", "broken.xml"})
        host.Write(std::string("game/") + file, ReadSource(std::string("tests/scripts/xml/") + file));
    host.Write("probe.txt", ReadSource("tests/scripts/xml/cwd/probe.txt"));
    Run("tests/scripts/xml/scripts/start.py");
    bool ok = false;
    for (const std::string& line : host.Lines(0))
        ok = ok || line.find("REPORT ok") != std::string::npos;
    EXPECT_TRUE(ok) << "no 'REPORT ok' line";
    // The refused attachments below themselves and the unfinished document are the errors
    // the game provokes.
    const std::string cycle = "A node can't be attached to itself or to one of its descendants";
    EXPECT_EQ(host.Lines(2), (std::vector<std::string>{cycle, cycle, "Parsing of broken.xml failed"}));
}

}  // namespace
