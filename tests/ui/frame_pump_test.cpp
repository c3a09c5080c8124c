// The frame loop pumps the native windows' events where it pumps the game window's, and only
// once their toolkit runs.
#include <gtest/gtest.h>
#include "support/SceneHost.h"
#include "support/FakeToolkit.h"

namespace {

TEST(NativeWindowPump, TheFramePumpsAfterTheWindowOnceTheToolkitRuns) {
    scene_test::Host host;
    auto fake = std::make_shared<FakeToolkit>();
    client::system::SetToolkit(fake);
    std::vector<int> seen_by_window;
    host.window->on_pump = [&] { seen_by_window.push_back(fake->pumps); };
    auto scene = std::make_shared<client::Scene>();
    std::string out;
    scene->Frame(out);
    EXPECT_EQ(0, fake->pumps);
    ASSERT_TRUE(client::system::StartToolkit());
    scene->Frame(out);
    scene->Frame(out);
    EXPECT_EQ(2, fake->pumps);
    EXPECT_EQ((std::vector<int>{0, 0, 1}), seen_by_window);
    client::system::SetToolkit(nullptr);
}

}  // namespace
