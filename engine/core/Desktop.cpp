#include "core/Desktop.h"
#include "IFramework.h"
#include "core/Scene.h"
#include "foundation/framework.h"

namespace client {

namespace {

// The camera of the current scene, if there is one.
std::shared_ptr<ICamera> CurrentCamera() {
    IClientFramework* framework = GetFramework();
    std::shared_ptr<IClientScene> scene = framework ? framework->GetScene() : nullptr;
    return scene ? scene->GetCamera() : nullptr;
}

}  // namespace

Desktop::Desktop()
    : Widget("Widget#", math::Vector2(0, 0), 100, 100, 0, math::Vector2(1, 1),
             math::Color(0xFFFFFFFF), "", nullptr) {
    SetId("desktop");
}

Desktop::~Desktop() = default;

int Desktop::GetWidth() {
    std::shared_ptr<ICamera> camera = CurrentCamera();
    return camera ? camera->GetWidth() : 512;
}

int Desktop::GetHeight() {
    std::shared_ptr<ICamera> camera = CurrentCamera();
    return camera ? camera->GetHeight() : 512;
}

Pauser::Pauser() {
    IClientFramework* framework = GetFramework();
    scene = framework ? framework->GetScene() : nullptr;
    if (auto* s = dynamic_cast<Scene*>(scene.get())) s->Pause();
}

Pauser::~Pauser() {
    // Counts down the scene it counted up, even when another scene has become current.
    if (auto* s = dynamic_cast<Scene*>(scene.get())) s->Resume();
    scene.reset();
}

}  // namespace client
