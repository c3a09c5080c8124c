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

void Controller::UpdateEach(const ControllerList& list, std::size_t begin, std::size_t end, float dt) {
    // Four places ahead the controller's first lines (its type, its state and the counts
    // make_shared places before it), two ahead what its update reads beyond itself, which
    // needs its type in hand.
    const auto head = [](const Controller* c) {
        __builtin_prefetch(reinterpret_cast<const char*>(c) - 16, 1);
        __builtin_prefetch(c, 1);
        __builtin_prefetch(reinterpret_cast<const char*>(c) + 64, 1);
    };
    for (std::size_t i = begin; i < end && i < begin + 4; ++i)
        head(list[i].get());
    for (std::size_t i = begin; i < end && i < begin + 2; ++i)
        list[i]->Prefetch();
    for (std::size_t i = begin; i < end; ++i) {
        if (i + 4 < end)
            head(list[i + 4].get());
        if (i + 2 < end)
            list[i + 2]->Prefetch();
        list[i]->Update(dt);
    }
}

void Controller::Finalize() {}

float Controller::GetValue() { return 0; }

void Controller::SetValue(float) {}

void Controller::DisposeOthersOfKind(const ControllerList& list) const {
    for (const std::shared_ptr<Controller>& c : list)
        if (c.get() != this && EngineClassOf(*c) == EngineClassOf(*this))
            c->Dispose();
}

}  // namespace client
