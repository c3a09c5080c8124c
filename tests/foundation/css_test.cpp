/*
 * Checks the stylesheet loader. Each case writes text into an in-memory file system that a fake
 * framework exposes, builds a Sheet from it, and compares a one-line rendering of the resulting
 * classes, or the thrown error's text, with the expectation. The fixture installs the framework
 * before any Sheet is built and removes it afterwards. The cases cover what the grammar accepts
 * and rejects, which line a failure reports, how shorthands expand, one class per selector, how a
 * selector splits into parts, Class merging and erasing, and that parse time grows linearly with
 * input size.
 */
#include <gtest/gtest.h>
#include <malloc.h>
#include <algorithm>
#include <functional>
#include <string>
#include "foundation/css.h"
#include "foundation/css_grammar.h"
#include "foundation/framework.h"
#include "support/FakeFramework.h"
#include "support/MemoryFileSystem.h"
#include "support/ThreadClock.h"

namespace {

using shared::css::Class;
using shared::css::SelectorPart;
using shared::css::Sheet;

// A sheet as one line: "selector{name=value,...}" per Class, in sheet order.
std::string Show(const std::list<Class>& sheet) {
    // Properties print in the container's own order, which the expectations show sorted by name,
    // so color-max comes before color-min.
    std::string out;
    for (const Class& c : sheet) {
        // The separator goes in only before the second and later classes, so an empty sheet
        // renders as the empty string, as the first Grammar case expects.
        out += (out.empty() ? "" : " | ") + c.selector + "{";
        bool first = true;
        for (const auto& p : c.properties) {
            // An empty value still prints as "name=", so "width:;" shows as width= and stays
            // distinct from a property that was never set.
            out += (first ? "" : ",") + p.first + "=" + p.second;
            first = false;
        }
        out += "}";
    }
    return out;
}

class CssTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The file system has to be on the framework before it is installed, because Sheet reaches
        // ui.css through it.
        framework.file_system = files;
        SetFramework(&framework);
    }
    // Clearing the global pointer keeps later tests from reaching this fixture's framework once it
    // is destroyed.
    void TearDown() override { SetFramework(nullptr); }

    // The sheet as a line, or the exception's text.
    std::string Parse(const std::string& text) {
        // Parse is called many times with the same name; the differing results show that the
        // newest text is what gets parsed.
        files->Add("ui.css", text);
        try {
            // Sheet is passed where a std::list<Class> is expected, so its classes render
            // directly.
            return Show(Sheet("ui.css"));
        } catch (const std::runtime_error& e) {
            // Failures come back as text, so one table can compare accepted and rejected inputs
            // alike.
            return std::string("! ") + e.what();
        }
    }

    FakeFramework framework;
    // Shared by the fixture and the framework, so files added after SetUp are visible to the
    // parser.
    std::shared_ptr<MemoryFileSystem> files = std::make_shared<MemoryFileSystem>();
};

TEST_F(CssTest, PropertyTable) {
    // Pins the name table's size and both ends, so any reordering, addition or removal shows up
    // here.
    EXPECT_EQ(parser::PropertyNames().size(), 319u);
    EXPECT_EQ(parser::PropertyNames().front(), "background");
    EXPECT_EQ(parser::PropertyNames().back(), "highlight-color-max");
}

