// Sizes, texts, grid placement, matrices and the overlay surfaces the layout builds: the box
// model, the border image's nine cells in each repeat mode, text passes and the background.
//
// Sections:
//   sizes and texts
//   placement and matrices
//   text passes
//   marking and adoption
//   backgrounds and borders
#include <algorithm>
#include <cmath>
#include "core/RenderList.h"
#include "ui/UiHost.h"

namespace bp = boost::python;
using client::Widget;
using ui_test::UiTest;

namespace {

// One laid-out quad: its corners after the world matrix, its texture range and colour.
struct Quad {
    float left, top, right, bottom;
    float u0, v0, u1, v1;
    std::uint32_t colour;
    std::string material;
};

std::string MaterialName(const client::surface::Mesh& mesh) {
    const auto* r = dynamic_cast<const IResource*>(mesh.material.get());
    return r ? r->GetName() : "";
}

// The quads of a widget without text, in drawing order: a surface may hold many.
std::vector<Quad> Quads(const Widget& w) {
    std::vector<Quad> quads;
    for (const auto& mesh : w.GetMeshes()) {
        EXPECT_EQ(0u, mesh.vertices.size() % 4) << "quads of four corners";
        for (std::size_t at = 0; at + 4 <= mesh.vertices.size(); at += 4) {
            const vertex_t& a = mesh.vertices[at];
            const vertex_t& c = mesh.vertices[at + 2];
            quads.push_back({a.position.x, a.position.y, c.position.x, c.position.y, a.uv0.x, a.uv0.y,
                             c.uv0.x, c.uv0.y, a.colour, MaterialName(mesh)});
        }
    }
    return quads;
}

struct LayoutTest : UiTest {
    std::shared_ptr<Widget> root = Make("root", 640, 480);

