// The scene with a recording renderer: construction, fade, the frame loop, the render pass
// order and its stages, statistics, the loading display, pausing, the desktop, and entity
// trees built from blocks.
//
// Sections:
//   fade, result and the window
//   the update
//   the render pass
//   statistics, loading and debugging
//   pausers and the desktop
//   allocations
//   entity trees from blocks
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include "core/Camera.h"
#include "core/Desktop.h"
#include "render/Helper.h"
#include "support/BlockWriter.h"
#include "support/SceneHost.h"
#include "support/DropDuringWalk.h"

namespace test {
long AllocationCount();  // support/CountingAllocator.h, in allocations.cpp
}

namespace bp = boost::python;
using client::Scene;
using namespace scene_test;

namespace {

// An entity that submits one quad of its material every frame.
struct QuadEntity : client::Entity {
    FakeSurface surface;
    explicit QuadEntity(const IMaterial* material) : surface(material) {
        render_hook = [this](IClientScene* scene) { scene->Draw(&surface, nullptr); };
    }
};

std::vector<std::string> Draws(const std::vector<std::string>& log) {
    std::vector<std::string> out;
    for (const std::string& line : log)
        if (line.rfind("draw", 0) == 0 || line == "begin" || line == "end") out.push_back(line);
    return out;
}

struct SceneTest : ::testing::Test {
    Host host;
    std::shared_ptr<Scene> scene = std::make_shared<Scene>();
    std::string result;

