// Native tool windows on the recording toolkit: stored state before and after Show, what the
// controls are created with, the notifications user actions turn into script events, the
// silence of programmatic changes, radio groups, destruction, and the faults mended.
// Scripts build the widgets through core.system in a hosted client; the test plays the user.
//
// Sections:
//   stored state and creation
//   notifications
//   items
//   track bars, checks and radio buttons
//   quiet changes and style bits
//   sorted lists
//   progress, showing and destruction
//   destroyed from outside
//   without a display, and the pump
//   a handler whose call fails
#include <gtest/gtest.h>
#include <Python.h>
#include <boost/python.hpp>
#include "support/ClientHost.h"
#include "support/FakeToolkit.h"
#include "ui/SysControls.h"

namespace bp = boost::python;
using namespace client::system;

namespace {

struct SysWidgets : ::testing::Test {
    test::Host host;
    std::unique_ptr<IClient> client;
    std::shared_ptr<FakeToolkit> fake = std::make_shared<FakeToolkit>();
    bp::object ns;  // the script namespace, once the interpreter runs

    void SetUp() override {
        client.reset(host.Create());
        SetToolkit(fake);
        ns = bp::dict();
        ns["__builtins__"] = bp::import("builtins");
        Run("import core\nfrom core.system import *\nfrom core import Point, Size, Range\n"
            "log = []\n"
            "def record(name):\n"
            "    def handler(sender=None, e=None):\n"
            "        log.append((name, sender, e))\n"
            "    return handler\n");
    }
    void TearDown() override {
        Run("globals().clear()");
        ns = bp::object();
        SetToolkit(nullptr);
    }

    // Runs script lines in the test's namespace; a script error fails the test.
    void Run(const std::string& code) {
        try {
            bp::exec(code.c_str(), ns, ns);
        } catch (const bp::error_already_set&) {
            PyErr_Print();
            ADD_FAILURE() << "script error in:\n" << code;
        }
    }
    bp::object Eval(const std::string& expression) {
        try {
            return bp::eval(expression.c_str(), ns, ns);
        } catch (const bp::error_already_set&) {
            PyErr_Print();
            ADD_FAILURE() << "script error in: " << expression;
            return bp::object();
        }
    }
    template <class T>
    T Get(const std::string& expression) {
        return bp::extract<T>(Eval(expression))();
    }
    std::string Log() { return Get<std::string>("repr([(n, s.id if s is not None else None, e) for n, s, e in log])"); }
};

// Handles are not script-visible; the tests find the controls through the toolkit instead.
Handle Nth(FakeToolkit& fake, const char* class_name, int n = 0) {
    return fake.Nth(class_name, n);
}

// --- stored state and creation -------------------------------------------------------------------
TEST_F(SysWidgets, IdsComeFromOneCounterWindowsIncluded) {
    const int first = Widget::PeekNextControlId();
    Run("w = Window('t', Point(1, 2), Size(3, 4))\nb = Button()\nl = Label()\nb.id = 'ok#'\n");
    EXPECT_EQ("SysWidget" + std::to_string(first), Get<std::string>("w.id"));
    EXPECT_EQ("ok" + std::to_string(first + 1), Get<std::string>("b.id"));
    EXPECT_EQ("SysWidget" + std::to_string(first + 2), Get<std::string>("l.id"));
    Run("l.id = 'a#b#'");
    const std::string n = std::to_string(first + 2);
    EXPECT_EQ("a" + n + "b" + n, Get<std::string>("l.id"));
}

TEST_F(SysWidgets, DefaultsAndStoredStateBeforeShow) {
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"repr((b.text, b.position.x, b.position.y, b.size.width, b.size.height, b.enabled, b.disposed))",
         "('', 100, 100, 100, 100, True, False)"},
        {"repr((w.text, w.position.x, w.size.height))", "('Tools', 5, 40)"},
        {"repr((t.value, t.range.min, t.range.max, t.thumblength, t.selectable, t.selection.min))",
         "(0, 0, 100, 20, False, 0)"},
        {"repr((p.value, p.range.min, p.range.max))", "(0, 0, 100)"},
        {"repr((c.selectedindex, c.selecteditem, len(c), c.sort))", "(0, None, 0, False)"},
        {"repr((k.checked, k.pushlike))", "(False, False)"},
    };
    Run("w = Window('Tools', Point(5, 6), Size(30, 40))\nb = Button()\nt = TrackBar()\n"
        "p = ProgressBar()\nc = ComboBox()\nk = CheckBox()\n");
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Get<std::string>(c.expression)) << c.expression;
    EXPECT_TRUE(fake->calls.empty());
}

TEST_F(SysWidgets, MovesBeforeShowAreKeptAndAfterShowReachTheControl) {
    Run("w = Window('t', Point(10, 20), Size(300, 200))\nb = Button()\n"
        "w.Attach(b, id='go', text='Go', position=Point(7, 8), size=Size(60, 20))\n"
        "b.position = Point(9, 11)\nw.Show()\n");
    const Handle window = Nth(*fake, "MYWINDOW"), button = Nth(*fake, "BUTTON");
    ASSERT_NE(0, button);
    const auto& b = fake->natives[button];
    EXPECT_EQ((std::vector<int>{9, 11, 60, 20}), (std::vector<int>{b.x, b.y, b.width, b.height}));
    EXPECT_EQ(window, b.parent);
    EXPECT_EQ("Go", b.text);
    EXPECT_TRUE(b.shown);
    const auto& w = fake->natives[window];
    EXPECT_EQ((std::vector<int>{10, 20, 300, 200}), (std::vector<int>{w.x, w.y, w.width, w.height}));
    EXPECT_EQ("t", w.text);
    EXPECT_TRUE(w.shown);

    Run("b.size = Size(70, 25)\nw.position = Point(1, 2)\nb.enabled = False\n");
    EXPECT_EQ(70, fake->natives[button].width);
    EXPECT_EQ(9, fake->natives[button].x);
    EXPECT_EQ(1, fake->natives[window].x);
    EXPECT_FALSE(fake->natives[button].enabled);
    // refreshed getters read the control
    fake->natives[button].text = "changed";
    fake->natives[button].enabled = true;
    EXPECT_EQ("changed", Get<std::string>("b.text"));
    EXPECT_TRUE(Get<bool>("b.enabled"));
    EXPECT_TRUE(Get<bool>("w.go is b"));
}

// A control lays its whole text out at once: it is handed at most an edit box's 65 535 bytes,
// cut where a character starts, whether the text came before Show or after, and each control
// says so once, by its id. Two-byte characters put the cut inside one.
TEST_F(SysWidgets, ATextLongerThanAControlShowsIsHandedItsStart) {
    Run("long = '\u00e9' * 40000\n"
        "w = Window(long, Point(0, 0), Size(100, 100))\n"
        "w.id = 'tools'\n"
        "b = Button()\nw.Attach(b, id='go', text=long)\n"
        "l = Label()\nw.Attach(l, id='note')\n"
        "w.Show()\n"
        "l.text = long\nl.text = long + 'x'\n");
    const std::string whole = Get<std::string>("long");
    ASSERT_EQ(80000u, whole.size());
    const struct {
        const char* class_name;
        const char* id;
    } cases[] = {{"MYWINDOW", "tools"}, {"BUTTON", "go"}, {"STATIC", "note"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.class_name);
        const Handle control = Nth(*fake, c.class_name);
        ASSERT_NE(0, control);
        EXPECT_EQ(whole.substr(0, 65534), fake->natives[control].text) << "whole characters up to the limit";
        int said = 0;
        for (const auto& line : host.framework.lines)
            said += line.text.find(std::string("Control ") + c.id + ": ") != std::string::npos;
        EXPECT_EQ(1, said);
    }
}

