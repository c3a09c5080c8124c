// The controller base: the delay before the first step, disabling and disposal.
#include "support/EntityTesting.h"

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

}  // namespace
