// The style record and its parsers, style application and selector matching: every property
// of the table set on a parent (the parent's field, the child's inherited or default value),
// the keyword and integer parsers' edges, rule order, selectors, "auto" margins, sheet
// loading and its errors, and the laziness that keeps an unchanged tree from restyling.
#include <functional>
#include <sstream>
#include "ui/UiHost.h"

namespace bp = boost::python;
using client::Widget;
using ui_test::Hex;
using ui_test::Name;
using ui_test::UiTest;

namespace {

using Style = Widget::Style;

// One property of the table. Each row yields three expectations in the test below: the parent's
// field after the rule, the child's field, and the root's field, which no rule names.
struct Row {
    const char* property;
    // The declaration; the sheets' grammar writes border image, shadow and outline only as
    // shorthands, whose words fill their longhands in order.
    const char* value;
    // Turns the row's field into text, so every row compares against the strings in parsed and
    // fallback whatever the field's type. The macros below build these readers.
    std::function<std::string(const Style&)> read;
    const char* parsed;     // the field on the widget whose rule sets it
    const char* fallback;   // the field's default
    bool inherited;         // a child without rules of its own gets the parent's value
};

// Each macro makes a reader lambda for one field path. INT prints the number with std::to_string,
// TEXT returns the string field, and COLOUR and NAME go through the fixture's Hex and Name
// helpers. They are undefined after the table so later code cannot use them.
#define INT(f) [](const Style& s) { return std::to_string(s.f); }
#define TEXT(f) [](const Style& s) { return s.f; }
#define COLOUR(f) [](const Style& s) { return Hex(s.f); }
#define NAME(f) [](const Style& s) { return Name(s.f); }

// Rows whose value holds a colon are whole shorthand declarations. For example, "text-shadow: 0 3"
// checks that the second word lands in text.shadow.v. The "right" and "bottom" rows read left and
// top: writing 10 gives -10 there. The test counts these rows as 63, so adding a row means
// changing that number too.
const Row kRows[] = {
    {"border-top-width", "3", INT(borders.top.width), "3", "0", false},
    {"border-top-style", "solid", TEXT(borders.top.style), "solid", "", false},
    {"border-top-color", "red", COLOUR(borders.top.color), "FFFF0000", "FFFFFFFF", false},
    {"border-left-width", "4", INT(borders.left.width), "4", "0", false},
    {"border-left-style", "dashed", TEXT(borders.left.style), "dashed", "", false},
    {"border-left-color", "#00FF00", COLOUR(borders.left.color), "FF00FF00", "FFFFFFFF", false},
    {"border-bottom-width", "5", INT(borders.bottom.width), "5", "0", false},
    {"border-bottom-style", "dotted", TEXT(borders.bottom.style), "dotted", "", false},
    {"border-bottom-color", "#80000000", COLOUR(borders.bottom.color), "80000000", "FFFFFFFF", false},
    {"border-right-width", "6", INT(borders.right.width), "6", "0", false},
    {"border-right-style", "none", TEXT(borders.right.style), "none", "", false},
    {"border-right-color", "blue", COLOUR(borders.right.color), "FF0000FF", "FFFFFFFF", false},
    {"border-image-source", "border-image: textures/frame", NAME(borders.image), "textures/frame", "none", false},
    {"border-image-repeat", "border-image: textures/frame round", INT(repeat), "1", "3", false},
    {"background-color", "#FF102030", COLOUR(background_color), "FF102030", "0", false},
    {"background-image", "textures/frame", NAME(background_image), "textures/frame", "none", false},
    {"background-padding", "2", INT(background_padding), "2", "0", false},
    {"margin-top", "7", INT(margin.top), "7", "0", false},
    {"margin-left", "8", INT(margin.left), "8", "0", false},
    {"margin-bottom", "9", INT(margin.bottom), "9", "0", false},
    {"margin-right", "10", INT(margin.right), "10", "0", false},
    {"padding-top", "11", INT(padding.top), "11", "0", false},
    {"padding-left", "12", INT(padding.left), "12", "0", false},
    {"padding-bottom", "13", INT(padding.bottom), "13", "0", false},
    {"padding-right", "14", INT(padding.right), "14", "0", false},
    {"max-width", "400", INT(max_width), "400", "0", false},
    {"min-width", "15", INT(min_width), "15", "0", false},
    {"position", "relative", INT(position), "3", "0", false},
    {"top", "16", INT(top), "16", "0", false},
    {"left", "17", INT(left), "17", "0", false},
    {"width", "18", INT(width), "18", "0", false},
    {"height", "19", INT(height), "19", "0", false},
    {"snd-mouseup", "sounds/up.ogg", NAME(sounds.mouseup), "sounds/up.ogg", "none", false},
    {"snd-mousedown", "sounds/down.ogg", NAME(sounds.mousedown), "sounds/down.ogg", "none", false},
    {"snd-mouseenter", "sounds/in.ogg", NAME(sounds.mouseenter), "sounds/in.ogg", "none", false},
    {"snd-mouseleave", "sounds/out.ogg", NAME(sounds.mouseleave), "sounds/out.ogg", "none", false},
    {"color-min", "red", COLOUR(color_min), "FFFF0000", "FFFFFFFF", true},
    {"color-max", "#FF00FF00", COLOUR(color_max), "FF00FF00", "FFFFFFFF", true},
    {"highlight-color-min", "black", COLOUR(highlight_color_min), "FF000000", "FFFFFFFF", true},
    {"highlight-color-max", "#11223344", COLOUR(highlight_color_max), "11223344", "FFFFFFFF", true},
    {"direction", "rtl", TEXT(direction), "rtl", "", true},
    {"font-family", "system", TEXT(font.family), "system", "", true},
    {"font-size", "20", INT(font.size), "20", "0", true},
    {"font-style", "italic", INT(font.style), "1", "0", true},
    {"font-variant", "small-caps", TEXT(font.variant), "small-caps", "", true},
    {"font-weight", "bold", TEXT(font.weight), "bold", "", true},
    {"text-align", "right", INT(text.align), "2", "1", true},
    {"text-decoration", "underline", TEXT(text.decoration), "underline", "", true},
    {"text-indent", "3", TEXT(text.indent), "3", "", true},
    {"text-transform", "uppercase", TEXT(text.transform), "uppercase", "", true},
    {"text-shadow-h-shadow", "text-shadow: 2", INT(text.shadow.h), "2", "0", true},
    {"text-shadow-v-shadow", "text-shadow: 0 3", INT(text.shadow.v), "3", "0", true},
    {"text-shadow-color", "text-shadow: 0 0 black", COLOUR(text.shadow.color), "FF000000", "FFFFFFFF", true},
    {"text-outline-h-outline", "text-outline: 1", INT(text.outline.h), "1", "0", true},
    {"text-outline-v-outline", "text-outline: 0 4", INT(text.outline.v), "4", "0", true},
    {"text-outline-color", "text-outline: 0 0 red", COLOUR(text.outline.color), "FFFF0000", "FFFFFFFF", true},
    {"letter-spacing", "21", INT(letter_spacing), "21", "0", true},
    {"vertical-align", "22", INT(vertical_align), "22", "0", true},
    {"white-space", "nowrap", INT(white_space), "1", "0", true},
    {"line-height", "23", INT(line_height), "23", "0", true},
    {"float", "right", INT(float_mode), "2", "0", false},
    {"right", "10", INT(left), "-10", "0", true},
    {"bottom", "12", INT(top), "-12", "0", true},
};

#undef INT
#undef TEXT
#undef COLOUR
#undef NAME

// Tests that loop over cases replace root, parent and child with new widgets before each Build, so
// no parent link or computed style carries over from one case to the next.
struct StyleTest : UiTest {
    // A parent #p (under a root holding the sheet) with one child #c.
    std::shared_ptr<Widget> root = Make("root", 640, 480), parent = Make("p"), child = Make("c");