// A text given as bytes that are no UTF-8 is cut at the limit: each such byte is a character
// of its own, and a run of them is not stepped back over to nothing. A character that would
// reach past the limit is left out whole, whatever its length.
TEST_F(SysWidgets, BytesThatAreNoCharacterAreCutAtTheLimit) {
    Run("w = Window('t', Point(0, 0), Size(100, 100))\n"
        "labels = [Label() for _ in range(4)]\n"
        "for n, l in enumerate(labels):\n    w.Attach(l, id='l%d' % n)\n"
        "w.Show()\n"
        "labels[0].text = b'\\x80' * 70000\n"
        "labels[1].text = 'a' * 65532 + '\\U0001F600'\n"
        "labels[2].text = 'a' * 65534 + '\\u20ac'\n"
        "labels[3].text = b'a' * 65534 + b'\\xe2\\x82' + b'a' * 10\n");
    const struct {
        int nth;
        std::string expected;
    } cases[] = {
        {0, std::string(65535, '\x80')},
        {1, std::string(65532, 'a')},
        {2, std::string(65534, 'a')},
        {3, std::string(65534, 'a') + "\xe2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nth);
        const Handle control = Nth(*fake, "STATIC", c.nth);
        ASSERT_NE(0, control);
        EXPECT_EQ(c.expected.size(), fake->natives[control].text.size());
        EXPECT_TRUE(c.expected == fake->natives[control].text) << "cut where a character starts";
    }
}

// A list's and a combo box's items are cut as a control's text is, whether they came before
// Show, after it, or as a replacement; the items themselves stay whole, and each box says so
// once, by its id.
TEST_F(SysWidgets, AnItemLongerThanAControlShowsIsHandedItsStart) {
    Run("long = '\u00e9' * 40000\n"
        "w = Window('t', Point(0, 0), Size(100, 100))\n"
        "l, c = ListBox(), ComboBox()\n"
        "w.Attach(l, id='fruit')\nw.Attach(c, id='veg')\n"
        "for box in (l, c):\n    box.AddItem(long)\n"
        "w.Show()\n"
        "for box in (l, c):\n    box.AddItem(long + 'x')\n    box.AddItem('short')\n    box[0] = 'y' + long\n");
    const std::string whole = Get<std::string>("long");
    EXPECT_TRUE(Get<bool>("all(list(box.items)[1] == long + 'x' for box in (l, c))"));
    const struct {
        const char* class_name;
        const char* id;
    } cases[] = {{"LISTBOX", "fruit"}, {"COMBOBOX", "veg"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.class_name);
        const Handle control = Nth(*fake, c.class_name);
        ASSERT_NE(0, control);
        const std::vector<std::string> expected = {"y" + whole.substr(0, 65534), whole.substr(0, 65534), "short"};
        EXPECT_EQ(expected, fake->natives[control].entries) << "whole characters up to the limit";
        int said = 0;
        for (const auto& line : host.framework.lines)
            said += line.text.find(std::string("Control ") + c.id + ": ") != std::string::npos &&
                    line.text.find("of an item") != std::string::npos;
        EXPECT_EQ(1, said);
    }
}

TEST_F(SysWidgets, OnlyAWindowsOwnChildrenBecomeControls) {
    Run("w = Window('t', Point(0, 0), Size(100, 100))\nl = Label()\ng = GroupBox()\n"
        "w.Attach(l)\nw.Attach(g)\nl.Attach(Button())\ng.Attach(TextBox())\nw.Show()\n");
    EXPECT_NE(0, Nth(*fake, "STATIC"));
    EXPECT_NE(0, Nth(*fake, "BUTTON"));    // the group box
    EXPECT_EQ(0, Nth(*fake, "BUTTON", 1));  // not the label's button
    EXPECT_EQ(0, Nth(*fake, "EDIT"));
    EXPECT_EQ(3u, fake->natives.size());
}

// Controls are made with their window at its first Show: one attached later never is, though
// the window finds it and it answers from what it was given.
TEST_F(SysWidgets, AControlAttachedAfterShowIsNeverMade) {
    Run("w = Window('t', Point(0, 0), Size(100, 100))\nw.Attach(Button(), id='early')\nw.Show()\n"
        "late = TextBox()\nw.Attach(late, id='late', text='late')\nw.Show()\n");
    EXPECT_EQ(0, Nth(*fake, "EDIT")) << "the text box attached after Show has no control";
    EXPECT_EQ(2u, fake->natives.size());
    EXPECT_TRUE(Get<bool>("w.late is late and late.text == 'late'"));
}

TEST_F(SysWidgets, AttachSetsKeywordsAndRefusesOtherObjects) {
    Run("w = Window('t', Point(0, 0), Size(100, 100))\nt = TrackBar()\n"
        "r = w.Attach(t, id='speed', range=Range(5, 50), value=7)\n"
        "none = w.Attach(object())\n");
    EXPECT_TRUE(Get<bool>("r is None and none is None"));
    EXPECT_EQ("('speed', 5, 50, 7)", Get<std::string>("repr((t.id, t.range.min, t.range.max, t.value))"));
    EXPECT_TRUE(host.framework.Logged(2, "Can't create an unsupported class instance"));
    EXPECT_TRUE(Get<bool>("w.speed is t"));
    Run("try:\n    w.missing\n    msg = None\nexcept AttributeError as e:\n    msg = str(e)\n");
    EXPECT_EQ("'" + Get<std::string>("w.id") + "' object has no attribute or child object 'missing'.",
              Get<std::string>("msg"));
}

TEST_F(SysWidgets, TheCloseBoxFiresDisposedEachTimeAndTheWindowStays) {
    Run("w = Window('t', Point(0, 0), Size(100, 100))\nw.Disposed += record('Disposed')\nw.Show()\n");
    const Handle window = Nth(*fake, "MYWINDOW");
    fake->Close(window);
    fake->Close(window);
    const std::string id = Get<std::string>("w.id");
    EXPECT_EQ("[('Disposed', '" + id + "', 0), ('Disposed', '" + id + "', 0)]", Log());
    EXPECT_TRUE(Get<bool>("w.disposed"));
    EXPECT_TRUE(fake->Find(window) && fake->Find(window)->shown);
    EXPECT_TRUE(Get<bool>("log[0][1] is w"));
    Run("w.Dispose()");
    EXPECT_EQ(3, Get<int>("len(log)"));
    EXPECT_TRUE(fake->Find(window) && fake->Find(window)->shown) << "Dispose leaves the window on screen";
    Run("log.clear()\ndel w\n");
    EXPECT_FALSE(fake->Find(window)) << "the last reference gone, the window is destroyed";
}

// --- notifications -------------------------------------------------------------------------------
TEST_F(SysWidgets, ButtonsAndTextBoxesNotify) {
    Run("w = Window('t', Point(0, 0), Size(100, 100))\nb = Button()\nx = TextBox()\n"
        "w.Attach(b, id='b')\nw.Attach(x, id='x', text='start')\n"
        "b.Click += record('Click')\nx.TextChanged += record('TextChanged')\nw.Show()\n");
    // the edit control notifies its set text, once during Show
    EXPECT_EQ("[('TextChanged', 'x', 'start')]", Log());
    Run("log.clear()");
    const Handle button = Nth(*fake, "BUTTON"), edit = Nth(*fake, "EDIT");
    fake->Click(button);
    fake->Type(edit, "ab");
    fake->Command(edit, 0x300);  // EN_CHANGE: nothing
    Run("x.text = 'new'");
    EXPECT_EQ("[('Click', 'b', " + std::to_string(button) +
                  "), ('TextChanged', 'x', 'starta'), ('TextChanged', 'x', 'startab'), "
                  "('TextChanged', 'x', 'new')]",
              Log());
    EXPECT_TRUE(Get<bool>("log[0][1] is b"));
}

TEST_F(SysWidgets, ATextSetBeforeShowNotifiesOnceAtShowWithTheLastText) {
    Run("w = Window('t', Point(0, 0), Size(100, 100))\nx = TextBox()\nw.Attach(x, id='x')\n"
        "x.TextChanged += record('TextChanged')\nx.text = 'first'\nx.text = 'second'\n");
    EXPECT_EQ("[]", Log()) << "no control yet: nothing notifies";
    Run("w.Show()");
    EXPECT_EQ("[('TextChanged', 'x', 'second')]", Log());
}

TEST_F(SysWidgets, ComboSelectionFiresIndexThenItem) {
    Run("w = Window('t', Point(0, 0), Size(100, 100))\nc = ComboBox()\nw.Attach(c, id='c')\n"
        "a, b = object(), ['b']\nc.AddItem('zero')\nc.AddItem(b)\nw.Show()\n"
        "c.SelectedIndexChanged += record('Index')\nc.SelectedItemChanged += record('Item')\n");
    const Handle combo = Nth(*fake, "COMBOBOX");
    // items added before Show go in at creation, before the stored selection (0)
    EXPECT_EQ((std::vector<std::string>{"zero", "['b']"}), fake->natives[combo].entries);
    EXPECT_EQ(0, fake->natives[combo].selection);
    fake->Pick(combo, 1);
    EXPECT_EQ("[('Index', 'c', 1), ('Item', 'c', ['b'])]", Log());
    EXPECT_TRUE(Get<bool>("log[1][2] is b"));
    EXPECT_EQ(1, Get<int>("c.selectedindex"));
    fake->Pick(combo, -1);
    EXPECT_TRUE(Get<bool>("log[-2][2] == -1 and log[-1][2] is None and c.selecteditem is None"));
}

// --- items ---------------------------------------------------------------------------------------
struct ItemCase {
    const char* name;
    const char* script;   // run on a shown list box l holding 'a', 'b', 'c' with 'b' selected
    const char* items;    // repr(list(l.items))
    std::vector<std::string> entries;
    int selection;        // the control's
};

void PrintTo(const ItemCase& c, std::ostream* os) {
    *os << c.name;
}

class ItemOperations : public SysWidgets, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(ItemOperations, KeepTheItemsAndTheControlInStep) {
    const ItemCase& c = GetParam();
    Run("w = Window('t', Point(0, 0), Size(100, 100))\nl = ListBox()\nw.Attach(l)\n"
        "for x in 'abc':\n    l.AddItem(x)\nl.selectedindex = 1\nw.Show()\n"
        "l.SelectedIndexChanged += record('Index')\n");
    Run(c.script);
    const Handle list = Nth(*fake, "LISTBOX");
    EXPECT_EQ(c.items, Get<std::string>("repr(list(l.items))"));
    EXPECT_EQ(c.entries, fake->natives[list].entries);
    EXPECT_EQ(c.selection, fake->natives[list].selection);
    EXPECT_EQ("[]", Log());  // programmatic changes notify nothing
}

INSTANTIATE_TEST_SUITE_P(
    SysWidgets, ItemOperations,
    ::testing::Values(
        ItemCase{"Append", "l.AddItem('d')", "['a', 'b', 'c', 'd']", {"a", "b", "c", "d"}, 1},
        ItemCase{"InsertAtFront", "l.AddItem('d', 0)", "['d', 'a', 'b', 'c']", {"d", "a", "b", "c"}, 2},
        ItemCase{"InsertAtEnd", "l.AddItem('d', position=3)", "['a', 'b', 'c', 'd']", {"a", "b", "c", "d"}, 1},
        ItemCase{"PastTheEndAppends", "l.AddItem('d', 9)", "['a', 'b', 'c', 'd']", {"a", "b", "c", "d"}, 1},
        ItemCase{"Remove", "l.RemoveItem(0)", "['b', 'c']", {"b", "c"}, 0},
        ItemCase{"RemoveOutside", "l.RemoveItem(-1)\nl.RemoveItem(3)", "['a', 'b', 'c']", {"a", "b", "c"}, 1},
        ItemCase{"SetKeepsTheSelection", "l[2] = 'z'", "['a', 'b', 'z']", {"a", "b", "z"}, 1},
        ItemCase{"SetOutside", "l[5] = 'z'\nl[-1] = 'z'", "['a', 'b', 'c']", {"a", "b", "c"}, 1},
        ItemCase{"SelectedItemReplaced", "l.selecteditem = 'q'", "['a', 'q', 'c']", {"a", "q", "c"}, 1},
        ItemCase{"NoSelectionNoReplace", "l.selectedindex = -1\nl.selecteditem = 'q'", "['a', 'b', 'c']",
                 {"a", "b", "c"}, -1},
        ItemCase{"Clear", "l.Clear()", "[]", {}, -1},
        ItemCase{"FailingStrChangesNothing",
                 "class Bad:\n    def __str__(self):\n        raise ValueError('no text')\n"
                 "try:\n    l.AddItem(Bad())\nexcept ValueError:\n    pass\n"
                 "try:\n    l[0] = Bad()\nexcept ValueError:\n    pass\n",
                 "['a', 'b', 'c']", {"a", "b", "c"}, 1}),
    [](const ::testing::TestParamInfo<ItemCase>& info) { return std::string(info.param.name); });

TEST_F(SysWidgets, ItemAccessOutsideTheListIsNone) {
    Run("c = ComboBox()\nc.AddItem('x')\nc.AddItem('y')\n");
    EXPECT_TRUE(Get<bool>("c[5] is None and c[-1] is None and c[0] == 'x'"));
    EXPECT_EQ(2, Get<int>("len(c)"));
    // iterating the box itself ends after the last item, as its items do
    EXPECT_EQ("(['x', 'y'], ['x', 'y'])", Get<std::string>("repr((list(c), list(c.items)))"));
    Run("it = c.items\nc.AddItem('late')\n");
    EXPECT_EQ("['x', 'y', 'late']", Get<std::string>("repr(list(it))"));
    Run("c.Clear()\nc.AddItem('x')\nc.AddItem('y')\n");
    Run("c[5] = 'z'\nc.selectedindex = 1\n");
    EXPECT_EQ("y", Get<std::string>("c.selecteditem"));
    Run("c.Clear()");
    EXPECT_EQ(1, Get<int>("c.selectedindex"));  // the stored index stays
    EXPECT_TRUE(Get<bool>("c.selecteditem is None"));
    Run("class Bad:\n    def __str__(self):\n        return 5\n"
        "try:\n    c.AddItem(Bad())\n    err = None\nexcept TypeError as e:\n    err = e\n");
    EXPECT_TRUE(Get<bool>("err is not None and len(c) == 0"));
}

// --- track bars, checks and radio buttons --------------------------------------------------------
struct ScrollCase {
    std::uint16_t code;
    bool fires;
};

TEST_F(SysWidgets, TrackBarFiresWhileDraggedAndAtTheEndOnly) {
    Run("w = Window('t', Point(0, 0), Size(100, 100))\nt = TrackBar()\n"
        "w.Attach(t, id='t', range=Range(0, 50), value=3, thumblength=9, selection=Range(2, 4))\n"
        "w.Show()\nt.ValueChanged += record('Value')\n");
    const Handle track = Nth(*fake, "msctls_trackbar32");
    // the stored state goes to the control in the control's order
    std::vector<std::string> sent;
    for (const auto& c : fake->calls)
        if (c.rfind("SetThumb", 0) == 0 || c.rfind("SetTrack", 0) == 0 || c.rfind("SetSel", 0) == 0)
            sent.push_back(c);
    EXPECT_EQ((std::vector<std::string>{"SetThumbLength 9", "SetTrackRangeMin 0", "SetTrackRangeMax 50",
                                        "SetSelStart 2", "SetSelEnd 4", "SetTrackPos 3"}),
              sent);
    const ScrollCase cases[] = {{0, false}, {1, false}, {2, false}, {4, false}, {5, true}, {8, true}, {7, false}};
    for (const ScrollCase& c : cases) {
        Run("log.clear()");
        fake->Scroll(track, c.code);
        EXPECT_EQ(c.fires ? 1 : 0, Get<int>("len(log)")) << "scroll code " << c.code;
    }
    Run("log.clear()");
    fake->Drag(track, {10, 20, 99});
    EXPECT_EQ("[('Value', 't', 10), ('Value', 't', 20), ('Value', 't', 50), ('Value', 't', 50)]", Log());
    Run("log.clear()");
    fake->Step(track, 21);
    EXPECT_EQ("[('Value', 't', 21)]", Log());
    Run("log.clear()\nt.value = 30\nt.range = Range(0, 10)\n");
    EXPECT_EQ("[]", Log());
    EXPECT_EQ("(10, 0, 10, 9, 2, 4)",
              Get<std::string>("repr((t.value, t.range.min, t.range.max, t.thumblength, t.selection.min, "
                               "t.selection.max))"));
}

TEST_F(SysWidgets, ACheckSetBeforeShowIsCreatedChecked) {
    Run("w = Window('t', Point(0, 0), Size(100, 100))\nk = CheckBox()\nw.Attach(k, id='k')\n"
        "k.checked = True\nw.Show()\nk.CheckStateChanged += record('Check')\n");
    EXPECT_TRUE(Get<bool>("k.checked"));
    const Handle box = Nth(*fake, "BUTTON");
    EXPECT_TRUE(fake->natives[box].checked);
    fake->Click(box);
    EXPECT_EQ("[('Check', 'k', False)]", Log());
    Run("k.checked = True");
    EXPECT_EQ(1, Get<int>("len(log)"));  // silent
    EXPECT_TRUE(fake->natives[box].checked);
}

TEST_F(SysWidgets, RadioButtonsOfAWindowAreOneGroup) {
    Run("w = Window('t', Point(0, 0), Size(100, 100))\n"
        "r = [RadioButton() for i in range(3)]\n"
        "for i, b in enumerate(r):\n    w.Attach(b, id='r%d' % i)\n    b.Click += record('Click')\n"
        "r[0].checked = True\nr[2].checked = True\nw.Show()\n");
    // scripts touch only their own button: two may be checked
    EXPECT_EQ("[True, False, True]", Get<std::string>("repr([b.checked for b in r])"));
    const Handle second = Nth(*fake, "BUTTON", 1);
    fake->Click(second);
    EXPECT_EQ("[False, True, False]", Get<std::string>("repr([b.checked for b in r])"));
    EXPECT_EQ("[('Click', 'r1', " + std::to_string(second) + ")]", Log());
    Run("r[1].checked = False");
    EXPECT_EQ("[False, False, False]", Get<std::string>("repr([b.checked for b in r])"));
    EXPECT_EQ(1, Get<int>("len(log)"));
}

// --- quiet changes and style bits ----------------------------------------------------------------
TEST_F(SysWidgets, ProgrammaticChangesNotifyNothing) {
    Run("w = Window('t', Point(0, 0), Size(100, 100))\n"
        "c, l, k, r, t = ComboBox(), ListBox(), CheckBox(), RadioButton(), TrackBar()\n"
        "for x in (c, l, k, r, t):\n    w.Attach(x)\n"
        "w.Show()\n"
        "for x in (c, l):\n    x.SelectedIndexChanged += record('Index')\n"
        "k.CheckStateChanged += record('Check')\nr.Click += record('Click')\nt.ValueChanged += record('Value')\n"
        "c.AddItem('a')\nc.AddItem('b')\nc.selectedindex = 1\nc[0] = 'z'\nc.Clear()\n"
        "l.AddItem('a')\nl.selectedindex = 0\nl.RemoveItem(0)\n"
        "k.checked = True\nr.checked = True\nt.value = 5\nt.range = Range(1, 3)\nt.selection = Range(1, 2)\n");
    EXPECT_EQ("[]", Log());
}

TEST_F(SysWidgets, StyleBitsTakeEffectWhenTheControlIsCreated) {
    Run("w = Window('t', Point(0, 0), Size(100, 100))\nk, c, l, t = CheckBox(), ComboBox(), ListBox(), TrackBar()\n"
        "for x in (k, c, l, t):\n    w.Attach(x)\n"
        "k.pushlike = True\nc.sort = True\nt.selectable = True\nw.Show()\n"
        "k.pushlike = False\nl.sort = True\nc.AddItem('b')\nc.AddItem('a')\n");
    const std::uint32_t child = Style::Child | Style::Visible;
    EXPECT_EQ(child | 3 | Style::PushLike, fake->natives[Nth(*fake, "BUTTON")].style);
    EXPECT_EQ(child | 0x200203 | Style::ComboSort, fake->natives[Nth(*fake, "COMBOBOX")].style);
    EXPECT_EQ(child | 0xA00141, fake->natives[Nth(*fake, "LISTBOX")].style);
    EXPECT_EQ(child | 0x41 | Style::TrackSelectable, fake->natives[Nth(*fake, "msctls_trackbar32")].style);
    EXPECT_EQ("(False, True, True)", Get<std::string>("repr((k.pushlike, l.sort, c.sort))"));
    // the combo box was created sorted: its entries land at their sorted places
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), fake->natives[Nth(*fake, "COMBOBOX")].entries);
}