TEST_F(CssTest, Grammar) {
    const char* fail0 = "! Parsing of ui.css failed at line 0";
    struct Case { const char* text; std::string result; } cases[] = {
        {"", ""},
        {"  /* only */ // comments\n\n", ""},
        {"Button { color: red; }", "Button{color-max=red,color-min=red}"},
        {"Button { width: 5 }", fail0},  // the last declaration needs its ";"
        {"Button { width: 5 } Label { height: 2; }", "Button{width=5}"},  // "5 } Label { height: 2"
        {"Button:hover { width: 1; }", "Button:hover{width=1}"},
        {"Window Button.ok:hover { width: 1; }", "Window Button.ok:hover{width=1}"},
        {"Button : hover { width: 1; }", "Button : hover{width=1}"},
        {"A B:hover C { width: 1; }", "A B:hover C{width=1}"},  // only the first selector's pseudo ends the list
        {"Button:hover, Label { width: 1; }", fail0},
        {"Button:hover Label { width: 1; }", fail0},
        {"Button:first-child { width: 1; }", fail0},
        {"Button:hover:focus { width: 1; }", fail0},
        {"A, B { }", "A{} | B{}"},
        {"A, { }", fail0},
        {"A,,B { }", fail0},
        {"A B,C { }", "A B{} | C{}"},
        {"Button { ; }", "Button{}"},
        {"Button { width: 1;; }", "Button{width=1}"},
        {"Button { ; width: 1; }", "Button{width=1}"},
        {"Button { width: 1;; height: 5; }", fail0},
        {"Button { Color: red; }", fail0},
        {"Button { widths: 5; }", "Button{widths=5}"},
        {"Button { font-familyx: a; }", fail0},
        {"Button { word-break-CJK: x; }", "Button{word-break-CJK=x}"},
        {"Button { color-mi: x; }", fail0},  // "color" then "-": no shorter entry is tried
        {"Button { width : 5; }", "Button{width=5}"},
        {"Button{width:}", fail0},
        {"Button{width:;}", "Button{width=}"},
        {"Button { width: /* note */ 5; }", "Button{width=5}"},
        {"Button { width: 5 /* note */; }", "Button{width=5}"},  // one word is kept of the value
        {"Button { font-family: a/*x*/b; }", "Button{font-family=a/*x*/b}"},
        {"Button { width: 1; } // last line", fail0},
        {"Button { width: 1; } // last line\n", "Button{width=1}"},
        {"Button { width: 1; } // last line\r", "Button{width=1}"},
        {"Button { width: 1; } /* open", fail0},
        {"@import x; Button { width: 1; }", fail0},
        {"Window > Button { width: 1; }", fail0},
        {"1Button { width: 1; }", fail0},
        {"_x-1*, *, #id, .cls { width: 1; }", "_x-1*{width=1} | *{width=1} | #id{width=1} | .cls{width=1}"},
        {"A /* c */ , B { width: 1; }", "A /* c */{width=1} | B{width=1}"},
        {"Button { width: 5; width: 7; }", "Button{width=7}"},
        {"Button { font-family: Times New Roman; }", "Button{font-family=Times}"},
    };
    // The case text is streamed on failure, so a wrong result names its input.
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.text), c.result) << c.text;
}

TEST_F(CssTest, FailureLines) {
    struct Case { const char* text; int line; } cases[] = {
        {"\n\n  Button { Color: red; }", 2},                         // first rule: where it starts
        {"Button {\n\n  Color: red;\n}", 0},                         // whichever line the fault is on
        {"A { width: 1; }\n\nB {\n width 1; }", 0},                  // later rule: end of the last good one
        {"A { width: 1; }\nB { width: 1; }\n\nC {\n bad: 1; }", 1},
        {"A {\n width: 1;\n}\n garbage", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.text), "! Parsing of ui.css failed at line " + std::to_string(c.line)) << c.text;
}

TEST_F(CssTest, MissingFile) {
    try {
        // Nothing was added under this path, so construction must throw; reaching FAIL means it
        // returned normally.
        Sheet sheet("skins/none.css");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        // The message carries the path exactly as given, directory included.
        EXPECT_STREQ(e.what(), "Error loading stylesheet skins/none.css");
    }
}

// Values split on spaces and are assigned by position. Three margin words map to top, then left
// and right, then bottom. A trailing space counts as a second, empty word, so "margin: 5 " fills
// top and bottom with 5 and leaves left and right empty, while "padding: 4" fills all four.
// Background takes its first five words, so the second 0 and "extra" are dropped.
TEST_F(CssTest, ShorthandExpansion) {
    struct Case { const char* declaration; std::string properties; } cases[] = {
        {"color: red blue", "color-max=blue,color-min=red"},
        {"border: 1px solid red",
         "border-bottom-color=red,border-bottom-style=solid,border-bottom-width=1px,"
         "border-left-color=red,border-left-style=solid,border-left-width=1px,"
         "border-right-color=red,border-right-style=solid,border-right-width=1px,"
         "border-top-color=red,border-top-style=solid,border-top-width=1px"},
        {"margin: 1 2 3", "margin-bottom=3,margin-left=2,margin-right=2,margin-top=1"},
        {"margin: 1 2 3 4", "margin-bottom=3,margin-left=4,margin-right=2,margin-top=1"},
        {"padding: 4", "padding-bottom=4,padding-left=4,padding-right=4,padding-top=4"},
        {"margin: 5 ", "margin-bottom=5,margin-left=,margin-right=,margin-top=5"},
        {"font: Arial 12 bold", "font-family=Arial,font-size=12,font-style=bold"},
        {"background: #fff url.png no-repeat fixed 0 0 extra",
         "background-attachment=fixed,background-color=#fff,background-image=url.png,"
         "background-position=0,background-repeat=no-repeat"},
        {"border-color: red blue", "border-bottom-color=red,border-left-color=blue,border-right-color=blue,border-top-color=red"},
        {"highlight-color: a", "highlight-color-max=a,highlight-color-min=a"},
        {"text-shadow: 1 2 black", "text-shadow-color=black,text-shadow-h-shadow=1,text-shadow-v-shadow=2"},
        {"border-image: a.png stretch", "border-image-repeat=stretch,border-image-source=a.png"},
        {"list-style: i p t", "list-style-image=i,list-style-position=p,list-style-type=t"},
        {"text-outline: 1 2 c", "text-outline-color=c,text-outline-h-outline=1,text-outline-v-outline=2"},
    };
    // Each declaration becomes the only rule of a Button, so the whole parse path runs.
    // Expectations list names in the order Show prints them.
    for (const Case& c : cases)
        EXPECT_EQ(Parse(std::string("Button { ") + c.declaration + "; }"),
                  std::string("Button{") + c.properties + "}")
            << c.declaration;
}

