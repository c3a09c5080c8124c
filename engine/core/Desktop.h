// The root widget of a scene's user interface, as big as the current scene's camera. Scripts
// make one, fill it with widgets and assign it to the scene's "ui".
#pragma once
#include "ui/Widget.h"

namespace client {

class Desktop : public Widget, public IWrapper {
public:
    // self: the Python object of a script-made desktop, which then owns it.
    explicit Desktop(PyObject* self = nullptr);
    ~Desktop() override;

    PyObject* GetPyObject() const override { return self; }
    int GetWidth() override;
    int GetHeight() override;
    std::string GetClassName() const override { return "Desktop"; }
    std::shared_ptr<Widget> SharedFromThis() override;
    std::shared_ptr<const Widget> SharedFromThisConst() const override;

private:
    PyObject* self;
};

// While one exists, the scene that was current when it was made stays paused.
class Pauser : public IWrapper {
public:
    explicit Pauser(PyObject* self = nullptr);
    ~Pauser() override;
    PyObject* GetPyObject() const override { return self; }

private:
    PyObject* self;
    std::shared_ptr<IClientScene> scene;
};

}  // namespace client