TEST_F(SysWidgets, SortingOnOrOffAfterShowKeepsTheCreatedOrder) {
    Run("w = Window('t', Point(0, 0), Size(100, 100))\nc, l = ComboBox(), ListBox()\n"
        "w.Attach(c)\nw.Attach(l)\nc.sort = True\nw.Show()\nl.sort = True\nc.sort = False\n"
        "for x in ('b', 'a'):\n    c.AddItem(x)\n    l.AddItem(x)\n");
    EXPECT_EQ((std::vector<std::string>{"b", "a"}), fake->natives[Nth(*fake, "LISTBOX")].entries);
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), fake->natives[Nth(*fake, "COMBOBOX")].entries);
    EXPECT_EQ("(['a', 'b'], ['b', 'a'], False, True)",
              Get<std::string>("repr((list(c.items), list(l.items), c.sort, l.sort))"));
}

// --- sorted lists --------------------------------------------------------------------------------
TEST(ItemText, SortsLikeTheSystemsSortedLists) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"apple", "Banana", -1}, {"Banana", "apple", 1}, {"ABC", "abc", 0}, {"ab", "abc", -1},
        {"", "a", -1},           {"a", "", 1},           {"~x", "0", -1},   {"{", "1", -1},
        {"9", "a", -1},          {"_", "a", -1},         {"Z", "_", 1},     {"z", "\xc3\xa9", -1},
        {"item 10", "item 9", -1}, {"a b", "ab", -1},
    };
    for (const Case& c : cases) {
        const int got = CompareItemText(c.a, c.b);
        EXPECT_EQ(c.sign, (got > 0) - (got < 0)) << '"' << c.a << "\" vs \"" << c.b << '"';
    }
}

