// Grid placement at scale: the cells a frame gives the children of one parent, compared with
// the placement written the plain way (each widget walks its earlier siblings row by row),
// for a table of grids (columns, assorted heights, hidden, absolute and fixed children, auto
// margins, texts, nested grids) before and after changes, for a text laid out after a later
// sibling took its cell, and for 100 000 siblings.
#include <functional>
#include "ui/UiHost.h"

using client::Widget;
using ui_test::UiTest;

namespace {

// The cell of a widget as the plain walk finds it: rows of `columns` earlier siblings, each
// row as high as its highest member. Widgets placed by position alone get no cell.
math::Vector2 WalkedCell(Widget& w) {
    const Widget::Style& s = w.GetStyle();
    Widget* parent = w.GetParent();
    if (!parent || s.position == Widget::FIXED || s.position == Widget::ABSOLUTE) return {0, 0};
    const int n = parent->GetColumns();
    std::int64_t y = 0;
    const auto& siblings = parent->GetChildren();
    auto it = siblings.begin();
    while (it != siblings.end()) {
        int row = 0;
        for (int i = 0; i < n && it != siblings.end(); ++i, ++it) {
            if (it->get() == &w)
                return {float(std::int64_t(parent->GetWidth() / n) * i), float(y)};
            row = std::max(row, (*it)->GetOuterHeight(false));
        }
        y += row;
    }
    return {0, 0};
}

const char kSheet[] =
    "Widget { font-family: system; }\n"
    ".tall { height: 30; }\n"
    ".pad { padding: 3 1; margin-top: 2; }\n"
    ".auto { width: 40; margin: auto; }\n"
    ".abs { position: absolute; }\n"
    ".fixed { position: fixed; }\n"
    ".edge { border-width: 2; }\n"
    ".big { padding-bottom: 11; }\n"
    ".grow:hover { padding-top: 9; }\n"
    ".shade:hover { background-color: #FF000000; }\n";

struct Grid {
    const char* name;
    int columns;
    int count;
    // Makes child i (its classes, size, text, children).
    std::function<void(int, Widget&)> make;
};

const char* const kClasses[] = {"", "tall", "abs", "pad", "fixed", "edge", "tall pad"};

const Grid kGrids[] = {
    {"one column of assorted heights", 1, 40,
     [](int i, Widget& w) { w.SetHeight(i % 7 * 3); }},
    {"three columns with hidden, absolute and fixed cells", 3, 61,
     [](int i, Widget& w) {
         w.SetClasses(kClasses[i % 7]);
         w.SetHeight(1 + i % 5);
         if (i % 11 == 4) w.SetFlag(Widget::Flags::Visible, false);
     }},
    {"four columns with auto margins", 4, 42,
     [](int i, Widget& w) {
         w.SetClasses(i % 3 ? "auto pad" : "auto tall");
         w.SetHeight(i % 4 ? 0 : 12);
     }},
    {"texts in two columns", 2, 23,
     [](int i, Widget& w) {
         w.SetText(i % 3 ? "Item " + std::to_string(i) : "");
         w.SetClasses(i % 2 ? "pad" : "");
     }},
    {"grids in grids", 2, 19,
     [](int i, Widget& w) {
         w.SetColumns(1 + i % 3);
         for (int k = 0; k < i % 5; ++k) {
             auto below = std::make_shared<Widget>("below" + std::to_string(k), math::Vector2(0, 0), 0.0f,
                                                   float(3 + (i + k) % 6), 0.0f, math::Vector2(1, 1),
                                                   math::Color(0xFFFFFFFFu), "", nullptr);
             below->SetClasses(k % 2 ? "edge" : "");
             w.AddChild(below);
         }
     }},
};

struct PlacementTest : UiTest {
    std::shared_ptr<Widget> root = Make("root", 600, 480);

    void SetUp() override {
        UiTest::SetUp();
        Sheet("ui/grid.css", kSheet);
        root->LoadStyle("ui/grid.css");
    }

    void Frame() {
        Widget::ResetUpdateOrder();
        root->Animate(0.016f);
    }