    // Registers the text under ui/test.css and loads it on the root only. It then links root,
    // parent and child and restyles from the root, so the reads that follow see computed values
    // without a frame.
    void Build(const std::string& sheet_text) {
        Sheet("ui/test.css", sheet_text);
        framework.resources->erase("ui/test.css");  // the cache would keep the last text
        root->LoadStyle("ui/test.css");
        root->AddChild(parent);
        parent->AddChild(child);
        root->UpdateStyle();
    }
};

// For each row the parent gets the parsed value. The child gets the same value when the row is
// inherited and the default otherwise. The root keeps the default.
TEST_F(StyleTest, EveryPropertySetOnAParentReachesItsChildOnlyWhenInherited) {
    // Registered before any build so the rows naming textures/frame resolve without logging, which
    // the final check requires.
    Texture("textures/frame", 64, 64);
    static_assert(sizeof kRows / sizeof kRows[0] == 63, "one row per property");
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.property);
        // Fresh widgets each round, since the previous ones still carry the last row's tree and
        // style.
        root = Make("root", 640, 480);
        parent = Make("p");
        child = Make("c");
        const std::string value = row.value;
        // A value without a colon becomes "property: value", e.g. "#p { margin-top: 7; }". A value
        // with a colon is already the whole declaration and goes in as it is.
        Build("#p { " + (value.find(':') == std::string::npos ? row.property + (": " + value) : value) +
              "; }");
        EXPECT_EQ(row.parsed, row.read(parent->GetStyle()));
        EXPECT_EQ(row.inherited ? row.parsed : row.fallback, row.read(child->GetStyle()));
        EXPECT_EQ(row.fallback, row.read(root->GetStyle()));
    }
    // Any log line fails the test. The streamed message is evaluated only on failure, so front()
    // is read only when the list is not empty.
    EXPECT_TRUE(framework.lines.empty()) << framework.lines.front().text;
}