// Sorted boxes: every index the script uses or hears is a place in the control.
struct SortedCase {
    const char* name;
    const char* script;  // run on a shown sorted box b that got 'pear', 'Apple', 'banana' and
                         // has 'banana' (1) selected
    const char* items;   // repr(list(b.items))
    std::vector<std::string> entries;
    int selection;       // the control's, and what selectedindex reads
};

void PrintTo(const SortedCase& c, std::ostream* os) {
    *os << c.name;
}

class SortedItems : public SysWidgets, public ::testing::WithParamInterface<SortedCase> {};

TEST_P(SortedItems, AreKeptAtTheirSortedPlaces) {
    const SortedCase& c = GetParam();
    for (const char* kind : {"ComboBox", "ListBox"}) {
        SCOPED_TRACE(kind);
        Run(std::string("w = Window('t', Point(0, 0), Size(100, 100))\nb = ") + kind + "()\nw.Attach(b)\n"
            "b.sort = True\nfor x in ('pear', 'Apple', 'banana'):\n    b.AddItem(x)\n"
            "b.selectedindex = 1\nw.Show()\nb.SelectedIndexChanged += record('Index')\nlog.clear()\n");
        Run(c.script);
        const Handle box = Nth(*fake, kind == std::string("ComboBox") ? "COMBOBOX" : "LISTBOX");
        EXPECT_EQ(c.items, Get<std::string>("repr(list(b.items))"));
        EXPECT_EQ(c.entries, fake->natives[box].entries);
        EXPECT_EQ(c.selection, fake->natives[box].selection);
        EXPECT_EQ(c.selection, Get<int>("b.selectedindex"));
        EXPECT_EQ("[]", Log());  // programmatic changes notify nothing
        Run("del w, b");
    }
}

