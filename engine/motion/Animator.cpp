/*
 * Drives an animator's procedural effect on its widget or entity. Attaching records the target's
 * scale, rotation and colour as the baseline that every Step works relative to. Step advances
 * elapsed, raises CycleFinished, and computes the factors that ApplyToWidget or ApplyToEntity
 * apply by type. A timed animator ends through Finalize, which puts the recorded baseline back and
 * disposes the animator.
 */
#include "motion/Animator.h"
#include <cmath>

namespace client::controller {

bool Animator::AttachWidget(Widget* widget) {
    target.SetWidget(widget);
    // Keeps a single animator on the widget, as the header promises.
    DisposeOthersOfKind(widget->GetControllers());
    colour0 = widget->GetColor();
    scale2 = widget->GetScale();
    angle0 = widget->GetRotation().GetRoll();
    return true;
}

bool Animator::AttachEntity(Entity* entity) {
    target.SetEntity(entity);
    DisposeOthersOfKind(entity->GetControllers());
    scale3 = entity->GetScale();
    rotation0 = entity->GetRotation();
    colour0 = entity->GetColor();
    return true;
}

void Animator::Finalize() {
    if (std::shared_ptr<Widget> widget = target.GetWidget()) {
        switch (type) {
            case Pulse: widget->SetScale(scale2.x, scale2.y); break;
            case Rotate:
            case Shake: widget->SetRotation(angle0); break;
            case ColorPulse:
            case AlphaPulse: widget->SetColor(colour0); break;
            default: break;
        }
    } else if (std::shared_ptr<Entity> entity = target.GetEntity()) {
        switch (type) {
            case Pulse: entity->SetScale(scale3); break;
            case Rotate:
            case Shake: entity->SetRotation(rotation0); break;
            case ColorPulse:
            case AlphaPulse: entity->SetColor(colour0); break;
            default: break;
        }
    }
    Dispose();
}

float Animator::GetValue() { return time > 0 ? elapsed / time : 0; }

void Animator::SetValue(float value) {
    // An endless animator has no duration to scale by, so it ignores the value.
    if (time > 0)
        elapsed = value * time;
}

math::Color Animator::Scaled(float f, bool alpha_only) const {
    const float k = math::Color::kByteToFloat;
    const std::uint32_t c = colour0.internal;
    // Unpacks the stored 32-bit colour: alpha in the top byte, then red, green and blue.
    float red = ((c >> 16) & 0xFF) * k, green = ((c >> 8) & 0xFF) * k, blue = (c & 0xFF) * k,
          alpha = ((c >> 24) & 0xFF) * k;
    if (alpha_only)
        return math::Color(red, green, blue, alpha * f);
    return math::Color(red * f, green * f, blue * f, alpha);
}

void Animator::Step(float dt) {
    const float h = rate * dt;
    // Fires when elapsed crosses a whole number, e.g. 0.9 plus 0.2 gives 1.1. A step that crosses
    // several whole numbers still fires only once.
    if (std::trunc(elapsed + h) != std::trunc(elapsed))
        CycleFinished.Invoke(EventSource{target.ToPython().ptr(), "CycleFinished", "Animator"});
    elapsed += h;
    // Finalize disposes the animator, so the step returns before applying anything to the target.
    if (time > 0 && elapsed >= time) {
        Finalize();
        return;
    }
    const float p = elapsed * speed;
    const float c = static_cast<float>(std::cos(2 * 3.141592653589793 * p));
    // f runs from 1 at p = 0 up to 1 + amount at p = 0.5. With amount 0.5 the scale pulses between
    // 1 and 1.5. g swings between +amount/2 and -amount/2.
    const float f = (0.5f - 0.5f * c) * amount + 1;
    const float g = 0.5f * c * amount;
    if (std::shared_ptr<Widget> widget = target.GetWidget())
        ApplyToWidget(*widget, p, f, g);
    else if (std::shared_ptr<Entity> entity = target.GetEntity())
        ApplyToEntity(*entity, p, f, g);
}

void Animator::ApplyToWidget(Widget& widget, float p, float f, float g) {
    switch (type) {
        case Pulse: widget.SetScale(scale2.x * f, scale2.y * f); break;
        // Each whole unit of p adds one full 360-degree turn to the starting angle.
        case Rotate: widget.SetRotation(angle0 + p * 360); break;
        case ColorPulse: widget.SetColor(Scaled(f, false)); break;
        case AlphaPulse: widget.SetColor(Scaled(f, true)); break;
        case Shake: widget.SetRotation(angle0 + g); break;
        default: break;
    }
}

void Animator::ApplyToEntity(Entity& entity, float p, float f, float g) {
    switch (type) {
        case Pulse: entity.SetScale(scale3 * f); break;
        case Rotate: entity.SetRotation(rotation0 * math::Quaternion(0, 0, p * 360)); break;
        case ColorPulse: entity.SetColor(Scaled(f, false)); break;
        case AlphaPulse: entity.SetColor(Scaled(f, true)); break;
        case Shake: entity.SetRotation(rotation0 * math::Quaternion(0, 0, g)); break;
        default: break;
    }
}

}  // namespace client::controller
