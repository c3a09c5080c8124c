// The animator (script class "Animator"): an endless or timed procedural effect on a widget
// or an entity, always relative to the values the target had when the animator was attached:
// a pulsing scale, a steady turn, a pulsing colour or transparency, a shake. One per target.
#pragma once
#include <memory>
#include "core/Controller.h"
#include "core/Event.h"
#include "foundation/math/Color.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/Vector.h"
#include "motion/ControllerTarget.h"

namespace client::controller {

class Animator : public Controller, public std::enable_shared_from_this<Animator> {
public:
    enum Type : int { Unknown = 0, Pulse = 1, Rotate = 2, ColorPulse = 3, AlphaPulse = 4, Shake = 5 };

    bool AttachWidget(Widget* widget) override;
    bool AttachEntity(Entity* entity) override;
    // Restores what the type changes; fires nothing.
    void Finalize() override;
    // The share of the duration passed; 0 for an endless animator, whose duration is unset.
    float GetValue() override;
    void SetValue(float value) override;
    void Step(float dt) override;

    Event CycleFinished;

    int TraverseScript(visitproc visit, void* arg) override {
        for (Event* event : {&CycleFinished})
            if (const int result = event->Traverse(visit, arg))
                return result;
        return 0;
    }
    void ClearScript() override {
        for (Event* event : {&CycleFinished})
            event->ReleaseHandlers();
    }
    float elapsed = 0;
    Type type = Unknown;
    float speed = 1.0f;
    float amount = 0.5f;
    float time = -1.0f;

private:
    void ApplyToWidget(Widget& widget, float p, float f, float g);
    void ApplyToEntity(Entity& entity, float p, float f, float g);
    // colour0 with its colour channels (or only alpha) scaled by f, clamped.
    math::Color Scaled(float f, bool alpha_only) const;

    ControllerTarget target;
    math::Color colour0;
    math::Vector2 scale2{0, 0};
    float angle0 = 0;
    math::Vector3 scale3{0, 0, 0};
    math::Quaternion rotation0;
};

}  // namespace client::controller