INSTANTIATE_TEST_SUITE_P(
    SysWidgets, SortedItems,
    ::testing::Values(
        SortedCase{"CreatedInOrder", "", "['Apple', 'banana', 'pear']", {"Apple", "banana", "pear"}, 1},
        SortedCase{"AddGoesToItsPlace", "b.AddItem('Cherry')", "['Apple', 'banana', 'Cherry', 'pear']",
                   {"Apple", "banana", "Cherry", "pear"}, 1},
        SortedCase{"PositionIsNotAPlace", "b.AddItem('zoo', 0)\nb.AddItem('aaa', position=3)",
                   "['aaa', 'Apple', 'banana', 'pear', 'zoo']", {"aaa", "Apple", "banana", "pear", "zoo"}, 2},
        SortedCase{"EqualTextsKeepTheirOrder", "b.AddItem('BANANA')\nb.AddItem('Banana')",
                   "['Apple', 'banana', 'BANANA', 'Banana', 'pear']",
                   {"Apple", "banana", "BANANA", "Banana", "pear"}, 1},
        SortedCase{"SetMovesTheEntryAndTheSelectionFollows", "b[1] = 'zebra'", "['Apple', 'pear', 'zebra']",
                   {"Apple", "pear", "zebra"}, 2},
        SortedCase{"SetAnotherEntryAcrossTheSelection", "b[0] = 'cat'", "['banana', 'cat', 'pear']",
                   {"banana", "cat", "pear"}, 0},
        SortedCase{"SetAnotherEntryAfterTheSelection", "b[2] = 'a'", "['a', 'Apple', 'banana']",
                   {"a", "Apple", "banana"}, 2},
        SortedCase{"SelectedItemReplacedAndFollowed", "b.selecteditem = 'Aardvark'",
                   "['Aardvark', 'Apple', 'pear']", {"Aardvark", "Apple", "pear"}, 0},
        SortedCase{"SetOutside", "b[3] = 'z'\nb[-1] = 'z'", "['Apple', 'banana', 'pear']",
                   {"Apple", "banana", "pear"}, 1},
        SortedCase{"NoSelectionNoReplace", "b.selectedindex = -1\nb.selecteditem = 'q'",
                   "['Apple', 'banana', 'pear']", {"Apple", "banana", "pear"}, -1},
        SortedCase{"SelectByPlace", "b.selectedindex = 2\nassert b.selecteditem == 'pear'",
                   "['Apple', 'banana', 'pear']", {"Apple", "banana", "pear"}, 2},
        SortedCase{"ClearAndRefill", "b.Clear()\nb.AddItem('y')\nb.AddItem('X')", "['X', 'y']", {"X", "y"},
                   -1}),
    [](const ::testing::TestParamInfo<SortedCase>& info) { return std::string(info.param.name); });

// Each change costs the control one message for what it changes, however many entries there
// are: an addition hands over its entry alone, a selection and a clear are one message each.
TEST_F(SysWidgets, AShownBoxGetsOneMessagePerChange) {
    constexpr int kItems = 300;
    for (const char* kind : {"ComboBox", "ListBox"})
        for (const char* sort : {"False", "True"}) {
            SCOPED_TRACE(std::string(kind) + " sort=" + sort);
            Run(std::string("w = Window('t', Point(0, 0), Size(100, 100))\nb = ") + kind + "()\nb.sort = " +
                sort + "\nw.Attach(b)\nb.AddItem('m')\nw.Show()\n");
            const Handle box = Nth(*fake, kind == std::string("ComboBox") ? "COMBOBOX" : "LISTBOX");
            fake->calls.clear();
            // counting down: a sorted box puts every one at the front
            Run("for i in range(" + std::to_string(kItems) + ", 0, -1):\n    b.AddItem('%04d' % i)\n");
            EXPECT_EQ(std::size_t(kItems), fake->calls.size());
            EXPECT_EQ(std::size_t(kItems), fake->CallsStartingWith("InsertString").size());
            std::string entries;
            for (const std::string& e : fake->natives[box].entries)
                entries += e + " ";
            EXPECT_EQ(Get<std::string>("''.join(x + ' ' for x in b.items)"), entries);
            fake->calls.clear();
            Run("b.selectedindex = len(b) - 1");
            EXPECT_EQ(std::vector<std::string>{"SetCurSel " + std::to_string(kItems)}, fake->calls);
            fake->calls.clear();
            Run("b.Clear()");
            EXPECT_EQ(std::vector<std::string>{"ResetContent"}, fake->calls);
            EXPECT_TRUE(fake->natives[box].entries.empty());
            Run("del w, b");
        }
}

