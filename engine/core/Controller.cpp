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
    for (std::size_t i = begin; i < end; ++i)
        list[i]->Update(dt);
}

void Controller::HeldBy(const Entity*, bool) {}

void Controller::HeldBy(const Widget*, bool) {}

void Controller::Finalize() {}

float Controller::GetValue() { return 0; }

void Controller::SetValue(float) {}

void Controller::DisposeOthersOfKind(const ControllerList& list) const {
    for (const std::shared_ptr<Controller>& c : list)
        if (c.get() != this && EngineClassOf(*c) == EngineClassOf(*this))
            c->Dispose();
}

}  // namespace client
