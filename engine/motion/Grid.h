// The navigation grid: an entity that lays 96 x 96 cells over a rectangle of its local x-y
// plane, marks the cells covered by the obstacle entities around it, and finds routes between
// world points with a best-first search over the cells, smoothed by line of sight. It is the
// scene's navigation service when a script assigns it to the scene's "navigation".
#pragma once
#include <Python.h>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>
#include "INavigation.h"
#include "core/Entity.h"
#include "foundation/math/Vector.h"

struct IHelper;

namespace client {

class Grid : public Entity, public INavigation {
public:
    static constexpr int kCells = 96;
    static constexpr int kLast = kCells - 1;

    struct Cell {
        std::uint8_t blocked = 0;
        std::uint8_t mark = 0;  // the search's step count; 0 unvisited
    };
    struct Node {
        int g, h, steps, x, y;
    };
    // A cell position; outside the grid when either index is not 0..95.
    struct CellIndex {
        int x, y;
        bool inside;
    };

    class Route : public IRoute {
    public:
        float GetLength() override;
        math::Vector3 GetPoint() override;
        math::Vector3 GetDestination() override;
        bool GotoNext() override;

        std::vector<math::Vector3> points;  // the current point first
    };

    Grid(const std::string& id = "Grid#", const math::Vector3& position = math::Vector3(),
         const math::Quaternion& rotation = math::Quaternion(),
         const math::Vector2& size = math::Vector2(512, 512));

    std::shared_ptr<IRoute> GetRoute(const math::Vector3& from, const math::Vector3& to, bool search) override;
    bool IsReachable(const math::Vector3& point) override;
    void DrawRoute(const std::shared_ptr<IHelper>& helper, const Route& route) const;
    std::uint8_t GetMark(const CellIndex& cell) const;
    bool IsBlocked(const CellIndex& cell) const;
    CellIndex CellOf(const math::Vector3& point);
    math::Vector3 PointOf(int x, int y);

    void MarkObstacles();
    void MarkEntity(Entity& obstacle);
    // The search alone over the cells as last marked: clears the marks, keeps the blocks.
    bool SearchMarked(const CellIndex& start, const CellIndex& goal);

    std::string GetClassName() const override { return "Grid"; }

    math::Vector2 size;

private:
    Cell& At(int x, int y) { return cells[x * kCells + y]; }
    // The point in cell units of the grid's plane, untruncated; false when the grid has no
    // extent to divide by.
    bool CellCoordinates(const math::Vector3& point, math::Vector2& out);
    static CellIndex Truncate(float u, float v);
    bool Search(const CellIndex& start, const CellIndex& goal);
    bool WalkBack(int x, int y, int mark, const CellIndex& start, std::vector<math::Vector3>& out);
    void Smooth(std::vector<math::Vector3>& points);
    bool LineOfSight(const math::Vector3& p, const math::Vector3& q);
    void DrawOutline(IHelper* helper);

    std::array<Cell, kCells * kCells> cells{};
    // The open list as a heap keyed (cost, insertion count): the order of an insertion-sorted
    // list without its quadratic cost. Kept between searches, so a search reuses its memory.
    struct Open {
        int cost;
        unsigned order;
        Node node;
    };
    std::vector<Open> open;
};

}  // namespace client