TEST_F(SysWidgets, ASortedBoxReportsTheEntryTheUserPicked) {
    Run("w = Window('t', Point(0, 0), Size(100, 100))\nc, l = ComboBox(), ListBox()\n"
        "w.Attach(c, id='c')\nw.Attach(l, id='l')\nl.sort = True\nc.sort = True\n"
        "pear, apple, banana = ['pear'], ['Apple'], ['banana']\n"
        "for x in (pear, apple, banana):\n    c.AddItem(x)\n    l.AddItem(x)\n"
        "w.Show()\n"
        "for x in (c, l):\n"
        "    x.SelectedIndexChanged += record('Index')\n    x.SelectedItemChanged += record('Item')\n");
    const Handle combo = Nth(*fake, "COMBOBOX"), list = Nth(*fake, "LISTBOX");
    fake->Pick(combo, 2);
    fake->Pick(list, 0);
    fake->Pick(list, 1);
    EXPECT_EQ("[('Index', 'c', 2), ('Item', 'c', ['pear']), ('Index', 'l', 0), ('Item', 'l', ['Apple']), "
              "('Index', 'l', 1), ('Item', 'l', ['banana'])]",
              Log());
    EXPECT_TRUE(Get<bool>("log[1][2] is pear and log[3][2] is apple and log[5][2] is banana"));
    EXPECT_EQ("['pear']", Get<std::string>("c.text"));
    EXPECT_TRUE(Get<bool>("c.selecteditem is pear and l.selecteditem is banana"));
}

TEST_F(SysWidgets, SortingBeforeShowOrdersTheItemsAtOnce) {
    Run("c = ComboBox()\nfor x in ('b', 'C', 'a'):\n    c.AddItem(x)\nc.selectedindex = 0\n");
    EXPECT_EQ("['b', 'C', 'a']", Get<std::string>("repr(list(c.items))"));
    Run("c.sort = True");
    // the stored selection is a place, as the created control's will be
    EXPECT_EQ("(['a', 'b', 'C'], 'a', 'b')", Get<std::string>("repr((list(c.items), c.selecteditem, c[1]))"));
    Run("c.sort = False\nc.AddItem('0')\nc.AddItem('B', 1)\n");
    EXPECT_EQ("['a', 'B', 'b', 'C', '0']", Get<std::string>("repr(list(c.items))"));
    Run("w = Window('t', Point(0, 0), Size(100, 100))\nw.Attach(c)\nw.Show()\n");
    EXPECT_EQ((std::vector<std::string>{"a", "B", "b", "C", "0"}), fake->natives[Nth(*fake, "COMBOBOX")].entries);
    Run("c.AddItem('A')");  // created unsorted: appended
    EXPECT_EQ("A", fake->natives[Nth(*fake, "COMBOBOX")].entries.back());
}

// --- progress, showing and destruction -----------------------------------------------------------
TEST_F(SysWidgets, ProgressRangeStaysThirtyTwoBits) {
    Run("w = Window('t', Point(0, 0), Size(100, 100))\np = ProgressBar()\nw.Attach(p)\n"
        "p.range = Range(0, 100000)\np.value = 70000\n");
    EXPECT_EQ("(0, 100000, 70000)", Get<std::string>("repr((p.range.min, p.range.max, p.value))"));
    Run("w.Show()");
    EXPECT_EQ("(0, 100000, 70000)", Get<std::string>("repr((p.range.min, p.range.max, p.value))"));
    Run("p.range = Range(-5, 200000)");
    EXPECT_EQ("(-5, 200000, 70000)", Get<std::string>("repr((p.range.min, p.range.max, p.value))"));
}

TEST_F(SysWidgets, ASecondShowShowsAndRaisesTheSameWindow) {
    Run("w = Window('t', Point(0, 0), Size(100, 100))\nw.Attach(Button())\nw.Show()\nw.Show()\nw.Raise()\n");
    EXPECT_EQ(1u, fake->CallsStartingWith("CreateWindow").size());
    EXPECT_EQ(1u, fake->CallsStartingWith("Create BUTTON").size());
    EXPECT_EQ(2u, fake->natives.size());
    EXPECT_TRUE(fake->natives[Nth(*fake, "MYWINDOW")].raised);
}

TEST_F(SysWidgets, DestructionInEitherOrderTouchesNothingDestroyed) {
    for (const char* order : {"del w\ndel b\n", "del b\ndel w\n"}) {
        SCOPED_TRACE(order);
        fake->calls.clear();
        Run("w = Window('t', Point(0, 0), Size(100, 100))\nb = CheckBox()\nc = ComboBox()\n"
            "w.Attach(b, text='keep')\nw.Attach(c)\nc.AddItem('x')\nw.Show()\nkeep = c\n");
        Run(order);
        // the combo box outlives its window: its stored state stays, nothing native is touched
        Run("keep.text = 'after'\nkeep.AddItem('y')\nkeep.selectedindex = 1\nkeep.position = Point(3, 3)\n");
        EXPECT_EQ("('after', 2, 1)", Get<std::string>("repr((keep.text, len(keep), keep.selectedindex))"));
        Run("del keep\ndel c\n");
        EXPECT_TRUE(fake->natives.empty());
        for (const auto& call : fake->calls)
            EXPECT_EQ(std::string::npos, call.find("DEAD")) << call;
        EXPECT_EQ(1u, fake->CallsStartingWith("Destroy").size());
    }
}

// --- destroyed from outside ----------------------------------------------------------------------
// A window of every control, each showing a state the widget has not read back (as a user leaves
// it: a radio button unchecked by a click on another, a value the control kept in its range).
const char* const kEveryControl =
    "w = Window('t', Point(0, 0), Size(300, 300))\nw.Disposed += record('Disposed')\n"
    "w.Attach(Label(), id='label', text='a label')\nw.Attach(GroupBox(), id='group', text='G')\n"
    "w.Attach(Button(), id='go', text='Go')\nw.Attach(TextBox(), id='box', text='start')\n"
    "w.Attach(ComboBox(), id='combo')\nw.Attach(ListBox(), id='list')\n"
    "for x in 'abc':\n    w.combo.AddItem(x)\n    w.list.AddItem(x * 2)\n"
    "w.Attach(CheckBox(), id='check')\nw.Attach(RadioButton(), id='r0', checked=True)\n"
    "w.Attach(RadioButton(), id='r1')\n"
    "w.Attach(TrackBar(), id='track', range=Range(0, 100), value=500)\n"
    "w.Attach(ProgressBar(), id='bar', range=Range(0, 10), value=50)\n"
    "w.Show()\n";

