// A test host for the engine's client: the recording framework plus small stand-ins for the
// launcher's file system, timer, window and renderer.
#pragma once
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include "IClient.h"
#include "IFileSystem.h"
#include "IRenderer.h"
#include "IRendererObjectManager.h"
#include "ITimer.h"
#include "IWindow.h"
#include "support/FakeFramework.h"
#include "support/MemoryFileSystem.h"
#include "support/NullRenderer.h"
#include "support/NullWindow.h"
#include "support/TempFolder.h"

namespace test {

// Loose files only, searched in the order the folders were added.
class FileSystem : public IFileSystem {
public:
    // Searching starts with ".", the current folder, which Host sets to its temporary root.
    // Folders passed to AddPath are searched after it, in the order they were added.
    std::vector<std::string> paths{"."};
    void AddPath(const std::string& folder) override { paths.push_back(folder); }
    bool CheckFile(const std::string& name) override { return !Find(name).empty(); }
    // The whole file is read into memory. The returned MemoryFile carries the requested name, not
    // the path where it was found. The bool argument is ignored, and the result is null when no
    // folder has the file.
    std::shared_ptr<IFile> Open(const std::string& name, bool) override {
        const std::string path = Find(name);
        if (path.empty())
            return nullptr;
        std::ifstream in(path, std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return std::make_shared<MemoryFile>(name, std::move(bytes));
    }

private:
    // The first folder that holds a regular file of that name wins, so a directory with that name
    // is passed over. An empty string means not found, which both CheckFile and Open test for.
    std::string Find(const std::string& name) const {
        for (const std::string& p : paths)
            if (std::filesystem::is_regular_file(p + "/" + name))
                return p + "/" + name;
        return std::string();
    }
};

// Time never advances: Tick reports 0 seconds and msec always reports 1234.
class Timer : public ITimer {
public:
    float Tick() override { return 0.0f; }
    std::uint32_t msec() override { return 1234; }
    float fps() override { return 0.0f; }
    void Reset() override {}
};

// Only Show(true) is counted, and hiding the window never lowers the count.
class Window : public NullWindow {
public:
    int shown = 0;
    void Show(bool visible) override { shown += visible ? 1 : 0; }
};

// Init records the window it was given and returns init_result, so a test can make start-up fail.
// The viewport is fixed at 1024 by 768.
class Renderer : public NullRenderer {
public:
    bool init_result = true;
    IWindow* init_window = nullptr;
    RendererInfo info{};
    Renderer() { info.name = "direct3d9"; }
    bool Init(IWindow* window) override {
        init_window = window;
        return init_result;
    }
    rect_t GetViewport() override { return {0, 0, 1024, 768}; }
    bool SetFullscreen(bool) override { return true; }
    RendererInfo* GetInfo() override { return &info; }
};

// A game folder in a fresh temporary directory, which is also the current folder.
class Host {
public:
    // Members are built in declaration order. So folder exists before root copies folder.path, and
    // moving root above folder would read it too early.
    FakeFramework framework;
    std::shared_ptr<FileSystem> files = std::make_shared<FileSystem>();
    std::shared_ptr<Window> window = std::make_shared<Window>();
    Renderer renderer;
    TempFolder folder{"lm-client"};
    std::string root = folder.path;

    // The current folder becomes the temporary root, so relative paths and the file system's "."
    // resolve inside it.
    Host() {
        std::filesystem::current_path(root);
        std::filesystem::create_directories(root + "/game/scripts");
        framework.file_system = files;
        framework.timer = std::make_shared<Timer>();
        framework.window = window;
    }
    // The current folder moves away before the members, folder included, are destroyed. A failure
    // to move is ignored.
    ~Host() {
        std::error_code ignored;
        std::filesystem::current_path("/", ignored);
    }

    // Parent folders are created first, and the path is taken relative to root.
    void Write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(root + "/" + path).parent_path());
        std::ofstream(root + "/" + path, std::ios::binary) << text;
    }

    // CreateClient with "autolock" and the extra switches, the game folder "game".
    IClient* Create(std::vector<std::string> switches = {}, const char* game = "game") {
        // The argv pointers point into argv_storage, a member, so they stay valid after this call
        // returns. The closing null pointer is not counted in argc.
        switches.insert(switches.begin(), "autolock");
        argv_storage = switches;
        argv.clear();
        for (std::string& s : argv_storage)
            argv.push_back(&s[0]);
        argv.push_back(nullptr);
        return CreateClient(static_cast<int>(argv_storage.size()), argv.data(), game, "/user",
                            &framework, &renderer);
    }

    // Returns the recorded lines of one level, in the order they were recorded.
    std::vector<std::string> Lines(int level) const {
        std::vector<std::string> out;
        for (const auto& l : framework.lines)
            if (l.level == level)
                out.push_back(l.text);
        return out;
    }

private:
    std::vector<std::string> argv_storage;
    std::vector<char*> argv;
};

}  // namespace test
