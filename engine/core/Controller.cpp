#include "core/Controller.h"
#include <typeinfo>
#include "core/ScriptObject.h"

namespace client {

bool Controller::AttachWidget(Widget*) { return false; }

bool Controller::AttachEntity(Entity*) { return false; }

void Controller::Update(float dt) {
    if (disposed || !enabled)
        return;
    delay -= dt;
    // Only the time left after the delay ran out is stepped; a frame of dt 0 never steps.
    if (delay < 0) {
        Step(-delay);
        delay = 0;
    }
}

void Controller::Finalize() {}

float Controller::GetValue() { return 0; }

void Controller::SetValue(float) {}

void Controller::DisposeOthersOfKind(const std::list<std::shared_ptr<Controller>>& list) const {
    for (const std::shared_ptr<Controller>& c : list)
        if (c.get() != this && EngineClassOf(*c) == EngineClassOf(*this))
            c->Dispose();
}

}  // namespace client