// Each case puts its declarations in one rule on #p, reads one field, and checks whether an
// integer-conversion error was logged.
TEST_F(StyleTest, KeywordIntegerAndColourValues) {
    struct Case {
        const char* declarations;
        std::function<std::string(const Style&)> read;
        const char* expected;
        // Defaults to false, so only the cases whose text the integer reader rejects need to mark
        // it.
        bool logs_cast_error = false;
    };
    // Some cases show what leaves a field alone. "bold" is not a font style and gives 0,
    // "rgb(1,2,3)" keeps the white default without a cast error, and "color: red" does not touch
    // repeat. "color: red blue" fills color-min and then color-max from its two words.
    const Case cases[] = {
        {"font-style: OBLIQUE;", [](const Style& s) { return std::to_string(s.font.style); }, "1"},
        {"font-style: bold;", [](const Style& s) { return std::to_string(s.font.style); }, "0"},
        {"text-align: justify;", [](const Style& s) { return std::to_string(s.text.align); }, "1"},
        {"text-align: center;", [](const Style& s) { return std::to_string(s.text.align); }, "3"},
        {"position: fixed;", [](const Style& s) { return std::to_string(s.position); }, "2"},
        {"color: red;", [](const Style& s) { return std::to_string(s.repeat); }, "3"},
        {"width: 12;", [](const Style& s) { return std::to_string(s.width); }, "12"},
        {"width: +12;", [](const Style& s) { return std::to_string(s.width); }, "12"},
        {"width: 12.5;", [](const Style& s) { return std::to_string(s.width); }, "0", true},
        {"width: 12px;", [](const Style& s) { return std::to_string(s.width); }, "0", true},
        {"width: ;", [](const Style& s) { return std::to_string(s.width); }, "0", true},
        {"width: 4294967296;", [](const Style& s) { return std::to_string(s.width); }, "0", true},
        // A failed property leaves the ones after it alone.
        {"height: 1x; width: 4;", [](const Style& s) { return std::to_string(s.width); }, "4", true},
        {"right: 10;", [](const Style& s) { return std::to_string(s.left); }, "-10"},
        {"left: 5; right: 10;", [](const Style& s) { return std::to_string(s.left); }, "-10"},
        {"right: 10; left: 5;", [](const Style& s) { return std::to_string(s.left); }, "-10"},
        {"top: 5; bottom: 10;", [](const Style& s) { return std::to_string(s.top); }, "5"},
        {"color-min: #FF0000;", [](const Style& s) { return Hex(s.color_min); }, "FFFF0000"},
        {"color-min: #80FF0000;", [](const Style& s) { return Hex(s.color_min); }, "80FF0000"},
        {"color-min: Lime;", [](const Style& s) { return Hex(s.color_min); }, "FF00FF00"},
        {"color-min: rgb(1,2,3);", [](const Style& s) { return Hex(s.color_min); }, "FFFFFFFF"},
        {"color: red blue;", [](const Style& s) { return Hex(s.color_min) + Hex(s.color_max); },
         "FFFF0000FF0000FF"},
        {"top: 1;", [](const Style& s) { return Hex(s.background_color); }, "0"},
        {"text-shadow: 2 3 black;",
         [](const Style& s) { return std::to_string(s.text.shadow.h * 10 + s.text.shadow.v); }, "23"},
        {"border-image: textures/frame ROUND;", [](const Style& s) { return std::to_string(s.repeat); },
         "1"},
    };
    // Needed by the border-image case, whose texture must exist for the repeat keyword to be
    // checked.
    Texture("textures/frame", 64, 64);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declarations);
        // Cleared per case so Logged sees only the output of this case's build.
        framework.lines.clear();
        root = Make("root", 640, 480);
        parent = Make("p");
        child = Make("c");
        Build(std::string("#p { ") + c.declarations + " }");
        EXPECT_EQ(c.expected, c.read(parent->GetStyle()));
        // Either message counts as the cast error. The first is for text that is not a plain whole
        // number ("12.5", "12px", empty). The second is for a number that does not fit an int, as
        // in the 4294967296 case.
        EXPECT_EQ(c.logs_cast_error, framework.Logged(2, "cannot be read: it takes a whole number (pixels), "
                                                         "written without a unit") ||
                                         framework.Logged(2, "is out of range (-2147483648 to 2147483647)"));
        EXPECT_FALSE(framework.Logged(2, "lexical")) << "the conversion's own words name its library";
    }
}