TEST_F(CssTest, OneClassPerSelectorEachWithTheProperties) {
    // Two selectors share one rule and a third rule follows, so three classes come out in file
    // order.
    files->Add("ui.css", "A, B { color: red; }\nC { width: 1; }");
    Sheet sheet("ui.css");
    EXPECT_EQ(sheet.GetName(), "ui.css");
    ASSERT_EQ(sheet.size(), 3u);
    auto it = sheet.begin();
    EXPECT_EQ(it->selector, "A");
    EXPECT_EQ(it->properties.size(), 2u);
    // Only the expansions of color are stored, never color itself.
    EXPECT_EQ(it->properties.count("color"), 0u);
    // An upper-case lookup finds the lower-case key, so property keys compare without regard to
    // case.
    EXPECT_EQ(it->properties.at("COLOR-MIN"), "red");
    EXPECT_EQ((++it)->selector, "B");
    EXPECT_EQ(it->properties.at("color-max"), "red");
    EXPECT_EQ((++it)->selector, "C");
}

TEST(CssClass, SelectorParts) {
    struct Expect { const char* element; const char* id; std::list<std::string> classes, pseudos; };
    // Parts are listed from the last compound selector back to the first, and a missing element or
    // id becomes "*". Classes and pseudos come out sorted by byte value, so Z, then _, then a.
    // After a class, "#ok" is dropped rather than taken as the id. A leading space or an
    // unreadable name such as "1x" yields an all-"*" part.
    struct Case { const char* selector; std::vector<Expect> parts; } cases[] = {
        {"Window Button#ok.red.big:hover",
         {{"Button", "ok", {"big", "red"}, {"hover"}}, {"Window", "*", {}, {}}}},
        {"#main", {{"*", "main", {}, {}}}},
        {".red", {{"*", "*", {"red"}, {}}}},
        {"Button.big#ok", {{"Button", "*", {"big"}, {}}}},
        {"*", {{"*", "*", {}, {}}}},
        {"A:b:a.c", {{"A", "*", {}, {"a", "b"}}}},
        {"B.Z.a._", {{"B", "*", {"Z", "_", "a"}, {}}}},
        {" A", {{"A", "*", {}, {}}, {"*", "*", {}, {}}}},
        {"", {{"*", "*", {}, {}}}},
        {"1x #9", {{"*", "*", {}, {}}, {"*", "*", {}, {}}}},
    };
    for (const Case& c : cases) {
        // A Class built from a string keeps the string verbatim and splits it into parts.
        Class k(c.selector);
        EXPECT_EQ(k.selector, c.selector);
        ASSERT_EQ(k.parts.size(), c.parts.size()) << c.selector;
        auto part = k.parts.begin();
        // Parts are walked in step with the expectations, so their order matters as well as their
        // count.
        for (const Expect& e : c.parts) {
            EXPECT_EQ(part->element, e.element) << c.selector;
            EXPECT_EQ(part->id, e.id) << c.selector;
            EXPECT_EQ(part->classes, e.classes) << c.selector;
            EXPECT_EQ(part->pseudos, e.pseudos) << c.selector;
            ++part;
        }
    }
}

TEST(CssClass, MergeEraseAndAssign) {
    Class a("Button"), b("Other");
    a.properties["color-min"] = "red";
    a.properties["width"] = "1";
    b.properties["COLOR-MIN"] = "blue";
    b.properties["height"] = "2";

    // Merge returns a new class with a's selector and parts and b's properties laid over a's. b's
    // COLOR-MIN lands on a's color-min key, keeping a's spelling and taking b's value, so three
    // entries result, not four.
    Class merged = a.Merge(b);
    EXPECT_EQ(a.properties.at("color-min"), "red");  // unchanged
    EXPECT_EQ(merged.selector, "Button");
    EXPECT_EQ(merged.parts.front().element, "Button");
    ASSERT_EQ(merged.properties.size(), 3u);
    EXPECT_EQ(merged.properties.begin()->first, "color-min");
    EXPECT_EQ(merged.properties.begin()->second, "blue");

    // The in-place form must give the same properties and leave the selector alone.
    a += b;
    EXPECT_EQ(a.properties, merged.properties);
    EXPECT_EQ(a.selector, "Button");

    // Erase matches without regard to case, and erasing an absent name is a no-op.
    a.Erase("WIDTH");
    a.Erase("absent");
    EXPECT_EQ(a.properties.count("width"), 0u);
    EXPECT_EQ(a.properties.size(), 2u);

    Class copy;
    // A default-constructed Class selects everything.
    EXPECT_EQ(copy.selector, "*");
    EXPECT_TRUE(copy.properties.empty());
    // Assignment carries the parsed parts as well as the properties.
    copy = a;
    EXPECT_EQ(copy.properties, a.properties);
    EXPECT_EQ(copy.parts.front().element, "Button");
}

