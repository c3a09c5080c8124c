// Route searches on the default grid (512 x 512 units) with N box obstacles (12 unless told),
// between 200 seeded start and goal pairs: the full query (clearing, marking, search, walk
// back, smoothing), the grid's search alone on the marked cells, and a plain A* written here
// with a binary heap, the same neighbours and the same costs, on the same cells. All are warmed
// up, then taken in turn each round; the figures are the medians of the rounds.
//   navigation_bench [N] [rounds=R]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <queue>
#include <random>
#include <string>
#include <vector>
#include "bench/common/BenchSupport.h"
#include "core/Entity.h"
#include "motion/Grid.h"

namespace {

using client::Entity;
using client::Grid;

class Crate : public Entity {
public:
    math::Box3 box;
    Crate(const math::Vector3& at, const math::Box3& b) : Entity("crate", at), box(b) {
        SetFlag(Flags::NoClip, false);
    }
    const math::Box3& GetBoundingBox() override { return box; }
};

// A* over the grid's blocked cells: g costs 10 straight and 14 diagonal, h ten times the
// Manhattan distance, as the grid's own search; cells may be improved, as A* does.
class PlainAStar {
public:
    bool Find(const Grid& grid, int sx, int sy, int gx, int gy) {
        const int n = Grid::kCells;
        std::fill(cost.begin(), cost.end(), INT32_MAX);
        std::fill(closed.begin(), closed.end(), false);
        open = {};
        cost[sx * n + sy] = 0;
        open.push({H(sx, sy, gx, gy), sx, sy});
        static const int offsets[8][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
        while (!open.empty()) {
            const Entry e = open.top();
            open.pop();
            const int at = e.x * n + e.y;
            if (closed[at])
                continue;
            if (e.x == gx && e.y == gy)
                return true;
            closed[at] = true;
            for (const auto& o : offsets) {
                const int x = e.x + o[0], y = e.y + o[1];
                if (x < 0 || y < 0 || x >= n || y >= n || grid.IsBlocked(Grid::CellIndex{x, y, true}))
                    continue;
                const int g = cost[at] + (o[0] && o[1] ? 14 : 10);
                if (g < cost[x * n + y]) {
                    cost[x * n + y] = g;
                    open.push({g + H(x, y, gx, gy), x, y});
                }
            }
        }
        return false;
    }

private:
    struct Entry {
        int f, x, y;
        bool operator<(const Entry& o) const { return f > o.f; }
    };
    static int H(int x, int y, int gx, int gy) { return 10 * (std::abs(x - gx) + std::abs(y - gy)); }
    std::vector<int> cost = std::vector<int>(Grid::kCells * Grid::kCells);
    std::vector<bool> closed = std::vector<bool>(Grid::kCells * Grid::kCells);
    std::priority_queue<Entry> open;
};

// One round: searches per second.
template <class F>
double PerSecond(int count, F body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return count / spent.count();
}

}  // namespace

int main(int argc, char** argv) {
    const bench::Options options = bench::ParseOptions(argc, argv, 12, 0);
    const int boxes = options.count;
    auto root = std::make_shared<Entity>("root");
    auto grid = std::make_shared<Grid>();
    root->AddChild(grid);
    std::mt19937 random(5489);
    std::uniform_real_distribution<float> place(40, 470), extent(10, 40);
    for (int i = 0; i < boxes; ++i) {
        const float w = extent(random), h = extent(random);
        auto crate = std::make_shared<Crate>(math::Vector3(place(random), place(random), 0),
                                             math::Box3(-w, -h, 0, w, h, 20));
        root->AddChild(crate);
    }
    std::vector<std::pair<math::Vector3, math::Vector3>> pairs;
    for (int tries = 0; pairs.size() < 200 && tries < 1000000; ++tries) {
        const math::Vector3 a(place(random), place(random), 0), b(place(random), place(random), 0);
        if (grid->IsReachable(a) && grid->IsReachable(b))
            pairs.emplace_back(a, b);
    }
    grid->IsReachable(math::Vector3());  // leaves the cells marked for the searches alone

    if (pairs.empty()) {
        std::fprintf(stderr, "no reachable pairs among %d boxes\n", boxes);
        return 1;
    }

    int found = 0, plain_found = 0;
    const int n = int(pairs.size());
    PlainAStar astar;
    auto full_round = [&] {
        return PerSecond(n, [&] {
            for (const auto& p : pairs)
                found += grid->GetRoute(p.first, p.second, true) != nullptr;
        });
    };
    auto search_round = [&] {
        grid->IsReachable(math::Vector3());
        return PerSecond(n, [&] {
            for (const auto& p : pairs)
                grid->SearchMarked(grid->CellOf(p.first), grid->CellOf(p.second));
        });
    };
    auto plain_round = [&] {
        return PerSecond(n, [&] {
            for (const auto& p : pairs) {
                const Grid::CellIndex a = grid->CellOf(p.first), b = grid->CellOf(p.second);
                plain_found += astar.Find(*grid, a.x, a.y, b.x, b.y);
            }
        });
    };
    std::vector<double> fulls;  // the first is the warm-up's
    // Interleave's figures are times, so the rounds answer seconds per search.
    const bench::Medians m = bench::Interleave(
        options.rounds,
        [&] {
            fulls.push_back(1 / full_round());
            return 1 / search_round();
        },
        [&] { return 1 / plain_round(); });
    const double full = 1 / bench::Median(std::vector<double>(fulls.begin() + 1, fulls.end()));
    const double search = 1 / m.engine, plain = 1 / m.baseline;
    const int runs = options.rounds + 1;
    std::printf("route searches per second, default grid, %d boxes, %zu seeded pairs (medians of %d rounds in turn)\n",
                boxes, pairs.size(), options.rounds);
    std::printf("  plain A* (binary heap, same costs)   %9.0f /s\n", plain);
    std::printf("  grid search alone on marked cells    %9.0f /s   ratio %.2f (time against plain A*)\n", search,
                plain / search);
    std::printf("  GetRoute (clear, mark, search, walk) %9.0f /s   ratio %.2f\n", full, plain / full);
    std::printf("  (routes found: %d of %zu, plain A* %d)\n", found / runs, pairs.size(), plain_found / runs);
    const std::string what = std::to_string(boxes) + " boxes, " + std::to_string(n) + " route searches: ";
    bench::PrintFigure(what + "grid search vs plain A*", "µs", 1e6 / search, 1e6 / plain);
    bench::PrintFigure(what + "whole GetRoute query vs plain A*", "µs", 1e6 / full, 1e6 / plain);
    return 0;
}