// A keyword parser that does not recognise its text leaves the target as it was. So " fixed" with
// a leading space and "CENTERED" keep the earlier value, while differences of case alone are
// accepted.
TEST_F(StyleTest, KeywordsCompareTheWholeTextAsAsciiWithoutTrimming) {
    Widget::position_t position = Widget::STATIC;
    Widget::ParsePosition(&position, " fixed");
    EXPECT_EQ(Widget::STATIC, position);
    Widget::ParsePosition(&position, "FiXeD");
    EXPECT_EQ(Widget::FIXED, position);
    IOverlay::Align align = IOverlay::Left;
    Widget::ParseAlign(&align, "CENTERED");
    EXPECT_EQ(IOverlay::Left, align);
    Widget::ParseAlign(&align, "center");
    EXPECT_EQ(IOverlay::Center, align);
    Widget::float_t mode = Widget::FLOAT_NONE;
    Widget::ParseFloatMode(&mode, "Right");
    EXPECT_EQ(Widget::FLOAT_RIGHT, mode);
    IOverlay::Whitespace white = IOverlay::NORMAL;
    Widget::ParseWhitespace(&white, "nowrap");
    EXPECT_EQ(IOverlay::NOWRAP, white);
    // The dotless capital I of a Turkish locale would upper-case "i" otherwise.
    Widget::fontstyle_t font = Widget::FONT_NORMAL;
    Widget::ParseFontStyle(&font, "italic");
    EXPECT_EQ(Widget::FONT_ITALIC, font);
    int number = 7;
    // ParseInt reports a bad text by throwing, and the target still holds 7 afterwards.
    EXPECT_THROW(Widget::ParseInt(&number, " 12"), std::exception);
    EXPECT_EQ(7, number);
    // The negating reader stores the opposite of the number read, here 3 from "-3". This is the
    // same step that turns "right: 10" into left = -10.
    Widget::ParseNegatedInt(&number, "-3");
    EXPECT_EQ(3, number);
}