struct ShownState {
    const char* expression;  // read after the controls went
    const char* expected;    // what the control showed last
};
const ShownState kLastShown[] = {
    {"w.label.text", "'a label'"},
    {"w.group.text", "'G'"},
    {"(w.go.text, w.go.enabled)", "('Go', False)"},
    {"w.box.text", "'typed'"},
    {"(w.combo.selectedindex, w.combo.text)", "(1, 'b')"},
    {"(w.list.selectedindex, w.list.selecteditem, len(w.list))", "(2, 'cc', 3)"},
    {"(w.check.checked, w.r0.checked, w.r1.checked)", "(True, False, True)"},
    {"(w.track.value, w.track.range.max)", "(100, 100)"},
    {"(w.bar.value, w.bar.range.max)", "(10, 10)"},
    {"w.text", "'t'"},
};

// Leaves each control showing what the user left there, telling the widgets nothing.
void UserLeavesStates(FakeToolkit& fake) {
    fake.natives[Nth(fake, "EDIT")].text = "typed";
    fake.natives[Nth(fake, "COMBOBOX")].selection = 1;
    fake.natives[Nth(fake, "LISTBOX")].selection = 2;
    fake.natives[Nth(fake, "BUTTON", 1)].enabled = false;  // the group box is the first
    fake.natives[Nth(fake, "BUTTON", 2)].checked = true;
    fake.natives[Nth(fake, "BUTTON", 3)].checked = false;
    fake.natives[Nth(fake, "BUTTON", 4)].checked = true;
}

// Another program destroys the window: it is closed as by its close box (Disposed once), the
// controls keep what they showed last, every later call on them works on that stored state
// without a call to the toolkit, and Show makes the window anew from it.
TEST_F(SysWidgets, AWindowDestroyedFromOutsideIsClosedAndItsControlsKeepWhatTheyShowed) {
    Run(kEveryControl);
    UserLeavesStates(*fake);
    Run("log.clear()");
    fake->DestroyFromOutside(Nth(*fake, "MYWINDOW"));
    EXPECT_TRUE(fake->natives.empty());
    EXPECT_EQ("[('Disposed', '" + Get<std::string>("w.id") + "', 0)]", Log());
    EXPECT_TRUE(Get<bool>("w.disposed"));
    Run("log.clear()");
    fake->calls.clear();
    for (const ShownState& c : kLastShown)
        EXPECT_EQ(c.expected, Get<std::string>("repr(" + std::string(c.expression) + ")")) << c.expression;

    Run("w.box.text = 'later'\nw.list.AddItem('dd')\nw.list.RemoveItem(0)\nw.list.selectedindex = 2\n"
        "w.combo.Clear()\nw.check.checked = False\nw.track.value = 500\nw.bar.range = Range(0, 80)\n"
        "w.go.enabled = True\nw.label.position = Point(5, 6)\nw.Raise()\n");
    EXPECT_EQ("('later', ['bb', 'cc', 'dd'], 2, 0, False, 500, 80, True)",
              Get<std::string>("repr((w.box.text, list(w.list.items), w.list.selectedindex, len(w.combo), "
                               "w.check.checked, w.track.value, w.bar.range.max, w.go.enabled))"));
    EXPECT_EQ("[]", Log()) << "nothing notifies";
    EXPECT_TRUE(fake->calls.empty()) << fake->calls.front();

    Run("w.Show()");
    EXPECT_EQ(1u, fake->CallsStartingWith("CreateWindow").size());
    const auto& list = fake->natives[Nth(*fake, "LISTBOX")];
    EXPECT_EQ((std::vector<std::string>{"bb", "cc", "dd"}), list.entries);
    EXPECT_EQ(2, list.selection);
    EXPECT_EQ("later", fake->natives[Nth(*fake, "EDIT")].text);
    EXPECT_EQ(100, fake->natives[Nth(*fake, "msctls_trackbar32")].pos);  // 500 clamped by the control again
    EXPECT_EQ(12u, fake->natives.size());
    for (const auto& call : fake->calls)
        EXPECT_EQ(std::string::npos, call.find("DEAD")) << call;
    Run("del w");
    EXPECT_TRUE(fake->natives.empty());
}

// The script lets go of a shown window while it still holds its controls: the window and its
// controls go, and each control answers with what it showed last, as after a destruction by
// another program, not with what the script last set.
TEST_F(SysWidgets, AWindowLetGoOfLeavesTheHeldControlsWhatTheyShowed) {
    Run(kEveryControl);
    UserLeavesStates(*fake);
    Run("import types\n"
        "kept = types.SimpleNamespace(text='t', **{n: getattr(w, n) for n in ('label', 'group', 'go', 'box', "
        "'combo', 'list', 'check', 'r0', 'r1', 'track', 'bar')})\n"
        "del w\n");
    EXPECT_TRUE(fake->natives.empty()) << "the window went with the script's last share";
    Run("w = kept");
    fake->calls.clear();
    for (const ShownState& c : kLastShown)
        EXPECT_EQ(c.expected, Get<std::string>("repr(" + std::string(c.expression) + ")")) << c.expression;
    EXPECT_TRUE(fake->calls.empty()) << fake->calls.front();
}

// A control torn down with what held it, its window staying: it keeps what it showed, and
// neither the window nor the other controls lose anything.
TEST_F(SysWidgets, AControlGoneAloneKeepsWhatItShowedAndItsWindowStays) {
    Run(kEveryControl);
    UserLeavesStates(*fake);
    Run("log.clear()");
    const Handle list = Nth(*fake, "LISTBOX");
    fake->DestroyFromOutside(list);
    EXPECT_EQ("[]", Log()) << "the window is not closed";
    EXPECT_FALSE(Get<bool>("w.disposed"));
    fake->calls.clear();
    EXPECT_EQ("(2, 'cc')", Get<std::string>("repr((w.list.selectedindex, w.list.selecteditem))"));
    Run("w.list.AddItem('dd')\nw.list.selectedindex = 0\n");
    EXPECT_TRUE(fake->calls.empty()) << fake->calls.front();
    EXPECT_EQ("'typed'", Get<std::string>("repr(w.box.text)"));
    Run("w.box.text = 'live'");
    EXPECT_EQ("live", fake->natives[Nth(*fake, "EDIT")].text) << "the other controls stay live";
    EXPECT_EQ(11u, fake->natives.size());
}

// --- without a display, and the pump -------------------------------------------------------------
TEST_F(SysWidgets, WithoutADisplayOneErrorLineAndStoredValuesKeepWorking) {
    fake->display = false;
    Run("w = Window('t', Point(0, 0), Size(100, 100))\nt = TrackBar()\nw.Attach(t)\nw.Show()\nw.Show()\n"
        "t.value = 42\n");
    EXPECT_EQ(1, fake->starts);
    EXPECT_EQ(1u, host.Lines(2).size());
    EXPECT_TRUE(host.framework.Logged(2, "Can't open native windows: no display"));
    EXPECT_TRUE(fake->natives.empty());
    EXPECT_EQ(42, Get<int>("t.value"));
    client::system::PumpToolkit();
    EXPECT_EQ(0, fake->pumps);
}

