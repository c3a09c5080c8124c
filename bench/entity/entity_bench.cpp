// Cost of one frame of the entity tree (Animate, then RenderTree) over N entities whose world
// matrices all change every frame, and of the same frame over the tree left unchanged, as a flat
// list, as chains 10 deep and as one chain N deep, against a plain loop over N matrices doing the
// products of the changed frame, in rounds taken in turn after all have warmed up; the figures
// are the medians of the rounds. Without a count, 1 000, 10 000 and 100 000 are measured in turn
// and each shape's cost an entity at the largest count is given over its cost at the smallest.
// Beside them, each walk of the unchanged frame alone (Animate, then RenderTree), and the reads
// of the unchanged frame alone: a loop over the same entities in walk
// order that reads one byte of each cache line the update and render walks read of an entity
// (Entity::HotSpans), asking for the lines twelve entities ahead, and does nothing else. It shows
// what the entities' layout alone costs at scale (the walks, which skip some of those lines, can
// take a little less).
// Then the children of one parent leaving it in a scattered order, one Detach each, against a
// plain list whose entries are erased through kept positions, at the smallest and largest
// count: each child's leaving costs the same however many siblings it has.
//   entity_bench [N] [frames=F] [rounds=R] [only=flat,chains,chain,leave]
//   (F defaults to 2 000 000 / N, at least 5 and at most 200)
#include <algorithm>
#include <chrono>
#include <list>
#include <random>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "bench/common/BenchSupport.h"
#include "core/Entity.h"

