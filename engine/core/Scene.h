// The root of the scene graph and the object that runs the game: the frame loop, the render
// lists the entity tree and the desktop fill each frame, and the render pass that draws them.
// Scripts subclass it as core.Scene, make it the current scene and call Run.
#pragma once
#include <list>
#include <memory>
#include <string>
#include <vector>
#include "IClientScene.h"
#include "core/Entity.h"
#include "core/PyTree.h"
#include "core/RenderList.h"
#include "foundation/blockfile.h"
#include "foundation/math/Light.h"

struct IConsole;
struct IHelper;
struct IOverlay;

namespace client {

class Desktop;

// A rectangle of the background drawn at its own texel size, over the background quad.
struct BackgroundPiece {
    rect_t screen;
    rect_t uv;
    std::shared_ptr<const IMaterial> material;  // empty: the saved background
};

class Scene : public IClientScene, public Entity {
public:
    enum class FadeState { Open = 0, Opening = 1, Closing = 2 };
    enum class Phase { Scene = 0, Background = 1, Desktop = 2 };

    Scene();
    ~Scene() override;

    // IClientScene
    void OnInput(int code, int param) override;
    math::Vector2 GetMouse() override;
    std::shared_ptr<ICamera> GetCamera() override { return camera; }
    ICamera* PeekCamera() override { return camera.get(); }
    void SetCamera(std::shared_ptr<ICamera> value) override { camera = std::move(value); }
    bool IsPaused() override { return pause_count > 0; }
    bool IsActive() override { return active; }
    std::shared_ptr<INavigation> GetNavigation() override { return navigation; }
    void SetNavigation(std::shared_ptr<INavigation> value) override { navigation = std::move(value); }
    std::string Run() override;
    math::Light& GetLight() override { return light; }
    void Draw(ISurface* surface, const IMaterial* override_material) override;
    void Render(IRenderer* renderer) override;
    void OnCommand(const std::string& text) override;
    void DrawLoading(IRenderer* renderer) override;
    virtual void DrawFade(IRenderer* renderer);

    std::string GetClassName() const override { return "Scene"; }

    // One pass of the frame loop, as Run repeats it; false once Run would return.
    bool Frame(std::string& result);
    void Update(float dt, float scale);
    void UpdateFade(float dt);
    void DrawBackground(IRenderer* renderer);
    void DrawStatistics(IOverlay* overlay, IRenderer* renderer);
    void DrawEntry(RenderSurface* entry, IRenderer* renderer);
    // Builds the entity tree of one block under the parent.
    void LoadEntities(const shared::BlockFile::Block& block, Entity* parent);

    // What the script class reads and writes.
    const std::string& GetResult() const { return result; }
    void SetResult(const std::string& text);
    FadeState GetFadeState() const { return fade_state; }
    float GetFadeLevel() const { return fade_level; }
    void AddToBackground(const std::shared_ptr<Entity>& entity);
    void RemoveFromBackground(const std::shared_ptr<Entity>& entity);
    void NotifyLoading();
    void AddBackgroundPiece(const rect_t& screen, const rect_t& uv,
                            std::shared_ptr<const IMaterial> material);
    void ClearBackgroundPieces();
    void SetBackground(std::shared_ptr<const IMaterial> material);
    void ResetBackground() { SetBackground(saved_background); }
    void Pause() { ++pause_count; }
    void Resume() { --pause_count; }
    int GetLoadingCounter() const { return loading_counter; }
    bool HasRenderedFirstFrame() const { return first_frame; }
    RenderLists& GetRenderLists() { return render_lists; }
    // The helper the last collection filled, which the render pass draws.
    IHelper* GetDebugHelper() { return helpers.other().get(); }
    const std::list<BackgroundPiece>& GetBackgroundPieces() const { return pieces; }

    // Process-wide: set by the quit message and never cleared; both rings never cleared.
    static bool quit;
    static FrameTimeRing update_ring;
    static FrameTimeRing render_ring;

    Event SceneOpen, KeyDown, Command, Activate;

    int TraverseScript(visitproc visit, void* arg) override;
    void ClearScript() override;

    std::shared_ptr<const IMaterial> background;
    std::shared_ptr<const IMaterial> loadingdisplay;
    std::shared_ptr<const IMaterial> background_overlay;
    std::shared_ptr<IOverlay> text_overlay;
    std::shared_ptr<IConsole> console;
    std::shared_ptr<Desktop> ui;
    std::shared_ptr<ICamera> hack_camera_overinterface;
    float time = 0.0f;
    math::Color background_color{0xFFFFFFFF};
    bool stopifnotactive = true;
    bool process_mousemove = false;
    int sleep = 0;

protected:
    void SwapBuffers();
    // Gives back the render lists of the other scenes whose runs have ended.
    void ReleaseEndedScenes();
    void Collect();
    void DrawList(int list, IRenderer* renderer);
    void ApplyCamera(int mode, IRenderer* renderer,
                     int mask = ICamera::KeepToViewport | ICamera::MoveByOffset);
    void DrawScreenQuad(IRenderer* renderer, const IMaterial* material, const math::Box2& rect,
                        const math::Box2& uv, math::Color colour, float z);

    RenderLists render_lists;
    int runs = 0;  // Run calls under way
    DoubleBuffer<std::shared_ptr<IHelper>> helpers;
    std::list<std::shared_ptr<Entity>> background_entities;
    std::string result;
    int loading_counter = 0;
    std::list<BackgroundPiece> pieces;
    std::shared_ptr<const IMaterial> saved_background;
    std::shared_ptr<ICamera> camera;
    std::shared_ptr<INavigation> navigation;
    math::Light light;
    float fade_level = 0.0f;
    bool active = true;
    Phase phase = Phase::Scene;
    int pause_count = 0;
    FadeState fade_state = FadeState::Opening;
    bool first_frame = false;
    // Counts the passes that reached the update, so a pass tells whether a run nested in it
    // drew frames of its own.
    std::uint64_t passes = 0;
    // Reused every frame, so that a steady frame allocates nothing.
    std::vector<std::shared_ptr<Controller>> running;
};

}  // namespace client
