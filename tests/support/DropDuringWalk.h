// Two siblings for the tests that an update walk holds what it will still visit: the first's
// update detaches the second and lets go of the test's only share of it. `gone_at_drop` says
// whether that freed it at once; `gone` whether it is freed by now.
#pragma once
#include <memory>
#include "core/Entity.h"

namespace test {

struct DropDuringWalk {
    struct Mortal : client::Entity {
        DropDuringWalk* owner;
        explicit Mortal(DropDuringWalk* o) : owner(o) {
            update_hook = [this](float) { ++owner->dropped_updates; };
        }
        ~Mortal() override { owner->gone = true; }
    };

    bool gone = false, gone_at_drop = true;
    int dropped_updates = 0;
    std::shared_ptr<client::Entity> dropper = std::make_shared<client::Entity>();
    std::shared_ptr<Mortal> dropped = std::make_shared<Mortal>(this);

    DropDuringWalk() {
        dropper->update_hook = [this](float) {
            if (!dropped)
                return;
            dropped->Detach();
            dropped.reset();
            gone_at_drop = gone;
        };
    }
    // Both children, the dropper first.
    void AttachTo(client::Entity& parent) {
        parent.AddChild(dropper);
        parent.AddChild(dropped);
    }
};

}  // namespace test
