// Cost of one frame of the entity tree (Animate, then RenderTree) over 10 000 entities whose
// world matrices all change every frame, as a flat list and as a tree 10 deep, against a plain
// loop over 10 000 matrices doing the same products in the same run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>
#include "bench/common/BenchSupport.h"
#include "core/Entity.h"

namespace {

constexpr int kEntities = 10000;
constexpr int kFrames = 200;
constexpr int kRuns = 5;  // the best run counts

float sink = 0;

// A renderable stand-in: its update hook does nothing, its render hook reads the world matrix
// as a drawing entity would.
class Drawn : public client::Entity {
public:
    Drawn() : Entity("Drawn#", math::Vector3(1, 2, 3)) {
        update_hook = [](float) {};
        render_hook = [this](IClientScene*) { sink += GetWorldMatrix().m[12]; };
    }
};

template <class Body>
double MicrosecondsPerFrame(Body body) {
    return bench::BestMicrosecondsPerFrame(kRuns, kFrames, body);
}

// depth 1: every entity a child of the root; depth 10: chains of ten below the root.
std::shared_ptr<client::Entity> Build(int depth, std::vector<int>& parents) {
    auto root = std::make_shared<Drawn>();
    std::vector<std::shared_ptr<client::Entity>> chain{root};
    parents.assign(kEntities, -1);
    std::vector<int> chain_index{-1};
    for (int i = 0; i < kEntities; ++i) {
        if (i % depth == 0) {
            chain.resize(1);
            chain_index.resize(1);
        }
        auto e = std::make_shared<Drawn>();
        chain.back()->AddChild(e);
        parents[i] = chain_index.back();
        chain.push_back(e);
        chain_index.push_back(i);
    }
    return root;
}

}  // namespace

int main() {
    std::printf("entity frame: Animate + RenderTree over %d entities, every world matrix changed\n",
                kEntities);
    for (int depth : {1, 10}) {
        std::vector<int> parents;
        auto root = Build(depth, parents);
        const double tree = MicrosecondsPerFrame([&](int frame) {
            root->SetPosition(math::Vector3(float(frame & 7), 0, 0));  // dirties every descendant
            root->Animate(0.016f);
            root->RenderTree(nullptr);
        });
        const double still = MicrosecondsPerFrame([&](int) {
            root->Animate(0.016f);
            root->RenderTree(nullptr);
        });

        // The baseline: the same local-times-parent products over plain arrays, parents first.
        std::vector<math::Matrix> local(kEntities), world(kEntities);
        math::Matrix root_world;
        for (auto& m : local)
            math::Matrix::Translation(m, 1, 2, 3);
        const double plain = MicrosecondsPerFrame([&](int frame) {
            math::Matrix::Translation(root_world, float(frame & 7), 0, 0);
            for (int i = 0; i < kEntities; ++i) {
                const math::Matrix& parent = parents[i] < 0 ? root_world : world[parents[i]];
                math::Matrix::Multiply(world[i], parent, local[i]);
                sink += world[i].m[12];
            }
        });
        std::printf("depth %2d: tree %8.1f us/frame, unchanged tree %8.1f us/frame, plain loop %8.1f "
                    "us/frame, ratio %.2f\n",
                    depth, tree, still, plain, tree / plain);
    }
    std::printf("(checksum %g)\n", double(sink));
    return 0;
}
