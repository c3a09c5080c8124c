// The root widget of a scene's user interface, as big as the current scene's camera. Scripts
// make one, fill it with widgets and assign it to the scene's "ui".
#pragma once
#include "ui/Widget.h"

namespace client {

class Desktop : public Widget {
public:
    Desktop();
    ~Desktop() override;

    int GetWidth() override;
    int GetHeight() override;
    // Style selectors match the desktop by this name, a script's subclass of it too.
    std::string GetClassName() const override { return "Desktop"; }
    static constexpr bool kKeepsClassName = true;
};

// While one exists, the scene that was current when it was made stays paused.
class Pauser {
public:
    Pauser();
    virtual ~Pauser();

private:
    std::shared_ptr<IClientScene> scene;
};

}  // namespace client
