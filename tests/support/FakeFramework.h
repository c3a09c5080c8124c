// A framework for tests: the ten slots, and a Log that keeps every line it is given.
#pragma once
#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>
#include "IFramework.h"

// Holds the ten service slots as shared pointers, each handed back by its getter and replaced by
// its setter, with no checks, so a test may also fill the public fields directly and an empty slot
// reads back as null. PeekScene and PeekWindow give the raw pointer without taking a share, valid
// only while the slot still holds it. Log formats each message into a fixed buffer and appends it
// with its level, in call order, to lines. Logged then searches those lines.
class FakeFramework : public IClientFramework {
public:
    // One Log call: the level as given and the formatted text.
    struct Line {
        int level;
        std::string text;
    };
    // In the order Log was called; Logged scans it.
    std::vector<Line> lines;
    bool echo = false;  // also print each line, for debugging a test

    std::shared_ptr<IFileSystem> file_system;
    std::shared_ptr<Manager<IResource>> resources;
    std::shared_ptr<ITimer> timer;
    std::shared_ptr<IVariables> variables;
    std::shared_ptr<IBucket> bucket;
    std::shared_ptr<IClientScene> scene;
    std::shared_ptr<ISoundSystem> sound_system;
    std::shared_ptr<IWindow> window;
    std::shared_ptr<ILocalization> localization;
    std::shared_ptr<IRendererObjectManager> renderer_objects;

    std::shared_ptr<IFileSystem> GetFileSystem() override { return file_system; }
    std::shared_ptr<Manager<IResource>> GetResources() override { return resources; }
    std::shared_ptr<ITimer> GetTimer() override { return timer; }
    std::shared_ptr<IVariables> GetVariables() override { return variables; }
    std::shared_ptr<IBucket> GetBucket() override { return bucket; }
    void SetFileSystem(std::shared_ptr<IFileSystem> v) override { file_system = std::move(v); }
    void SetResources(std::shared_ptr<Manager<IResource>> v) override { resources = std::move(v); }
    void SetTimer(std::shared_ptr<ITimer> v) override { timer = std::move(v); }
    void SetVariables(std::shared_ptr<IVariables> v) override { variables = std::move(v); }
    void SetBucket(std::shared_ptr<IBucket> v) override { bucket = std::move(v); }
    std::shared_ptr<IClientScene> GetScene() override { return scene; }
    // No share is taken here: the pointer stays good only while the slot keeps its object, and is
    // null for an empty slot.
    IClientScene* PeekScene() override { return scene.get(); }
    IWindow* PeekWindow() override { return window.get(); }
    std::shared_ptr<ISoundSystem> GetSoundSystem() override { return sound_system; }
    std::shared_ptr<IWindow> GetWindow() override { return window; }
    std::shared_ptr<ILocalization> GetLocalization() override { return localization; }
    std::shared_ptr<IRendererObjectManager> GetRendererObjectManager() override {
        return renderer_objects;
    }
    void SetScene(std::shared_ptr<IClientScene> v) override { scene = std::move(v); }
    void SetSoundSystem(std::shared_ptr<ISoundSystem> v) override { sound_system = std::move(v); }
    void SetWindow(std::shared_ptr<IWindow> v) override { window = std::move(v); }
    void SetLocalization(std::shared_ptr<ILocalization> v) override { localization = std::move(v); }
    void SetRendererObjectManager(std::shared_ptr<IRendererObjectManager> v) override {
        renderer_objects = std::move(v);
    }

    void Log(int level, const char* format, ...) override {
        // Zeroed, and vsnprintf writes at most 1023 characters plus the terminator, so a
        // 1500-character message keeps its first 1023 and is never written past the end.
        char buffer[1024] = {};
        va_list args;
        va_start(args, format);
        std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        // The text is copied into the Line, so the buffer need not outlive the call.
        lines.push_back({level, buffer});
        if (echo)
            std::printf("[%d] %s\n", level, buffer);
    }

    // True when some line at the level contains the text.
    bool Logged(int level, const std::string& text) const {
        // A linear scan that stops at the first match; an empty text matches any line at that
        // level, since find of an empty string returns 0.
        for (const Line& l : lines)
            if (l.level == level && l.text.find(text) != std::string::npos)
                return true;
        return false;
    }
};
