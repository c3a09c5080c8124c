// The controller base: the delay before the first step, disabling and disposal.
#include "support/EntityTesting.h"
#include <tuple>
#include "core/Controller.h"

namespace {

using test::StepCounter;

TEST(Controller, TheFirstStepGetsOnlyTheTimeAfterTheDelay) {
    StepCounter c;
    c.delay = 0.25f;
    for (int i = 0; i < 5; ++i)
        c.Update(0.1f);
    ASSERT_EQ(c.steps.size(), 3u);
    EXPECT_NEAR(c.steps[0], 0.05f, 1e-6);
    EXPECT_FLOAT_EQ(c.steps[1], 0.1f);
    EXPECT_FLOAT_EQ(c.delay, 0);
}

TEST(Controller, ZeroStepsDisabledAndDisposedDoNothing) {
    StepCounter zero;
    zero.Update(0);
    EXPECT_TRUE(zero.steps.empty());

    StepCounter disabled;
    disabled.delay = 1;
    disabled.Disable();
    for (int i = 0; i < 4; ++i)
        disabled.Update(0.5f);
    EXPECT_FLOAT_EQ(disabled.delay, 1);
    disabled.Enable();
    disabled.Update(1.5f);
    EXPECT_EQ(disabled.steps, (std::vector<float>{0.5f}));

    StepCounter disposed;
    disposed.Dispose();
    disposed.Update(1);
    EXPECT_TRUE(disposed.steps.empty());
    EXPECT_TRUE(disposed.IsDisposed());
    EXPECT_FALSE(disposed.AttachWidget(nullptr));
    EXPECT_FLOAT_EQ(disposed.GetValue(), 0);
}

// An owner's walk over a range of its list: each controller in the range once, in order, and
// none outside it, for ranges shorter and longer than the walk's look-ahead.
TEST(Controller, UpdateEachStepsTheRangeOnceInOrder) {
    struct Logged : client::Controller {
        std::vector<int>* order;
        int id;
        Logged(std::vector<int>* o, int i) : order(o), id(i) {}
        void Step(float) override { order->push_back(id); }
    };
    for (const auto& [size, begin, end] : std::vector<std::tuple<int, int, int>>{
             {0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {5, 0, 5}, {9, 0, 9}, {9, 3, 9}, {9, 2, 7}, {9, 4, 4}}) {
        std::vector<int> order;
        client::ControllerList list;
        for (int i = 0; i < size; ++i)
            list.push_back(std::make_shared<Logged>(&order, i));
        client::Controller::UpdateEach(list, begin, end, 0.1f);
        std::vector<int> want;
        for (int i = begin; i < end; ++i)
            want.push_back(i);
        EXPECT_EQ(order, want) << size << " controllers, from " << begin << " to " << end;
    }
}

}  // namespace
