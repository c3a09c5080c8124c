// Cost of one frame of the entity tree (Animate, then RenderTree) over N entities (10 000
// unless told) whose world matrices all change every frame, as a flat list and as a tree 10
// deep, against a plain loop over N matrices doing the same products, in rounds taken in turn
// after all have warmed up; the figures are the medians of the rounds.
//   entity_bench [N] [frames=F] [rounds=R]   (F defaults to 2 000 000 / N, at least 5 and at most 200)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>
#include "bench/common/BenchSupport.h"
#include "core/Entity.h"

namespace {

int kEntities = 10000;
int kFrames = 200;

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
    return bench::MicrosecondsPerFrame(kFrames, body);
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

int main(int argc, char** argv) {
    const bench::Options options = bench::ParseOptions(argc, argv, 10000, 0);
    kEntities = options.count;
    kFrames = options.frames ? options.frames : std::clamp(2000000 / kEntities, 5, 200);
    std::printf("entity frame: Animate + RenderTree over %d entities, every world matrix changed, %d frames a "
                "round, medians of %d rounds in turn\n",
                kEntities, kFrames, options.rounds);
    for (int depth : {1, 10}) {
        std::vector<int> parents;
        auto root = Build(depth, parents);
        auto tree_frame = [&] {
            return MicrosecondsPerFrame([&](int frame) {
                root->SetPosition(math::Vector3(float(frame & 7), 0, 0));  // dirties every descendant
                root->Animate(0.016f);
                root->RenderTree(nullptr);
            });
        };
        auto still_frame = [&] {
            return MicrosecondsPerFrame([&](int) {
                root->Animate(0.016f);
                root->RenderTree(nullptr);
            });
        };

        // The baseline: the same local-times-parent products over plain arrays, parents first.
        std::vector<math::Matrix> local(kEntities), world(kEntities);
        math::Matrix root_world;
        for (auto& m : local)
            math::Matrix::Translation(m, 1, 2, 3);
        auto plain_frame = [&] {
            return MicrosecondsPerFrame([&](int frame) {
                math::Matrix::Translation(root_world, float(frame & 7), 0, 0);
                for (int i = 0; i < kEntities; ++i) {
                    const math::Matrix& parent = parents[i] < 0 ? root_world : world[parents[i]];
                    math::Matrix::Multiply(world[i], parent, local[i]);
                    sink += world[i].m[12];
                }
            });
        };
        std::vector<double> stills;  // the first is the warm-up's
        const bench::Medians m = bench::Interleave(
            options.rounds,
            [&] {
                stills.push_back(still_frame());
                return tree_frame();
            },
            plain_frame);
        const double tree = m.engine, plain = m.baseline;
        const double still = bench::Median(std::vector<double>(stills.begin() + 1, stills.end()));
        std::printf("depth %2d: tree %8.1f us/frame, unchanged tree %8.1f us/frame, plain loop %8.1f "
                    "us/frame, ratio %.2f\n",
                    depth, tree, still, plain, tree / plain);
        bench::PrintFigure(std::to_string(kEntities) + " entities " + (depth == 1 ? "in a flat list" : "in chains 10 deep") +
                               ", Animate + RenderTree vs plain matrix loop",
                           "µs", tree, plain);
    }
    std::printf("(checksum %g)\n", double(sink));
    return 0;
}
