// An owner's event as a script attribute.
#include <gtest/gtest.h>
#include "support/ClientHost.h"
#include "core/EventBinding.h"

namespace bp = boost::python;

namespace {

struct Owner {
    client::Event Click;
};

TEST(EventBinding, AugmentedAssignmentChangesTheOwnersEvent) {
    test::Host host;
    std::unique_ptr<IClient> client(host.Create());
    try {
        bp::object module = bp::import("core");
        bp::class_<Owner> owner("Owner");
        // DefEvent exposes the Click member as a script attribute, so `o.Click += f` reads the
        // event, adds f and writes the result back, and `o.Click = other` copies the other event
        // into the member.
        client::DefEvent(owner, "Click", &Owner::Click);
        bp::object main = bp::import("__main__");
        bp::object globals = main.attr("__dict__");
        // The script finds Owner by name in these globals, which serve as both its global and
        // local namespace.
        globals["Owner"] = owner;
        // The calls list becomes [1, 'other', 'other'], and the hit count is 0 + 2 = 2: the first
        // firing's count is replaced by that of `other`.
        bp::exec(
            "import core\n"
            "calls = []\n"
            "o = Owner()\n"
            "o.Click += lambda **kw: calls.append(kw['e'])\n"
            "o.Click(sender=o, e=1)\n"
            "other = core.Event()\n"
            "other += lambda **kw: calls.append('other')\n"
            "o.Click = other\n"
            "o.Click()\n"
            "other.Clear()\n"
            "o.Click()\n"
            "result = (calls, o.Click.hitcount)\n",
            globals, globals);
        bp::object result = globals["result"];
        EXPECT_EQ(bp::len(result[0]), 3);
        EXPECT_EQ(bp::extract<int>(result[0][0])(), 1);
        EXPECT_EQ(bp::extract<std::string>(result[0][2])(), "other");  // a copy: Clear of the source left it
        EXPECT_EQ(bp::extract<int>(result[1])(), 2);  // the assignment copied the hit count too
    } catch (const bp::error_already_set&) {
        // Prints the pending Python traceback and clears the error before the test is marked
        // failed.
        PyErr_Print();
        FAIL();
    }
}

}  // namespace