// Rules apply in sheet order, and a later match overwrites an earlier one whatever its
// specificity.
TEST_F(StyleTest, TheLastMatchingRuleWinsWhateverTheSelector) {
    Build("Widget#p.x { color-min: red; }\n"
          "* { color-min: blue; }\n"
          "widget { font-size: 3; }\n"
          "#c { color-max: blue; }\n"
          "*#c { color-max: lime; }\n");
    // #p has no class x in this test, so the first rule does not match. Blue comes from the
    // universal rule after it.
    EXPECT_EQ("FF0000FF", Hex(parent->GetStyle().color_min));
    EXPECT_EQ(3, parent->GetStyle().font.size) << "element names ignore case";
    // Both #c and *#c match the child. The later rule wins, so the value is lime, not blue.
    EXPECT_EQ("FF00FF00", Hex(child->GetStyle().color_max));
}

TEST_F(StyleTest, SelectorsMatchDescendantsOfAnyDepthButTheRightmostPartMatchesTheWidget) {
    parent->SetClasses("menu");
    root->SetClasses("outer");
    auto grandchild = Make("g");
    child->AddChild(grandchild);
    // The tree is root (.outer), then parent #p (.menu), then child #c, then grandchild #g. An
    // ancestor part may skip any number of levels.
    Build(".menu { font-size: 1; }\n"              // the class is the parent's only
          ".outer Widget#g { font-size: 2; }\n"    // the class two levels up
          ".menu #c { margin-top: 3; }\n"
          "#missing #c { margin-left: 4; }\n"
          // Parts left over when the walk passes the root: no match.
          ".outer .outer { padding-top: 5; }\n"
          "Menu Widget#p { padding-left: 6; }\n"
          // The rightmost parts match the child and the root; "Menu" is left over.
          "Menu Widget Widget#p { padding-right: 7; }\n");
    EXPECT_EQ(1, parent->GetStyle().font.size);
    EXPECT_EQ(1, child->GetStyle().font.size) << "inherited, not matched";
    EXPECT_EQ(2, grandchild->GetStyle().font.size);
    EXPECT_EQ(3, child->GetStyle().margin.top);
    // #c matches the child, but no ancestor has the id missing, so the whole selector fails.
    EXPECT_EQ(0, child->GetStyle().margin.left);
    // This needs an ancestor of the root with class outer. The root has none, so the root's own
    // class does not count twice.
    EXPECT_EQ(0, root->GetStyle().padding.top);
    EXPECT_EQ(0, parent->GetStyle().padding.left);
    EXPECT_EQ(0, parent->GetStyle().padding.right);
}

// Classes and pseudo-states compare without regard to case, against the classes as they were set.
TEST_F(StyleTest, PseudoStatesAndClassesIgnoreCase) {
    parent->SetClasses("Big  red");
    // The text is split on single spaces: the double space leaves an empty class between the two
    // names, and the order is kept.
    EXPECT_EQ((std::list<std::string>{"Big", "", "red"}), parent->GetClasses());
    // "#p.big.RED" matches the classes "Big" and "red" because class comparison ignores case.
    Build("#p.big.RED { font-size: 4; }\n#p:hover { font-size: 5; }\n");
    EXPECT_EQ(4, parent->GetStyle().font.size);
    parent->AddState("HOVER");
    EXPECT_TRUE(parent->IsStyleDirty()) << "a state change marks the style dirty";
    // An unforced application restyles the dirty widget by itself. The hover rule comes later in
    // the sheet, so 5 overrides 4.
    parent->ApplyStyle(false);
    EXPECT_EQ(5, parent->GetStyle().font.size);
}

