// A frame of updating and drawing a large tree allocates nothing: every allocation of the
// process is counted here, and the counter must stand still over whole frames.
#include <atomic>
#include <cstdlib>
#include <new>
#include "support/EntityTesting.h"
#include "support/CountingAllocator.h"


namespace {

using test::Make;
using test::Probe;

std::shared_ptr<Probe> Tree(int count, int depth) {
    auto root = Make<Probe>(Probe::Update | Probe::Render, "root");
    std::vector<std::shared_ptr<Probe>> chain{root};
    for (int i = 0; i < count; ++i) {
        auto e = Make<Probe>(Probe::Update | Probe::Render);
        chain[i % depth == 0 ? 0 : chain.size() - 1]->AddChild(e);
        if (i % depth == 0)
            chain.resize(1);
        chain.push_back(e);
    }
    return root;
}

TEST(EntityFrames, UpdatingAndDrawingAllocateNothing) {
    test::StartPython();
    test::World world;
    for (int depth : {1, 10}) {
        auto root = Tree(10000, depth);
        auto controller = std::make_shared<test::StepCounter>();
        root->AttachController(controller);
        controller->steps.reserve(64);
        for (int frame = 0; frame < 3; ++frame) {  // warm up the walk's reusable stacks
            root->Animate(0.01f);
            root->RenderTree(nullptr);
        }
        const long before = test::AllocationCount();
        for (int frame = 0; frame < 10; ++frame) {
            root->SetPosition(math::Vector3(float(frame), 0, 0));
            root->Animate(0.01f);
            root->RenderTree(nullptr);
        }
        EXPECT_EQ(test::AllocationCount() - before, 0) << "depth " << depth;
        EXPECT_EQ(root->updates, 13);
    }
}

}  // namespace
