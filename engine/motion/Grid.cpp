/*
 * Finds routes across a square grid of cells laid in an entity's local XY plane. Obstacles below
 * the grid's parent turn cells blocked when a cell centre falls inside their flattened bounding
 * box. A best-first search from the start cell writes step counts into the marks of the cells it
 * reaches; a walk back from the goal down those counts collects points, and smoothing drops points
 * that a straight line can skip. Cells sit in one flat array indexed x * kCells + y; the blocked
 * and mark fields are shared by searches and IsReachable, so each call clears what it needs first.
 */
#include "motion/Grid.h"
#include <algorithm>
#include <cmath>
#include "foundation/math/Box.h"
#include "foundation/math/Color.h"
#include "foundation/math/Matrix.h"
#include "render/IHelper.h"

namespace client {

namespace {

const float kCellScale = 0.010416667f;  // 1/96, as a cell index becomes a length
const int kCellCost = 10;
const int kStepLimit = 254;
const int kIterationLimit = 4096;
const float kMinimumExtent = 0.001f;
const int kOffsets[8][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

// Valid indices run from 0 to kLast inclusive on both axes.
bool Inside(int x, int y) { return x >= 0 && x <= Grid::kLast && y >= 0 && y <= Grid::kLast; }

// Truncation toward zero that refuses what no int can hold.
bool ToIndex(float v, int& out) {
    // The negated test also rejects NaN, whose comparisons are all false.
    if (!(std::fabs(v) < 2147483648.0f))
        return false;
    // Truncation toward zero maps -0.5 to 0, so points a little below the grid's low edges still
    // land in row or column 0.
    out = static_cast<int>(v);
    return true;
}

}  // namespace

// --- routes --------------------------------------------------------------------------------------

float Grid::Route::GetLength() {
    float length = 0;
    // The sum of the segment lengths; zero with fewer than two points.
    for (std::size_t i = 1; i < points.size(); ++i)
        length += math::Vector3::Length(points[i] - points[i - 1]);
    return length;
}

// An empty route answers the origin.
math::Vector3 Grid::Route::GetPoint() { return points.empty() ? math::Vector3(0, 0, 0) : points.front(); }

math::Vector3 Grid::Route::GetDestination() {
    return points.empty() ? math::Vector3(0, 0, 0) : points.back();
}

// Never removes the last point: once only the destination remains, it answers false.
bool Grid::Route::GotoNext() {
    if (points.size() < 2)
        return false;
    points.erase(points.begin());
    return true;
}

// --- the grid ------------------------------------------------------------------------------------

Grid::Grid(const std::string& id, const math::Vector3& position, const math::Quaternion& rotation,
           const math::Vector2& size_)
    : Entity(id, position, rotation, math::Vector3(1, 1, 1)), size(size_) {
    debug_hook = [this](IHelper* helper) { DrawOutline(helper); };
}


void Grid::DrawOutline(IHelper* helper) {
    const math::Color white(0xFFFFFFFF);
    const math::Matrix& world = GetWorldMatrix();
    // The outline runs from the local origin to size, in the grid's plane.
    const math::Vector3 o(0, 0, 0), x(size.x, 0, 0), y(0, size.y, 0), xy(size.x, size.y, 0);
    helper->Line(o, x, white, &world);
    helper->Line(o, y, white, &world);
    helper->Line(xy, x, white, &world);
    helper->Line(xy, y, white, &world);
}

void Grid::DrawRoute(const std::shared_ptr<IHelper>& helper, const Route& route) const {
    if (!helper)
        return;
    const math::Color green(0, 1, 0, 1);
    // Route points are already in world space, so no matrix is passed.
    for (std::size_t i = 1; i < route.points.size(); ++i)
        helper->Line(route.points[i - 1], route.points[i], green, nullptr);
}

bool Grid::CellCoordinates(const math::Vector3& point, math::Vector2& out) {
    // A grid without extent has no cells to divide it into.
    if (!(std::fabs(size.x) >= kMinimumExtent && std::fabs(size.y) >= kMinimumExtent))
        return false;
    math::Matrix inverse;
    math::Matrix::Invert(inverse, GetWorldMatrix());
    // The point goes into the grid's local space and is then scaled so that a local length of size
    // covers kCells cells.
    const math::Vector3 local = point * inverse;
    out = math::Vector2(local.x * kCells / size.x, local.y * kCells / size.y);
    return true;
}

Grid::CellIndex Grid::Truncate(float u, float v) {
    // inside stays false unless both coordinates convert and fall within the grid.
    CellIndex cell{0, 0, false};
    if (ToIndex(u, cell.x) && ToIndex(v, cell.y))
        cell.inside = Inside(cell.x, cell.y);
    return cell;
}

Grid::CellIndex Grid::CellOf(const math::Vector3& point) {
    math::Vector2 uv;
    if (!CellCoordinates(point, uv))
        return CellIndex{0, 0, false};
    return Truncate(uv.x, uv.y);
}

math::Vector3 Grid::PointOf(int x, int y) {
    // The integer cell index is scaled and carried through the world matrix, with z 0 in grid
    // space.
    return math::Vector3(x * size.x * kCellScale, y * size.y * kCellScale, 0) * GetWorldMatrix();
}

std::uint8_t Grid::GetMark(const CellIndex& cell) const {
    // Cells outside the grid read as unmarked and unblocked.
    return cell.inside ? cells[cell.x * kCells + cell.y].mark : 0;
}

bool Grid::IsBlocked(const CellIndex& cell) const {
    return cell.inside && cells[cell.x * kCells + cell.y].blocked != 0;
}

// --- obstacles -----------------------------------------------------------------------------------

namespace {

// Depth first, parents before children, from a stack of its own: a tree of any depth.
template <class F>
void VisitBelow(Entity& entity, F& visit) {
    std::vector<Entity*> pending;
    // Children are pushed in reverse, so popping visits them in their own order.
    for (auto it = entity.GetChildren().rbegin(); it != entity.GetChildren().rend(); ++it)
        pending.push_back(it->get());
    while (!pending.empty()) {
        Entity* e = pending.back();
        pending.pop_back();
        visit(*e);
        for (auto it = e->GetChildren().rbegin(); it != e->GetChildren().rend(); ++it)
            pending.push_back(it->get());
    }
}

}  // namespace

void Grid::MarkObstacles() {
    // From the parent, so the grid's siblings and their descendants are obstacles; without a
    // parent, its own children are.
    Entity* root = GetParent() ? GetParent() : this;
    auto mark = [this](Entity& e) {
        // NoClip skips only that entity: its children are still visited.
        if (!e.HasFlag(Flags::NoClip))
            MarkEntity(e);
    };
    VisitBelow(*root, mark);
}

namespace {

// Narrows the cell range to the cells whose centres can land inside the box: the box's
// corners carried back into the grid's plane, one cell of margin each way. Only an affine,
// invertible carry has such corners; otherwise every cell is tried, as always. The test
// itself stays the same for every cell tried, so the blocked cells are the same.
void ReachableCells(const math::Matrix& t, const math::Box3& box, int& x0, int& x1, int& y0, int& y1) {
    const float* m = t.m;
    // Only a matrix whose last column is (0, 0, 0, 1) narrows the range; any other leaves every
    // cell.
    if (m[3] != 0 || m[7] != 0 || m[11] != 0 || m[15] != 1)
        return;
    const double a = m[0], b = m[4], c = m[1], d = m[5];
    // The 2x2 x/y part is inverted by hand to carry box corners back into cell coordinates; a
    // near-zero determinant keeps the full range.
    const double det = a * d - b * c;
    if (!(std::fabs(det) > 1e-12))
        return;
    double lowX = 1e300, highX = -1e300, lowY = 1e300, highY = -1e300;
    for (float bx : {box.min.x, box.max.x})
        for (float by : {box.min.y, box.max.y}) {
            const double px = bx - m[12], py = by - m[13];
            const double cx = (px * d - b * py) / det, cy = (a * py - c * px) / det;
            lowX = std::min(lowX, cx), highX = std::max(highX, cx);
            lowY = std::min(lowY, cy), highY = std::max(highY, cy);
        }
    if (!std::isfinite(lowX) || !std::isfinite(highX) || !std::isfinite(lowY) || !std::isfinite(highY))
        return;
    auto clamp = [](double v) { return static_cast<int>(std::max(0.0, std::min(double(Grid::kLast), v))); };
    // A cell's centre is its index plus 0.5, hence the shift before rounding, plus one cell of
    // margin; lowX 10.2 gives x0 = 8 and highX 12.9 gives x1 = 14.
    x0 = clamp(std::floor(lowX - 0.5) - 1), x1 = clamp(std::ceil(highX - 0.5) + 1);
    y0 = clamp(std::floor(lowY - 0.5) - 1), y1 = clamp(std::ceil(highY - 0.5) + 1);
    // A box lying wholly off the grid makes the x range empty, so no cell is tried.
    if (highX < -1 || highY < -1 || lowX > Grid::kCells + 1 || lowY > Grid::kCells + 1)
        x1 = x0 - 1;  // nothing reachable
}

}  // namespace

void Grid::MarkEntity(Entity& obstacle) {
    math::Box3 box = obstacle.GetBoundingBox();
    // Boxes whose diagonal is under kMinimumExtent, and invisible obstacles, block nothing.
    if (math::Vector3::Length(box.max - box.min) < kMinimumExtent || !obstacle.IsVisible())
        return;
    // Seen from above: height never matters.
    box.min.z = -3.4028235e38f;
    box.max.z = 3.4028235e38f;
    math::Matrix scaling, inverse;
    // The zero z scale flattens cell centres onto the grid's plane.
    math::Matrix::Scaling(scaling, size.x / kCells, size.y / kCells, 0);
    math::Matrix::Invert(inverse, obstacle.GetWorldMatrix());
    // Scaling first, then the grid's world, then into the obstacle's space.
    const math::Matrix toObstacle = inverse * GetWorldMatrix() * scaling;
    int x0 = 0, x1 = kLast, y0 = 0, y1 = kLast;
    ReachableCells(toObstacle, box, x0, x1, y0, y1);
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y) {
            // Cell centres sit half a cell inside their index.
            const math::Vector3 centre = math::Vector3(x + 0.5f, y + 0.5f, 0) * toObstacle;
            if (math::Box3::Contains(box, centre))
                At(x, y).blocked = 1;
        }
}

bool Grid::IsReachable(const math::Vector3& point) {
    // The cell is found before the blocks are rebuilt; marks from the last search are left as they
    // are.
    const CellIndex cell = CellOf(point);
    // Blocks of obstacles that have moved away are dropped; the search's marks stay.
    for (Cell& c : cells)
        c.blocked = 0;
    MarkObstacles();
    return cell.inside && !IsBlocked(cell);
}

// --- search --------------------------------------------------------------------------------------

std::shared_ptr<IRoute> Grid::GetRoute(const math::Vector3& from, const math::Vector3& to, bool search) {
    auto route = std::make_shared<Route>();
    if (!search) {
        route->points = {from, to};
        return route;
    }
    // Each search starts from empty marks and blocks.
    cells.fill(Cell{});
    const CellIndex start = CellOf(from);
    const CellIndex goal = CellOf(to);
    MarkObstacles();
    // A start or goal off the grid gives no route, though the obstacles have already been marked.
    if (!start.inside || !goal.inside)
        return nullptr;
    // Mark 1 both closes the start cell and begins the step count.
    At(start.x, start.y).mark = 1;
    Search(start, goal);
    std::vector<math::Vector3>& points = route->points;
    // An unreached goal has mark 0, so the walk adds nothing and the result is null.
    WalkBack(goal.x, goal.y, At(goal.x, goal.y).mark, start, points);
    if (points.empty())
        return nullptr;
    // Start and goal in the same cell: the single cell point is returned, with no endpoint
    // replacement.
    if (points.size() == 1)
        return route;
    if (points.size() > 2)
        Smooth(points);
    // The walk ran from goal to start; once reversed, the end points take the exact x and y of
    // from and to and keep the cell z.
    std::reverse(points.begin(), points.end());
    points.front().x = from.x;
    points.front().y = from.y;
    points.back().x = to.x;
    points.back().y = to.y;
    return route;
}

bool Grid::SearchMarked(const CellIndex& start, const CellIndex& goal) {
    if (!start.inside || !goal.inside)
        return false;
    // Clears only the marks; blocks stay from the last marking, unlike GetRoute.
    for (Cell& c : cells)
        c.mark = 0;
    At(start.x, start.y).mark = 1;
    return Search(start, goal);
}

bool Grid::Search(const CellIndex& start, const CellIndex& goal) {
    // Lower cost first; among equal costs the earlier insertion.
    auto later = [](const Open& a, const Open& b) {
        // The heap functions keep the greatest element first, so ordering by `later` puts the
        // lowest cost in front, with ties first in, first out.
        return a.cost != b.cost ? a.cost > b.cost : a.order > b.order;
    };
    unsigned order = 0;
    auto push = [&](const Node& node) {
        open.push_back(Open{node.g + node.h, order++, node});
        std::push_heap(open.begin(), open.end(), later);
    };
    // A straight step costs 10 and a diagonal step 14, the truncated 14.14, while the estimate
    // counts 10 per cell on each axis: a goal one diagonal step away estimates 20.
    auto estimate = [&](int x, int y) { return kCellCost * (std::abs(x - goal.x) + std::abs(y - goal.y)); };

    open.clear();
    push(Node{0, estimate(start.x, start.y), 1, start.x, start.y});
    int iterations = 0;
    while (!open.empty()) {
        // Read before popping: front is the cheapest open node.
        const Node n = open.front().node;
        // Marks are steps + 1 stored in a byte, so stopping past 254 keeps every mark at 255 or
        // less.
        if (n.steps > kStepLimit)
            return false;
        std::pop_heap(open.begin(), open.end(), later);
        open.pop_back();
        for (const int* offset : kOffsets) {
            const int x = n.x + offset[0], y = n.y + offset[1];
            if (!Inside(x, y))
                continue;
            Cell& cell = At(x, y);
            // Each cell is marked once, so its mark is the step count of the first path that
            // reached it.
            if (cell.blocked || cell.mark)
                continue;
            const int dx = x - n.x, dy = y - n.y;
            const int g = static_cast<int>(std::sqrt(static_cast<float>(dx * dx + dy * dy)) * kCellCost) + n.g;
            push(Node{g, estimate(x, y), n.steps + 1, x, y});
            // Cells are marked when pushed, not when expanded.
            cell.mark = static_cast<std::uint8_t>(n.steps + 1);
            // The goal ends the search as soon as it is pushed.
            if (x == goal.x && y == goal.y)
                return true;
        }
        // At most kIterationLimit nodes are expanded.
        if (++iterations > kIterationLimit - 1)
            return false;
    }
    return false;
}

bool Grid::WalkBack(int x, int y, int mark, const CellIndex& start, std::vector<math::Vector3>& out) {
    // Each step back needs a neighbour whose mark is one less, tried straight before diagonal;
    // recursion is no deeper than the goal's mark, at most 255.
    if (!Inside(x, y) || mark == 0 || At(x, y).mark != mark)
        return false;
    out.push_back(PointOf(x, y));
    if (x == start.x && y == start.y)
        return true;
    for (const int* offset : kOffsets)
        if (WalkBack(x + offset[0], y + offset[1], mark - 1, start, out))
            return true;
    return false;
}

void Grid::Smooth(std::vector<math::Vector3>& points) {
    bool changed;
    do {
        changed = false;
        // a, b and c are a sliding triple: when a sees c, b is dropped; otherwise the triple moves
        // one point on.
        std::size_t a = 0, b = 1, c = 2;
        while (c < points.size()) {
            if (LineOfSight(points[a], points[c])) {
                points.erase(points.begin() + b);
                // After the erase the old c sits at b, so c moves to the point after it while a
                // stays.
                c = b + 1;
                changed = true;
            } else {
                a = b;
                b = c;
                ++c;
            }
        }
    } while (changed && points.size() > 2);
}

bool Grid::LineOfSight(const math::Vector3& p, const math::Vector3& q) {
    math::Vector2 u, v;
    if (!CellCoordinates(p, u) || !CellCoordinates(q, v))
        return false;
    // Both ends snap to the centres of their cells before sampling.
    const math::Vector2 uc(std::trunc(u.x) + 0.5f, std::trunc(u.y) + 0.5f);
    const math::Vector2 vc(std::trunc(v.x) + 0.5f, std::trunc(v.y) + 0.5f);
    // The sample count is the larger span in cells: from cell (2, 3) to cell (7, 5) it is 5, with
    // samples at i/5 for i from 0 to 4.
    const float span = std::max(std::fabs(uc.x - vc.x), std::fabs(uc.y - vc.y));
    if (!std::isfinite(span))
        return false;
    const float n = std::trunc(span);
    // Points in the same cell see each other without any cell being checked.
    if (n <= 0)
        return true;
    // The end cell itself is not sampled.
    for (float i = 0; i < n; ++i) {
        math::Vector2 s;
        math::Vector2::Lerp(s, i / n, uc, vc);
        int cx, cy;
        // Each sample is truncated to its cell, and a blocked or off-grid cell fails the whole
        // line.
        if (!ToIndex(s.x, cx) || !ToIndex(s.y, cy) || !Inside(cx, cy) || At(cx, cy).blocked)
            return false;
    }
    return true;
}

}  // namespace client