// Worked numbers: the root is 101 wide and the parent 50, so (101 - 50) / 2 = 25.5, kept as 25 on
// both sides. The root is 80 high and the parent 20, giving 30 above and below. The child has only
// margin-left auto, so it takes all the room left in the parent: 50 - 11 = 39.
TEST_F(StyleTest, AutoMarginsCentreInTheParentsColumn) {
    root = Make("root", 101, 80);
    Build("#p { width: 50; height: 20; margin-left: auto; margin-right: AUTO;"
          " margin-top: auto; margin-bottom: auto; }\n"
          "#c { margin-left: auto; width: 11; }\n");
    EXPECT_EQ(25, parent->GetStyle().margin.left);
    EXPECT_EQ(25, parent->GetStyle().margin.right);
    EXPECT_EQ(30, parent->GetStyle().margin.top);
    EXPECT_EQ(30, parent->GetStyle().margin.bottom);
    EXPECT_EQ(39, child->GetStyle().margin.left) << "50 - 11";
    EXPECT_EQ(0, child->GetStyle().margin.right);
}

// A widget with no parent has no width to share, so both auto margins resolve to 0. Ordinary
// values such as width 10 still apply.
TEST_F(StyleTest, AnAutoMarginWithoutAParentStaysZero) {
    Sheet("ui/test.css", "* { margin-left: auto; margin-top: auto; width: 10; }");
    auto alone = Make("alone");
    alone->LoadStyle("ui/test.css");
    alone->UpdateStyle();
    EXPECT_EQ(0, alone->GetStyle().margin.left);
    EXPECT_EQ(0, alone->GetStyle().margin.top);
    EXPECT_EQ(10, alone->GetStyle().width);
}

TEST_F(StyleTest, WithoutASheetEveryFieldKeepsItsDefault) {
    root->AddChild(parent);
    parent->SetColumns(2);
    root->AddChild(child);
    root->UpdateStyle();
    // The background colour's raw value defaults to 0, whereas the colours in the table default to
    // FFFFFFFF.
    EXPECT_EQ(0, parent->GetStyle().background_color.internal);
    EXPECT_EQ(IOverlay::STRETCH, parent->GetStyle().repeat);
    EXPECT_EQ(IOverlay::Left, parent->GetStyle().text.align);
    EXPECT_EQ(0, child->GetLayoutOffset().x);
    EXPECT_EQ(0, child->GetLayoutOffset().y) << "the parent is 0 high without children of size";
}

// A name loads once and later loads share the same object. A missing file or a parse error throws
// and leaves the widget's sheet and clean state as they were. An empty name changes nothing.
TEST_F(StyleTest, SheetsLoadThroughTheCacheAndErrorsLeaveTheWidgetAsItWas) {
    Sheet("ui/a.css", "#p { font-size: 7; }");
    // The line count stops at the end of the last good rule.
    Sheet("ui/broken.css", "A { width: 1; }\nB { width: 1; }\n\nC {\n bad: 1; }");
    parent->LoadStyle("ui/a.css");
    auto first = parent->GetStyleSheet();
    auto other = Make("other");
    other->LoadStyle("ui/a.css");
    EXPECT_EQ(first, other->GetStyleSheet()) << "one sheet object per name";
    // A forced application runs even on a clean style and leaves the widget clean afterwards.
    parent->ApplyStyle(true);
    EXPECT_EQ(7, parent->GetStyle().font.size);
    EXPECT_FALSE(parent->IsStyleDirty());

    try {
        parent->LoadStyle("ui/missing.css");
        // Reached only if LoadStyle returns normally, which would mean the missing file went
        // unnoticed.
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string("Error loading stylesheet ui/missing.css"), e.what());
    }
    try {
        parent->LoadStyle("ui/broken.css");
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string("Parsing of ui/broken.css failed at line 1"), e.what());
    }
    // The sheet pointer is still the first one after both failed loads.
    EXPECT_EQ(first, parent->GetStyleSheet());
    EXPECT_FALSE(parent->IsStyleDirty());
    // An empty name neither throws nor replaces the loaded sheet.
    parent->LoadStyle("");
    EXPECT_EQ(first, parent->GetStyleSheet());
}