namespace {

float sink = 0;

// A renderable stand-in: its update hook does nothing, its render hook reads the world matrix
// and colour as a drawing entity would.
class Drawn : public client::Entity {
public:
    Drawn() : Entity("Drawn#", math::Vector3(1, 2, 3)) {
        update_hook = [](float) {};
        render_hook = [this](IClientScene*) { sink += GetWorldMatrix().m[12] + float(GetWorldColor().internal & 1); };
    }
};

struct Shape {
    const char* part;  // its name for only=
    const char* what;  // its words in the figures
    int depth;         // 0: one chain as deep as the count
};
const Shape kShapes[] = {{"flat", "in a flat list", 1}, {"chains", "in chains 10 deep", 10}, {"chain", "in one chain", 0}};

// Chains of `depth` below the root; parents[i] is the index of entity i's parent, -1 for the root.
std::shared_ptr<client::Entity> Build(int count, int depth, std::vector<int>& parents) {
    auto root = std::make_shared<Drawn>();
    std::vector<std::shared_ptr<client::Entity>> chain{root};
    parents.assign(count, -1);
    std::vector<int> chain_index{-1};
    for (int i = 0; i < count; ++i) {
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

struct Costs {
    double tree = 0, still = 0, plain = 0, reads = 0;  // µs a frame
    double update = 0, render = 0;                     // the unchanged frame's walks alone
};

// The root and every entity below it, parents first, in the order of the children lists.
std::vector<const client::Entity*> WalkOrder(client::Entity& root) {
    std::vector<const client::Entity*> order{&root};
    for (auto it = root.DepthBegin(), end = root.DepthEnd(); it != end; ++it)
        order.push_back(it->get());
    return order;
}

// One pass over the entities reading a byte of every line of the given runs of each.
unsigned ReadsPass(const std::vector<const client::Entity*>& order, const client::Entity::Spans& spans) {
    constexpr std::size_t kAhead = 12;
    unsigned sum = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i + kAhead < order.size()) {
            const char* ahead = reinterpret_cast<const char*>(order[i + kAhead]);
            for (const client::Entity::Span& span : spans)
                client::PrefetchBytes(ahead + span.first, span.size);
        }
        const char* bytes = reinterpret_cast<const char*>(order[i]);
        for (const client::Entity::Span& span : spans)
            for (int at = 0; at < span.size; at += 64)
                sum += static_cast<unsigned char>(bytes[span.first + at]);
    }
    return sum;
}

Costs Measure(int count, int depth, int frames, int rounds) {
    std::vector<int> parents;
    auto root = Build(count, depth, parents);
    auto tree_frame = [&] {
        return bench::MicrosecondsPerFrame(frames, [&](int frame) {
            root->SetPosition(math::Vector3(float(frame & 7), 0, 0));  // dirties every descendant
            root->Animate(0.016f);
            root->RenderTree(nullptr);
        });
    };
    auto still_frame = [&] {
        return bench::MicrosecondsPerFrame(frames, [&](int) {
            root->Animate(0.016f);
            root->RenderTree(nullptr);
        });
    };
    auto update_frame = [&] { return bench::MicrosecondsPerFrame(frames, [&](int) { root->Animate(0.016f); }); };
    auto render_frame = [&] { return bench::MicrosecondsPerFrame(frames, [&](int) { root->RenderTree(nullptr); }); };
    // The baseline: the same local-times-parent products over plain arrays, parents first.
    std::vector<math::Matrix> local(count), world(count);
    math::Matrix root_world;
    for (auto& m : local)
        math::Matrix::Translation(m, 1, 2, 3);
    auto plain_frame = [&] {
        return bench::MicrosecondsPerFrame(frames, [&](int frame) {
            math::Matrix::Translation(root_world, float(frame & 7), 0, 0);
            for (int i = 0; i < count; ++i) {
                const math::Matrix& parent = parents[i] < 0 ? root_world : world[parents[i]];
                math::Matrix::Multiply(world[i], parent, local[i]);
                sink += world[i].m[12];
            }
        });
    };
    // The runs each walk reads of an unchanged tree, taken once the frames above have run.
    still_frame();
    const std::vector<const client::Entity*> order = WalkOrder(*root);
    const client::Entity::Spans update_spans = root->HotSpans(client::Entity::Walk::Update);
    const client::Entity::Spans render_spans = root->HotSpans(client::Entity::Walk::Render);
    auto reads_frame = [&] {
        return bench::MicrosecondsPerFrame(frames, [&](int) {
            sink += float(ReadsPass(order, update_spans) + ReadsPass(order, render_spans));
        });
    };
    tree_frame();
    still_frame();
    plain_frame();
    reads_frame();
    update_frame();
    render_frame();
    std::vector<double> trees, stills, plains, reads_alone, updates, renders;
    for (int round = 0; round < rounds; ++round) {
        trees.push_back(tree_frame());
        stills.push_back(still_frame());
        plains.push_back(plain_frame());
        reads_alone.push_back(reads_frame());
        updates.push_back(update_frame());
        renders.push_back(render_frame());
    }
    return {bench::Median(trees),       bench::Median(stills),  bench::Median(plains),
            bench::Median(reads_alone), bench::Median(updates), bench::Median(renders)};
}

// The children of one parent, each with the hooks of a drawn entity, leave it one Detach each
// in a scattered order: µs a child, the medians of the rounds, against erasing the entries of a
// plain list of as many through positions kept on the side, in the same order.
struct Leaving {
    double engine = 0, plain = 0;
};
Leaving MeasureLeaving(int count, int rounds) {
    std::vector<int> order(count);
    for (int i = 0; i < count; ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    auto microseconds_a_child = [&](auto body) {
        const auto start = std::chrono::steady_clock::now();
        body();
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / count;
    };
    std::vector<double> engine, plain;
    for (int round = 0; round <= rounds; ++round) {  // the first round warms up
        auto parent = std::make_shared<Drawn>();
        std::vector<std::shared_ptr<client::Entity>> kids;
        for (int i = 0; i < count; ++i) {
            kids.push_back(std::make_shared<Drawn>());
            parent->AddChild(kids.back());
        }
        const double e = microseconds_a_child([&] {
            for (int i : order)
                kids[i]->Detach();
        });
        std::list<client::Entity*> list;
        std::vector<std::list<client::Entity*>::iterator> places;
        for (int i = 0; i < count; ++i)
            places.push_back(list.insert(list.end(), kids[i].get()));
        const double p = microseconds_a_child([&] {
            for (int i : order)
                list.erase(places[i]);
        });
        sink += float(parent->GetChildren().size() + list.size());
        if (round) {
            engine.push_back(e);
            plain.push_back(p);
        }
    }
    return {bench::Median(engine), bench::Median(plain)};
}

}  // namespace

int main(int argc, char** argv) {
    const bench::Options options = bench::ParseOptions(argc, argv, 0, 0);
    std::vector<int> counts{options.count};
    if (!options.count)
        counts = {1000, 10000, 100000};
    std::map<std::string, std::vector<Costs>> per_entity;  // ns an entity, by shape, in count order
    for (int count : counts) {
        const int frames = options.frames ? options.frames : std::clamp(2000000 / count, 5, 200);
        std::printf("entity frame: Animate + RenderTree over %d entities, every world matrix changed or none, "
                    "%d frames a round, medians of %d rounds in turn\n",
                    count, frames, options.rounds);
        for (const Shape& shape : kShapes) {
            if (!options.Runs(shape.part))
                continue;
            const Costs c = Measure(count, shape.depth ? shape.depth : count, frames, options.rounds);
            const double n = count;
            per_entity[shape.part].push_back({c.tree * 1000 / n, c.still * 1000 / n, c.plain * 1000 / n,
                                              c.reads * 1000 / n, c.update * 1000 / n, c.render * 1000 / n});
            std::printf("%-18s tree %9.1f us/frame (%6.1f ns an entity), unchanged %9.1f us (%6.1f ns), "
                        "plain loop %8.1f us (%5.1f ns); ratios %.2f, unchanged %.2f\n",
                        shape.what, c.tree, c.tree * 1000 / n, c.still, c.still * 1000 / n, c.plain,
                        c.plain * 1000 / n, c.tree / c.plain, c.still / c.plain);
            std::printf("%-18s the unchanged frame's update walk alone %9.1f us (%5.1f ns an entity), "
                        "render walk alone %9.1f us (%5.1f ns)\n",
                        "", c.update, c.update * 1000 / n, c.render, c.render * 1000 / n);
            std::printf("%-18s the unchanged frame's reads alone %9.1f us (%5.1f ns an entity): "
                        "%.2f times the plain loop; the unchanged frame is %.2f times it\n",
                        "", c.reads, c.reads * 1000 / n, c.reads / c.plain, c.still / c.reads);
            const std::string what = std::to_string(count) + " entities " + shape.what;
            bench::PrintFigure(what + ", Animate + RenderTree vs plain matrix loop", "µs", c.tree, c.plain);
            bench::PrintFigure(what + ", unchanged, Animate + RenderTree vs plain matrix loop", "µs", c.still,
                               c.plain);
        }
    }
    if (counts.size() > 1) {
        for (const Shape& shape : kShapes) {
            auto found = per_entity.find(shape.part);
            if (found == per_entity.end())
                continue;
            const Costs& first = found->second.front();
            const Costs& last = found->second.back();
            std::printf("%-18s cost an entity at %d over %d: tree %.2f, unchanged %.2f (its update walk %.2f, "
                        "render walk %.2f; plain loop %.2f, reads alone %.2f)\n",
                        shape.what, counts.back(), counts.front(), last.tree / first.tree,
                        last.still / first.still, last.update / first.update, last.render / first.render,
                        last.plain / first.plain, last.reads / first.reads);
        }
    }
    if (options.Runs("leave")) {
        std::printf("children leaving their parent one Detach each, in a scattered order, medians of %d rounds\n",
                    options.rounds);
        std::vector<Leaving> costs;
        for (int count : {counts.front(), counts.back()}) {
            costs.push_back(MeasureLeaving(count, options.rounds));
            std::printf("%7d children: %8.3f us a child; plain list erase %8.3f us; ratio %.2f\n", count,
                        costs.back().engine, costs.back().plain, costs.back().engine / costs.back().plain);
            bench::PrintFigure(std::to_string(count) + " children leaving their parent, a Detach each vs a plain list erase",
                               "µs", costs.back().engine, costs.back().plain);
            if (counts.size() == 1)
                break;
        }
        // A plain list's erase costs more a child at scale too (its entries fall out of the
        // caches), so the ratios to it are what shows whether a child's leaving grows.
        if (costs.size() == 2)
            std::printf("ratio to the plain erase at %d over at %d: %.2f\n", counts.back(), counts.front(),
                        (costs.back().engine / costs.back().plain) / (costs.front().engine / costs.front().plain));
    }
    std::printf("(checksum %g)\n", double(sink));
    return 0;
}