    // Makes the scene current with a camera that writes into the renderer's log.
    std::shared_ptr<FakeCamera> RecordCamera() {
        auto camera = std::make_shared<FakeCamera>();
        camera->log = &host.renderer.own_log;
        scene->SetCamera(camera);
        return camera;
    }
    bool Frame() { return scene->Frame(result); }
};

// --- fade, result and the window -----------------------------------------------------------------
TEST_F(SceneTest, ANewSceneIsOpeningUnpausedActiveAndHoldsNoPools) {
    EXPECT_FALSE(scene->IsPaused());
    EXPECT_TRUE(scene->IsActive());
    EXPECT_EQ(Scene::FadeState::Opening, scene->GetFadeState());
    EXPECT_EQ(0.0f, scene->GetFadeLevel());
    EXPECT_FALSE(scene->GetRenderLists().IsAllocated());
    const math::Light& light = scene->GetLight();
    EXPECT_FALSE(light.enabled);
    EXPECT_EQ(0, int(light.type));
    EXPECT_EQ(0u, light.diffuse.internal | light.specular.internal | light.ambient.internal);
    auto camera = std::dynamic_pointer_cast<client::Camera>(scene->GetCamera());
    ASSERT_TRUE(camera);
    EXPECT_EQ("DefaultCamera", camera->GetId());
    EXPECT_FLOAT_EQ(45.0f, camera->GetFov());
    EXPECT_TRUE(client::Entity::new_scene);
}

TEST_F(SceneTest, FadeInEndsOnTheThirdQuarterSecondAndFiresSceneOpenOnce) {
    bp::dict ns = Python("calls = []\ndef opened():\n    calls.append(1)\n");
    scene->SceneOpen += ns["opened"];
    scene->UpdateFade(0.25f);
    scene->UpdateFade(0.25f);
    EXPECT_EQ(Scene::FadeState::Opening, scene->GetFadeState());  // 1.0 is not above 1.0
    scene->UpdateFade(0.25f);
    EXPECT_EQ(Scene::FadeState::Open, scene->GetFadeState());
    scene->UpdateFade(0.25f);
    EXPECT_EQ(1.0f, scene->GetFadeLevel());
    EXPECT_EQ(1, bp::len(ns["calls"]));
}

TEST_F(SceneTest, WritingTheResultFadesOutAndDisposesTheScene) {
    scene->UpdateFade(0.25f);  // 0.5
    scene->SetResult("next");
    scene->UpdateFade(0.25f);  // 0.0 is not below 0
    EXPECT_FALSE(scene->HasFlag(client::Entity::Flags::Disposed));
    scene->UpdateFade(0.25f);
    EXPECT_TRUE(scene->HasFlag(client::Entity::Flags::Disposed));
}

TEST_F(SceneTest, TheMouseIsTheWindowsLessTheCameraOffset) {
    auto camera = RecordCamera();
    camera->offset = {100, 50};
    host.window->mouse = {300, 200};
    const math::Vector2 mouse = scene->GetMouse();
    EXPECT_FLOAT_EQ(200.0f, mouse.x);
    EXPECT_FLOAT_EQ(150.0f, mouse.y);
}

TEST_F(SceneTest, RunReturnsTheResultAfterTheFadeOut) {
    host.timer->dt = 0.25f;
    scene->SetResult("next");
    EXPECT_EQ("next", scene->Run());
    EXPECT_TRUE(scene->GetRenderLists().IsAllocated());
    EXPECT_EQ(2, host.timer->resets);  // once at the start, once after the new scene's first pass
}

TEST_F(SceneTest, AfterTheQuitMessageEveryRunReturnsAnEmptyTextAtOnce) {
    host.window->quit_at = 3;
    EXPECT_EQ("", scene->Run());
    EXPECT_EQ(3, host.window->pumps);
    EXPECT_TRUE(Scene::quit);
    EXPECT_EQ("", scene->Run());
    EXPECT_EQ(3, host.window->pumps);
}

TEST_F(SceneTest, AnInactiveWindowStopsTheSceneUnlessItIsToldNotTo) {
    scene->OnInput(8, 0);
    ASSERT_FALSE(scene->IsActive());
    Frame();
    EXPECT_EQ(0.0f, scene->time);
    scene->stopifnotactive = false;
    Frame();
    EXPECT_FLOAT_EQ(0.1f, scene->time);
    Frame();
    EXPECT_NE(0u, host.renderer.own_log.size());  // the second pass renders
}

// --- the update ----------------------------------------------------------------------------------
TEST_F(SceneTest, TheFirstPassRendersNothing) {
    Frame();
    EXPECT_TRUE(host.renderer.own_log.empty());
    EXPECT_TRUE(scene->HasRenderedFirstFrame());
    EXPECT_FALSE(client::Entity::new_scene);
    Frame();
    EXPECT_FALSE(host.renderer.own_log.empty());
}

TEST_F(SceneTest, APausedSceneKeepsItsTime) {
    scene->Pause();
    scene->Update(0.5f, 1.0f);
    EXPECT_EQ(0.0f, scene->time);
    EXPECT_FLOAT_EQ(1.0f, scene->GetFadeLevel());  // the fade runs on
    scene->Resume();
    scene->Update(0.5f, 2.0f);
    EXPECT_FLOAT_EQ(1.0f, scene->time);
}

// Disposed children leave the scene at its next update, told by Detach; one that comes
// disposed leaves too, and one undisposed before the update stays. The scene looks through its
// children only when one was marked, so each of these must mark it.
TEST_F(SceneTest, DisposedChildrenLeaveAtTheNextUpdate) {
    auto stays = std::make_shared<client::Entity>(), goes = std::make_shared<client::Entity>();
    scene->AddChild(stays);
    scene->AddChild(goes);
    scene->Update(0.1f, 1.0f);
    EXPECT_EQ(scene->GetChildren().size(), 2u);
    stays->SetFlag(client::Entity::Flags::Disposed, true);
    stays->SetFlag(client::Entity::Flags::Disposed, false);
    goes->SetFlag(client::Entity::Flags::Disposed, true);
    scene->Update(0.1f, 1.0f);
    ASSERT_EQ(scene->GetChildren().size(), 1u);
    EXPECT_EQ(scene->GetChildren().front(), stays);
    EXPECT_EQ(goes->GetParent(), nullptr);

    auto late = std::make_shared<client::Entity>();
    late->SetFlag(client::Entity::Flags::Disposed, true);
    scene->AddChild(late);
    scene->Update(0.1f, 1.0f);
    EXPECT_EQ(scene->GetChildren().size(), 1u);
    EXPECT_EQ(late->GetParent(), nullptr);
}

// The scene's own walk over its children holds each of them the same way: a child dropped by
// an earlier child's update still updates, and goes when the walk is over.
TEST_F(SceneTest, AChildDroppedDuringTheUpdateWalkLivesUntilTheWalkEnds) {
    test::DropDuringWalk children;
    children.AttachTo(*scene);
    scene->Update(0.1f, 1.0f);
    EXPECT_FALSE(children.gone_at_drop);
    EXPECT_EQ(children.dropped_updates, 1);
    EXPECT_TRUE(children.gone);
}

// --- the render pass -----------------------------------------------------------------------------
TEST_F(SceneTest, TheRenderPassDrawsItsStagesInOrder) {
    RecordCamera();
    FakeMaterial background("background"), solid("solid"), alpha("alpha", IMaterial::Alpha),
        over("over"), widget("widget"), underlay("underlay");
    scene->SetBackground(std::shared_ptr<const IMaterial>(&background, [](const IMaterial*) {}));
    scene->background_overlay = std::shared_ptr<const IMaterial>(&underlay, [](const IMaterial*) {});
    auto bg_entity = std::make_shared<QuadEntity>(&background);
    auto a = std::make_shared<QuadEntity>(&alpha);
    auto s = std::make_shared<QuadEntity>(&solid);
    auto o = std::make_shared<QuadEntity>(&over);
    o->surface.overlay = true;
    for (auto& e : {a, s, o}) scene->AddChild(e);
    scene->AddChild(bg_entity);
    scene->AddToBackground(bg_entity);
    auto desktop = std::make_shared<client::Desktop>();
    auto button = std::make_shared<client::Widget>("button", math::Vector2(10, 10), 32, 32, 0,
                                                   math::Vector2(1, 1), math::Color(0xFFFFFFFF),
                                                   "", nullptr);
    button->SetImage(std::shared_ptr<IMaterial>(&widget, [](IMaterial*) {}));
    desktop->AddChild(button);
    scene->ui = desktop;

    Frame();
    host.renderer.own_log.clear();
    Frame();
    const std::vector<std::string> expected = {
        "begin",      "draw background", "draw background", "draw underlay", "draw solid",
        "draw alpha", "draw widget",     "draw over",       "draw ",          "end"};
    EXPECT_EQ(expected, Draws(host.renderer.own_log));

    // The camera modes around them.
    std::vector<std::string> log = host.renderer.own_log;
    auto at = [&](const std::string& line, std::size_t from = 0) {
        return std::find(log.begin() + from, log.end(), line) - log.begin();
    };
    const std::size_t solid_at = at("draw solid");
    EXPECT_EQ("camera apply 1 3", log[solid_at - 1]);
    const std::size_t widget_at = at("draw widget");
    EXPECT_EQ("camera apply 2 3", log[widget_at - 1]);
    EXPECT_EQ("camera apply 1 3", log[at("draw over") - 1]);
    EXPECT_EQ("camera apply 2 0", log[at("draw over") + 1]);
    // A widget's material loses its depth test for good.
    EXPECT_EQ(0, widget.depth_func);
}

TEST_F(SceneTest, WithoutABackgroundMaterialTheBackgroundStageIsSkipped) {
    // The same frame with and without a background material: the background entity is drawn
    // only with one, while the rest of the frame is drawn either way.
    for (const bool with_material : {false, true}) {
        SCOPED_TRACE(with_material ? "with a background material" : "without one");
        host.renderer.own_log.clear();
        auto scene = std::make_shared<Scene>();
        auto camera = std::make_shared<FakeCamera>();
        camera->log = &host.renderer.own_log;
        scene->SetCamera(camera);
        FakeMaterial background("background"), m("bg-entity"), solid("solid");
        if (with_material)
            scene->SetBackground(
                std::shared_ptr<const IMaterial>(&background, [](const IMaterial*) {}));
        auto e = std::make_shared<QuadEntity>(&m);
        auto s = std::make_shared<QuadEntity>(&solid);
        scene->AddChild(e);
        scene->AddChild(s);
        scene->AddToBackground(e);
        std::string out;
        scene->Frame(out);
        scene->Frame(out);
        const std::vector<std::string> draws = Draws(host.renderer.own_log);
        auto drawn = [&](const char* line) {
            return std::count(draws.begin(), draws.end(), std::string(line));
        };
        EXPECT_GE(drawn("draw solid"), 1) << "the frame draws its other stages";
        EXPECT_EQ(with_material ? 1 : 0, drawn("draw bg-entity"));
        EXPECT_EQ(with_material ? 1 : 0, drawn("draw background"));
    }
}

TEST_F(SceneTest, TheBackgroundTilesItsTextureAtOneTexelPerPixel) {
    RecordCamera();
    FakeMaterial background("background"), piece_material("piece");
    piece_material.w = 128;
    piece_material.h = 64;
    scene->SetBackground(std::shared_ptr<const IMaterial>(&background, [](const IMaterial*) {}));
    scene->AddBackgroundPiece({10, 20, 74, 52}, {0, 0, 32, 16},
                              std::shared_ptr<const IMaterial>(&piece_material, [](const IMaterial*) {}));
    scene->background_color = math::Color(0xFF102030);
    scene->DrawBackground(&host.renderer);
    ASSERT_EQ(2u, host.renderer.drawn.size());
    auto max_uv = [](const RecordingRenderer::Drawn& d) {
        float u = 0, v = 0;
        for (const vertex_t& x : d.vertices) u = std::max(u, x.uv0.x), v = std::max(v, x.uv0.y);
        return std::make_pair(u, v);
    };
    EXPECT_EQ(std::make_pair(16.0f, 12.0f), max_uv(host.renderer.drawn[0]));
    EXPECT_EQ(0xFF102030u, host.renderer.drawn[0].vertices[0].colour);
    EXPECT_EQ(std::make_pair(0.25f, 0.25f), max_uv(host.renderer.drawn[1]));
    EXPECT_FLOAT_EQ(0.99f, host.renderer.drawn[1].vertices[0].position.z);
    EXPECT_FLOAT_EQ(74.0f, host.renderer.drawn[1].vertices[1].position.x);
}

TEST_F(SceneTest, TheFadeQuadDarkensByWhatIsLeftOfTheFade) {
    RecordCamera();
    scene->UpdateFade(0.125f);  // level 0.25
    scene->DrawFade(&host.renderer);
    ASSERT_EQ(1u, host.renderer.drawn.size());
    EXPECT_EQ(math::Color(0.0f, 0.0f, 0.0f, 0.75f).internal,
              host.renderer.drawn[0].vertices[0].colour);
    EXPECT_EQ("", host.renderer.drawn[0].material);
    scene->UpdateFade(1.0f);  // open
    scene->UpdateFade(1.0f);
    scene->DrawFade(&host.renderer);
    EXPECT_EQ(1u, host.renderer.drawn.size());
}

// --- statistics, loading and debugging -----------------------------------------------------------
TEST_F(SceneTest, StatisticsLinesAndColour) {
    auto overlay = std::make_shared<RecordingOverlay>();
    host.renderer.info.vram_bytes = 3145728;
    host.renderer.info.triangle_count = 12;
    host.renderer.info.draw_count = 3;
    scene->time = 125.9f;
    struct Case {
        float fps;
        math::Color colour;
    } cases[] = {{29.9f, math::Color(1.0f, 1.0f, 0.0f, 1.0f)}, {30.0f, math::Color(0.0f, 1.0f, 0.0f, 1.0f)}};
    for (const Case& c : cases) {
        overlay->texts.clear();
        host.timer->frames_per_second = c.fps;
        scene->DrawStatistics(overlay.get(), &host.renderer);
        ASSERT_EQ(2u, overlay->texts.size());
        const std::string& text = overlay->texts[1].text;
        EXPECT_NE(std::string::npos, text.find("vram: 3.0mb\n")) << text;
        EXPECT_NE(std::string::npos, text.find("time: 02:05\n")) << text;
        EXPECT_NE(std::string::npos, text.find("tris: 12\ndraws: 3\n")) << text;
        EXPECT_EQ(0u, text.find("fps: ")) << text;
        EXPECT_EQ(math::Color(0.0f, 0.0f, 0.0f, 1.0f), overlay->texts[0].colour);
        EXPECT_EQ(c.colour, overlay->texts[1].colour) << c.fps;
        EXPECT_FLOAT_EQ(1024 - 99, overlay->texts[0].at.GetTranslation().x);
        EXPECT_FLOAT_EQ(10, overlay->texts[1].at.GetTranslation().y);
        EXPECT_EQ("system", overlay->texts[1].font);
    }
}

TEST_F(SceneTest, TheLoadingDisplayStepsThroughSixteenCellsBeforeTheFirstFrame) {
    auto overlay = std::make_shared<RecordingOverlay>();
    scene->text_overlay = overlay;
    FakeMaterial grid("loading");
    grid.w = grid.h = 512;
    scene->loadingdisplay = std::shared_ptr<const IMaterial>(&grid, [](const IMaterial*) {});
    for (int i = 0; i < 17; ++i) scene->NotifyLoading();
    ASSERT_EQ(17u, overlay->images.size());
    const math::Box2& rect = overlay->images[0].rect;
    EXPECT_EQ(math::Box2(448, 448, 576, 576).min, rect.min);
    EXPECT_EQ(math::Box2(448, 448, 576, 576).max, rect.max);
    EXPECT_FLOAT_EQ(0.25f, overlay->images[5].uv.min.x);   // cell 5: column 1, row 1
    EXPECT_FLOAT_EQ(0.25f, overlay->images[5].uv.min.y);
    EXPECT_FLOAT_EQ(0.0f, overlay->images[16].uv.min.x);   // the 17th shows cell 0 again
    EXPECT_FLOAT_EQ(0.0f, overlay->images[16].uv.min.y);
    EXPECT_EQ(17, overlay->renders);

    Frame();
    scene->NotifyLoading();
    EXPECT_EQ(17u, overlay->images.size());
}

TEST_F(SceneTest, EntriesThatLeaveTheCameraFrameReapplyTheCurrentScenesCamera) {
    auto camera = RecordCamera();
    host.framework.scene = scene;
    camera->mode = 1;
    client::RenderSurface entry;
    struct Case {
        int flags;
        std::vector<std::string> log;
    } cases[] = {
        {0, {"draw "}},
        {client::RenderLists::NoScissor, {"camera apply 1 2", "draw ", "camera apply 1 3"}},
        {client::RenderLists::NoCamFrame, {"camera apply 1 0", "draw ", "camera apply 1 3"}},
    };
    for (const Case& c : cases) {
        host.renderer.own_log.clear();
        entry.flags = c.flags;
        scene->DrawEntry(&entry, &host.renderer);
        EXPECT_EQ(c.log, host.renderer.own_log) << c.flags;
    }
}

// An entity that draws a line with the debug helper.
struct DebugEntity : client::Entity {
    DebugEntity() {
        debug_hook = [](IHelper* h) { h->Line({0, 0, 0}, {1, 1, 1}, math::Color(), nullptr); };
    }
};

TEST_F(SceneTest, TheDebugHelperIsFilledOnlyWithTheDebugVariable) {
    scene->AddChild(std::make_shared<DebugEntity>());
    auto used = [&] { return dynamic_cast<client::Helper*>(scene->GetDebugHelper())->GetUsed(); };
    host.variables->Set("debug", "1");
    Frame();
    EXPECT_EQ(2, used());
    host.variables->Set("debug", "0");
    Frame();
    EXPECT_EQ(0, used());
}

TEST_F(SceneTest, AScreenshotRequestIsTakenOnceAfterTheRender) {
    client::Process().screenshot_request = true;
    Frame();
    EXPECT_EQ(1, host.renderer.screenshots);
    EXPECT_FALSE(client::Process().screenshot_request);
    Frame();
    EXPECT_EQ(1, host.renderer.screenshots);
}

// --- pausers and the desktop ---------------------------------------------------------------------
TEST_F(SceneTest, PausersNestAndCountDownTheSceneTheyCountedUp) {
    host.framework.scene = scene;
    auto first = std::make_unique<client::Pauser>();
    auto second = std::make_unique<client::Pauser>();
    EXPECT_TRUE(scene->IsPaused());
    host.framework.scene = std::make_shared<Scene>();
    first.reset();
    EXPECT_TRUE(scene->IsPaused());
    second.reset();
    EXPECT_FALSE(scene->IsPaused());
    host.framework.scene.reset();
    client::Pauser nothing;  // no current scene: changes nothing
}

TEST_F(SceneTest, TheDesktopIsAsBigAsTheCurrentScenesCamera) {
    client::Desktop desktop;
    EXPECT_EQ("desktop", desktop.GetId());
    EXPECT_EQ("Desktop", desktop.GetClassName());
    EXPECT_EQ(512, desktop.GetWidth());
    EXPECT_EQ(512, desktop.GetHeight());
    host.framework.scene = scene;
    EXPECT_EQ(1024, desktop.GetWidth());
    EXPECT_EQ(768, desktop.GetHeight());
}

// --- allocations ---------------------------------------------------------------------------------
TEST_F(SceneTest, ASteadyFrameAllocatesNothing) {
    // Counted below: the C++ heap only. Python objects are not made in a plain frame.
    std::vector<FakeMaterial> materials(20);
    for (int i = 0; i < 200; ++i)
        scene->AddChild(std::make_shared<QuadEntity>(&materials[i / 10]));
    host.renderer.record = false;
    for (int i = 0; i < 5; ++i) Frame();
    const long before = test::AllocationCount();
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(before, test::AllocationCount());
    EXPECT_EQ(20, scene->GetRenderLists().Count(1));  // runs of ten merged
    EXPECT_GE(host.renderer.draws, 20);
}

// An entity that submits a hundred thousand quads a frame: 60 000 indexed quads of one material
// (four vertices, six indices) and then 40 000 translucent six-vertex quads of another.
struct CrowdEntity : client::Entity {
    FakeSurface indexed, listed;
    explicit CrowdEntity(const IMaterial* a, const IMaterial* b) : indexed(a), listed(b, 6, false) {
        listed.colour = 0x80FFFFFF;
        render_hook = [this](IClientScene* scene) {
            for (int i = 0; i < 60000; ++i) scene->Draw(&indexed, nullptr);
            for (int i = 0; i < 40000; ++i) scene->Draw(&listed, nullptr);
        };
    }
};

TEST_F(SceneTest, AFrameOfAHundredThousandQuadsReachesTheRendererWholeAndThenAllocatesNothing) {
    FakeMaterial a("a"), b("b");
    scene->AddChild(std::make_shared<CrowdEntity>(&a, &b));
    host.renderer.record = false;
    host.timer->dt = 1.0f;  // the fade-in is over after the first update: no fade quad
    Frame();  // collects; the first pass renders nothing
    Frame();
    EXPECT_EQ(200000, host.renderer.frame_triangles);
    EXPECT_LE(host.renderer.largest_vertices, 16384);
    EXPECT_LE(host.renderer.largest_indices, 32768);
    Frame();  // both halves of the pools have grown
    const long before = test::AllocationCount();
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(before, test::AllocationCount());
    EXPECT_EQ(200000, host.renderer.frame_triangles);
}

// An entity that counts its scene's updates and runs `at` at each, with their number.
struct EveryUpdate : client::Entity {
    std::function<void(int)> at;
    int updates = 0;
    explicit EveryUpdate(std::function<void(int)> at) : at(std::move(at)) {
        update_hook = [this](float) { this->at(++updates); };
    }
};

// A scene of a crowd that ends its run at its fourth update (both halves of its pools have grown
// past their first size by then), running `at` at each update.
std::shared_ptr<Scene> CrowdScene(const IMaterial* a, const IMaterial* b, std::function<void(int)> at) {
    auto made = std::make_shared<Scene>();
    made->AddChild(std::make_shared<CrowdEntity>(a, b));
    made->AddChild(std::make_shared<EveryUpdate>([made = made.get(), at](int update) {
        at(update);
        if (update == 4) made->SetResult("done");
    }));
    return made;
}

// A run gives back the pools of the other scenes whose runs have ended, and only theirs: the
// running scene keeps its own, and so does a scene whose run a nested run interrupts. Pools that
// a crowd grew show that they were kept: given back, they are allocated afresh at their first
// size when their scene runs again.
TEST_F(SceneTest, ARunGivesBackThePoolsOfTheOtherEndedScenesOnly) {
    FakeMaterial a("a"), b("b");
    host.renderer.record = false;
    host.timer->dt = 0.25f;
    const auto grown = [](Scene& s) {
        return s.GetRenderLists().IsAllocated() &&
               s.GetRenderLists().CurrentVertexCapacity() > client::RenderLists::PoolBytes;
    };

    const auto ended = CrowdScene(&a, &b, [](int) {});
    ASSERT_EQ("done", ended->Run());
    ASSERT_TRUE(grown(*ended)) << "the crowd grows the pools";

    // The outer scene runs the inner one to its end from its third update, its pools grown.
    const auto inner = CrowdScene(&a, &b, [](int) {});
    std::shared_ptr<Scene> outer;
    bool nested = false;
    outer = CrowdScene(&a, &b, [&](int update) {
        if (update == 1) {
            EXPECT_FALSE(ended->GetRenderLists().IsAllocated()) << "a run gave back an ended scene's pools";
        }
        if (update != 3) return;
        ASSERT_TRUE(grown(*outer));
        EXPECT_EQ("done", inner->Run());
        nested = true;
        EXPECT_TRUE(grown(*outer)) << "a nested run left the pools of the scene it interrupted";
    });
    ASSERT_EQ("done", outer->Run());
    ASSERT_TRUE(nested);
    ASSERT_TRUE(grown(*outer));

    // Run again, the outer scene finds at its first frame's pump the half it collected into last
    // (the frame that ended its run stopped between the halves' two exchanges).
    outer->SetFlag(client::Entity::Flags::Disposed, false);
    int pumps = 0;
    host.window->on_pump = [&] {
        if (pumps++ != 0) return;
        EXPECT_TRUE(grown(*outer)) << "a run left the running scene its own pools";
        EXPECT_FALSE(inner->GetRenderLists().IsAllocated()) << "a run gave back the pools of a nested run's scene once it ended";
    };
    outer->Run();
    host.window->on_pump = nullptr;
    EXPECT_GT(pumps, 0) << "the scene run again pumped the window";
}

// --- entity trees from blocks --------------------------------------------------------------------

// An entity's block: its class and module as texts ending in a zero byte, then its children.
test::Block EntityBlock(const std::string& tag, const std::string& module, const std::string& cls,
                        std::vector<test::Block> children = {}) {
    children.insert(children.begin(), {test::Text("NAME", cls + '\0'), test::Text("PACK", module + '\0')});
    return test::Node(tag, children);
}

TEST_F(SceneTest, LoadEntitiesBuildsTheTreeChildrenFirst) {
    Python(
        "import sys, types, core\n"
        "m = types.ModuleType('blocks')\n"
        "order = []\n"
        "class Thing(core.Object):\n"
        "    def __init__(self):\n"
        "        core.Object.__init__(self)\n"
        "        order.append(self)\n"
        "m.Thing = Thing\n"
        "m.Nothing = lambda: None\n"
        "class Plain: pass\n"
        "m.Plain = Plain\n"
        "m.order = order\n"
        "sys.modules['blocks'] = m\n");
    shared::BlockFile::Block root = EntityBlock("ROOT", "", "", {
        EntityBlock("CHLD", "blocks", "Thing", {EntityBlock("CHLD", "blocks", "Thing"), EntityBlock("CHLD", "blocks", "Thing")}),
        EntityBlock("CHLD", "blocks", "Nothing"),
        EntityBlock("CHLD", "blocks", "Plain"),
        EntityBlock("CHLD", "nosuchmodule", "Thing"),
        EntityBlock("CHLD", "blocks", "Thing"),
    }).Read();
    scene->LoadEntities(root, scene.get());
    ASSERT_EQ(2u, scene->GetChildren().size());
    EXPECT_EQ(2u, scene->GetChildren().front()->GetChildren().size());
    EXPECT_TRUE(host.framework.Logged(2, "Unable to create object blocks.Plain"));
    int unable = 0;
    for (const auto& line : host.framework.lines)
        unable += line.text.find("Unable to create") != std::string::npos;
    EXPECT_EQ(1, unable);  // None makes nothing and says nothing
    EXPECT_TRUE(host.framework.Logged(2, "No module named 'nosuchmodule'"));
    EXPECT_FALSE(PyErr_Occurred());
}

}  // namespace