// The connection to the display goes while a window is shown: the next pump closes it as a
// window destroyed by another program, and the toolkit is pumped still but never started
// again; the first Show after says why in one error line, as a Show without a display does.
TEST_F(SysWidgets, AfterTheConnectionWentOneErrorLineAndStoredValuesKeepWorking) {
    Run("w = Window('t', Point(0, 0), Size(100, 100))\nt = TrackBar()\nw.Attach(t)\nw.Show()\n"
        "t.value = 7\nw.Disposed += record('Disposed')\n");
    fake->connected = false;
    client::system::PumpToolkit();
    EXPECT_EQ("[('Disposed', True, 0)]", Get<std::string>("repr([(n, s is w, e) for n, s, e in log])"))
        << "closed as by another program";
    EXPECT_TRUE(fake->natives.empty());
    EXPECT_TRUE(host.Lines(2).empty());
    fake->calls.clear();
    Run("w.Show()\nu = Window('u', Point(0, 0), Size(100, 100))\nu.Show()\nw.Show()\nt.value = 42\n");
    EXPECT_EQ(1, fake->starts);
    EXPECT_EQ(1u, host.Lines(2).size());
    EXPECT_TRUE(host.framework.Logged(2, "Can't open native windows: the connection to the X server was lost"));
    EXPECT_TRUE(fake->calls.empty()) << fake->calls.front();
    EXPECT_EQ(42, Get<int>("t.value"));
    client::system::PumpToolkit();
    EXPECT_EQ(2, fake->pumps) << "pumped still, to close what the toolkit holds";
}

TEST_F(SysWidgets, ThePumpRunsOnlyOnceTheToolkitStarted) {
    client::system::PumpToolkit();
    EXPECT_EQ(0, fake->pumps);
    Run("w = Window('t', Point(0, 0), Size(100, 100))\nw.Show()\n");
    client::system::PumpToolkit();
    EXPECT_EQ(1, fake->pumps);
}

// A command's word carries only the low 16 bits of its control's id, and every native widget
// ever made takes the next id: controls made 65 536 apart share those bits. Every class of
// core.system, made once, then again after enough throw-away labels, sits twice in one window
// (the first ones first); each control's notifications reach that control only.
TEST_F(SysWidgets, CommandsReachTheirOwnControlWhateverTheIdsLowBitsShare) {
    Run("import core.system as system\n"
        "classes = [c for c in vars(system).values() if isinstance(c, type) and issubclass(c, system.Widget)\n"
        "           and c not in (system.Widget, Window)]\n"
        "events = {c: [n for n in dir(c) if isinstance(getattr(c(), n), core.Event)] for c in classes}\n"
        "w = Window('t', Point(0, 0), Size(100, 100))\n"
        "first = [c() for c in classes]\n");
    const int filler = 65536 - Get<int>("len(classes)");
    Run("for i in range(" + std::to_string(filler) + "):\n    Label()\n"
        "second = [c() for c in classes]\n"
        "for o in first + second:\n"
        "    w.Attach(o)\n"
        "    for n in events[type(o)]:\n"
        "        e = getattr(o, n)\n"
        "        e += record(n)\n"
        "        setattr(o, n, e)\n"
        "w.Show()\n");
    ASSERT_GE(Get<int>("len(classes)"), 10);
    EXPECT_TRUE(Get<bool>("all(int(a.id[9:]) + 65536 == int(b.id[9:]) for a, b in zip(first, second))"));
    int heard = 0;
    for (const char* which : {"second", "first"}) {
        const int count = Get<int>(std::string("len(") + which + ")");
        for (int i = 0; i < count; ++i) {
            const std::string object = std::string(which) + "[" + std::to_string(i) + "]";
            SCOPED_TRACE(object + " " + Get<std::string>("type(" + object + ").__name__"));
            const int id = std::stoi(Get<std::string>(object + ".id").substr(9));
            Handle control = 0;
            for (const auto& [h, n] : fake->natives)
                if (n.parent && n.control_id == id)
                    control = h;
            ASSERT_NE(0, control);
            Run("log.clear()");
            for (std::uint16_t code : {Notify::Clicked, Notify::SelChange, Notify::EditUpdate})
                fake->Command(control, code);
            heard += Get<int>("len(log)");
            EXPECT_TRUE(Get<bool>("all(s is " + object + " for n, s, e in log)")) << Log();
        }
    }
    EXPECT_GE(heard, 2 * 6);  // buttons, radio buttons, check boxes, text boxes, combo and list boxes
}

TEST_F(SysWidgets, NotificationsForUnknownControlsAreIgnored) {
    Run("w = Window('t', Point(0, 0), Size(100, 100))\nb = Button()\nw.Attach(b)\n"
        "b.Click += record('Click')\nw.Show()\n");
    const Handle window = Nth(*fake, "MYWINDOW");
    fake->Send(window, Message::Command, 0xFFFF, 0);
    fake->Send(window, Message::HScroll, Scroll::EndTrack, 12345);
    fake->Send(window, 0x200, 0, 0);
    EXPECT_EQ("[]", Log());
}

}  // namespace

// --- a handler whose call fails ------------------------------------------------------------------
// The log names the control's event and what its handlers are given, under the error's line.
TEST_F(SysWidgets, AFailedHandlerIsNamedWithTheControlsEventAndWhatItPasses) {
    Run("w = Window('t', Point(0, 0), Size(100, 100))\nw.id = 'tool'\n"
        "w.Attach(Button(), id='ok')\nw.Attach(TextBox(), id='name')\nw.Attach(CheckBox(), id='sure')\n"
        "w.Attach(ComboBox(), id='kind')\nw.ok.id, w.name.id, w.sure.id, w.kind.id = 'ok', 'name', 'sure', 'kind'\n"
        "w.kind.AddItem('ship')\nw.Show()\n"
        "def takes_nothing():\n    pass\n"
        "for event in (w.ok.Click, w.name.TextChanged, w.sure.CheckStateChanged, w.kind.SelectedIndexChanged,\n"
        "              w.Disposed):\n    event += takes_nothing\n");
    host.framework.lines.clear();
    fake->Click(Nth(*fake, "BUTTON", 0));
    fake->Type(Nth(*fake, "EDIT"), "a");
    fake->Click(Nth(*fake, "BUTTON", 1));
    fake->Pick(Nth(*fake, "COMBOBOX"), 0);
    fake->Close(Nth(*fake, "MYWINDOW"));
    const char* const notes[] = {"Click of Button 'ok'", "TextChanged of TextBox 'name'",
                                 "CheckStateChanged of CheckBox 'sure'", "SelectedIndexChanged of ComboBox 'kind'",
                                 "Disposed of Window 'tool'"};
    for (const char* note : notes) {
        const std::string line = std::string(note) + " called takes_nothing: its handlers are called with sender and e";
        EXPECT_TRUE(host.framework.Logged(2, line)) << "no line: " << line;
    }
    EXPECT_TRUE(host.framework.Logged(2, "TypeError: takes_nothing() got an unexpected keyword argument 'sender'"));
}
