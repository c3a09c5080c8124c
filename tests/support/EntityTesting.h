// Shared pieces of the entity tests: the interpreter with core, a scene and a renderer that
// record what they are asked, and an entity whose hooks count their calls.
#pragma once
#include <Python.h>
#include <boost/python.hpp>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "IClientScene.h"
#include "IRenderer.h"
#include "IWindow.h"
#include "core/Camera.h"
#include "core/Controller.h"
#include "core/Entity.h"
#include "foundation/framework.h"
#include "support/FakeFramework.h"
#include "support/NullRenderer.h"
#include "support/NullWindow.h"
#include "support/RecordingScene.h"

extern "C" PyObject* PyInit_core();

namespace test {

namespace bp = boost::python;

// The interpreter with core imported, once per process (each test runs in its own).
inline void StartPython() {
    if (!Py_IsInitialized()) {
        PyImport_AppendInittab("core", &PyInit_core);
        Py_Initialize();
        bp::import("core");
    }
}

// Runs script text with the given names bound; a Python error fails the test with its text.
inline bp::object Run(const std::string& code, bp::dict names = bp::dict()) {
    bp::object main = bp::import("__main__");
    bp::object globals = main.attr("__dict__");  // the module's own dictionary, not a copy
    globals.attr("update")(names);
    try {
        bp::exec(code.c_str(), globals, globals);
    } catch (const bp::error_already_set&) {
        PyObject *type, *value, *trace;
        PyErr_Fetch(&type, &value, &trace);
        std::string text = "python error";
        if (value) {
            bp::object v(bp::handle<>(bp::borrowed(value)));
            text = bp::extract<std::string>(bp::str(v));
        }
        PyErr_Restore(type, value, trace);
        PyErr_Clear();
        ADD_FAILURE() << text;
    }
    return globals;
}

class FakeWindow : public NullWindow {
public:
    Cursor cursor = Arrow;
    std::vector<Cursor> cursors;
    FakeWindow() { mouse = {512, 384}; }  // the middle of the screen
    void SetCursor(Cursor kind) override {
        cursor = kind;
        cursors.push_back(kind);
    }
    Cursor GetCursor() override { return cursor; }
};

class FakeRenderer : public NullRenderer {
public:
    dim_t video{1024, 768};
    RendererInfo info{};
    rect_t viewport{0, 0, 0, 0};
    math::Matrix projection, view;
    void SetViewport(const rect_t& r) override { viewport = r; }
    rect_t GetViewport() override { return viewport; }
    void SetTransform(int kind, const float* m) override {
        math::Matrix& target = kind == 1 ? view : projection;
        for (int i = 0; i < 16; ++i)
            target.m[i] = m[i];
    }
    dim_t GetVideoMode() override { return video; }
    bool SetFullscreen(bool) override { return true; }
    RendererInfo* GetInfo() override { return &info; }
};

// A registry with a window and a scene whose camera stands at the origin looking down -z.
struct World {
    FakeFramework framework;
    std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>();
    std::shared_ptr<RecordingScene> scene = std::make_shared<RecordingScene>();
    std::shared_ptr<client::Camera> camera;
    World() {
        framework.window = window;
        framework.scene = scene;
        scene->has_light = false;
        SetFramework(&framework);
        camera = std::make_shared<client::Camera>();
        scene->camera = camera;
    }
    ~World() { SetFramework(nullptr); }
};

// An entity whose hooks are set as asked and count their calls.
class Probe : public client::Entity {
public:
    enum Hooks { Render = 1, Update = 2, Debug = 4, Intersect = 8, Transform = 16 };
    int renders = 0, debug_draws = 0, updates = 0, transforms = 0;
    float last_step = 0;
    bool hit = false;
    math::Box3 box;

    explicit Probe(int hooks, const std::string& id = "Probe#") : Entity(id) {
        if (hooks & Render)
            render_hook = [this](IClientScene*) { ++renders; };
        if (hooks & Update)
            update_hook = [this](float step) {
                ++updates;
                last_step = step;
            };
        if (hooks & Debug)
            debug_hook = [this](IHelper*) { ++debug_draws; };
        if (hooks & Intersect)
            intersect_hook = [this](const math::Line&) { return hit; };
        if (hooks & Transform)
            transform_hook = [this] { ++transforms; };
    }
    const math::Box3& GetBoundingBox() override { return box; }
};

// A controller that records its steps.
class StepCounter : public client::Controller {
public:
    std::vector<float> steps;
    bool refuse = false;
    bool AttachEntity(client::Entity*) override { return !refuse; }
    void Step(float dt) override { steps.push_back(dt); }
};

template <class T = client::Entity, class... A>
std::shared_ptr<T> Make(A&&... args) {
    return std::make_shared<T>(std::forward<A>(args)...);
}

}  // namespace test