    // The root's sheet, replaced: the cache forgets the old text first.
    void Styled(const std::string& sheet_text) {
        Sheet("ui/test.css", sheet_text);
        framework.resources->erase("ui/test.css");
        root->LoadStyle("ui/test.css");
        root->UpdateStyle();  // a new sheet on the root leaves its descendants clean
    }
};

// --- sizes and texts -----------------------------------------------------------------------------
TEST_F(LayoutTest, WidthsFollowTheParentsColumnsUnlessSetOrLimited) {
    auto parent = Make("p", 300, 50), child = Make("c");
    root->AddChild(parent);
    parent->AddChild(child);
    parent->SetColumns(3);
    Styled("#c { margin-left: 5; margin-right: 5; }");
    EXPECT_EQ(90, child->GetWidth());
    auto alone = Make("alone");
    EXPECT_EQ(9999, alone->GetWidth());

    struct Case {
        const char* rule;
        int width;
    };
    const Case cases[] = {
        {"#c { max-width: 40; }", 40},
        {"#c { max-width: 0; }", 100},
        {"#c { min-width: 60; max-width: 40; }", 60},
        {"#c { width: 500; }", 500},  // a style width is not limited
        {"#c { width: 500; max-width: 40; }", 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        Styled(c.rule);
        EXPECT_EQ(c.width, child->GetWidth());
    }
    child->SetWidth(7);
    EXPECT_EQ(7, child->GetWidth()) << "an explicit width comes first";
}

TEST_F(LayoutTest, TheUniqueNumberWrapsRoundWithoutOverflowing) {
    Widget::SetNextUid(0x7FFFFFFFu);
    auto last = Make("w#"), wrapped = Make("w#"), after = Make("w#");
    EXPECT_EQ(INT32_MAX, last->GetUid());
    EXPECT_EQ(INT32_MIN, wrapped->GetUid());
    EXPECT_EQ("w-2147483648", wrapped->GetId());
    EXPECT_EQ(INT32_MIN + 1, after->GetUid());
    Widget::SetNextUid(0xFFFFFFFFu);
    EXPECT_EQ(-1, Make("x")->GetUid());
    EXPECT_EQ(0, Make("y")->GetUid());
}

TEST_F(LayoutTest, ColumnsNeverFallBelowOne) {
    auto w = Make("w");
    for (auto [set, got] : {std::pair{0, 1}, {1, 1}, {-4, 1}, {5, 5}}) {
        w->SetColumns(set);
        EXPECT_EQ(got, w->GetColumns()) << set;
    }
}

TEST_F(LayoutTest, HeightsAddRowsAndSkipAbsoluteFixedAndHiddenChildren) {
    auto parent = Make("p", 300, 0);
    root->AddChild(parent);
    std::shared_ptr<Widget> kids[4];
    for (int i = 0; i < 4; ++i) {
        kids[i] = Make("k" + std::to_string(i), 10, 10 + i);
        parent->AddChild(kids[i]);
    }
    Styled("#k0 { margin-top: 2; }");
    EXPECT_EQ(12 + 11 + 12 + 13, parent->GetHeight());
    parent->SetColumns(2);
    EXPECT_EQ(12 + 13, parent->GetHeight());
    Styled("#k0, #k1 { position: absolute; }\n#k2 { position: FIXED; }");
    kids[3]->SetFlag(Widget::Flags::Visible, false);
    EXPECT_EQ(0, parent->GetHeight());
}

TEST_F(LayoutTest, TextsComeFromTheLocalisationAndFollowBucketVariables) {
    texts->entries["TITLE"] = "Lanternmoor";
    auto w = Make("w", 0, 0, "*TITLE");
    EXPECT_EQ("Lanternmoor", w->GetText());
    bucket->SetAttribute("score", bp::object(5));
    w->SetText("Score {score}");
    EXPECT_EQ("Score 5", w->GetText());
    w->ApplyStyle(false);
    EXPECT_FALSE(w->IsStyleDirty());
    bucket->SetAttribute("score", bp::object(6));
    EXPECT_EQ("Score 6", w->GetText());
    EXPECT_TRUE(w->IsStyleDirty()) << "a new text marks the style dirty";
    w->SetText("");
    bucket->SetAttribute("score", bp::object(7));
    EXPECT_EQ("", w->GetText()) << "an empty text drops the binding";
    {
        auto gone = Make("gone", 0, 0, "{score}");
    }
    bucket->SetAttribute("score", bp::object(8));  // a released binding has unregistered itself
}

TEST_F(LayoutTest, TheSameTextAgainIsNotLaidOutAgain) {
    Styled("#t { font-family: system; }");
    auto t = Make("t", 0, 0, "Hello");
    root->AddChild(t);
    root->UpdateStyle();
    // A mark on the laid-out text that a new layout would wipe out.
    auto mark = [&] {
        auto* mesh = static_cast<client::surface::Mesh*>(t->GetTextSurface());
        ASSERT_NE(nullptr, mesh);
        mesh->vertices[0].position.x = 1234;
    };
    auto marked = [&] {
        auto* mesh = static_cast<client::surface::Mesh*>(t->GetTextSurface());
        return mesh && mesh->vertices[0].position.x == 1234;
    };
    // What a frame does for each widget: its style applied and its layout brought up to date,
    // each only when dirty.
    auto frame = [&] {
        for (Widget* w : {root.get(), t.get()}) {
            w->ApplyStyle(false);
            w->GetWorldMatrix();
        }
    };

    frame();
    mark();
    t->SetText("Hello");
    EXPECT_FALSE(t->IsStyleDirty());
    frame();
    EXPECT_TRUE(marked()) << "the same words keep their layout";
    t->SetText("Hellp");
    frame();
    EXPECT_FALSE(marked()) << "new words are laid out";

    // A bound text: a variable set again to what it was, or changed to a value that formats
    // the same, leaves the text as it is.
    bucket->SetAttribute("score", bp::object(5));
    t->SetText("Score {score}");
    frame();
    mark();
    bucket->SetAttribute("score", bp::object(5));
    bucket->SetAttribute("score", bp::str("5"));
    t->SetText("Score {score}");
    EXPECT_FALSE(t->IsStyleDirty());
    frame();
    EXPECT_TRUE(marked());
    bucket->SetAttribute("score", bp::object(6));
    EXPECT_EQ("Score 6", t->GetText());
    frame();
    EXPECT_FALSE(marked()) << "a new score is laid out";

    // Without a bucket the text is kept as given.
    framework.bucket.reset();
    t->SetText("Plain");
    frame();
    mark();
    t->SetText("Plain");
    EXPECT_FALSE(t->IsStyleDirty());
    frame();
    EXPECT_TRUE(marked());
    t->SetText("Plainer");
    frame();
    EXPECT_FALSE(marked());
}

TEST_F(LayoutTest, TextWidthAndHeightComeFromTheFontAndTheLaidOutText) {
    Styled("#t { font-family: system; }\n#big { font-family: system; font-size: 16; }");
    auto t = Make("t", 0, 0, "Hello"), big = Make("big", 0, 0, "Hi");
    root->AddChild(t);
    root->AddChild(big);
    root->UpdateStyle();
    EXPECT_EQ(40, t->GetTextWidth()) << "8 pixels a glyph";
    EXPECT_EQ(40, t->GetWidth());
    EXPECT_EQ(32, big->GetWidth());
    EXPECT_GT(t->GetTextHeight(), 0);
    EXPECT_EQ(t->GetTextHeight(), t->GetHeight());
    ASSERT_NE(nullptr, t->GetTextSurface());
    auto plain = Make("plain", 0, 0, "Hello");
    root->AddChild(plain);
    EXPECT_EQ(0, plain->GetTextWidth()) << "no font family";
}

// --- placement and matrices ----------------------------------------------------------------------
TEST_F(LayoutTest, GridPlacementPutsChildrenIntoRowsAndColumns) {
    auto parent = Make("p", 300, 0);
    root->AddChild(parent);
    parent->SetColumns(2);
    auto a = Make("a", 10, 20), b = Make("b", 10, 35), c = Make("c", 10, 5);
    for (auto& w : {a, b, c}) parent->AddChild(w);
    root->UpdateStyle();
    EXPECT_EQ(math::Vector2(0, 0), a->GetLayoutOffset());
    EXPECT_EQ(math::Vector2(150, 0), b->GetLayoutOffset());
    EXPECT_EQ(math::Vector2(0, 35), c->GetLayoutOffset());

    // A hidden first child in one column still takes the first row, adding 0.
    parent->SetColumns(1);
    a->SetFlag(Widget::Flags::Visible, false);
    root->UpdateStyle();
    EXPECT_EQ(math::Vector2(0, 0), b->GetLayoutOffset());
    EXPECT_EQ(math::Vector2(0, 35), c->GetLayoutOffset());
}

TEST_F(LayoutTest, WorldMatricesPassThroughTheParentsContentBoxUnlessFixed) {
    Styled("#p { margin-left: 10; border-left-width: 2; padding-left: 3; margin-top: 4; }\n"
           "#fixed { position: fixed; }\n#abs { position: absolute; }");
    auto parent = Make("p", 100, 100), first = Make("first", 10, 10), fixed = Make("fixed", 10, 10),
         abs = Make("abs", 10, 10);
    root->AddChild(parent);
    parent->SetPosition(50, 60);
    for (auto& w : {first, fixed, abs}) {
        parent->AddChild(w);
        w->SetPosition(1, 1);
    }
    root->UpdateStyle();
    auto at = [](const std::shared_ptr<Widget>& w) {
        const math::Vector3& t = w->GetWorldMatrix().GetTranslation();
        return math::Vector2(t.x, t.y);
    };
    EXPECT_EQ(math::Vector2(50 + 15 + 1, 60 + 4 + 1), at(first));
    EXPECT_EQ(math::Vector2(1, 1), at(fixed)) << "neither the parent nor a grid cell";
    EXPECT_EQ(math::Vector2(50 + 15 + 1, 60 + 4 + 1), at(abs)) << "the parent, but no grid cell";
    // Moving the parent moves the children at the next matrix read.
    parent->SetPosition(0, 0);
    EXPECT_EQ(math::Vector2(15 + 1, 4 + 1), at(first));
}

TEST_F(LayoutTest, AWidgetTurnsAboutTheCentreOfItsOuterBox) {
    Styled("#w { margin: 10; }");
    auto w = Make("w", 100, 100);
    root->AddChild(w);
    w->SetRotation(90);
    w->UpdateStyle();
    math::Vector3 centre(60, 60, 0), corner(10, 10, 0);
    centre *= w->GetLocalMatrix();
    corner *= w->GetLocalMatrix();
    EXPECT_NEAR(60, centre.x, 1e-3);
    EXPECT_NEAR(60, centre.y, 1e-3);
    EXPECT_NEAR(110, corner.x, 1e-3) << "the top-left corner turns to the top-right";
    EXPECT_NEAR(10, corner.y, 1e-3);
    // Scaling about the same centre.
    w->SetRotation(0);
    w->SetScale(2, 2);
    math::Vector3 p(10, 10, 0);
    p *= w->GetLocalMatrix();
    EXPECT_NEAR(-40, p.x, 1e-3);
    EXPECT_NEAR(-40, p.y, 1e-3);
}

TEST_F(LayoutTest, SetWorldMatrixOnARootKeepsTranslationAndRollButNotScale) {
    auto w = Make("w");
    math::Matrix m, s;
    math::Matrix::RotationQuaternion(m, [] {
        math::Quaternion q;
        math::Quaternion::RotationYawPitchRoll(q, 0, 0, 30);
        return q;
    }());
    math::Matrix::Scaling(s, 3, 3, 1);
    m = m * s;
    m.SetTranslation(7, 8, 0);
    w->SetWorldMatrix(m);
    EXPECT_EQ(math::Vector2(7, 8), w->GetPosition());
    EXPECT_NEAR(30, w->GetRotation().GetRoll(), 1e-3);
    EXPECT_EQ(math::Vector2(1, 1), w->GetScale());
}

// --- text passes ---------------------------------------------------------------------------------
TEST_F(LayoutTest, TextPassesDrawShadowThenOutlinesThenTheText) {
    Styled("#t { font-family: system; font-style: italic; text-outline: 2 0 red;"
           " text-shadow: 1 1 black; }");
    auto t = Make("t", 0, 0, "A");
    root->AddChild(t);
    root->UpdateStyle();
    const auto& meshes = t->GetMeshes();
    ASSERT_EQ(4u, meshes.size());  // shadow, -h, +h, text
    std::vector<float> lefts;
    for (const auto& mesh : meshes) lefts.push_back(mesh.vertices[0].position.x);
    const float x = lefts[3];
    EXPECT_FLOAT_EQ(x + 1, lefts[0]) << "the shadow first";
    EXPECT_FLOAT_EQ(x - 2, lefts[1]);
    EXPECT_FLOAT_EQ(x + 2, lefts[2]);
    EXPECT_EQ(&meshes.back(), t->GetTextSurface()) << "the main text is drawn last";
    EXPECT_EQ(0xFF000000u, meshes.front().vertices[0].colour) << "the shadow's colour";
    EXPECT_EQ(0xFFFF0000u, std::next(meshes.begin())->vertices[0].colour) << "the outline's";
    EXPECT_EQ(0xFFFFFFFFu, meshes.back().vertices[0].colour);
}

TEST_F(LayoutTest, AnItalicWidgetSlantsEveryPass) {
    Styled("#t { font-family: system; font-style: oblique; text-outline: 1 0 red; }");
    auto t = Make("t", 0, 0, "A");
    root->AddChild(t);
    root->UpdateStyle();
    ASSERT_EQ(3u, t->GetMeshes().size());
    for (const auto& mesh : t->GetMeshes()) {
        ASSERT_EQ(4u, mesh.vertices.size()) << "one glyph: the escape draws nothing";
        EXPECT_GT(mesh.vertices[0].position.x, mesh.vertices[3].position.x) << "the top leans right";
    }
}

// --- marking and adoption ------------------------------------------------------------------------
TEST_F(LayoutTest, MovingAWidgetMarksItsSubtreeAndAMatrixReadLaysOutTheAncestorsFirst) {
    auto parent = Make("p"), child = Make("c");
    root->AddChild(parent);
    parent->AddChild(child);
    root->UpdateStyle();
    ASSERT_FALSE(parent->IsLayoutDirty());
    ASSERT_FALSE(child->IsLayoutDirty());
    parent->SetPosition(1, 1);
    EXPECT_TRUE(child->IsLayoutDirty());
    child->GetWorldMatrix();  // lays out the parent first, then the child
    EXPECT_FALSE(parent->IsLayoutDirty());
    EXPECT_FALSE(child->IsLayoutDirty());
    EXPECT_EQ(1, parent->GetWorldMatrix().GetTranslation().x);
    EXPECT_EQ(1, child->GetWorldMatrix().GetTranslation().x);
}

TEST_F(LayoutTest, CreatedFiresOnTheFirstAdoptionOnlyAndAMovedChildLeavesItsParent) {
    bp::dict ns;
    ns["__builtins__"] = bp::import("builtins");
    bp::exec("calls = []\ndef h(*a, **k):\n    calls.append(len(a))\n", ns, ns);
    auto a = Make("a"), b = Make("b"), child = Make("child");
    child->Created += ns["h"];
    a->AddChild(child);
    b->AddChild(child);
    EXPECT_EQ(1, bp::len(ns["calls"]));
    EXPECT_TRUE(a->GetChildren().empty());
    EXPECT_EQ(b.get(), child->GetParent());
    EXPECT_TRUE(b->IsStyleDirty());
}

// --- backgrounds and borders ---------------------------------------------------------------------
TEST_F(LayoutTest, BackgroundsNeedAnImageOrAVisibleColour) {
    Texture("textures/tile", 16, 8);
    struct Case {
        const char* rule;
        std::size_t quads;
    };
    const Case cases[] = {
        {"#w { background-color: #00FF0000; }", 0},
        {"#w { background-color: #01FF0000; }", 1},
        {"#w { background-image: textures/tile; }", 1},
        {"#w { }", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        auto w = Make("w", 40, 20);
        root->AddChild(w);
        Styled(c.rule);
        root->UpdateStyle();
        EXPECT_EQ(c.quads, Quads(*w).size());
        // The scene draws no surface without a material: a plain colour gets a blank one.
        for (const Quad& q : Quads(*w)) EXPECT_NE("", q.material);
        w->Detach();
    }
    auto w = Make("w", 40, 20);
    root->AddChild(w);
    Styled("#w { background-image: textures/tile; margin: 3; background-padding: 2; padding: 1; }");
    root->UpdateStyle();
    const Quad q = Quads(*w).at(0);
    EXPECT_FLOAT_EQ(5, q.left);
    EXPECT_FLOAT_EQ(5, q.top);
    EXPECT_FLOAT_EQ(3 + 42 - 2, q.right);
    EXPECT_FLOAT_EQ(3 + 22 - 2, q.bottom);
    EXPECT_FLOAT_EQ(38.0f / 16, q.u1) << "the image repeats at its own size";
    EXPECT_FLOAT_EQ(18.0f / 8, q.v1);
}

// The border image of a 40-pixel-high widget with 30-pixel borders left and right around a
// 100-pixel content: a 90x90 texture cut at 30 and 60.
struct BorderTest : LayoutTest {
    std::shared_ptr<Widget> w = Make("w", 100, 40);

    std::vector<Quad> Build(const std::string& repeat, int top = 0) {
        LaidOut(w, "textures/frame", 90,
                "#w { border-image: textures/frame " + repeat +
                    "; border-left-width: 30; border-right-width: 30; border-top-width: " +
                    std::to_string(top) + "; }");
        return Quads(*w);
    }

    // The widget laid out on the root under a sheet of one rule, with a square texture of the
    // given size for the rule's border image.
    std::shared_ptr<Widget> LaidOut(std::shared_ptr<Widget> widget, const std::string& texture, int pixels,
                                    const std::string& rule) {
        Texture(texture, pixels, pixels);
        Styled(rule);
        root->AddChild(widget);
        root->UpdateStyle();
        return widget;
    }
};

TEST_F(BorderTest, StretchDrawsNineCellsEvenWithAZeroBorder) {
    std::vector<Quad> quads = Build("STRETCH");
    ASSERT_EQ(9u, quads.size());
    EXPECT_EQ(1u, w->GetMeshes().size()) << "the nine cells are one surface";
    // Drawn in reverse: the last quad is the top-left cell, of zero height.
    const Quad& top_left = quads.back();
    EXPECT_FLOAT_EQ(0, top_left.left);
    EXPECT_FLOAT_EQ(30, top_left.right);
    EXPECT_FLOAT_EQ(top_left.top, top_left.bottom);
    const Quad& middle = quads[9 - 1 - 4];  // column 1, row 1
    EXPECT_FLOAT_EQ(30, middle.left);
    EXPECT_FLOAT_EQ(130, middle.right);
    EXPECT_FLOAT_EQ(40, middle.bottom);
    EXPECT_NEAR(1.0f / 3, middle.u0, 1e-6);
    EXPECT_NEAR(2.0f / 3, middle.u1, 1e-6);
}

TEST_F(BorderTest, RepeatSqueezesTheLastTileAndRoundCutsIt) {
    for (const char* mode : {"REPEAT", "ROUND"}) {
        SCOPED_TRACE(mode);
        w->Detach();
        w = Make("w", 100, 40);
        std::vector<Quad> quads = Build(mode, 0);
        // Top and bottom rows: zero high, no tiles. The middle slice is 30 pixels wide and the
        // whole 90-pixel height, so the 100x40 middle cell takes one row of four tiles.
        std::vector<Quad> middle;
        for (const Quad& q : quads)
            if (q.left >= 30 && q.right <= 130 && q.top < 40) middle.push_back(q);
        std::reverse(middle.begin(), middle.end());
        std::vector<float> widths;
        for (const Quad& q : middle)
            if (q.top == 0) widths.push_back(q.right - q.left);
        ASSERT_EQ(4u, widths.size());
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(i < 3 ? 30 : 10, widths[i], 1e-3) << i;
        ASSERT_EQ(4u, middle.size());
        const Quad& last = middle[3];
        ASSERT_NEAR(120, last.left, 1e-3);
        EXPECT_NEAR(1.0f / 3, last.u0, 1e-6);
        if (std::string(mode) == "REPEAT")
            EXPECT_NEAR(2.0f / 3, last.u1, 1e-6) << "the whole slice, squeezed";
        else
            EXPECT_NEAR(1.0f / 3 + 1.0f / 9, last.u1, 1e-5) << "the first third of the slice";
    }
}

TEST_F(BorderTest, ASliceOfNoPixelsGetsNoTiles) {
    // The borders take the whole texture: the middle slice is 0 or less pixels wide.
    LaidOut(w, "textures/thin", 40, "#w { border-image: textures/thin ROUND; border-width: 20; }");
    for (const Quad& q : Quads(*w)) {
        EXPECT_FALSE(q.left >= 20 && q.right <= 120 && q.right > q.left && q.top >= 20 && q.bottom <= 60)
            << "a tile in the middle cell at " << q.left << "," << q.top;
    }
    EXPECT_EQ(4u, Quads(*w).size()) << "only the four corners";
}

// A 2x2 texture without borders around a 400x100 content: the middle cell would take 200 by 50
// tiles. The widget tiles up to its limit, draws the rest as one piece that the texture's wrap
// tiles, and says so in one line, however often it is laid out.
TEST_F(BorderTest, TilesStopAtTheLimitWithOneLine) {
    auto big = LaidOut(Make("big"), "textures/tiny", 2,
                       "#big { border-image: textures/tiny ROUND; width: 400; height: 100; }");
    const std::vector<Quad> quads = Quads(*big);
    EXPECT_LE(quads.size(), 4096u + 9u) << "tiles beyond the limit";
    auto lines_about = [&] {
        return std::count_if(framework.lines.begin(), framework.lines.end(), [](const auto& line) {
            return line.text.find("Widget big:") != std::string::npos &&
                   line.text.find("border image") != std::string::npos;
        });
    };
    EXPECT_EQ(1, lines_about());
    // The middle cell in one piece, the texture repeated 200 by 50 times across it.
    ASSERT_FALSE(quads.empty());
    const auto piece = std::find_if(quads.begin(), quads.end(), [](const Quad& q) { return q.right - q.left == 400; });
    ASSERT_NE(piece, quads.end());
    EXPECT_FLOAT_EQ(100, piece->bottom - piece->top);
    EXPECT_FLOAT_EQ(200, piece->u1 - piece->u0);
    EXPECT_FLOAT_EQ(50, piece->v1 - piece->v0);
    big->SetPosition(5, 0);
    big->Layout();
    EXPECT_EQ(quads.size(), Quads(*big).size());
    EXPECT_EQ(1, lines_about()) << "a second layout says nothing more";
}

// A 4x4 texture cut at 1 and 3 around a content of 4092 by 2: the top and middle cells take
// 2046 tiles each, the left corners and side one each; then the bottom middle cell, the right
// side and the bottom right corner would pass the limit and are one piece each: 4099 quads,
// three more than one draw takes.
TEST_F(BorderTest, MoreQuadsThanOneDrawTakesSplitIntoSurfacesThatKeepTheOrder) {
    auto long_one = LaidOut(Make("long"), "textures/dot", 4,
                            "#long { border-image: textures/dot REPEAT; border-width: 1; width: 4092; height: 2; }");
    const auto& meshes = long_one->GetMeshes();
    ASSERT_EQ(2u, meshes.size());
    for (const auto& mesh : meshes)
        EXPECT_LE(mesh.vertices.size(), std::size_t{client::RenderLists::MaxBatchVertices});
    const std::vector<Quad> quads = Quads(*long_one);
    ASSERT_EQ(4099u, quads.size());
    // Drawn last cut first: the right column from the bottom up, the bottom piece, the middle
    // and then the top row's tiles from right to left, then the left column from the bottom up.
    auto at = [&](std::size_t i, float left, float top) {
        return ::testing::AssertionResult(quads[i].left == left && quads[i].top == top)
               << "quad " << i << " at " << quads[i].left << "," << quads[i].top;
    };
    EXPECT_TRUE(at(0, 4093, 3));
    EXPECT_TRUE(at(1, 4093, 1));
    EXPECT_TRUE(at(2, 4093, 0));
    EXPECT_TRUE(at(3, 1, 3));
    EXPECT_FLOAT_EQ(4092, quads[3].right - quads[3].left) << "the bottom piece";
    for (int row : {0, 1})
        for (int k = 0; k < 2046; ++k)
            ASSERT_TRUE(at(4 + row * 2046 + k, float(4091 - 2 * k), row == 0 ? 1.0f : 0.0f));
    EXPECT_TRUE(at(4096, 0, 3));
    EXPECT_TRUE(at(4097, 0, 1));
    EXPECT_TRUE(at(4098, 0, 0));
}

// An image that reports 0 by 0 pixels.
struct EmptyImage : IMaterial {
    IShader* GetShader() const override { return nullptr; }
    ILayer* GetLayer(int) const override { return nullptr; }
    int GetLayerCount() const override { return 0; }
    int width() const override { return 0; }
    int height() const override { return 0; }
};

TEST_F(LayoutTest, AnImageWithoutPixelsCountsAsOnePixel) {
    auto w = Make("w", 20, 10);
    root->AddChild(w);
    auto empty = std::make_shared<EmptyImage>();
    w->SetImage(empty);
    w->SetIUV({0, 0, 4, 2});
    const math::Box2 uv = w->GetUV();
    EXPECT_EQ((std::vector<float>{0, 0, 4, 2}), (std::vector<float>{uv.min.x, uv.min.y, uv.max.x, uv.max.y}));
    // As a background and as a border image: finite texture ranges, and no endless tiling.
    w->SetImage(nullptr);
    Texture("textures/none", 0, 0);
    Styled("#w { background-image: textures/none; border-image: textures/none ROUND;"
           " border-width: 2; }");
    root->UpdateStyle();
    ASSERT_TRUE(w->GetStyle().background_image);
    EXPECT_EQ(0, w->GetStyle().background_image->width());
    const std::vector<Quad> quads = Quads(*w);
    EXPECT_FALSE(quads.empty());
    for (const Quad& q : quads) EXPECT_TRUE(std::isfinite(q.u1) && std::isfinite(q.v1));
}

}  // namespace