// A texture that cannot be found is logged by its name and leaves the image empty. The rest of the
// rule still applies, so font-size is 2.
TEST_F(StyleTest, AMissingImageIsLoggedAndStaysEmpty) {
    Build("#p { background-image: textures/nothing; font-size: 2; }");
    EXPECT_FALSE(parent->GetStyle().background_image);
    EXPECT_EQ(2, parent->GetStyle().font.size);
    EXPECT_TRUE(framework.Logged(2, "textures/nothing"));
}

TEST_F(StyleTest, UpdateStyleRestylesTheSubtreeTwiceAndAnUnchangedTreeNever) {
    // Every application of the child loads its sound once: the loads count applications.
    Build("#c { snd-mouseup: sounds/tick.ogg; }");
    // Returns the sound loads since the last call and resets the counter, so each call counts one
    // step's applications.
    auto applications = [this] {
        const int n = sounds->loads;
        sounds->loads = 0;
        return n;
    };
    // Discards the loads made by Build itself, so the next count covers only the UpdateStyle that
    // follows.
    applications();
    root->UpdateStyle();
    EXPECT_EQ(2, applications());
    // Frames over a tree with clean styles must not apply any style, and must leave the layout
    // clean.
    for (int frame = 0; frame < 3; ++frame) root->Animate(0.1f);
    EXPECT_EQ(0, applications()) << "hover-ready widgets with clean styles do nothing";
    EXPECT_FALSE(child->IsLayoutDirty());
    // A text change leads the next frame to apply the child's style exactly once.
    child->SetText("changed");
    root->Animate(0.1f);
    EXPECT_EQ(1, applications());
}

// A bad value is logged once for each rule declaration that holds it, however many widgets match
// and however often they restyle. The line is the declaration's own line in the file.
TEST_F(StyleTest, AValueThatCannotBeReadIsToldOncePerRuleWithItsFileLinePropertyAndValue) {
    Build("Widget { margin-left: 12px; }\n"
          "#p:hover { min-width: 1x; max-width: 7;\n"
          "  margin-left: 12px; }\n");
    // The extra children are more widgets that the Widget rule matches, so repeated matches would
    // show up as duplicate lines.
    for (int i = 0; i < 2; ++i) parent->AddChild(Make("extra" + std::to_string(i)));
    // Four widgets, styled again and again: plain restyles, a hover and its end, frames.
    for (int i = 0; i < 3; ++i) root->UpdateStyle();
    parent->AddState("hover");
    root->UpdateStyle();
    root->Animate(0.1f);
    parent->RemoveState("hover");
    root->UpdateStyle();
    parent->AddState("hover");
    root->Animate(0.1f);
    EXPECT_EQ(7, parent->GetStyle().max_width) << "the hover rule was applied";

    // Counts the log lines that contain the given text anywhere.
    auto lines = [this](const std::string& text) {
        int n = 0;
        for (const auto& line : framework.lines) n += line.text.find(text) != std::string::npos;
        return n;
    };
    const std::string cast = " cannot be read: it takes a whole number (pixels), written without a unit";
    // The message gives the file and line, the property, the value as written, and the number read
    // before the bad characters (12 of "12px").
    EXPECT_EQ(1, lines("ui/test.css, line 1: margin-left 12px" + cast + ": 12, not 12px"));
    EXPECT_EQ(1, lines("ui/test.css, line 2: min-width 1x" + cast + ": 1, not 1x"));
    EXPECT_EQ(1, lines("ui/test.css, line 3: margin-left 12px" + cast + ": 12, not 12px"));
    EXPECT_EQ(3, lines(cast)) << "nothing else, and nothing twice";
}

// As in the test above, sound loads stand for applications. One unforced ApplyStyle on the child
// after SetText counts two.
TEST_F(StyleTest, UntilItsFirstUpdateAnUnforcedApplicationRunsTwice) {
    Build("#c { snd-mouseup: sounds/tick.ogg; }");
    sounds->loads = 0;
    child->SetText("x");
    child->ApplyStyle(false);
    EXPECT_EQ(2, sounds->loads);
}

}  // namespace
