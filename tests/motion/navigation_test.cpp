// Steering and navigation: the speed profile, LookAt and Follow, the grid's marking, search,
// smoothing and routes, and the path follower walking them, with exact frame times.
//
// Sections:
//   doubles
//   the speed profile
//   LookAt and Follow
//   routes
//   the grid
//   the path follower
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>
#include "support/EntityTesting.h"
#include "motion/Follow.h"
#include "motion/Grid.h"
#include "motion/LookAt.h"
#include "motion/PathFollower.h"
#include "render/IHelper.h"

namespace {

using client::Entity;
using client::Grid;
using client::controller::Accelerator;
using client::controller::Follow;
using client::controller::LookAt;
using client::controller::PathFollower;
namespace bp = boost::python;

// --- doubles -------------------------------------------------------------------------------------

class Profile : public Accelerator {
public:
    bool AttachEntity(Entity*) override { return true; }
    void Step(float) override {}
};

// An obstacle: a box of its own, noclip cleared as obstacles have it.
class Crate : public Entity {
public:
    math::Box3 box;
    Crate(const math::Vector3& position, const math::Box3& b) : Entity("crate", position), box(b) {
        SetFlag(Flags::NoClip, false);
    }
    const math::Box3& GetBoundingBox() override { return box; }
};

struct Lines : IHelper {
    struct Drawn {
        math::Vector3 a, b;
        std::uint32_t colour;
        bool with_matrix;
    };
    std::vector<Drawn> lines;
    void Line(const math::Vector3& a, const math::Vector3& b, math::Color c, const math::Matrix* m) override {
        lines.push_back({a, b, c.internal, m != nullptr});
    }
    void Box(const math::Box3&, math::Color, const math::Matrix*) override {}
    void Render(IRenderer*) override {}
    void Clear() override {}
};

class NavigationScene : public test::RecordingScene {
public:
    std::shared_ptr<INavigation> navigation;
    std::shared_ptr<INavigation> GetNavigation() override { return navigation; }
};

// A scene root holding a grid of 96 x 96 units (one unit a cell) and the obstacles.
struct Field {
    FakeFramework framework;
    std::shared_ptr<NavigationScene> scene = std::make_shared<NavigationScene>();
    std::shared_ptr<Entity> root = std::make_shared<Entity>("root");
    std::shared_ptr<Grid> grid =
        std::make_shared<Grid>("grid", math::Vector3(), math::Quaternion(), math::Vector2(96, 96));
    Field() {
        test::StartPython();
        framework.scene = scene;
        scene->navigation = grid;
        SetFramework(&framework);
        root->AddChild(grid);
    }
    ~Field() { SetFramework(nullptr); }
    std::shared_ptr<Crate> AddCrate(float x0, float y0, float x1, float y1) {
        auto crate = std::make_shared<Crate>(math::Vector3(), math::Box3(x0, y0, 0, x1, y1, 2));
        root->AddChild(crate);
        return crate;
    }
    Grid::Route Route(const math::Vector3& from, const math::Vector3& to) {
        std::shared_ptr<IRoute> r = grid->GetRoute(from, to, true);
        return r ? *std::static_pointer_cast<Grid::Route>(r) : Grid::Route{};
    }
};

// The turn in degrees, about the vertical, from one rotation to the next.
float TurnBetween(const math::Quaternion& from, const math::Quaternion& to) {
    math::Quaternion delta;
    math::Quaternion::Inverse(delta, from);
    math::Quaternion::Multiply(delta, delta, to);
    return std::fabs(delta.GetRoll());
}

// How far, in degrees, an entity's +y axis is from pointing away from a point (0 when it faces
// the point the way LookAt turns it).
float OffFacing(Entity& e, const math::Vector3& point) {
    math::Vector3 y = math::Vector3(0, 1, 0) * e.GetRotation();
    math::Vector3 away = e.GetWorldMatrix().GetTranslation() - point;
    y.z = away.z = 0;
    math::Vector3::Normalize(y, y);
    math::Vector3::Normalize(away, away);
    const float c = std::max(-1.0f, std::min(1.0f, math::Vector3::Dot(y, away)));
    return std::acos(c) * 57.29578f;
}

// --- the speed profile ---------------------------------------------------------------------------

TEST(SpeedProfile, AdvanceFollowsTheCoveredDistanceOneStepLate) {
    Profile p;
    p.acceleration = 2;
    p.maximum = 10;
    p.left = 100;
    const float d[] = {1, 1, 3, 3.828427f};
    const float speed[] = {0, 2, 2.828427f, 4.472136f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(p.Advance(1), d[i], 1e-4) << i;
        EXPECT_NEAR(p.speed, speed[i], 1e-4) << i;
    }
    // To the end: the speed caps at the maximum and the profile arrives nearly at rest.
    float covered = 1 + 1 + 3 + 3.828427f;
    for (int i = 0; i < 2000 && p.left > 1e-3f; ++i) {
        covered += p.Advance(0.05f);
        EXPECT_LE(p.speed, 10.0f);
    }
    EXPECT_NEAR(covered, 100, 0.5f);
    EXPECT_LT(p.speed, 1.0f);
}

TEST(SpeedProfile, PausedBrakingResetsTheCoveredDistance) {
    Profile p;
    p.acceleration = 2;
    p.maximum = 10;
    p.speed = 4;
    p.done = 7;
    p.left = 50;
    p.paused = true;
    EXPECT_FLOAT_EQ(p.Advance(1), 1);
    EXPECT_FLOAT_EQ(p.speed, 2);
    EXPECT_FLOAT_EQ(p.done, 0);
    EXPECT_FLOAT_EQ(p.Advance(1), 0);
    EXPECT_FLOAT_EQ(p.speed, 0);
    EXPECT_FLOAT_EQ(p.left, 49);
}

TEST(SpeedProfile, EstimatedTimes) {
    Profile p;
    p.acceleration = 2;
    p.maximum = 10;
    EXPECT_FLOAT_EQ(p.EstimateTime(100), 15);
    EXPECT_NEAR(p.EstimateTime(4), std::sqrt(8.0f), 1e-5);
    p.acceleration = 0;
    EXPECT_FLOAT_EQ(p.EstimateTime(100), 10);
    // Without acceleration the speed never changes.
    p.speed = 3;
    EXPECT_FLOAT_EQ(p.Advance(2), 6);
    EXPECT_FLOAT_EQ(p.left, 0);
}

// --- LookAt and Follow ---------------------------------------------------------------------------

TEST(LookAtTurning, TargetsOnFourSidesFaceTheirPointAwayFromY) {
    test::StartPython();
    struct Case {
        math::Vector3 target;
        float expected_roll;  // the +y axis points away from the target
    } cases[] = {{{0, -10, 0}, 0}, {{0, 10, 0}, 180}, {{10, 0, 0}, 90}, {{-10, 0, 0}, -90}};
    for (const Case& c : cases) {
        auto e = std::make_shared<Entity>("e");
        auto look = std::make_shared<LookAt>();
        ASSERT_TRUE(e->AttachController(look));
        look->SetTarget(c.target);
        look->Finalize();
        const math::Vector3 y = math::Vector3(0, 1, 0) * e->GetRotation();
        math::Vector3 away = -c.target;
        math::Vector3::Normalize(away, away);
        EXPECT_NEAR(y.x, away.x, 1e-4) << c.expected_roll;
        EXPECT_NEAR(y.y, away.y, 1e-4) << c.expected_roll;
        EXPECT_TRUE(look->IsDisposed());
        EXPECT_NEAR(look->GetRemainingAngle(), 0, 1e-2);
    }
}

TEST(LookAtTurning, TurnsStepByStepWritingItsWeightThenFinishes) {
    test::StartPython();
    auto e = std::make_shared<Entity>("e");
    auto look = std::make_shared<LookAt>();
    e->AttachController(look);
    look->acceleration = 240;
    look->maximum = 80;
    look->SetTarget(math::Vector3(10, 0, 0));
    EXPECT_NEAR(look->left, 90, 1e-3);
    bp::object log = bp::list();
    look->RotationFinished += log.attr("append");  // called with no arguments: a TypeError printed
    int steps = 0;
    while (!look->IsDisposed() && steps < 100) {
        e->Animate(0.1f);
        ++steps;
        if (!look->IsDisposed()) {
            const float w = e->GetDistribution().Get("movement").Get("turning");
            EXPECT_GE(w, 0);
            EXPECT_LE(w, 1);
        }
    }
    EXPECT_GT(steps, 5);
    EXPECT_TRUE(look->IsFinished());
    EXPECT_FLOAT_EQ(e->GetDistribution().Get("movement").Get("turning"), 0);
    EXPECT_NEAR(look->GetRemainingAngle(), 0, 1e-2);
}

TEST(LookAtTurning, ASecondLookAtDisposesTheFirstWithoutItsEvent) {
    test::StartPython();
    auto e = std::make_shared<Entity>("e");
    auto first = std::make_shared<LookAt>(), second = std::make_shared<LookAt>();
    first->SetTarget(math::Vector3(10, 0, 0));  // before attaching: nothing to measure from
    EXPECT_FLOAT_EQ(first->left, 0);
    e->AttachController(first);
    e->AttachController(second);
    EXPECT_TRUE(first->IsDisposed());
    EXPECT_FALSE(first->IsFinished());
    EXPECT_FALSE(second->IsDisposed());
    EXPECT_FALSE(LookAt().AttachWidget(nullptr));
    EXPECT_FALSE(Follow().AttachWidget(nullptr));
    EXPECT_FALSE(PathFollower().AttachWidget(nullptr));
}

TEST(FollowSight, AnUprightEntityNeverLosesSightATiltedOneDoes) {
    test::StartPython();
    auto target = std::make_shared<Entity>("target", math::Vector3(10, 0, 0));
    // Upright: both vertical axes are (0, 0, 1); the target is always inside.
    auto upright = std::make_shared<Entity>("upright");
    auto follow = std::make_shared<Follow>();
    upright->AttachController(follow);
    follow->target = target;
    follow->angle = 1;
    upright->Animate(0.1f);
    const math::Vector3 y = math::Vector3(0, 1, 0) * upright->GetRotation();
    EXPECT_NEAR(y.x, -1, 1e-4);

    // Tilted 60 degrees about x: the facing rotation's vertical axis leaves a 30 degree cone.
    auto tilted = std::make_shared<Entity>("tilted", math::Vector3(), math::Quaternion(0, 60, 0));
    auto watch = std::make_shared<Follow>();
    tilted->AttachController(watch);
    watch->target = target;
    watch->angle = 30;
    bp::object lost = bp::list(), got = bp::list();
    bp::object counter = bp::eval("lambda l: (lambda: l.append(1))");
    watch->LostSight += counter(lost);
    watch->GotSight += counter(got);
    const math::Quaternion before = tilted->GetRotation();
    tilted->Animate(0.1f);
    EXPECT_EQ(bp::len(lost), 1);
    EXPECT_EQ(bp::len(got), 0);
    EXPECT_NEAR(tilted->GetRotation().x, before.x, 1e-6);  // out of sight: not turned
    watch->angle = 80;
    tilted->Animate(0.1f);
    EXPECT_EQ(bp::len(got), 1);
}

TEST(LookAtTurning, WithoutAccelerationTheFirstStepCompletesTheTurn) {
    test::StartPython();
    for (const float maximum : {80.0f, 0.0f, -5.0f}) {
        auto e = std::make_shared<Entity>("e");
        auto look = std::make_shared<LookAt>();
        e->AttachController(look);
        look->acceleration = 0;
        look->maximum = maximum;
        look->SetTarget(math::Vector3(10, 0, 0));
        ASSERT_NEAR(look->left, 90, 1e-3) << maximum;
        bp::object finished = bp::list();
        look->RotationFinished += bp::eval("lambda l: (lambda: l.append(1))")(finished);
        e->Animate(0.1f);
        EXPECT_TRUE(look->IsFinished()) << maximum;
        EXPECT_TRUE(look->IsDisposed()) << maximum;
        EXPECT_EQ(bp::len(finished), 1) << maximum;
        EXPECT_FLOAT_EQ(look->speed, 0) << "it never gains speed";
        EXPECT_NEAR(OffFacing(*e, math::Vector3(10, 0, 0)), 0, 0.05f) << "snapped onto the target";
        EXPECT_FLOAT_EQ(e->GetDistribution().Get("movement").Get("turning"), 0);
    }
}

TEST(FollowSight, ADisposedTargetIsStillFacedWhileTheFollowHoldsIt) {
    test::StartPython();
    auto root = std::make_shared<Entity>("root");
    auto watcher = std::make_shared<Entity>("watcher");
    auto target = std::make_shared<Entity>("target", math::Vector3(10, 0, 0));
    root->AddChild(watcher);
    root->AddChild(target);
    auto follow = std::make_shared<Follow>();
    watcher->AttachController(follow);
    follow->target = target;
    root->Animate(0.1f);
    EXPECT_NEAR(OffFacing(*watcher, target->GetWorldMatrix().GetTranslation()), 0, 0.05f);

    target->SetFlag(Entity::Flags::Disposed, true);
    target->Detach();
    ASSERT_EQ(target->GetParent(), nullptr);
    for (const math::Vector3& at : {math::Vector3(0, 10, 0), math::Vector3(-7, -7, 0)}) {
        target->SetPosition(at);
        watcher->Animate(0.1f);
        EXPECT_FALSE(follow->IsDisposed());
        EXPECT_NEAR(OffFacing(*watcher, at), 0, 0.05f) << at.x << "," << at.y;
    }
}

// --- routes --------------------------------------------------------------------------------------

TEST(Routes, LengthPointsAndDrawing) {
    Grid::Route r;
    EXPECT_EQ(r.GetPoint(), math::Vector3(0, 0, 0));
    EXPECT_EQ(r.GetDestination(), math::Vector3(0, 0, 0));
    EXPECT_FALSE(r.GotoNext());
    r.points = {{0, 0, 0}, {3, 4, 0}, {3, 4, 12}};
    EXPECT_FLOAT_EQ(r.GetLength(), 17);
    auto lines = std::make_shared<Lines>();
    Grid grid;
    grid.DrawRoute(lines, r);
    ASSERT_EQ(lines->lines.size(), 2u);
    for (const Lines::Drawn& l : lines->lines) {
        EXPECT_EQ(l.colour, 0xFF00FF00u);
        EXPECT_FALSE(l.with_matrix);
    }
    EXPECT_TRUE(r.GotoNext());
    EXPECT_TRUE(r.GotoNext());
    EXPECT_EQ(r.GetPoint(), r.GetDestination());
    EXPECT_FALSE(r.GotoNext());
    EXPECT_EQ(r.points.size(), 1u);
}

TEST(Routes, TheGridOutlinesItselfInWhite) {
    Grid grid("g", math::Vector3(), math::Quaternion(), math::Vector2(30, 20));
    Lines lines;
    grid.debug_hook(&lines);
    ASSERT_EQ(lines.lines.size(), 4u);
    EXPECT_EQ(lines.lines[2].a, math::Vector3(30, 20, 0));
    EXPECT_EQ(lines.lines[2].b, math::Vector3(30, 0, 0));
    for (const Lines::Drawn& l : lines.lines) {
        EXPECT_EQ(l.colour, 0xFFFFFFFFu);
        EXPECT_TRUE(l.with_matrix);
    }
}

// --- the grid ------------------------------------------------------------------------------------

TEST(GridSearch, CellsOfPoints) {
    Field f;
    struct Case {
        math::Vector3 point;
        int x, y;
        bool inside;
    } cases[] = {
        {{0.5f, 0.5f, 0}, 0, 0, true},  {{-0.5f, 3, 0}, 0, 3, true},  // half a cell below is cell 0
        {{95.9f, 95.9f, 7}, 95, 95, true}, {{96, 0, 0}, 96, 0, false}, {{-1.5f, 0, 0}, -1, 0, false},
        {{NAN, 0, 0}, 0, 0, false},        {{1e30f, 0, 0}, 0, 0, false},
    };
    for (const Case& c : cases) {
        const Grid::CellIndex cell = f.grid->CellOf(c.point);
        EXPECT_EQ(cell.inside, c.inside) << c.point.x;
        if (c.inside) {
            EXPECT_EQ(cell.x, c.x);
            EXPECT_EQ(cell.y, c.y);
        }
    }
    // A grid without extent has no cells at all.
    f.grid->size = math::Vector2(0.0005f, 96);
    EXPECT_FALSE(f.grid->CellOf(math::Vector3(0, 0, 0)).inside);
    EXPECT_EQ(f.grid->GetRoute(math::Vector3(0, 0, 0), math::Vector3(0, 1, 0), true), nullptr);
}

TEST(GridSearch, SameCellAdjacentCellsAndOutside) {
    Field f;
    Grid::Route same = f.Route({10.2f, 10.7f, 0}, {10.9f, 10.1f, 0});
    ASSERT_EQ(same.points.size(), 1u);
    EXPECT_EQ(same.points[0], math::Vector3(10, 10, 0));  // the cell's corner, not a given point

    Grid corner("corner", math::Vector3(), math::Quaternion(), math::Vector2(96, 48));
    std::shared_ptr<IRoute> one = corner.GetRoute({0.5f, 0.3f, 0}, {0.6f, 0.2f, 0}, true);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(std::static_pointer_cast<Grid::Route>(one)->points.size(), 1u);
    EXPECT_EQ(one->GetPoint(), math::Vector3(0, 0, 0));

    Grid::Route next = f.Route({10.2f, 10.7f, 0}, {11.5f, 10.1f, 0});
    ASSERT_EQ(next.points.size(), 2u);
    EXPECT_EQ(next.points.front(), math::Vector3(10.2f, 10.7f, 0));
    EXPECT_EQ(next.points.back(), math::Vector3(11.5f, 10.1f, 0));

    EXPECT_EQ(f.grid->GetRoute({1, 1, 0}, {200, 1, 0}, true), nullptr);
    std::shared_ptr<IRoute> straight = f.grid->GetRoute({1, 1, 0}, {200, 1, 0}, false);
    ASSERT_NE(straight, nullptr);
    EXPECT_FLOAT_EQ(straight->GetLength(), 199);
}

TEST(GridSearch, AStraightCorridorSmoothsToItsEnds) {
    Field f;
    f.AddCrate(0, 20, 96, 30);
    f.AddCrate(0, 31, 96, 40);
    Grid::Route r = f.Route({2.5f, 30.5f, 0}, {60.5f, 30.5f, 0});
    ASSERT_EQ(r.points.size(), 2u);
    EXPECT_EQ(r.points.back(), math::Vector3(60.5f, 30.5f, 0));
}

TEST(GridSearch, AWallIsWalkedAroundAndNoPointCrossesIt) {
    Field f;
    f.AddCrate(40, 0, 45, 80);  // a wall with a gap at the top
    Grid::Route r = f.Route({20.5f, 10.5f, 0}, {70.5f, 10.5f, 0});
    ASSERT_GE(r.points.size(), 3u);
    // Line of sight samples cell centres, so a leg may graze a corner; no leg crosses the wall.
    for (std::size_t i = 1; i < r.points.size(); ++i) {
        const math::Vector3 a = r.points[i - 1], b = r.points[i];
        for (float t = 0; t <= 1; t += 0.01f) {
            const math::Vector3 p = a + (b - a) * t;
            EXPECT_FALSE(p.x > 41 && p.x < 44 && p.y < 79) << i << " at " << t;
        }
    }
    bool over = false;
    for (const math::Vector3& p : r.points)
        over = over || p.y >= 80;
    EXPECT_TRUE(over);
}

TEST(GridSearch, BlockedGoalsAndTheLimits) {
    {
        Field f;
        f.AddCrate(50, 50, 53, 53);
        EXPECT_EQ(f.grid->GetRoute({10, 10, 0}, {51.5f, 51.5f, 0}, true), nullptr);
        EXPECT_EQ(f.grid->GetMark(f.grid->CellOf({51.5f, 51.5f, 0})), 0);
    }
    {
        // A serpentine longer than 254 cells.
        Field f;
        for (int i = 0; i < 9; ++i) {
            const float x = 5 + i * 10.0f;
            if (i % 2 == 0)
                f.AddCrate(x, -1, x + 5, 90);
            else
                f.AddCrate(x, 6, x + 5, 97);
        }
        EXPECT_EQ(f.grid->GetRoute({1.5f, 1.5f, 0}, {95.5f, 1.5f, 0}, true), nullptr);
    }
    {
        // The goal walled in: the search runs out of its 4096 iterations.
        Field f;
        f.AddCrate(60, 60, 96, 61);
        f.AddCrate(60, 60, 61, 96);
        EXPECT_EQ(f.grid->GetRoute({1.5f, 1.5f, 0}, {80.5f, 80.5f, 0}, true), nullptr);
    }
}

TEST(GridSearch, TheStepLimitAloneEndsALongCorridor) {
    // A corridor one cell wide: along row 0, up at x 95, back along row 2, up at x 0, along
    // row 4. Each cell has one way in, so its step count is its place on the path: (x, 4) is
    // step 191 + x. The corridor holds some 300 cells, far below the iteration limit.
    Field f;
    f.AddCrate(-1, 1, 95, 2);
    f.AddCrate(1, 3, 97, 4);
    f.AddCrate(-1, 5, 97, 6);
    const math::Vector3 start(0.5f, 0.5f, 0);
    std::shared_ptr<IRoute> last = f.grid->GetRoute(start, {64.5f, 4.5f, 0}, true);  // step 255
    ASSERT_NE(last, nullptr) << "a goal 255 steps away is found";
    EXPECT_EQ(f.grid->GetMark(f.grid->CellOf({64.5f, 4.5f, 0})), 255);
    EXPECT_EQ(last->GetDestination(), math::Vector3(64.5f, 4.5f, 0));
    for (const float x : {65.5f, 66.5f, 95.5f}) {
        EXPECT_EQ(f.grid->GetRoute(start, {x, 4.5f, 0}, true), nullptr) << x;
        EXPECT_EQ(f.grid->GetMark(f.grid->CellOf({64.5f, 4.5f, 0})), 255) << "reached, never expanded";
        EXPECT_EQ(f.grid->GetMark(f.grid->CellOf({65.5f, 4.5f, 0})), 0) << x;
    }
}

TEST(GridSearch, TheIterationLimitAloneEndsASearchOutOfAWidePocket) {
    // A wall with one gap at its far end, between start and goal: the way round is some 185
    // steps, well inside the step limit, but the search fills the wide side first. Behind a
    // wall at x 50 that takes about 3950 iterations and the route is found; behind one at x 70
    // about 4970, past the 4096 the search may make.
    {
        Field f;
        f.AddCrate(50, -1, 51, 94);
        std::shared_ptr<IRoute> r = f.grid->GetRoute({45.5f, 2.5f, 0}, {55.5f, 2.5f, 0}, true);
        ASSERT_NE(r, nullptr) << "the control: a smaller pocket is searched to the end";
        EXPECT_GT(r->GetLength(), 150);
    }
    {
        Field f;
        f.AddCrate(70, -1, 71, 94);
        EXPECT_EQ(f.grid->GetRoute({65.5f, 2.5f, 0}, {75.5f, 2.5f, 0}, true), nullptr);
        EXPECT_EQ(f.grid->GetMark(f.grid->CellOf({75.5f, 2.5f, 0})), 0) << "the goal was never reached";
        int highest = 0;
        for (int x = 0; x < Grid::kCells; ++x)
            for (int y = 0; y < Grid::kCells; ++y)
                highest = std::max<int>(highest, f.grid->GetMark(Grid::CellIndex{x, y, true}));
        EXPECT_LT(highest, 200) << "no path came near the step limit";
    }
}

TEST(GridSearch, ObstaclesThatBlockNothing) {
    for (int kind = 0; kind < 4; ++kind) {
        Field f;
        auto crate = f.AddCrate(40, 40, 50, 50);
        switch (kind) {
            case 0: crate->box = math::Box3(40, 40, 0, 40.0002f, 40.0002f, 0.0002f); break;  // flat
            case 1: crate->SetFlag(Entity::Flags::Visible, false); break;
            case 2: crate->SetFlag(Entity::Flags::NoClip, true); break;
            case 3: break;  // the control: it blocks
        }
        f.grid->IsReachable(math::Vector3(45, 45, 0));
        EXPECT_EQ(f.grid->IsBlocked(f.grid->CellOf({45.5f, 45.5f, 0})), kind == 3) << kind;
    }
}

TEST(GridSearch, ARotatedObstacleBlocksItsTurnedBox) {
    Field f;
    // A 20 x 2 bar turned 90 degrees about z at (50, 50): it runs along y.
    auto crate = std::make_shared<Crate>(math::Vector3(50, 50, 0), math::Box3(-10, -1, 0, 10, 1, 1));
    crate->SetRotation(math::Quaternion(0, 0, 90));
    f.root->AddChild(crate);
    f.grid->IsReachable(math::Vector3(0, 0, 0));
    EXPECT_TRUE(f.grid->IsBlocked(f.grid->CellOf({50.5f, 58.5f, 0})));
    EXPECT_FALSE(f.grid->IsBlocked(f.grid->CellOf({58.5f, 50.5f, 0})));
}

TEST(GridSearch, MarkingMatchesTheTestOfEveryCell) {
    // Turned, tilted, scaled and offset obstacles on a turned grid: the cells marked are exactly
    // those whose centres, carried into the obstacle, fall inside its box.
    auto root = std::make_shared<Entity>("root");
    auto grid = std::make_shared<Grid>("g", math::Vector3(7, -3, 0), math::Quaternion(0, 0, 20), math::Vector2(300, 200));
    root->AddChild(grid);
    std::vector<std::shared_ptr<Crate>> crates;
    const math::Quaternion turns[] = {math::Quaternion(0, 0, 33), math::Quaternion(0, 30, 0), math::Quaternion(15, 0, 80),
                                      math::Quaternion(0, 90, 0)};
    for (int i = 0; i < 4; ++i) {
        auto c = std::make_shared<Crate>(math::Vector3(60.0f + 50 * i, 40.0f + 20 * i, 5),
                                         math::Box3(-20, -7, -3, 25, 9, 4));
        c->SetRotation(turns[i]);
        c->SetScale(math::Vector3(1.5f, 0.5f, 2));
        root->AddChild(c);
        crates.push_back(c);
    }
    grid->IsReachable(math::Vector3());
    int blocked = 0;
    for (int x = 0; x < Grid::kCells; ++x)
        for (int y = 0; y < Grid::kCells; ++y) {
            bool expected = false;
            for (const auto& c : crates) {
                math::Box3 box = c->box;
                box.min.z = -3.4028235e38f;
                box.max.z = 3.4028235e38f;
                math::Matrix scaling, inverse;
                math::Matrix::Scaling(scaling, grid->size.x / Grid::kCells, grid->size.y / Grid::kCells, 0);
                math::Matrix::Invert(inverse, c->GetWorldMatrix());
                const math::Vector3 centre =
                    math::Vector3(x + 0.5f, y + 0.5f, 0) * scaling * grid->GetWorldMatrix() * inverse;
                expected = expected || math::Box3::Contains(box, centre);
            }
            blocked += expected;
            ASSERT_EQ(grid->IsBlocked(Grid::CellIndex{x, y, true}), expected) << x << "," << y;
        }
    EXPECT_GT(blocked, 100);
}

TEST(GridSearch, IsReachableForgetsAnObstacleThatMovedAway) {
    Field f;
    auto crate = f.AddCrate(40, 40, 50, 50);
    EXPECT_FALSE(f.grid->IsReachable(math::Vector3(45, 45, 0)));
    crate->SetPosition(math::Vector3(30, 0, 0));
    EXPECT_TRUE(f.grid->IsReachable(math::Vector3(45, 45, 0)));
    EXPECT_FALSE(f.grid->IsReachable(math::Vector3(75, 45, 0)));
}

// --- the path follower ---------------------------------------------------------------------------

struct Walker {
    Field& field;
    std::shared_ptr<Entity> entity = std::make_shared<Entity>("walker");
    std::shared_ptr<PathFollower> follower = std::make_shared<PathFollower>();
    bp::object events = bp::list();
    explicit Walker(Field& f, const math::Vector3& at) : field(f) {
        entity->SetPosition(at);
        field.root->AddChild(entity);
        entity->AttachController(follower);
        bp::object tag = bp::eval("lambda l, name: (lambda: l.append(name))");
        follower->MovementStarted += tag(events, "started");
        follower->MovementFinished += tag(events, "finished");
        follower->MovementFailed += tag(events, "failed");
    }
    std::vector<std::string> Events() const {
        std::vector<std::string> out;
        for (int i = 0; i < bp::len(events); ++i)
            out.push_back(bp::extract<std::string>(events[i]));
        return out;
    }
    int Walk(float dt, int limit = 1000) {
        int steps = 0;
        while (!follower->IsDisposed() && steps++ < limit)
            entity->Animate(dt);
        return steps;
    }
};

TEST(PathFollowing, WalksARouteAroundAWallAndArrives) {
    Field f;
    f.AddCrate(40, 0, 45, 80);
    Walker w(f, {20.5f, 10.5f, 0});
    w.follower->maximum = 16;
    w.follower->acceleration = 8;
    w.follower->SetTarget(math::Vector3(70.5f, 10.5f, 0));
    w.follower->SetLookPoint(math::Vector3(90, 10.5f, 0));
    ASSERT_TRUE(w.follower->HasRoute());
    EXPECT_GT(w.follower->left, 50);
    float stopping = 0;
    for (int i = 0; i < 2000 && !w.follower->IsDisposed(); ++i) {
        w.entity->Animate(0.05f);
        const math::Vector3 at = w.entity->GetWorldMatrix().GetTranslation();
        EXPECT_FALSE(at.x > 41 && at.x < 44 && at.y < 79) << at.x << "," << at.y;
        stopping = std::max(stopping, w.entity->GetDistribution().Get("movement").Get("stopping"));
    }
    EXPECT_TRUE(w.follower->IsDisposed());
    EXPECT_EQ(w.Events(), (std::vector<std::string>{"started", "finished"}));
    const math::Vector3 end = w.entity->GetWorldMatrix().GetTranslation();
    EXPECT_NEAR(end.x, 70.5f, 0.05f);
    EXPECT_NEAR(end.y, 10.5f, 0.05f);
    EXPECT_GT(stopping, 0.9f);
    EXPECT_FLOAT_EQ(w.entity->GetDistribution().Get("movement").Get("running"), 0);
    // Snapped onto the look point: +y away from it.
    const math::Vector3 y = math::Vector3(0, 1, 0) * w.entity->GetRotation();
    EXPECT_NEAR(y.x, -1, 1e-3);
    EXPECT_TRUE(w.entity->HasFlag(Entity::Flags::NoClip));  // put back as it was
}

TEST(PathFollowing, AStepSpanningTwoPointsPassesThroughBoth) {
    Field f;
    Walker w(f, {0, 0, 0});
    auto route = std::make_shared<Grid::Route>();
    // Speed without acceleration: each step covers speed x dt exactly.
    w.follower->speed = 10;
    w.follower->maximum = 10;
    w.follower->follow = false;
    struct StraightNavigation : INavigation {
        std::shared_ptr<IRoute> route;
        std::shared_ptr<IRoute> GetRoute(const math::Vector3&, const math::Vector3&, bool) override { return route; }
        bool IsReachable(const math::Vector3&) override { return true; }
    };
    auto nav = std::make_shared<StraightNavigation>();
    route->points = {{1, 0, 0}, {2, 0, 0}, {10, 0, 0}};
    nav->route = route;
    f.scene->navigation = nav;
    w.follower->SetTarget(math::Vector3(10, 0, 0));
    w.entity->Animate(0.5f);  // 5 units: onto (1,0), onto (2,0), then 3 toward (10,0)
    EXPECT_NEAR(w.entity->GetPosition().x, 5, 1e-4);
    EXPECT_EQ(route->points.size(), 1u);
    EXPECT_FLOAT_EQ(w.entity->GetDistribution().Get("movement").Get("running"), 1);
}

TEST(PathFollowing, ArrivalIsMeasuredForEveryTarget) {
    Field f;
    Walker w(f, {20.5f, 20.5f, 0});
    w.follower->maximum = 10;
    w.follower->acceleration = 10;
    w.follower->SetTarget(math::Vector3(20.505f, 20.5f, 0));
    w.follower->SetTarget(math::Vector3(40.5f, 20.5f, 0));  // a real walk after a tiny one
    w.entity->Animate(0.1f);
    EXPECT_FALSE(w.follower->IsDisposed());
    w.Walk(0.05f);
    EXPECT_NEAR(w.entity->GetPosition().x, 40.5f, 0.05f);

    Walker near(f, {60.5f, 60.5f, 0});
    near.follower->SetTarget(math::Vector3(60.505f, 60.5f, 0));
    near.entity->Animate(0.1f);
    EXPECT_TRUE(near.follower->IsDisposed());
    EXPECT_EQ(near.Events(), (std::vector<std::string>{"started", "finished"}));
}

// A walker standing above the grid's plane is first brought down onto it, and that way counts
// in what is left: the profile brakes to rest at the target, not short of it, where a walk
// that left it out crawled the rest at a speed near zero.
TEST(PathFollowing, AWalkerAboveTheGridCountsItsWayDownAndArrivesWithoutCrawling) {
    Field f;
    const math::Vector3 target(70.5f, 10.5f, 0);
    for (float height : {0.0f, 20.0f, 60.0f}) {
        SCOPED_TRACE(height);
        Walker w(f, {10.5f, 10.5f, height});
        w.follower->maximum = 16;
        w.follower->acceleration = 8;
        w.follower->SetTarget(target);
        ASSERT_TRUE(w.follower->HasRoute());
        EXPECT_NEAR(w.follower->left, 60 + height, 0.01f) << "the way down counts in what is left";
        const float estimate = w.follower->EstimateTime();
        int steps = 0;
        for (; steps < 1000 && !w.follower->IsDisposed(); ++steps) {
            w.entity->Animate(0.05f);
            const math::Vector3 at = w.entity->GetWorldMatrix().GetTranslation();
            const float to_go = math::Vector3::Length(target - at);
            ASSERT_GE(w.follower->left + 0.05f, to_go)
                << "the distance left is no less than the way still to walk, at step " << steps;
        }
        EXPECT_EQ(w.Events(), (std::vector<std::string>{"started", "finished"}));
        EXPECT_LE(steps, int(estimate / 0.05f) + 3) << "arrives in the time the profile gives, "
                                                    << estimate << " s, without crawling";
        const math::Vector3 end = w.entity->GetWorldMatrix().GetTranslation();
        EXPECT_NEAR(end.x, target.x, 0.05f);
        EXPECT_NEAR(end.z, 0, 1e-4f) << "on the grid's plane";
    }
}

TEST(PathFollowing, WithoutMaximumSpeedTheWeightIsZeroAndNothingMoves) {
    Field f;
    Walker w(f, {20.5f, 20.5f, 0});
    w.follower->SetTarget(math::Vector3(40.5f, 20.5f, 0));
    for (int i = 0; i < 3; ++i)
        w.entity->Animate(0.1f);
    const float running = w.entity->GetDistribution().Get("movement").Get("running");
    EXPECT_FALSE(std::isnan(running));
    EXPECT_FLOAT_EQ(running, 0);
    EXPECT_FLOAT_EQ(w.entity->GetPosition().x, 20.5f);
    EXPECT_EQ(w.Events(), (std::vector<std::string>{"started"}));
}

TEST(PathFollowing, NoNavigationFailsAndPausingWaitsAtTheEnd) {
    Field f;
    f.scene->navigation = nullptr;
    Walker lost(f, {0, 0, 0});
    lost.follower->SetTarget(math::Vector3(5, 5, 0));
    lost.entity->Animate(0.1f);
    EXPECT_EQ(lost.Events(), (std::vector<std::string>{"failed"}));
    EXPECT_TRUE(lost.follower->IsDisposed());

    f.scene->navigation = f.grid;
    Walker w(f, {10.5f, 10.5f, 0});
    w.follower->maximum = 20;
    w.follower->acceleration = 40;
    w.follower->SetTarget(math::Vector3(12.5f, 10.5f, 0));
    w.follower->paused = true;
    for (int i = 0; i < 50; ++i)
        w.entity->Animate(0.1f);
    EXPECT_FALSE(w.follower->IsDisposed());
    w.follower->paused = false;
    w.Walk(0.1f, 100);
    EXPECT_TRUE(w.follower->IsDisposed());
}

TEST(PathFollowing, TheLookAtTurnsAtMostAsFastAsTheSquareRootRule) {
    Field f;
    Walker w(f, {10.5f, 10.5f, 0});
    // Facing east, walking north: a quarter turn for the embedded LookAt.
    w.entity->SetRotation(math::Quaternion(0, 0, 90));
    w.follower->maximum = 16;
    w.follower->acceleration = 100;
    w.follower->SetTarget(math::Vector3(10.5f, 80.5f, 0));
    const math::Vector3 ahead(10.5f, 80.5f, 0);
    ASSERT_NEAR(OffFacing(*w.entity, ahead), 90, 0.05f);
    w.entity->Animate(0.1f);
    // The embedded LookAt ran with maximum sqrt(16) * 20 = 80 and acceleration 240.
    const float angle = w.follower->GetAngle();
    EXPECT_GE(angle, 0);
    EXPECT_LE(angle, 180);

    // Turned by at most 80 degrees a second, and its step grows by at most 240 degrees a second
    // squared: from rest the first step of 0.1 s turns 240 * 0.1^2 / 2 = 1.2 degrees.
    const float h = 0.1f;
    std::vector<float> turns;
    math::Quaternion before = math::Quaternion(0, 0, 90);
    for (int i = 0; i < 40 && OffFacing(*w.entity, ahead) > 0.01f; ++i) {
        if (i > 0)
            w.entity->Animate(h);
        turns.push_back(TurnBetween(before, w.entity->GetRotation()));
        before = w.entity->GetRotation();
    }
    ASSERT_GT(turns.size(), 5u);
    EXPECT_NEAR(turns[0], 240 * h * h / 2, 1e-3);
    float fastest = 0;
    for (std::size_t i = 0; i < turns.size(); ++i) {
        EXPECT_LE(turns[i], 80 * h + 1e-3f) << i;
        if (i > 0) {
            EXPECT_LE(turns[i] - turns[i - 1], 240 * h * h + 1e-3f) << i;
        }
        fastest = std::max(fastest, turns[i]);
    }
    EXPECT_GT(fastest, 80 * h * 0.9f) << "it did reach the top speed of the turn";
    EXPECT_NEAR(OffFacing(*w.entity, ahead), 0, 0.05f);
}

TEST(PathFollowing, TheLookPointEngagesWhenTheWalkLeftIsNoLongerThanTheTurn) {
    // A straight walk east, already facing along it; the look point lies north of the end.
    // The follower turns to it once the walking time left is at most the time the turn needs.
    // That time, for an angle A at 80 degrees a second and 240 a second squared, lies between
    // A / 80 (at full turning speed) and A / 80 + 1/3 (from rest).
    Field f;
    Walker w(f, {10.5f, 40.5f, 0});
    w.entity->SetRotation(math::Quaternion(0, 0, 90));
    w.follower->maximum = 16;
    w.follower->acceleration = 8;
    const math::Vector3 end(80.5f, 40.5f, 0), look(80.5f, 90.5f, 0);
    w.follower->SetTarget(end);
    w.follower->SetLookPoint(look);
    const float h = 0.05f;
    float walk_before = 0, angle_before = 0;
    int engaged = -1, step = 0;
    while (!w.follower->IsDisposed() && step < 1000) {
        const float angle = OffFacing(*w.entity, look);
        w.entity->Animate(h);
        ++step;
        if (w.follower->IsDisposed())
            break;
        const float walk = w.follower->EstimateTime();
        if (OffFacing(*w.entity, end) < 0.01f) {
            ASSERT_EQ(engaged, -1) << "once turned to the look point it stays with it (step " << step << ")";
            walk_before = walk;
            angle_before = angle;
            continue;
        }
        if (engaged < 0) {
            engaged = step;
            ASSERT_GT(step, 1) << "not at the start of a walk of several seconds";
            EXPECT_LE(walk, angle / 80 + 1.0f / 3 + 1e-3f) << "engaged with " << walk << " s of walking left";
            EXPECT_GT(walk_before, angle_before / 80) << "the step before, the turn would still have fitted";
        }
    }
    EXPECT_GT(engaged, 0) << "the look point was never faced while walking";
    EXPECT_TRUE(w.follower->IsDisposed());
    EXPECT_NEAR(OffFacing(*w.entity, look), 0, 0.05f) << "snapped onto the look point at the end";
}

TEST(PathFollowing, WithFollowClearedTheRotationIsLeftAlone) {
    Field f;
    f.AddCrate(40, 0, 45, 80);
    Walker w(f, {20.5f, 10.5f, 0});
    const math::Quaternion turned(0, 0, 33);
    w.entity->SetRotation(turned);
    w.follower->maximum = 16;
    w.follower->acceleration = 8;
    w.follower->follow = false;
    w.follower->SetTarget(math::Vector3(70.5f, 10.5f, 0));
    w.follower->SetLookPoint(math::Vector3(90, 10.5f, 0));
    int steps = 0;
    while (!w.follower->IsDisposed() && steps++ < 2000) {
        w.entity->Animate(0.05f);
        ASSERT_EQ(w.entity->GetRotation(), turned) << "step " << steps;
    }
    EXPECT_EQ(w.Events(), (std::vector<std::string>{"started", "finished"}));
    EXPECT_NEAR(w.entity->GetWorldMatrix().GetTranslation().x, 70.5f, 0.05f) << "it walked round the wall";
}

TEST(PathFollowing, ARouteEndingWhilePausedWaitsForThePauseToEnd) {
    // Without acceleration pausing does not brake: the walker reaches the end of its route
    // while paused. It stays alive, at the end, until "paused" is cleared.
    Field f;
    Walker w(f, {10.5f, 10.5f, 0});
    w.follower->maximum = 10;
    w.follower->speed = 10;
    w.follower->SetTarget(math::Vector3(12.5f, 10.5f, 0));
    w.follower->paused = true;
    w.entity->Animate(0.5f);  // 5 units: past the end of a 2-unit route
    EXPECT_NEAR(w.entity->GetPosition().x, 12.5f, 1e-4);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(w.follower->IsDisposed()) << i;
        EXPECT_EQ(w.Events(), (std::vector<std::string>{"started"})) << i;
        w.entity->Animate(0.5f);
        EXPECT_NEAR(w.entity->GetPosition().x, 12.5f, 1e-4) << "it stands at the end";
    }
    w.follower->paused = false;
    w.entity->Animate(0.1f);
    EXPECT_TRUE(w.follower->IsDisposed());
    EXPECT_EQ(w.Events(), (std::vector<std::string>{"started", "finished"}));
    EXPECT_FLOAT_EQ(w.entity->GetDistribution().Get("movement").Get("running"), 0);

    // The same for a target already reached: it ends at its first step, or at the first after
    // the pause.
    Walker there(f, {30.5f, 30.5f, 0});
    there.follower->SetTarget(math::Vector3(30.505f, 30.5f, 0));
    there.follower->paused = true;
    for (int i = 0; i < 3; ++i)
        there.entity->Animate(0.1f);
    EXPECT_FALSE(there.follower->IsDisposed());
    EXPECT_EQ(there.Events(), (std::vector<std::string>{"started"}));
    there.follower->paused = false;
    there.entity->Animate(0.1f);
    EXPECT_EQ(there.Events(), (std::vector<std::string>{"started", "finished"}));
    EXPECT_TRUE(there.follower->IsDisposed());
}

}  // namespace