    // Every widget below the root in the cell the plain walk gives it.
    void ExpectWalkedCells(const std::string& when) {
        for (auto it = root->DepthBegin(); it != root->DepthEnd(); ++it) {
            Widget& w = **it;
            if (&w == root.get()) continue;
            const math::Vector2 walked = WalkedCell(w);
            EXPECT_EQ(walked, w.GetLayoutOffset()) << when << ": " << w.GetId() << " at "
                                                   << w.GetLayoutOffset().x << ", "
                                                   << w.GetLayoutOffset().y << " walks to "
                                                   << walked.x << ", " << walked.y;
        }
    }
};

// --- a table of grids ----------------------------------------------------------------------------
TEST_F(PlacementTest, EveryGridPlacesItsChildrenAsTheWalkThroughTheirSiblingsDoes) {
    for (const Grid& grid : kGrids) {
        SCOPED_TRACE(grid.name);
        root->DisposeChildren();
        Frame();
        auto parent = Make("grid", 500, 0);
        parent->SetColumns(grid.columns);
        root->AddChild(parent);
        std::vector<std::shared_ptr<Widget>> items;
        for (int i = 0; i < grid.count; ++i) {
            items.push_back(Make("w" + std::to_string(i)));
            grid.make(i, *items.back());
            parent->AddChild(items.back());
        }
        for (int i = 0; i < 3; ++i) Frame();
        ExpectWalkedCells("settled");

        // Changes that move the cells after them, each followed by a restyle of everything.
        const std::pair<const char*, std::function<void()>> changes[] = {
            {"a height", [&] { items[3]->SetHeight(25); }},
            {"a hidden widget", [&] { items[5]->SetFlag(Widget::Flags::Visible, false); }},
            {"a widget shown again", [&] { items[5]->SetFlag(Widget::Flags::Visible, true); }},
            {"a class that pads", [&] { items[2]->SetClasses("big"); }},
            {"a widget taken out", [&] { items[1]->Detach(); }},
            {"a widget added", [&] { parent->AddChild(Make("late", 0, 17)); }},
            {"the columns", [&] { parent->SetColumns(grid.columns + 1); }},
        };
        for (const auto& [what, change] : changes) {
            change();
            root->UpdateStyle();
            Frame();
            ExpectWalkedCells(std::string("after ") + what);
        }
    }
}

// A widget restyled alone (its hover state, which changes no size) takes its cell again: kept
// cells hold only while nothing before it changed, even when the change waits for its own
// application.
TEST_F(PlacementTest, AWidgetRestyledAloneFindsTheCellsBeforeItAsTheyAreNow) {
    auto parent = Make("grid", 500, 0);
    parent->SetColumns(2);
    root->AddChild(parent);
    std::vector<std::shared_ptr<Widget>> items;
    for (int i = 0; i < 30; ++i) {
        items.push_back(Make("w" + std::to_string(i), 0, float(2 + i % 4)));
        items.back()->SetClasses(i < 20 ? "grow" : "shade");
        parent->AddChild(items.back());
    }
    for (int i = 0; i < 3; ++i) Frame();
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"nothing", [] {}},
        {"a class of an earlier sibling", [&] { items[4]->SetClasses("big"); }},
        {"the hover of an earlier sibling", [&] { items[6]->AddState("hover"); }},
        {"an earlier sibling's height", [&] { items[8]->SetHeight(40); }},
        {"an earlier sibling hidden", [&] { items[10]->SetFlag(Widget::Flags::Visible, false); }},
        {"a child of an earlier sibling", [&] { items[12]->AddChild(Make("inner", 0, 50)); }},
    };
    int turn = 0;
    for (const auto& [what, change] : changes) {
        change();
        Widget& hovered = *items[20 + turn++];
        hovered.AddState("hover");
        hovered.ApplyStyle(false);
        EXPECT_EQ(WalkedCell(hovered), hovered.GetLayoutOffset()) << "after " << what;
        Frame();
    }
}

// A widget's layout asks its parent's world matrix first, which lays the parent out; the
// parent's height restyles and places the next sibling while the widget's text is not laid
// out yet, and the walk through the cells stands on that sibling. The text then makes the
// widget taller, and the same walk reaches the sibling again: it takes its cell anew, below
// the text, instead of keeping the one the walk stands on.
TEST_F(PlacementTest, ACellPlacedBeforeAnEarlierSiblingsTextIsLaidOutIsPlacedAgainBelowIt) {
    Frame();  // the desktop has run a frame before the list comes
    auto list = Make("list");
    auto text = Make("text", 0, 0, "Lanternmoor");
    auto item = Make("item");
    root->AddChild(list);
    list->AddChild(text);
    list->AddChild(item);
    Frame();
    const int below = text->GetOuterHeight(false);
    ASSERT_GT(below, 0);
    EXPECT_EQ(math::Vector2(0, float(below)), item->GetLayoutOffset());
    ExpectWalkedCells("after the first frame");
}

// --- scale ---------------------------------------------------------------------------------------
// 100 000 widgets side by side in one frame; the plain walk is asked of a sample of them (the
// walk for all of them is what took the frame hours).
TEST_F(PlacementTest, AFrameOfAHundredThousandSiblingsPlacesThemAsTheWalkDoes) {
    constexpr int kCount = 100000;
    root->SetColumns(3);
    std::vector<Widget*> items;
    for (int i = 0; i < kCount; ++i) {
        auto w = Make("w", 0, float(1 + i % 9));
        w->SetClasses(kClasses[i % 7]);
        if (i % 13 == 6) w->SetFlag(Widget::Flags::Visible, false);
        root->AddChild(w);
        items.push_back(w.get());
    }
    Frame();
    for (int i = 0; i < kCount; i += i < 100 ? 1 : 997) {
        EXPECT_EQ(WalkedCell(*items[i]), items[i]->GetLayoutOffset()) << "widget " << i;
    }
    EXPECT_EQ(WalkedCell(*items.back()), items.back()->GetLayoutOffset());

    // A change in the middle moves every cell after it on the next restyle.
    items[kCount / 2]->SetHeight(1000);
    root->UpdateStyle();
    for (int i = kCount / 2 - 3; i < kCount; i += i < kCount / 2 + 10 ? 1 : 4999)
        EXPECT_EQ(WalkedCell(*items[i]), items[i]->GetLayoutOffset()) << "widget " << i;
}

}  // namespace