TEST_F(CssTest, PathologicalInputsStayLinear) {
    auto repeat = [](const std::string& piece, std::size_t bytes) {
        std::string out;
        while (out.size() < bytes)
            out += piece;
        return out;
    };
    // A quarter of a megabyte: a rescan per position would take minutes, one pass well under a
    // second. On a machine busy enough to slow the parse past the limit, only the growth counts:
    // the best of a few parses at a quarter of the size against the best of two at the full
    // size. One pass takes about four times as long for four times the text, a rescan sixteen.
    const std::size_t mb = 1 << 18;
    // Every generated text is rejected, so each parse runs to its end. The shapes are: bare words,
    // an open list, a rule with no "}", nested comment openers, line comments with no newline,
    // pseudo selectors with no rule, and good rules followed by garbage.
    const std::function<std::string(std::size_t)> cases[] = {
        [&](std::size_t n) { return repeat("a ", n); },
        [&](std::size_t n) { return repeat("a, ", n); },
        [&](std::size_t n) { return "a{" + repeat("width:1;", n); },
        [&](std::size_t n) { return repeat("/*", n); },
        [&](std::size_t n) { return repeat("// ", n); },
        [&](std::size_t n) { return repeat("a:b ", n); },
        [&](std::size_t n) { return repeat("a{}", n) + "!"; },
    };
    // cold: the heap's free memory is first handed back to the system, so that every parse
    // pays for fresh pages as the first one did (a warm small parse would look too fast).
    auto timed = [&](const std::string& text, std::string& result, bool cold = false) {
        if (cold)
            malloc_trim(0);
        // Milliseconds on the test::ThreadSeconds clock around one Parse.
        const double start = test::ThreadSeconds();
        result = Parse(text);
        return (test::ThreadSeconds() - start) * 1000;
    };
    for (const auto& make : cases) {
        const std::string text = make(mb);
        std::string result;
        double ms = timed(text, result);
        // Checks that the input is rejected, whatever its timing.
        EXPECT_EQ(result.substr(0, 2), "! ") << text.substr(0, 12);
        // A fast first parse passes outright; only a slow one triggers the growth comparison.
        if (ms < 2000.0)
            continue;
        std::string ignored;
        const std::string small = make(mb / 4);
        // The minimum of three cold quarter-size runs and of two full-size runs filters out load
        // spikes.
        double quarter = timed(small, ignored, true);
        for (int i = 0; i < 2; ++i)
            quarter = std::min(quarter, timed(small, ignored, true));
        ms = std::min(ms, timed(text, ignored, true));
        // Linear growth gives about 4x and a rescan per position about 16x; the 10x limit lies
        // between them. For example, a 500 ms quarter passes with 2000 ms at full size but fails
        // at 8000 ms.
        EXPECT_LT(ms, 10 * quarter) << text.substr(0, 12) << ": " << ms << " ms, " << quarter
                                    << " ms for a quarter";
    }
}

// How long this takes is measured by bench/parsers; here only the result counts.
TEST_F(CssTest, HundredKilobyteSheetParses) {
    std::string text;
    // Blocks are appended until the text reaches 100 KiB; each block yields two classes, one per
    // selector.
    for (int i = 0; text.size() < 100 * 1024; ++i)
        text += "/* widget " + std::to_string(i) + " */\nWindow Button#b" + std::to_string(i) +
                ".big:hover, Label.c" + std::to_string(i) +
                " {\n  border: 1px solid red;\n  margin: 1 2 3 4;\n  font: Arial 12 bold;\n"
                "  color: #ffffff #000000;\n  width: 100;\n}\n";
    files->Add("big.css", text);
    Sheet sheet("big.css");
    EXPECT_GT(sheet.size(), 500u);
    // Border gives 12 (four sides, each with color, style and width), margin 4, font 3, color 2
    // and width 1.
    EXPECT_EQ(sheet.front().properties.size(), 12u + 4u + 3u + 2u + 1u);
}

}  // namespace
