// A framework with a scripted clock, a window whose pump can post the quit message, options,
// and an overlay that records what it is asked to show; the interpreter with core loaded.
#pragma once
#include <Python.h>
#include <boost/python.hpp>
#include <functional>
#include <map>
#include "IVariables.h"
#include "ITimer.h"
#include "IWindow.h"
#include "core/Client.h"
#include "core/Scene.h"
#include "core/ScriptSystem.h"
#include "foundation/framework.h"
#include "render/IOverlay.h"
#include "support/SceneFakes.h"
#include "support/FakeFramework.h"
#include "support/NullWindow.h"

namespace scene_test {

struct Timer : ITimer {
    float dt = 0.1f;
    std::uint32_t now = 1000;
    float frames_per_second = 60.0f;
    int ticks = 0, resets = 0;
    float Tick() override { ++ticks; return dt; }
    std::uint32_t msec() override { return now; }
    float fps() override { return frames_per_second; }
    void Reset() override { ++resets; }
};

// Counts its pumps and can deliver the quit message at a given one; the pointer stays where
// the test puts it, whatever the engine asks.
struct Window : NullWindow {
    int pumps = 0;
    int quit_at = -1;  // the pump with this number delivers the quit message
    std::function<void()> on_pump;
    void SetMouse(const point_t&) override {}
    bool PumpMessages() override {
        ++pumps;
        if (on_pump) on_pump();
        return pumps != quit_at;
    }
};

struct Variables : IVariables {
    std::map<std::string, std::string> values;
    std::string empty;
    float GetFloat(const std::string& n) override { return std::stof(Get(n, "0")); }
    int GetInt(const std::string& n) override { return std::stoi(Get(n, "0")); }
    bool GetBool(const std::string& n) override { return GetInt(n) != 0; }
    const std::string& GetString(const std::string& n) override {
        auto it = values.find(n);
        return it == values.end() ? empty : it->second;
    }
    void Set(const std::string& n, const std::string& v) override { values[n] = v; }
    std::string Get(const std::string& n, const char* fallback) {
        auto it = values.find(n);
        return it == values.end() ? fallback : it->second;
    }
};

struct RecordingOverlay : IOverlay {
    struct Text {
        std::string text;
        math::Matrix at;
        math::Color colour;
        std::string font;
    };
    struct Image {
        math::Box2 rect, uv;
    };
    std::vector<Text> texts;
    std::vector<Image> images;
    int renders = 0, clears = 0;
    ISurface* AddText(const std::string& text, const math::Matrix& m, const std::string& font,
                      const ColorPair& colours, const ColorPair&, const TextStyle&, int*) override {
        texts.push_back({text, m, colours.top, font});
        return nullptr;
    }
    ISurface* AddImage(std::shared_ptr<IMaterial>, const math::Box2& rect, const math::Box2& uv,
                       const math::Color&, const math::Matrix*) override {
        images.push_back({rect, uv});
        return nullptr;
    }
    void Render(IRenderer*) override { ++renders; }
    void Clear() override { ++clears; }
};

// The framework, the interpreter with core imported, and the recording renderer as the
// process-wide one.
struct Host {
    FakeFramework framework;
    std::shared_ptr<Timer> timer = std::make_shared<Timer>();
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<Variables> variables = std::make_shared<Variables>();
    RecordingRenderer renderer;

    Host() {
        framework.timer = timer;
        framework.window = window;
        framework.variables = variables;
        SetFramework(&framework);
        client::StartScriptSystem();
        static bool imported = false;
        if (!imported) {
            PyObject* core = PyImport_ImportModule("core");
            if (!core) PyErr_Print();
            imported = true;
        }
        client::Process().renderer = &renderer;
        client::Process().developer = false;
        client::Process().screenshot_request = false;
        client::Scene::quit = false;
    }
    ~Host() {
        client::Process().renderer = nullptr;
        framework.scene.reset();
        SetFramework(nullptr);
    }
};

// Runs Python statements in a fresh namespace that sees core, and answers it.
inline boost::python::dict Python(const std::string& code) {
    namespace bp = boost::python;
    bp::dict ns;
    ns["__builtins__"] = bp::import("builtins");
    try {
        bp::exec(code.c_str(), ns, ns);
    } catch (const bp::error_already_set&) {
        PyErr_Print();
    }
    return ns;
}

}  // namespace scene_test
