#include "core/Controller.h"
#include <typeinfo>
#include "core/ScriptObject.h"

namespace client {

bool Controller::AttachWidget(Widget*) { return false; }

bool Controller::AttachEntity(Entity*) { return false; }

void Controller::Update(float dt) {
    UpdateWith(dt, [this](float step) { Step(step); });
}

void Controller::UpdateEach(const ControllerList& list, std::size_t begin, std::size_t end, float dt) {
    // A frame may step tens of thousands: each controller's first two lines, where a step finds
    // what it reads first, are asked for six places ahead.
    for (std::size_t i = begin; i < end; ++i) {
        if (i + 6 < end) {
            const char* ahead = reinterpret_cast<const char*>(list[i + 6].get());
            __builtin_prefetch(ahead, 1);
            __builtin_prefetch(ahead + 64, 0);
        }
        list[i]->Update(dt);
    }
}

void Controller::HeldBy(const Entity*, bool) {}

void Controller::HeldBy(const Widget*, bool) {}

void Controller::Finalize() {}

int Controller::TraverseScript(visitproc, void*) { return 0; }

void Controller::ClearScript() {}

float Controller::GetValue() { return 0; }

void Controller::SetValue(float) {}

void Controller::DisposeOthersOfKind(const ControllerList& list) const {
    for (const std::shared_ptr<Controller>& c : list)
        if (c.get() != this && EngineClassOf(*c) == EngineClassOf(*this))
            c->Dispose();
}

}  // namespace client
