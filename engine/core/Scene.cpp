// The scene: fade, pause and result, the frame loop, the render pass, what scripts call, and
// entity trees built from block files.
//
// Sections:
//   fade, pause and result
//   the frame loop
//   the render pass
//   what scripts call
//   entity trees from block files
#include "core/Scene.h"
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <set>
#include <thread>
#include "IFramework.h"
#include "IRenderer.h"
#include "IRendererObjectManager.h"
#include "ITimer.h"
#include "IVariables.h"
#include "IWindow.h"
#include "LogLevel.h"
#include "core/Camera.h"
#include "core/Client.h"
#include "core/Console.h"
#include "core/Controller.h"
#include "core/IConsole.h"
#include "core/ScriptCallers.h"
#include "core/ScriptRef.h"
#include "core/ScriptSystem.h"
#include "foundation/framework.h"
#include "foundation/math/Scalar.h"
#include "render/Helper.h"
#include "render/Overlay.h"
#include "render/Surface.h"
#include "core/Desktop.h"
#include "ui/NativeToolkit.h"

namespace client {

bool Scene::quit = false;
FrameTimeRing Scene::update_ring;
FrameTimeRing Scene::render_ring;

namespace {

void SleepFor(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The default camera looks down on the origin from above a corner of the ground.
std::shared_ptr<ICamera> MakeDefaultCamera() {
    return std::make_shared<Camera>("DefaultCamera", math::Vector3(-400, -400, 400),
                                    math::Quaternion(-0.424708f, 0.17592f, 0.339851f, -0.820473f),
                                    45.0f, ICamera::Perspective);
}

}  // namespace

Scene::Scene()
    : Entity("Object#", math::Vector3(0, 0, 0), math::Quaternion(0, 0, 0, 1),
             math::Vector3(1, 1, 1), math::Color(0xFFFFFFFF)) {
    light.diffuse = light.specular = light.ambient = math::Color(0u);
    text_overlay = std::make_shared<Overlay>();
    console = std::make_shared<Console>();
    camera = MakeDefaultCamera();
    helpers.first() = std::make_shared<Helper>();
    helpers.second() = std::make_shared<Helper>();
    // The render lists' pools wait for the first Run: a game builds its next scene while the
    // current one runs, and two sets of pools at once would double the frame memory.
    Entity::new_scene = true;
    Widget::first_frame_pending = true;
}

namespace {
// The scenes whose render lists hold their pools. A scene that ended its run often lives on
// until Python's collector runs (its timer's handler names it), so each run gives back the pools
// of every other scene whose run has ended: a game that switches scenes holds one set, not one
// per ended scene.
std::set<Scene*>& ScenesHoldingPools() {
    // Never destroyed: a scene the interpreter keeps may go after the program's statics.
    static auto* scenes = new std::set<Scene*>();
    return *scenes;
}
}  // namespace

Scene::~Scene() { ScenesHoldingPools().erase(this); }

math::Vector2 Scene::GetMouse() {
    IClientFramework* framework = GetFramework();
    std::shared_ptr<IWindow> window = framework ? framework->GetWindow() : nullptr;
    point_t mouse = window ? window->GetMouse() : point_t{0, 0};
    point_t offset = camera ? camera->GetOffset() : point_t{0, 0};
    // In 64 bits: a script may shift the camera by any int.
    return math::Vector2(float(std::int64_t{mouse.x} - offset.x), float(std::int64_t{mouse.y} - offset.y));
}

// OnInput, the dispatch of the window's input, is in SceneInput.cpp.

void Scene::OnCommand(const std::string& text) {
    boost::python::object sender = ToPython(this);
    Command.Invoke(sender, boost::python::object(text));
}

// --- fade, pause and result ----------------------------------------------------------------------

void Scene::SetResult(const std::string& text) {
    result = text;
    fade_state = FadeState::Closing;
}

void Scene::UpdateFade(float dt) {
    switch (fade_state) {
    case FadeState::Open:
        fade_level = 1.0f;
        break;
    case FadeState::Opening:
        fade_level += 2 * dt;
        if (fade_level > 1.0f) {
            fade_state = FadeState::Open;
            SceneOpen.Invoke(EventSource{ToPython(this).ptr()});
        }
        break;
    case FadeState::Closing:
        fade_level -= 2 * dt;
        if (fade_level < 0.0f) SetFlag(Flags::Disposed, true);
        break;
    }
}

// --- the frame loop ------------------------------------------------------------------------------

void Scene::ReleaseEndedScenes() {
    std::set<Scene*>& holding = ScenesHoldingPools();
    for (auto it = holding.begin(); it != holding.end();) {
        if (*it != this && (*it)->runs == 0) {
            (*it)->render_lists.Release();
            it = holding.erase(it);
        } else {
            ++it;
        }
    }
    holding.insert(this);
}

std::string Scene::Run() {
    ReleaseEndedScenes();
    // A handler may run the scene again inside its run: the outer run is still under way.
    ++runs;
    struct Ended {
        int& runs;
        ~Ended() { --runs; }
    } ended{runs};
    const FrameLoopMark loop;
    render_lists.Allocate();
    IClientFramework* framework = GetFramework();
    std::shared_ptr<ITimer> timer = framework ? framework->GetTimer() : nullptr;
    if (timer) timer->Reset();
    std::string text;
    while (!quit) {
        if (!Frame(text)) return text;
    }
    NoteQuitFound();
    return std::string();
}

bool Scene::Frame(std::string& out) {
    IClientFramework* framework = GetFramework();
    std::shared_ptr<ITimer> timer = framework ? framework->GetTimer() : nullptr;
    std::shared_ptr<IWindow> window = framework ? framework->GetWindow() : nullptr;
    render_lists.Allocate();

    // Input reaches the scene here, through the window's event handling.
    if (window && !window->PumpMessages()) quit = true;
    // Native tool windows get theirs here too, once their toolkit runs.
    system::PumpToolkit();

    if (!active && stopifnotactive) {
        if (timer) timer->Tick();
        SleepFor(10);
        return true;
    }

    const std::uint32_t t0 = timer ? timer->msec() : 0;
    SwapBuffers();
    if (HasFlag(Flags::Disposed)) {
        out = result;
        return false;
    }
    Widget::ResetUpdateOrder();
    render_lists.BeginCollection();
    if (camera) camera->CommitViewport();
    const float dt = timer ? timer->Tick() : 0.0f;
    const std::uint64_t pass = ++passes;
    Event::BeginFrame();
    Update(dt, updaterate);
    // A run nested in the update (a handler ran the scene again) has drawn its own frames up to
    // the scene's end: this pass draws nothing more, and the next one finds the scene closed.
    if (passes != pass) return true;
    Collect();
    update_ring.Push(int((timer ? timer->msec() : 0) - t0));
    SwapBuffers();

    IRenderer* renderer = Process().renderer;
    if (auto objects = framework ? framework->GetRendererObjectManager() : nullptr)
        if (renderer) objects->Update(renderer);
    Render(renderer);
    if (Process().screenshot_request) {
        if (renderer) renderer->Screenshot();
        Process().screenshot_request = false;
    }
    if (Entity::new_scene) {
        if (timer) timer->Reset();
        Entity::new_scene = false;
        Widget::first_frame_pending = false;
    }
    first_frame = true;
    if (sleep >= 1) SleepFor(sleep);
    return true;
}

void Scene::SwapBuffers() {
    render_lists.Swap();
    helpers.Swap();
}

void Scene::Update(float dt, float scale) {
    if (!IsPaused()) time += dt * scale;
    UpdateFade(dt);
    ClearHoverList();
    if (ui) ui->Animate(dt);
    const float scaled = dt * scale;

    // Disposed children leave before anything runs; Detach takes them off the traversals. Only
    // a scene with a child marked since the last look goes through them all.
    if (TakeDisposedChildren()) {
        // Marked first and detached after: letting go of a child may run script code (its
        // release), which may change the list being walked.
        std::vector<std::shared_ptr<Entity>> leaving;
        for (const std::shared_ptr<Entity>& child : children)
            if (child->HasFlag(Flags::Disposed)) leaving.push_back(child);
        for (const std::shared_ptr<Entity>& child : leaving)
            if (child->GetParent() == this) child->Detach();
    }
    Controller::DropDisposed(controllers, static_cast<const Entity*>(this));
    // The walks below keep their copies on the scene's stacks, each above the entries of the
    // update it may be nested in (a handler that runs the scene again), and reach them by index:
    // a nested update grows the stacks (and may move them) and leaves them as it found them.
    if (!IsPaused() && !controllers.empty()) {
        // A copy: controllers may attach or remove controllers while they run.
        const std::size_t base = running.size();
        running.insert(running.end(), controllers.begin(), controllers.end());
        for (std::size_t i = base, end = running.size(); i < end; ++i) running[i]->Update(scaled);
        PopDownTo(running, base);
    }
    // Only children with work to do stand in the update list: the entities' own walk updates
    // them and their subtrees, keeping safe those a handler drops meanwhile. It runs even with
    // none: a scene run by a handler inside an update lets go there of what was kept.
    AnimateChildren(scaled);
    if (ui && ui->GetHoveredWidget()) ClearHoverList();
    UpdateHover();
}

int Scene::TraverseScript(visitproc visit, void* arg) {
    for (Event* event : {&SceneOpen, &KeyDown, &Command, &Activate})
        if (const int result = event->Traverse(visit, arg))
            return result;
    return Entity::TraverseScript(visit, arg);
}

void Scene::ClearScript() {
    for (Event* event : {&SceneOpen, &KeyDown, &Command, &Activate}) event->ReleaseHandlers();
    Entity::ClearScript();
}

void Scene::Collect() {
    // One pass of the render walk's hints spans the background and the scene.
    WalkSession session(Walk::Render);
    phase = Phase::Background;
    Entity::background_pass = true;
    for (const std::shared_ptr<Entity>& entity : background_entities) entity->RenderTree(this);
    Entity::background_pass = false;

    phase = Phase::Scene;
    RenderTree(this);

    IHelper* helper = helpers.current().get();
    if (helper) {
        helper->Clear();
        IClientFramework* framework = GetFramework();
        std::shared_ptr<IVariables> variables = framework ? framework->GetVariables() : nullptr;
        if (variables && variables->GetBool("debug")) DebugDrawTree(helper);
    }

    phase = Phase::Desktop;
    if (ui) ui->RenderTree(this);
}

void Scene::Draw(ISurface* surface, const IMaterial* override_material) {
    render_lists.File(surface, override_material, static_cast<int>(phase), camera.get());
}

// --- the render pass -----------------------------------------------------------------------------

void Scene::ApplyCamera(int mode, IRenderer* renderer, int mask) {
    if (camera) camera->Apply(mode, renderer, mask);
}

void Scene::DrawList(int list, IRenderer* renderer) {
    const int count = render_lists.Count(list);
    for (int i = 0; i < count; ++i) DrawEntry(render_lists.Entry(list, i), renderer);
}

void Scene::DrawEntry(RenderSurface* entry, IRenderer* renderer) {
    if (!entry || !renderer) return;
    // The camera of the current scene; a scene run without being made current uses its own.
    std::shared_ptr<ICamera> current;
    IClientFramework* framework = GetFramework();
    if (auto scene = framework ? framework->GetScene() : nullptr) current = scene->GetCamera();
    if (!current) current = camera;

    int before = -1;
    if (entry->flags & RenderLists::NoScissor)
        before = ICamera::MoveByOffset;
    else if (entry->flags & RenderLists::NoCamFrame)
        before = 0;
    if (before < 0 || !current) {
        renderer->Draw(entry);
        return;
    }
    const int mode = current->GetApplyMode();
    current->Apply(mode, renderer, before);
    renderer->Draw(entry);
    current->Apply(mode, renderer, ICamera::KeepToViewport | ICamera::MoveByOffset);
}

void Scene::Render(IRenderer* renderer) {
    if (!first_frame || !renderer) return;
    IClientFramework* framework = GetFramework();
    std::shared_ptr<ITimer> timer = framework ? framework->GetTimer() : nullptr;
    const std::uint32_t t0 = timer ? timer->msec() : 0;

    renderer->BeginFrame();
    DrawBackground(renderer);

    ApplyCamera(ICamera::World, renderer);
    DrawList(RenderLists::Solid, renderer);
    DrawList(RenderLists::Alpha, renderer);

    ApplyCamera(ICamera::Screen, renderer);
    ApplyCamera(ICamera::World, renderer);
    if (IHelper* helper = helpers.other().get()) helper->Render(renderer);

    ApplyCamera(ICamera::Screen, renderer);
    DrawList(RenderLists::Interface, renderer);

    if (hack_camera_overinterface) {
        hack_camera_overinterface->CommitViewport();
        hack_camera_overinterface->Apply(ICamera::World, renderer,
                                         ICamera::KeepToViewport | ICamera::MoveByOffset);
    } else {
        ApplyCamera(ICamera::World, renderer);
    }
    DrawList(RenderLists::OverInterface, renderer);

    ApplyCamera(ICamera::Screen, renderer, 0);
    if (text_overlay) {
        if (console) console->Draw(text_overlay.get());
        if (Process().developer) DrawStatistics(text_overlay.get(), renderer);
        text_overlay->Render(renderer);
        text_overlay->Clear();
    }
    DrawFade(renderer);
    renderer->EndFrame();
    render_ring.Push(int((timer ? timer->msec() : 0) - t0));
}

void Scene::DrawScreenQuad(IRenderer* renderer, const IMaterial* material, const math::Box2& rect,
                           const math::Box2& uv, math::Color colour, float z) {
    vertex_t vertices[6];
    Surface quad = Surface::MakeRect(vertices, rect, uv);
    if (z != 0.0f)
        for (vertex_t& v : vertices) v.position.z = z;
    quad.SetColor(colour);
    // The quad lives on this stack frame only: the material is lent, not shared.
    quad.material = std::shared_ptr<const IMaterial>(std::shared_ptr<const IMaterial>(), material);
    renderer->Draw(&quad);
}

void Scene::DrawBackground(IRenderer* renderer) {
    if (!background || !camera) return;
    const float mw = float(background->width()), mh = float(background->height());
    const float w = float(camera->GetWidth()), h = float(camera->GetHeight());
    const math::Box2 screen(0, 0, w, h);
    const math::Box2 tiled(0, 0, w / mw, h / mh);  // one texel per pixel, repeated

    ApplyCamera(ICamera::Screen, renderer);
    DrawScreenQuad(renderer, background.get(), screen, tiled, background_color, 0.0f);
    for (const BackgroundPiece& piece : pieces) {
        const IMaterial* material = piece.material ? piece.material.get() : saved_background.get();
        if (!material) continue;
        const float pw = float(material->width()), ph = float(material->height());
        const math::Box2 rect(float(piece.screen.left), float(piece.screen.top),
                              float(piece.screen.right), float(piece.screen.bottom));
        const math::Box2 uv(piece.uv.left / pw, piece.uv.top / ph, piece.uv.right / pw,
                            piece.uv.bottom / ph);
        DrawScreenQuad(renderer, material, rect, uv, background_color, 0.99f);
    }
    ApplyCamera(ICamera::World, renderer);
    DrawList(RenderLists::Background, renderer);
    ApplyCamera(ICamera::Screen, renderer);
    if (background_overlay)
        DrawScreenQuad(renderer, background_overlay.get(), screen, tiled, background_color, 0.0f);
    ApplyCamera(ICamera::World, renderer);
}

void Scene::DrawStatistics(IOverlay* overlay, IRenderer* renderer) {
    if (!overlay || !renderer) return;
    IClientFramework* framework = GetFramework();
    std::shared_ptr<ITimer> timer = framework ? framework->GetTimer() : nullptr;
    const float fps = timer ? timer->fps() : 0.0f;
    const RendererInfo* info = renderer->GetInfo();
    const int seconds = math::SaturatedInt(time);  // a script may set the clock to anything
    char text[512];
    std::snprintf(text, sizeof text,
                  "fps: %.1f\ntris: %d\ndraws: %d\nrender: %dms\nupdate: %dms\nobjs: %d\n"
                  "vram: %.1fmb\ntime: %02d:%02d\n",
                  fps, info ? info->triangle_count : 0, info ? info->draw_count : 0,
                  render_ring.Mean(), update_ring.Mean(), Entity::GetLiveCount(),
                  (info ? info->vram_bytes : 0) * 9.5367431640625e-07, seconds / 60, seconds % 60);

    const float w = float(camera ? camera->GetWidth() : 0);
    math::Color black(0.0f, 0.0f, 0.0f, 1.0f);
    math::Color colour = fps < 30.0f ? math::Color(1.0f, 1.0f, 0.0f, 1.0f)
                                     : math::Color(0.0f, 1.0f, 0.0f, 1.0f);
    IOverlay::TextStyle style{IOverlay::Left, IOverlay::NOWRAP, 0, 0, 0, 0, 0.0f};
    math::Matrix at;
    math::Matrix::Translation(at, w - 99, 11, 0);
    overlay->AddText(text, at, "system", {black, black}, {black, black}, style, nullptr);
    math::Matrix::Translation(at, w - 100, 10, 0);
    overlay->AddText(text, at, "system", {colour, colour}, {colour, colour}, style, nullptr);
}

void Scene::DrawFade(IRenderer* renderer) {
    if (fade_state == FadeState::Open || !renderer || !camera) return;
    math::Color shade(0.0f, 0.0f, 0.0f, 1.0f - fade_level);
    const math::Box2 screen(0, 0, float(camera->GetWidth()), float(camera->GetHeight()));
    vertex_t vertices[6];
    Surface quad = Surface::MakeRect(vertices, screen, math::Box2(0, 0, 1, 1));
    quad.SetColor(shade);
    ApplyCamera(ICamera::Screen, renderer);
    renderer->Draw(&quad);
    ApplyCamera(ICamera::World, renderer);
}

void Scene::DrawLoading(IRenderer* renderer) {
    if (!renderer) return;
    IClientFramework* framework = GetFramework();
    if (auto objects = framework ? framework->GetRendererObjectManager() : nullptr)
        objects->Update(renderer);
    std::shared_ptr<IWindow> window = framework ? framework->GetWindow() : nullptr;
    if (!loadingdisplay || !text_overlay || !window || !camera) return;

    renderer->BeginFrame();
    const dim_t size = window->size();
    const int mw = loadingdisplay->width(), mh = loadingdisplay->height();
    ApplyCamera(ICamera::Screen, renderer, 0);
    const int column = loading_counter & 3, row = loading_counter / 4;
    const math::Box2 uv(column * 0.25f, row * 0.25f, column * 0.25f + 0.25f, row * 0.25f + 0.25f);
    const int left = (size.width - mw / 4) / 2, right = (size.width + mw / 4) / 2;
    const int top = (size.height - mh / 4) / 2 + size.height / 6;
    const int bottom = (size.height + mh / 4) / 2 + size.height / 6;
    // The overlay shares ownership of its materials; the loading display is held by the scene.
    std::shared_ptr<IMaterial> material(std::const_pointer_cast<IMaterial>(loadingdisplay));
    text_overlay->AddImage(material, math::Box2(float(left), float(top), float(right), float(bottom)),
                           uv, math::Color(0xFFFFFFFF), nullptr);
    text_overlay->Render(renderer);
    text_overlay->Clear();
    loading_counter = (loading_counter + 1) % 16;
    renderer->EndFrame();
}

// --- what scripts call ---------------------------------------------------------------------------

void Scene::SetBackground(std::shared_ptr<const IMaterial> material) {
    ReplaceShare(background, material);
    ReplaceShare(saved_background, std::move(material));
}

void Scene::AddToBackground(const std::shared_ptr<Entity>& entity) {
    if (!entity) return;
    entity->background = true;
    background_entities.push_back(entity);
}

void Scene::RemoveFromBackground(const std::shared_ptr<Entity>& entity) {
    if (!entity) return;
    entity->background = false;
    background_entities.remove(entity);
}

void Scene::ClearBackgroundPieces() {
    // The pieces go after the list is empty: letting go of a material may run a script that
    // adds a piece.
    ReplaceShare(pieces, decltype(pieces)());
}

void Scene::NotifyLoading() {
    if (!first_frame) DrawLoading(Process().renderer);
}

void Scene::AddBackgroundPiece(const rect_t& screen, const rect_t& uv,
                               std::shared_ptr<const IMaterial> material) {
    pieces.push_back({screen, uv, std::move(material)});
}

// --- entity trees from block files ---------------------------------------------------------------

namespace {

struct EntityBlock {
    std::string name, pack;
    std::list<const shared::BlockFile::Block*> children;
};

// The class (NAME), its module (PACK) and the child trees (CHLD) of one block; a later NAME or
// PACK replaces an earlier one, other tags are passed over.
EntityBlock ReadEntityBlock(const shared::BlockFile::Block& block) {
    EntityBlock read;
    for (const shared::BlockFile::Block& child : block.children) {
        std::string text;
        if (child.GetTag() == shared::BlockTag("NAME")) {
            child.ReadString(text);
            read.name = text.c_str();  // the payload ends with its zero
        } else if (child.GetTag() == shared::BlockTag("PACK")) {
            child.ReadString(text);
            read.pack = text.c_str();
        } else if (child.GetTag() == shared::BlockTag("CHLD")) {
            read.children.push_back(&child);
        }
    }
    return read;
}

// The entity of a tree's class: the class called with no arguments. A class the module lacks,
// or one that takes arguments, is named with its module on the error.
boost::python::object MakeTreeEntity(const boost::python::object& module, const EntityBlock& read) {
    namespace bp = boost::python;
    try {
        return bp::dict(module.attr("__dict__"))[read.name]();
    } catch (const bp::error_already_set&) {
        NoteScriptCaller("tree_class", {read.pack.c_str(), read.name.c_str()});
        throw;
    }
}

// Makes the block's entity, loads its children into it and only then attaches it.
void LoadEntity(const shared::BlockFile::Block& block, Entity* parent) {
    namespace bp = boost::python;
    const EntityBlock read = ReadEntityBlock(block);
    try {
        bp::object module(bp::handle<>(PyImport_ImportModule(read.pack.c_str())));
        bp::object made = MakeTreeEntity(module, read);
        if (!made) return;
        bp::extract<std::shared_ptr<Entity>> entity(made);
        if (!entity.check()) {
            if (IClientFramework* framework = GetFramework())
                framework->Log(LogLevel::Error, "Unable to create object %s.%s", read.pack.c_str(),
                               read.name.c_str());
            return;
        }
        std::shared_ptr<Entity> made_entity = entity();
        for (const shared::BlockFile::Block* child : read.children)
            LoadEntity(*child, made_entity.get());
        parent->AddChild(made_entity);
    } catch (const bp::error_already_set&) {
        PrintScriptError();
    }
}

}  // namespace

void Scene::LoadEntities(const shared::BlockFile::Block& block, Entity* parent) {
    if (!parent) return;
    // A block loaded into a scene stands for the scene itself: only its children are made.
    if (dynamic_cast<Scene*>(parent)) {
        for (const shared::BlockFile::Block* child : ReadEntityBlock(block).children)
            LoadEntity(*child, parent);
        return;
    }
    LoadEntity(block, parent);
}

}  // namespace client
