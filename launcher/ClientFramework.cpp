#include "launcher/ClientFramework.h"
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <utility>
#include "IClient.h"
#include "launcher/CommandLine.h"
#include "launcher/LauncherFramework.h"
#include "platform/RegularFile.h"

namespace {
std::FILE* g_system_log = nullptr;

unsigned char Scale(float component) {
    return static_cast<unsigned char>(std::min(std::max(component, 0.0f), 1.0f) * 255.0f);
}

// Stores first, then lets the previous value go, so a service released here already
// finds its successor in the framework.
template <typename T>
void Replace(std::shared_ptr<T>& slot, std::shared_ptr<T> value) {
    slot.swap(value);
    value.reset();
}
}  // namespace

PackedColor::PackedColor(float red, float green, float blue, float alpha)
    : b(Scale(blue)), g(Scale(green)), r(Scale(red)), a(Scale(alpha)) {}

uint32 PackedColor::word() const {
    return static_cast<uint32>(a) << 24 | static_cast<uint32>(r) << 16 |
           static_cast<uint32>(g) << 8 | b;
}

ClientFramework::~ClientFramework() {
    renderer_objects_.reset();
    localization_.reset();
    bucket_.reset();
    variables_.reset();
    window_.reset();
    timer_.reset();
    resources_.reset();
    sound_system_.reset();
    file_system_.reset();
    scene_.reset();
}

std::shared_ptr<IFileSystem> ClientFramework::GetFileSystem() { return file_system_; }
std::shared_ptr<Manager<IResource>> ClientFramework::GetResources() { return resources_; }
std::shared_ptr<ITimer> ClientFramework::GetTimer() { return timer_; }
std::shared_ptr<IVariables> ClientFramework::GetVariables() { return variables_; }
std::shared_ptr<IBucket> ClientFramework::GetBucket() { return bucket_; }
std::shared_ptr<IClientScene> ClientFramework::GetScene() { return scene_; }
std::shared_ptr<ISoundSystem> ClientFramework::GetSoundSystem() { return sound_system_; }
std::shared_ptr<IWindow> ClientFramework::GetWindow() { return window_; }
std::shared_ptr<ILocalization> ClientFramework::GetLocalization() { return localization_; }
std::shared_ptr<IRendererObjectManager> ClientFramework::GetRendererObjectManager() {
    return renderer_objects_;
}

void ClientFramework::SetFileSystem(std::shared_ptr<IFileSystem> v) { Replace(file_system_, v); }
void ClientFramework::SetResources(std::shared_ptr<Manager<IResource>> v) { Replace(resources_, v); }
void ClientFramework::SetTimer(std::shared_ptr<ITimer> v) { Replace(timer_, v); }
void ClientFramework::SetVariables(std::shared_ptr<IVariables> v) { Replace(variables_, v); }
void ClientFramework::SetBucket(std::shared_ptr<IBucket> v) { Replace(bucket_, v); }
void ClientFramework::SetScene(std::shared_ptr<IClientScene> v) { Replace(scene_, v); }
void ClientFramework::SetSoundSystem(std::shared_ptr<ISoundSystem> v) { Replace(sound_system_, v); }
void ClientFramework::SetWindow(std::shared_ptr<IWindow> v) { Replace(window_, v); }
void ClientFramework::SetLocalization(std::shared_ptr<ILocalization> v) { Replace(localization_, v); }
void ClientFramework::SetRendererObjectManager(std::shared_ptr<IRendererObjectManager> v) {
    Replace(renderer_objects_, v);
}

void ClientFramework::Log(int level, const char* format, ...) {
    char text[1024] = {};
    va_list args;
    va_start(args, format);
    // Longer texts are cut at 1023 characters.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);

    if (IClient* client = GetLauncherClient()) {
        static const uint32 kWhite = PackedColor(1, 1, 1, 1).word();
        static const uint32 kYellow = PackedColor(1, 1, 0, 1).word();
        static const uint32 kRed = PackedColor(1, 0, 0, 1).word();
        switch (level) {
        case 0:
            client->AddMessage(text, kWhite);
            break;
        case 1:
            client->AddMessage(text, kYellow);
            break;
        case 2:
            client->AddMessage(text, kRed);
            MarkError();
            break;
        default:
            break;
        }
    }
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    if (g_system_log)
        std::fprintf(g_system_log, "%s\n", text);
}

bool OpenSystemLog(const std::string& path) {
    CloseSystemLog();
    // A pipe by that name would hold the start until something read it; the log is a file.
    g_system_log = platform::OpenRegularFile(path.c_str(), "w");
    if (!g_system_log)
        return false;
    std::setvbuf(g_system_log, nullptr, _IOLBF, 0);
    return true;
}

void CloseSystemLog() {
    if (g_system_log)
        std::fclose(g_system_log);
    g_system_log = nullptr;
}

void MarkError() { LauncherFlags() |= kFlagError; }
