/*
 * Checks ClientFramework as a holder of shared service slots. Every getter is empty until its
 * setter runs, and a getter hands out one more owner of the stored pointer. A setter stores the
 * new value before the old one is released. Destroying the framework releases the slots in the
 * reverse of their member order. Release is seen through custom deleters that record names, so the
 * slot types need no real implementations.
 */
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "IClientScene.h"
#include "IFileSystem.h"
#include "ISoundSystem.h"
#include "ITimer.h"
#include "IVariables.h"
#include "IWindow.h"
#include "launcher/ClientFramework.h"

namespace {
// A slot value that records its release; the pointer itself stays null, so every slot type
// works, complete or not.
template <typename T>
std::shared_ptr<T> Tracked(std::vector<std::string>& released, const std::string& name) {
    // The deleter runs even though the pointer is null, because the shared_ptr was built with one.
    // `name` is copied into it, while `released` is captured by reference and must outlive every
    // pointer made here.
    return std::shared_ptr<T>(static_cast<T*>(nullptr),
                              [&released, name](T*) { released.push_back(name); });
}

// A do-nothing IVariables, enough to fill the slot with a real object. GetString returns a
// reference, so `text` is kept as a member to back it.
class Variables : public IVariables {
public:
    float GetFloat(const std::string&) override { return 0; }
    int GetInt(const std::string&) override { return 0; }
    bool GetBool(const std::string&) override { return false; }
    const std::string& GetString(const std::string&) override { return text; }
    void Set(const std::string&, const std::string&) override {}
    std::string text;
};
}  // namespace

TEST(ClientFrameworkTest, EmptySlotsGiveEmptyPointers) {
    ClientFramework r;
    EXPECT_FALSE(r.GetFileSystem());
    EXPECT_FALSE(r.GetResources());
    EXPECT_FALSE(r.GetTimer());
    EXPECT_FALSE(r.GetVariables());
    EXPECT_FALSE(r.GetBucket());
    EXPECT_FALSE(r.GetScene());
    EXPECT_FALSE(r.GetSoundSystem());
    EXPECT_FALSE(r.GetWindow());
    EXPECT_FALSE(r.GetLocalization());
    EXPECT_FALSE(r.GetRendererObjectManager());
}

TEST(ClientFrameworkTest, GetterSharesTheStoredService) {
    ClientFramework r;
    auto variables = std::make_shared<Variables>();
    r.SetVariables(variables);
    std::shared_ptr<IVariables> got = r.GetVariables();
    // The same object, not a copy: the slot shares ownership.
    EXPECT_EQ(got.get(), variables.get());
    EXPECT_EQ(variables.use_count(), 3);  // ours, the framework's and the getter's
}

TEST(ClientFrameworkTest, SetterStoresBeforeReleasingThePrevious) {
    ClientFramework r;
    std::vector<std::string> released;
    auto second = std::make_shared<Variables>();
    IVariables* seen_during_release = nullptr;
    // This deleter reads the slot while `first` is being destroyed, which shows whether the
    // replacement was already stored at that moment.
    std::shared_ptr<IVariables> first(new Variables(), [&](IVariables* v) {
        seen_during_release = r.GetVariables().get();
        released.push_back("first");
        delete v;
    });
    r.SetVariables(first);
    // Drops the test's own reference so the framework holds the last one; that makes
    // SetVariables(second) the call that releases `first`.
    first.reset();
    r.SetVariables(second);
    EXPECT_EQ(released, std::vector<std::string>{"first"});
    EXPECT_EQ(seen_during_release, second.get());

    // An empty pointer releases the service too (the engine empties the scene this way).
    r.SetScene(Tracked<IClientScene>(released, "scene"));
    r.SetScene(nullptr);
    EXPECT_EQ(released, (std::vector<std::string>{"first", "scene"}));
    EXPECT_FALSE(r.GetScene());
}

TEST(ClientFrameworkTest, ReleasesSlotsInReverseMemberOrder) {
    // Declared outside the block so it outlives the framework whose destructor fills it.
    std::vector<std::string> released;
    {
        ClientFramework r;
        // Filled in a scrambled order: the release order depends on the members only.
        r.SetTimer(Tracked<ITimer>(released, "timer"));
        r.SetScene(Tracked<IClientScene>(released, "scene"));
        r.SetRendererObjectManager(Tracked<IRendererObjectManager>(released, "objects"));
        r.SetVariables(Tracked<IVariables>(released, "variables"));
        r.SetFileSystem(Tracked<IFileSystem>(released, "files"));
        r.SetLocalization(Tracked<ILocalization>(released, "localization"));
        r.SetSoundSystem(Tracked<ISoundSystem>(released, "sound"));
        r.SetBucket(Tracked<IBucket>(released, "bucket"));
        r.SetWindow(Tracked<IWindow>(released, "window"));
        r.SetResources(Tracked<Manager<IResource>>(released, "resources"));
        EXPECT_TRUE(released.empty());
    }
    // The expected list is the member order read backwards: the last-declared slot, the renderer
    // object manager, goes first and the scene last, so reordering the members changes this test.
    EXPECT_EQ(released,
              (std::vector<std::string>{"objects", "localization", "bucket", "variables",
                                        "window", "timer", "resources", "sound", "files",
                                        "scene"}));
}
